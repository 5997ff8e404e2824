// The parts every map mode shows: the status bar (road, timed and flashing messages,
// calculation progress), the information field, the map picture with the car and the
// browse cursor, the scale bar and the zoom levels.
#include "apps/map.h"
#include "apps/activepoi.h"

#include "apps/errors.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/dicaricon.h"
#include "engine/display/diframe.h"
#include "engine/display/dilatlong.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/display/di3dcalls.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "guicore/colour.h"
#include "guicore/guidraw.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guicore/rotobitmap.h"
#include "guidef/resids.h"
#include "platform/platform.h"
#include "platform/platsound.h"

#include <cstdio>
#include <cstring>

namespace {

// Draws the map into one shared pixel buffer and keeps the texts and icons around it up to date.
// map_setMapIcon ties a window's icon to that buffer and has to run first; map_refreshMap then
// moves the car, reserves room for the overlaid icons and renders the frame, which
// map_drawMapBitmap later puts on screen with the browse cursor. Texts go through setText, which
// asks for a redraw when something changed. The icon ids come from map_getState(), so the same
// functions serve several map modes. While a route is calculated, the progress display owns the
// status bar and the information field.
constexpr int kYellow = 3, kWhite = 20;

// One 16-bit cell per pixel of the largest picture. map_setMapIcon cuts the width to 320 and the
// height to 240, so a larger icon does not make the picture outgrow this buffer.
uint16_t s_pixels[320 * 240];
GraphBitmap s_picture;
// Where the map picture lies in its window: the big turn's small map is not at the top left.
int32_t s_pictureLeft, s_pictureTop;

// Id 0 stands for an icon the current mode does not have. The result can be null, so callers test
// it before use.
GuiIcon *icon(uint32_t id) { return id == 0 ? nullptr : GET_ICON(static_cast<int>(id)); }

// The icons over the map picture, in its own pixels, for the names to keep clear of.
void keepNamesClear(MapScreenState *s)
{
    // The position in this list is the keep-clear slot number. The last two slots are left out
    // here because the strips below and to the right of the picture take them further down.
    const uint32_t over[DIFRAME_KEEP_CLEAR_SLOTS - 2] = {
        s->currentCompassIcon, s->currentScaleIcon,
        static_cast<uint32_t>(s->mapMode == MAPMODE_NAVIGATION ? IDI_MAPNAVIGATION_MAPICON_SCALEBAR
                                                              : IDI_MAPBROWSER_MAPICON_SCALEBAR),
        // The turn bar lies over the picture's top: a name placed there was hidden or cut.
        static_cast<uint32_t>(s->mapMode == MAPMODE_NAVIGATION ? IDI_NAVTOPBAR_TOP_BAR : 0)};
    for (int i = 0; i < DIFRAME_KEEP_CLEAR_SLOTS - 2; i++) {
        const GuiIcon *ic = over[i] != 0 ? icon(over[i]) : nullptr;
        // The slot of a missing or hidden icon is cleared; otherwise the box set for an earlier
        // frame would go on pushing names away from an empty place.
        if (ic == nullptr || !ic->visible) {
            diframe_setKeepClear(i, nullptr);
            continue;
        }
        // Screen y grows upwards, while the picture has y = 0 in its top row and negative rows
        // below. With the picture's top at 239, an icon top at 229 becomes -10. The order of the
        // members is left, bottom, right, top.
        Rect box = {ic->rect.left - s_pictureLeft, ic->rect.bottom - s_pictureTop, ic->rect.right - s_pictureLeft,
                    ic->rect.top - s_pictureTop};
        diframe_setKeepClear(i, &box);
    }
    // Names may reach the screen's bottom rows and right columns, but the picture ends above the
    // status bar (and the big turn's small map well short of the right edge): a name there was cut
    // by the picture's edge.
    int screenWidth = 0, screenHeight = 0;
    os_getScreenSize(&screenWidth, &screenHeight);
    // A picture 200 rows high on a 240-row screen fills rows 0 to -199, so this strip covers -200
    // down to -239. Likewise a 160-pixel-wide picture on a 320-pixel screen reserves columns 160
    // to 319 on the right.
    Rect below = {0, 1 - screenHeight, s_picture.width - 1, -static_cast<int32_t>(s_picture.height)};
    Rect right = {s_picture.width, 1 - screenHeight, screenWidth - 1, 0};
    diframe_setKeepClear(DIFRAME_KEEP_CLEAR_SLOTS - 2, s_picture.height < screenHeight ? &below : nullptr);
    diframe_setKeepClear(DIFRAME_KEEP_CLEAR_SLOTS - 1, s_picture.width < screenWidth ? &right : nullptr);
}

GuiWindow *mapWindow() { return map_getState()->currentMapModeWindow; }

void redraw(GuiIcon *ic)
{
    if (ic != nullptr && mapWindow() != nullptr) gui_redrawRect(mapWindow(), &ic->rect);
}

// Sets an icon's text and colour; 1 when the text changed.
int setText(uint32_t id, const char *text, int colour)
{
    GuiIcon *ic = icon(id);
    if (ic == nullptr) return 0;
    char *buffer = GET_STRING(static_cast<int>(id));
    // The icon's definition gives the buffer size, terminator included; without one, 12 bytes are
    // assumed. Just the first room - 1 characters are compared, so a difference beyond them causes
    // no rewrite and no redraw.
    int room = ic->def != nullptr && ic->def->maxLength > 0 ? ic->def->maxLength : 12;
    bool changed = buffer != nullptr && std::strncmp(buffer, text, static_cast<size_t>(room - 1)) != 0;
    if (buffer != nullptr && changed) main_safeStrncpy(buffer, text, room);
    // A negative colour leaves the icon's colour alone. A new colour with the same text also
    // counts as a change, since the icon has to be redrawn for it.
    if (colour >= 0 && ic->foreColour != static_cast<uint32_t>(colour)) {
        ic->foreColour = static_cast<uint32_t>(colour);
        changed = true;
    }
    if (changed) redraw(ic);
    return changed;
}

bool calculating() { return map_isCalculatingRoute() != 0; }

// The information field's value and unit for the current type.
void infoValue(char *value, char *unit)
{
    // The caller provides at least 12 bytes for the value and 6 for the unit. Both are emptied
    // first because several branches write a dash and leave the unit as it is.
    MapScreenSettings *settings = map_getSettings();
    value[0] = unit[0] = 0;
    int32_t timeZone = prefs_getInt(MAPPREF_TIMEZONE);
    int twelve = prefs_getBool(MAPPREF_12HOUR);
    // Without instructions this is -1, which the distance and time cases below test before they
    // ask for the last instruction.
    int last = enguide_getInstrCount() - 1;
    // Through a lost signal the lock stands still while the car drives on: no figure from it.
    bool onRoute = map_isLockCurrent() && maplock_isOnRoute() && map_getState()->routeState == ROUTE_READY;
    // Splits a formatted time at its first blank, so "3:05 PM" gives the value "3:05" and the unit
    // "PM". A text without a blank leaves the unit empty.
    auto clock = [&](int32_t seconds) {
        char text[24];
        map_formatTime(text, seconds, "HH:MM", timeZone, twelve, sizeof text);
        char *blank = std::strchr(text, ' ');
        if (blank != nullptr) {
            std::snprintf(unit, 6, "%s", blank + 1);
            *blank = 0;
        }
        main_safeSprintf(value, 12, "%s", text);
    };
    switch (settings->infoType) {
    case 0:
    case 1: {
        // Type 0 measures to the next instruction, type 1 to the last one of the route.
        int n = settings->infoType == 0 ? map_getNextInstr() : last;
        // The turn ahead lies behind a due U-turn: its distance would only grow.
        if (!onRoute || n < 0 || (settings->infoType == 0 && enguide_isUTurnDue())) {
            std::snprintf(value, 12, "-");
            map_getDistanceUnitText(unit, 1, 6);
            return;
        }
        // The distance has to be formatted first: the call also returns which unit it chose, and
        // the unit text must match that choice.
        int shortUnit = map_formatDistance(value, enguide_getDistanceToInstr(n), 12, 1);
        map_getDistanceUnitText(unit, shortUnit, 6);
        return;
    }
    case 2:
        if (!onRoute || last < 0) {
            std::snprintf(value, 12, "-");
            return;
        }
        // The time of day is in milliseconds and the remaining time in seconds, hence the division
        // before the two are added.
        clock(map_roundUpToMinute(gpparse_getTimeOfDay() / 1000 + enguide_getTimeToInstr(last)));
        return;
    case 3: {
        if (!onRoute || last < 0) {
            std::snprintf(value, 12, "-");
            return;
        }
        // The rounding comes before the split into hours and minutes, so the minutes cannot reach
        // 60. A rounded 5040 s is 84 minutes and shows as "1:24"; 3540 s stays below the hour and
        // shows as "59" with the minutes unit.
        int32_t minutes = map_roundUpToMinute(enguide_getTimeToInstr(last)) / 60;
        if (minutes < 60) {
            std::snprintf(value, 12, "%d", static_cast<int>(minutes));
            std::snprintf(unit, 6, "%s", GET_STRING(IDS_MAP_UNITS_MIN));
        } else {
            std::snprintf(value, 12, "%d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
            std::snprintf(unit, 6, "%s", GET_STRING(IDS_MAP_UNITS_HOURS));
        }
        return;
    }
    case 4: {
        bool imperial = map_isImperial();
        // Without a valid fix the speed reads 0 rather than a dash.
        int32_t speed = !gpparse_isFixValid() ? 0 : imperial ? gpparse_getSpeedMph() : gpparse_getSpeedKmh();
        std::snprintf(value, 12, "%d", static_cast<int>(speed));
        std::snprintf(unit, 6, "%s", GET_STRING(imperial ? IDS_MAP_UNITS_MPH : IDS_MAP_UNITS_KPH));
        return;
    }
    case 5:
        // 86400000 ms, a full day, is still accepted; a larger or negative time shows a dash.
        if (gpparse_getTimeOfDay() >= 86400001 || gpparse_getTimeOfDay() < 0) {
            std::snprintf(value, 12, "-");
            return;
        }
        clock(gpparse_getTimeOfDay() / 1000);
        return;
    default: {
        int degrees = -1;
        // The lock's heading counts 256 steps to the circle, so 64 becomes 90 degrees. The
        // receiver's course is in ten-thousandths of a degree, and 900000 is 90 degrees too. With
        // neither at hand, degrees stays -1.
        if (maplock_isLocked()) degrees = (maplock_getHeading() & 0xFF) * 360 / 256;
        else if (gpparse_isFixValid() && gpparse_getCourse() != 3600001) degrees = gpparse_getCourse() / 10000;
        const char *point = map_getHeadingText(degrees);
        std::snprintf(value, 12, "%s", point[0] != 0 ? point : "-");
        return;
    }
    }
}

} // namespace

void map_showStopReached()
{
    // Timed and flashing, so the text holds for 5000 ms. map_isStopNoticeShown uses the same span,
    // and map_showPoiAlerts keeps its own texts back for that long.
    map_showStatusText(GET_STRING(IDS_MAP_STOP_REACHED), 1, 1);
    map_getState()->stopNoticeTime = osTime() | 1; // never 0, which means none
}

int map_isStopNoticeShown()
{
    uint32_t since = map_getState()->stopNoticeTime;
    return since != 0 && osTime() - since < 5000 ? 1 : 0;
}

// A simulated drive has no need of a receiver fix, so there the lock alone is enough. Locked with
// neither a fix nor a simulation is what map_isLockFrozen reports.
int map_isLockCurrent() { return maplock_isLocked() && (gpparse_isFixValid() || main_isSimulating()) ? 1 : 0; }

int map_isLockFrozen() { return maplock_isLocked() && !map_isLockCurrent() ? 1 : 0; }

int map_formatRoadText(char *out, int size)
{
    // Returns 0 with the output untouched when there is no current lock, so the caller has to fill
    // in another text. A result of 1 can still come with an empty text, for a road without name or
    // number.
    if (!map_isLockCurrent()) return 0;
    RoadInfo road{};
    char decoded[72] = {}, number[72] = {}, name[72] = {};
    if (maplock_describeRoad(&road)) {
        la_decodeText(decoded, road.houseNumber);
        road_formatName(number, decoded);
        la_decodeText(decoded, road.roadName);
        road_formatName(name, decoded);
        // The second name is a fallback for a road that has neither a number nor a first name; a
        // number on its own is shown as it is.
        if (name[0] == 0 && number[0] == 0) {
            la_decodeText(decoded, road.secondName);
            road_formatName(name, decoded);
        }
    }
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s", number, number[0] != 0 ? " " : "", name);
    return 1;
}

void map_formatNoRoadText(char *out, int size)
{
    const auto length = static_cast<size_t>(size);
    if (!gpparse_isFixValid()) {
        std::snprintf(out, length, "%s", GET_STRING(IDS_MAP_WAITING_GPS));
    } else if (roadfile_getMapCount() > 0) {
        std::snprintf(out, length, "%s", GET_STRING(IDS_MAP_NEAREST_ROAD));
    } else if (size > 0) {
        out[0] = 0; // no road maps (the card out): no nearest road to send the driver to
    }
}

void map_showStatusText(const char *text, int timed, int flashing)
{
    MapScreenState *s = map_getState();
    MapScreenSettings *settings = map_getSettings();
    GuiWindow *window = mapWindow();
    // During a calculation map_showProgress writes to the same bar, so messages and road names are
    // dropped here, not queued.
    if (window == nullptr || icon(s->currentStatusBarIcon) == nullptr || calculating()) return;
    // A null text asks for the road name, and that must not cut a flashing message short. A caller
    // that wants the bar back at once clears statusFlashing first, as map_showPoiAlerts does.
    if (s->statusFlashing && text == nullptr) return;
    // The hold time of the previous message is cancelled before the new one is set; left running,
    // it would end the new message too early.
    guiex_killTimer(window, MAP_TIMER_STATUS, nullptr);
    if (text != nullptr) {
        // If the bar is flashing already, its timer and step run on, so an alert whose distance is
        // updated again and again does not restart the blinking.
        if (flashing && !s->statusFlashing) {
            s->statusFlashing = 1;
            guiex_setTimer(window, 300, MAP_TIMER_FLASH, nullptr);
            s->flashStep = 0;
        } else if (!flashing) {
            guiex_killTimer(window, MAP_TIMER_FLASH, nullptr);
            s->statusFlashing = 0;
        }
        std::snprintf(s->statusText, sizeof s->statusText, "%s", text);
        setText(s->currentStatusBarIcon, s->statusText, kYellow);
        if (timed) guiex_setTimer(window, flashing ? 5000 : 2000, MAP_TIMER_STATUS, nullptr);
        return;
    }
    if (!settings->roadNamesShown) return;
    guiex_killTimer(window, MAP_TIMER_FLASH, nullptr);
    s->statusFlashing = 0;
    if (map_formatRoadText(s->statusText, sizeof s->statusText)) {
        // The timer is set again while a road is shown; the texts for no road are put up without
        // it.
        guiex_setTimer(window, 2000, MAP_TIMER_STATUS, nullptr);
    } else {
        map_formatNoRoadText(s->statusText, sizeof s->statusText);
        // Shown between two fixes (the timer's read just after a simulated drive dropped the lock),
        // it must be what the next fix compares its road with: else the bar kept it until the road
        // changed, seconds on.
        map_formatNoRoadText(s->lastStatusText, sizeof s->lastStatusText);
    }
    setText(s->currentStatusBarIcon, s->statusText, kWhite);
}

void map_showProgress(GuiWindow *, const char *text, int progress)
{
    MapScreenState *s = map_getState();
    // The three icons are needed together: the bar takes the text, the two toggle icons the number
    // and its percent sign.
    if (icon(s->currentStatusBarIcon) == nullptr || icon(s->currentBigToggleIcon) == nullptr ||
        icon(s->currentSmallToggleIcon) == nullptr)
        return;
    std::snprintf(s->statusText, sizeof s->statusText, "%s", text != nullptr ? text : "");
    setText(s->currentStatusBarIcon, s->statusText, kYellow);
    os_debugPrintf("map: %s %d\n", s->statusText, progress >= 0 ? progress * 100 / 255 : -1);
    GuiIcon *calc = icon(s->currentCalcBitmap);
    char value[12] = "", unit[6] = "";
    if (progress >= 0) {
        if (calc != nullptr) gui_showIcon(mapWindow(), calc, 0);
        // Progress runs from 0 to 255, so 128 shows as 50. A negative value means the amount is
        // unknown: the bitmap below then moves on one picture per call and the number and unit are
        // blanked.
        std::snprintf(value, sizeof value, "%d", progress * 100 / 255);
        std::snprintf(unit, sizeof unit, "%%");
    } else if (calc != nullptr && calc->data != nullptr) {
        auto *data = static_cast<MultiBitmapData *>(calc->data);
        FW_ASSERT_MSG(data->set != nullptr, "mb");
        // The index wraps after the last picture; an empty set counts as one, which avoids a
        // division by zero.
        data->index = static_cast<uint8_t>((data->index + 1) % (data->set->count > 0 ? data->set->count : 1));
        gui_showIcon(mapWindow(), calc, 1);
        redraw(calc);
    }
    setText(s->currentBigToggleIcon, value, kYellow);
    setText(s->currentSmallToggleIcon, unit, kYellow);
}

int map_updateInfoField()
{
    MapScreenState *s = map_getState();
    // The field shows the calculation's percentage at this time and must not be overwritten.
    if (calculating()) return 0;
    char value[12], unit[6];
    if (main_isSimulating() == 2) {
        std::snprintf(value, sizeof value, "-");
        unit[0] = 0;
    } else if (main_isSimulating() && (osTime() & 1024) == 0) {
        std::snprintf(value, sizeof value, "%s", GET_STRING(IDS_MAP_SIMULATE));
        unit[0] = 0;
    } else {
        infoValue(value, unit);
    }
    std::snprintf(s->infoValue, sizeof s->infoValue, "%s", value);
    std::snprintf(s->infoUnit, sizeof s->infoUnit, "%s", unit);
    int changed = setText(s->currentBigToggleIcon, value, kWhite);
    // The |= makes both calls run; a short-circuiting || would skip the unit whenever the value
    // had changed.
    changed |= setText(s->currentSmallToggleIcon, unit, kWhite);
    return changed;
}

int map_getInfoType() { return map_getSettings()->infoType; }

void map_setInfoType(int type)
{
    if (type < 0 || type > 6) return;
    map_getSettings()->infoType = type;
    map_showInfoTypeName();
    // Repaints without rendering the map again, as just the text differs.
    if (map_updateInfoField() && mapWindow() != nullptr) map_repaint(mapWindow(), 0);
}

void map_cycleInfoType(int forward)
{
    int t = map_getSettings()->infoType;
    // Wraps at both ends: 6 goes forward to 0, and 0 goes back to 6.
    map_setInfoType(forward ? (t + 1) % 7 : (t == 0 ? 6 : t - 1));
}

void map_showInfoTypeName()
{
    // The order must follow the type numbers handled in infoValue, where 6 (heading) is the
    // default branch.
    static const int kNames[7] = {IDS_MAP_TOGGLE_DISTANCE_TO_TURN, IDS_MAP_TOGGLE_DISTANCE_TO_GO, IDS_MAP_TOGGLE_ETA,
                                  IDS_MAP_TOGGLE_TIME_TO_GO,       IDS_MAP_TOGGLE_SPEED,          IDS_MAP_TOGGLE_TIME,
                                  IDS_MAP_TOGGLE_HEADING};
    int t = map_getSettings()->infoType;
    if (t >= 0 && t < 7) map_showStatusText(GET_STRING(kNames[t]), 1, 0);
}

int map_getSignalLevel()
{
    if (!gpparse_isFixValid()) return 0;
    int sum = 0, matches = 0;
    for (int v = 0; v < GPPARSE_SAT_SLOTS; v++)
        if (gpparse_isSatUsed(v)) {
            sum += gpparse_getSatSnr(v);
            matches++;
        }
    // The mean over the satellites in use, in whole numbers: strengths of 40, 35 and 30 give 35.
    // Satellites that are received but not used do not pull it down.
    if (matches > 0) return sum / matches;
    // A receiver that sends no signal strengths of the satellites it uses: its fix's count says
    // as much (8 and more the full bars).
    if (gpparse_getFixMode() < 2) return 0;
    int used = gpparse_getSatellitesUsed();
    return used >= 8 ? 41 : used >= 6 ? 31 : used >= 4 ? 21 : 11;
}

void map_refreshMap()
{
    if (main_isEngineLoading()) return;
    MapScreenState *s = map_getState();
    int fix = gpparse_isFixValid();
    // The car is placed before the frame is drawn, because the frame itself draws it from the
    // position and picture passed on here. The locked road position is preferred to the raw fix.
    if (maplock_isLocked() && fix) {
        WorldPoint p = maplock_getPosition();
        map_updateCarIcon(p.x, p.y, maplock_getHeading());
    } else if (fix) {
        // Turns ten-thousandths of a degree into 256ths of a circle: 900000 gives 64. A result of
        // 256 is masked to 0 in map_updateCarIcon.
        map_updateCarIcon(gpparse_getLongitude(), gpparse_getLatitude(),
                          static_cast<int>(int64_t(gpparse_getCourse()) * 256 / 3600000));
    } else {
        // -1 in a coordinate is the mark for no position and hides the car.
        map_updateCarIcon(-1, -1, 0);
    }
    GuiWindow *window = mapWindow();
    if (window == nullptr || s_picture.data == nullptr) return;
    // Behind menus and settings pages the picture is not seen: drawing it there costs the
    // whole frame once a second for nothing.
    int focus = resource_getWindowId(gui_focusWindow);
    if (focus != IDW_MAPBROWSER && focus != IDW_MAPNAVIGATION && focus != IDW_MAPBIGTURN && focus != IDW_MAP5TURNS &&
        focus != IDW_MAP_POPUP)
        return;
    if (focus == IDW_MAPBROWSER) {
        const Rect &b = s->mapsBounds;
        int32_t x, y;
        display_getCentre(&x, &y);
        // Bounds with left beyond right or bottom beyond top are taken as not set, and the centre
        // stays free. Otherwise it is pulled back to the nearest edge, so the user cannot browse
        // away from the maps.
        if (b.left <= b.right && b.bottom <= b.top) {
            int32_t cx = x < b.left ? b.left : x > b.right ? b.right : x;
            int32_t cy = y < b.bottom ? b.bottom : y > b.top ? b.top : y;
            if (cx != x || cy != y) display_setCentre(cx, cy);
        }
    }
    // Must come before the redraw, so that the names are placed by where the icons are now.
    keepNamesClear(s);
    display_redraw(&s_picture);
    map_updateScaleBar();
}

void map_updateCarIcon(int32_t x, int32_t y, int heading)
{
    MapScreenState *s = map_getState();
    GuiIcon *car = icon(s->currentCarIcon);
    if (car == nullptr || mapWindow() == nullptr) {
        dicaricon_setBitmap(nullptr);
        return;
    }
    bool shown = x != -1 && y != -1 && main_isSimulating() != 2;
    // The frame draws the car itself in 3D, from the car icon's picture.
    const auto *carRoto = static_cast<const RotoBitmapData *>(car->data);
    // Set before the test for the visible area below: a car outside the flat view loses its icon,
    // but the frame keeps its picture and position.
    dicaricon_setBitmap(shown && carRoto != nullptr ? carRoto->bitmap : nullptr);
    if (shown) dicaricon_setPosition(x, y, static_cast<uint8_t>(heading & 0xFF));
    int32_t sx = 0, sy = 0;
    if (shown) {
        display_worldToScreen(&sx, &sy, x, y);
        uint32_t w, h;
        display_getViewSize(&w, &h);
        // Visible rows run from 0 down to -(h - 1), so for a height of 240 a y of -239 is still
        // inside and -240 is not.
        shown = sx >= 0 && sx < static_cast<int32_t>(w) && sy <= 0 && sy > -static_cast<int32_t>(h);
    }
    if (!shown) {
        if (car->visible) gui_showIcon(mapWindow(), car, 0);
        return;
    }
    Rect r = car->def != nullptr ? car->def->rect : car->rect;
    int32_t w = r.right - r.left + 1, h = r.top - r.bottom + 1;
    // Centres the icon on the car's point, moved by the picture's place in the window. With a
    // width of 21 and sx = 100, it spans 90 to 110 from the picture's left edge.
    car->rect.left = s_pictureLeft + sx - w / 2;
    car->rect.right = car->rect.left + w - 1;
    car->rect.top = s_pictureTop + sy + h / 2;
    car->rect.bottom = car->rect.top - h + 1;
    if (car->data != nullptr) {
        auto *roto = static_cast<RotoBitmapData *>(car->data);
        // The map turns with the heading when it rotates; the car then points up.
        int rotation = display_getRotation();
        // The sum wraps at 256: heading 64 on a map turned by 192 gives 0, which is straight up.
        roto->angle = static_cast<uint8_t>((heading + rotation) & 0xFF);
        if (roto->bitmap != nullptr) {
            roto->pivotX = roto->bitmap->width / 2;
            roto->pivotY = roto->bitmap->height / 2;
            roto->offsetX = w / 2;
            roto->offsetY = h / 2;
        }
    }
    if (!car->visible) gui_showIcon(mapWindow(), car, 1);
}

void map_setHorizonPicture()
{
    // A picture control's table entry holds its bitmap.
    const ResourceEntry *t = resource_getTable();
    // The search starts at entry 1 and ends at the entry with an empty name and id 0. A null name
    // does not end the table.
    for (int i = 1; t != nullptr && !(t[i].name != nullptr && t[i].name[0] == '\0' && t[i].id == 0); i++)
        if (t[i].id == IDI_3D_CLOUDS) {
            di3Dlayr_setHorizonBitmap(static_cast<const GraphBitmap *>(t[i].data));
            return;
        }
}

void map_updateCompass()
{
    MapScreenState *s = map_getState();
    GuiIcon *compass = icon(s->currentCompassIcon);
    if (compass == nullptr || compass->data == nullptr || mapWindow() == nullptr) return;
    const int rotation = display_getRotation() & 0xFF;
    MapScreenSettings *shown = map_getSettings();
    // An unchanged rotation ends here, which spares a redraw on each call; angle, pivot and
    // offsets then stay as last set.
    if (rotation == shown->lastRotation) return;
    shown->lastRotation = rotation;
    // The needle shows north on a map turned by the rotation, about the middle of the icon.
    auto *roto = static_cast<RotoBitmapData *>(compass->data);
    roto->angle = static_cast<uint8_t>(rotation);
    if (roto->bitmap != nullptr) {
        roto->pivotX = roto->bitmap->width / 2;
        roto->pivotY = roto->bitmap->height / 2;
        roto->offsetX = (compass->rect.right - compass->rect.left + 1) / 2;
        roto->offsetY = (compass->rect.top - compass->rect.bottom + 1) / 2;
    }
    if (compass->visible) gui_redrawRect(mapWindow(), &compass->rect);
}

void map_updateScaleBar()
{
    MapScreenState *s = map_getState();
    GuiIcon *label = icon(s->currentScaleIcon);
    if (label == nullptr || mapWindow() == nullptr) return;
    GuiIcon *graphic = GET_ICON(s->mapMode == MAPMODE_NAVIGATION ? IDI_MAPNAVIGATION_MAPICON_SCALEBAR
                                                                 : IDI_MAPBROWSER_MAPICON_SCALEBAR);
    uint32_t scale = display_getScale();
    uint32_t w, h;
    display_getViewSize(&w, &h);
    // Undoes the factor map_setZoomIndex applies to a view higher than wide, so the label shows
    // the level's own scale. At 240 by 320, a level of 15000 was set as 20000 and comes back here
    // as 15000.
    if (h > w && h != 0) scale = static_cast<uint32_t>(uint64_t(scale) * w / h);
    char text[24];
    map_formatScaleBar(text, sizeof text, scale);
    bool shown = text[0] != 0 && !di3Dengi_is3DMode(); // a scale means nothing on the tilted map
    if (label->visible != shown) gui_showIcon(mapWindow(), label, shown);
    if (graphic != nullptr && graphic->visible != shown) gui_showIcon(mapWindow(), graphic, shown);
    if (shown) setText(s->currentScaleIcon, text, -1);
}

void map_drawMapBitmap(GuiWindow *window, GuiIcon *ic, const Rect *rect, const Rect *clip)
{
    gui_drawBitmap(window, ic, rect, clip);
    MapScreenState *s = map_getState();
    if (!s->cursorShown) return;
    // The cursor is kept in picture pixels with y negative downwards, so adding it to the top edge
    // gives the screen row.
    int cx = rect->left + s->cursorX, cy = rect->top + s->cursorY;
    int c = colour_getDisplayColour(0);
    graph_drawHLine(cx - 4, cx - 2, cy, c);
    graph_drawHLine(cx + 2, cx + 4, cy, c);
    graph_drawVLine(cx, cy - 4, cy - 2, c);
    graph_drawVLine(cx, cy + 2, cy + 4, c);
    // Each arm is made of dashes 6 pixels long with gaps of 6: pixels 6 to 11, 18 to 23 and so on,
    // the last one cut at the picture's edge.
    for (int d = 6; cx + d <= rect->right; d += 12)
        graph_drawHLine(cx + d, cx + d + 5 < rect->right ? cx + d + 5 : rect->right, cy, c);
    for (int d = 6; cx - d >= rect->left; d += 12)
        graph_drawHLine(cx - d - 5 > rect->left ? cx - d - 5 : rect->left, cx - d, cy, c);
    for (int d = 6; cy + d <= rect->top; d += 12)
        graph_drawVLine(cx, cy + d, cy + d + 5 < rect->top ? cy + d + 5 : rect->top, c);
    for (int d = 6; cy - d >= rect->bottom; d += 12)
        graph_drawVLine(cx, cy - d - 5 > rect->bottom ? cy - d - 5 : rect->bottom, cy - d, c);
    int32_t wx, wy;
    display_screenToWorld(&wx, &wy, s->cursorX, s->cursorY);
    char lat[26] = "", lon[26] = "";
    // A coordinate outside the valid range leaves its text empty; when both are empty, the label
    // is left out.
    if (wy >= -8999999 && wy <= 8999999) destination_formatCoordinate(lat, sizeof lat, wy, 1);
    if (wx >= -17999999 && wx <= 17999999) destination_formatCoordinate(lon, sizeof lon, wx, 0);
    if (lat[0] == 0 && lon[0] == 0) return;
    GraphFont *font = graph_findFont("Tahoma", 8, 0, 0);
    if (font == nullptr) font = graph_findFont("Tahoma", 10, 0, 0);
    GraphContext context;
    graph_getContext(&context);
    GraphFont *saved = context.font;
    if (font != nullptr) graph_setFont(nullptr, font);
    else os_debugPrintf("warning: can't set font\n");
    // Between the two limits the label stays on its last side, so it does not jump to and fro
    // while the cursor moves about there. The same goes for left and right between 106 and 213.
    if (s->cursorY < -160) s->labelAbove = 1;
    else if (s->cursorY > -80) s->labelAbove = 0;
    if (s->cursorX > 213) s->labelLeft = 1;
    else if (s->cursorX < 106) s->labelLeft = 0;
    int th = graph_getFontHeight();
    int width =
        (graph_getTextWidth(lat) > graph_getTextWidth(lon) ? graph_getTextWidth(lat) : graph_getTextWidth(lon)) + 4;
    int height = 2 * th + 5;
    // With a font height of 13 the box is 31 high. Above the cursor it covers cy + 3 to cy + 33,
    // below it starts at cy - 2, so the cursor's own row stays free.
    int top = s->labelAbove ? cy + 2 * th + 7 : cy - 2;
    int left = s->labelLeft ? rect->left + 3 : rect->left + 320 - width - 7;
    Rect box = {left, top - height + 1, left + width - 1, top};
    Rect visible;
    // The veil is limited to the picture, since the box can reach past its edge.
    if (gerect_intersect(&visible, &box, rect)) gui_veilRect(&visible, 255, 255, 255, 110);
    graph_drawText(lat, left + width - 2 - graph_getTextWidth(lat), top - 2, colour_getDisplayColour(0));
    graph_drawText(lon, left + width - 2 - graph_getTextWidth(lon), top - 2 - th, colour_getDisplayColour(0));
    // The font is shared drawing state; without this, whatever is drawn next would use the label's
    // font.
    graph_setFont(nullptr, saved);
}

void map_setMapIcon(GuiWindow *window, uint32_t iconId)
{
    GuiIcon *ic = GET_ICON(static_cast<int>(iconId));
    if (ic == nullptr) {
        os_debugPrintf("Error setting map icon redraw handler. Icon has not been created.\n");
        return;
    }
    Rect r = ic->rect;
    int w = r.right - r.left + 1, h = r.top - r.bottom + 1;
    if (w > 320) w = 320;
    if (h > 240) h = 240;
    // Kept for the car icon and the keep-clear boxes, which convert between window and picture
    // pixels. Both need the top edge, as picture rows count down from there.
    s_pictureLeft = r.left;
    s_pictureTop = r.top;
    s_picture = GraphBitmap{};
    s_picture.width = static_cast<uint16_t>(w);
    s_picture.height = static_cast<uint16_t>(h);
    s_picture.depth = static_cast<uint8_t>(os_getScreenDepth());
    s_picture.data = s_pixels;
    // The height is passed as negative because picture rows run downwards from 0.
    display_setViewSize(w, -h);
    gui_setIconDrawFunction(window, ic, map_drawMapBitmap, &s_picture);
    // Comes last: the refresh needs the buffer, the view size and the offsets set above.
    map_refreshMap();
}

void map_setZoomIndex(int index)
{
    MapScreenState *s = map_getState();
    if (index < 0 || index >= map_getZoomLevelCount()) return;
    // Stored before map_applyGridSpacing, which reads the level from the state. An index out of
    // range has returned by now and leaves the old level in force.
    s->zoomIndex = index;
    uint32_t scale = map_getZoomScale(index);
    int shown = di3Dengi_is3DMode() ? map_zoomLevelIn3D(index) : index;
    di3Dengi_setCameraDistance(map_getZoomCameraDistance(shown));
    map_applyGridSpacing();
    uint32_t w, h;
    display_getViewSize(&w, &h);
    // A view higher than wide gets a larger scale in the ratio of its sides; map_updateScaleBar
    // takes the factor out again for the label.
    if (h > w && w != 0) scale = static_cast<uint32_t>(uint64_t(scale) * h / w);
    display_setScale(scale);
}

void map_applyGridSpacing()
{
    const int index = map_getState()->zoomIndex;
    const int shown = di3Dengi_is3DMode() ? map_zoomLevelIn3D(index) : index;
    // With the grid preference off the spacing is 0; otherwise it follows the level in view, which
    // in 3D can differ from the stored one.
    const int32_t grid = prefs_getBool(MAPPREF_MAPGRID) ? map_getZoomGrid(shown) : 0;
    dilatlong_setGridSpacing(grid, grid);
}

void map_zoomBy(int delta)
{
    const int index = map_getState()->zoomIndex;
    // A positive delta lowers the index. Stepping past either end needs no test here, as
    // map_setZoomIndex ignores such an index.
    if (!di3Dengi_is3DMode()) return map_setZoomIndex(index - delta);
    // 3D shows the levels past the farthest camera as that one's picture: the key stops there
    // rather than stepping through identical pictures, and zooms in from the level shown.
    const int shown = map_zoomLevelIn3D(index);
    // Suppose 12 is the farthest level shown in 3D and the index is 15: zooming out asks for 13,
    // which is shown as 12 again, so nothing happens. Zooming in goes to 11.
    if (map_zoomLevelIn3D(shown - delta) != shown) map_setZoomIndex(shown - delta);
}

void map_setZoomToScale(uint32_t scale)
{
    int level = map_findZoomLevel(scale, map_getZoomLevelCount() > 16);
    map_setZoomIndex(level);
}

int map_getZoomIndex() { return map_getState()->zoomIndex; }

void map_playSound(int n)
{
    switch (n) {
    case 1: disound_playBeep(); break;
    case 2: disound_playAlert1(); break;
    case 3: disound_playChime(); break;
    case 4: disound_playAlert2(); break;
    default: break;
    }
}

void map_showPoiAlerts(GuiWindow *, const char *soundFolder, PoiAlert *alerts, int count)
{
    // Remembers between calls whether an alert text was put up, so that the first call without one
    // can clear the bar.
    static bool textShown;
    if (alerts == nullptr || soundFolder == nullptr) return;
    const bool wasShown = textShown;
    textShown = false;
    for (int i = 0; i < count; i++) {
        PoiAlert &a = alerts[i];
        if (a.sound == 1 && a.sounded == 0) {
            char path[260];
            std::snprintf(path, sizeof path, "%s%s", soundFolder, a.soundFile != nullptr ? a.soundFile : "");
            // The alert's own file is tried first, then default.wav of the same folder, then a
            // built-in sound.
            bool played = a.soundFile != nullptr && a.soundFile[0] != 0 && os_playWavFile(path);
            if (!played) {
                std::snprintf(path, sizeof path, "%sdefault.wav", soundFolder);
                played = os_playWavFile(path);
            }
            if (!played) map_playSound(4);
            // Set even when no file could be played, so an alert sounds once and is not tried
            // again on later calls.
            a.sounded = 1;
        }
        // The speed warning's message is the driver's safety: an alert does not cover it.
        if (a.visual != 1 || mapspeedometer_isMessageShown() || map_isStopNoticeShown()) continue;
        // The last 20 m read 0: taken as they were, they counted up again while the car came nearer.
        a.distance = a.distance > 20 ? a.distance - 20 : 0;
        // Room for "1000" and "99.9" with their terminator: four bytes cut 1000 m to "100".
        char distance[12], unit[8], name[121], text[120];
        int shortUnit = map_formatDistance(distance, a.distance, sizeof distance, 0);
        map_getDistanceUnitText(unit, shortUnit, sizeof unit);
        // The name may fill its field without a terminator, so the whole field is copied and
        // closed by hand. The local array must stay at least one byte larger than the field.
        std::memcpy(name, a.name, sizeof a.name);
        name[sizeof a.name] = 0;
        main_safeSprintf(text, sizeof text, "* %s%s %s *", distance, unit, name);
        // With several visual alerts in one call, each replaces the one before and the last in the
        // array stays on the bar.
        map_showStatusText(text, 1, 1);
        textShown = true;
    }
    // An alert that ended (its POI passed) gives the status bar back at once, not after its hold.
    MapScreenState *s = map_getState();
    if (wasShown && !textShown && s->statusFlashing && mapWindow() != nullptr) {
        guiex_killTimer(mapWindow(), MAP_TIMER_STATUS, nullptr);
        // Has to be cleared before the call below, which would otherwise return at once because
        // the bar is flashing.
        s->statusFlashing = 0;
        map_showStatusText(nullptr, 0, 0);
    }
}

void map_repaint(GuiWindow *window, int refresh)
{
    if (window == nullptr) return;
    // Without refresh the window is painted again from the picture already drawn, which spares
    // rendering the map.
    if (refresh) map_refreshMap();
    gui_redrawRect(window, &window->outerRect);
}
