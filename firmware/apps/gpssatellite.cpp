// The GPS satellite window. A one-second timer copies the parser's fix and the satellites it
// has bars for into a snapshot; the draw functions of the controls format their texts and
// pictures from it.
#include "apps/gpssatellite.h"

#include "apps/gpsstatus.h"
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/preferences.h"
#include "apps/settings.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "guicore/colour.h"
#include "guicore/guidraw.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/multibitmap.h"
#include "guicore/resource.h"
#include "guicore/rotobitmap.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"

#include <cstdlib>

namespace {

// Runs a two-page satellite window from one static state, which the window procedure resets on
// create, the timer handler refreshes and the draw functions read. Page 1 shows signal bars beside
// the fix; page 2 shows a world map and the selected satellite. A satellite's place on the map
// comes from a walk over a grid on the globe, 256 columns round and 128 rows from pole to pole,
// starting at the receiver's cell. The fix has to be read before the satellites, and the page has
// to be 1 or 2 before anything is laid out or drawn, since it indexes the page metrics.
constexpr int kTimerTick = 1004, kTimerNoSet = 1003, kTimerSilence = 1235;
// Lies beyond the last bar, so a test of selected against GPSSAT_SLOTS also tells whether anything
// is selected.
constexpr int kNoSelection = 255;
constexpr int kMapHeight = 128, kMapCentreX = 160, kPixelsPerColumn = 2;

struct PageMetrics {
    int snrBase, barWidth, gap, heightScale, labelsShown;
};
// The pitch of the bars is width plus gap: 20 pixels on page 1, so twelve bars take the 240 of the
// chart that layoutPage places, and 10 on page 2, so they take 120 of its 122.
constexpr PageMetrics kPages[2] = {{28, 10, 10, 4, 1}, {20, 8, 2, 2, 0}};

// Everything the window remembers between messages. The snapshot and slots are copies, so a
// repaint between two ticks shows one consistent set of values even while the parser goes on
// reading.
struct State {
    GuiWindow *window;
    SatelliteSlot slots[GPSSAT_SLOTS];
    GpsSnapshot snap;
    int page;
    int selected;
    uint8_t selectedPrn, selectedSystem; // the satellite the selection stays on, PRN 0 for none yet
    int receiving; // 0 looking, 1 receiving, 2 no NMEA data
    int refresh;   // sprites wait for the next complete set
    int systems;   // the bars show satellites of more than one system
    // Columns the map is turned away from the receiver, 0 to 255; at 0 the receiver's own
    // longitude lies in the middle.
    int scroll;
    uint32_t lines; // parser lines seen at the last tick
};
State s;

void forget() { s = State{}; }

const int kSignalLabels[GPSSAT_SLOTS] = {IDI_GPSS_SAT_SIGSTR1,  IDI_GPSS_SAT_SIGSTR2,  IDI_GPSS_SAT_SIGSTR3,
                                         IDI_GPSS_SAT_SIGSTR4,  IDI_GPSS_SAT_SIGSTR5,  IDI_GPSS_SAT_SIGSTR6,
                                         IDI_GPSS_SAT_SIGSTR7,  IDI_GPSS_SAT_SIGSTR8,  IDI_GPSS_SAT_SIGSTR9,
                                         IDI_GPSS_SAT_SIGSTR10, IDI_GPSS_SAT_SIGSTR11, IDI_GPSS_SAT_SIGSTR12};

// Angles here are 256ths of a turn, so 64 is a right angle, and 4096 stands for a sine of 1. The
// mask wraps negative angles and sums past a full turn.
int32_t sinA(int angle) { return imath_sin(angle & 255); }
int32_t cosA(int angle) { return imath_cos(angle & 255); }
// The root routine takes the value as its low and high 32 bits. Negative input gives 0, which
// covers differences that rounding pushes just below zero.
uint32_t isqrt(int64_t v)
{
    return v <= 0 ? 0 : imath_sqrt64(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
}

uint32_t rgb(int r, int g, int b) { return (uint32_t{COLOUR_TAG_RGB} << 24) | (r << 16) | (g << 8) | b; }

// A control's rectangle from the window's top-left corner, rows counted downwards.
void place(int id, int x, int y, int w, int h)
{
    // Screen rows grow downwards while rectangle coordinates grow upwards, hence the negated rows.
    // x 8, y 34, width 240 and height 120 give left 8, bottom -153, right 247 and top -34, edges
    // included.
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr) icon->rect = Rect{x, -(y + h - 1), x + w - 1, -y};
}

void show(int id, int shown)
{
    GuiIcon *icon = GET_ICON(id);
    if (icon != nullptr && s.window != nullptr) gui_showIcon(s.window, icon, shown);
}

void setText(GuiIcon *icon, const char *text)
{
    // The text goes into the control's own buffer, so a control without one, or with no length set
    // for it, is left alone.
    if (icon == nullptr || icon->def == nullptr || icon->data == nullptr || icon->def->maxLength == 0) return;
    main_safeStrncpy(static_cast<char *>(icon->data), text, icon->def->maxLength);
}

void drawOwn(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    // Hands the painting to the draw function in the control's definition once a function below
    // has prepared text, colour or bitmap data.
    if (icon->def != nullptr && icon->def->draw != nullptr) icon->def->draw(window, icon, rect, clip);
}

// Greyed while the fix is not valid: the values shown are the last known ones.
void drawFixDependent(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip, const char *text)
{
    setText(icon, text);
    // Set on both branches because the colour stays in the control: without the reset, a control
    // once greyed would remain grey after the fix returns.
    icon->foreColour = s.snap.fixValid ? icon->def->foreColour : rgb(128, 128, 128);
    drawOwn(window, icon, rect, clip);
}

// Finds the table angle whose sine lies nearest to S. An angle and its supplement share a sine, so
// the chord between the two points decides which is meant: 5792 is the chord of a right angle at
// radius 4096, shorter ones search 0 to 63 and the others 64 to 127.
int sinTableAngle(int32_t S, int chord)
{
    int j = chord < 5792 ? 0 : 64, limit = chord < 5792 ? 63 : 127;
    int32_t best = 8192;
    int angle = j;
    for (;;) {
        int32_t d0 = std::abs(sinA(j) - S), d1 = std::abs(sinA(j + 1) - S);
        angle = d1 <= d0 ? j + 1 : j;
        bool better = d0 < best || d1 < best;
        if (d0 < best) best = d0;
        if (d1 < best) best = d1;
        // Within either half the sine only rises or only falls, so the first step that brings
        // neither neighbour closer has passed the best match.
        if (!better || j + 1 >= limit) break;
        ++j;
    }
    return angle;
}

struct Vec {
    int64_t x, y, z;
};
// Turns a grid cell into a vector of length 4096 from the globe's centre. Row 0 is the north pole,
// 64 the equator and 128 the south pole; row 64, column 0 gives (4096, 0, 0). A row of -1 comes
// out on the far side of the pole, so the walk can look across it.
Vec cellVector(int row, int column)
{
    return Vec{sinA(row) * cosA(column) / 4096, sinA(row) * sinA(column) / 4096, cosA(row)};
}

// The moves of the walk: per half and state the three cells looked at and the move with
// the next state for each choice.
struct Step {
    // Offsets from the present cell, where row -1 is one cell north and column 1 one cell east.
    // States are the direction of the last move, clockwise: 1 north, 3 east, 5 south, 7 west, with
    // the diagonals between them.
    int cells[3][2];
    int moves[3][3]; // row offset, column offset, next state
};
// The eastern half uses states 1 to 5. The cells looked at can differ from the moves: heading
// north, it compares northwest, north and northeast but moves north, northeast or east, so it does
// not turn back west.
const Step kEast[6] = {
    {},
    {{{-1, -1}, {-1, 0}, {-1, 1}}, {{-1, 0, 1}, {-1, 1, 2}, {0, 1, 3}}},
    {{{-1, 0}, {-1, 1}, {0, 1}}, {{-1, 0, 1}, {-1, 1, 2}, {0, 1, 3}}},
    {{{-1, 1}, {0, 1}, {1, 1}}, {{-1, 1, 2}, {0, 1, 3}, {1, 1, 4}}},
    {{{0, 1}, {1, 1}, {1, 0}}, {{0, 1, 3}, {1, 1, 4}, {1, 0, 5}}},
    {{{1, 1}, {1, 0}, {1, -1}}, {{0, 1, 3}, {1, 1, 4}, {1, 0, 5}}},
};
// The western half uses states 1 and 5 to 8; the empty entries hold the places of directions it
// does not take.
const Step kWest[9] = {
    {},
    {{{-1, -1}, {-1, 0}, {-1, 1}}, {{0, -1, 7}, {-1, -1, 8}, {-1, 0, 1}}},
    {},
    {},
    {},
    {{{1, 0}, {1, -1}, {0, -1}}, {{1, 0, 5}, {1, -1, 6}, {0, -1, 7}}},
    {{{1, 0}, {1, -1}, {0, -1}}, {{1, 0, 5}, {1, -1, 6}, {0, -1, 7}}},
    {{{1, -1}, {0, -1}, {-1, -1}}, {{1, -1, 6}, {0, -1, 7}, {-1, -1, 8}}},
    {{{0, -1}, {-1, -1}, {-1, 0}}, {{0, -1, 7}, {-1, -1, 8}, {-1, 0, 1}}},
};

// Picks move 1, 2 or 3 by comparing the bearing sines of the three cells with the sine wanted.
// With azimuth 32 the target is about 2896; cells of 0, 2896 and 4096 miss it by 2896, 0 and 1200,
// so the middle move 2 is taken.
int choose(int azimuth, int32_t sP, int32_t sQ, int32_t sR, int32_t target)
{
    int32_t dP = std::abs(sP - target), dQ = std::abs(sQ - target), dR = std::abs(sR - target);
    if (azimuth <= 64) {
        // A middle cell with the largest sine of the three sits at the turning point of the curve,
        // where nearness says little, so an outer move is taken outright: the northern one in this
        // quarter, the southern one in the next.
        if ((sQ >= sP && sQ >= sR) || dP < dQ) return 1;
        return dQ >= dR ? 3 : 2;
    }
    if (azimuth <= 128) {
        if ((sQ >= sP && sQ >= sR) || dR < dQ) return 3;
        return dQ >= dP ? 1 : 2;
    }
    if (azimuth <= 192) {
        // West of the receiver the sines are negative, so the turning point is the smallest value
        // instead of the largest.
        if ((sQ <= sP && sQ <= sR) || dP <= dQ) return 1;
        return dQ > dR ? 3 : 2;
    }
    if ((sQ <= sP && sQ <= sR) || dR <= dQ) return 3;
    return dQ > dP ? 1 : 2;
}

int receiverRow(int32_t latitude)
{
    // Latitude is in 1/100000 degree. 5200000 is 52 degrees north: 52 * 128 / 180 is 36, which
    // gives row 28. Northern latitudes come out above the equator's row 64.
    int row = 64 - (latitude / 100000) * 128 / 180;
    return row < 0 ? 0 : row > 128 ? 128 : row;
}

int receiverColumn(int32_t longitude)
{
    int64_t lon = longitude;
    while (lon > 18000000) lon -= 36000000;
    while (lon < -18000000) lon += 36000000;
    // Longitude 0 falls on column 128 and 5 degrees east on 185 * 256 / 360 = 131.
    int column = static_cast<int>((lon / 100000 + 180) * 256 / 360);
    // Exactly 180 degrees east gives 256, which is the same meridian as column 0.
    return column >= 256 ? column - 256 : column;
}

void placeSatellite(SatelliteSlot &slot)
{
    // Without a known fix mode there is no position to walk from, so the satellite is parked on
    // the equator beside the middle of the map.
    if (s.snap.fixMode < 1 || s.snap.fixMode > 3) {
        slot.latIndex = 64;
        slot.lonIndex = 128;
        return;
    }
    // Degrees become 0 to 255 for the sine table: 90 gives 63 and 360 gives 255.
    int azimuth = slot.azimuth * 255 / 360;
    int32_t lonIndex = 0, latIndex = 0;
    gpssatellite_findGroundPoint(s.snap.latitude, s.snap.longitude, azimuth, gpssatellite_centralAngle(slot.elevation),
                                 &lonIndex, &latIndex);
    // Makes the column relative to the receiver, with 127 as the middle that drawWorldMap expects.
    // For a receiver at 90 degrees east the subtracted term is 191, so a satellite at column 192
    // ends up at 128, one column to the right.
    int32_t relative = lonIndex - ((s.snap.longitude / 100000) * 255 + 45900) / 360 + 127;
    // The remainder of a negative number is negative in C++, so 257 is added and the remainder
    // taken again to land in 0 to 256.
    slot.lonIndex = ((relative % 257) + 257) % 257;
    slot.latIndex = latIndex;
}

bool isSelected(int k)
{
    // The system is compared as well, because satellites of two systems can carry the same number.
    return s.selectedPrn != 0 && gpparse_getSatPrn(k) == s.selectedPrn && gpparse_getSatSystem(k) == s.selectedSystem;
}

// The parser's slots the page has bars for. When every satellite has a bar, they keep the
// parser's order, so a bar stays in place as its signal changes. With more in view, the
// satellites of the fix first, then the strongest (in the parser's order among equals), so that
// a sky of several systems shows what the fix rests on; the selected satellite keeps its bar.
int chooseSatellites(int chosen[GPSSAT_SLOTS])
{
    int inView = 0, selectedAt = -1;
    for (int k = 0; k < GPPARSE_SAT_SLOTS; ++k)
        if (gpparse_getSatPrn(k) != 0) {
            // Counting goes on after the array is full, so the total tells below whether a ranking
            // is needed at all.
            if (inView < GPSSAT_SLOTS) chosen[inView] = k;
            ++inView;
            if (isSelected(k)) selectedAt = k;
        }
    if (inView <= GPSSAT_SLOTS) return inView;
    int count = 0;
    // Ranks use in the fix before signal: a used satellite at 20 goes ahead of an unused one at
    // 45.
    auto before = [](int a, int b) {
        bool usedA = gpparse_isSatUsed(a), usedB = gpparse_isSatUsed(b);
        if (usedA != usedB) return usedA;
        return gpparse_getSatSnr(a) > gpparse_getSatSnr(b);
    };
    bool selectedChosen = false;
    for (int k = 0; k < GPPARSE_SAT_SLOTS; ++k) {
        if (gpparse_getSatPrn(k) == 0) continue;
        // With the list full, a newcomer has to beat the last entry, which it then pushes out.
        if (count == GPSSAT_SLOTS && !before(k, chosen[count - 1])) continue;
        int at = count < GPSSAT_SLOTS ? count++ : count - 1;
        // Shifts weaker entries down to make room. The comparison is strict, so a newcomer stops
        // behind its equals and the parser's order among them is kept.
        for (; at > 0 && before(k, chosen[at - 1]); --at) chosen[at] = chosen[at - 1];
        chosen[at] = k;
    }
    for (int i = 0; i < count; ++i) selectedChosen = selectedChosen || chosen[i] == selectedAt;
    // The selected satellite takes the last place, that of the lowest ranked choice, when it did
    // not earn one itself.
    if (selectedAt >= 0 && !selectedChosen) chosen[count - 1] = selectedAt;
    return count;
}

// The selection follows its satellite to wherever its bar went; a satellite gone from view
// hands it to the one whose bar took its place.
void followSelection()
{
    // Nothing is selected, as on the first page.
    if (s.selected >= GPSSAT_SLOTS) return;
    for (int i = 0; i < GPSSAT_SLOTS && s.selectedPrn != 0; ++i)
        if (s.slots[i].prn == s.selectedPrn && s.slots[i].system == s.selectedSystem) {
            s.selected = i;
            return;
        }
    // Reached with no satellite chosen yet or with the chosen one gone. An empty slot gives number
    // 0 here, which makes the next set try again with whatever that bar then shows.
    s.selectedPrn = s.slots[s.selected].prn;
    s.selectedSystem = s.slots[s.selected].system;
}

// Every fix: fix mode, satellites used, position, speed and heading.
void readFix()
{
    GpsSnapshot &n = s.snap;
    n.fixMode = gpparse_getFixMode();
    n.fixValid = gpparse_isFixValid() ? 1 : 0;
    // Without a valid fix these fields are left as they were, which keeps the last known values
    // for the greyed display.
    if (n.fixValid) {
        n.used = gpparse_getSatellitesUsed();
        n.latitude = gpparse_getLatitude();
        n.longitude = gpparse_getLongitude();
        n.speedKnots = gpparse_getSpeedKnots() / 10000;
        // The simulation answers its set speed even with no journey to drive, when it stands.
        if (gpparse_getSource() == GPS_SOURCE_SIMULATION && enjourney_getLegCount() == 0) n.speedKnots = 0;
        // At 1 knot or less the course is not taken over, so the needle keeps its last direction
        // while the car stands. The factor 10 brings the course to the 1/100000 degree that
        // drawCompass and drawHeading work in.
        if (n.speedKnots > 1) n.heading = gpparse_getCourse() * 10;
        // A satellite used in the fix is tracked, whether or not the receiver sends its GSV.
        if (n.tracked < n.used) n.tracked = n.used;
    }
}

// With the bars, between two sets: in the middle of one the parser holds only its first messages.
void readSatellites()
{
    // Used satellites no GSV has reported yet count beside those heard, not in their place.
    s.snap.tracked = s.snap.fixValid ? gpparse_getSatellitesTracked() : gpparse_getGsvTrailer();
    int chosen[GPSSAT_SLOTS];
    const int count = chooseSatellites(chosen);
    uint8_t firstSystem = 0;
    s.systems = 0;
    // Runs over the slots beyond count too, so that bars left from a larger set are emptied.
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        SatelliteSlot &slot = s.slots[i];
        const int k = i < count ? chosen[i] : -1; // the parser answers 0 for slot -1
        slot.prn = gpparse_getSatPrn(k);
        slot.snr = gpparse_getSatSnr(k);
        slot.system = gpparse_getSatSystem(k);
        uint8_t elevation = gpparse_getSatElevation(k);
        uint16_t azimuth = gpparse_getSatAzimuth(k);
        // Elevation 0 counts as not reported; such a satellite gets no bar, no label and no
        // sprite.
        slot.hasElevation = elevation > 0;
        slot.used = gpparse_isSatUsed(k) ? 1 : 0;
        slot.hasSignal = slot.snr > 0;
        if (slot.prn != 0 && firstSystem == 0) firstSystem = slot.system;
        if (slot.prn != 0 && slot.system != firstSystem) s.systems = 1;
        // The walk for a place on the map takes up to 259 steps, so it is repeated just for a
        // satellite that moved. The refresh flag forces it on the first read after create, when an
        // empty slot would match its zeroed angles and keep index 0.
        if (elevation != slot.elevation || azimuth != slot.azimuth || s.refresh) {
            slot.elevation = elevation;
            slot.azimuth = azimuth;
            placeSatellite(slot);
        }
    }
    // Comes after the slots are filled, since it looks for the selected satellite in them.
    followSelection();
}

