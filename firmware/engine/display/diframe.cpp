// The frame: a checked map bitmap becomes the current surface, the layers are drawn in their
// fixed order with their 2D and 3D gating, and the previous surface comes back.
#include "engine/display/diframe.h"
#include "engine/display/distats.h"

#include "engine/display/di3dcalls.h"
#include "engine/display/diarrow.h"
#include "engine/display/dicaricon.h"
#include "engine/display/difavour.h"
#include "engine/display/difps.h"
#include "engine/display/digeoban.h"
#include "engine/display/diguide.h"
#include "engine/display/dijourney.h"
#include "engine/display/dilatlong.h"
#include "engine/display/diline.h"
#include "engine/display/dilod.h"
#include "engine/display/diname.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/display/disnailtr.h"
#include "engine/display/diworld.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grbitmap.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// Draws a whole map frame into a bitmap the caller supplies. display_update fits the view to the
// bitmap, makes a working copy of the viewport, switches the graphics context, runs the layers
// from areas up to the overlays and then restores the context. Names come late, because the screen
// areas of the car, the arrows and the callers' own boxes must be registered before the labels are
// placed. diviewport_beginFrame and diviewport_endFrame run just the store resets and the name
// steps, sharing the same road style, one-way buffer and arrow count.
RoadStyle g_roadStyle;
// Cleared before the roads and drawn straight after them, so its contents land on top of the road
// surfaces.
OneWayBuffer g_oneWays;
// Two lifetimes share this struct: the numbered slots stay until a caller changes them, while the
// car, GPS and arrow boxes belong to the latest frame.
struct KeepClear {
    Rect boxes[DIFRAME_KEEP_CLEAR_SLOTS];
    bool set[DIFRAME_KEEP_CLEAR_SLOTS];
    Rect car, gps;
    bool carDrawn, gpsDrawn;
    Rect arrows[DIFRAME_ARROW_BOXES];
    int arrowCount;
};
KeepClear g_keepClear;
FW_RESET(
    [] {
        g_roadStyle = {};
        g_oneWays.count = 0;
        g_keepClear = {};
    },
    FWRESET_GUIDANCE);

void step(DiFrameStep s, Viewport *frame) { dineighbours_runStep(s, frame); }

// Registers the rectangle as a label box under DINAME_NONE instead of a name. Its coordinates are
// clamped to 16 bits on the way.
void keepClearOf(const Rect &r)
{
    DisplayLine box;
    didisplayline_init(&box, r.left, r.bottom, r.right, r.top);
    diline_addLabelBox(diline_get(), DINAME_NONE, &box);
}

// The car and the GPS arrow are drawn after the names, the guidance arrows before them: placed
// boxes would hide them, so the names are placed around them as around each other's boxes.
void keepNamesClear(Viewport *frame)
{
    // The car box must already be measured by the caller, and the guidance must have been drawn so
    // that its arrow boxes are in; the GPS box is measured here.
    KeepClear &k = g_keepClear;
    if (k.carDrawn) keepClearOf(k.car);
    for (int i = 0; i < k.arrowCount; i++) keepClearOf(k.arrows[i]);
    k.gpsDrawn = diarrow_getScreenBox(frame, &k.gps) != 0;
    if (k.gpsDrawn) keepClearOf(k.gps);
    for (int i = 0; i < DIFRAME_KEEP_CLEAR_SLOTS; i++)
        if (k.set[i]) keepClearOf(k.boxes[i]);
}

// diviewport_initNamePlacement passes a null frame, so these two steps must not rely on having
// one.
void resetStores(Viewport *frame)
{
    step(DISTEP_NAMES_RESET, frame);
    step(DISTEP_SETTLEMENTS_RESET, frame);
}

void drawGrid(Viewport *frame)
{
    GridSpacing spacing;
    dilatlong_getGridSpacing(&spacing.x, &spacing.y);
    dilatlong_draw(&spacing, frame);
}

