// The map list windows and curmaps.ini. The file is shared with the desktop program, so a save
// copies it line by line and changes nothing but the Enabled values the user switched.
#include "apps/mapinfo.h"

#include "apps/filereplace.h"
#include "apps/guiex.h"
#include "apps/screens.h"
#include "apps/main.h"
#include "apps/rootwin.h"
#include "guicore/check.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the map list of each medium into memory, lets the user switch maps in two paged windows,
// and writes changed switches back to the list file. Lists, pages, window ids and display orders
// are indexed by medium, 0 internal and 1 card. open loads a list and fillPage puts one page into
// the check boxes; their notifications reach mapinfo_switch, which changes records only. save
// compares both lists with what was read, rewrites the changed files and opens the reload window,
// whose end closes this one. A record's index is its section's position in the file, so the file
// must keep its sections between load and save.
constexpr int kLineMax = 512; // longer lines are copied through, never interpreted

MapList s_lists[2];
// Page numbers start at 1.
int s_pages[2] = {1, 1};
int s_savePending;
// Set while the reload window is open, so that the next modal result closes the map window.
int s_reloadPending;

// The records themselves stay; with both counts at 0 no loop reaches them.
void forget()
{
    for (MapList &l : s_lists) {
        l.count = l.hiddenCount = 0;
        l.loaded = l.changed = 0;
    }
    s_pages[0] = s_pages[1] = 1;
    s_savePending = s_reloadPending = 0;
}

// Raw lines of a file, each with its line end; a line longer than the buffer comes in pieces,
// the first marked as not whole.
struct LineReader {
    OsFile file;
    char buffer[1024];
    // Bytes from at up to length are still unread.
    int length, at;
    bool end;
};

// One line or piece into out (with its end); *whole is false for a piece of a long line.
int readLine(LineReader &r, char *out, int cap, bool *whole)
{
    int n = 0;
    *whole = true;
    for (;;) {
        if (r.at >= r.length) {
            if (r.end) break;
            r.length = os_fread(r.buffer, sizeof r.buffer, r.file);
            r.at = 0;
            // A read error ends the file just as its real end does, and end keeps later calls from
            // reading again.
            if (r.length <= 0) {
                r.length = 0;
                r.end = true;
                break;
            }
        }
        char c = r.buffer[r.at++];
        out[n++] = c;
        // Tested before the room runs out, so a line that just fits together with its newline
        // still counts as whole.
        if (c == '\n') break;
        // One byte is left for the terminator.
        if (n == cap - 1) {
            *whole = false;
            break;
        }
    }
    out[n] = '\0';
    return n;
}

bool isBaseName(const char *name) { return std::strlen(name) == 5 && name[4] == 'B'; }

// The text of a line without its end and leading blanks.
void content(const char *line, char *out, int cap)
{
    while (*line == ' ' || *line == '\t') ++line;
    // Works on a copy, since mapinfo_updateList still needs the raw line to write it back
    // unchanged.
    main_safeStrncpy(out, line, static_cast<uint32_t>(cap));
    int n = static_cast<int>(std::strlen(out));
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r' || out[n - 1] == ' ' || out[n - 1] == '\t'))
        out[--n] = '\0';
}

// A section line: its name (cut to 31 characters).
bool sectionName(const char *text, char *name)
{
    // The text must have passed through content, because a leading blank would hide the bracket.
    // Anything after the first closing bracket is ignored, and name needs 32 bytes.
    if (text[0] != '[') return false;
    const char *close = std::strchr(text, ']');
    if (close == nullptr) return false;
    int n = static_cast<int>(close - text - 1);
    if (n > 31) n = 31;
    std::memcpy(name, text + 1, static_cast<size_t>(n));
    name[n] = '\0';
    return true;
}