// The fix goes first because placing a satellite uses the position and fix mode it leaves in the
// snapshot.
void readSnapshot()
{
    readFix();
    readSatellites();
}

// Counts down and wraps from 0 to 255, so 256 steps of two pixels turn the map once round.
void stepWorldMap() { s.scroll = s.scroll == 0 ? 255 : s.scroll - 1; }

int barX(const Rect *chart, int i)
{
    const PageMetrics &m = kPages[s.page - 1];
    int origin = s.page == 1 ? chart->left + 5 : chart->left + 1;
    // On page 1 the third bar, i = 2, starts at left + 5 + 2 * 20 = left + 45.
    return origin + i * (m.barWidth + m.gap);
}

// The SNR labels follow their bars; shown on the first page for satellites in view.
void placeLabels()
{
    const PageMetrics &m = kPages[s.page - 1];
    GuiIcon *chart = GET_ICON(IDI_GPSS_SIGSTRENGTH_SIGSTR2TRANS);
    if (chart == nullptr) return;
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        // Centres the 20-pixel label on its bar. For the first bar of page 1 that is left + 5 + 5
        // - 10, the chart's own left edge.
        int x = barX(&chart->rect, i) + m.barWidth / 2 - 10;
        place(kSignalLabels[i], x, -chart->rect.bottom + 2, 20, 14);
        show(kSignalLabels[i], m.labelsShown && s.slots[i].hasElevation);
    }
}

