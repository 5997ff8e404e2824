// Colour schemes of the map: ".col" files in a:\MapCols with day and night colours, an
// altitude gradient and a description per language, loaded into the display's scheme table.
#pragma once

#include <cstdint>

constexpr int COLOURSCHEME_MAX = 16;
constexpr int COLOURSCHEME_PATH = 90;
constexpr int COLOURSCHEME_DEFAULTS = 65;
constexpr int COLOURSCHEME_GRADIENT_MAX = 32;
constexpr const char *COLOURSCHEME_FOLDER = "a:\\MapCols";

struct ColourSchemeDefault {
    const char *key;
    int entry; // in the display's scheme table
    const char *day, *night;
};
const ColourSchemeDefault *colourscheme_defaults(); // COLOURSCHEME_DEFAULTS records

int colourscheme_scan(const char *folder);
const char *colourscheme_getFileName(int n);
const char *colourscheme_getDescription(int n);
int colourscheme_find(const char *path);
// 1 when the file was read; 0 leaves the built-in colours in force.
int colourscheme_load(const char *path, int night);
// The gradient points handed to the display by the last load.
int colourscheme_getGradientCount();
