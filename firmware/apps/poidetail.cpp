// The POI detail window and the nearest POI screen. Both keep one state each: a new opening
// overwrites it.
#include "apps/poidetail.h"

#include "apps/destfocus.h"
#include "apps/destpreview.h"
#include "apps/errors.h"
#include "apps/favedit.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/mapformat.h"
#include "apps/multiroutefile.h"
#include "apps/poitypes.h"
#include "apps/textentry.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/guidance/gpparse.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/language/la.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enroad.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sizes the work buffers that take decoded or formatted text before it is cut to a field's length.
constexpr int kFormatted = 256;
// Both numbers are array sizes and also the most results asked of one search, so every index kept
// in Nearest stays below them.
constexpr int kNearTypes = 98;
constexpr int kNearPois = 99;
constexpr uint32_t kNearArea = 50000;
constexpr int kPreviewTimer = 1042;
constexpr int kLineHeight = 19;

// Decodes into a full-size buffer first and cuts afterwards, so size counts decoded characters and
// a cut can't fall inside the coded text. la_decodeText is given no limit here, so the text must
// decode to less than kFormatted bytes.
void copyDecoded(char *out, int size, const char *text)
{
    char decoded[kFormatted];
    la_decodeText(decoded, text);
    main_safeStrncpy(out, decoded, static_cast<uint32_t>(size));
}

// One id names both the icon and its string buffer, and the length limit comes from the icon's
// definition. An id without an icon or a definition stops at the assertion.
void setText(int id, const char *text)
{
    GuiIcon *icon = GET_ICON(id);
    FW_ASSERT_MSG(icon != nullptr && icon->def != nullptr, "GET_ICON (poi)");
    main_safeStrncpy(GET_STRING(id), text, icon->def->maxLength);
}

// ---- the detail window ------------------------------------------------------------------

struct Detail {
    // 0 makes most buttons end the window with a result and no action of its own; 1 and 3 take the
    // destination from the map's selection; 4 leaves out the add-to-trip button; 5 offers nothing
    // but that button and back.
    uint8_t mode;
    PreparedPoi poi;
    PoiResult type; // kind 11, for the icon
    // Settled in openDetail before the window exists, because the layout of the labels depends on
    // it.
    uint8_t hasIcon;
    DestinationRecord record;
};
// poidetail_loadDetails writes d.type even when it fills somebody else's PreparedPoi, so d can
// change without a detail window being opened.
Detail d;

// ---- the nearest POI screen -------------------------------------------------------------

struct Nearest {
    int mode;
    // 0 is the type list, 1 the POI list, 2 the details of the chosen POI. The window procedure
    // acts on keys and buttons in stage 2 and leaves them alone in the other two.
    int stage;
    // The point that searches, distances and headings start from. While the details are up it
    // follows the car, except in mode 1.
    int32_t centreX, centreY;
    // Kept in the map's text code, since it goes back into the search context; empty stands for
    // any type.
    char typeName[72];
    // typeIndex is a list row, where row 0 is the any-type entry and row k means types[k - 1].
    // poiIndex has no such offset and indexes pois and where directly.
    int typeIndex, poiIndex;
    PoiResult types[kNearTypes];
    // Zero also means that the types have not been searched yet; see startTypes.
    int typeCount;
    PoiResult pois[kNearPois];
    // Runs parallel to pois: where[i] is the position of pois[i], and both are refilled together
    // by poiGen.
    NamedLocation where[kNearPois];
    int poiCount;
    // The last text searched for in the POI list, so that coming back from the details brings up
    // the same list.
    char typed[72];
    char listText[72];
    // Shared by the two lists. It is cleared and set up again at each start, so no callback or
    // title of the other list is left in it.
    TextEntry entry;
    DestPreview preview;
    DestinationRecord record;
    // Null until guiex_createWindow has returned and again after the window is destroyed.
    GuiWindow *window;
};
Nearest n;

void poidetail_reset()
{
    d = Detail{};
    n = Nearest{};
}

// Copies a "LABEL: value" line with the label in sentence case and the rest untouched: "PHONE: AB"
// becomes "Phone: AB". A line without a colon gives an empty string and false. The first byte of
// out is written before size is looked at, so out must hold at least one character.
bool capitalised(char *out, int size, const char *text, int length)
{
    // The search stops at length, so a colon on a later line doesn't turn this one into a labelled
    // line.
    const char *colon = static_cast<const char *>(std::memchr(text, ':', static_cast<size_t>(length)));
    out[0] = '\0';
    if (colon == nullptr || size <= 0) return false;
    int o = 0;
    for (int i = 0; i < length && o < size - 1; i++) {
        char c = text[i];
        if (text + i < colon) {
            // toupper and tolower are undefined for negative values, which a plain char above 127
            // may be.
            unsigned char u = static_cast<unsigned char>(c);
            c = static_cast<char>(i == 0 ? std::toupper(u) : std::tolower(u));
        }
        out[o++] = c;
    }
    out[o] = '\0';
    return true;
}

} // namespace
FW_RESET(poidetail_reset, FWRESET_APPS);

// The first line goes to first, and everything after the run of line breaks goes to second,
// further breaks included. "PHONE:1\r\nFAX:2" gives "Phone:1" and "Fax:2". Each half needs its own
// colon, so an unlabelled first line leaves first empty without affecting second.
void poientry_splitDetailText(const char *text, char *first, int firstSize, char *second, int secondSize)
{
    int length = 0;
    while (text[length] != '\0' && text[length] != '\r' && text[length] != '\n') length++;
    capitalised(first, firstSize, text, length);
    const char *rest = text + length;
    while (*rest == '\r' || *rest == '\n') rest++;
    capitalised(second, secondSize, rest, static_cast<int>(std::strlen(rest)));
}

