// The 3D camera: setters with clamps and a dirty flag, the once-per-frame rebuild of position,
// rotations, view planes and ground footprint, and the integer projections and depth factors.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"

#include "engine/display/difonts.h"
#include "engine/display/display.h"
#include "engine/display/dilod.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grfont.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// The one camera that the functions here share. The setters store a value and set dirty; the
// matrices, planes, footprint and depth terms follow in di3Dengi_beginFrame. A projection made
// between a setter and the next frame start still uses the old view, so set first, then begin the
// frame, then project or clip.
Camera3D g_cam;
uint8_t g_3dMode;

// A font and the depth from which di3Dengi_getLabelFont picks it. Entries run from the largest
// font to the smallest, with growing depths.
struct LabelFont {
    int32_t depth;
    GraphFont *font;
};
LabelFont g_fonts[DI3D_LABEL_FONTS];
int g_fontCount;

void resetAll()
{
    // Clearing the width matters: di3Dengi_set3DMode takes width 0 as "not set up" and runs
    // di3Dengi_init, which brings the defaults back.
    g_cam = {};
    g_3dMode = 0;
    g_fontCount = 0;
}
FW_RESET(resetAll, FWRESET_GUIDANCE);

// Rounds to the nearest integer, halves away from zero. NaN becomes 0 and values out of range stop
// at the int32 limits; a plain cast could come out with the wrong sign.
int32_t roundi(double v)
{
    if (!(v == v)) return 0;
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::llround(v));
}

// No range check: the callers pass unit-sized factors and plane offsets. An offset of 18000000
// times 2^28 is about 4.8e15, well inside 64 bits.
int64_t round64(double v) { return static_cast<int64_t>(std::llround(v)); }

// NaN gives the lower limit, so a bad angle cannot get into the camera and spread through its
// matrices.
double clampd(double v, double lo, double hi)
{
    if (!(v == v)) return lo; // NaN
    return v < lo ? lo : v > hi ? hi : v;
}

// Falls back to 320 x 240 when the platform reports no size; the frame rebuild divides by the
// width.
void screenSize(int *w, int *h)
{
    os_getScreenSize(w, h);
    if (*w <= 0) *w = 320;
    if (*h <= 0) *h = 240;
}

// The world-space plane of a camera-space one, normalised; the offset through the camera.
void transformPlane(Camera3D *c, int i, const double cam[3])
{
    const double *v = c->viewPlanes[i];
    double n[3];
    // The plane's value at a world point p is v . (R (p - cam)), which equals (R^T v) . (p - cam).
    // The world normal is thus the transposed rotation applied to v. The longitude scale inside R
    // changes its length, hence the normalising below.
    for (int k = 0; k < 3; k++) n[k] = v[0] * c->rotation[0][k] + v[1] * c->rotation[1][k] + v[2] * c->rotation[2][k];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double inv = len > 0 ? 1.0 / len : 0.0;
    for (int k = 0; k < 3; k++) c->worldPlanes[i][k] = n[k] * inv;
    c->worldPlanes[i][3] =
        -(c->worldPlanes[i][0] * cam[0] + c->worldPlanes[i][1] * cam[1] + c->worldPlanes[i][2] * cam[2]);
    // Two fixed-point copies: 28 fraction bits for absolute world coordinates, 10 for
    // camera-relative ones. A component of 1.0 is 2^28 here, and (2^28 + 2^17) >> 18 = 1024 in the
    // ground form.
    for (int k = 0; k < 4; k++) c->worldPlanes64[i][k] = round64(c->worldPlanes[i][k] * 268435456.0);
    for (int k = 0; k < 3; k++)
        c->groundPlanes[i][k] = static_cast<int32_t>((c->worldPlanes64[i][k] + (1 << 17)) >> 18);
    // The ground form is relative to the camera and a plane through the camera has no offset
    // there. The planes that lie at a distance get theirs from setPlaneOffset afterwards.
    c->groundPlanes[i][3] = 0;
}

// Multiplies by the inverse rotation, whose columns are the world directions of up, right and
// depth, and adds the camera position.
void cameraToWorldD(const Camera3D *c, double up, double right, double depth, double out[3])
{
    const double cam[3] = {double(c->cameraX), double(c->cameraY), double(c->cameraZ)};
    for (int k = 0; k < 3; k++)
        out[k] = cam[k] + c->inverse[k][0] * up + c->inverse[k][1] * right + c->inverse[k][2] * depth;
}

