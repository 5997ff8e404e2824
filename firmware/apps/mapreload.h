// The map reload window: after a card change or a saved map list the map engine starts again
// and every map file is loaded anew, in five steps with the screen redrawn between them.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int MAPRELOAD_STEPS = 5;

GuiWindow *mapreload_createWindow();
int mapreloadWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// Sets one progress icon on or off (no repaint); 0 when the icon does not exist.
int redrawProgressIcon(int iconId, int on);
void mapreload_showProgress(GuiWindow *window, int phase);
void mapreload_showFileProgress(const char *fileName, const char *description);
void mapreload_showPhaseProgress(const char *fileName, const char *description);
int mapreload_getPhase();