// Fills out from the map data around the given position. The coordinates and name are set in
// either case; on failure it returns 0 with available at 0 and the lines empty. As a side effect
// it sets d.type, from which the detail window gets its icon.
int poidetail_loadDetails(PreparedPoi *out, const NamedLocation *where)
{
    *out = PreparedPoi{};
    out->x = where->x;
    out->y = where->y;
    main_safeStrncpy(out->name, where->name, sizeof out->name);
    // Being static, these are overwritten by the next call, so nothing may keep a pointer into
    // them; the results are copied into out.
    static PoiDetails details;
    static char content[POI_CONTENT_TEXT];
    content[0] = '\0';
    // The lookup works on a copy, which leaves the caller's location as it was; the same copy then
    // serves the road lookup below.
    NamedLocation query = *where;
    out->available = enpigeo_getPoiDetails(&details, content, sizeof content, &query) ? 1 : 0;
    // Cleared before the early return, so a failed lookup can't leave the icon of the POI shown
    // before.
    d.type = PoiResult{};
    if (!out->available) return 0;
    // Decoded in place and ahead of the split, because poientry_splitDetailText looks for plain
    // colons and line breaks.
    la_decodeText(content, content);
    char (*line)[72] = out->lines;
    copyDecoded(line[PD_NAME], 72, details.name);
    if (details.name2[0] != '\0') {
        char second[72];
        copyDecoded(second, sizeof second, details.name2);
        // The second name is added after a space in whatever room the first one left: "Mill" and
        // "Cafe" give "Mill Cafe", and a long pair is cut at 71 characters.
        std::snprintf(line[PD_NAME] + std::strlen(line[PD_NAME]), 72 - std::strlen(line[PD_NAME]), " %s", second);
    }
    copyDecoded(line[PD_CATEGORY], 72, details.categoryName);
    copyDecoded(line[PD_TYPE], 72, details.typeName);
    RoadInfo road;
    NamedLocation at = query;
    at.houseNumber = -1;
    if (engeo_describePosition(&road, &at)) {
        char name[kFormatted];
        road_formatName(name, road.roadName);
        char decoded[kFormatted];
        la_decodeText(decoded, name);
        // The space belongs to the house number: "12" and "High Street" give "12 High Street",
        // while an empty number gives "High Street" with no leading space.
        main_safeSprintf(line[PD_STREET], 72, "%s%s%s", road.houseNumber, road.houseNumber[0] != '\0' ? " " : "",
                      decoded);
    }
    poientry_splitDetailText(content, line[PD_DETAIL1], 72, line[PD_DETAIL2], 72);
    // Takes the first place level from 0 to 3 that has a name. With levels 0 and 1 empty and a
    // name at level 2, the loop stops after level 2 and doesn't look at level 3.
    for (int level = 0; level <= 3 && line[PD_TOWN][0] == '\0'; level++)
        copyDecoded(line[PD_TOWN], 72, details.place[level]);
    copyDecoded(line[PD_REGION], 72, details.place[5]);
    // Builds by hand a type result like those a type search returns, stamped with the current
    // generation mark. Its name stays in the map's text code, unlike line[PD_TYPE], because
    // typeBitmap hands it back to the map data for the icon lookup.
    d.type.kind = POI_RESULT_TYPE;
    d.type.generation = eninit_getGenerationMark();
    main_safeStrncpy(d.type.name, details.typeName, sizeof d.type.name);
    return 1;
}

// Makes a destination with its text lines for a POI. The map data's own formatting is preferred;
// if it yields nothing, the lines are put together from the PreparedPoi. When the POI can't be
// looked up, the record still has its type and location, with empty lines.
void poidetail_fillDestination(DestinationRecord *record, const NamedLocation *where)
{
    std::memset(record->lines, 0, sizeof record->lines);
    record->type = DEST_POI;
    destination_setLocation(record, where);
    PreparedPoi poi;
    poidetail_loadDetails(&poi, where);
    // poidetail_loadDetails keeps its raw details to itself, so the formatter needs a second
    // lookup into buffers of its own.
    static PoiDetails details;
    static char content[POI_CONTENT_TEXT];
    NamedLocation query = *where;
    char text[kFormatted] = "";
    // The order matters: the formatter reads the details that the lookup just before it fills, and
    // is skipped if that lookup fails.
    if (poi.available && enpigeo_getPoiDetails(&details, content, sizeof content, &query) &&
        enfrmgeo_formatPoiDetails(text, sizeof text, &details) > 0) {
        la_decodeText(text, text);
        destination_splitLines(record, text);
        // Ends as the index of the first empty line, or as DEST_LINES when the formatted text has
        // used them all.
        int last = 0;
        while (last < DEST_LINES && record->lines[last][0] != '\0') last++;
        // A detail line with a 'P' (the phone) goes after the formatted ones.
        const char *phone = std::strchr(poi.lines[PD_DETAIL2], 'P') != nullptr   ? poi.lines[PD_DETAIL2]
                            : std::strchr(poi.lines[PD_DETAIL1], 'P') != nullptr ? poi.lines[PD_DETAIL1]
                                                                                 : nullptr;
        if (phone != nullptr) main_safeStrncpy(record->lines[last < DEST_LINES ? last : DEST_LINES - 1], phone, 72);
        return;
    }
    if (!poi.available) return;
    // Puts the comma in when both parts have text: "Food" and "Cafe" give "Food, Cafe", while an
    // empty part leaves the other standing alone.
    auto join = [](char *out, const char *a, const char *b) {
        main_safeSprintf(out, 72, "%s%s%s", a, a[0] != '\0' && b[0] != '\0' ? ", " : "", b);
    };
    main_safeStrncpy(record->lines[0], poi.lines[PD_NAME], 72);
    join(record->lines[1], poi.lines[PD_CATEGORY], poi.lines[PD_TYPE]);
    join(record->lines[2], poi.lines[PD_DETAIL1], poi.lines[PD_STREET]);
    join(record->lines[3], poi.lines[PD_TOWN], poi.lines[PD_REGION]);
    main_safeStrncpy(record->lines[4], poi.lines[PD_DETAIL2], 72);
}

