// The recent destinations screen: Recent.dat newest first, eight a page.
#pragma once

#include <cstdint>

struct GuiWindow;

GuiWindow *recent_createWindow(int mode);
int recentWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
