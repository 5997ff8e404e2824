// The view record's operations: scale, centre and rotation setters, the fixed-point
// transforms between world and screen, and the visible world rectangle.
#include "engine/display/diviewport.h"

#include "engine/display/di3dcalls.h"
#include "engine/general/enlog.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"

namespace {

constexpr int64_t kScreenLimit = int64_t(1) << 30;

// The range is symmetric, so with limit INT32_MAX the result is never INT32_MIN and can always be
// negated.
int32_t saturate(int64_t v, int64_t limit)
{
    return static_cast<int32_t>(v > limit ? limit : (v < -limit ? -limit : v));
}

// Bands are 65536 world units high and the sign is folded away, so both hemispheres share them: y
// = 4373000 and y = -4373000 both give band 66. Widening to 64 bits keeps the negation of
// INT32_MIN defined.
int bandOf(int32_t y) { return static_cast<int>((y < 0 ? -int64_t(y) : int64_t(y)) >> 16) & 255; }

// A latCorrection of 256 leaves the band as it is; smaller values pull it towards band 0, so 128
// turns band 66 into 33.
int correctedBand(const Viewport *vp, int band) { return ((band * vp->latCorrection) >> 8) & 255; }

// Map the fixed-point product of the inverse matrix back to world units (9 fraction bits
// before the zoom shift); `rounded` adds the half step of the conversion.
int64_t toWorldUnits(int64_t u, int zoomShift, bool rounded)
{
    // The 9 fraction bits and the zoom shift partly cancel, so only their difference is applied.
    // With zoomShift 2 the product is shifted right by 7 after adding 64.
    if (zoomShift < 9) {
        int k = 9 - zoomShift;
        return (u + (rounded ? int64_t(1) << (k - 1) : 0)) >> k;
    }
    // From zoomShift 9 up the value grows instead. Multiplying rather than shifting left keeps a
    // negative u well defined.
    int k = zoomShift - 9;
    return u * (int64_t(1) << k) + (rounded && k > 1 ? int64_t(1) << (k - 1) : 0);
}

} // namespace

int32_t diviewport_cosLatitude(const Viewport *vp, int band)
{
    // The mask in correctedBand allows up to 255; bands past the table's end read its last entry.
    int b = correctedBand(vp, band);
    return gelookup_cosLatitude(b < GELOOKUP_BANDS ? b : GELOOKUP_BANDS - 1);
}

int32_t diviewport_secLatitude(const Viewport *vp, int band)
{
    int b = correctedBand(vp, band);
    return gelookup_secLatitude(b < GELOOKUP_BANDS ? b : GELOOKUP_BANDS - 1);
}

// Rebuilds all values derived from centre, scale, rotation, latCorrection and viewMax. Code that
// changes one of these fields directly must call this afterwards, or the matrices and the visible
// rectangle keep describing the old view.
void diviewport_updateTransform(Viewport *vp)
{
    vp->cosRot = imath_cos(vp->rotation);
    vp->sinRot = imath_sin(vp->rotation);
    int band = bandOf(vp->centre.y);
    // The east-west factors depend on the centre's latitude band, the north-south ones use band 0
    // and so stay the same wherever the centre lies.
    vp->lonMetres = diviewport_cosLatitude(vp, band);
    vp->latMetres = diviewport_cosLatitude(vp, 0);
    vp->lonUnits = diviewport_secLatitude(vp, band);
    vp->latUnits = diviewport_secLatitude(vp, 0);

    // Scale is split into a power of two and a remainder e, which keeps the matrix entries small.
    // With scale 1048576, viewMax 320 and lonMetres and cosRot both 4096: zoomShift is 10, e is
    // 1024, f is 1280 and toScreen[0] is 160, that is 160/512 pixel for 1024 world units.
    vp->zoomShift = imath_log2(vp->scale >> 10);
    uint64_t e = vp->scale >> vp->zoomShift;
    // viewMax is a divisor below, so zero is replaced by one.
    uint64_t m = vp->viewMax ? vp->viewMax : 1;
    int64_t f = static_cast<int64_t>(uint64_t(uint32_t(vp->lonMetres)) * m / e);
    int64_t g = static_cast<int64_t>(uint64_t(uint32_t(vp->latMetres)) * m / e);
    vp->toScreen[0] = static_cast<int32_t>((f * vp->cosRot + 16384) >> 15);
    vp->toScreen[1] = static_cast<int32_t>((-g * vp->sinRot + 16384) >> 15);
    vp->toScreen[2] = static_cast<int32_t>((f * vp->sinRot + 16384) >> 15);
    vp->toScreen[3] = static_cast<int32_t>((g * vp->cosRot + 16384) >> 15);

    // The inverse is built from the reciprocal factors instead of inverting toScreen. In the
    // example above, with lonUnits 4096, mu is 1638, which toWorldUnits doubles to 3276 world
    // units per pixel.
    int64_t mu = static_cast<int64_t>(((e * uint32_t(vp->lonUnits)) >> 3) / m);
    int64_t o = static_cast<int64_t>(((e * uint32_t(vp->latUnits)) >> 3) / m);
    vp->toWorld[0] = static_cast<int32_t>((mu * vp->cosRot + 2048) >> 12);
    vp->toWorld[1] = static_cast<int32_t>((mu * vp->sinRot + 2048) >> 12);
    vp->toWorld[2] = static_cast<int32_t>((2048 - o * vp->sinRot) >> 12);
    vp->toWorld[3] = static_cast<int32_t>((o * vp->cosRot + 2048) >> 12);
    // Must come last, since the rectangle is found through the toWorld matrix just written.
    diviewport_updateVisibleRect(vp);
}