// Makes the POI the map's selected destination, which is where the favourite editor takes its new
// entry from.
void poidetail_selectPoi(const NamedLocation *where)
{
    DestinationRecord record{};
    poidetail_fillDestination(&record, where);
    map_setSelectedDestination(&record);
}

// ---- detail window ----------------------------------------------------------------------

namespace {

// Entry i shows d.poi.lines[i], so this order has to match the PD_ line indexes.
const int kDataIds[POIDETAIL_LINES] = {IDI_POIDETAIL_LABELNAMEDATA,   IDI_POIDETAIL_LABELCATEGORYDATA,
                                       IDI_POIDETAIL_LABELTYPEDATA,   IDI_POIDETAIL_LABELROADDATA,
                                       IDI_POIDETAIL_LABELNUMBERDATA, IDI_POIDETAIL_LABELPHONEDATA,
                                       IDI_POIDETAIL_LABELTOWNDATA,   IDI_POIDETAIL_LABELREGIONDATA};

// The icon source may reuse one picture for every icon: it is fetched again as it is drawn.
const GraphBitmap *typeBitmap()
{
    char iconName[72];
    // d.type is blank when the lookup failed or the window was opened with a ready-made POI;
    // either way there is no icon to look for.
    if (d.type.kind != POI_RESULT_TYPE || !enpigeo_getPoiTypeIcon(iconName, &d.type)) return nullptr;
    return diworld_getPoiIcon(iconName);
}

// The background is painted first, so the area is cleared even when there is no picture to put on
// it.
void drawTypeIcon(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    gui_fillIconBackground(window, icon, rect);
    const GraphBitmap *bitmap = typeBitmap();
    if (bitmap == nullptr) return;
    // Rect edges are inclusive, hence the + 1. From left 10 to right 49 is 40 wide, so a picture
    // 24 wide starts at 10 + 16 / 2 = 18.
    int x = rect->left + (rect->right - rect->left + 1 - bitmap->width) / 2;
    // y grows upwards, so top is the larger value and the margin is taken off it. With top 100,
    // bottom 61 and a height of 24 the picture starts at 100 - 16 / 2 = 92.
    int y = rect->top - (rect->top - rect->bottom + 1 - bitmap->height) / 2;
    graph_drawBitmap(bitmap, x, y, 0);
}

// Mode and icon flag are set before the window is created, since fillDetail reads both on
// WM_GUI_CREATE. d.poi and d.type must be ready before this is called.
GuiWindow *openDetail(int mode)
{
    d.mode = static_cast<uint8_t>(mode);
    d.hasIcon = mode != 1 && typeBitmap() != nullptr;
    return guiex_createWindow(IDW_POIDETAIL, poiDetailWndProc);
}

// Lays out the window for d.mode: all action buttons are hidden first, then the ones that apply
// are shown. The buttons of the list that aren't shown again below stay hidden in every mode.
void fillDetail(GuiWindow *window)
{
    for (int i = 0; i < POIDETAIL_LINES; i++) setText(kDataIds[i], d.poi.lines[i]);
    static const int kActions[] = {IDI_POIDETAIL_BUTTONJOURNEY, IDI_POIDETAIL_BUTTONGO,   IDI_POIDETAIL_BUTTONSHOW,
                                   IDI_POIDETAIL_BUTTONSTART,   IDI_POIDETAIL_BUTTONSAVE, IDI_POIDETAIL_GO,
                                   IDI_POIDETAIL_SAVE,          IDI_POIDETAIL_ADDTOTRIP};
    for (int id : kActions) gui_showIcon(window, GET_ICON(id), 0);
    GuiIcon *trip = GET_ICON(IDI_POIDETAIL_ADDTOTRIP);
    // Starts from the defined place each time; otherwise the shift further down would add up when
    // the window is filled again.
    trip->rect = trip->def->rect;
    bool room = multiroute_hasRoom() != 0;
    bool have = d.poi.available != 0;
    // Back takes the focus when no action can be offered, so the focus doesn't land on a hidden
    // button.
    int focus = IDI_POIDETAIL_BUTTONBACK_BUTBACKUP;
    if (d.mode == 5) {
        gui_showIcon(window, trip, room && have);
        if (room && have) focus = IDI_POIDETAIL_ADDTOTRIP;
    } else {
        gui_showIcon(window, GET_ICON(IDI_POIDETAIL_GO), have);
        gui_showIcon(window, GET_ICON(IDI_POIDETAIL_SAVE), have);
        if (have) focus = IDI_POIDETAIL_GO;
        if (d.mode != 4 && room && have) {
            // In mode 5 the trip button keeps its defined place; next to the go and save buttons
            // it moves up by 32.
            gui_offsetRect(&trip->rect, 0, 32);
            gui_showIcon(window, trip, 1);
        }
    }
    GuiIcon *typeIcon = GET_ICON(IDI_POIDETAIL_TYPEBITMAP);
    gui_setIconDrawFunction(window, typeIcon, drawTypeIcon, nullptr);
    gui_showIcon(window, typeIcon, d.hasIcon);
    // Name and category stop short of the type icon; without it they take its room.
    for (int id : {IDI_POIDETAIL_LABELNAMEDATA, IDI_POIDETAIL_LABELCATEGORYDATA}) {
        GuiIcon *label = GET_ICON(id);
        label->rect = label->def->rect;
        // The larger of the two right edges is taken, so a label that already reaches beyond the
        // icon isn't made narrower.
        if (!d.hasIcon) label->rect.right = std::max(label->rect.right, typeIcon->def->rect.right);
    }
    setText(IDI_POIDETAIL_TITLE, GET_STRING(IDS_NEARESTPOI_STRINGS_SHOW_DETAIL));
    guiex_setFocus(window, GET_ICON(focus));
}

// Builds the record that the buttons act on. In modes 1 and 3 the location comes from the map's
// selected destination; otherwise it is made from the name and coordinates in d.poi, with the
// remaining fields at their defaults. The lines are formatted last because they depend on type and
// location.
void detailRecord(DestinationRecord *record)
{
    *record = DestinationRecord{};
    NamedLocation where{};
    if (d.mode == 1 || d.mode == 3) {
        DestinationRecord selected;
        map_getSelectedDestination(&selected);
        destination_getLocation(&where, &selected);
    } else {
        main_safeStrncpy(where.name, d.poi.name, sizeof where.name);
        where.x = d.poi.x;
        where.y = d.poi.y;
    }
    record->type = DEST_POI;
    destination_setLocation(record, &where);
    destination_formatLines(record);
}

} // namespace