// Moves a plane along the view axis so that it passes through the point at the given distance. It
// reads the normal, so transformPlane must have run for this plane first.
void setPlaneOffset(Camera3D *c, int i, double distance)
{
    double p[3];
    cameraToWorldD(c, 0, 0, distance, p);
    const double *n = c->worldPlanes[i];
    double d = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
    c->worldPlanes[i][3] = d;
    c->worldPlanes64[i][3] = round64(d * 268435456.0);
    // Worked out from the difference to the camera, not from d, to keep the number small. On the
    // equator the near plane at 25 gives rel = -25 and an offset of -25600; a point at depth 30
    // then has 30 * 1024 - 25600 = 5120, positive and so inside.
    double rel = -(n[0] * (p[0] - c->cameraX) + n[1] * (p[1] - c->cameraY) + n[2] * (p[2] - c->cameraZ));
    c->groundPlanes[i][3] = roundi(rel * 1024.0);
}

// Ground (z = 0) intersection of two world planes.
WorldPoint groundCorner(const Camera3D *c, int a, int b)
{
    const double *p = c->worldPlanes[a], *q = c->worldPlanes[b];
    // With z = 0 each plane is a line p0 x + p1 y + p3 = 0, and the two are solved by Cramer's
    // rule. Parallel lines have no crossing; the camera's own position stands in for it.
    double det = p[0] * q[1] - p[1] * q[0];
    if (std::fabs(det) < 1e-12) return {c->cameraX, c->cameraY};
    double x = (-p[3] * q[1] + q[3] * p[1]) / det;
    double y = (-p[0] * q[3] + q[0] * p[3]) / det;
    return {roundi(x), roundi(y)};
}

// Gives the new distance, height and longitude scale to the level-of-detail code and keeps the
// resulting level, which di3Dengi_beginFrame compares on frames where the camera did not move.
void updateLod(Camera3D *c)
{
    LevelOfDetail *lod = dilod_get();
    LodCamera lc = {c->distance, c->cameraZ, c->lonScaleInv};
    dilod_updateThresholds(lod, &lc);
    c->lodLevel = dilod_getLevel(lod);
}

// Bits dropped from the products before the division. All three terms lose the same number, so the
// ratio stays the same apart from rounding; low cameras, with small depths, keep more bits.
int32_t shiftFor(int32_t cameraZ) { return cameraZ <= 512 ? 6 : cameraZ > 2048 ? 13 : 11; }

// The products are 64-bit: within the usual 2^19 of the camera they equal the 32-bit forms,
// and wide fields of view or far footprints cannot overflow them.
ScreenPoint divide(int64_t u, int64_t r, int64_t d)
{
    const Camera3D &c = g_cam;
    int s = shiftFor(c.cameraZ);
    u >>= s;
    r >>= s;
    d >>= s;
    if (d <= 0) d = 1; // callers clip to the near plane first; never divide by zero
    // Example: height 200 shifts by 6. A point 100 right at depth 400 has r = 102400 and d =
    // 409600, so 1600 and 6400 after the shift. With focal length 160, q = 5242880 / 6400 = 819
    // and (1600 * 819) >> 15 = 39, where the exact result is 40.
    int64_t q = c.focalShifted / d;
    auto sat = [](int64_t v) {
        return static_cast<int32_t>(v > (1 << 30) ? (1 << 30) : v < -(1 << 30) ? -(1 << 30) : v);
    };
    return {sat(c.screenCentreX + ((r * q) >> 15)), sat(c.screenCentreY + ((u * q) >> 15))};
}

// Takes off the 10 fraction bits of the rotation; far depths saturate instead of wrapping round to
// negative.
int32_t depthOf(int64_t d)
{
    d >>= 10;
    return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : d);
}

} // namespace

Camera3D *di3Dengi_getCamera() { return &g_cam; }
ClipPlaneList *di3Dengi_getFootprintPlanes() { return &g_cam.footprintPlanes; }

