// Screen state dumps for scenario scripts: one "name value" line per item, texts quoted.
#include "statedump.h"

#include "destfields.h"

#include "apps/destination.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtjourneycalc.h"
#include "apps/gpssatellite.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/diframe.h"
#include "engine/display/dilatlong.h"
#include "engine/display/diline.h"
#include "engine/display/diname.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "guicore/rotobitmap.h"
#include "engine/display/diguide.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "guicore/check.h"
#include "guicore/cycle.h"
#include "guicore/guifocus.h"
#include "guicore/guimem.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<StateFieldWriter> s_writers;
struct Due {
    uint64_t ms;
    std::string path;
    bool picture; // the screen as PNG instead of the state
};
std::vector<Due> s_due;
// The earliest time in s_due: the main loop polls every pass, a script schedules hundreds of dumps.
uint64_t s_nextDue = UINT64_MAX;

const char *nameOf(int id)
{
    ResourceEntry *table = resource_getTable();
    return id > 0 && table != nullptr && table[id].name != nullptr ? table[id].name : "-";
}

const char *windowName(const GuiWindow *window)
{
    return window == nullptr ? "-" : nameOf(resource_getWindowId(window));
}

void quoted(std::FILE *out, const char *text)
{
    std::fputc('"', out);
    for (const char *p = text; *p != 0; p++) {
        if (*p == '"' || *p == '\\') std::fputc('\\', out);
        if (*p == '\n') std::fputs("\\n", out);
        else std::fputc(*p, out);
    }
    std::fputc('"', out);
}

// How many avoid areas the journey's legs from the current one on pass through.
int routeAreasTouched()
{
    int touched = 0;
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getNextBanArea()) {
        Rect r;
        uint8_t type;
        if (!rtv3api_getBanArea(a, &r, &type)) continue;
        bool hit = false;
        for (int leg = rtv3api_getCurrentLeg(); !hit && leg < rtv3api_getLegCount(); leg++)
            for (int i = 0; !hit && i < diguide_getLegSegmentCount(leg); i++) {
                int n = 0;
                const WorldPoint *p = diguide_getLegSegmentShape(leg, i, &n, nullptr, nullptr);
                for (int k = 0; !hit && p != nullptr && k + 1 < n; k++)
                    hit = imath_segmentInRect(r.left, r.bottom, r.right, r.top, p[k].x, p[k].y, p[k + 1].x,
                                              p[k + 1].y) != 0;
            }
        touched += hit ? 1 : 0;
    }
    return touched;
}