// Opens the window on details the caller has already prepared, with no lookup. d.type is cleared
// before openDetail, which decides there whether an icon is shown.
GuiWindow *poidetail_openWithPoi(int mode, const PreparedPoi *poi)
{
    d.poi = *poi;
    d.type = PoiResult{}; // no type icon
    return openDetail(mode);
}

// Looks the POI up and opens the window even if that fails; fillDetail then shows empty lines and
// leaves the back button as the one in focus.
GuiWindow *poidetail_createWindow(int mode, const NamedLocation *where)
{
    poidetail_loadDetails(&d.poi, where);
    return openDetail(mode);
}

// The modal result tells the opener what was chosen: 2 show on map, 3 go, 4 save, 10 start the
// route, 12 added to the trip, or cancel and menu. Outside mode 0 the action is carried out before
// the window ends.
int poiDetailWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE: fillDetail(window); return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL) {
            guiex_endModal(window, GUI_IDCANCEL);
            return 1;
        }
        if (param2 == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        return 0;
    case WM_GUI_NOTIFY:
        // The POI entry form does the action itself, with its own record of the POI.
        if (d.mode == 0) {
            switch (param1) {
            case IDI_POIDETAIL_SAVE:
            case IDI_POIDETAIL_BUTTONSAVE: guiex_endModal(window, 4); return 1;
            case IDI_POIDETAIL_GO:
            case IDI_POIDETAIL_BUTTONGO: guiex_endModal(window, 3); return 1;
            case IDI_POIDETAIL_ADDTOTRIP:
            case IDI_POIDETAIL_BUTTONJOURNEY: guiex_endModal(window, 12); return 1;
            case IDI_POIDETAIL_BUTTONSHOW: guiex_endModal(window, 2); return 1;
            // Start and back have no case here, so in mode 0 too they go on to the switch below.
            default: break;
            }
        }
        switch (param1) {
        case IDI_POIDETAIL_BUTTONSTART:
            detailRecord(&d.record);
            map_startRouteTo(&d.record);
            guiex_endModal(window, 10);
            return 1;
        case IDI_POIDETAIL_SAVE:
        case IDI_POIDETAIL_BUTTONSAVE:
            detailRecord(&d.record);
            // Saving stops at setting the selected destination; result 4 tells the opener that
            // save was chosen.
            map_setSelectedDestination(&d.record);
            guiex_endModal(window, 4);
            return 1;
        case IDI_POIDETAIL_GO:
        case IDI_POIDETAIL_BUTTONGO:
            detailRecord(&d.record);
            map_setNewDestination(&d.record);
            guiex_endModal(window, 3);
            return 1;
        case IDI_POIDETAIL_ADDTOTRIP:
        case IDI_POIDETAIL_BUTTONJOURNEY:
            detailRecord(&d.record);
            // A refused stop (a full plan) is not reported as added.
            guiex_endModal(window, multiroute_addStop(window, &d.record, -1, -1) > 0 ? 12 : GUI_IDCANCEL);
            return 1;
        case IDI_POIDETAIL_BUTTONSHOW:
            detailRecord(&d.record);
            map_setViewDestination(&d.record);
            guiex_endModal(window, 2);
            return 1;
        case IDI_POIDETAIL_BUTTONBACK_BUTBACKUP: guiex_endModal(window, GUI_IDCANCEL); return 1;
        default: return 1;
        }
    case WM_GUI_SHOW:
    case WM_GUI_HIDE:
    case WM_GUI_CANCEL:
    case WM_GUI_UPDATE: return 1;
    default: return 0;
    }
}

// ---- nearest POI ------------------------------------------------------------------------