void repaint()
{
    if (s.window == nullptr) return;
    placeLabels();
    gui_redrawRect(s.window, &s.window->outerRect);
}

void layoutPage()
{
    int first = s.page == 1;
    // The selection is forgotten before followSelection runs, which makes it adopt the satellite
    // of the first bar on page 2.
    s.selectedPrn = s.selectedSystem = 0;
    if (first) {
        s.selected = kNoSelection;
        place(IDI_GPSS_SIGSTRENGTH_SIGSTR2TRANS, 8, 34, 240, 120);
        place(IDI_GPSS_USING, 240, 196, 80, 16);
        place(IDI_GPSS_TRACKING, 240, 124, 80, 16);
    } else {
        s.selected = 0;
        followSelection();
        place(IDI_GPSS_SIGSTRENGTH_SIGSTR2TRANS, 94, 160, 122, 78);
        place(IDI_GPSS_USING, 8, 180, 80, 16);
        place(IDI_GPSS_TRACKING, 8, 162, 80, 16);
    }
    static const int kFirstOnly[] = {IDI_GPSS_LATITUDE,       IDI_GPSS_LONGITUDE,  IDI_GPSS_HEADING,
                                     IDI_GPSS_SPEED,          IDI_GPSS_COMPASS,    IDI_GPSS_BIGBLOB_GPSRED_LARGE,
                                     IDI_GPSS_FIXTEXT_SHADOW, IDI_GPSS_FIXTEXT_TOP};
    static const int kSecondOnly[] = {IDI_GPSS_WORLDMAP, IDI_GPSS_SATDATA_LABEL, IDI_GPSS_PRN,
                                      IDI_GPSS_SNR,      IDI_GPSS_AZIMUTH,       IDI_GPSS_ELEVATION};
    for (int id : kFirstOnly) show(id, first);
    for (int id : kSecondOnly) show(id, !first);
    show(IDI_GPSS_NEXTBUTTON_BUTNEXTUP, first);
    // The focus goes to the button the page offers: forward on the first page, back on the second.
    if (s.window != nullptr)
        guiex_setFocus(s.window, GET_ICON(first ? IDI_GPSS_NEXTBUTTON_BUTNEXTUP : IDI_GPSS_BACKBUTTON_BUTBACKUP));
    repaint();
}