int di3Dengi_init()
{
    int w, h;
    screenSize(&w, &h);
    Camera3D &c = g_cam;
    c = {};
    c.left = 0;
    // Screen y grows upwards with 0 at the top row, so a height of 240 runs from -239 to 0. The
    // projections rely on this when they add the up term to screenCentreY.
    c.bottom = 1 - h;
    c.right = w - 1;
    c.top = 0;
    c.width = w;
    c.height = h;
    c.screenCentreX = (c.left + c.right) / 2;
    c.screenCentreY = (c.top + c.bottom) / 2;
    c.heading = 0;
    c.halfFovH = 45 * kDeg;
    c.tilt = 54 * kDeg;
    c.distance = 250;
    // Only inputs are set here; the derived fields stay zero until the first di3Dengi_beginFrame
    // in 3D mode sees this flag.
    c.dirty = 1;
    c.lodLevel = INT32_MIN;
    c.footprintPlanes = {{DI3D_LEFT, DI3D_RIGHT, DI3D_FAR, DI3D_BOTTOM, DI3D_END}};
    return 1;
}

void di3Dengi_reset() { resetAll(); }

void di3Dengi_set3DMode(uint8_t on)
{
    // The camera is set up on first use only, so switching to 2D and back keeps tilt, heading,
    // centre and distance.
    if (on && g_cam.width == 0) di3Dengi_init();
    g_3dMode = on ? 1 : 0;
    // The global view dispatches to the camera too: the name placement and the screens use it.
    Viewport *view = display_getViewport();
    view->is3D = g_3dMode;
    view->camera = g_3dMode ? &g_cam : nullptr;
    view->clipSet = g_3dMode ? &g_cam.footprintPlanes : nullptr;
}

int di3Dengi_is3DMode() { return g_3dMode; }

void di3Dengi_setTiltAngle(double degrees)
{
    // Tilt 0 looks straight down. The upper limit keeps the cosine well above zero, and the frame
    // rebuild divides by it for axisDistance.
    double t = clampd(degrees, 0, 65) * kDeg;
    if (t != g_cam.tilt) {
        g_cam.tilt = t;
        g_cam.dirty = 1;
    }
}

double di3Dengi_getTiltAngle() { return g_cam.tilt / kDeg; }

void di3Dengi_setHeading(int32_t heading)
{
    // A full turn is 3600000 units. The remainder of a negative number is negative in C++, so a
    // turn is added: -900000 becomes 2700000, which is 270 degrees.
    int64_t h = int64_t(heading) % 3600000;
    if (h < 0) h += 3600000;
    double r = double(h) * kPi / 1800000.0;
    if (r != g_cam.heading) {
        g_cam.heading = r;
        g_cam.dirty = 1;
    }
}

int di3Dengi_getHeadingAngle()
{
    // Radians to 256 steps a turn, cut off rather than rounded: 100 degrees is 71.1 and returns
    // 71.
    return static_cast<int>(static_cast<unsigned>(g_cam.heading * 180 * 256 / (360 * kPi)) & 255);
}

void di3Dengi_setCentre(int32_t latitude, int32_t longitude)
{
    // Latitude is in 1/100000 degree, so the limit is 80 degrees. Nearer the poles the cosine that
    // the rebuild divides longitudes by would become very small.
    if (latitude > 8000000) latitude = 8000000;
    if (latitude < -8000000) latitude = -8000000;
    if (latitude != g_cam.centreY || longitude != g_cam.centreX) {
        g_cam.centreY = latitude;
        g_cam.centreX = longitude;
        g_cam.dirty = 1;
    }
}

void di3Dengi_setCameraDistance(int32_t distance)
{
    // The limits also keep the camera height positive, together with the tilt limit; the far plane
    // and the depth factors are derived from that height.
    if (distance <= 70) distance = 70;
    if (distance >= 20000) distance = 20000;
    if (distance != g_cam.distance) {
        g_cam.distance = distance;
        g_cam.dirty = 1;
    }
}

int32_t di3Dengi_getCameraDistance() { return g_cam.distance; }

void di3Dengi_setFieldOfView(double degrees)
{
    // Half the field of view stays within 1..89 degrees: tan() must stay finite and positive.
    double h = clampd(degrees, 1, 89) * kDeg;
    if (h != g_cam.halfFovH) {
        g_cam.halfFovH = h;
        g_cam.dirty = 1;
    }
}