void diviewport_project2D(const Viewport *vp, WorldPoint world, ScreenPoint *screen)
{
    int shift = vp->zoomShift > 31 ? 31 : vp->zoomShift;
    // The subtraction is done in 64 bits because two 32-bit coordinates can lie further apart than
    // 32 bits hold. The shift drops the low bits, so at zoomShift 10 nearby points may share one
    // delta.
    int64_t dx = (int64_t(world.x) - vp->centre.x) >> shift;
    int64_t dy = (int64_t(world.y) - vp->centre.y) >> shift;
    const int32_t *a = vp->toScreen;
    screen->x = saturate(vp->screenCentre.x + ((dx * a[0] + dy * a[1]) >> 9), kScreenLimit);
    screen->y = saturate(vp->screenCentre.y + ((dx * a[2] + dy * a[3]) >> 9), kScreenLimit);
}

void diviewport_unproject2D(const Viewport *vp, ScreenPoint screen, WorldPoint *world)
{
    int64_t dx = int64_t(screen.x) - vp->screenCentre.x;
    int64_t dy = int64_t(screen.y) - vp->screenCentre.y;
    const int32_t *b = vp->toWorld;
    int64_t u = b[0] * dx + b[1] * dy;
    int64_t v = b[2] * dx + b[3] * dy;
    world->x = saturate(vp->centre.x + toWorldUnits(u, vp->zoomShift, true), INT32_MAX);
    world->y = saturate(vp->centre.y + toWorldUnits(v, vp->zoomShift, true), INT32_MAX);
}

// Takes the view's corners back to world units and encloses them in an upright box. All four are
// needed because under rotation any of them can be an extreme; the box then also holds ground
// outside the view.
void diviewport_updateVisibleRect(Viewport *vp)
{
    // The margin is one pixel, growing to four at zoomShift 0. Screen y runs from 0 at the top
    // down to 1 - h, so a 320 by 240 view at zoomShift 0 uses x from -4 to 323 and y from 4 to
    // -243.
    int32_t a = vp->zoomShift < 3 ? 3 - vp->zoomShift : 0;
    int32_t b = a + 1;
    int32_t w = static_cast<int32_t>(vp->viewWidth), h = static_cast<int32_t>(vp->viewHeight);
    const ScreenPoint corners[4] = {{-b, b}, {w + a, b}, {w + a, 1 - b - h}, {-b, 1 - b - h}};
    WorldPoint p;
    diviewport_unproject2D(vp, corners[0], &p);
    vp->visible = {p.x, p.y, p.x, p.y};
    for (int i = 1; i < 4; i++) {
        diviewport_unproject2D(vp, corners[i], &p);
        gerect_extend(&vp->visible, p.x, p.y);
    }
}

void diviewport_worldToScreen(const Viewport *vp, WorldPoint world, ScreenPoint *screen)
{
    if (vp->is3D) di3Dengi_worldToScreen(&screen->x, &screen->y, world.x, world.y);
    else diviewport_project2D(vp, world, screen);
}

void diviewport_screenToWorld(const Viewport *vp, ScreenPoint screen, WorldPoint *world)
{
    if (vp->is3D) di3Dengi_screenToWorld(&world->x, &world->y, screen.x, screen.y);
    else diviewport_unproject2D(vp, screen, world);
}

void diviewport_project3D(const Viewport *, WorldPoint world, ScreenPoint *screen)
{
    // Goes to the 3D engine whatever is3D says, and reads nothing from the view record.
    di3Dengi_projectVertex(&screen->x, &screen->y, world.x, world.y, 0);
}

int diviewport_isRectVisible(const Viewport *vp, const Rect *rect)
{
    if (vp->is3D) return di3Dengi_isRectVisible(rect);
    return gerect_overlaps(&vp->visible, rect);
}

int diviewport_isPointVisible(const Viewport *vp, WorldPoint p)
{
    if (vp->is3D) {
        // The 3D engine is asked about rectangles, so the point becomes a box one unit wide.
        Rect box = {p.x, p.y, p.x + 1, p.y + 1};
        return di3Dengi_isRectVisible(&box);
    }
    const Rect &v = vp->visible;
    return p.x >= v.left && p.x <= v.right && p.y >= v.bottom && p.y <= v.top;
}

const Rect *diviewport_getVisibleRect(const Viewport *vp)
{
    // In 2D the pointer leads into vp itself, so the next setter that refreshes the rectangle
    // changes what the caller sees.
    return vp->is3D ? di3Dengi_getVisibleRect() : &vp->visible;
}

