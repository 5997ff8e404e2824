// The splash window: loads the map files in five phases, one private message each, with a
// progress display, then ends so the start-up sequence goes on.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int SPLASH_PHASES = 5;

GuiWindow *splash_createWindow();
int splashWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int splash_setIconImage(int id, int image);
void splash_setProgress(GuiWindow *window, int n);
void splash_showFileProgress(const char *text1, const char *text2);
void splash_showPhaseProgress(const char *text1, const char *text2);
int splash_getLoadPhase();
// The eight display font slots of the map (start-up and reload).
void splash_loadMapFonts();
void splash_reset();
