// About and copyright. The About page is a settings page (settingsWndProc) filled here; the
// copyright pages have their own procedure.
#include "apps/about.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/settingspages.h"
#include "engine/language/la.h"
#include "engine/mapdata/gevers.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/build.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// The application's notice, one per language module (indexed by LanguageIndex), in Latin-1;
// octal escapes where a hex digit follows the accented letter.
const char *const kAppNotices[LA_LANGUAGE_COUNT] = {
    "Pelk RDQ-71 navigation.\nThe fonts and icons of this unit are used under their licenses; the NOTICE file "
    "that comes with the software names them.",
    "Pelk RDQ-71 navigation.\nThe fonts and icons of this unit are used under their licences; the NOTICE file "
    "that comes with the software names them.",
    "Pelk RDQ-71 navigatie.\nDe lettertypen en pictogrammen van dit apparaat worden gebruikt onder hun licenties; "
    "het bestand NOTICE bij de software noemt ze.",
    "Navigation Pelk RDQ-71.\nLes polices et ic\xF4nes de cet appareil sont utilis\351es sous leurs licences ; le "
    "fichier NOTICE fourni avec le logiciel les cite.",
    "Pelk RDQ-71 Navigation.\nDie Schriften und Symbole dieses Ger\xE4ts werden unter ihren Lizenzen verwendet; "
    "die mit der Software gelieferte Datei NOTICE nennt sie.",
    "Navigazione Pelk RDQ-71.\nI caratteri e le icone di questo apparecchio sono usati secondo le loro licenze; il "
    "file NOTICE fornito con il software li elenca.",
    "Navegaci\xF3n Pelk RDQ-71.\nLas fuentes e iconos de este equipo se usan bajo sus licencias; el archivo NOTICE "
    "que acompa\361a al software las indica.",
    "Pelk RDQ-71 navigation.\nSkrifttyperne og ikonerne p\xE5 denne enhed bruges under deres licenser; filen "
    "NOTICE, der f\xF8lger med softwaren, n\xE6vner dem.",
    "Pelk RDQ-71 navigering.\nTypsnitten och ikonerna i denna enhet anv\xE4nds under sina licenser; filen NOTICE "
    "som f\xF6ljer med programvaran namnger dem.",
};
// Entry 0, rebuilt in the current language each time the About page opens.
char s_appNotice[256];

const char *const kNotices[] = {
    s_appNotice,
    "Real streets: Monaco\nMap data \xA9 OpenStreetMap contributors, ODbL 1.0 "
    "(opendatacommons.org/licenses/odbl/1-0/). Extract of the OpenStreetMap database.",
    "Demo countries\nThe other maps of the demo card are generated for this unit and carry no third-party "
    "data.",
    "",
};
// The closing empty string is not counted: four entries give three pages, 0 to 2.
constexpr int kNoticeCount = sizeof kNotices / sizeof kNotices[0] - 1;

