// The route line and the journey flags. Legs are drawn from the last down to the first, each
// in a border and a fill pass, the current leg last and on top; a reroute leg hides the legs
// before it, and then there is no start flag.
#include "engine/display/dijourney.h"

#include "engine/display/dibillboard.h"
#include "engine/display/difonts.h"
#include "engine/display/diframe.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipen.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/disegment.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fwreset.h"

namespace {

// The leg status that dijourney_drawRoute asks for; legs with another status are not drawn.
constexpr int kCalculated = 255;

JourneyFlagStyle g_style;
// A reset leaves all flags null and the colours and offsets zero until dijourney_init or the
// setters fill them again.
FW_RESET([] { g_style = {}; }, FWRESET_GUIDANCE);

DiNeighbours *n() { return dineighbours_get(); }

// The border pass runs over the whole leg before the fill pass, so the fill covers the border ends
// where segments meet. The mode and pass stay set in the shared road style afterwards.
void drawLegTwice(int leg, Viewport *frame, int mode)
{
    RoadStyle *rs = diviewport_getRoadStyle();
    diroadstyle_setColourMode(rs, mode);
    for (int pass = DIROADSTYLE_BORDER_PASS; pass <= DIROADSTYLE_FILL_PASS; pass++) {
        diroadstyle_setPass(rs, pass);
        dijourney_drawLeg(leg, frame);
    }
}

const GraphBitmap *namedBitmap(const char *name) { return n()->findBitmap(name); }

} // namespace

int dijourney_init()
{
    g_style.numberColour = graph_rgbToPixel(63, 0, 0);
    g_style.shadowColour = graph_rgbToPixel(255, 255, 255);
    g_style.start = namedBitmap("greenFlag");
    g_style.waypoint = namedBitmap("redFlag");
    g_style.final = namedBitmap("checkedFlag");
    g_style.offsetA = {1, -1};
    // Must come after the waypoint flag is set, as it uses its width: a flag 32 wide gives 8, and
    // without a flag 12 is used.
    g_style.offsetB = {g_style.waypoint != nullptr ? g_style.waypoint->width / 4 : 12, 18};
    return 1;
}

const JourneyFlagStyle *dijourney_getFlagStyle() { return &g_style; }

void dijourney_setStartFlag(const GraphBitmap *bitmap) { g_style.start = bitmap; }

void dijourney_setWaypointFlag(const GraphBitmap *bitmap, int numberColour, int shadowColour, ScreenPoint a,
                               ScreenPoint b)
{
    g_style.waypoint = bitmap;
    g_style.numberColour = numberColour;
    g_style.shadowColour = shadowColour;
    g_style.offsetA = a;
    g_style.offsetB = b;
}

void dijourney_setFinalFlag(const GraphBitmap *bitmap) { g_style.final = bitmap; }

int dijourney_getLegEnd(int leg, WorldPoint *out) { return n()->getLegEnd(leg, out); }

void dijourney_drawRoute(Viewport *frame)
{
    int legs = n()->getLegCount();
    if (legs <= 0) return;
    int current = n()->getCurrentLeg();
    // With four legs, leg 2 both current and rerouted, leg 3 is drawn, the loop stops at 2, and
    // leg 2 follows below; legs 1 and 0 stay hidden.
    for (int leg = legs - 1; leg >= 0; leg--) {
        if (leg != current && n()->getLegStatus(leg) == kCalculated) drawLegTwice(leg, frame, DIROADSTYLE_ROUTE_AHEAD);
        if (n()->isLegRerouted(leg)) break;
    }
    // Drawn after the loop so that it lies over the other legs where they share roads.
    if (current >= 0 && current < legs && n()->getLegStatus(current) == kCalculated)
        drawLegTwice(current, frame, DIROADSTYLE_ROUTE_CURRENT);
}

void dijourney_drawLeg(int leg, Viewport *frame)
{
    GeoPen *saved = diviewport_getPen(frame);
    const uint32_t *segments = nullptr;
    int count = n()->getLegSegments(leg, &segments);
    RoadStyle *rs = diviewport_getRoadStyle();
    // One sector stays locked while consecutive segments lie in it.
    uint8_t *held = nullptr;
    bool heldVisible = false;
    for (int i = 0; i < count && segments != nullptr; i++) {
        uint8_t *sector = road_findSector(segments[i]);
        if (sector == nullptr) continue;
        // On a change of sector the old one is released before the new one is locked, and
        // visibility is tested once per sector instead of once per segment.
        if (sector != held) {
            if (held != nullptr) svm_unlockSector(held);
            svm_lockSector(sector);
            held = sector;
            heldVisible = diroadsector_isVisible(sector, frame);
        }
        if (!heldVisible) continue;
        RoadSegment s;
        WorldPoint points[DISEGMENT_MAX_POINTS + 3];
        // Hides the n() accessor for the rest of the loop body. It goes in as the buffer's room
        // and comes back as the point count.
        int n = DISEGMENT_MAX_POINTS;
        Rect bounds;
        {
            RoadSectorLock data(sector);
            // A segment that cannot be held or decoded is skipped and the rest of the leg is still
            // drawn.
            if (!data.held() || !road_decodeSegment(&s, sector, segments[i])) continue;
            if (!disegment_getPoints(&s, points, &n, &bounds) || n < 2) continue;
        }
        if (diroadstyle_isSimplified(rs, &s, frame)) {
            points[1] = points[n - 1];
            n = 2;
        }
        if (!diviewport_isRectVisible(frame, &bounds)) continue;
        // A fresh default pen for each segment keeps one road's style from carrying over to the
        // next.
        GeoPen pen;
        digeopen_init(&pen, nullptr, 0);
        diroadstyle_penForSegment(rs, s.attributes, &pen);
        diviewport_setPen(frame, &pen);
        diviewport_moveTo(frame, points[0]);
        for (int k = 1; k < n; k++) diroadstyle_drawPiece(rs, frame, points[k - 1], points[k], &s, 0);
        // The frame was given the address of the local pen, so the saved one must be back before
        // that pen goes out of scope.
        diviewport_setPen(frame, saved);
    }
    // Releases the last sector; the skips inside the loop all pass through here in the end.
    if (held != nullptr) svm_unlockSector(held);
    diviewport_setPen(frame, saved);
}

void dijourney_drawFlags(Viewport *frame)
{
    int legs = n()->getLegCount();
    if (legs <= 0) return;
    // The font is shared graphics state, so it is kept here and put back after the last flag.
    GraphFont *savedFont = graph_getFont(nullptr);
    difonts_select(8);
    BillboardText text = {g_style.numberColour, g_style.shadowColour, g_style.offsetA, g_style.offsetB};
    bool rerouted = false;
    // Runs from the destination back and stops after the first rerouted leg, whose own end flag is
    // still drawn. With three legs, leg 2 gets the final flag and legs 1 and 0 the numbers 2 and
    // 1.
    for (int leg = legs - 1; leg >= 0 && !rerouted; leg--) {
        Billboard b;
        if (n()->getLegEnd(leg, &b.position)) {
            b.bitmap = leg == legs - 1 ? g_style.final : g_style.waypoint;
            if (leg == legs - 1) dibillboard_drawPlain(&b, frame);
            else dibillboard_drawNumbered(&b, frame, &text, leg + 1);
        }
        rerouted = n()->isLegRerouted(leg) != 0;
    }
    Billboard start{{0, 0}, g_style.start};
    // rerouted is still false only when the loop went through all legs down to the first.
    if (!rerouted && n()->getLegStart(0, &start.position)) dibillboard_drawPlain(&start, frame);
    graph_setFont(nullptr, savedFont);
}