void di3Dengi_setScreenRect(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    int w, h;
    screenSize(&w, &h);
    if (left < 0) left = 0;
    if (right > w - 1) right = w - 1;
    if (top > 0) top = 0;
    if (bottom < 1 - h) bottom = 1 - h;
    // An inverted or empty rectangle would give a zero or negative width: keep one pixel.
    if (left > w - 1) left = w - 1;
    // The order matters: left is brought onto the screen first, then right is raised to it. On a
    // 320 wide screen 400..500 becomes 319..319, one column. Top and bottom follow the same
    // pattern.
    if (right < left) right = left;
    if (top < 1 - h) top = 1 - h;
    if (bottom > top) bottom = top;
    Camera3D &c = g_cam;
    c.left = left;
    c.bottom = bottom;
    c.right = right;
    c.top = top;
    c.width = right - left + 1;
    c.height = top - bottom + 1;
    c.screenCentreX = (left + right) / 2;
    c.screenCentreY = (top + bottom) / 2;
    c.dirty = 1;
}

void di3Dengi_beginFrame()
{
    if (!g_3dMode) return;
    Camera3D &c = g_cam;
    // The camera has not moved, but the level of detail may have changed elsewhere; then its
    // thresholds are renewed and the rest of the frame data is kept.
    if (!c.dirty) {
        if (dilod_getLevel(dilod_get()) != c.lodLevel) updateLod(&c);
        return;
    }
    c.dirty = 0;
    double st = std::sin(c.tilt), ct = std::cos(c.tilt);
    double sh = std::sin(c.heading), ch = std::cos(c.heading);
    // Cosine of the centre's latitude: a degree of longitude is shorter than one of latitude by
    // this factor. It is used as a divisor below, hence the floor.
    double cp = std::cos(c.centreY * kPi / 18000000.0);
    if (cp < 1e-6) cp = 1e-6;

    // The vertical angle follows from the horizontal one and the shape of the view: 45 degrees at
    // 320 x 240 gives atan(0.75), about 36.9 degrees.
    c.halfFovV = std::atan(std::tan(c.halfFovH) * c.height / c.width);
    // The centre is seen at this angle from straight down, which is less than the tilt, so it
    // appears below the middle of the view and more of the road ahead is shown. With tilt 54 and
    // distance 250, b is about 35.6 degrees and the height 203.
    double b = c.tilt - 0.5 * c.halfFovV;
    c.cameraZ = roundi(c.distance * std::cos(b));
    c.cameraX = roundi(c.centreX - c.distance * std::sin(b) * sh / cp);
    c.cameraY = roundi(c.centreY - c.distance * std::sin(b) * ch);

    double m = c.cameraZ < 100   ? 0.12
               : c.cameraZ < 200 ? 0.05
               : c.cameraZ < 400 ? 0.01
               : c.cameraZ < 800 ? 0.005
                                 : 0.001;
    c.margin = m;
    c.focal = (c.width / 2) / std::tan(c.halfFovH);
    c.focalInt = roundi(c.focal);
    c.focalShifted = c.focalInt << 15;

    // The rows are up, right and depth, the columns world x, y and z. The x column carries cp to
    // turn longitude into length, and the inverse divides by it. Entry [1][2] is zero, which lets
    // the projections leave out that product.
    const double rot[3][3] = {{ct * sh * cp, ct * ch, st}, {ch * cp, -sh, 0}, {st * sh * cp, st * ch, -ct}};
    const double inv[3][3] = {{ct * sh / cp, ch / cp, st * sh / cp}, {ct * ch, -sh, st * ch}, {st, 0, -ct}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) {
            c.rotation[i][k] = rot[i][k];
            c.inverse[i][k] = inv[i][k];
            c.rotation64[i][k] = round64(rot[i][k] * 536870912.0);
            c.rotation10[i][k] = static_cast<int32_t>((c.rotation64[i][k] + (1 << 18)) >> 19);
            c.inverse10[i][k] = roundi(inv[i][k] * 1024.0);
        }

    c.nearDistance = 25;
    c.farDistance = 9 * c.cameraZ;
    int32_t nearFar = c.farDistance < 600 ? c.farDistance : 600;
    // The side planes open a little wider than the true view, so that things at the edge are not
    // cut too early; the margin is larger for low cameras.
    double a = c.halfFovV + m, bb = c.halfFovH + 2 * m;
    // Normals in camera axes (up, right, depth), positive on the inner side. transformPlane does
    // not read the fourth column; setPlaneOffset places the near and far planes below.
    const double planes[DI3D_PLANES][4] = {{0, std::cos(bb), std::sin(bb), 0},
                                           {0, -std::cos(bb), std::sin(bb), 0},
                                           {std::cos(a), 0, std::sin(a), 0},
                                           {-std::cos(a), 0, std::sin(a), 0},
                                           {0, 0, 1, -25},
                                           {0, 0, -1, double(c.farDistance)},
                                           {0, 0, -1, double(nearFar)}};
    for (int i = 0; i < DI3D_PLANES; i++)
        for (int k = 0; k < 4; k++) c.viewPlanes[i][k] = planes[i][k];
    const double cam[3] = {double(c.cameraX), double(c.cameraY), double(c.cameraZ)};
    static const int kOrder[DI3D_PLANES] = {3, 2, 1, 0, 4, 5, 6};
    for (int i : kOrder) transformPlane(&c, i, cam);
    setPlaneOffset(&c, DI3D_NEAR, 25);
    setPlaneOffset(&c, DI3D_FAR, c.farDistance);
    setPlaneOffset(&c, DI3D_NEAR_FAR, nearFar);

    // Ground points lie at -cameraZ relative to the camera. These products, and the plane offsets
    // below, take in that constant once so that each ground point needs x and y alone.
    c.upGroundTerm = c.cameraZ * c.rotation10[0][2];
    c.depthGroundTerm = c.cameraZ * c.rotation10[2][2];
    for (int i = 0; i < DI3D_PLANES; i++) c.groundOffsets[i] = c.groundPlanes[i][3] - c.cameraZ * c.groundPlanes[i][2];

    WorldPoint corners[4];
    corners[0] = groundCorner(&c, DI3D_RIGHT, DI3D_BOTTOM);
    corners[1] = groundCorner(&c, DI3D_LEFT, DI3D_BOTTOM);
    double ratio = c.cameraZ * std::cos(a) / c.farDistance;
    // The top edge of the view meets the ground before the far plane when tilt plus its half angle
    // stays below acos(ratio). With the 320 x 240 defaults ratio is about 0.088, so the limit is
    // 84.9 - 37.4 = 47.5 degrees; a tilt of 54 is past it and the far plane closes the footprint.
    if (std::acos(clampd(ratio, -1, 1)) - c.halfFovV - m > c.tilt) {
        c.farBounded = 0;
        corners[2] = groundCorner(&c, DI3D_LEFT, DI3D_TOP);
        corners[3] = groundCorner(&c, DI3D_RIGHT, DI3D_TOP);
        c.footprintPlanes = {{DI3D_LEFT, DI3D_RIGHT, DI3D_TOP, DI3D_BOTTOM, DI3D_END}};
    } else {
        c.farBounded = 1;
        // Angle from straight down to the line where the far plane meets the ground; looking
        // straight down there is no such line.
        c.farEdgeAngle = st > 0 ? std::atan(((c.farDistance - c.cameraZ * ct) / st) / c.cameraZ) : 0;
        corners[2] = groundCorner(&c, DI3D_LEFT, DI3D_FAR);
        corners[3] = groundCorner(&c, DI3D_RIGHT, DI3D_FAR);
        c.footprintPlanes = {{DI3D_LEFT, DI3D_RIGHT, DI3D_FAR, DI3D_BOTTOM, DI3D_END}};
    }
    c.footprintBounds = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int i = 1; i < 4; i++) gerect_extend(&c.footprintBounds, corners[i].x, corners[i].y);
    const Rect &f = c.footprintBounds;
    c.footprintBoundsRel = {f.left - c.cameraX, f.bottom - c.cameraY, f.right - c.cameraX, f.top - c.cameraY};
    c.viewBounds = f;
    // Raised objects between the camera and the footprint can be in view too, so the box test uses
    // this larger rectangle.
    gerect_extend(&c.viewBounds, c.cameraX, c.cameraY);

    // Angle from straight down to the nearest visible ground, zero when the point under the camera
    // is in view. At the defaults it is 17.1 degrees: maxDepthFactor is 122 of 128 and
    // nearestDistance 212 for height 203.
    double cn = std::cos(c.tilt - c.halfFovV > 0 ? c.tilt - c.halfFovV : 0);
    c.maxDepthFactor = static_cast<int32_t>(cn * 128);
    c.nearestDistance = roundi(c.cameraZ / cn);
    c.axisDistance = roundi(c.cameraZ / ct);

    // Latitude in 256 steps a turn: 5000000 (50 degrees) gives 13888 * 256 / 100000 = 35. The mask
    // wraps southern latitudes into 0..255.
    int angle = ((c.centreY / 360) * 256 / 100000) & 255;
    c.lonScale = imath_cos(angle) >> 4;
    c.lonScaleInv = c.lonScale != 0 ? 32768 / c.lonScale : 32768;

    // The store keeps depths in 12 bits: shift them so that the far plane fits.
    c.depthShift = 0;
    while ((c.farDistance >> c.depthShift) > 4095) c.depthShift++;

    // Must stay last: it passes on distance, cameraZ and lonScaleInv, and the last two have just
    // been worked out.
    updateLod(&c);
}

