// The on-screen keyboard with an incremental list search: the caller's generator searches for
// the typed prefix at each key, the title counts the matches, the first two are shown under
// the text box and a list window pages through all of them.
#pragma once

#include <cstdint>

struct GuiWindow;
struct GuiIcon;
struct Rect;
struct GraphBitmap;

// The keyboard's request; the caller fills it and keeps it alive until the entry ends.
struct TextEntry {
    GuiWindow *parentWindow;
    int (*genFunc)(const char *text);                  // number of matches of the typed text
    int (*getFunc)(char *buffer, int size, int index); // item text; no buffer: whether it exists
    char *text;                                        // none: the keyboard's own buffer
    int32_t textSize;                                  // at least the text's length + 2
    int32_t selectedIndex;                             // out: the chosen item, -1 the typed text
    uint8_t keyboardShown;
    void *reserved;
    const char *countTitle, *listTitle, *noMatchTitle;
    const void *tag;
    const char *firstRowText;
    uint8_t offerTypedText, noAutoJumpToList, noKeyboard, fitRowFonts, refitEarlierRows, poiList, preselect, enterSaves,
        showInlineRows;
    void (*doneCallback)(int result); // 0 cancelled, 1 confirmed or chosen, 9 menu key
    uint8_t twoToneRows;
    // The POI list's picture of an item (its type's icon); none: no picture. Without the
    // function every row shows the list's own picture.
    const GraphBitmap *(*iconFunc)(int index);
};

// 1 when the keyboard was opened modally over the request's parent, 0 when refused.
int text_doEntry(TextEntry *request);
int text_doLetterEntry(TextEntry *request);
int text_doNumberEntry(TextEntry *request);
// The request being run (or run last), for tests.
const TextEntry *text_currentRequest();

// Draw function of the text box: the typed text and the cursor, leading characters dropped
// behind an ellipsis when they do not fit.
void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
// Draw function of a POI list row's picture: the icon of the item (the icon's data) centred.
void text_drawPoiListIcon(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);

int textWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int textListWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