void diviewport_getCameraPosition(const Viewport *vp, int32_t *x, int32_t *y, int32_t *z)
{
    // The presence of a camera decides here, not is3D; without one the position is the map centre
    // at height 0.
    if (vp->camera) {
        di3Dengi_getCameraPosition(vp->camera, x, y, z);
        return;
    }
    *x = vp->centre.x;
    *y = vp->centre.y;
    *z = 0;
}

void diviewport_setCentre(Viewport *vp, int32_t x, int32_t y)
{
    vp->centre.x = x;
    // Only latitude is clamped, to 80 degrees either way; longitude is stored as given.
    vp->centre.y = y < -DISPLAY_MAX_LATITUDE  ? -DISPLAY_MAX_LATITUDE
                   : y > DISPLAY_MAX_LATITUDE ? DISPLAY_MAX_LATITUDE
                                              : y;
    diviewport_updateTransform(vp);
}

void diviewport_getCentre(const Viewport *vp, int32_t *x, int32_t *y)
{
    *x = vp->centre.x;
    *y = vp->centre.y;
}

void diviewport_setScale(Viewport *vp, uint32_t scale)
{
    vp->scale = scale > DISPLAY_MAX_SCALE ? DISPLAY_MAX_SCALE : scale < DISPLAY_MIN_SCALE ? DISPLAY_MIN_SCALE : scale;
    vp->latCorrection = 256;
    // Must be set before the transform is updated, which reads it through the band lookup. The
    // cast matters: in unsigned arithmetic the difference would wrap. A scale of 5000000 gives the
    // exponent argument -77.
    if (vp->scale > 2500000) vp->latCorrection = imath_exp((2500000 - static_cast<int32_t>(vp->scale)) >> 15);
    ENLOG_DEBUG(LOG_CH_DISPLAY, "ms=%d a=%f ", static_cast<int>(vp->scale), vp->latCorrection / 256.0);
    diviewport_updateTransform(vp);
}

uint32_t diviewport_getScale(const Viewport *vp) { return vp->scale; }

void diviewport_setRotation(Viewport *vp, int angle)
{
    // Keeps the low eight bits, so angles wrap: -64 is stored as 192 and 256 as 0.
    vp->rotation = static_cast<uint8_t>(angle);
    diviewport_updateTransform(vp);
}

int diviewport_getRotation(const Viewport *vp) { return vp->rotation; }

WorldPoint diviewport_pannedCentre(const Viewport *vp, int32_t dx, int32_t dy)
{
    const int32_t *b = vp->toWorld;
    int64_t u = b[0] * int64_t(dx) + b[1] * int64_t(dy);
    int64_t v = b[2] * int64_t(dx) + b[3] * int64_t(dy);
    // The offset is subtracted because the map follows the drag: moving the picture right moves
    // the centre left. Rounding is off so that a zero delta returns exactly the same centre; at
    // zoomShift 14 the half step would add 16 units on each call.
    int64_t x = vp->centre.x - toWorldUnits(u, vp->zoomShift, false);
    int64_t y = vp->centre.y - toWorldUnits(v, vp->zoomShift, false);
    return {saturate(x, INT32_MAX), saturate(y, INT32_MAX)};
}

void diviewport_panByScreenDelta(Viewport *vp, int32_t dx, int32_t dy)
{
    WorldPoint c = diviewport_pannedCentre(vp, dx, dy);
    // setCentre clamps the latitude, so near the limit the map moves less than the drag.
    diviewport_setCentre(vp, c.x, c.y);
}

namespace {
uint32_t clampSize(int32_t v, int limit)
{
    // A negative size counts by its magnitude, so -240 becomes 240, and zero becomes 1.
    int64_t a = v < 0 ? -int64_t(v) : v;
    return static_cast<uint32_t>(a < 1 ? 1 : (a > limit ? limit : a));
}
} // namespace

void diviewport_setViewSize(Viewport *vp, int32_t w, int32_t h, int screenW, int screenH)
{
    // The visible rectangle also keeps the old size until diviewport_updateVisibleRect runs,
    // directly or through a later setter.
    vp->viewWidth = clampSize(w, screenW);
    vp->viewHeight = clampSize(h, screenH);
}

void diviewport_getViewSize(const Viewport *vp, uint32_t *w, uint32_t *h)
{
    *w = vp->viewWidth;
    *h = vp->viewHeight;
}

void diviewport_setScreenCentre(Viewport *vp, int32_t x, int32_t y, int screenW, int screenH)
{
    vp->screenCentre.x = x < 0 ? 0 : (x > screenW - 1 ? screenW - 1 : x);
    // Screen rows are numbered 0 down to 1 - screenH, hence the reversed limits. The matrices do
    // not depend on the screen centre, so refreshing the rectangle is enough.
    vp->screenCentre.y = y > 0 ? 0 : (y < 1 - screenH ? 1 - screenH : y);
    diviewport_updateVisibleRect(vp);
}

void diviewport_getScreenCentre(const Viewport *vp, int32_t *x, int32_t *y)
{
    *x = vp->screenCentre.x;
    *y = vp->screenCentre.y;
}