const Rect *di3Dengi_getVisibleRect() { return &g_cam.footprintBounds; }

void di3Dengi_getCameraPosition(const Camera3D *camera, int32_t *x, int32_t *y, int32_t *z)
{
    const Camera3D *c = camera ? camera : &g_cam;
    *x = c->cameraX;
    *y = c->cameraY;
    *z = c->cameraZ;
}

// Takes coordinates relative to the camera, z included; di3Dengi_projectVertex is the form for
// world coordinates.
ScreenPoint di3Dengi_projectPoint3D(int32_t x, int32_t y, int32_t z)
{
    const int32_t(*r)[3] = g_cam.rotation10;
    int64_t u = int64_t(r[0][0]) * x + int64_t(r[0][1]) * y + int64_t(r[0][2]) * z;
    int64_t rr = int64_t(r[1][0]) * x + int64_t(r[1][1]) * y;
    int64_t d = int64_t(r[2][0]) * x + int64_t(r[2][1]) * y + int64_t(r[2][2]) * z;
    return divide(u, rr, d);
}

void di3Dengi_projectVertexInPlace(Vertex3D *v)
{
    const int32_t(*r)[3] = g_cam.rotation10;
    // Depth is taken before the vertex is overwritten. On return x and y are screen coordinates
    // and z is the depth.
    int64_t d = int64_t(r[2][0]) * v->x + int64_t(r[2][1]) * v->y + int64_t(r[2][2]) * v->z;
    ScreenPoint s = di3Dengi_projectPoint3D(v->x, v->y, v->z);
    v->x = s.x;
    v->y = s.y;
    v->z = depthOf(d);
}