// A key line: the key (blanks trimmed) and where the value starts in text.
bool keyOf(const char *text, char *key, int cap, const char **value)
{
    // The first equals sign separates, so a value may contain more of them. A commented line such
    // as "; Enabled=1" yields the key "; Enabled", which matches nothing. value points into text
    // and is valid only until text is overwritten.
    const char *eq = std::strchr(text, '=');
    if (eq == nullptr) return false;
    int n = static_cast<int>(eq - text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    if (n >= cap) n = cap - 1;
    std::memcpy(key, text, static_cast<size_t>(n));
    key[n] = '\0';
    *value = eq + 1;
    while (**value == ' ' || **value == '\t') ++*value;
    return true;
}

bool sameKey(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // Equal only if both ended together: "Enable" does not match "Enabled".
    return *a == *b;
}

bool openReader(LineReader &r, const char *path)
{
    // Drops buffered bytes and the end flag, so one reader can serve both passes of
    // mapinfo_updateList.
    r = LineReader{};
    r.file = os_fopen(path, "rb");
    return r.file != nullptr;
}

bool writeAll(OsFile out, const char *text, int length)
{
    // A length of 0 succeeds without a write; the line end after a value is empty on an
    // unterminated last line.
    return length == 0 || os_fwrite(text, length, out) == length;
}

// count leaves out the hidden base maps, yet they sit among the others in records, so a loop over
// the records needs this sum.
int recordsOf(const MapList *list) { return list->count + list->hiddenCount; }

// Callers check that k is not negative. A section beyond the loaded records counts as unchanged
// and is therefore copied as it is.
bool changedAt(const MapList *list, int k)
{
    return k < recordsOf(list) && list->records[k].enabled != list->records[k].enabledAsRead;
}

void showHourglass(int on) { rootwin_showHourglass(on); }

} // namespace
FW_RESET(forget, FWRESET_APPS);

void mapinfo_loadList(const char *path, MapList *list)
{
    list->count = list->hiddenCount = 0;
    // Set even if the file cannot be opened: a missing file is a valid empty list.
    list->loaded = 1;
    list->changed = 0;
    LineReader r;
    if (!openReader(r, path)) return;
    // Static to keep it off the stack, so this function must not be entered twice at once.
    static char line[kLineMax];
    char text[kLineMax], key[32];
    int records = 0;
    MapListRecord *current = nullptr;
    bool whole, continuing = false;
    while (readLine(r, line, sizeof line, &whole) > 0) {
        // Taken before continuing is updated, because a middle piece is both the rest of one piece
        // and the start of the next.
        bool piece = continuing; // the rest of a long line: not a line of its own
        continuing = !whole;
        if (piece) continue;
        content(line, text, sizeof text);
        char name[32];
        if (sectionName(text, name)) {
            // Sections beyond the capacity are left out of the list; a save still copies them.
            if (records == MAPINFO_MAX_SECTIONS) break;
            current = &list->records[records++];
            *current = MapListRecord{};
            std::memcpy(current->section, name, sizeof name);
            // A section without an Enabled line counts as switched on.
            current->enabled = current->enabledAsRead = 1;
            continue;
        }
        const char *value;
        // Keys ahead of the first section belong to no map.
        if (current == nullptr || !keyOf(text, key, sizeof key, &value)) continue;
        if (sameKey(key, "Description")) main_safeStrncpy(current->description, value, sizeof current->description);
        else if (sameKey(key, "Enabled")) current->enabled = current->enabledAsRead = std::atoi(value) != 0;
    }
    os_fclose(r.file);
    bool baseSeen = false;
    for (int i = 0; i < records; ++i) {
        MapListRecord &m = list->records[i];
        // Base maps after the first are marked instead of removed, which keeps record indexes
        // equal to section positions. With 12 sections, 3 of them base maps, count is 10 and
        // hiddenCount 2.
        m.shown = 1;
        m.baseMap = isBaseName(m.section);
        if (m.baseMap) {
            if (baseSeen) {
                m.shown = 0;
                ++list->hiddenCount;
            }
            baseSeen = true;
        }
    }
    list->count = records - list->hiddenCount;
}

MapList *mapinfo_list(int medium) { return &s_lists[medium == MAPINFO_CARD ? 1 : 0]; }

