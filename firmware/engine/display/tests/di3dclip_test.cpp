// Tests of the 3D culling and clipping: random rings with holes cut to the ground footprint
// against Boost.Geometry's intersection, every output point inside every plane, the segment
// and rectangle tests, the point limit (holes counted) and the raised-polygon cut with u, v.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"
#include "engine/display/dipolygon.h"
#include "platform/host/headless/unitfixture.h"
#include "cliporacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Sets up a 3D camera, reads back the planes and ground bounds the engine derived from it, and
// feeds the clipper shapes placed by those bounds. Most shapes are relative to the camera; its
// position is added where a world form is called. Results are checked by point count, by plane
// value and, for random rings, by area against a separate calculation in doubles. The camera is
// shared engine state, so a test that changes the view does so before it reads bounds or planes. A
// null polygon means that nothing was kept: the input lay outside, had too few points or made too
// many.
constexpr double kPi = 3.14159265358979323846;

// Each test starts from tilt 54, heading 0 and distance 250; one that needs another camera calls
// view again.
class Clip3DTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        di3Dengi_init();
        di3Dengi_set3DMode(1);
        view(54, 0, 250);
    }
    // Puts a whole camera in place: the setters come first and beginFrame last, so that planes and
    // bounds read afterwards belong to these values. The heading is given in degrees and passed on
    // in ten-thousandths, so 125 becomes 1250000.
    void view(double tilt, double heading, int32_t distance)
    {
        di3Dengi_setTiltAngle(tilt);
        di3Dengi_setHeading(static_cast<int32_t>(heading * 10000));
        di3Dengi_setCameraDistance(distance);
        di3Dengi_setCentre(4373000, 742000);
        di3Dengi_beginFrame();
    }
    const Camera3D &cam() { return *di3Dengi_getCamera(); }
    const ClipPlaneList &footprint() { return cam().footprintPlanes; }

    // The footprint's corners: neighbouring plane lines meet there, in doubles.
    void footprintCorners(OraclePoint (&corners)[4])
    {
        const ClipPlaneList &l = footprint();
        // The plane list holds left, right, far, bottom, but left and right share no corner of the
        // view. In the order left, far, right, bottom two successive entries are neighbours, the
        // last one wrapping to the first, and each pair gives one corner.
        int order[4] = {l.planes[0], l.planes[2], l.planes[1], l.planes[3]}; // left, far, right, bottom
        for (int i = 0; i < 4; i++) {
            int a = order[i], b = order[(i + 1) % 4];
            const int32_t *pa = cam().groundPlanes[a], *pb = cam().groundPlanes[b];
            double a1 = pa[0], b1 = pa[1], c1 = cam().groundOffsets[a];
            double a2 = pb[0], b2 = pb[1], c2 = cam().groundOffsets[b];
            // Cramer's rule for a1*x + b1*y + c1 = 0 and its partner. For x = 3 (1, 0, -3) and y =
            // 5 (0, 1, -5) det is 1 and the corner comes out as (3, 5). Parallel lines would make
            // det 0, so the pairs must be real neighbours.
            double det = a1 * b2 - a2 * b1;
            corners[i] = {(-c1 * b2 + c2 * b1) / det, (-a1 * c2 + a2 * c1) / det};
        }
    }
};

// A star-shaped ring around (cx, cy): simple by construction.
void starRing(std::mt19937 &rng, double cx, double cy, double rMin, double rMax, int n, std::vector<WorldPoint> *out)
{
    // The angle grows in equal steps and just the radius is random, so the ring runs anticlockwise
    // and does not cross itself. Points are appended; out is not cleared.
    std::uniform_real_distribution<double> radius(rMin, rMax);
    for (int i = 0; i < n; i++) {
        double a = 2 * kPi * i / n, r = radius(rng);
        out->push_back({int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))});
    }
}