void di3Dengi_projectVertex(int32_t *sx, int32_t *sy, int32_t x, int32_t y, int32_t z)
{
    ScreenPoint s = di3Dengi_projectPoint3D(x - g_cam.cameraX, y - g_cam.cameraY, z - g_cam.cameraZ);
    *sx = s.x;
    *sy = s.y;
}

ScreenPoint di3Dengi_projectGroundPointDepth(int32_t x, int32_t y, int32_t *depth)
{
    const int32_t(*r)[3] = g_cam.rotation10;
    int64_t d = int64_t(x) * r[2][0] + int64_t(y) * r[2][1] - g_cam.depthGroundTerm;
    int64_t u = int64_t(x) * r[0][0] + int64_t(y) * r[0][1] - g_cam.upGroundTerm;
    int64_t rr = int64_t(x) * r[1][0] + int64_t(y) * r[1][1];
    if (depth) *depth = depthOf(d);
    return divide(u, rr, d);
}

ScreenPoint di3Dengi_projectGroundPoint(int32_t x, int32_t y)
{
    return di3Dengi_projectGroundPointDepth(x, y, nullptr);
}

void di3Dengi_projectWorldPoint(int32_t *sx, int32_t *sy, int32_t x, int32_t y)
{
    const Camera3D &c = g_cam;
    int64_t p[3] = {int64_t(x) - c.cameraX, int64_t(y) - c.cameraY, -int64_t(c.cameraZ)};
    int64_t s[3];
    for (int i = 0; i < 3; i++)
        s[i] = c.rotation64[i][0] * p[0] + c.rotation64[i][1] * p[1] + c.rotation64[i][2] * p[2];
    // A point level with the camera plane has no projection and gets the view centre. Negative
    // depths are divided as they are, which mirrors the point, so clip to the view first.
    if (s[2] == 0) {
        *sx = c.screenCentreX;
        *sy = c.screenCentreY;
        return;
    }
    // The products exceed 64 bits for far points; 128-bit keeps them exact.
    __int128 qx = (__int128(s[1]) * c.focalInt) / s[2], qy = (__int128(s[0]) * c.focalInt) / s[2];
    auto sat = [](__int128 v) {
        return v > (1 << 30) ? int32_t(1 << 30) : v < -(1 << 30) ? -int32_t(1 << 30) : int32_t(v);
    };
    *sx = c.screenCentreX + sat(qx);
    *sy = c.screenCentreY + sat(qy);
}

