// mapview on the demo unit's Monaco card: Port Hercule in the water colour, a street along it
// and the quarter around it named, and the zoom levels of the map screen.
#include "mapview.h"

#include "apps/mapformat.h"
#include "engine/display/diline.h"
#include "engine/display/diname.h"
#include "engine/display/dipoly.h"
#include "engine/display/disettlement.h"
#include "engine/display/display.h"
#include "engine/display/distats.h"
#include "engine/display/diviewport.h"
#include "engine/display/dicolour.h"
#include "engine/graphics/grmain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr int32_t kHarbourX = 742480, kHarbourY = 4373480; // the middle of Port Hercule

mapview::Options monaco(int depth)
{
    mapview::Options o;
    o.card = KX_DEMO_CARD;
    o.at = true;
    o.lon = kHarbourX;
    o.lat = kHarbourY;
    o.scale = 1000;
    o.depth = depth;
    return o;
}

std::set<std::string> placedRoadNames()
{
    const DisplayNameSet *n = didisplaynameset_get();
    const RoadNamePosSet &p = n->positions[n->current];
    std::set<std::string> out;
    for (int i = 0; i < p.count; i++) out.insert(p.pool + p.entries[i].name);
    return out;
}

std::set<std::string> placedSettlements()
{
    const SettlementNameSet *s = disettlementnameset_get();
    std::set<std::string> out;
    for (int k = 0; k < s->placedCount; k++) out.insert(disettlementnameset_name(s, s->placed[k]));
    return out;
}

TEST(MonacoView, TheHarbourIsWaterAndItsStreetAndQuarterAreNamed)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        mapview::Picture picture;
        std::string error;
        ASSERT_TRUE(mapview::render(monaco(depth), &picture, &error)) << error;
        const int water = dicolour_getPolyClassColour(2)->colour;
        int32_t sx, sy;
        // A few metres off the centre: the car stands on the centre itself.
        display_worldToScreen(&sx, &sy, kHarbourX + 60, kHarbourY - 40);
        EXPECT_EQ(picture.pixel(sx, -sy), water);
        std::string names;
        for (const std::string &n : placedRoadNames()) names += "[" + n + "]";
        // Names are held as the map stores them, the street's kind after the '$'.
        EXPECT_EQ(placedRoadNames().count("ALBERT 1ER$BOULEVARD"), 1u) << names;
        EXPECT_EQ(placedSettlements().count("LA CONDAMINE"), 1u);
    }
}

// The crowded streets of Monaco: whatever the view, the placed labels (road names, shields and
// settlement names) stay clear of each other and of the bottom 20 rows, at most ten road labels.
TEST(MonacoView, CrowdedLabelsNeverOverlap)
{
    const int32_t centres[][2] = {{kHarbourX, kHarbourY}, {742300, 4373200}, {741800, 4373000}, {743000, 4374000}};
    int placed = 0;
    for (const auto &c : centres)
        for (uint32_t scale : {300u, 600u, 1000u, 2000u, 4000u})
            for (int heading : {0, 45}) {
                SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " at " << scale << " m, heading " << heading);
                mapview::Options o = monaco(16);
                o.lon = c[0];
                o.lat = c[1];
                o.scale = scale;
                o.heading = heading;
                mapview::Picture picture;
                std::string error;
                ASSERT_TRUE(mapview::render(o, &picture, &error)) << error;
                const LabelLineStore *store = diline_get();
                const int boxes = diline_getBoxCount(store);
                placed += boxes;
                EXPECT_LE(int(placedRoadNames().size()), 10);
                for (int i = 0; i < boxes; i++) {
                    DisplayLine a;
                    diline_getBox(store, i, &a);
                    EXPECT_TRUE(didisplayline_isOnScreen(&a)) << "box " << i << " reaches the bottom rows or the edge";
                    for (int j = i + 1; j < boxes; j++) {
                        DisplayLine b;
                        diline_getBox(store, j, &b);
                        const bool apart = std::max(a.x0, a.x1) < std::min(b.x0, b.x1) ||
                                           std::max(b.x0, b.x1) < std::min(a.x0, a.x1) ||
                                           std::max(a.y0, a.y1) < std::min(b.y0, b.y1) ||
                                           std::max(b.y0, b.y1) < std::min(a.y0, a.y1);
                        EXPECT_TRUE(apart) << "boxes " << i << " and " << j;
                    }
                }
            }
    EXPECT_GT(placed, 5 * 40) << "crowded views place many labels";
}

// Looking north from the sea off Monaco in 3D, the far town lies outside the flat view's
// rectangle of the scale: its roads are still drawn, found from the ground the camera sees.
TEST(MonacoView, FarRoadsOfThe3DViewAreDrawn)
{
    mapview::Options o = monaco(16);
    o.lon = 742000;
    o.lat = 4355000;
    o.heading = 0;
    o.zoom = 8;
    o.threeD = true;
    mapview::Picture picture;
    std::string error;
    ASSERT_TRUE(mapview::render(o, &picture, &error)) << error;
    const Rect flat = display_getViewport()->visible;
    const Rect *ground = diviewport_getVisibleRect(display_getViewport());
    ASSERT_LT(flat.top, 4370000);     // the flat rectangle ends over the sea
    ASSERT_GT(ground->top, 4374000);  // the ground seen reaches past the harbour
    EXPECT_GT(distats_counters.segmentsDrawn, 20);
}

TEST(MonacoView, AZoomLevelSetsTheScaleAndIn3DTheCameraDistance)
{
    for (int zoom : {0, 4, 9}) {
        SCOPED_TRACE(zoom);
        mapview::Options o = monaco(16);
        o.zoom = zoom;
        mapview::Picture picture;
        std::string error;
        ASSERT_TRUE(mapview::render(o, &picture, &error)) << error;
        EXPECT_EQ(picture.scale, map_getZoomScale(zoom));
        EXPECT_EQ(display_getScale(), map_getZoomScale(zoom));
        o.threeD = true;
        ASSERT_TRUE(mapview::render(o, &picture, &error)) << error;
        EXPECT_EQ(picture.distance, map_getZoomCameraDistance(map_zoomLevelIn3D(zoom)));
        o.distanceGiven = true;
        o.distance = 777;
        ASSERT_TRUE(mapview::render(o, &picture, &error)) << error;
        EXPECT_EQ(picture.distance, 777);
    }
    mapview::Options far = monaco(16);
    far.zoom = 40;
    mapview::Picture picture;
    std::string error;
    EXPECT_FALSE(mapview::render(far, &picture, &error));
    EXPECT_NE(error.find("--zoom"), std::string::npos);
}

} // namespace
