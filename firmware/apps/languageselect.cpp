// The language window of the first start: the languages of the voice files, each with its flag
// and radio; Next keeps the choice and whether the window comes again.
#include "apps/languageselect.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "apps/startupservices.h"
#include "apps/voicescheme.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Fills the window from a scan of the voice files and keeps its working state in the one State s.
// Creation places one slot for each language found; showing then closes the window at once when
// there are fewer than two, or else waits for a choice. A picked radio goes through choose(),
// which writes the language's name into the panel, and languageselect_selectLanguage() reads that
// text back to load and store a voice. The language numbers of voicescheme_getLanguage index
// kLanguages directly, so the table must keep their order.
struct Language {
    int radio, flag;
    const char *text;
};
const Language kLanguages[LA_LANGUAGE_COUNT] = {
    {IDI_LANGUAGESELECTRADIOUS, IDI_LANGUAGESELECT_USFLAG, "US English"},
    {IDI_LANGUAGESELECTRADIOUK, IDI_LANGUAGESELECT_UKFLAG, "UK English"},
    {IDI_LANGUAGESELECTRADIONLD, IDI_LANGUAGESELECT_NLDFLAG, "Nederlands"},
    {IDI_LANGUAGESELECTRADIOFRA, IDI_LANGUAGESELECT_FRAFLAG,
     "Fran\xe7"
     "ais"},
    {IDI_LANGUAGESELECTRADIODEU, IDI_LANGUAGESELECT_DEUFLAG, "Deutsch"},
    {IDI_LANGUAGESELECTRADIOITA, IDI_LANGUAGESELECT_ITAFLAG, "Italiano"},
    {IDI_LANGUAGESELECTRADIOESN, IDI_LANGUAGESELECT_ESNFLAG, "Espa\xf1ol"},
    {IDI_LANGUAGESELECTRADIODAN, IDI_LANGUAGESELECT_DANFLAG, "Dansk"},
    {IDI_LANGUAGESELECTRADIOSWE, IDI_LANGUAGESELECT_SWEFLAG, "Svenska"},
};

constexpr int kSlotX[2] = {24, 170};
constexpr int kSlotTop = 58, kSlotHeight = 30;
constexpr int kSlotsBottom = 188; // the check box below the flags

struct State {
    GuiWindow *window;
    int shown[LA_LANGUAGE_COUNT]; // languages in slot order
    int count;
    int selected; // a language, or -1
    // Starts at the full height, so a slot placed before onCreate has worked out the rows still
    // gets a sensible position.
    int rowHeight = kSlotHeight;
};
State s;
void forget() { s = State{}; }

// Takes a top-left corner with y counted downwards and stores it with y negated, edges inclusive.
// A flag at x 24, y 58, 33 by 26 becomes left 24, bottom -83, right 56, top -58.
void place(int id, int x, int y, int w, int h)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr) icon->rect = Rect{x, -(y + h - 1), x + w - 1, -y};
}

void show(int id, int shown)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && s.window != nullptr) gui_showIcon(s.window, icon, shown);
}

void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && icon->def != nullptr && icon->data != nullptr && icon->def->maxLength > 0)
        main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

// Returns -1 for an id that is no radio of the table; drawRadio and pickRadio both rely on that.
int languageOfRadio(int id)
{
    for (int l = 0; l < LA_LANGUAGE_COUNT; ++l)
        if (kLanguages[l].radio == id) return l;
    return -1;
}

void drawRadio(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    // The test for a selection comes first because an unknown id also gives -1, which would
    // otherwise equal the -1 of "nothing chosen".
    bool chosen = s.selected >= 0 && languageOfRadio(resource_getIconId(icon)) == s.selected;
    const GraphBitmap *box = resource_findBitmap(chosen ? "radio1Trans" : "radio0Trans");
    check_drawLabelled(window, icon, rect, static_cast<const char *>(icon->data), box, 14, 14, false, chosen);
}

int handleRadio(GuiWindow *, GuiIcon *, int key, int touchType)
{
    if (key != KEY_ENTER && touchType != TS_TOUCH_UP) return 0;
    return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
}

// Needs a valid table index. The panel text set here is the input of
// languageselect_selectLanguage(), so this has to run before it.
void choose(int language)
{
    s.selected = language;
    show(IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP, 1);
    setText(IDI_LANGUAGESELECTPANEL, kLanguages[language].text);
    setText(IDI_LANGUAGESELECTTITLE, kLanguages[language].text);
}

