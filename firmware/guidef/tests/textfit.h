// Whether the texts of the resource table fit their controls in the controls' fonts: one-line
// texts within the width the control draws in, multi-line texts within its lines. Shared by the
// catalogue's built-in texts and the translated string files.
#pragma once

#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "guicore/check.h"
#include "guicore/guidraw.h"
#include "guicore/radio.h"
#include "guicore/resource.h"
#include "guidef/builtinfonts.h"

#include <cstring>
#include <string>
#include <vector>

// Checks that one text is narrow enough for a one-line control in the control's font; appends a
// line when it is not. Also for texts a screen builds at run time into the control.
inline void textfit_checkWidth(const IconDef *def, const char *text, const std::string &where,
                               std::vector<std::string> *failures)
{
    graph_setFont(nullptr, def->font != nullptr ? def->font : fonts_builtinTable()[0]);
    int width = def->rect.right - def->rect.left + 1;
    int room = width - 4; // two pixels each side
    if (def->draw == check_draw || def->draw == radio_draw) room = width - 20;
    int needed = graph_getTextWidth(text);
    if (needed >= room)
        failures->push_back(where + " is " + std::to_string(needed) + " pixels wide in " + std::to_string(room));
}

// Checks every control text of the table and appends one line per text that does not fit;
// returns the number of texts checked.
inline int textfit_check(const ResourceEntry *t, std::vector<std::string> *failures)
{
    graph_setFontTable(fonts_builtinTable());
    graph_reinit();
    int checked = 0;
    for (int i = 1; t[i].definition != nullptr || t[i].data != nullptr || t[i].id != 0; i++) {
        if (t[i].id != i || std::strncmp(t[i].name, "IDI_", 4) != 0 || t[i].size <= 0) continue;
        const IconDef *def = static_cast<const IconDef *>(t[i].definition);
        const char *text = static_cast<const char *>(t[i].data);
        if (def == nullptr || text[0] == '\0') continue;
        graph_setFont(nullptr, def->font != nullptr ? def->font : fonts_builtinTable()[0]);
        int width = def->rect.right - def->rect.left + 1;
        int height = def->rect.top - def->rect.bottom + 1;
        checked++;
        std::string where = std::string(t[i].name) + ": \"" + text + "\"";
        if (def->draw == gui_drawMultilineText) {
            GuiTextLine lines[GUI_MAX_TEXT_LINES];
            int total = 0;
            gui_layoutLines(text, width, height / graph_getFontHeight(), lines, GUI_MAX_TEXT_LINES, &total);
            if (total * graph_getFontHeight() > height)
                failures->push_back(where + " needs " + std::to_string(total) + " lines");
            continue;
        }
        textfit_checkWidth(def, text, where, failures);
        if (graph_getFontHeight() > height) failures->push_back(where + " is taller than its control");
    }
    return checked;
}