void setPage(int page)
{
    s.page = page;
    layoutPage();
}

// Draw functions.

void drawTitle(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    int id;
    // A valid fix shows the page's title, or the no-GPS text below mode 2. Without one, a silent
    // receiver is named first, then the search in mode 0.
    if (s.snap.fixValid)
        id = s.snap.fixMode < 2 ? IDS_GPSS_NOGPS : s.page == 1 ? IDS_GPSS_SIGSTR : IDS_GPSS_SATANALYSIS;
    else id = s.receiving == 2 ? IDS_GPSS_NONEMA : s.snap.fixMode == 0 ? IDS_GPSS_LOOKSATS : IDS_GPSS_NOGPS;
    setText(icon, GET_STRING(id));
    icon->foreColour = s.snap.fixValid ? icon->def->foreColour : rgb(255, 230, 120);
    drawOwn(window, icon, rect, clip);
}

void drawFixText(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    int mode = s.snap.fixMode;
    setText(icon, mode < 2 ? "--" : mode == 2 ? "2D" : mode == 3 ? "3D" : "!!");
    // Indexed by the receiving state: white while looking, green while receiving, red after
    // silence.
    static const uint32_t kByState[3] = {rgb(255, 255, 255), rgb(120, 230, 120), rgb(240, 90, 80)};
    icon->foreColour = kByState[s.receiving % 3];
    drawOwn(window, icon, rect, clip);
}

void drawFixTextShadow(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    setText(icon, s.snap.fixMode == 3 ? "3D" : "");
    drawOwn(window, icon, rect, clip);
}

void drawCoordinate(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip, int32_t value, int positive,
                    int negative)
{
    char text[20];
    gpsstatus_formatCoordinate(text, sizeof text, value, prefs_getString(PREF_GPS_LATLONGSTYLE), GET_STRING(positive),
                               GET_STRING(negative));
    drawFixDependent(window, icon, rect, clip, text);
}

void drawLatitude(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    drawCoordinate(window, icon, rect, clip, s.snap.latitude, IDS_GPSS_NORTH, IDS_GPSS_SOUTH);
}

void drawLongitude(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    drawCoordinate(window, icon, rect, clip, s.snap.longitude, IDS_GPSS_EAST, IDS_GPSS_WEST);
}

void drawHeading(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    char text[10];
    // The heading has the same 1/100000 degree unit as a coordinate, so the coordinate formatter
    // serves it too, with empty hemisphere letters.
    gpsstatus_formatCoordinate(text, sizeof text, s.snap.heading, "D", "", "");
    drawFixDependent(window, icon, rect, clip, text);
}

