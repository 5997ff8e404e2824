/*
 * Finds the table row of the focused icon and takes the column of the pressed key as the target;
 * the new focus is set before the hint callback runs.
 */
#include "apps/destfocus.h"

#include "apps/guiex.h"
#include "guicore/guimem.h"
#include "guicore/resource.h"

int destfocus_target(const DestFocusMove *table, int rows, int from, int key)
{
    for (int i = 0; i < rows; i++) {
        if (table[i].from != from) continue;
        switch (key) {
        case 52: return table[i].left;
        case 54: return table[i].right;
        case 56: return table[i].up;
        case 50: return table[i].down;
        default: return 0;
        }
    }
    return 0;
}

int destfocus_move(GuiWindow *window, const DestFocusMove *table, int rows, int key,
                   void (*hint)(GuiWindow *window, int id))
{
    int from = window->focusIcon != nullptr ? resource_getIconId(window->focusIcon) : 0;
    int to = destfocus_target(table, rows, from, key);
    if (to == 0) return 0;
    // DESTFOCUS_STAY is -1 and so passes the zero test: the key counts as used, but focus and hint
    // stay unchanged.
    if (to != DESTFOCUS_STAY) {
        guiex_setFocus(window, GET_ICON(to));
        if (hint != nullptr) hint(window, to);
    }
    return 1;
}