double ringArea(const WorldPoint *p, int n, double *perimeter)
{
    // Shoelace sum, the modulo joining the last point to the first. The absolute value makes the
    // result independent of winding. The length is added to *perimeter, so the caller starts it at
    // 0 and can total several rings. A square of side 10 gives a = 200 or -200, returns 100 and
    // adds 40.
    double a = 0;
    for (int i = 0; i < n; i++) {
        const WorldPoint &u = p[i], &v = p[(i + 1) % n];
        a += double(u.x) * v.y - double(v.x) * u.y;
        *perimeter += std::hypot(double(v.x) - u.x, double(v.y) - u.y);
    }
    return std::fabs(a) / 2;
}

OracleRing toOracle(const std::vector<WorldPoint> &ring)
{
    // The ring is handed over open, without its first point repeated at the end.
    OracleRing r;
    for (const WorldPoint &q : ring) r.push_back({double(q.x), double(q.y)});
    return r;
}

TEST_F(Clip3DTest, RandomRingsWithHolesMatchBoostIntersection)
{
    // The fixed seed lets a failing case, named by its tilt and case number, be run again with the
    // same rings.
    std::mt19937 rng(2024);
    struct View {
        double tilt, heading;
        int32_t distance;
    } views[] = {{54, 0, 250}, {0, 0, 600}, {30, 125, 1000}, {65, 300, 3000}};
    int compared = 0;
    for (const View &v : views) {
        view(v.tilt, v.heading, v.distance);
        OraclePoint fp[4];
        // The corners must be taken after view, since they come from the camera of the current
        // frame.
        footprintCorners(fp);
        const Rect &f = cam().footprintBoundsRel;
        double span = std::fmax(f.right - f.left, f.top - f.bottom);
        // Centres may lie up to a quarter of the span outside the bounds, so that uncut, cut and
        // wholly outside rings can all turn up.
        std::uniform_real_distribution<double> px(f.left - span / 4, f.right + span / 4),
            py(f.bottom - span / 4, f.top + span / 4);
        for (int k = 0; k < 60; k++) {
            double cx = px(rng), cy = py(rng), r = span * std::uniform_real_distribution<double>(0.1, 0.8)(rng);
            std::vector<WorldPoint> outer;
            // Cases with no hole, one hole and two holes take turns.
            std::vector<std::vector<WorldPoint>> holes(k % 3);
            starRing(rng, cx, cy, 0.6 * r, r, 8 + k % 40, &outer);
            std::vector<WorldPoint> all = outer;
            std::vector<int16_t> starts;
            for (size_t h = 0; h < holes.size(); h++) {
                // Holes in separate sectors of the inner disc so that they never overlap.
                double a = 2 * kPi * h / holes.size() + 0.3;
                // A hole reaches at most 0.3 r + 0.2 r = 0.5 r from the centre. The outer ring has
                // at least eight corners at 0.6 r or more, so its edges stay beyond about 0.6 r *
                // cos(22.5 degrees) = 0.55 r, and the hole is inside whatever radii are drawn.
                starRing(rng, cx + 0.3 * r * std::cos(a), cy + 0.3 * r * std::sin(a), 0.05 * r, 0.2 * r, 5 + k % 7,
                         &holes[h]);
                starts.push_back(int16_t(all.size()));
                all.insert(all.end(), holes[h].begin(), holes[h].end());
            }
            // The closing entry ends the last hole, so that hole h spans starts[h] to starts[h +
            // 1]. For k = 2 there are 10 outer points and two holes of 7, which makes starts 10,
            // 17, 24.
            starts.push_back(int16_t(all.size()));
            DisplayPolygon poly{};
            // The pointers are taken once the vectors have stopped growing; a later insert could
            // move their storage.
            poly.points = all.data();
            poly.count = int16_t(outer.size());
            poly.holeCount = int16_t(holes.size());
            poly.holeStarts = starts.data();

            std::vector<OracleRing> oracleHoles;
            for (const std::vector<WorldPoint> &h : holes) oracleHoles.push_back(toOracle(h));
            double want = clipOracle_intersectionArea(toOracle(outer), oracleHoles, fp);
            DisplayPolygon *got = di3Dengi_clipPolygon2D(&poly, &footprint());
            // Null is accepted just where the expected area is under 1% of the span squared: a
            // sliver may vanish, a clearly visible ring may not.
            if (got == nullptr) {
                EXPECT_LT(want, 0.01 * span * span) << "dropped a visible polygon";
                continue;
            }
            // perimeter is declared first because ringArea adds to it. The holes' areas are then
            // taken off while their lengths are added, since hole edges contribute to the error as
            // well.
            double perimeter = 0, area = ringArea(got->points, got->count, &perimeter);
            for (int h = 0; h < got->holeCount; h++)
                area -=
                    ringArea(got->points + got->holeStarts[h], got->holeStarts[h + 1] - got->holeStarts[h], &perimeter);
            // A point that is half a unit off in both x and y has moved by about 0.71. The area
            // error grows with the length of the boundary, hence 0.75 per unit of perimeter, with
            // 2 more for tiny rings.
            EXPECT_NEAR(area, want, 0.75 * perimeter + 2) << "view " << v.tilt << " case " << k;
            // Every point is inside every plane, up to the rounding of a coordinate.
            int end = got->holeCount ? got->holeStarts[got->holeCount] : got->count;
            // With holes, the closing entry of holeStarts is the total, so one loop covers outer
            // and hole points. Plane values count 1024 to a unit of distance, as the segment test
            // also assumes, so -1500 allows about 1.5 units outside.
            for (int i = 0; i < end; i++)
                for (int p = 0; p < 4; p++)
                    EXPECT_GE(di3Dengi_groundPlaneValueRel(footprint().planes[p], got->points[i].x, got->points[i].y),
                              -1500)
                        << "point " << i << " plane " << int(footprint().planes[p]);
            compared++;
        }
    }
    // Null results are skipped above, so without this check the test could pass with nearly all of
    // its 240 cases dropped.
    EXPECT_GT(compared, 100);
}

