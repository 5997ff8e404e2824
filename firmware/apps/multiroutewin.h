// The trip planner screen: the stops of the plan six to a page, to be looked at, moved,
// deleted, added through the destination menu, saved as a favourite, or driven (result 13).
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int MULTIROUTE_PER_PAGE = 6;
constexpr int MULTIROUTE_RESULT_GO = 13;

GuiWindow *multiroute_createWindow();
int multirouteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
void multiroute_refresh(GuiWindow *window);
// The screen's state, for tests: the selected stop (-1 none), the page and the move flag.
int multiroute_getSelected();
int multiroute_getPage();
int multiroute_isMoving();
