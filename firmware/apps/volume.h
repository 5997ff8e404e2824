// Loudness: the platform volume of each step and the volume pop-up.
#pragma once

#include <cstdint>

struct GuiWindow;

extern const int volume_levelTable[11];
GuiWindow *volume_createWindow();
int volumeWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// One key's step: up by 10 (100 past 90), down by 10 (not below 0).
int volume_step(int level, int up);