TEST_F(Clip3DTest, SimpleShapes)
{
    // A triangle with one corner beyond the left plane becomes a quadrilateral.
    const Rect &f = cam().footprintBoundsRel;
    int32_t midY = (f.bottom + f.top) / 2;
    WorldPoint tri[3] = {{0, midY - 100}, {0, midY + 100}, {f.left - 2000, midY}};
    // DI3D_END closes a plane list, so a test can cut with a single plane. The cut takes away the
    // one outside corner and puts a crossing on each of its two edges: 3 - 1 + 2 = 4 points.
    ClipPlaneList left = {{DI3D_LEFT, DI3D_END}};
    DisplayPolygon poly{};
    poly.points = tri;
    poly.count = 3;
    DisplayPolygon *got = di3Dengi_clipPolygon2D(&poly, &left);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->count, 4);
    // Fewer than three points, or a ring wholly outside: nothing.
    poly.count = 2;
    EXPECT_EQ(di3Dengi_clipPolygon2D(&poly, &left), nullptr);
    WorldPoint outside[3] = {{f.left - 5000, midY}, {f.left - 4000, midY + 10}, {f.left - 4500, midY - 10}};
    poly.points = outside;
    poly.count = 3;
    EXPECT_EQ(di3Dengi_clipPolygon2D(&poly, &footprint()), nullptr);

    // A hole cut down to nothing disappears, the outer ring stays.
    std::vector<WorldPoint> pts = {{-100, midY - 100}, {100, midY - 100}, {100, midY + 100}, {-100, midY + 100}};
    WorldPoint farHole[3] = {{f.left - 900, midY}, {f.left - 800, midY + 10}, {f.left - 850, midY - 10}};
    pts.insert(pts.end(), farHole, farHole + 3);
    // The hole starts right behind the four outer points, and 7 closes it. It lies 800 or more
    // beyond the left bound, so the cut leaves nothing of it, while the square around x = 0 is
    // untouched.
    int16_t starts[2] = {4, 7};
    poly.points = pts.data();
    poly.count = 4;
    poly.holeCount = 1;
    poly.holeStarts = starts;
    got = di3Dengi_clipPolygon2D(&poly, &left);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->count, 4);
    EXPECT_EQ(got->holeCount, 0);
}

