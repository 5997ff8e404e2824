#include "engine/graphics/grfont.h"

#include "engine/graphics/grmain.h"

#include <cstring>

static GraphFont *const *s_fontTable;

void graph_setFontTable(GraphFont *const *table) { s_fontTable = table; }

GraphFont *const *graph_getFontTable() { return s_fontTable; }

GraphFont *graph_findFont(const char *name, uint32_t pointSize, uint8_t bold, uint8_t italic)
{
    if (s_fontTable == nullptr) return nullptr;
    for (GraphFont *const *f = s_fontTable; *f != nullptr; f++) {
        if (std::strcmp((*f)->name, name) == 0 && (*f)->pointSize == pointSize &&
            (*f)->bold == bold && (*f)->italic == italic)
            return *f;
    }
    return nullptr;
}

int graph_selectFont(GraphContext *context, const char *name, uint32_t pointSize, uint8_t bold,
                     uint8_t italic)
{
    GraphFont *font = graph_findFont(name, pointSize, bold, italic);
    if (font == nullptr) return 0;
    graph_setFont(context, font);
    return 1;
}

void graph_setFont(GraphContext *context, GraphFont *font)
{
    (context != nullptr ? context : &graph_context)->font = font;
}

GraphFont *graph_getFont(GraphContext *context)
{
    return (context != nullptr ? context : &graph_context)->font;
}

int graph_isFont(const GraphFont *font)
{
    if (s_fontTable == nullptr) return 0;
    for (GraphFont *const *f = s_fontTable; *f != nullptr; f++)
        if (*f == font) return 1;
    return 0;
}