void bitmapContext(GraphContext *c, const GraphBitmap *bm, const Viewport *vp, uint32_t depth)
{
    *c = {};
    // The bitmap's data is const but the frame is drawn into it, so the caller has to supply
    // writable pixels.
    c->pixels = const_cast<void *>(bm->data);
    c->width = bm->width;
    c->height = bm->height;
    c->depth = depth;
    // Clips to the smaller of view and bitmap, so drawing stays within both. A 480 x 272 bitmap
    // with a 480 x 240 view gives left 0, bottom -239, right 479 and top 0.
    int32_t w = static_cast<int32_t>(vp->viewWidth < bm->width ? vp->viewWidth : bm->width);
    int32_t h = static_cast<int32_t>(vp->viewHeight < bm->height ? vp->viewHeight : bm->height);
    c->clip = {0, 1 - h, w - 1, 0};
    graph_initPen(&c->pen);
}

} // namespace

RoadStyle *diviewport_getRoadStyle() { return &g_roadStyle; }
OneWayBuffer *diviewport_getOneWayBuffer() { return &g_oneWays; }
LevelOfDetail *diviewport_getLevelOfDetail() { return dilod_get(); }

int diviewport_initNamePlacement()
{
    resetStores(nullptr);
    return 1;
}

// The 3D flag, camera and clip planes come from the 3D engine's present mode, whatever the source
// held. The context is that of the surface current at the call.
void diviewport_copyForFrame(const Viewport *from, Viewport *frame)
{
    *frame = *from;
    frame->is3D = static_cast<uint8_t>(di3Dengi_is3DMode() ? 1 : 0);
    frame->camera = frame->is3D ? di3Dengi_getCamera() : nullptr;
    frame->pen = nullptr;
    graph_getContext(&frame->context);
    frame->clipSet = frame->is3D ? di3Dengi_getFootprintPlanes() : nullptr;
}

// Empties the stores that diviewport_endFrame later places and draws from, so the two calls belong
// in this order around the drawing.
void diviewport_beginFrame(Viewport *frame)
{
    if (frame->is3D) step(DISTEP_3D_BEGIN, frame);
    resetStores(frame);
    g_keepClear.arrowCount = 0;
    diroadstyle_reset(&g_roadStyle);
    dionewaybuffer_clear(&g_oneWays);
    step(DISTEP_LABEL_LINES_CLEAR, frame);
}

// Settlements are placed before either kind of name is drawn. No keep-clear boxes are added here,
// and in 3D the flush comes after the names, whereas display_update flushes before them.
void diviewport_endFrame(Viewport *frame)
{
    step(DISTEP_SETTLEMENTS_PLACE, frame);
    step(DISTEP_ROAD_NAMES, display_getViewport());
    step(DISTEP_SETTLEMENT_NAMES, frame);
    if (frame->is3D) step(DISTEP_3D_FLUSH, frame);
}

void display_redraw(GraphBitmap *bitmap) { display_update(display_getViewport(), bitmap); }