void mapFields(std::FILE *out)
{
    const MapScreenState *s = map_getState();
    if (!map_isMapWindowOpen()) return;
    std::fprintf(out, "map.mode %d\nmap.routeState %d\nmap.startPointMode %d\nmap.zoom %d\n", s->mapMode, s->routeState,
                 s->startPointMode, static_cast<int>(s->zoomIndex));
    std::fprintf(out, "map.cursorShown %d\nmap.automatic %d\n", s->cursorShown, mapbrowser_isAutomatic());
    std::fprintf(out, "map.info %d\nmap.3d %d\nmap.tilt %ld\n", map_getInfoType(), di3Dengi_is3DMode() ? 1 : 0,
                 std::lround(di3Dengi_getTiltAngle()));
    // The journey's current leg and legs, and the next stop of the saved route (route.dat).
    std::fprintf(out, "map.leg %d %d\n", rtv3api_getCurrentLeg(), rtv3api_getLegCount());
    static TripRecord saved[TRIP_RECORDS];
    if (multiroute_readFile(MULTIROUTE_ROUTE_FILE, saved, TRIP_RECORDS) && multiroute_isInUse(&saved[0])) {
        char line[DEST_LINE_SIZE + 1] = {};
        std::memcpy(line, saved[0].destination.lines[0], DEST_LINE_SIZE);
        std::fputs("map.saved.line0 ", out);
        quoted(out, line);
        std::fputc('\n', out);
    }
    std::fprintf(out, "map.route.inAreas %d\n", routeAreasTouched());
    // The guided route's length, as the route summary adds it up.
    if (enguide_getInstrCount() > 0) {
        int64_t metres = 0;
        for (int i = 0; i < enguide_getInstrCount(); i++) metres += enguide_getInstrDistance(i);
        std::fprintf(out, "map.route.metres %lld\n", static_cast<long long>(metres));
    }
    // The current leg as the engine planned it: where it placed the car, the speed it weighed
    // (m/s), its options and the leg's cost, to be held against the exact search from there.
    int leg = rtv3api_getCurrentLeg();
    if (leg >= 0 && leg < rtv3api_getLegCount() && rtv3api_getLegStatus(static_cast<uint32_t>(leg)) == 255) {
        const JourneyLeg &l = rtapibase_getJourney()->legs[leg];
        std::fprintf(out, "map.route.start %d %d\nmap.route.speed %d\nmap.route.options", l.start.x, l.start.y,
                     static_cast<int>(rtapibase_getJourneyCalc()->speed));
        for (int i = 0; i < RTROUTE_OPTION_BYTES; i++) std::fprintf(out, "%c%u", i ? ',' : ' ', l.path.options.bytes[i]);
        std::fprintf(out, "\nmap.route.cost %u\n", l.path.cost);
    }
    std::fprintf(out, "map.simulating %d\n", main_isSimulating());
    // The road the car is locked on, as the status bar would show it.
    char road[128];
    if (map_formatRoadText(road, sizeof road)) {
        std::fputs("map.road ", out);
        quoted(out, road);
        std::fputc('\n', out);
    }
    // The navigation top bar: its lines (0 hidden), the turn text's height and the compass's top
    // row, in pixels from the top of the screen.
    const GuiIcon *label = GET_ICON(IDI_NEXTSTREETLABEL), *compass = GET_ICON(IDI_MAPNAVIGATION_MAPICON_COMPASS);
    if (label != nullptr && compass != nullptr)
        std::fprintf(out, "map.topBar %d label %d compass %d\n", mapnavigation_getTopBarLines(),
                     static_cast<int>(label->rect.top - label->rect.bottom + 1), static_cast<int>(-compass->rect.top));
    // The top bar's box while it shows over the navigation map, in pixels with y up.
    const GuiIcon *bar = GET_ICON(IDI_NAVTOPBAR_TOP_BAR);
    if (bar != nullptr && s->mapMode == MAPMODE_NAVIGATION && mapnavigation_getTopBarLines() > 0)
        std::fprintf(out, "map.topBarBox %d %d %d %d\n", static_cast<int>(bar->rect.left), static_cast<int>(bar->rect.bottom),
                     static_cast<int>(bar->rect.right), static_cast<int>(bar->rect.top));
    // A chosen start point (the shop demonstration's) and the planned destination, in 1/100000
    // degree.
    if (s->startPointMode != 0) {
        NamedLocation start{};
        destination_getLocation(&start, map_getStartPoint());
        std::fprintf(out, "map.start %ld %ld\n", static_cast<long>(start.x), static_cast<long>(start.y));
    }
    // Where the map screen has the vehicle (the lock, else the fix), -1 -1 while it has none.
    std::fprintf(out, "map.vehicle %ld %ld\n", static_cast<long>(s->centre.x), static_cast<long>(s->centre.y));
    int32_t dx = 0, dy = 0;
    if (map_getNewDestinationPosition(&dx, &dy))
        std::fprintf(out, "map.destination.at %ld %ld\n", static_cast<long>(dx), static_cast<long>(dy));
    // The destination handed to the route planning: its type and its non-empty lines.
    const DestinationRecord *d = map_getNewDestination();
    if (d == nullptr || d->type > 4 || d->lines[0][0] == 0) return;
    std::fprintf(out, "map.destination.type %d\n", d->type);
    for (int i = 0; i < DEST_LINES; i++) {
        if (d->lines[i][0] == 0) continue;
        char line[DEST_LINE_SIZE + 1] = {};
        std::memcpy(line, d->lines[i], DEST_LINE_SIZE); // a full line has no NUL of its own
        std::fprintf(out, "map.destination.line%d ", i);
        quoted(out, line);
        std::fputc('\n', out);
    }
}

