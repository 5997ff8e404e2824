// mapview on a written card: the road's fill where its midpoint projects, the pattern where
// no base map covers the view, at 8 and 16 bits, and the PNG copy twice the size.
#include "mapview.h"

#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/graphics/grmain.h"
#include "mapgen.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class MapView : public ::testing::Test {
  protected:
    void SetUp() override
    {
        card_ = std::filesystem::temp_directory_path() / ("kxmapview-" + std::to_string(getpid()));
        std::filesystem::create_directories(card_ / "korvex" / "maps");
        mapgen::RoadMap m;
        m.fileName = "VIEWR1.MAP";
        int a = m.addNode(700000, 4370000), b = m.addNode(703000, 4372000);
        m.addSegment(a, b, 1);
        mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
        ASSERT_TRUE(mapgen::saveMap((card_ / "korvex" / "maps").string(), m.fileName, w.image));
    }
    void TearDown() override { std::filesystem::remove_all(card_); }
    // The written card at 2 km across.
    mapview::Options options() const
    {
        mapview::Options o;
        o.card = card_.string();
        o.scale = 2000;
        return o;
    }
    std::filesystem::path card_;
};

TEST_F(MapView, TheRoadIsFilledAtItsMidpointAndThePatternLiesBeyond)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        mapview::Options o = options();
        o.depth = depth;
        mapview::Picture p;
        std::string error;
        ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
        EXPECT_EQ(p.roadMaps, 1);
        // Without --at the view is centred on the maps: the road's midpoint.
        EXPECT_EQ(p.lon, 701500);
        EXPECT_EQ(p.lat, 4371000);
        int32_t sx, sy;
        display_worldToScreen(&sx, &sy, 701500, 4371000);
        EXPECT_EQ(p.pixel(sx, -sy), diviewport_getRoadStyle()->fill[1]);
        // The top-left corner is far from the road: tiles run up from the bottom row, so the
        // top row (240 rows up) is the pattern's first, 54 AA AA AA.
        int dark = graph_indexToPixel(0x54), light = graph_indexToPixel(0xAA);
        EXPECT_EQ(p.pixel(0, 0), dark);
        EXPECT_EQ(p.pixel(1, 0), light);
        EXPECT_EQ(p.pixel(4, 0), dark);
    }
}

TEST_F(MapView, In3DTheRoadIsARibbonUnderTheSky)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        mapview::Options o = options();
        o.depth = depth;
        o.threeD = true;
        mapview::Picture p;
        std::string error;
        ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
        // The ribbon's fill where the road's midpoint (the look-at point) and a point farther
        // along it project, in the fill colour of its class.
        for (int32_t t : {0, 300}) {
            int32_t x = 701500 + t * 3, y = 4371000 + t * 2, sx, sy;
            di3Dengi_projectWorldPoint(&sx, &sy, x, y);
            ASSERT_GE(sx, 0);
            ASSERT_LE(sy, 0);
            EXPECT_EQ(p.pixel(sx, -sy), diviewport_getRoadStyle()->fill[1]) << t;
        }
        // The sky's gradient above the horizon: its top row is, on average (8 bits diffuse it),
        // the blue of the gradient's top.
        int r = di3Dlayr_getHorizonRow();
        ASSERT_LT(r, -2);
        int red = 0, blue = 0;
        for (int x = 0; x < 320; x++) {
            uint8_t rgb[3];
            graph_pixelToRgb(&rgb[0], &rgb[1], &rgb[2], p.pixel(x, 0));
            red += rgb[0];
            blue += rgb[2];
        }
        EXPECT_GT(blue / 320, red / 320 + 30) << "bluer than the pale horizon (220, 220, 230)";
        EXPECT_NE(p.pixel(160, 0), p.pixel(160, -r + 5));
    }
}

// An RMC sentence with its checksum at a position in degrees.
std::string rmc(double lon, double lat)
{
    char body[128];
    double lonMin = (lon - int(lon)) * 60, latMin = (lat - int(lat)) * 60;
    std::snprintf(body, sizeof body, "GPRMC,120000,A,%02d%06.3f,N,%03d%06.3f,E,10.0,45.0,121226,,", int(lat), latMin,
                  int(lon), lonMin);
    unsigned sum = 0;
    for (const char *c = body; *c; c++) sum ^= static_cast<unsigned char>(*c);
    char line[160];
    std::snprintf(line, sizeof line, "$%s*%02X", body, sum);
    return line;
}

TEST_F(MapView, TheTrailFileIsDrawnThroughItsFixes)
{
    std::string path = (card_ / "trail.nmea").string();
    {
        std::ofstream out(path);
        out << "# three fixes north of the road\n";
        for (double t : {0.0, 0.5, 1.0}) out << rmc(7.005 + 0.01 * t, 43.7130) << "\r\n";
    }
    std::vector<std::pair<int32_t, int32_t>> fixes;
    ASSERT_TRUE(mapview::readTrail(path, &fixes));
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_EQ(fixes[0].first, 700500);
    EXPECT_EQ(fixes[0].second, 4371300);
    mapview::Options o = options();
    o.trail = path;
    mapview::Picture p;
    std::string error;
    ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
    EXPECT_EQ(p.lon, 701500); // centred on the last fix
    int trail = graph_rgbToPixel(25, 0, 25), onLine = 0;
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, 701000, 4371300); // between the first two fixes
    for (int row = -sy - 3; row <= -sy + 3; row++) onLine += p.pixel(sx, row) == trail;
    EXPECT_GT(onLine, 0);
    o.trail = (card_ / "missing.nmea").string();
    EXPECT_FALSE(mapview::render(o, &p, &error));
}

