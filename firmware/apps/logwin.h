// The GPS log window: the driver switches the raw GPS log on and names it.
#pragma once

#include <cstdint>

struct GuiWindow;

GuiWindow *log_openWindow();
int logWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