namespace {

// The two lists lead to each other through their done callbacks: startTypes, typesDone, startPois,
// poisDone and back to startTypes.
void startTypes();
void startPois();

// Fields not set here are zero, and an empty type name doesn't restrict the search to one type.
// The caller still has to pass the context to enpigeo_setSearchContext.
PoiSearchContext nearContext(const char *typeName)
{
    PoiSearchContext c{};
    c.centreX = n.centreX;
    c.centreY = n.centreY;
    c.areaSide = kNearArea;
    main_safeStrncpy(c.typeName, typeName, sizeof c.typeName);
    return c;
}

// Compares the same 72 characters as the duplicate check in searchTypes, so equal names end up
// next to each other after the sort.
int byName(const void *a, const void *b)
{
    return std::strncmp(static_cast<const PoiResult *>(a)->name, static_cast<const PoiResult *>(b)->name, 72);
}

// Fills n.types in four steps: an ordinary search, a second one for the category that is always
// shown, a sort by name, and a pass that drops duplicates and the types that are switched off.
void searchTypes()
{
    PoiSearchContext c = nearContext("");
    enpigeo_setSearchContext(&c);
    PoiResult found[kNearTypes];
    int count = enpigeo_searchPoiTypes(found, kNearTypes, "");
    if (count > kNearTypes) count = kNearTypes;
    // The second search writes behind the results of the first, so it is left out when the array
    // is already full.
    if (count < kNearTypes) {
        c.categoryCode = POITYPES_ALWAYS_SHOWN;
        enpigeo_setSearchContext(&c);
        int more = enpigeo_searchPoiTypes(found + count, kNearTypes - count, "");
        // The count is held to the room that was left: with 90 found there is room for 8, so a
        // reported 20 adds 8 and the total is 98.
        count += more > kNearTypes - count ? kNearTypes - count : more;
    }
    std::qsort(found, static_cast<size_t>(count), sizeof found[0], byName);
    n.typeCount = 0;
    for (int i = 0; i < count; i++) {
        // Compares with the neighbour in the sorted array rather than with the last type kept, so
        // copies of a type that was filtered out are skipped as well.
        if (i > 0 && std::strncmp(found[i].name, found[i - 1].name, 72) == 0) continue;
        PoiTypeSelection sel{};
        enpigeo_getPoiTypeSelection(&sel, &found[i]);
        char stored[256];
        // The check is made with the decoded long text if there is one, and with the name
        // otherwise.
        la_decodeText(stored, found[i].text[0] != '\0' ? found[i].text : found[i].name);
        if (!poientry_isTypeShown(stored, sel.categoryCode == POITYPES_ALWAYS_SHOWN)) continue;
        n.types[n.typeCount++] = found[i];
    }
}

// One more than the types found, for the any-type row at the top. The typed text is ignored, as
// this list has no keyboard.
int typeGen(const char *)
{
    return n.typeCount + 1;
}

const GraphBitmap *typeIcon(int index)
{
    if (index < 1 || index > n.typeCount) return nullptr; // " - ANY TYPE -" has none
    char iconName[72];
    if (!enpigeo_getPoiTypeIcon(iconName, &n.types[index - 1])) return nullptr;
    return diworld_getPoiIcon(iconName);
}

// Rows run from 0 to n.typeCount inclusive. A null buffer just asks whether the row exists.
int typeGet(char *buffer, int size, int index)
{
    if (index < 0 || index > n.typeCount) return 0;
    if (buffer == nullptr) return 1;
    if (index == 0) main_safeStrncpy(buffer, GET_STRING(IDS_NEARESTPOI_STRINGS_ANY_TYPE), static_cast<uint32_t>(size));
    else copyDecoded(buffer, size, n.types[index - 1].name);
    return 1;
}

// On the ground, not on the map view: a zoomed-out view stretches its longitude scale.
int32_t metresTo(int32_t x, int32_t y) { return gelookup_groundMetres(n.centreX, n.centreY, x, y); }

// Runs the search for the typed text and returns the number of rows. The context is set again each
// time because the type search leaves its own behind, and the text is encoded because the map data
// is searched in its own text code.
int poiGen(const char *typedText)
{
    main_safeStrncpy(n.typed, typedText, sizeof n.typed);
    PoiSearchContext c = nearContext(n.typeName);
    enpigeo_setSearchContext(&c);
    char key[256];
    la_encodeText(key, typedText);
    int count = enpigeo_searchPoisNearby(n.pois, kNearPois, key);
    if (count > kNearPois) count = kNearPois;
    if (count < 0) count = 0;
    n.poiCount = count;
    for (int i = 0; i < count; i++) {
        n.where[i] = NamedLocation{};
        // A POI without a position is put at the centre, so it stays in the list at distance 0 and
        // where keeps in step with pois.
        if (!enpigeo_getPoiLocation(&n.where[i], &n.pois[i])) {
            n.where[i].x = n.centreX;
            n.where[i].y = n.centreY;
        }
    }
    return count;
}

// Builds a row such as "(350m N) Mill Cafe" from the distance, its unit, the heading and the name.
// A null buffer just asks whether the row exists.
int poiGet(char *buffer, int size, int index)
{
    if (index < 0 || index >= n.poiCount) return 0;
    if (buffer == nullptr) return 1;
    const NamedLocation &at = n.where[index];
    char distance[16], unit[8], both[24], prefix[48];
    int shortUnit = map_formatDistance(distance, metresTo(at.x, at.y), 12, 4);
    map_getDistanceUnitText(unit, shortUnit, sizeof unit);
    std::snprintf(both, sizeof both, "%s%s", distance, unit);
    int32_t mx, my;
    // The offset is turned into metres first, because a degree of longitude is shorter on the
    // ground than one of latitude and the raw difference would skew the heading.
    gelookup_deltaToMetres(n.centreY, at.x - n.centreX, at.y - n.centreY, &mx, &my);
    // The angle comes in 256ths of a circle and is turned into whole degrees: 64 gives 64 * 360 /
    // 256 = 90.
    int heading = imath_atan2(my, mx) * 360 / 256;
    std::snprintf(prefix, sizeof prefix, "(%s %s) ", both, map_getHeadingText(heading));
    // Only the name is in the map's text code.
    char name[256];
    la_decodeText(name, n.pois[index].name);
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", prefix, name);
    return 1;
}

// The result of a list can arrive when the window is already gone, in which case there is nothing
// left to end.
void endNearest(int code)
{
    if (n.window != nullptr) guiex_endModal(n.window, code);
}

void fillNearestDetails(GuiWindow *window);

// Menu and cancel both close the whole screen, since there is no earlier step to return to. A
// chosen row leads on to the POI list.
void typesDone(int result)
{
    if (result == GUI_IDMENU) return endNearest(GUI_IDMENU);
    int index = n.entry.selectedIndex;
    if (result != GUI_IDOK || index < 0 || index > n.typeCount) return endNearest(GUI_IDCANCEL);
    n.typeIndex = index;
    if (index == 0) n.typeName[0] = '\0';
    else main_safeStrncpy(n.typeName, n.types[index - 1].name, sizeof n.typeName);
    // A newly chosen type starts its list from the top and without a filter; the old row and text
    // belonged to the previous results.
    n.poiIndex = 0;
    n.typed[0] = '\0';
    startPois();
}

// Leaving the POI list without a choice goes back to the types rather than out of the screen. The
// index is checked against the current count, because the details read both pois and where with
// it.
void poisDone(int result)
{
    if (result == GUI_IDMENU) return endNearest(GUI_IDMENU);
    int index = n.entry.selectedIndex;
    if (result != GUI_IDOK || index < 0 || index >= n.poiCount) {
        startTypes();
        return;
    }
    n.poiIndex = index;
    n.stage = 2;
    fillNearestDetails(n.window);
}

void startTypes()
{
    n.stage = 0;
    // The types are searched once per opening and reused on the way back from the POI list, which
    // also keeps n.typeIndex pointing at the same row. An empty result is searched for again.
    if (n.typeCount == 0) searchTypes();
    n.entry = TextEntry{};
    n.entry.parentWindow = n.window;
    n.entry.genFunc = typeGen;
    n.entry.getFunc = typeGet;
    n.entry.text = n.listText;
    n.listText[0] = '\0';
    n.entry.textSize = sizeof n.listText;
    n.entry.selectedIndex = n.typeIndex;
    // Row 0 isn't preselected, as it is also the value before anything has been chosen.
    n.entry.preselect = n.typeIndex > 0;
    n.entry.countTitle = n.entry.noMatchTitle = "";
    n.entry.listTitle = GET_STRING(IDS_NEARESTPOI_STRINGS_SELECT_POI);
    n.entry.noKeyboard = 1;
    n.entry.poiList = 1;
    n.entry.iconFunc = typeIcon;
    n.entry.doneCallback = typesDone;
    text_doLetterEntry(&n.entry);
}

// Entered after a type is chosen and again when the user backs out of the details. Setting stage 1
// first stops the window procedure from treating keys and buttons as meant for the details.
void startPois()
{
    n.stage = 1;
    n.entry = TextEntry{};
    n.entry.parentWindow = n.window;
    n.entry.genFunc = poiGen;
    n.entry.getFunc = poiGet;
    n.entry.text = n.listText;
    // Puts back the text typed last time, so poiGen can produce the same selection and n.poiIndex
    // still has a meaning.
    main_safeStrncpy(n.listText, n.typed, sizeof n.listText);
    n.entry.textSize = sizeof n.listText;
    n.entry.selectedIndex = n.poiIndex;
    n.entry.preselect = n.poiIndex > 0;
    n.entry.countTitle = GET_STRING(IDS_NEARESTPOI_STRINGS_ENTER_POI);
    n.entry.listTitle = GET_STRING(IDS_NEARESTPOI_STRINGS_SELECT_POI);
    n.entry.noMatchTitle = GET_STRING(IDS_NEARESTPOI_STRINGS_NO_MATCH);
    n.entry.showInlineRows = 1;
    n.entry.doneCallback = poisDone;
    text_doLetterEntry(&n.entry);
}

bool tripMode() { return n.mode == 5; }

// Gives the title text for the button in focus; back has no case of its own and gets the default.
int hintOf(int id)
{
    switch (id) {
    case IDI_NEARESTPOI_GOBUTTON: return IDS_NEARESTPOI_STRINGS_GOING_TO;
    case IDI_NEARESTPOI_MAPVIEW: return IDS_NEARESTPOI_STRINGS_SHOW_ON_MAP;
    case IDI_NEARESTPOI_SAVEBUTTON: return IDS_NEARESTPOI_STRINGS_SAVE_AS;
    case IDI_NEARESTPOI_ADDTOTRIPBUTTON: return IDS_NEARESTPOI_STRINGS_ADD_TO_TRIP;
    case IDI_NEARESTPOI_PROPERTY_PROPERTYICON: return IDS_NEARESTPOI_STRINGS_SHOW_DETAIL;
    default: return IDS_NEARESTPOI_STRINGS_BACK_TO;
    }
}

// Passed to destfocus_move as its callback, so the title follows the focus. Just the title's
// rectangle is redrawn, which spares the map preview.
void setHint(GuiWindow *window, int id)
{
    setText(IDI_NEARESTPOI_TITLE, GET_STRING(hintOf(id)));
    Rect r;
    if (gui_getIconRect(window, GET_ICON(IDI_NEARESTPOI_TITLE), &r)) gui_redrawRect(window, &r);
}

// Shows the chosen POI in stage 2: the text box grows with the text, the buttons move down, the
// map view gives up the height, and then the preview and the buttons for the mode are set up.
// n.poiIndex must be valid.
void fillNearestDetails(GuiWindow *window)
{
    const NamedLocation &at = n.where[n.poiIndex];
    char name[256];
    copyDecoded(name, sizeof name, n.pois[n.poiIndex].name);
    // Line breaks become ", "; a trailing one goes.
    char text[256];
    int o = 0, lines = 1;
    // The margin of 3 leaves room for the two characters of ", " and the terminator, even when a
    // line break comes at the last allowed position.
    for (int i = 0; name[i] != '\0' && o < static_cast<int>(sizeof text) - 3; i++) {
        if (name[i] != '\n') {
            text[o++] = name[i];
            continue;
        }
        // "A\nB\n" becomes "A, B" and counts as two lines.
        if (name[i + 1] == '\0') break;
        text[o++] = ',';
        text[o++] = ' ';
        lines++;
    }
    text[o] = '\0';
    setText(IDI_NEARESTPOI_RESULTTEXTBOX, text);
    GuiIcon *box = GET_ICON(IDI_NEARESTPOI_RESULTTEXTBOX);
    // Back to the defined size before counting and growing, since the box may still be enlarged
    // from the POI shown before.
    box->rect = box->def->rect;
    int shown = gui_countTextLines(box);
    // Wrapping can need more lines than the name has breaks, so the larger number is used. lines
    // starts at 1, which keeps the height below from going negative.
    if (shown < lines) shown = lines;
    // The box grows by at most two lines: 1 line adds 0, 2 lines add 19, and 3 or more add 38.
    int more = (shown > 3 ? 2 : shown - 1) * kLineHeight;
    box->rect.bottom -= more;
    static const int kMoved[] = {IDI_NEARESTPOI_MAPVIEW, IDI_NEARESTPOI_GOBUTTON, IDI_NEARESTPOI_SAVEBUTTON,
                                 IDI_NEARESTPOI_ADDTOTRIPBUTTON};
    for (int id : kMoved) {
        GuiIcon *icon = GET_ICON(id);
        icon->rect = icon->def->rect;
        if (id == IDI_NEARESTPOI_MAPVIEW) {
            // The map view shrinks from the top while its bottom edge stays put; the buttons below
            // keep their size and shift down by the same amount.
            icon->rect.top -= more;
        } else {
            gui_offsetRect(&icon->rect, 0, -more);
        }
    }
    // The preview is centred on the starting point with the POI as the mark, and the zoom is
    // chosen from the distance between them.
    n.preview.x = n.centreX;
    n.preview.y = n.centreY;
    n.preview.markX = at.x;
    n.preview.markY = at.y;
    n.preview.marked = 1;
    n.preview.crossHair = 0;
    n.preview.zoomIndex = destpreview_zoomForDistance(static_cast<uint32_t>(metresTo(at.x, at.y)));
    destpreview_attach(window, IDI_NEARESTPOI_MAPVIEW, &n.preview);
    gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_ADDTOTRIPBUTTON), tripMode() && multiroute_hasRoom());
    gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_GOBUTTON), !tripMode());
    gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_SAVEBUTTON), !tripMode());
    // Reads the visibility set just above, so it must come after the gui_showIcon calls. In trip
    // mode with a full plan the focus falls to back.
    int focus = !tripMode()                                      ? IDI_NEARESTPOI_GOBUTTON
                : GET_ICON(IDI_NEARESTPOI_ADDTOTRIPBUTTON)->visible ? IDI_NEARESTPOI_ADDTOTRIPBUTTON
                                                                     : IDI_NEARESTPOI_BUTTONBACK_BUTBACKUP;
    guiex_setFocus(window, GET_ICON(focus));
    setText(IDI_NEARESTPOI_TITLE, GET_STRING(tripMode() ? IDS_NEARESTPOI_STRINGS_ADD_TO_TRIP
                                                         : IDS_NEARESTPOI_STRINGS_GOING_TO));
    gui_freezeDisplay(0);
    gui_redrawRect(window, &window->outerRect);
    // The preview isn't rendered here but when this timer fires; the handler stops the timer, so
    // it happens once.
    guiex_setTimer(window, 0, kPreviewTimer, nullptr);
}

