// Loudness: the platform volume of each step and the volume pop-up.
#pragma once

#include <cstdint>

struct GuiWindow;

extern const int volume_levelTable[11];
GuiWindow *volume_createWindow();
int volumeWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// The level of an open pop-up becomes the preference (the unit is about to stop, before the
// pop-up's own save); 1 when a pop-up was open. The caller saves the preferences.
int volume_keepLevel();
// One key's step: up by 10 (100 past 90), down by 10 (not below 0).
int volume_step(int level, int up);