// Two passes over the same records, base map first. The results are indexes into records, not
// positions on the page.
int mapinfo_displayOrder(const MapList *list, int *order, int capacity)
{
    int n = 0;
    int total = recordsOf(list);
    for (int i = 0; i < total && n < capacity; ++i)
        if (list->records[i].shown && list->records[i].baseMap) order[n++] = i;
    for (int i = 0; i < total && n < capacity; ++i)
        if (list->records[i].shown && !list->records[i].baseMap) order[n++] = i;
    return n;
}

// record must be a valid index, as mapinfo_displayOrder gives it. The loop includes hidden
// records, so base maps the user cannot see follow the one shown.
void mapinfo_switch(MapList *list, int record, int enabled)
{
    const MapListRecord &chosen = list->records[record];
    bool base = chosen.baseMap;
    char name[32];
    std::memcpy(name, chosen.section, sizeof name);
    for (int i = 0; i < recordsOf(list); ++i) {
        MapListRecord &m = list->records[i];
        if (base ? m.baseMap : std::strncmp(m.section, name, sizeof name) == 0) m.enabled = enabled ? 1 : 0;
    }
}

// Compares with the state as read, so a map switched off and on again is no change. enabledAsRead
// keeps its value after a save until the list is loaded anew.
int mapinfo_detectChanges(MapList *list)
{
    list->changed = 0;
    for (int i = 0; i < recordsOf(list); ++i)
        if (changedAt(list, i)) list->changed = 1;
    return list->changed;
}

// Two passes: whether a section lacks an Enabled line is known only at its end, but the added line
// goes right below its heading. The copy is built in a temporary file and takes the real name only
// once complete, so a failed write leaves the old list in place.
int mapinfo_updateList(const char *folder, const MapList *list)
{
    char path[FILEREPLACE_NAME_SIZE], temp[FILEREPLACE_NAME_SIZE];
    main_safeSprintf(path, sizeof path, "%s\\curmaps.ini", folder);
    if (!filereplace_tempName(path, temp, sizeof temp)) return 0;
    // First pass: which sections already have an Enabled line.
    static uint8_t hasEnabled[MAPINFO_MAX_SECTIONS];
    // The array is static and still holds the marks of the previous call.
    std::memset(hasEnabled, 0, sizeof hasEnabled);
    static char line[kLineMax];
    char text[kLineMax], key[32], name[32];
    LineReader r;
    if (!openReader(r, path)) return 0;
    bool whole, continuing = false;
    // Lines before the first heading have no section. Counting headings just as mapinfo_loadList
    // does makes section the record index.
    int section = -1;
    while (readLine(r, line, sizeof line, &whole) > 0) {
        bool piece = continuing;
        continuing = !whole;
        if (piece) continue;
        content(line, text, sizeof text);
        const char *value;
        if (sectionName(text, name)) ++section;
        else if (whole && section >= 0 && section < MAPINFO_MAX_SECTIONS && keyOf(text, key, sizeof key, &value) &&
                 sameKey(key, "Enabled"))
            hasEnabled[section] = 1;
    }
    os_fclose(r.file);

    OsFile out = os_fopen(temp, "wb");
    if (out == nullptr) {
        os_debugPrintf("\nCurmaps creation error");
        return 0;
    }
    // Opened afresh, since the first pass has read to the end.
    if (!openReader(r, path)) {
        os_fclose(out);
        os_remove(temp);
        return 0;
    }
    bool ok = true;
    continuing = false;
    section = -1;
    while (ok && readLine(r, line, sizeof line, &whole) > 0) {
        bool piece = continuing;
        continuing = !whole;
        int length = static_cast<int>(std::strlen(line));
        content(line, text, sizeof text);
        const char *value;
        bool isSection = !piece && sectionName(text, name);
        if (isSection) ++section;
        // Worked out after section moved on, so a heading already belongs to its own section.
        bool mine = section >= 0 && changedAt(list, section);
        // Each Enabled line of a changed section is rewritten, should there be several. "Enabled =
        // 1" with a CR LF end becomes "Enabled = ", then "0", then the same CR LF; anything else
        // after the value goes.
        if (whole && !piece && !isSection && mine && keyOf(text, key, sizeof key, &value) && sameKey(key, "Enabled")) {
            // Everything up to the value stays, as does the line end.
            const char *start = std::strchr(line, '=') + 1;
            while (*start == ' ' || *start == '\t') ++start;
            const char *ending = line + length;
            while (ending > start && (ending[-1] == '\n' || ending[-1] == '\r')) --ending;
            char digit = list->records[section].enabled ? '1' : '0';
            ok = writeAll(out, line, static_cast<int>(start - line)) && writeAll(out, &digit, 1) &&
                 writeAll(out, ending, static_cast<int>(line + length - ending));
            continue;
        }
        // Everything else goes out byte for byte, the pieces of long lines included.
        ok = writeAll(out, line, length);
        if (ok && isSection && mine && !hasEnabled[section]) {
            bool ended = line[length - 1] == '\n';
            // The added line takes the heading's own kind of line end. A heading that ends the
            // file without one gets CR LF first, or the new key would stick to it.
            const char *eol = !ended || (length > 1 && line[length - 2] == '\r') ? "\r\n" : "\n";
            if (!ended) ok = writeAll(out, eol, static_cast<int>(std::strlen(eol)));
            char added[16];
            int n = main_safeSprintf(added, sizeof added, "enabled=%d%s", list->records[section].enabled, eol);
            ok = ok && writeAll(out, added, n);
        }
    }
    os_fclose(r.file);
    // Buffered data may reach the storage only at the close, so its result counts as a write
    // result.
    if (os_fclose(out) != 0) ok = false;
    if (!ok) {
        os_debugPrintf("\nError in writing all sections");
        os_debugPrintf("\nError in updatefile_enabled");
        os_remove(temp);
        return 0;
    }
    if (!filereplace_commit(temp, path)) {
        os_debugPrintf("Rename curmaps failed");
        return 0; // the new list waits in curmaps.tmp for the next map scan
    }
    return 1;
}