constexpr int STAY = DESTFOCUS_STAY;
constexpr int MAPVIEW = IDI_NEARESTPOI_MAPVIEW, GO = IDI_NEARESTPOI_GOBUTTON, SAVE = IDI_NEARESTPOI_SAVEBUTTON,
              TRIP = IDI_NEARESTPOI_ADDTOTRIPBUTTON, BACK = IDI_NEARESTPOI_BUTTONBACK_BUTBACKUP,
              PROP = IDI_NEARESTPOI_PROPERTY_PROPERTYICON;
// Each row starts with the icon in focus, followed by where each of the four direction keys leads;
// STAY keeps the focus where it is.
const DestFocusMove kNormalMoves[] = {
    {MAPVIEW, BACK, GO, PROP, GO},        {GO, SAVE, BACK, MAPVIEW, PROP},  {SAVE, BACK, GO, MAPVIEW, MAPVIEW},
    {BACK, GO, SAVE, MAPVIEW, MAPVIEW},   {PROP, STAY, STAY, GO, MAPVIEW},
};
// Go and save have no rows and are no targets here, because they are hidden in trip mode.
const DestFocusMove kTripMoves[] = {
    {MAPVIEW, BACK, TRIP, PROP, TRIP},
    {TRIP, BACK, BACK, MAPVIEW, PROP},
    {BACK, TRIP, TRIP, MAPVIEW, MAPVIEW},
    {PROP, STAY, STAY, TRIP, MAPVIEW},
};

