// Tests of point chains: bounds across the seam and poles, centroids, point-in-polygon independent
// of the first vertex, point-on-polyline, heights and caches, and chain lists weighted by area.
#include "OrbPointStore.h"

#include <gtest/gtest.h>

namespace {
// Takes pairs as longitude, then latitude, in degrees. Without a target the caller owns the new
// chain; with one, the points are appended to it and the same pointer comes back, so its owner
// stays responsible.
TPointStore *Chain(std::initializer_list<std::pair<Extended, Extended>> degrees, TPointStore *into = nullptr)
{
    TPointStore *c = into ? into : new TPointStore;
    for (const auto &[lon, lat] : degrees)
        c->Add(DegreesToPoint(lon, lat));
    return c;
}

int32_t U(Extended degrees) { return DegreesToOrbUnits(degrees); }
} // namespace

TEST(PointStore, BoundsFollowTheSeamAndThePoles)
{
    // Bounds are left, bottom, width and height, with the width counted eastwards from the left
    // edge. From 170 E to 170 W that is 190 - 170 = 20 degrees, not 340. A ring round a pole takes
    // a full-width box from -971999999 to +971999999, while its latitudes stay those of its
    // points: 80 to 82 gives a height of 2.
    const struct {
        const char *name;
        std::initializer_list<std::pair<Extended, Extended>> pts;
        TOrbRect bounds;
    } cases[] = {
        {"plain", {{10, 5}, {20, -5}, {15, 10}}, {U(10), U(-5), U(10), U(15)}},
        {"170 E to 170 W and back", {{170, 0}, {-170, 0}}, {U(170), 0, U(20), 0}},
        {"Fiji", {{177, -16}, {-179.5L, -16}, {-179.5L, -19}, {177, -19}}, {U(177), U(-19), U(3.5L), U(3)}},
        {"eastern tip of Russia", {{170, 70}, {179.9L, 71}, {-175, 67}, {-170, 66}, {-175, 64}, {175, 62}},
         {U(170), U(62), U(20), U(9)}},
        {"round the north pole", {{-150, 80}, {-30, 82}, {90, 81}}, {-971999999, U(80), 1943999998, U(2)}},
        {"round the south pole", {{10, -70}, {130, -72}, {-110, -75}}, {-971999999, U(-75), 1943999998, U(5)}},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TPointStore> s(Chain(c.pts));
        EXPECT_EQ(s->GetBounds(), c.bounds) << c.name;
    }
    EXPECT_EQ(TPointStore().GetBounds(), TOrbRect{});
    // Latitudes of a damaged record from one end of the 32-bit range to the other: the height
    // wraps as the stored sums do, without overflowing.
    TPointStore far;
    far.Add({0, -1990967296, 0});
    far.Add({10, 1272150000, 0});
    // The true height is 1272150000 + 1990967296 = 3263117296, above the 32-bit maximum, so it
    // wraps to -1031850000. The expected value is worked out in 64 bits so that the test itself
    // does not overflow.
    EXPECT_EQ(far.GetBounds(), (TOrbRect{0, -1990967296, 10, int32_t(int64_t(1272150000) + 1990967296 - 4294967296ll)}));
}