void drawSpeed(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    char text[24];
    // The snapshot keeps knots and the conversion is made on drawing, so a change of units shows
    // at the next repaint.
    if (settings_isImperial())
        main_safeSprintf(text, sizeof text, "%d %s", imath_knotsToMph(s.snap.speedKnots),
                         GET_STRING(IDS_GPSSTATUSSTRINGS_MPH));
    else
        main_safeSprintf(text, sizeof text, "%d %s", imath_knotsToKmh(s.snap.speedKnots),
                         GET_STRING(IDS_GPSSTATUSSTRINGS_KPH));
    drawFixDependent(window, icon, rect, clip, text);
}

void drawCompass(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    // Unlike the texts, the compass is not drawn at all without a valid fix.
    if (!s.snap.fixValid) return;
    auto *roto = static_cast<RotoBitmapData *>(icon->data);
    if (roto != nullptr) {
        // The needle turns against the heading, in 256ths of a turn: 90 degrees is 9000000, which
        // gives -64 and wraps to 192 in the byte. The 64-bit step is needed because a full turn
        // times 256 does not fit 32 bits.
        roto->angle = static_cast<uint8_t>(-(static_cast<int64_t>(s.snap.heading) * 256 / 360) / 100000);
        // The needle turns about its middle, at the middle of the control; about the corner it
        // would swing out of the control for most headings.
        if (roto->bitmap != nullptr) {
            roto->pivotX = roto->bitmap->width / 2;
            roto->pivotY = roto->bitmap->height / 2;
            roto->offsetX = (rect->right - rect->left + 1) / 2;
            roto->offsetY = (rect->top - rect->bottom + 1) / 2;
        }
    }
    drawOwn(window, icon, rect, clip);
}

void drawCount(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip, int format, int count)
{
    char text[24];
    // The string resource is the format itself, so it has to take exactly one integer.
    main_safeSprintf(text, sizeof text, GET_STRING(format), count);
    setText(icon, text);
    drawOwn(window, icon, rect, clip);
}
void drawTracking(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    drawCount(w, i, r, c, IDS_GPSS_TRACKING, s.snap.tracked);
}
void drawUsing(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    drawCount(w, i, r, c, IDS_GPSS_USING, s.snap.used);
}

// Null while nothing is selected; the four draw functions below then paint nothing.
const SatelliteSlot *selectedSlot() { return s.selected < GPSSAT_SLOTS ? &s.slots[s.selected] : nullptr; }
void drawPrn(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    const SatelliteSlot *slot = selectedSlot();
    if (slot != nullptr) drawCount(w, i, r, c, IDS_GPSS_PRN, slot->prn);
}
void drawSnr(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    const SatelliteSlot *slot = selectedSlot();
    if (slot != nullptr) drawCount(w, i, r, c, IDS_GPSS_SNR, slot->snr);
}
void drawAzimuth(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    const SatelliteSlot *slot = selectedSlot();
    if (slot != nullptr) drawCount(w, i, r, c, IDS_GPSS_AZIMUTH, slot->azimuth);
}
void drawElevation(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    const SatelliteSlot *slot = selectedSlot();
    if (slot != nullptr) drawCount(w, i, r, c, IDS_GPSS_ELEVATION, slot->elevation);
}
void drawSatDataLabel(GuiWindow *w, GuiIcon *i, const Rect *r, const Rect *c)
{
    setText(i, GET_STRING(IDS_GPSS_SATDATA));
    drawOwn(w, i, r, c);
}

void drawSignalBar(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    // One function serves the labels of all the bars, so the control's id tells which slot it
    // belongs to.
    int id = resource_getIconId(icon);
    for (int i = 0; i < GPSSAT_SLOTS; ++i)
        if (kSignalLabels[i] == id) {
            char text[8];
            main_safeSprintf(text, sizeof text, "%d", s.slots[i].snr);
            setText(icon, text);
        }
    drawOwn(window, icon, rect, clip);
}

// Each bar's system letter over it (over its top where the chart has no room above it).
void drawSystemMarks(const Rect *rect)
{
    const PageMetrics &m = kPages[s.page - 1];
    const GuiIcon *label = GET_ICON(kSignalLabels[0]);
    GraphContext context;
    graph_getContext(&context);
    // The font belongs to the shared graphics context, so it is kept here and put back at the end
    // for whatever is drawn next.
    GraphFont *saved = context.font;
    if (label != nullptr && label->font != nullptr) graph_setFont(nullptr, label->font);
    const int height = graph_getFontHeight();
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        const SatelliteSlot &slot = s.slots[i];
        const char mark[2] = {gpssatellite_systemMark(slot.system), 0};
        // A bar that is not drawn gets no letter, nor does a system without one.
        if (!slot.hasElevation || mark[0] == 0) continue;
        // Text is placed by its top edge. At signal 40 on page 1 the bar is 56 high, so the
        // letter's top goes to bottom + 55 + font height.
        int top = rect->bottom + gpssatellite_barHeight(slot.snr, s.page) - 1 + height;
        if (top > rect->top) top = rect->top;
        int x = barX(rect, i) + (m.barWidth - graph_getTextWidth(mark) + 1) / 2;
        graph_drawText(mark, x, top, colour_getDisplayColour(rgb(0, 0, 0)));
    }
    graph_setFont(nullptr, saved);
}

void drawSignalStrength(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const PageMetrics &m = kPages[s.page - 1];
    for (int i = 0; i < GPSSAT_SLOTS; ++i) {
        const SatelliteSlot &slot = s.slots[i];
        if (!slot.hasElevation) continue;
        int x = barX(rect, i);
        // Later tests win: red for a satellite received but unused, green for a used one, yellow
        // for the selected one, and grey over all of these for a bar of minimum height.
        uint32_t colour = rgb(255, 127, 127);
        if (i == s.selected) colour = rgb(255, 255, 127);
        else if (slot.used) colour = rgb(127, 255, 127);
        if (gpssatellite_barIsMinimum(slot.snr, s.page)) colour = rgb(127, 127, 127);
        int h = gpssatellite_barHeight(slot.snr, s.page);
        Rect bar{x, rect->bottom, x + m.barWidth - 1, rect->bottom + h - 1};
        if (bar.top > rect->top) bar.top = rect->top;
        graph_fillRect(&bar, colour_getDisplayColour(colour));
    }
    if (s.systems) drawSystemMarks(rect);
    (void)icon;
}