// Clears the flag only; records and counts stay until the next load.
void mapinfo_invalidateCardMapList() { s_lists[1].loaded = 0; }

int mapinfo_page(int medium) { return s_pages[medium == MAPINFO_CARD ? 1 : 0]; }

namespace {

struct WindowIds {
    int window, message, next, back, save;
    int maps[MAPINFO_PER_PAGE];
};
// The order must match s_lists: internal first, then card.
const WindowIds kIds[2] = {
    {IDW_INT_MAP_INFO,
     IDI_INT_MAP_INFO_MESSAGE,
     IDI_INT_MAP_INFO_NEXT_BUTNEXTUP,
     IDI_INT_MAP_INFO_BACK_BUTBACKUP,
     IDI_SETTINGS_MAPSETTINGS_IN_MEM_SAVE,
     {IDI_INT_MAP_INFO_MAP1, IDI_INT_MAP_INFO_MAP2, IDI_INT_MAP_INFO_MAP3, IDI_INT_MAP_INFO_MAP4, IDI_INT_MAP_INFO_MAP5,
      IDI_INT_MAP_INFO_MAP6, IDI_INT_MAP_INFO_MAP7, IDI_INT_MAP_INFO_MAP8, IDI_INT_MAP_INFO_MAP9}},
    {IDW_SD_MAP_INFO,
     IDI_SD_MAP_INFO_MESSAGE,
     IDI_SD_MAP_INFO_NEXT_BUTNEXTUP,
     IDI_SD_MAP_INFO_BACK_BUTBACKUP,
     IDI_SETTINGS_MAPSETTINGS_SD_SAVE,
     {IDI_SD_MAP_INFO_MAP1, IDI_SD_MAP_INFO_MAP2, IDI_SD_MAP_INFO_MAP3, IDI_SD_MAP_INFO_MAP4, IDI_SD_MAP_INFO_MAP5,
      IDI_SD_MAP_INFO_MAP6, IDI_SD_MAP_INFO_MAP7, IDI_SD_MAP_INFO_MAP8, IDI_SD_MAP_INFO_MAP9}},
};

// Record index for each display position, filled by fillPage. Notifications and page turns use it,
// so it must be refreshed after a list is loaded again.
int s_order[2][MAPINFO_MAX_SECTIONS];
int s_orderCount[2];

int mediumOf(GuiWindow *window) { return resource_getWindowId(window) == IDW_SD_MAP_INFO ? 1 : 0; }

void fillPage(GuiWindow *window, int m)
{
    const WindowIds &ids = kIds[m];
    MapList *list = &s_lists[m];
    int page = s_pages[m];
    // Built anew on each fill, because the list may have been read again since.
    s_orderCount[m] = mapinfo_displayOrder(list, s_order[m], MAPINFO_MAX_SECTIONS);
    GuiIcon *message = GET_ICON(ids.message);
    if (message != nullptr && message->data != nullptr)
        main_safeStrncpy(static_cast<char *>(message->data), GET_STRING(IDS_MAPINFO_NO_MAPS), message->def->maxLength);
    gui_showIcon(window, message, s_orderCount[m] == 0);
    for (int j = 0; j < MAPINFO_PER_PAGE; ++j) {
        GuiIcon *box = GET_ICON(ids.maps[j]);
        if (box == nullptr) continue;
        // Position counted from 0 across all pages: the first box of page 2 is 9 and is labelled
        // 10.
        int k = (page - 1) * MAPINFO_PER_PAGE + j;
        bool exists = k < s_orderCount[m];
        if (exists) {
            const MapListRecord &r = list->records[s_order[m][k]];
            auto *data = static_cast<CheckBoxData *>(box->data);
            // The base map gets a fixed text from the resources in place of its description.
            main_safeSprintf(data->label, box->def->maxLength, "%d. %s", k + 1,
                             r.baseMap ? GET_STRING(IDS_MAPINFO_BASEMAP) : r.description);
            data->checked = r.enabled;
        }
        gui_showIcon(window, box, exists);
    }
    // On the internal window the button stays even on the last page, where it leads to the card's
    // window.
    gui_showIcon(window, GET_ICON(ids.next), page * MAPINFO_PER_PAGE < s_orderCount[m] || m == 0);
    gui_redrawRect(window, &window->outerRect);
}

void load(int m)
{
    showHourglass(1);
    mapinfo_loadList(m == 0 ? "a:\\korvex\\curmaps.ini" : "b:\\korvex\\curmaps.ini", &s_lists[m]);
    showHourglass(0);
}

// Relies on the changed flags, so mapinfo_detectChanges must run on both lists first.
void saveChanged()
{
    if (s_lists[0].changed) mapinfo_updateList("a:\\korvex", &s_lists[0]);
    if (s_lists[1].changed) mapinfo_updateList("b:\\korvex", &s_lists[1]);
}

void save(GuiWindow *window)
{
    s_savePending = 1;
    // Both lists are checked whichever window saves, since switches made on the card's window are
    // still in memory after going back to the internal one.
    mapinfo_detectChanges(&s_lists[0]);
    mapinfo_detectChanges(&s_lists[1]);
    saveChanged();
    GuiWindow *reload = mapreload_createWindow();
    if (reload != nullptr) {
        s_reloadPending = 1;
        // The rest follows in WM_GUI_MODAL, when the reload window reports its end.
        guiex_doModal(window, reload);
        return;
    }
    guiex_endModal(window, GUI_IDMENU);
}

// Does not check the range; callers make sure the page exists. focus is the number of a box on the
// new page.
void turnPage(GuiWindow *window, int m, int step, int focus)
{
    s_pages[m] += step;
    fillPage(window, m);
    guiex_setFocus(window, GET_ICON(kIds[m].maps[focus]));
}

void back(GuiWindow *window, int m)
{
    // Going back lands on the last box of the earlier page, so moving up through the list
    // continues without a jump. On page 1 the window closes.
    if (s_pages[m] > 1) turnPage(window, m, -1, MAPINFO_PER_PAGE - 1);
    else {
        s_savePending = 1;
        guiex_endModal(window, GUI_IDOK);
    }
}

// Needs s_orderCount from fillPage. With 18 maps page 1 has more, but page 2 does not, as 18 is
// not below 18.
bool morePages(int m) { return s_pages[m] * MAPINFO_PER_PAGE < s_orderCount[m]; }

GuiWindow *open(int m)
{
    GuiWindow *window = guiex_createWindow(kIds[m].window, mapinfoWndProc);
    if (window == nullptr) return nullptr;
    if (m == 0) {
        s_lists[1].loaded = 0;
        load(0);
    } else {
        load(1);
    }
    s_pages[m] = 1;
    gui_showWindow(window, 1);
    fillPage(window, m);
    GuiIcon *first = GET_ICON(kIds[m].maps[0]);
    // An empty list has no visible box, so the focus goes to the back button.
    guiex_setFocus(window, first != nullptr && first->visible ? first : GET_ICON(kIds[m].back));
    return window;
}

} // namespace