TEST(PointStore, CentroidsOfSquaresTheSeamAndAPole)
{
    Extended area = 0;
    std::unique_ptr<TPointStore> square(Chain({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(square->GetCentroid(area), DegreesToPoint(5, 5));
    // The expected area is the flat product of the two sides, with no narrowing of the upper edge
    // towards the pole.
    EXPECT_NEAR(double(area), double(OrbAngleOf(U(10)) * OrbAngleOf(U(10))), 1e-12);

    std::unique_ptr<TPointStore> fiji(Chain({{178, -16}, {-178, -16}, {-178, -20}, {178, -20}}));
    const TOrbPoint c = fiji->GetCentroid(area);
    // The centre lies on the seam, where +180 and -180 are the same meridian, so only the size of
    // the longitude is compared. A plain mean of 178 and -178 would give 0, on the far side of the
    // globe.
    EXPECT_NEAR(std::abs(c.Longitude), OrbHalfCircle, 2);
    EXPECT_NEAR(c.Latitude, U(-18), 2);

    std::unique_ptr<TPointStore> tip(Chain({{176, 64}, {-176, 64}, {-176, 68}, {176, 68}}));
    EXPECT_NEAR(std::abs(tip->GetCentroid(area).Longitude), OrbHalfCircle, 2);

    // a ring round the north pole has its centre at the pole, not at (0, 0)
    std::unique_ptr<TPointStore> cap(new TPointStore);
    for (int lon = -180; lon < 180; lon += 30)
        cap->Add(DegreesToPoint(lon, 80));
    // Only the latitude is checked, since longitude means nothing at the pole.
    EXPECT_GT(cap->GetCentroid(area).Latitude, U(89.99L));

    std::unique_ptr<TPointStore> two(Chain({{0, 0}, {-3, 5}}));
    // Two points enclose no area, so the centroid is their midpoint, 1.5 W 2.5 N, and the area
    // comes back as 0.
    EXPECT_EQ(two->GetCentroid(area), (TOrbPoint{U(-3) / 2, U(5) / 2, 0}));
    EXPECT_EQ(area, 0);
}

TEST(PointStore, PointInPolygonAcrossTheSeamDoesNotDependOnTheFirstVertex)
{
    // From a vertex exactly on the prime meridian east across 180 to 170 W.
    const std::vector<std::pair<Extended, Extended>> ring = {{0, -10}, {0, 10}, {120, 10}, {-170, 10}, {-170, -10}, {120, -10}};
    // Points of eastern longitude are asked with part 2 and those of western longitude with part
    // 1, because the ring lies on both sides of the seam. The two misses lie one degree above and
    // below its edges at 10 and -10.
    const struct { Extended lon, lat; int part; bool in; } cases[] = {
        {50, 0, 2, true},         {179.999L, 5, 2, true}, {0.001L, 0, 2, true},   {130, 11, 2, false},
        {-179.999L, 5, 1, true},  {-175, -9, 1, true},    {-171, 0, 1, true},     {-175, -11, 1, false},
    };
    // Each of the six vertices takes its turn as the start, with the index wrapping round: from
    // vertex 4 the third point added is (4 + 2) % 6 = 0. The closed shape is the same each time,
    // so the answers must be too.
    for (size_t first = 0; first < ring.size(); ++first) {
        TPointStore s;
        for (size_t k = 0; k < ring.size(); ++k)
            s.Add(DegreesToPoint(ring[(first + k) % ring.size()].first, ring[(first + k) % ring.size()].second));
        // 170 W is 190 degrees east of the prime meridian, hence the width.
        EXPECT_EQ(s.GetBounds(), (TOrbRect{0, U(-10), U(190), U(20)}));
        for (const auto &c : cases)
            EXPECT_EQ(s.PointInPolygon(U(c.lon), U(c.lat), c.part), c.in)
                << "first " << first << " at " << double(c.lon) << "," << double(c.lat);
    }
    // plain polygons beside the prime meridian use the whole polygon
    std::unique_ptr<TPointStore> tri(Chain({{-10, 0}, {-10, 10}, {0, 5}}));
    EXPECT_TRUE(tri->PointInPolygon(U(-5), U(5), 3));
    EXPECT_FALSE(tri->PointInPolygon(U(5), U(5), 3));
}

TEST(PointStore, PointOnPolylineAndTheFlatTests)
{
    std::unique_ptr<TPointStore> line(Chain({{0, 0}, {10, 0}, {10, 10}}));
    // The last argument is the tolerance in orb units: 100 units off the line passes within 200,
    // and a whole degree off fails below.
    EXPECT_TRUE(line->PointOnPolyline(U(5), 100, 200));
    EXPECT_TRUE(line->PointOnPolyline(U(10) + 50, U(5), 100));
    EXPECT_FALSE(line->PointOnPolyline(U(5), U(1), 200));
    // With no segments even a wide tolerance finds nothing.
    EXPECT_FALSE(TPointStore().PointOnPolyline(0, 0, 1000));
}

TEST(PointStore, HeightsCachesAndCopies)
{
    TPointStore s;
    s.Add({1, 2, 3});
    EXPECT_EQ(s.GetPoint(0), (TOrbPoint{1, 2, 0})); // no heights kept
    // Heights are kept from here on, so point 0 has to be set again to get one.
    s.SetStoreHeight(true);
    s.SetPoint(0, {1, 2, 3});
    s.Add({4, 5, 6});
    EXPECT_EQ(s.GetPoint(1), (TOrbPoint{4, 5, 6}));
    // A point takes 12 bytes with its height and 8 without, as the sums further down show.
    EXPECT_EQ(s.MemorySize() - int64_t(sizeof(TPointStore)), 2 * 12);
    // Cloned before the move, so that the unmoved copy proves it shares no points with the
    // original.
    std::unique_ptr<TPointStore> copy(s.Clone());
    s.Translate(10, 20, 30);
    EXPECT_EQ(s.GetPoint(1), (TOrbPoint{14, 25, 36}));
    EXPECT_EQ(copy->GetPoint(1), (TOrbPoint{4, 5, 6}));
    s.SetStoreHeight(false);
    // The height had reached 3 + 30 = 33; switching heights off discards it.
    EXPECT_EQ(s.GetPoint(0), (TOrbPoint{11, 22, 0}));
    EXPECT_THROW(s.GetPoint(2), EOrbException);
    EXPECT_THROW(s.SetPoint(-1, {}), EOrbException);

    TOrbCartesianPoints kept = s.GetCartesianPoints(true);
    TOrbCartesianPoints again = s.GetCartesianPoints(true);
    EXPECT_EQ(kept, again); // the cache is handed out again
    // Two points of 8 bytes plus a kept cache of two cartesian points of 12 bytes each.
    EXPECT_EQ(s.MemorySize() - int64_t(sizeof(TPointStore)), 2 * 8 + 2 * 12);
    // Saved now because SetPoint below replaces point 0, after which its old Z could no longer be
    // worked out from the chain.
    const int32_t z0 = PointToCartesian(s.GetPoint(0)).Z;
    EXPECT_EQ((*kept)[0].Z, z0);
    s.SetPoint(0, DegreesToPoint(90, 0)); // drops the cache; the copy handed out stays whole
    EXPECT_EQ(s.MemorySize() - int64_t(sizeof(TPointStore)), 2 * 8);
    EXPECT_EQ((*kept)[0].Z, z0);
    TOrbCartesianPoints fresh = s.GetCartesianPoints(false);
    EXPECT_NE(fresh, kept);
    // 90 E on the equator lies on the X axis, so X is the whole radius.
    EXPECT_EQ((*fresh)[0].X, OrbEarthRadius);
    s.Delete(0);
    s.Delete(5); // out of range: nothing
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(s.GetPoint(0), (TOrbPoint{14, 25, 0}));
    EXPECT_THROW(s.SetCount(-1), EOrbException);
}

TEST(ChainStore, GrowsOwnsAndUnitesItsChains)
{
    TChainStore chains;
    chains.SetStoreHeight(true);
    // Asking for chain 2 of an empty list makes chains 0 to 2, and they take over the list's
    // height setting.
    TPointStore *c2 = chains.GetChain(2);
    EXPECT_EQ(chains.GetCount(), 3);
    EXPECT_TRUE(c2->StoreHeight());
    Chain({{170, 0}, {175, 5}}, chains.GetChain(0));
    Chain({{-175, -5}, {-170, 0}}, chains.GetChain(1));
    // The union crosses the seam even though neither chain does: 170 E to 170 W is 20 degrees
    // wide, and -5 to 5 is 10 high.
    EXPECT_EQ(chains.GetBounds(), (TOrbRect{U(170), U(-5), U(20), U(10)}));

    std::unique_ptr<TChainStore> copy(chains.Clone());
    chains.SetCount(1);
    EXPECT_EQ(chains.GetCount(), 1);
    // The copy still has chain 1 after the original has dropped it, so the chains themselves were
    // cloned.
    EXPECT_EQ(copy->GetChain(1)->GetPoint(1), DegreesToPoint(-170, 0));
    // The list takes ownership of the chain passed in; nothing here deletes it.
    chains.SetChain(0, Chain({{0, 0}}));
    EXPECT_EQ(chains.GetChain(0)->GetCount(), 1);
    EXPECT_EQ(TChainStore().GetBounds(), TOrbRect{});
}

TEST(ChainStore, CentroidWeighsChainsByArea)
{
    TChainStore chains;
    Chain({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, chains.GetChain(0));     // area 4 round (1, 1)
    Chain({{10, 0}, {16, 0}, {16, 6}, {10, 6}}, chains.GetChain(1)); // area 36 round (13, 3)
    const TOrbPoint c = chains.GetCentroid();
    // (4 + 468) / 40 = 11.8 and (4 + 108) / 40 = 2.8, where an unweighted mean of the two centres
    // would give 7 and 2. The margin of 2 units leaves room for rounding.
    EXPECT_NEAR(c.Longitude, U((1 * 4 + 13 * 36) / 40.0L), 2);
    EXPECT_NEAR(c.Latitude, U((1 * 4 + 3 * 36) / 40.0L), 2);

    // lines enclose nothing: their plain mean instead of a division by zero
    TChainStore lines;
    Chain({{0, 0}, {2, 0}}, lines.GetChain(0));
    Chain({{10, 0}, {12, 0}}, lines.GetChain(1));
    // The longitudes 0, 2, 10 and 12 average to 6.
    EXPECT_EQ(lines.GetCentroid(), DegreesToPoint(6, 0));
}