TEST_F(Clip3DTest, SegmentsAndRectangles)
{
    const Rect &f = cam().footprintBoundsRel;
    int32_t midY = (f.bottom + f.top) / 2;
    // Both ends beyond the left plane, though the segment crosses the bottom one: rejected.
    WorldPoint a = {f.left - 3000, f.bottom - 500}, b = {f.left - 2000, midY};
    // Both ends outside one and the same plane settle the matter: no part of the segment can be in
    // view. The cut reports this with 0.
    EXPECT_EQ(di3Dengi_isSegmentVisibleRel(a, b, &footprint()), 0);
    EXPECT_EQ(di3Dengi_clipSegmentRel(&a, &b), 0);
    // Through the view: cut onto the planes, both ends inside.
    a = {0, f.bottom - 3000};
    b = {0, f.top + 3000};
    ASSERT_EQ(di3Dengi_clipSegmentRel(&a, &b), 1);
    // The cut has replaced a and b in place, so these are the new ends, tested against the four
    // planes.
    for (int p = 0; p < 4; p++) {
        EXPECT_GE(di3Dengi_groundPlaneValueRel(footprint().planes[p], a.x, a.y), -1500);
        EXPECT_GE(di3Dengi_groundPlaneValueRel(footprint().planes[p], b.x, b.y), -1500);
    }
    // The cut keeps the direction: a is still the lower end.
    EXPECT_GT(b.y, a.y);
    // The 64-bit world form agrees, within the 32-bit form's 1/128 of the segment.
    const Camera3D &c = cam();
    // This form takes world coordinates, so the camera position is added to the same segment here
    // and taken off again in the comparison.
    WorldPoint wa = {c.cameraX, c.cameraY + f.bottom - 3000}, wb = {c.cameraX, c.cameraY + f.top + 3000};
    ASSERT_EQ(di3Dengi_clipSegment64(&wa, &wb), 1);
    // The segment is 6000 longer than the footprint is deep. A step of a 7-bit fraction is 1/128
    // of that length, and 2 more units allow for rounding.
    double step = (f.top - f.bottom + 6000) / 128.0 + 2;
    EXPECT_NEAR(wa.y - c.cameraY, a.y, step);
    EXPECT_NEAR(wb.y - c.cameraY, b.y, step);
    // planes[2] is the far plane, on which the upper end must now lie: its value is near 0, and
    // dividing by 1024 turns it into units.
    EXPECT_NEAR(di3Dengi_groundPlaneValueRel(footprint().planes[2], wb.x - c.cameraX, wb.y - c.cameraY) / 1024.0, 0, 2);

    // Clip planes: none needed inside, the full list around the footprint or beyond 32 bits.
    ClipPlaneList buf;
    // A rectangle of 10 by 10 in the middle of the view, given as left, bottom, right, top. Null
    // then tells the caller that it can draw without a cut.
    Rect inside = {-5, (f.bottom + f.top) / 2 - 5, 5, (f.bottom + f.top) / 2 + 5};
    EXPECT_EQ(di3Dengi_getClipPlanesRel(&inside, &buf), nullptr);
    EXPECT_EQ(di3Dengi_isRectVisibleRel(&inside), 1);
    Rect around = {f.left - 10, f.bottom - 10, f.right + 10, f.top + 10};
    ClipPlaneList *all = di3Dengi_getClipPlanesRel(&around, &buf);
    ASSERT_NE(all, nullptr);
    // Five entries are compared: the four planes and the end mark behind them.
    for (int i = 0; i < 5; i++) EXPECT_EQ(all->planes[i], footprint().planes[i]);
    Rect huge = {-600000, 0, 10, 10};
    ASSERT_NE(di3Dengi_getClipPlanesRel(&huge, &buf), nullptr);
    EXPECT_EQ(buf.planes[4], DI3D_END);
    Rect behind = {-50, f.bottom - 5000, 50, f.bottom - 4000};
    EXPECT_EQ(di3Dengi_isRectVisibleRel(&behind), 0);
    Rect world = {c.cameraX + inside.left, c.cameraY + inside.bottom, c.cameraX + inside.right, c.cameraY + inside.top};
    EXPECT_EQ(di3Dengi_isRectVisible(&world), 1);
    // A box is left, bottom, right, top and then its low and high z. The second box has the same
    // outline but lies 100000 up, so height alone decides the different answer.
    int32_t box[6] = {world.left, world.bottom, world.right, world.top, 0, 20};
    EXPECT_EQ(di3Dengi_isBoxVisible(box), 1);
    int32_t above[6] = {world.left, world.bottom, world.right, world.top, 100000, 100020};
    EXPECT_EQ(di3Dengi_isBoxVisible(above), 0);
}

