/*
 * Finds fonts in a caller-supplied table and stores the chosen one in a graphics context. Lookup,
 * membership test and iteration all walk the same table pointer, and an unset table counts as
 * empty. The iterator keeps its template and position in statics, so one walk can run at a time.
 */
#include "engine/graphics/grfont.h"

#include "engine/graphics/grmain.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

static GraphFont *const *s_fontTable;
static const GraphFont *s_iterTemplate;
static int s_iterPosition = -1;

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

// Without a match the context keeps its current font and the result is 0.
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

// Compares addresses, not fields: a copy of a listed font fails, and so does NULL.
int graph_isFont(const GraphFont *font)
{
    if (s_fontTable == nullptr) return 0;
    for (GraphFont *const *f = s_fontTable; *f != nullptr; f++)
        if (*f == font) return 1;
    return 0;
}

GraphFont *graph_nextFont(const GraphFont *templateFont, int matchName, int matchSize, int matchBold,
                          int matchItalic)
{
    if (templateFont != nullptr) {
        s_iterTemplate = templateFont;
        // The scan starts one past this position, so -1 means index 0. With matches at 1 and 4,
        // the first call returns 1, the next resumes at 2 and returns 4, and later ones return
        // NULL. The template is kept by pointer and must outlive the walk.
        s_iterPosition = -1;
    } else if (s_iterTemplate == nullptr) {
        os_debugPrintf("error: iterator invoked without input font\n");
        os_exitFatal("grfont", 90);
    }
    if (s_fontTable == nullptr) return nullptr;
    const GraphFont *t = s_iterTemplate;
    for (int i = s_iterPosition + 1; s_fontTable[i] != nullptr; i++) {
        const GraphFont *f = s_fontTable[i];
        if ((matchName && std::strcmp(f->name, t->name) != 0) || (matchSize && f->pointSize != t->pointSize) ||
            (matchBold && f->bold != t->bold) || (matchItalic && f->italic != t->italic))
            continue;
        s_iterPosition = i;
        return s_fontTable[i];
    }
    return nullptr;
}

void graph_resetFonts()
{
    s_fontTable = nullptr;
    s_iterTemplate = nullptr;
    s_iterPosition = -1;
}
FW_RESET(graph_resetFonts, FWRESET_GRAPHICS);