struct Month {
    const char *name, *number;
};
constexpr Month kMonths[12] = {{"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"},
                               {"May", "05"}, {"Jun", "06"}, {"Jul", "07"}, {"Aug", "08"},
                               {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};

// Index into kNotices of the page shown. turn() stops at both ends, so s_page + 1 is at most the
// closing entry and can be read without a further check.
int s_page;
void forget()
{
    s_page = 0;
    s_appNotice[0] = '\0';
}

// The labels below the model sit 16 pixels lower than their definitions.
constexpr int kLabelsDown = 16;
constexpr int kMovedLabels[] = {IDI_ABOUT_VERSION,     IDI_ABOUT_LANGUAGE,        IDI_ABOUT_DATE_TIME,
                                IDI_ABOUT_HARDWARE_ID, IDI_ABOUT_VANTREL_VERSION, IDI_ABOUT_COPYRIGHT};

// Stops at the first character that is no digit, the terminator included, so a text shorter than
// count is not read past its end.
bool digits(const char *text, int count)
{
    for (int i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Takes exactly count characters and ends them, so out needs room for count + 1 and from must hold
// at least count.
void copy(char *out, const char *from, int count)
{
    std::memcpy(out, from, static_cast<size_t>(count));
    out[count] = '\0';
}

// "2006-02-28" or "2006/02/28" at text: day, month and year.
bool isoDate(const char *text, char sep, char *day, char *month, char *year)
{
    // The length is tested first, so that the fixed offsets below lie inside the text. Only the
    // first ten characters are looked at, which lets the caller find a date in the middle of a
    // longer text; whether month and day are in range is not tested.
    if (std::strlen(text) < 10 || !digits(text, 4) || text[4] != sep || !digits(text + 5, 2) || text[7] != sep ||
        !digits(text + 8, 2))
        return false;
    copy(year, text, 4);
    copy(month, text + 5, 2);
    copy(day, text + 8, 2);
    return true;
}

// Writes into the icon's own text buffer, limited by the maxLength of its definition. An icon that
// is missing or has no buffer is passed over, so a page lacking one of the labels still opens.
void setLabel(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon == nullptr || icon->def == nullptr || icon->data == nullptr) return;
    main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

void showPage(GuiWindow *window)
{
    setLabel(IDI_COPYRIGHT_1, kNotices[s_page]);
    bool more = kNotices[s_page + 1][0] != '\0';
    gui_showIcon(window, GET_ICON(IDI_COPYRIGHT_NEXT_BUTNEXTUP), more);
    // The Next button has just been hidden and may have had the focus; Back is the one button left
    // to take it.
    if (!more) guiex_setFocus(window, GET_ICON(IDI_COPYRIGHT_BACK_BUTBACKUP));
    gui_redrawRect(window, &window->outerRect);
}

// step is -1 or 1. Going back from the first page closes the pager, while going on from the last
// page does nothing.
void turn(GuiWindow *window, int step)
{
    if (step < 0 && s_page == 0) {
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    if (step > 0 && kNotices[s_page + 1][0] == '\0') return;
    s_page += step;
    showPage(window);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

// Tries the "Core:" form, then the ISO date, then the month name, and copies the text as it is
// when none fits. length is the full size of out; with a null text out becomes empty.
void settings_formatDate(char *out, const char *text, int length)
{
    if (out == nullptr || length <= 0) return;
    auto size = static_cast<uint32_t>(length);
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    char day[8], month[8], year[8];
    if (main_strncasecmp(text, "Core:", 5) == 0) {
        // The year is the first run of four digits followed by "/MM/DD-".
        for (const char *p = text; *p != '\0'; ++p) {
            if (*p == '\n' || *p == '\r') break;
            // isoDate() has made sure of ten characters, so p[10] is at worst the terminator. In
            // "Core: 2006/02/28-x" the match is at offset 6: before becomes "Core: ", p + 11 is
            // "x", and the result is "Core: 28-02-2006 x".
            if (isoDate(p, '/', day, month, year) && p[10] == '-') {
                char before[64];
                int n = static_cast<int>(p - text);
                // A prefix of 64 characters or more does not fit with its terminator; the text is
                // then copied unchanged below.
                if (n >= static_cast<int>(sizeof before)) break;
                copy(before, text, n);
                main_safeSprintf(out, size, "%s%s-%s-%s %s", before, day, month, year, p + 11);
                return;
            }
        }
        main_safeStrncpy(out, text, size);
        return;
    }
    if (isoDate(text, '-', day, month, year)) {
        main_safeSprintf(out, size, "%s-%s-%s", day, month, year);
        return;
    }
    // "Mar 14 2006": a month abbreviation, the day and the year, separated by blanks.
    for (const Month &m : kMonths) {
        // The month must be spelled as in the table, capital included, with a blank right after
        // it.
        if (std::strncmp(text, m.name, 3) != 0 || text[3] != ' ') continue;
        const char *d = text + 4;
        int dn = 0;
        while (dn < 2 && d[dn] >= '0' && d[dn] <= '9') ++dn;
        // One or two digits make a day: "Mar 4 2006" gives dn = 1 and, with the "0" put in front,
        // "04-03-2006". Once the month has matched no other can, so a bad day or year ends the
        // loop and the text is copied unchanged.
        if (dn == 0 || d[dn] != ' ' || !digits(d + dn + 1, 4)) break;
        copy(day, d, dn);
        copy(year, d + dn + 1, 4);
        main_safeSprintf(out, size, "%s%s-%s-%s", dn == 1 ? "0" : "", day, m.number, year);
        return;
    }
    main_safeStrncpy(out, text, size);
}

GuiWindow *settings_createAboutWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_ABOUT, settingsWndProc);
    if (window == nullptr) return nullptr;
    char text[96];
    setLabel(IDI_ABOUT_KORVEX, BUILD_BRAND);
    setLabel(IDI_ABOUT_MODEL, BUILD_MODEL);
    setLabel(IDI_ABOUT_COPYRIGHT, "");
    gui_showIcon(window, GET_ICON(IDI_ABOUT_ICON), 0);
    // The language strings serve as formats here and below, so every translation must keep the
    // conversions that fit these arguments.
    main_safeSprintf(text, sizeof text, GET_STRING(IDS_ABOUT_VERSION_LABEL), BUILD_MODEL);
    setLabel(IDI_ABOUT_VERSION, text);
    main_safeSprintf(text, sizeof text, GET_STRING(IDS_ABOUT_BUILD_LABEL), BUILD_VERSION_MAJOR, BUILD_VERSION_MINOR,
                     BUILD_VERSION_BUILD);
    setLabel(IDI_ABOUT_LANGUAGE, text);
    settings_formatDate(text, BUILD_DATE, sizeof text);
    setLabel(IDI_ABOUT_DATE_TIME, text);
    // The card identifier is text on the cards seen so far; other bytes show as '?'.
    char id[32] = {};
    int length = 0;
    os_getCardId(id, &length, 24);
    // The reported length is held to 0 to 24 before it is used as an index; with 32 bytes in id
    // there is always room for the terminator.
    if (length < 0) length = 0;
    if (length > 24) length = 24;
    // Testing both ends catches bytes above 127 whether char is signed (they are negative, below
    // the blank) or unsigned (they are above '~').
    for (int i = 0; i < length; ++i)
        if (id[i] < ' ' || id[i] > '~') id[i] = '?';
    id[length] = '\0';
    main_safeSprintf(text, sizeof text, GET_STRING(IDS_ABOUT_UNIT_ID_LABEL), id);
    setLabel(IDI_ABOUT_HARDWARE_ID, text);
    main_safeSprintf(text, sizeof text, GET_STRING(IDS_ABOUT_CORE_LABEL), gevers_getEngineVersion());
    // A second buffer is needed, because settings_formatDate() still reads from text while it
    // writes its result.
    char core[sizeof text];
    settings_formatDate(core, text, sizeof core);
    setLabel(IDI_ABOUT_VANTREL_VERSION, core);
    for (int id : kMovedLabels) {
        GuiIcon *icon = GET_ICON(id);
        if (icon == nullptr) continue;
        icon->rect.top -= kLabelsDown;
        icon->rect.bottom -= kLabelsDown;
    }
    int language = la_getLanguage();
    // kAppNotices has one entry per language, so a value outside it must be replaced before it is
    // used as an index.
    if (language < 0 || language >= LA_LANGUAGE_COUNT) language = LA_US_ENGLISH;
    main_safeSprintf(s_appNotice, sizeof s_appNotice, "%s\n", kAppNotices[language]);
    gui_showWindow(window, 1);
    guiex_setFocus(window, GET_ICON(IDI_ABOUT_NEXT_BUTNEXTUP));
    return window;
}

GuiWindow *settings_createCopyrightWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_COPYRIGHT, copyrightWndProc);
    if (window == nullptr) return nullptr;
    s_page = 0;
    gui_showWindow(window, 1);
    // The focus is set before showPage(), which moves it to Back if there is no further page.
    guiex_setFocus(window, GET_ICON(IDI_COPYRIGHT_NEXT_BUTNEXTUP));
    showPage(window);
    return window;
}

// Cancel and Options do the same as the Back and Next buttons. Only a key that is not used here
// returns 0; all other messages count as handled.
int copyrightWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    switch (message) {
    case WM_GUI_KEY:
        if (key == KEY_CANCEL) turn(window, -1);
        else if (key == KEY_OPTIONS) turn(window, 1);
        else if (key == KEY_MENU) guiex_endModal(window, GUI_IDMENU);
        else if (key == KEY_CARD_INSERTED || key == KEY_CARD_REMOVED) s_page = 0;
        else return 0;
        return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_COPYRIGHT_BACK_BUTBACKUP) turn(window, -1);
        else if (param1 == IDI_COPYRIGHT_NEXT_BUTNEXTUP) turn(window, 1);
        return 1;
    case WM_GUI_MODAL:
        // A window opened above this one ended with the menu request; ending this one with the
        // same code hands the request on.
        if (key == GUI_IDMENU) guiex_endModal(window, GUI_IDMENU);
        return 1;
    default: return 1;
    }
}

int copyright_page() { return s_page; }
// An index outside 0 to 2 gives the empty text, so a caller can count up until it meets one.
const char *copyright_text(int page) { return page >= 0 && page < kNoticeCount ? kNotices[page] : ""; }