TEST_F(Clip3DTest, FarGroundOfHighCamerasDoesNotOverflow)
{
    // Plane values above 2^25: the product with 128 needs 64 bits.
    view(20, 0, 20000);
    const Rect &f = cam().footprintBoundsRel;
    WorldPoint a = {0, (f.bottom + f.top) / 2}, b = {f.right + 400000, (f.bottom + f.top) / 2};
    // Guards the test's premise: 2^25 times 2^7 is 2^32, past a signed 32-bit integer. Without it
    // another camera could let the test pass on small values that fit anyway.
    ASSERT_GT(std::abs(int64_t(di3Dengi_groundPlaneValueRel(DI3D_RIGHT, b.x, b.y))), int64_t(1) << 25);
    ClipPlaneList right = {{DI3D_RIGHT, DI3D_END}};
    ASSERT_EQ(di3Dengi_clipSegmentPlanesRel(&a, &b, &right), 1);
    // Onto the plane within the 7-bit fraction's step of the segment's length.
    double step = (f.right + 400000) / 128.0 + 2;
    EXPECT_NEAR(di3Dengi_groundPlaneValueRel(DI3D_RIGHT, b.x, b.y) / 1024.0, 0, step);
    // b must end between a and the plane, within one step; a wrapped product would give a wrong
    // fraction and put it elsewhere.
    EXPECT_GT(b.x, 0);
    EXPECT_LE(b.x, f.right + step);
}

TEST_F(Clip3DTest, PointLimitCountsHoles)
{
    const Rect &f = cam().footprintBoundsRel;
    int32_t cy = (f.bottom + f.top) / 2, r = (f.top - f.bottom) / 4;
    // A comb across the left plane: every tooth adds two intersections.
    const int32_t *lp = cam().groundPlanes[DI3D_LEFT];
    // The left plane's line solved for x, -(b*y + c) / a. The line may slant, so the teeth have to
    // find it anew at each height to straddle it.
    auto leftX = [&](int32_t y) { return int32_t(-(double(lp[1]) * y + cam().groundOffsets[DI3D_LEFT]) / lp[0]); };
    auto comb = [&](int teeth, std::vector<WorldPoint> *pts) {
        // A tooth is one point 60 inside the line and one 60 outside. The cut swaps the outside
        // point for two crossings, so a tooth leaves 3 points. With the two corners on the right,
        // 300 teeth go in as 602 points and come out as 902.
        for (int i = 0; i < teeth; i++) {
            int32_t y = cy - r + 2 * i * r / teeth;
            pts->push_back({leftX(y) + 60, y});
            pts->push_back({leftX(y + r / teeth) - 60, y + r / teeth});
        }
        pts->push_back({r, cy + r});
        pts->push_back({r, cy - r});
    };
    // 902 points fit, and so do 952 with the small hole, while 400 teeth make 1202 and the large
    // hole makes 1102. The cases with 300 teeth share one outer ring, so their different outcomes
    // show that hole points count towards the limit.
    struct {
        const char *name;
        int teeth;
        int holePoints;
        bool kept;
    } cases[] = {
        {"300 teeth", 300, 0, true},
        {"400 teeth overflow", 400, 0, false},
        {"300 teeth and a 200-point hole", 300, 200, false},
        {"300 teeth and a 50-point hole", 300, 50, true},
    };
    ClipPlaneList left = {{DI3D_LEFT, DI3D_END}};
    for (auto &c : cases) {
        std::vector<WorldPoint> pts;
        comb(c.teeth, &pts);
        // The hole begins where the comb ends; its closing entry is filled in once its points are
        // appended. Without a hole both entries are equal and holeCount is 0.
        int16_t starts[2] = {int16_t(pts.size()), 0};
        for (int i = 0; i < c.holePoints; i++) {
            double a = -2 * kPi * i / c.holePoints;
            pts.push_back({int32_t(r / 8 * std::cos(a)), int32_t(cy + r / 8 * std::sin(a))});
        }
        starts[1] = int16_t(pts.size());
        DisplayPolygon poly{};
        poly.points = pts.data();
        poly.count = starts[0];
        poly.holeCount = c.holePoints ? 1 : 0;
        poly.holeStarts = starts;
        // The count runs on from call to call, so the difference is checked: a polygon dropped for
        // its size adds exactly 1.
        int32_t before = di3Dengi_getClipDiscards();
        DisplayPolygon *got = di3Dengi_clipPolygon2D(&poly, &left);
        EXPECT_EQ(got != nullptr, c.kept) << c.name;
        EXPECT_EQ(di3Dengi_getClipDiscards() - before, c.kept ? 0 : 1) << c.name;
        if (got) { EXPECT_LE((got->holeCount ? got->holeStarts[got->holeCount] : got->count), DI3D_CLIP_POINTS); }
    }
}