// The literal 4 and 5 are the row counts of the two tables and have to change along with them.
int moveFocus(GuiWindow *window, int key)
{
    return tripMode() ? destfocus_move(window, kTripMoves, 4, key, setHint)
                      : destfocus_move(window, kNormalMoves, 5, key, setHint);
}

// Unlike poidetail_selectPoi, this needs no details lookup: the position found by the list search
// is enough.
void nearestRecord(DestinationRecord *record)
{
    *record = DestinationRecord{};
    record->type = DEST_POI;
    destination_setLocation(record, &n.where[n.poiIndex]);
    destination_formatLines(record);
}

} // namespace

// Starts afresh, so the types are searched again around the new centre. Mode 1 searches around the
// map cursor, the other modes around the car.
GuiWindow *nearestpoientry_createWindow(int mode)
{
    n = Nearest{};
    n.mode = mode;
    if (mode == 1) {
        int32_t sx, sy;
        map_getCursorScreenPos(&sx, &sy);
        display_screenToWorld(&n.centreX, &n.centreY, sx, sy);
    } else if (gpparse_isFixValid()) {
        n.centreX = gpparse_getLongitude();
        n.centreY = gpparse_getLatitude();
    } else {
        // Without a fix the map view's centre, not 0, 0 in the sea.
        display_getCentre(&n.centreX, &n.centreY);
    }
    // WM_GUI_CREATE may not rely on n.window, which is set on return; the type list is started
    // from WM_GUI_SHOW once the window is known.
    n.window = guiex_createWindow(IDW_NEARESTPOI, nearestPoiWndProc);
    return n.window;
}