void onCreate(GuiWindow *window)
{
    // Cleared before the scan, so that the early return below leaves a count of 0 and onShow
    // closes the window.
    s.count = 0;
    s.selected = -1;
    int files = voicescheme_scanForFiles(1);
    if (files == 0) {
        os_debugPrintf("languageicon_onCreate(): No speech files on device!\n");
        return;
    }
    int current = voicescheme_getLanguage(voicescheme_find(prefs_getString(PREF_GUIDE_VOICESCHEME)));
    // A stored voice that gives no language counts as language 0, the first of the table.
    if (current < 0) current = 0;
    // Nine languages take a fifth row: the rows close up so the last stays above the check box.
    int languages = 0;
    bool counted[LA_LANGUAGE_COUNT] = {};
    // Counts the distinct languages ahead of the placing loop, since the row height must be known
    // before the first slot is placed. Both loops skip the same out-of-range and repeated
    // languages.
    for (int i = 0; i < files; ++i) {
        int language = voicescheme_getLanguage(i);
        if (language >= 0 && language < LA_LANGUAGE_COUNT && !counted[language]) counted[language] = true, ++languages;
    }
    int rows = (languages + 1) / 2;
    // Nine languages make 5 rows and 130 / 5 = 26 pixels each, so the last flag starts at 162 and
    // ends just above 188. Four rows would have 32 each and keep the normal 30.
    s.rowHeight = rows > 0 && (kSlotsBottom - kSlotTop) / rows < kSlotHeight ? (kSlotsBottom - kSlotTop) / rows : kSlotHeight;
    for (int i = 0; i < files && s.count < LA_LANGUAGE_COUNT; ++i) {
        int language = voicescheme_getLanguage(i);
        if (language < 0 || language >= LA_LANGUAGE_COUNT) continue;
        bool seen = false;
        // Several voices may share a language; the first one found takes the slot and the others
        // add nothing.
        for (int k = 0; k < s.count; ++k) seen = seen || s.shown[k] == language;
        if (seen) continue;
        languageselect_placeFlag(language, s.count);
        languageselect_placeRadio(language, s.count);
        s.shown[s.count++] = language;
        // Only the stored voice's language is chosen in advance. If it is not among the files,
        // selected stays -1 until a radio is picked.
        if (language == current) {
            choose(language);
            guiex_setFocus(window, GET_ICON(kLanguages[language].radio));
        }
    }
}

void hideAll()
{
    for (const Language &l : kLanguages) {
        show(l.radio, 0);
        show(l.flag, 0);
    }
    show(IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP, 0);
}

