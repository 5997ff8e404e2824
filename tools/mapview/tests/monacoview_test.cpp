// mapview on the demo unit's Monaco card: Port Hercule in the water colour, a street along it
// and the quarter around it named, and the zoom levels of the map screen.
#include "mapview.h"

#include "apps/mapformat.h"
#include "engine/display/diname.h"
#include "engine/display/dipoly.h"
#include "engine/display/disettlement.h"
#include "engine/display/display.h"
#include "engine/display/dicolour.h"
#include "engine/graphics/grmain.h"

#include <gtest/gtest.h>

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