GuiWindow *mapinfo_createIntWindow() { return open(0); }
GuiWindow *mapinfo_createSdWindow() { return open(1); }

int mapinfoWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t key)
{
    int m = mediumOf(window);
    const WindowIds &ids = kIds[m];
    switch (message) {
    case WM_GUI_KEY:
        if (key == KEY_CARD_INSERTED || key == KEY_CARD_REMOVED) {
            // The card's list is read again even under the internal window, which does not show
            // it. Its page returns to 1 because the new list may be shorter.
            load(1);
            if (m == 1) {
                s_pages[1] = 1;
                fillPage(window, 1);
            }
            return 1;
        }
        // At the edges of a page these keys are turned into the page keys tested further down, so
        // these lines must come first. '8' on the first box of page 1 stays as it is and is
        // returned as not handled.
        if (key == '2' && window->focusIcon == GET_ICON(ids.maps[MAPINFO_PER_PAGE - 1])) key = KEY_OPTIONS;
        if (key == '8' && window->focusIcon == GET_ICON(ids.maps[0]) && s_pages[m] > 1) key = KEY_CANCEL;
        if (key == '8' && window->focusIcon == GET_ICON(ids.back)) {
            guiex_setFocus(window, GET_ICON(ids.save));
            return 1;
        }
        if (key == KEY_CANCEL) {
            back(window, m);
            return 1;
        }
        if (key == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (key == KEY_OPTIONS) {
            if (morePages(m)) turnPage(window, m, 1, 0);
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY:
        if (param1 == ids.back) back(window, m);
        else if (param1 == ids.next) {
            // Further pages come first; only the last internal page opens the card's window.
            if (morePages(m)) turnPage(window, m, 1, 0);
            else if (m == 0) {
                GuiWindow *card = mapinfo_createSdWindow();
                if (card != nullptr) guiex_doModal(window, card);
            }
        } else if (param1 == ids.save) save(window);
        else {
            for (int j = 0; j < MAPINFO_PER_PAGE; ++j)
                if (param1 == ids.maps[j]) {
                    // The same position as in fillPage, mapped through s_order to the record.
                    int k = (s_pages[m] - 1) * MAPINFO_PER_PAGE + j;
                    auto *data = static_cast<CheckBoxData *>(GET_ICON(param1)->data);
                    // A box past the end of the list has no entry in s_order to look up.
                    if (k < s_orderCount[m]) mapinfo_switch(&s_lists[m], s_order[m][k], data->checked);
                }
        }
        return 1;
    case WM_GUI_MODAL:
        // The flag is cleared before closing, so a later modal result is not taken for the end of
        // a reload.
        if (param1 == IDW_MAPRELOAD || s_reloadPending) {
            s_reloadPending = 0;
            s_savePending = 0;
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (key == GUI_IDMENU) { // the window stays, with what was switched so far
            mapinfo_detectChanges(&s_lists[0]);
            mapinfo_detectChanges(&s_lists[1]);
        }
        guiex_setFocus(window, window->focusIcon);
        // Boxes are filled from the records again, so switches not yet saved remain visible.
        fillPage(window, m);
        return 1;
    default: return 1;
    }
}