NearestPoiView nearestpoientry_view()
{
    return NearestPoiView{n.stage, n.centreX, n.centreY, n.typeCount, n.poiCount, n.preview.zoomIndex};
}

// A null text is accepted when just the position is wanted. On a bad index x and y are left
// unchanged.
int nearestpoientry_poiRow(int index, char *text, int size, int32_t *x, int32_t *y)
{
    if (!poiGet(text, size, index)) return 0;
    *x = n.where[index].x;
    *y = n.where[index].y;
    return 1;
}

// Hosts the two lists and then the details. The lists report through their callbacks, so what is
// handled here is mainly stage 2 and the results of the windows opened from it.
int nearestPoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE:
        // The action buttons stay hidden until fillNearestDetails knows the POI and the mode.
        gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_ADDTOTRIPBUTTON), 0);
        gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_GOBUTTON), 0);
        gui_showIcon(window, GET_ICON(IDI_NEARESTPOI_SAVEBUTTON), 0);
        return 1;
    case WM_GUI_SHOW:
        // Waits until this is the stored window and the modal one, so the list isn't opened on top
        // of a window that is not yet in charge.
        if (n.stage == 0 && n.window == window && guiex_getModalWindow() == window) startTypes();
        return 1;
    case WM_GUI_TIMER:
        if (param1 != kPreviewTimer) return 0;
        // Stopped before drawing, otherwise the preview would be rendered again at each period.
        guiex_killTimer(window, kPreviewTimer, nullptr);
        destpreview_render(window, IDI_NEARESTPOI_MAPVIEW, &n.preview);
        return 1;
    case WM_GUI_UPDATE:
        // Following the car while the details are up.
        if (n.stage == 2 && n.mode != 1 && gpparse_isFixValid()) {
            // Moves the search centre along with the preview, so distances and the next POI search
            // start from where the car is now.
            n.preview.x = n.centreX = gpparse_getLongitude();
            n.preview.y = n.centreY = gpparse_getLatitude();
            destpreview_render(window, IDI_NEARESTPOI_MAPVIEW, &n.preview);
        }
        return 1;
    case WM_GUI_KEY:
        if (n.stage != 2) return 0;
        if (param2 == KEY_MENU) {
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == KEY_CANCEL) {
            // Cancel goes back one step to the POI list, as the back button does.
            startPois();
            return 1;
        }
        if (param2 == '+' || param2 == '-') {
            if (destpreview_zoom(&n.preview, param2)) destpreview_render(window, IDI_NEARESTPOI_MAPVIEW, &n.preview);
            return 1;
        }
        if (param2 == 52 || param2 == 54 || param2 == 56 || param2 == 50) return moveFocus(window, param2);
        return 0;
    case WM_GUI_NOTIFY:
        // Until a POI is chosen, n.poiIndex doesn't name one that the buttons could act on.
        if (n.stage != 2) return 1;
        switch (param1) {
        case IDI_NEARESTPOI_ADDTOTRIPBUTTON:
            nearestRecord(&n.record);
            // Result 12 is given when the stop was taken; a refused one ends as cancelled.
            guiex_endModal(window, multiroute_addStop(window, &n.record, -1, -1) > 0 ? 12 : GUI_IDCANCEL);
            return 1;
        case IDI_NEARESTPOI_GOBUTTON:
            nearestRecord(&n.record);
            map_setNewDestination(&n.record);
            guiex_endModal(window, 3);
            return 1;
        case IDI_NEARESTPOI_SAVEBUTTON: {
            // The selected destination has to be set before the editor is opened, because the new
            // favourite is made from it.
            poidetail_selectPoi(&n.where[n.poiIndex]);
            favedit_setRecord(-1);
            GuiWindow *editor = favedit_editNewFromSelected();
            if (editor != nullptr) guiex_doModal(window, editor);
            return 1;
        }
        case IDI_NEARESTPOI_MAPVIEW:
            nearestRecord(&n.record);
            map_setViewDestination(&n.record);
            guiex_endModal(window, 2);
            return 1;
        case IDI_NEARESTPOI_PROPERTY_PROPERTYICON: {
            GuiWindow *detail = poidetail_createWindow(n.mode, &n.where[n.poiIndex]);
            if (detail != nullptr) guiex_doModal(window, detail);
            return 1;
        }
        case IDI_NEARESTPOI_BUTTONBACK_BUTBACKUP: startPois(); return 1;
        default: return 1;
        }
    case WM_GUI_MODAL:
        gui_freezeDisplay(0);
        // Go, save, add to trip and menu finish this screen as well and are passed on to its
        // opener. After other results the details stay up and are redrawn.
        if (param2 == 3 || param2 == 4 || param2 == 12 || param2 == GUI_IDMENU) {
            guiex_endModal(window, param2);
            return 1;
        }
        if (n.stage == 2) gui_redrawRect(window, &window->outerRect);
        return 1;
    case WM_GUI_DESTROY:
        // A newer opening may already have stored its own window here, and that one must not be
        // cleared.
        if (n.window == window) n.window = nullptr;
        return 1;
    case WM_GUI_HIDE:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}