void di3Dengi_worldToScreen(int32_t *sx, int32_t *sy, int32_t x, int32_t y)
{
    di3Dengi_projectWorldPoint(sx, sy, x, y);
}

WorldPoint di3Dengi_screenToGround(int32_t sx, int32_t sy)
{
    const Camera3D &c = g_cam;
    int32_t ray[3] = {sy - c.screenCentreY, sx - c.screenCentreX, c.focalInt};
    int32_t dir[3];
    // Turns the pixel's ray (up, right, depth) into a world direction, keeping 2 of the 10
    // fraction bits; t below cancels the scale.
    for (int k = 0; k < 2; k++)
        dir[k] = (c.inverse10[k][0] * ray[0] + c.inverse10[k][1] * ray[1] + c.inverse10[k][2] * ray[2] + 128) >> 8;
    dir[2] = (c.inverse10[2][0] * ray[0] + c.inverse10[2][2] * ray[2] + 128) >> 8;
    if (dir[2] == 0) return {INT32_MAX, INT32_MAX};
    // A ray that goes down has a negative dir[2], so t is negative and the subtraction moves
    // forwards. Looking straight down from 200 with focal length 160, a pixel 80 to the right has
    // dir 320 and -640; t is -0.5 in 20 bits and the point is -320 * -0.5 = 160 in scaled steps.
    int64_t t = (int64_t(c.cameraZ) << 20) / dir[2];
    return {static_cast<int32_t>(c.cameraX - ((dir[0] * t + (1 << 19)) >> 20)),
            static_cast<int32_t>(c.cameraY - ((dir[1] * t + (1 << 19)) >> 20))};
}

void di3Dengi_screenToWorld(int32_t *x, int32_t *y, int32_t sx, int32_t sy)
{
    WorldPoint p = di3Dengi_screenToGround(sx, sy);
    *x = p.x;
    *y = p.y;
}

WorldPoint di3Dengi_cameraToWorld(int32_t up, int32_t right, int32_t depth)
{
    double p[3];
    cameraToWorldD(&g_cam, up, right, depth, p);
    return {roundi(p[0]), roundi(p[1])};
}

int32_t di3Dengi_getGroundDepthRel(int32_t x, int32_t y)
{
    const int32_t(*r)[3] = g_cam.rotation10;
    return depthOf(int64_t(x) * r[2][0] + int64_t(y) * r[2][1] - g_cam.depthGroundTerm);
}

int32_t di3Dengi_getGroundDepth(int32_t x, int32_t y)
{
    auto rel = [](int64_t v) {
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    return di3Dengi_getGroundDepthRel(rel(int64_t(x) - g_cam.cameraX), rel(int64_t(y) - g_cam.cameraY));
}

int32_t di3Dengi_getScreenPointDepth(int32_t sx, int32_t sy)
{
    WorldPoint p = di3Dengi_screenToGround(sx, sy);
    // A level ray returns this marker instead of a ground point; it is passed on as the greatest
    // depth.
    if (p.x == INT32_MAX) return INT32_MAX;
    return di3Dengi_getGroundDepth(p.x, p.y);
}

int32_t di3Dengi_getDepthFactorRel(int32_t x, int32_t y, int32_t *distance, int32_t *factor)
{
    const Camera3D &c = g_cam;
    // Distance is the larger of the two axis differences, not the true length, and is at least the
    // camera height. Negating in 64 bits also covers INT32_MIN.
    int64_t ax = x < 0 ? -int64_t(x) : x, ay = y < 0 ? -int64_t(y) : y;
    int64_t b = ax > ay ? ax : ay;
    if (b < c.cameraZ) b = c.cameraZ;
    if (b <= 0) b = 1;
    int64_t dist = b > c.nearestDistance ? b : c.nearestDistance;
    // Scale with 128 as full size: at height 203 a point 406 away gets 203 * 128 / 406 = 64, half
    // size. Past 128 times the height it would reach 0 and is held at 1.
    int64_t f = (int64_t(c.cameraZ) << 7) / b;
    if (f > c.maxDepthFactor) f = c.maxDepthFactor;
    if (f <= 0) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 5, "depthFactor=%d", static_cast<int>(f));
        f = 1;
    }
    if (distance) *distance = static_cast<int32_t>(dist > INT32_MAX ? INT32_MAX : dist);
    if (factor) *factor = static_cast<int32_t>(f);
    return static_cast<int32_t>(f);
}