void drawFixBlob(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    auto *multi = static_cast<MultiBitmapData *>(icon->data);
    if (multi != nullptr) multi->index = s.snap.fixMode == 2 || s.snap.fixMode == 3 ? 1 : 0;
    drawOwn(window, icon, rect, clip);
}

void drawSprite(const char *name, int centreX, int centreY)
{
    const GraphBitmap *bm = resource_findBitmap(name);
    // Takes the centre in screen rows and negates the result into the upward coordinates of
    // bitmaps. A sprite that cannot be found is skipped.
    if (bm != nullptr) graph_drawBitmap(bm, centreX - bm->width / 2, -(centreY - bm->height / 2), 0);
}

void drawWorldMap(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const GraphBitmap *map = resource_findBitmap("worldtrans");
    int column = receiverColumn(s.snap.longitude);
    int shift = (column + s.scroll) & 255;
    if (map != nullptr) {
        // Puts the receiver's column in the middle of the map: column 128 without scroll starts
        // the bitmap at 160 - 256, which is 96 pixels left of the control. Copies are then laid
        // side by side until the right edge is covered.
        int left = rect->left + kMapCentreX - shift * kPixelsPerColumn;
        while (left > rect->left) left -= map->width;
        for (; left <= rect->right; left += map->width) graph_drawBitmap(map, left, rect->top, 0);
    }
    int centreX = rect->left + kMapCentreX;
    int top = -rect->top;
    // The receiver, then the satellites from north to south so that southern ones lie on top.
    static const char *const kHome[4] = {"sats4trans", "satpos0dtrans", "satpos2dtrans", "satpos3dtrans"};
    // Modes below 2 use the picture without a fix, 2 and 3 have their own, and any other mode
    // takes entry 0.
    int homeImage = s.snap.fixMode < 2 ? 1 : s.snap.fixMode <= 3 ? s.snap.fixMode : 0;
    // Latitude 52 lies (90 - 52) * 128 / 180 = 27 pixels below the top of the map.
    drawSprite(kHome[homeImage], centreX, top + (90 - s.snap.latitude / 100000) * kMapHeight / 180);
    if (s.refresh) return;
    int order[GPSSAT_SLOTS];
    int count = 0;
    for (int i = 0; i < GPSSAT_SLOTS; ++i)
        if (s.slots[i].hasElevation) order[count++] = i;
    for (int i = 1; i < count; ++i) // insertion sort by latitude index
        for (int j = i; j > 0 && s.slots[order[j]].latIndex < s.slots[order[j - 1]].latIndex; --j) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    for (int k = 0; k < count; ++k) {
        const SatelliteSlot &slot = s.slots[order[k]];
        // Later tests win here as well: selected goes before no signal, and no signal before
        // unused.
        const char *name = "sats5trans";
        if (!slot.used) name = "sats2trans";
        if (slot.snr == 0) name = "sats0trans";
        if (order[k] == s.selected) name = "sats3trans";
        // Sprites are placed from the middle, not from the scrolled map, so they agree with the
        // land below them when the scroll is 0, as it is with a valid fix.
        drawSprite(name, centreX + (slot.lonIndex - 127) * kPixelsPerColumn, top + slot.latIndex);
    }
    (void)icon;
}

struct Installed {
    int id;
    IconDrawFunction draw;
};
const Installed kDraws[] = {
    {IDI_GPSS_SATWINDOW_TITLE, drawTitle},
    {IDI_GPSS_FIXTEXT_TOP, drawFixText},
    {IDI_GPSS_FIXTEXT_SHADOW, drawFixTextShadow},
    {IDI_GPSS_LATITUDE, drawLatitude},
    {IDI_GPSS_LONGITUDE, drawLongitude},
    {IDI_GPSS_HEADING, drawHeading},
    {IDI_GPSS_SPEED, drawSpeed},
    {IDI_GPSS_COMPASS, drawCompass},
    {IDI_GPSS_TRACKING, drawTracking},
    {IDI_GPSS_USING, drawUsing},
    {IDI_GPSS_PRN, drawPrn},
    {IDI_GPSS_SNR, drawSnr},
    {IDI_GPSS_AZIMUTH, drawAzimuth},
    {IDI_GPSS_ELEVATION, drawElevation},
    {IDI_GPSS_SATDATA_LABEL, drawSatDataLabel},
    {IDI_GPSS_SIGSTRENGTH_SIGSTR2TRANS, drawSignalStrength},
    {IDI_GPSS_BIGBLOB_GPSRED_LARGE, drawFixBlob},
    {IDI_GPSS_WORLDMAP, drawWorldMap},
};

// Lets the timer notice that the parser has no satellites left while the page still shows some.
bool showsSatellites()
{
    for (const SatelliteSlot &slot : s.slots)
        if (slot.prn != 0) return true;
    return false;
}

void clearReceived()
{
    // The zeroed fix mode brings the display back to its state before any fix. The selected
    // satellite's number is kept in the state, so the selection finds it again if it returns.
    s.snap = GpsSnapshot{};
    for (SatelliteSlot &slot : s.slots) {
        slot.prn = 0;
        slot.elevation = 0;
        slot.azimuth = 0;
        slot.snr = 0;
        slot.used = slot.hasSignal = slot.hasElevation = slot.system = 0;
    }
    s.systems = 0;
}