void display_update(Viewport *viewport, GraphBitmap *bitmap)
{
    if (bitmap == nullptr || bitmap->data == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "display_update called with invalid map bitmap");
        return;
    }
    // Compressed pixels cannot be drawn into; the call ends without a log entry.
    if (bitmap->compressed) return;
    // The view takes the bitmap's size before the drawing copy is made, so the copy's
    // transform and visible rectangle fit the picture.
    int sw, sh;
    os_getScreenSize(&sw, &sh);
    uint32_t w = viewport->viewWidth, h = viewport->viewHeight;
    diviewport_setViewSize(viewport, bitmap->width, bitmap->height, sw, sh);
    // The transform is recomputed just when the size changed, with the larger side as viewMax: 480
    // x 272 gives 480.
    if (w != viewport->viewWidth || h != viewport->viewHeight) {
        uint32_t larger = viewport->viewWidth > viewport->viewHeight ? viewport->viewWidth : viewport->viewHeight;
        viewport->viewMax = larger;
        diviewport_updateTransform(viewport);
    }
    Viewport frame;
    diviewport_copyForFrame(viewport, &frame);
    difps_beginFrame(viewport);
    distats_reset();

    GraphContext saved, map;
    // From here to the restoring call at the end nothing may return early, or later drawing would
    // still go into the map bitmap.
    graph_getContext(&saved);
    bitmapContext(&map, bitmap, viewport, saved.depth);
    graph_setContext(&map);
    Viewport *global = display_getViewport();

    if (frame.is3D) step(DISTEP_3D_BEGIN, &frame);
    resetStores(&frame);
    // Must precede the guidance, whose arrows add their boxes while this frame is drawn.
    g_keepClear.arrowCount = 0;
    diworld_drawAreas(&frame);
    diworld_drawArcs(&frame);
    diroadstyle_reset(&g_roadStyle);
    dionewaybuffer_clear(&g_oneWays);
    step(DISTEP_LABEL_LINES_CLEAR, &frame);
    diworld_drawRoads(&frame);
    dionewaybuffer_draw(&g_oneWays, &frame);
    dijourney_drawRoute(&frame);
    diguide_draw(&frame);
    // In 2D the flags are drawn here, beneath the icons; in 3D they wait until the flush below,
    // which could otherwise draw over them.
    if (!frame.is3D) {
        step(DISTEP_HIGHLIGHTS, &frame);
        dijourney_drawFlags(&frame);
    }
    disnailtr_draw(disnailtr_getCursor(), &frame);
    digeoban_draw(digeoban_getPattern(), &frame);
    drawGrid(&frame);
    if (frame.is3D) step(DISTEP_SKY, &frame);
    diworld_drawPoiIcons(&frame);
    difavour_draw();
    diworld_drawSettlementNames(&frame);
    if (frame.is3D) {
        step(DISTEP_3D_FLUSH, &frame);
        dijourney_drawFlags(&frame);
    }
    // Measured now although the car is drawn later, since the names have to be placed around it.
    // The result also serves diframe_getCarBox until the next frame.
    g_keepClear.carDrawn = dicaricon_getScreenBox(dicaricon_get(), &frame, &g_keepClear.car) != 0;
    keepNamesClear(&frame);
    step(DISTEP_SETTLEMENTS_PLACE, &frame);
    // This step and the two overlays at the end get the display's own viewport, not the working
    // copy.
    step(DISTEP_ROAD_NAMES, global);
    step(DISTEP_SETTLEMENT_NAMES, &frame);
    step(DISTEP_CAR, &frame);
    diarrow_draw(&frame);
    difps_draw(global);
    step(DISTEP_GPS_STATS, global);

    graph_setContext(&saved);
}

// A null box frees the slot. A box set here is copied and stays for later frames, taking effect
// when display_update next places names.
void diframe_setKeepClear(int slot, const Rect *box)
{
    if (slot < 0 || slot >= DIFRAME_KEEP_CLEAR_SLOTS) return;
    g_keepClear.set[slot] = box != nullptr;
    if (box != nullptr) g_keepClear.boxes[slot] = *box;
}

// Answers from the latest display_update; on 0 the output is left untouched.
int diframe_getCarBox(Rect *out)
{
    if (!g_keepClear.carDrawn) return 0;
    *out = g_keepClear.car;
    return 1;
}

int diframe_getGpsArrowBox(Rect *out)
{
    if (!g_keepClear.gpsDrawn) return 0;
    *out = g_keepClear.gps;
    return 1;
}

int diframe_getKeepClear(int slot, Rect *out)
{
    if (slot < 0 || slot >= DIFRAME_KEEP_CLEAR_SLOTS || !g_keepClear.set[slot]) return 0;
    *out = g_keepClear.boxes[slot];
    return 1;
}

// Once the array is full, further boxes are dropped, and names may then cover those arrows. A box
// counts for the current frame, as the count restarts with the next.
void diframe_keepClearOfArrow(const Rect *box)
{
    if (g_keepClear.arrowCount < DIFRAME_ARROW_BOXES) g_keepClear.arrows[g_keepClear.arrowCount++] = *box;
}

int diframe_getArrowBoxCount() { return g_keepClear.arrowCount; }

// An index out of range leaves the output untouched, so callers should stay below
// diframe_getArrowBoxCount.
void diframe_getArrowBox(int i, Rect *out)
{
    if (i >= 0 && i < g_keepClear.arrowCount) *out = g_keepClear.arrows[i];
}