int32_t di3Dengi_getDepthFactor(int32_t x, int32_t y, int32_t *distance, int32_t *factor)
{
    return di3Dengi_getDepthFactorRel(x - g_cam.cameraX, y - g_cam.cameraY, distance, factor);
}

int32_t di3Dengi_getRectDepthFactorRel(const Rect *r, int32_t *distance, int32_t *factor)
{
    const Camera3D &c = g_cam;
    if (r->left <= 0 && 0 <= r->right) {
        if (distance) *distance = c.cameraZ;
        if (factor) *factor = c.maxDepthFactor > 0 ? c.maxDepthFactor : 1;
        return c.maxDepthFactor > 0 ? c.maxDepthFactor : 1;
    }
    // The camera is at 0, so this picks the edge nearest to it on each axis, or 0 for y when the
    // rectangle spans it.
    int32_t x = r->left > 0 ? r->left : r->right;
    int32_t y = r->bottom > 0 ? r->bottom : r->top < 0 ? r->top : 0;
    return di3Dengi_getDepthFactorRel(x, y, distance, factor);
}

int32_t di3Dengi_getRectDepthFactor(const Rect *r, int32_t *distance, int32_t *factor)
{
    const Camera3D &c = g_cam;
    // 64-bit differences: a world-wide rectangle must not wrap round to a near one.
    auto rel = [](int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    Rect q = {rel(int64_t(r->left) - c.cameraX), rel(int64_t(r->bottom) - c.cameraY),
              rel(int64_t(r->right) - c.cameraX), rel(int64_t(r->top) - c.cameraY)};
    return di3Dengi_getRectDepthFactorRel(&q, distance, factor);
}

int32_t di3Dengi_getRectDistance(const Rect *rel)
{
    // Distance from 0 to the interval, 0 when it lies inside. A rectangle 300..500 by -50..50 has
    // gaps 300 and 0, so the distance is 300 unless the camera height or nearestDistance is
    // larger.
    auto gap = [](int64_t lo, int64_t hi) -> int64_t { return lo > 0 ? lo : hi < 0 ? -hi : 0; };
    int64_t dx = gap(rel->left, rel->right), dy = gap(rel->bottom, rel->top);
    int64_t d = dx > dy ? dx : dy;
    if (d < g_cam.cameraZ) d = g_cam.cameraZ;
    if (d < g_cam.nearestDistance) d = g_cam.nearestDistance;
    return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : d);
}

void di3Dengi_initLabelFonts()
{
    g_fontCount = 0;
    GraphFont *source = difonts_getFont(7);
    if (source == nullptr) return;
    for (GraphFont *f = graph_nextFont(source, 1, 0, 1, 1); f != nullptr && g_fontCount < DI3D_LABEL_FONTS;
         f = graph_nextFont(nullptr, 1, 0, 1, 1))
        if (f->pointSize > 4) g_fonts[g_fontCount++] = {0, f};
    // Insertion sort, largest point size first; the thresholds given out below depend on this
    // order.
    for (int i = 1; i < g_fontCount; i++)
        for (int k = i; k > 0 && g_fonts[k].font->pointSize > g_fonts[k - 1].font->pointSize; k--) {
            LabelFont t = g_fonts[k];
            g_fonts[k] = g_fonts[k - 1];
            g_fonts[k - 1] = t;
        }
    // The thresholds double: 50, 100, 200 and so on.
    for (int i = 0; i < g_fontCount; i++) g_fonts[i].depth = 50 << i;
}

int di3Dengi_getLabelFontCount() { return g_fontCount; }

GraphFont *di3Dengi_getLabelFont(int32_t depth)
{
    // No font of the family above 4 points: slot 7's own font rather than none.
    if (g_fontCount == 0) return difonts_getFont(7);
    // Searches from the smallest font down to the first threshold reached: with three fonts, depth
    // 150 gets the second. Anything nearer than 100 gets the largest.
    for (int i = g_fontCount - 1; i >= 1; i--)
        if (g_fonts[i].depth <= depth) return g_fonts[i].font;
    return g_fonts[0].font;
}