TEST_F(MapView, ARouteAlongTheRoadIsDrawnInTheRouteColours)
{
    mapview::Options o = options();
    ASSERT_TRUE(mapview::parseRoute("7.0030,43.7020;7.0270,43.7180", &o.route));
    mapview::Picture p;
    std::string error;
    ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
    EXPECT_EQ(p.routeStatus, 255);
    int32_t sx, sy;
    display_worldToScreen(&sx, &sy, 701500, 4371000);
    int route = 0;
    for (int row = -sy - 2; row <= -sy + 2; row++)
        for (int x = sx - 2; x <= sx + 2; x++) route += p.pixel(x, row) == dicolour_getSchemeColour(0);
    EXPECT_GT(route, 0);
    EXPECT_EQ(p.pixel(sx, -sy) == diviewport_getRoadStyle()->fill[1], false); // the route covers the road

    std::vector<std::pair<int32_t, int32_t>> stops;
    EXPECT_FALSE(mapview::parseRoute("7.0030,43.7020", &stops)); // a start alone is no route
}

// The red, green and blue of a pixel of the frame.
struct Rgb {
    int r, g, b;
};
Rgb rgbOf(int pixel)
{
    uint8_t c[3];
    graph_pixelToRgb(&c[0], &c[1], &c[2], pixel);
    return {c[0], c[1], c[2]};
}

TEST_F(MapView, TheNightSchemeRecoloursRoadsAndRouteButNotTheGround)
{
    // A motorway this time: its colours are among those that change at night.
    mapgen::RoadMap m;
    m.fileName = "VIEWR1.MAP";
    m.addSegment(m.addNode(700000, 4370000), m.addNode(703000, 4372000), 0);
    ASSERT_TRUE(mapgen::saveMap((card_ / "korvex" / "maps").string(), m.fileName, mapgen::writeRoadMap(m).image));
    int32_t sx = 0, sy = 0;
    mapview::Picture frames[2];
    for (bool night : {false, true}) {
        mapview::Options o = options();
        o.night = night;
        std::string error;
        ASSERT_TRUE(mapview::render(o, &frames[night], &error)) << error;
        display_worldToScreen(&sx, &sy, 701500, 4371000);
    }
    const mapview::Picture &day = frames[0], &night = frames[1];
    // Motorway fill: dark blue (34, 34, 170) by day, red (221, 17, 17) at night.
    Rgb d = rgbOf(day.pixel(sx, -sy)), n = rgbOf(night.pixel(sx, -sy));
    EXPECT_GT(d.b, d.r + 80);
    EXPECT_GT(n.r, n.b + 120);
    // The ground is no scheme colour: the pattern beyond the maps is the same.
    for (int x = 0; x < 8; x++) EXPECT_EQ(day.pixel(x, 0), night.pixel(x, 0)) << x;

    // The route: red (255, 51, 51) by day, cyan (34, 238, 238) at night.
    for (bool isNight : {false, true}) {
        mapview::Options o = options();
        o.night = isNight;
        ASSERT_TRUE(mapview::parseRoute("7.0030,43.7020;7.0270,43.7180", &o.route));
        mapview::Picture p;
        std::string error;
        ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
        Rgb c = rgbOf(p.pixel(sx, -sy));
        if (isNight) EXPECT_TRUE(c.g > c.r + 120 && c.b > c.r + 120) << c.r << "," << c.g << "," << c.b;
        else EXPECT_TRUE(c.r > c.g + 120 && c.r > c.b + 120) << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(MapView, OptionsItCannotMeetAreRefused)
{
    mapview::Options o;
    o.card = card_.string();
    mapview::Picture p;
    std::string error;
    o.depth = 24;
    EXPECT_FALSE(mapview::render(o, &p, &error));
    o.depth = 16;
    o.card = (card_ / "nothing").string();
    EXPECT_FALSE(mapview::render(o, &p, &error));
    EXPECT_NE(error.find("no road map"), std::string::npos);
    int32_t lon, lat;
    EXPECT_TRUE(mapview::parseLonLat("7.4246,43.7384", &lon, &lat));
    EXPECT_EQ(lon, 742460);
    EXPECT_EQ(lat, 4373840);
    EXPECT_FALSE(mapview::parseLonLat("7.4,", &lon, &lat));
    EXPECT_FALSE(mapview::parseLonLat("200,1", &lon, &lat));
}

TEST_F(MapView, ThePeoplesCopyIsTwiceTheSize)
{
    mapview::Options o;
    o.card = card_.string();
    mapview::Picture p;
    std::string error;
    ASSERT_TRUE(mapview::render(o, &p, &error)) << error;
    std::string path = (card_ / "view-2x.png").string();
    ASSERT_TRUE(mapview::savePng(p, path, 2));
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    png_image_free(&image);
}

} // namespace