// What the last map frame drew over the map (arrows, trail pieces, grid lines, no-entry signs, road segments),
// the grid spacing set and the compass needle's angle (-1 without a compass icon).
void mapPictureFields(std::FILE *out)
{
    if (!map_isMapWindowOpen()) return;
    const DiCounters &c = distats_counters;
    std::fprintf(out, "map.picture.arrows %d\nmap.picture.trail %d\nmap.picture.gridLines %d\nmap.picture.noEntry %d\n",
                 static_cast<int>(c.guideArrows), static_cast<int>(c.trailPieces), static_cast<int>(c.gridLines),
                 static_cast<int>(c.noEntrySigns));
    // The road segments drawn, and in 3D the horizon's row from the top ("none": ground to the top).
    std::fprintf(out, "map.picture.segments %d\n", static_cast<int>(c.segmentsDrawn));
    uint32_t viewWidth = 0, viewHeight = 0;
    display_getViewSize(&viewWidth, &viewHeight);
    std::fprintf(out, "map.picture.size %u %u\n", static_cast<unsigned>(viewWidth), static_cast<unsigned>(viewHeight));
    if (di3Dengi_is3DMode() && di3Dengi_getCamera()->farBounded)
        std::fprintf(out, "map.horizon %d\n", -di3Dlayr_getHorizonRow());
    else if (di3Dengi_is3DMode())
        std::fprintf(out, "map.horizon none\n");
    int32_t gx = 0, gy = 0;
    dilatlong_getGridSpacing(&gx, &gy);
    std::fprintf(out, "map.gridSpacing %ld %ld\n", static_cast<long>(gx), static_cast<long>(gy));
    const GuiIcon *compass =
        map_getState()->currentCompassIcon != 0 ? GET_ICON(map_getState()->currentCompassIcon) : nullptr;
    const auto *roto = compass != nullptr ? static_cast<const RotoBitmapData *>(compass->data) : nullptr;
    std::fprintf(out, "map.compass %d\nmap.rotation %d\n", roto != nullptr ? roto->angle : -1,
                 static_cast<int>(display_getRotation() & 0xFF));
    // The car's box and the placed name boxes of the last frame, in the picture's pixels (y up).
    Rect car;
    if (diframe_getCarBox(&car))
        std::fprintf(out, "map.car %d %d %d %d\n", static_cast<int>(car.left), static_cast<int>(car.bottom),
                     static_cast<int>(car.right), static_cast<int>(car.top));
    // The GPS arrow, the pieces of the guidance arrows, and the boxes of what the screen lays over the map
    // (compass, scale label, scale bar, by slot), which the names keep clear of.
    Rect gps;
    if (diframe_getGpsArrowBox(&gps))
        std::fprintf(out, "map.gpsArrow %d %d %d %d\n", static_cast<int>(gps.left), static_cast<int>(gps.bottom),
                     static_cast<int>(gps.right), static_cast<int>(gps.top));
    for (int i = 0; i < diframe_getArrowBoxCount(); i++) {
        Rect b;
        diframe_getArrowBox(i, &b);
        std::fprintf(out, "map.arrowBox %d %d %d %d\n", static_cast<int>(b.left), static_cast<int>(b.bottom),
                     static_cast<int>(b.right), static_cast<int>(b.top));
    }
    for (int slot = 0; slot < DIFRAME_KEEP_CLEAR_SLOTS; slot++) {
        Rect b;
        if (diframe_getKeepClear(slot, &b))
            std::fprintf(out, "map.overlayBox %d %d %d %d %d\n", slot, static_cast<int>(b.left),
                         static_cast<int>(b.bottom), static_cast<int>(b.right), static_cast<int>(b.top));
    }
    const LabelLineStore *labels = diline_get();
    for (int i = 0; i < diline_getBoxCount(labels); i++) {
        if (labels->lines[labels->lineCount + i].name == DINAME_NONE) continue; // a box kept clear, no name
        DisplayLine b;
        diline_getBox(labels, i, &b);
        std::fprintf(out, "map.nameBox %d %d %d %d\n", b.x0 < b.x1 ? b.x0 : b.x1, b.y0 < b.y1 ? b.y0 : b.y1,
                     b.x0 < b.x1 ? b.x1 : b.x0, b.y0 < b.y1 ? b.y1 : b.y0);
    }
}

// The satellite window's page, fix and one line per slot in use: PRN, elevation, azimuth, SNR,
// used, grey bar, the grid cell of the point below it (row, column) and the system letter over
// its bar ('-' for none).
void satelliteFields(std::FILE *out)
{
    if (std::strcmp(windowName(gui_focusWindow), "IDW_SATELLITEWIN") != 0) return;
    const GpsSnapshot *snap = gpssatellite_snapshot();
    std::fprintf(out, "satellites.page %d\nsatellites.fixMode %d\nsatellites.tracked %d\nsatellites.used %d\n",
                 gpssatellite_page(), snap->fixMode, snap->tracked, snap->used);
    const SatelliteSlot *slots = gpssatellite_slots();
    for (int i = 0; i < GPSSAT_SLOTS; i++) {
        const SatelliteSlot &t = slots[i];
        if (t.prn == 0) continue;
        const char mark = gpssatellite_marksShown() ? gpssatellite_systemMark(t.system) : 0;
        std::fprintf(out, "satellite %d %d %d %d used %d grey %d cell %d %d mark %c\n", t.prn, t.elevation, t.azimuth,
                     t.snr, t.used, t.hasSignal && !gpssatellite_barIsMinimum(t.snr, gpssatellite_page()) ? 0 : 1,
                     static_cast<int>(t.latIndex), static_cast<int>(t.lonIndex), mark ? mark : '-');
    }
}

// Every utterance so far: when (ms), whether it was played, and its phrase numbers and clips.
void speechFields(std::FILE *out)
{
    for (const HostUtterance &u : host_utterances()) {
        std::fprintf(out, "speech %llu %d", static_cast<unsigned long long>(u.atMs), u.played ? 1 : 0);
        for (int id : u.ids) std::fprintf(out, " %d", id);
        std::fputc('\n', out);
    }
}

