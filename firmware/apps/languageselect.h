// The start-up language window: a flag and a radio for each language of the voices on the
// unit; the chosen language's voice is loaded at once.
#pragma once

#include <cstdint>

struct GuiWindow;

GuiWindow *languageselect_createWindow();
int languageselectWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// Puts the flag and the radio of a language into a layout slot (two columns of rows).
void languageselect_placeFlag(int language, int slot);
void languageselect_placeRadio(int language, int slot);
// Loads a voice of the language the panel names (its text against the radio texts).
void languageselect_selectLanguage();
int languageselect_shownCount();