void onTimer(GuiWindow *window, int id)
{
    if (id == kTimerTick) {
        s.refresh = 0;
        // The parser keeps its last complete set through a silence: only new lines count as
        // hearing the receiver, else the silence timer would be restarted for ever.
        uint32_t lines = gpparse_getStats().total;
        // The counts are cleared now and then: that is no line. The simulation's fix comes
        // without lines.
        bool heard = lines > s.lines || gpparse_getSource() == GPS_SOURCE_SIMULATION;

        // Stored even when the count fell, which makes the lower value the new base: after 500, a
        // cleared counter at 3 is not heard, but 8 at the next tick is.
        s.lines = lines;
        if (heard) guiex_killTimer(window, kTimerSilence, nullptr);
        // A receiver that sends no satellites (only RMC and GGA) still moves the car: the page
        // follows every fix, not only complete satellite sets.
        if (heard) readFix();
        // Satellites the receiver stopped reporting leave the page with it, not a set later.
        const bool satellites =
            heard && (gpparse_isSatelliteSetComplete() || (gpparse_getSatellitesInView() == 0 && showsSatellites()));
        // A set is read when it is complete, or when the parser has dropped its last satellite and
        // the page has not.
        if (satellites) {
            guiex_killTimer(window, kTimerNoSet, nullptr);
            readSatellites();
        } else if (!guiex_isTimerSet(window, kTimerNoSet, nullptr)) {
            // Started just when it is not already running, so the ten seconds count from the first
            // tick without a set and are not pushed back by later ones.
            guiex_setTimer(window, 10000, kTimerNoSet, nullptr);
        }
        if (heard) {
            s.receiving = 1;
            if (s.snap.fixValid) s.scroll = 0;
            else {
                // Receiving without a valid fix counts as mode 1, so the title says there is no
                // GPS fix instead of still looking for satellites.
                s.snap.fixMode = 1;
                // Until there is a fix the map turns one column with each set, which shows that
                // data is arriving.
                if (satellites) stepWorldMap();
            }
            repaint();
            // Set again at each tick that heard the receiver, so it fires ten seconds after the
            // last one that did.
            guiex_setTimer(window, 10000, kTimerSilence, nullptr);
        }
    } else if (id == kTimerSilence) {
        s.receiving = 2;
        s.refresh = 1;
        // Ended by hand so that one silence is reported once; the next tick that hears the
        // receiver starts it again.
        guiex_killTimer(window, kTimerSilence, nullptr);
        s.scroll = 0;
        clearReceived();
        repaint();
    } else if (id == kTimerNoSet) {
        // Ended here, and the next tick without a set starts it anew, so the map goes on stepping
        // about every ten seconds.
        guiex_killTimer(window, kTimerNoSet, nullptr);
        s.refresh = 1;
        stepWorldMap();
        repaint();
    }
}

