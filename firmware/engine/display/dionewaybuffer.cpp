// The one-way buffer: arrows turned to the road on the screen, and the no-entry sign of a
// road closed both ways while the map screen's setting shows it.
#include "engine/display/distats.h"
#include "engine/display/dionewaybuffer.h"

#include "engine/display/dineighbours.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "platform/fwreset.h"

namespace {
bool g_noEntryShown = true;
FW_RESET([] { g_noEntryShown = true; }, FWRESET_GUIDANCE);
} // namespace

void dionewaybuffer_clear(OneWayBuffer *buf) { buf->count = 0; }

int dionewaybuffer_isFull(const OneWayBuffer *buf) { return buf->count >= DIONEWAYBUFFER_SIZE; }

// When full, the new entry is dropped and the earlier ones stay. The cast keeps the low 8 bits of
// the angle, so 320 is stored as 64.
void dionewaybuffer_add(OneWayBuffer *buf, int direction, int against, int along, WorldPoint position)
{
    if (dionewaybuffer_isFull(buf)) return;
    buf->entries[buf->count++] = {position, static_cast<uint8_t>(direction), static_cast<uint8_t>(against ? 1 : 0),
                                  static_cast<uint8_t>(along ? 1 : 0)};
}

void dionewaybuffer_setNoEntryShown(int on) { g_noEntryShown = on != 0; }

int dionewaybuffer_isNoEntryShown() { return g_noEntryShown; }

void dionewaybuffer_draw(const OneWayBuffer *buf, Viewport *frame)
{
    DiNeighbours *n = dineighbours_get();
    const GraphBitmap *arrow = n->findBitmap("arrow_trans");
    for (int i = 0; i < buf->count && i < DIONEWAYBUFFER_SIZE; i++) {
        const OneWayEntry &e = buf->entries[i];
        // Both bits set means closed both ways. The entry ends here even with the sign hidden, or
        // it would go on to be drawn as an arrow.
        if (e.against && e.along) {
            if (g_noEntryShown) {
                n->drawBillboard(n->findBitmap("blocked_trans"), e.position, frame);
                distats_counters.noEntrySigns++;
            }
            continue;
        }
        if (!e.against && !e.along) continue;
        if (frame->is3D) {
            n->draw3DArrow(e.direction, e.position, frame);
            continue;
        }
        // Tested only here because signs and 3D arrows do not use this bitmap and must still be
        // drawn without it.
        if (arrow == nullptr) continue;
        // Widened before negation, since the lowest 32-bit value has no positive counterpart. A y
        // of -6553600 gives band 100.
        int32_t band = (e.position.y < 0 ? -int64_t(e.position.y) : e.position.y) >> 16;
        int32_t cosLat = gelookup_cosLatitude(band);
        // Keeps the division below away from zero.
        if (cosLat <= 0) cosLat = 1;
        // The cosine part is scaled by 4096 / cosLat: 4096 leaves it alone, 2048 doubles it.
        int angle =
            imath_atan2(imath_sin(e.direction), static_cast<int32_t>((int64_t(imath_cos(e.direction)) << 12) / cosLat));
        // The mask wraps the sum into one turn: 250 + 10 becomes 4.
        angle = (angle + frame->rotation) & 0xFF;
        ScreenPoint s;
        diviewport_worldToScreen(frame, e.position, &s);
        graph_drawBitmapRotated(arrow, arrow->width / 2, arrow->height / 2, s.x, s.y, angle, 0);
    }
}
