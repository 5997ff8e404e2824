// The tutorial: six pages (seven when the string file gives the extra page's text) that show
// the keys and how to set a destination; at start-up page 1 can switch it off.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int TUTORIAL_PAGES = 6;

GuiWindow *tutorial_createWindow();
GuiWindow *tutorial_createTut2Window();
GuiWindow *tutorial_createTut3Window();
GuiWindow *tutorial_createTut4Window();
GuiWindow *tutorial_createTut5Window();
GuiWindow *tutorial_createTut6Window();
int tutorialWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// Forgets page 6's kept text (the language changed).
void tutorial_clearExtraText();
// Whether page 6 shows the extra page now.
int tutorial_isExtraPageShown();