void back(GuiWindow *window)
{
    // On the second page this returns to the first; from there it closes the window.
    if (s.page == 2) setPage(1);
    else guiex_endModal(window, GUI_IDOK);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

// The angle at the globe's centre between the receiver and the point below a satellite, in radians
// times 4096. It is a right angle less the elevation m and the angle r at the satellite, whose
// sine is the cosine of the elevation scaled by 6378 / 20200.
int32_t gpssatellite_centralAngle(int elevation)
{
    int m = elevation * 128 / 180;
    int32_t o = sinA(m + 64) * 6378 / 20200;
    int r = 0;
    // Searches the sine table backwards for the arcsine: at elevation 0 the sine is 1293, which
    // makes r 13.
    for (int i = 0; i < 64; ++i)
        if (sinA(i) < o) r = i;
    // For elevation 0, 64 - 13 - 0 = 51 gives 4177 and then 5125, about 1.25 radians; straight
    // overhead gives 0. Dividing by 100 before the large factor keeps the product within 32 bits.
    return ((64 - r - m) * 8192 / 100) * 314159 / 256000;
}

// Measures one cell from the start cell: the distance along the globe goes in the upper 16 bits
// and the sine of the bearing in the lower 16.
uint32_t gpssatellite_evalGridCell(int row, int column, int row0, int column0)
{
    column &= 255;
    Vec v = cellVector(row0, column0), w = cellVector(row, column);
    int64_t dx = w.x - v.x, dy = w.y - v.y, dz = w.z - v.z;
    // The straight chord between the two cells; with two radii of 4096 it forms a triangle, and h
    // is half that triangle's perimeter.
    int32_t k = static_cast<int32_t>(isqrt(dx * dx + dy * dy + dz * dz));
    int32_t h = (k + 8192) / 2;
    // Square roots of the factors in Heron's formula, each times 100 to keep two decimals in whole
    // numbers.
    int32_t p = static_cast<int32_t>(isqrt(10000LL * h)), q = static_cast<int32_t>(isqrt(10000LL * (h - 4096)));
    int32_t vv = static_cast<int32_t>(isqrt(10000LL * (h - k)));
    // Twice the triangle's area over the squared radius is the sine of the angle at the centre,
    // here times 4096. For a right angle, chord 5792 gives h 6992, roots 8361, 5381 and 3464, and
    // S 4093.
    int32_t S = ((q * p / 1024) * (2 * vv * q / 10000)) / 40000;
    int angle = sinTableAngle(S, k);
    // Converts to radians times 4096, the unit of gpssatellite_centralAngle, so that the two can
    // be compared: 64 gives 6430.
    int32_t distance = ((angle * 8192) / 1000 * 314159) / 25600;
    int32_t bearing = 0;
    // By the sine rule on a sphere, the bearing's sine is that of the distance from the pole times
    // that of the column difference, over that of the distance. The start cell and its opposite
    // point have S 0 and no direction, so they keep 0.
    if (S != 0 && column != column0) {
        if (column > column0) bearing = sinA(row) * sinA((column - column0) & 255) / S;
        else bearing = -(sinA(row) * sinA((column0 - column) & 255)) / S;
    }
    // A western bearing is negative; going through 16 unsigned bits keeps its sign from spreading
    // into the distance.
    return (static_cast<uint32_t>(distance) << 16) | static_cast<uint16_t>(static_cast<int16_t>(bearing));
}

// Walks cell by cell from the receiver towards the azimuth, choosing at each step the neighbour
// whose bearing fits best, until a cell looked at lies farther away than the central angle. The
// cell reached is the point below the satellite.
void gpssatellite_findGroundPoint(int32_t latitude, int32_t longitude, int azimuth, int32_t centralAngle,
                                  int32_t *lonIndex, int32_t *latIndex)
{
    azimuth &= 255;
    int row0 = receiverRow(latitude), column0 = receiverColumn(longitude);
    int32_t target = sinA(azimuth);
    // Azimuth 128, due south, belongs to the eastern half; the walk starts northwards within a
    // quarter turn of north and southwards otherwise.
    bool east = azimuth <= 128;
    int state = (azimuth <= 64 || azimuth >= 193) ? 1 : 5;
    int row = row0, column = column0;
    // The step count is bounded so that the walk ends even if no cell looked at is ever far
    // enough.
    for (int step = 0; step < 259; ++step) {
        const Step &st = east ? kEast[state] : kWest[state];
        int32_t values[3];
        bool beyond = false;
        for (int c = 0; c < 3; ++c) {
            uint32_t e = gpssatellite_evalGridCell(row + st.cells[c][0], column + st.cells[c][1], row0, column0);
            // Read back as signed 16 bits to restore western bearings.
            values[c] = static_cast<int16_t>(e & 0xFFFF);
            if (static_cast<int32_t>(e >> 16) > centralAngle) beyond = true;
        }
        int choice = choose(azimuth, values[0], values[1], values[2], target);
        const int *move = st.moves[choice - 1];
        row += move[0];
        column += move[1];
        state = move[2];
        // Over the south pole the walk goes on along the opposite meridian, half a turn or 128
        // columns away, and its direction is mirrored: south becomes north, southeast northeast
        // and southwest northwest.
        if (east ? row > 128 : row >= 128) {
            row = 128;
            column += 128;
            state = state == 4 ? 2 : state == 5 ? 1 : state == 6 ? 8 : state;
        }
        // The same over the north pole, with northern directions turned into southern ones.
        if (row <= 0) {
            row = 0;
            column += 128;
            state = state == 1 ? 5 : state == 2 ? 4 : state == 8 ? 6 : state;
        }
        column &= 255;
        // A state of the other half after a pole crossing keeps the walk inside its table.
        if (east && state > 5) state = 5;
        if (!east && state >= 2 && state <= 4) state = 5;
        // Tested after the move, so the step towards the cell that passed the limit still counts.
        if (beyond) break;
    }
    *lonIndex = column;
    *latIndex = row;
}

int gpssatellite_barHeight(int snr, int page)
{
    const PageMetrics &m = kPages[page == 2 ? 1 : 0];
    // Signal 40 on page 1 gives 42 - 28 = 14 units of 4 pixels, a bar of 56. From 56 upwards the
    // value is held at 57, which caps the bar at 116 there and at 74 on page 2.
    int units = (snr >= 56 ? 57 : snr + 2) - m.snrBase;
    // Weak signals keep a bar of one unit, so a satellite in view stays visible: up to 27 on page
    // 1 and up to 19 on page 2.
    if (units < 1) units = 1;
    return units * m.heightScale;
}

int gpssatellite_barIsMinimum(int snr, int page)
{
    return gpssatellite_barHeight(snr, page) == kPages[page == 2 ? 1 : 0].heightScale;
}

GuiWindow *gpssatellite_createWindow()
{
    GuiWindow *window = guiex_createWindow(IDW_SATELLITEWIN, gpssatelliteWndProc);
    if (window != nullptr) gui_showWindow(window, 1);
    return window;
}

// Returns 1 for a message it takes and 0 for one it leaves to others.
int gpssatelliteWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    switch (message) {
    case WM_GUI_CREATE:
        s = State{};
        s.window = window;
        // Has to be set before layoutPage below, which reads the page metrics through repaint.
        s.page = 1;
        s.selected = kNoSelection;
        s.scroll = 255;
        s.refresh = 1;
        // Takes the present count as the base, so lines parsed before the window opened do not
        // pass for a receiver heard now.
        s.lines = gpparse_getStats().total;
        for (const Installed &d : kDraws) {
            GuiIcon *icon = GET_ICON(d.id);
            // The control's data pointer is passed on unchanged, since the draw functions write
            // their text and angles into it.
            if (icon != nullptr) gui_setIconDrawFunction(window, icon, d.draw, icon->data);
        }
        for (int id : kSignalLabels) {
            GuiIcon *icon = GET_ICON(id);
            if (icon != nullptr) gui_setIconDrawFunction(window, icon, drawSignalBar, icon->data);
        }
        layoutPage();
        return 1;
    case WM_GUI_SHOW:
        // Started on show, so a receiver that is silent from the beginning is reported too.
        guiex_setTimer(window, 10000, kTimerSilence, nullptr);
        readSnapshot();
        return 1;
    case WM_GUI_SETFOCUS:
        // The tick stops while the window lacks the focus, so the values are read afresh before it
        // starts again.
        readSnapshot();
        guiex_setTimer(window, 1000, kTimerTick, nullptr);
        return 1;
    case WM_GUI_KILLFOCUS:
        guiex_killTimer(window, kTimerTick, nullptr);
        guiex_killTimer(window, kTimerSilence, nullptr);
        return 1;
    case WM_GUI_DESTROY:
        guiex_killTimer(window, kTimerTick, nullptr);
        guiex_killTimer(window, kTimerSilence, nullptr);
        guiex_killTimer(window, kTimerNoSet, nullptr);
        // With no window left, show and repaint do nothing.
        s.window = nullptr;
        return 1;
    case WM_GUI_TIMER: onTimer(window, param1); return 1;
    case WM_GUI_NOTIFY:
        if (param1 == IDI_GPSS_BACKBUTTON_BUTBACKUP) back(window);
        else if (param1 == IDI_GPSS_NEXTBUTTON_BUTNEXTUP) setPage(2);
        return 1;
    case WM_GUI_KEY:
        if (param2 == KEY_CANCEL) {
            back(window);
            return 1;
        }
        if (param2 == KEY_MENU) {
            s.page = 1;
            guiex_endModal(window, GUI_IDMENU);
            return 1;
        }
        if (param2 == '+' || param2 == '-') {
            // Lays the present page out again, which on page 2 also returns the selection to the
            // first bar.
            layoutPage();
            return 1;
        }
        // These digits are taken without effect; 5 is passed on.
        if ((param2 >= '1' && param2 <= '4') || (param2 >= '6' && param2 <= '9')) return 1;
        return 0;
    case WM_GUI_HIDE:
    case WM_GUI_UPDATE:
    case WM_GUI_CANCEL: return 1;
    default: return 0;
    }
}

char gpssatellite_systemMark(uint8_t system)
{
    static const char kMarks[] = {0, 'G', 'R', 'E', 'C', 'J', 'I'}; // as RINEX names the systems
    // A system number past the table gives 0, which drawSystemMarks treats as having no letter.
    return system < sizeof kMarks ? kMarks[system] : 0;
}

int gpssatellite_marksShown() { return s.systems; }
int gpssatellite_page() { return s.page; }
int gpssatellite_state() { return s.receiving; }
// Points into the live state, so the contents change with the next tick or reset; a caller that
// needs a fixed set has to copy it.
const GpsSnapshot *gpssatellite_snapshot() { return &s.snap; }
const SatelliteSlot *gpssatellite_slots() { return s.slots; }