TEST_F(Clip3DTest, RaisedPolygonsCarryTextureCoordinates)
{
    // A wall from behind the camera to ahead of it: the near plane cuts it, u follows x.
    const Camera3D &c = cam();
    // Heights are relative to the camera, so the ground lies at -cameraZ and the top of the wall
    // 20 above it.
    int32_t z0 = -c.cameraZ, z1 = -c.cameraZ + 20;
    Vertex3D wall[4] = {{0, -400, z0}, {0, 600, z0}, {0, 600, z1}, {0, -400, z1}};
    // These are u, v pairs with 12 fraction bits. 1000 texels run along 1000 units of y, so a cut
    // at y = 100 must give u = 500 * 4096; 32 texels over a height of 20 make v 16 halfway up.
    int32_t uv[8] = {0, 0, 1000 * 4096, 0, 1000 * 4096, 32 * 4096, 0, 32 * 4096};
    Polygon3D p{};
    p.kind = 2;
    p.count = 4;
    p.vertices = wall;
    p.uv = uv;
    Polygon3D *got = di3Dengi_clipPolygon3D(&p, &DI3D_SOLID_PLANES);
    ASSERT_NE(got, nullptr);
    ASSERT_GE(got->count, 4);
    for (int i = 0; i < got->count; i++) {
        const Vertex3D &v = got->vertices[i];
        for (int k = 0; k < 6; k++)
            EXPECT_GE(di3Dengi_planeValueRel(DI3D_SOLID_PLANES.planes[k], v.x, v.y, v.z), -1500) << i;
        // u runs with y along the wall: (y + 400) texels' worth, v with height.
        EXPECT_NEAR(got->uv[2 * i] / 4096.0, v.y + 400, 1.0) << i;
        EXPECT_NEAR(got->uv[2 * i + 1] / 4096.0, (v.z - z0) * 32.0 / 20, 1.0) << i;
    }
    // A wall wholly behind the camera is gone.
    Vertex3D behind[4] = {{0, -900, z0}, {0, -600, z0}, {0, -600, z1}, {0, -900, z1}};
    p.vertices = behind;
    EXPECT_EQ(di3Dengi_clipPolygon3D(&p, &DI3D_SOLID_PLANES), nullptr);
    p.count = 2;
    EXPECT_EQ(di3Dengi_clipPolygon3D(&p, &DI3D_SOLID_PLANES), nullptr);
}