// Every live control of the table: its text or picture index, and whether it is shown (with
// textsOnly, the texts of the shown controls alone).
void controls(std::FILE *out, bool textsOnly = false)
{
    ResourceEntry *table = resource_getTable();
    if (table == nullptr) return;
    for (int id = 1; table[id].definition != nullptr || table[id].data != nullptr; id++) {
        if (table[id].id != id || std::strncmp(table[id].name, "IDI_", 4) != 0) continue;
        GuiIcon *icon = GET_ICON(id);
        if (icon == nullptr) continue;
        // A turn icon keeps its image index while it shows a junction picture instead.
        const IconDef *def = icon->def;
        if (textsOnly) {
            if (!icon->visible || def == nullptr || def->draw == multibitmap_draw || table[id].size <= 0 ||
                table[id].data == nullptr || static_cast<char *>(table[id].data)[0] == 0)
                continue;
            std::fprintf(out, "text %s ", table[id].name);
            quoted(out, static_cast<const char *>(table[id].data));
            std::fprintf(out, "\n");
            continue;
        }
        if (def != nullptr && def->draw == multibitmap_draw && def->data != nullptr) {
            std::fprintf(out, "image %s %d %s%s\n", table[id].name,
                         static_cast<const MultiBitmapData *>(def->data)->index, icon->visible ? "shown" : "hidden",
                         icon->draw == def->draw ? "" : " junction");
        } else if (table[id].size > 0 && table[id].data != nullptr && static_cast<char *>(table[id].data)[0] != 0) {
            std::fprintf(out, "text %s ", table[id].name);
            quoted(out, static_cast<const char *>(table[id].data));
            std::fprintf(out, " %s\n", icon->visible ? "shown" : "hidden");
        }
        if (icon->draw == check_draw && icon->data != nullptr)
            std::fprintf(out, "check %s %d\n", table[id].name, static_cast<const CheckBoxData *>(icon->data)->checked);
        if (icon->draw == cycle_draw && icon->data != nullptr) {
            const char *item = cycle_currentText(static_cast<const CycleData *>(icon->data));
            std::fprintf(out, "cycle %s ", table[id].name);
            quoted(out, item != nullptr ? item : "");
            std::fprintf(out, "\n");
        }
    }
}

} // namespace

void statedump_addFields(StateFieldWriter writer)
{
    if (s_writers.size() < 16 && std::find(s_writers.begin(), s_writers.end(), writer) == s_writers.end())
        s_writers.push_back(writer);
}

bool statedump_write(const std::string &path)
{
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "time %llu\n", static_cast<unsigned long long>(host_elapsedMs()));
    std::fprintf(out, "focus %s\n", windowName(gui_focusWindow));
    std::fprintf(out, "modal %s\n", windowName(guiex_getModalWindow()));
    const GuiIcon *focused = gui_focusWindow != nullptr ? gui_focusWindow->focusIcon : nullptr;
    std::fprintf(out, "control %s\n", focused == nullptr ? "-" : nameOf(resource_getIconId(focused)));
    mapFields(out);
    mapPictureFields(out);
    satelliteFields(out);
    destfields_write(out);
    speechFields(out);
    for (StateFieldWriter w : s_writers) w(out);
    controls(out);
    return std::fclose(out) == 0;
}

void statedump_writeShownTexts(std::FILE *out)
{
    std::fprintf(out, "time %llu\n", static_cast<unsigned long long>(host_elapsedMs()));
    std::fprintf(out, "focus %s\n", windowName(gui_focusWindow));
    controls(out, true);
}

void statedump_schedule(uint64_t ms, const std::string &path)
{
    s_due.push_back({ms, path, false});
    s_nextDue = std::min(s_nextDue, ms);
}
void statedump_scheduleScreenshot(uint64_t ms, const std::string &path)
{
    s_due.push_back({ms, path, true});
    s_nextDue = std::min(s_nextDue, ms);
}

static void writeDue(const Due &d)
{
    if (d.picture) host_saveScreenPng(d.path);
    else statedump_write(d.path);
}

void statedump_poll()
{
    uint64_t now = host_elapsedMs();
    if (now < s_nextDue) return;
    s_nextDue = UINT64_MAX;
    for (auto it = s_due.begin(); it != s_due.end();) {
        if (it->ms <= now) {
            writeDue(*it);
            it = s_due.erase(it);
        } else {
            s_nextDue = std::min(s_nextDue, it->ms);
            ++it;
        }
    }
}

void statedump_flush()
{
    for (const Due &d : s_due) writeDue(d);
    s_due.clear();
    s_nextDue = UINT64_MAX;
}

void statedump_reset()
{
    s_due.clear();
    s_nextDue = UINT64_MAX;
    s_writers.clear();
}
