// The four menus (main, destination, route, setup): one window procedure, each menu modal over
// the window that opened it, and the modal results passed back up the chain.
#pragma once

#include <cstdint>

struct GuiWindow;

enum { DESTMENU_FROM_MAIN = 1, DESTMENU_FROM_TRIP = 2 };

GuiWindow *menus_openMainMenu();
GuiWindow *menus_openDestMenu(int mode);
GuiWindow *menus_openRouteMenu();
GuiWindow *menus_openSetupMenu();
void menus_setMapsReloaded(int flag);
GuiWindow *menus_showNoMapData();
int menusWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
void menus_reset();
