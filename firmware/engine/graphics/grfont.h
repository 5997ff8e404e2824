// Font and glyph records and the font table.
#pragma once

#include <cstdint>

struct GraphBitmap;
struct GraphContext;

struct GraphGlyph {
    uint16_t width;
    uint16_t height;
    int16_t xOffset; // bitmap's left column relative to the pen
    int16_t yOffset; // bitmap's top row counted up from the baseline row (which is 1)
    int16_t advanceX;
    int16_t advanceY; // downward
    const GraphBitmap *bitmap;
};

struct GraphFont {
    const GraphGlyph *glyphs[256]; // by Windows-1252 code
    char name[256];
    uint32_t pointSize;
    uint8_t bold;
    uint8_t italic;
    uint16_t ascent;  // rows from the cell's top down to and including the baseline
    uint16_t descent; // rows below the baseline
};

// NULL-terminated; its first font is the default font of a freshly bound context.
void graph_setFontTable(GraphFont *const *table);
GraphFont *const *graph_getFontTable();
GraphFont *graph_findFont(const char *name, uint32_t pointSize, uint8_t bold, uint8_t italic);
int graph_selectFont(GraphContext *context, const char *name, uint32_t pointSize, uint8_t bold, uint8_t italic);
void graph_setFont(GraphContext *context, GraphFont *font);
GraphFont *graph_getFont(GraphContext *context);
int graph_isFont(const GraphFont *font);
// With a template: starts a new walk over the table; with NULL: goes on. Returns the next
// font equal to the template in every field whose flag is set, NULL at the end.
GraphFont *graph_nextFont(const GraphFont *templateFont, int matchName, int matchSize, int matchBold, int matchItalic);
void graph_resetFonts();