// A ring inside every plane comes out point for point as it went in (the cut skips a plane
// that keeps it whole), on the ground and raised with its texture coordinates, from a triangle
// up to the clipper's room; one crossing a plane is still cut.
TEST_F(Clip3DTest, RingsInsideEveryPlaneComeOutAsTheyWentIn)
{
    const Rect &f = cam().footprintBoundsRel;
    const int32_t cx = (f.left + f.right) / 2, cy = (f.bottom + f.top) / 2, r = (f.top - f.bottom) / 8;
    const Camera3D &c = cam();
    const int32_t z0 = -c.cameraZ, z1 = -c.cameraZ + 20;
    // The inside rings have a radius of an eighth of the footprint's depth around its middle. The
    // last has six times the depth, so the planes must cut it; its raised ring is the same size as
    // the others' and is not checked.
    struct Case {
        const char *name;
        int points;
        int32_t radius;
        bool inside;
    } cases[] = {
        {"triangle", 3, r, true},
        {"octagon", 8, r, true},
        {"ring at the room's limit less one", DI3D_CLIP_POINTS - 1, r, true},
        {"ring across the footprint", 12, 6 * (f.top - f.bottom), false},
    };
    for (const Case &k : cases) {
        std::vector<WorldPoint> ring;
        std::vector<Vertex3D> raised;
        std::vector<int32_t> uv;
        for (int i = 0; i < k.points; i++) {
            const double a = -2 * kPi * i / k.points;
            const WorldPoint p = {cx + int32_t(k.radius * std::cos(a)), cy + int32_t(k.radius * std::sin(a))};
            ring.push_back(p);
            // Raised, a little ahead of the camera (the solid planes end not far beyond it).
            raised.push_back({int32_t(150 * std::cos(a)), 350 + int32_t(150 * std::sin(a)), i % 2 ? z1 : z0});
            // u differs from vertex to vertex, so a ring that came out shifted or reversed would
            // show even where rounded positions coincide. v alternates between 0 and 32 texels
            // along with the height.
            uv.push_back(i * 4096);
            uv.push_back((i % 2) * 32 * 4096);
        }
        DisplayPolygon poly{};
        poly.points = ring.data();
        poly.count = int16_t(k.points);
        DisplayPolygon *flat = di3Dengi_clipPolygon2D(&poly, &footprint());
        ASSERT_NE(flat, nullptr) << k.name;
        Polygon3D p3{};
        p3.kind = 2;
        p3.count = int16_t(k.points);
        p3.vertices = raised.data();
        p3.uv = uv.data();
        Polygon3D *up = di3Dengi_clipPolygon3D(&p3, &DI3D_SOLID_PLANES);
        // The flat result is first read here, after the raised cut has run, so the two cuts must
        // not overwrite each other's results.
        if (!k.inside) {
            EXPECT_NE(flat->count, k.points) << k.name << ": a ring across the footprint left uncut";
            continue;
        }
        ASSERT_EQ(flat->count, k.points) << k.name;
        EXPECT_EQ(flat->holeCount, 0) << k.name;
        for (int i = 0; i < k.points; i++) {
            EXPECT_EQ(flat->points[i].x, ring[i].x) << k.name << " point " << i;
            EXPECT_EQ(flat->points[i].y, ring[i].y) << k.name << " point " << i;
        }
        ASSERT_NE(up, nullptr) << k.name;
        // Asserted rather than expected, because the loop indexes the result by the input's count.
        ASSERT_EQ(up->count, k.points) << k.name;
        for (int i = 0; i < k.points; i++) {
            EXPECT_EQ(up->vertices[i].x, raised[i].x) << k.name << " vertex " << i;
            EXPECT_EQ(up->vertices[i].y, raised[i].y) << k.name << " vertex " << i;
            EXPECT_EQ(up->vertices[i].z, raised[i].z) << k.name << " vertex " << i;
            EXPECT_EQ(up->uv[2 * i], uv[2 * i]) << k.name << " u " << i;
            EXPECT_EQ(up->uv[2 * i + 1], uv[2 * i + 1]) << k.name << " v " << i;
        }
    }
}

} // namespace