void onShow(GuiWindow *window)
{
    // With no language there is nothing to ask, and the window ends as if answered; the
    // preferences stay as they were.
    if (s.count == 0) {
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    // A single language needs no question either. The stored voice is tried first, and only if it
    // does not load does the first file found replace it in the preferences.
    if (s.count == 1) {
        int enabled = prefs_getBool(PREF_GUIDE_VOICEENABLED);
        if (!voicescheme_load(prefs_getString(PREF_GUIDE_VOICESCHEME), enabled)) {
            voicescheme_load(voicescheme_getFileName(0), enabled);
            prefs_setString(PREF_GUIDE_VOICESCHEME, voicescheme_getFileName(0));
            prefs_save();
        }
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    GuiIcon *box = GET_ICON(IDI_LANGUAGESELECT_CHECKBOX);
    if (box != nullptr && box->data != nullptr) static_cast<CheckBoxData *>(box->data)->checked = 0;
    gui_redrawRect(window, &window->outerRect);
}

void finish(GuiWindow *window)
{
    // The options key comes here without passing the Next button, so the missing choice must be
    // caught here too.
    if (s.selected < 0) return;
    GuiIcon *box = GET_ICON(IDI_LANGUAGESELECT_CHECKBOX);
    int checked = box != nullptr && box->data != nullptr && static_cast<CheckBoxData *>(box->data)->checked;
    // Stored inverted: a ticked box turns the preference off.
    prefs_setBool(PREF_GUIDE_LANGUAGESELECTION, !checked);
    prefs_save();
    settings_applyDistanceUnits();
    guiex_endModal(window, GUI_IDOK);
}

// Focus order: the radios in slot order (two columns), the check box, Next.
GuiIcon *target(GuiWindow *window, int key)
{
    // Positions 0 to count - 1 are the radios, count is the check box and count + 1 is Next.
    int n = s.count + 2;
    int at = -1;
    GuiIcon *focus = window->focusIcon;
    for (int k = 0; k < s.count; ++k)
        if (focus == GET_ICON(kLanguages[s.shown[k]].radio)) at = k;
    if (focus == GET_ICON(IDI_LANGUAGESELECT_CHECKBOX)) at = s.count;
    if (focus == GET_ICON(IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP)) at = s.count + 1;
    // With the focus on none of these the key has no starting point, and the window procedure
    // reports it as not handled.
    if (at < 0) return nullptr;
    // Up and down move a whole row, two positions, among the radios, and up from the check box
    // does too; elsewhere they move by one. Left and right move by one everywhere.
    int step = key == '2' ? (at < s.count ? 2 : 1) : key == '8' ? (at <= s.count ? -2 : -1) : key == '6' ? 1 : -1;
    int to = at + step;
    // With 5 languages, down from slot 4 would give 6, which is Next; it is held at 5 so that the
    // check box is not jumped over.
    if (at < s.count && to >= s.count) to = s.count; // from the last rows to the check box
    if (to < 0) to = n - 1;
    if (to >= n) to = 0;
    // Next cannot take the focus while nothing is chosen: forward keys go on to the first radio,
    // backward keys stop at the check box.
    if (to == s.count + 1 && s.selected < 0) to = key == '2' || key == '6' ? 0 : s.count;
    if (to < s.count) return GET_ICON(kLanguages[s.shown[to]].radio);
    return GET_ICON(to == s.count ? IDI_LANGUAGESELECT_CHECKBOX : IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP);
}

void pickRadio(GuiWindow *window, int id)
{
    int language = languageOfRadio(id);
    // Notifications of the window's other icons end here without effect.
    if (language < 0) return;
    choose(language);
    languageselect_selectLanguage();
    choose(language); // a new language reloads the texts of every window
    gui_redrawRect(window, &window->outerRect);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

void languageselect_placeFlag(int language, int slot)
{
    // Even slots go left, odd ones right, and slot / 2 is the row: at the normal height slot 3
    // lands at x 170, y 88.
    place(kLanguages[language].flag, kSlotX[slot % 2], kSlotTop + slot / 2 * s.rowHeight, 33, 26);
    show(kLanguages[language].flag, 1);
}

void languageselect_placeRadio(int language, int slot)
{
    // The radio starts 5 pixels right of the 33 wide flag, and 3 lower so that its 20 pixels sit
    // centred on the flag's 26.
    place(kLanguages[language].radio, kSlotX[slot % 2] + 38, kSlotTop + slot / 2 * s.rowHeight + 3, 104, 20);
    GuiIcon *icon = GET_ICON(kLanguages[language].radio);
    if (icon != nullptr && s.window != nullptr) {
        // drawRadio reads its label from icon->data, so the icon's own data is passed along with
        // the new draw function.
        gui_setIconDrawFunction(s.window, icon, drawRadio, icon->data);
        gui_setIconHandler(s.window, icon, handleRadio);
    }
    show(kLanguages[language].radio, 1);
}

// A panel text that matches no entry leaves language 0. If no voice file has the language, nothing
// is loaded and the preference stays.
void languageselect_selectLanguage()
{
    GuiIcon *panel = GET_ICON(IDI_LANGUAGESELECTPANEL);
    const char *text = panel != nullptr && panel->data != nullptr ? static_cast<const char *>(panel->data) : "";
    int language = 0;
    for (int l = 0; l < LA_LANGUAGE_COUNT; ++l)
        if (std::strcmp(text, kLanguages[l].text) == 0) language = l;
    int enabled = prefs_getBool(PREF_GUIDE_VOICEENABLED);
    const char *scheme = prefs_getString(PREF_GUIDE_VOICESCHEME);
    // The stored voice already speaks this language, so it is kept rather than replaced by the
    // first file of the same language.
    if (voicescheme_getLanguage(voicescheme_find(scheme)) == language) {
        voicescheme_load(scheme, enabled);
        return;
    }
    for (int i = 0; i < voicescheme_getCount(); ++i)
        if (voicescheme_getLanguage(i) == language) {
            voicescheme_load(voicescheme_getFileName(i), enabled);
            prefs_setString(PREF_GUIDE_VOICESCHEME, voicescheme_getFileName(i));
            prefs_save();
            return;
        }
}

int languageselect_shownCount() { return s.count; }

GuiWindow *languageselect_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_LANGUAGESELECT, languageselectWndProc);
    if (window == nullptr) return nullptr;
    gui_showWindow(window, 1);
    // Without any focus the direction keys would do nothing, as target() needs a focused icon to
    // start from.
    if (window->focusIcon == nullptr) guiex_setFocus(window, GET_ICON(IDI_LANGUAGESELECT_CHECKBOX));
    return window;
}

int languageselectWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    switch (message) {
    case WM_GUI_CREATE:
        s.window = window;
        onCreate(window);
        return 1;
    case WM_GUI_SHOW: onShow(window); return 1;
    // show() and languageselect_placeRadio() test this pointer, so later calls no longer reach a
    // destroyed window.
    case WM_GUI_DESTROY: s.window = nullptr; return 1;
    case WM_GUI_KEY: {
        if (key == KEY_CARD_INSERTED || key == KEY_CARD_REMOVED) {
            os_debugPrintf("languageselectWndProc(): Handle SD card event\n");
            // The old slots are hidden first because onCreate only shows what the new scan finds;
            // onShow then closes the window if fewer than two languages are left.
            hideAll();
            onCreate(window);
            onShow(window);
            return 1;
        }
        if (key == KEY_VOLUME_UP || key == KEY_VOLUME_DOWN) return 1;
        if (key == KEY_OPTIONS) {
            finish(window);
            return 1;
        }
        if (key == '2' || key == '4' || key == '6' || key == '8') {
            GuiIcon *to = target(window, key);
            if (to == nullptr) return 0;
            guiex_setFocus(window, to);
            return 1;
        }
        return 0;
    }
    case WM_GUI_NOTIFY:
        if (param1 == IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP) finish(window);
        else if (param1 != IDI_LANGUAGESELECT_CHECKBOX) pickRadio(window, param1);
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_MODAL:
    case WM_GUI_TIMER:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}
