// The legal notice of every start: Accept goes on, Decline switches the unit off (exit code 2).
#pragma once

#include <cstdint>

struct GuiWindow;

GuiWindow *legal_createWindow();
int legalWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
