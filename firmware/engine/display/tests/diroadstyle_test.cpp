// Tests of level of detail and road styles: levels by scale and distance, the levels of each
// pass, widths by scale and pass, and the pen of every special kind by mode and pass.
#include "engine/display/dicolour.h"
#include "engine/display/dilod.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/display.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grmain.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Attribute words: class in bits 10-12, form in 8-9, toll bit 4, one-way bits 0 and 1.
constexpr uint32_t cls(int c) { return uint32_t(c) << 10; }
// Form is a two-bit number, not a pair of flags: `kUnsealed | kMotorway` would equal `kFerry`, so
// a segment takes one form at most. Toll and the one-way bits lie outside that field and can be
// combined with a form.
constexpr uint32_t kUnsealed = 1 << 8, kMotorway = 2 << 8, kFerry = 3 << 8, kToll = 0x10, kBothWays = 3;

class RoadStyles : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp(); // resets the graphics context: bind the surface after it
        surface_ = std::make_unique<DisplaySurface>(4, 4, 16);
        dicolour_init();
        display_initViewport();
        diroadstyle_reset(&rs_);
    }
    std::unique_ptr<DisplaySurface> surface_;
    RoadStyle rs_{};
};

TEST_F(RoadStyles, LevelForScaleAndClassForDistance)
{
    LevelOfDetail *lod = dilod_get();
    // The setter returns the value it kept, so these two lines pin the clamp to -100..100.
    EXPECT_EQ(dilod_setDetailLevel(lod, 150), 100);
    EXPECT_EQ(dilod_setDetailLevel(lod, -150), -100);
    // Level 0 is the neutral setting for the numbers below. Reading it back without passing `lod`
    // also shows that the setter reached the shared state.
    dilod_setDetailLevel(lod, 0);
    EXPECT_EQ(dilod_getDetailLevel(), 0);
    // A base equal to the scale still gives level 7, while one unit more of scale (800 against
    // 801) drops to 6. The last two rows check both ends: a tiny scale stops at 7 and a huge one
    // at 0.
    struct Case {
        uint32_t base, scale;
        int level;
    } cases[] = {{500, 1000, 5}, {800, 1000, 6}, {800, 800, 7}, {800, 801, 6}, {500, 50, 7}, {500, 100000, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(dilod_levelForScale(lod, c.base, c.scale), c.level) << c.base << " " << c.scale;
    dilod_setDetailLevel(lod, 50); // more detail: the same scale shows smaller roads
    EXPECT_GT(dilod_levelForScale(lod, 500, 1000), 5);
    dilod_setDetailLevel(lod, 0);

    LodCamera camera = {1000, DILOD_REFERENCE_HEIGHT, 128}; // the default camera's height: the distances as set
    dilod_updateThresholds(lod, &camera);
    EXPECT_EQ(dilod_threshold(lod, 8), 200000);
    EXPECT_EQ(dilod_threshold(lod, 15), 900);
    EXPECT_EQ(dilod_threshold(lod, 22), 8000);
    EXPECT_EQ(dilod_threshold(lod, 2), 700);
    EXPECT_EQ(dilod_threshold(lod, 33), 10000);
    // Thresholds 8 and 15 bound classes 0 and 7. Distance 1000 is past the 900 of threshold 15, so
    // class 7 drops out and 6 is the answer. The limit itself still counts: 200000 gives class 0,
    // and one unit further gives -1, no class.
    EXPECT_EQ(dilod_classForDistance(lod, 0), 7);
    EXPECT_EQ(dilod_classForDistance(lod, 1000), 6);
    EXPECT_EQ(dilod_classForDistance(lod, 200000), 0);
    EXPECT_EQ(dilod_classForDistance(lod, 200001), -1);
    dilod_setDetailLevel(lod, 20);
    dilod_updateThresholds(lod, &camera);
    // Factors are in 1/256ths, hence the shift by 8. Detail level 20 becomes exponent 100 (5 times
    // the level) for the road distance but -60 (-3 times) for threshold 5, whose base is 48, so
    // the two move in opposite directions.
    EXPECT_EQ(dilod_threshold(lod, 8), int32_t((int64_t(200000) * imath_exp(100)) >> 8));
    EXPECT_EQ(dilod_threshold(lod, 5), (48 * imath_exp(-60)) >> 8);
}

// The road and line-feature distances grow with the camera's height above the default camera's,
// up to the top zoom step's: a zoomed-out view keeps the minor network, the railways and the
// borders out to the same share of its ground.
TEST_F(RoadStyles, RoadAndLineDistancesGrowWithTheCameraHeight)
{
    LevelOfDetail *lod = dilod_get();
    dilod_setDetailLevel(lod, 0);
    // The factor is cut to 1/256ths before it multiplies. At height 1000 it is 1261/256, so 200000
    // becomes 985156, 900 becomes 4433 and 700 becomes 3448. Height 100 gives the reference row's
    // values, so a low camera never shrinks a distance here, and 20000 repeats the row of
    // `DILOD_HIGHEST_HEIGHT`, which is the cap.
    struct Case {
        int32_t height;
        int32_t motorways, minor, network; // thresholds 8, 15 and 2
        int classAt3000;                   // the highest class drawn 3000 units away
        int32_t lines;                     // threshold 33
    } cases[] = {
        {100, 200000, 900, 700, 4, 10000},
        {DILOD_REFERENCE_HEIGHT, 200000, 900, 700, 4, 10000},
        {2 * DILOD_REFERENCE_HEIGHT, 400000, 1800, 1400, 5, 20000},
        {1000, 985156, 4433, 3448, 7, 49257},
        {5 * DILOD_REFERENCE_HEIGHT, 1000000, 4500, 3500, 7, 50000},
        {DILOD_HIGHEST_HEIGHT, 2017187, 9077, 7060, 7, 100859},
        {20000, 2017187, 9077, 7060, 7, 100859},
    };
    for (const Case &c : cases) {
        // The first field follows the height here but was a fixed 1000 in the previous test. The
        // thresholds at the reference height agree in both, so the height is what scales them.
        LodCamera camera = {c.height * 2, c.height, 128};
        dilod_updateThresholds(lod, &camera);
        EXPECT_EQ(dilod_threshold(lod, 8), c.motorways) << c.height;
        EXPECT_EQ(dilod_threshold(lod, 15), c.minor) << c.height;
        EXPECT_EQ(dilod_threshold(lod, 2), c.network) << c.height;
        EXPECT_EQ(dilod_classForDistance(lod, 3000), c.classAt3000) << c.height;
        EXPECT_EQ(dilod_threshold(lod, 33), c.lines) << c.height;
        // What does not measure the ground's reach stays: the coarse maps' and the areas' distances.
        EXPECT_EQ(dilod_threshold(lod, 1), 8000) << c.height;
        EXPECT_EQ(dilod_threshold(lod, 23), 10000) << c.height;
    }
}

TEST_F(RoadStyles, LevelsOfEachPassAndTheScaleCutOff)
{
    Viewport frame;
    // The scale and 3D changes below are made on this local copy, not on the display's own
    // viewport.
    display_copyViewport(&frame);
    int limit, network, super;
    diroadstyle_setPass(&rs_, DIROADSTYLE_BORDER_PASS);
    ASSERT_EQ(diroadstyle_getLevels(&rs_, &frame, &limit, &network, &super), 1);
    EXPECT_EQ(limit, 5);
    EXPECT_EQ(network, 2);
    EXPECT_EQ(super, 0);
    // The fill pass reaches one level further than the border pass, 6 against 5, so the last level
    // is filled without a border.
    diroadstyle_setPass(&rs_, DIROADSTYLE_FILL_PASS);
    diroadstyle_getLevels(&rs_, &frame, &limit, &network, &super);
    EXPECT_EQ(limit, 6);
    EXPECT_EQ(network, 2);
    EXPECT_EQ(diroadstyle_getDisplayedLevel(), 6);

    // 600000 is the last flat scale that still draws roads; at 600001 the call returns 0 and the
    // out values are not looked at.
    diviewport_setScale(&frame, 600000);
    EXPECT_EQ(diroadstyle_getLevels(&rs_, &frame, &limit, &network, &super), 1);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(network, 0);
    EXPECT_EQ(super, 1);
    diviewport_setScale(&frame, 600001);
    EXPECT_EQ(diroadstyle_getLevels(&rs_, &frame, &limit, &network, &super), 0);
    // The scale is still 600001 here, so the result of 1 shows that the cut-off does not apply to
    // a 3D view.
    frame.is3D = 1;
    EXPECT_EQ(diroadstyle_getLevels(&rs_, &frame, &limit, &network, &super), 1);
    EXPECT_EQ(limit, 8);
    EXPECT_EQ(super, 4);
}

TEST_F(RoadStyles, WidthsFollowScaleViewAndPass)
{
    // Pass 0 is 2 wider than pass 1 at scales 1000 and 50, so an edge shows on both sides of the
    // fill. At 600000 a class 0 road in mode 0 shrinks to 0 in pass 1, while mode 3 keeps it at 1.
    struct Case {
        uint32_t scale;
        int mode, pass, roadClass, width;
    } cases[] = {
        {1000, 0, 1, 0, 2},   {1000, 0, 0, 0, 4}, {50, 0, 1, 0, 20},    {50, 0, 0, 0, 22},
        {50, 0, 1, 7, 12},    {50, 0, 1, 8, 9},   {600000, 0, 1, 0, 0}, {600000, 0, 0, 0, 1},
        {600000, 3, 1, 0, 1}, {1000, 3, 1, 0, 3}, {1000, 1, 1, 0, 4},   {20000, 0, 1, 7, 1},
    };
    for (const Case &c : cases) {
        // `diroadstyle_getWidth` is given no viewport, so the scale has to be set on the display
        // itself.
        display_setScale(c.scale);
        diroadstyle_setColourMode(&rs_, c.mode);
        diroadstyle_setPass(&rs_, c.pass);
        EXPECT_EQ(diroadstyle_getWidth(&rs_, c.roadClass), c.width)
            << "scale " << c.scale << " mode " << c.mode << " pass " << c.pass << " class " << c.roadClass;
        EXPECT_EQ(rs_.chevronPhase, 15);
    }
    // Index 8 still has a width (9 at scale 50); index 9 is out of range and yields 0.
    EXPECT_EQ(diroadstyle_getWidth(&rs_, 9), 0);
}

// The pen table: each special kind in each colour mode and pass.
TEST_F(RoadStyles, PenOfEverySpecialKindByModeAndPass)
{
    display_setScale(1000);
    // These values index `expected[]` below, so both must keep the same order.
    enum Source { CLASS, TOLL, CLOSED, MOTORWAY, UNSEALED, FERRY, ROUTE, ROUTE_DIM, HIGHLIGHT };
    // The rows also fix which rule wins. A non-zero mode overrides the special colours, and turns
    // a ferry from dashed into a narrow solid line. Toll beats unsealed for the colour, yet the
    // road stays narrow. Both one-way bits together mean closed, while a single one leaves the
    // plain class pen.
    struct Case {
        uint32_t attributes;
        int mode, pass;
        Source colour;
        bool narrow, dashed;
    } cases[] = {
        {cls(2), 0, 1, CLASS, false, false},
        {cls(2), 0, 0, CLASS, false, false},
        {cls(1) | kFerry, 0, 1, FERRY, false, true},
        {cls(1) | kFerry, 0, 0, FERRY, false, true},
        {cls(1) | kFerry, 1, 1, ROUTE_DIM, true, false},
        {cls(1) | kFerry, 3, 0, HIGHLIGHT, true, false},
        {cls(3) | kToll, 0, 1, TOLL, false, false},
        {cls(3) | kToll | kUnsealed, 0, 0, TOLL, true, false},
        {cls(4) | kBothWays, 0, 1, CLOSED, true, false},
        {cls(4) | 1, 0, 1, CLASS, false, false},
        {cls(5) | kUnsealed, 0, 1, UNSEALED, true, false},
        {cls(0) | kMotorway, 0, 0, MOTORWAY, false, false},
        {cls(0) | kMotorway, 2, 1, ROUTE, false, false},
        {cls(6), 2, 0, ROUTE, false, false},
        {cls(7), 3, 1, HIGHLIGHT, false, false},
        {cls(7) | kToll, 1, 0, ROUTE_DIM, false, false},
    };
    for (const Case &c : cases) {
        diroadstyle_reset(&rs_);
        diroadstyle_setColourMode(&rs_, 0);
        diroadstyle_setPass(&rs_, c.pass); // mode 0 sets the pass's specials
        diroadstyle_setColourMode(&rs_, c.mode);
        diroadstyle_setPass(&rs_, c.pass);
        int roadClass = (c.attributes >> 10) & 7;
        // Scheme colours come in blocks of eight per pass: classes start at 16 or 24 and specials
        // at 48 or 56. Class 3 in pass 0 therefore reads colour 27.
        int classColour = dicolour_getSchemeColour((c.pass == 0 ? 24 : 16) + roadClass);
        int special = c.pass == 0 ? 56 : 48;
        int route = dicolour_getSchemeColour(0);
        uint8_t r, g, b;
        graph_pixelToRgb(&r, &g, &b, route);
        // Listed in the order of `Source`, not of the scheme: closed is special 3 but comes before
        // motorway, which is special 1. The dimmed route halves each channel separately, because
        // halving the packed pixel would let bits spill from one channel into the next.
        int expected[] = {classColour,
                          dicolour_getSchemeColour(special + 0),
                          dicolour_getSchemeColour(special + 3),
                          dicolour_getSchemeColour(special + 1),
                          dicolour_getSchemeColour(special + 2),
                          dicolour_getSchemeColour(special + 4),
                          route,
                          graph_rgbToPixel(r / 2, g / 2, b / 2),
                          dicolour_getSchemeColour(14)};
        GeoPen pen;
        digeopen_init(&pen, nullptr, 0);
        diroadstyle_penForSegment(&rs_, c.attributes, &pen);
        std::string what = "attributes " + std::to_string(c.attributes) + " mode " + std::to_string(c.mode) + " pass " +
                           std::to_string(c.pass);
        // The cast narrows the expected pixel to 16 signed bits, so 0xF800 is compared as -2048.
        EXPECT_EQ(pen.pen.colour, int16_t(expected[c.colour])) << what;
        EXPECT_EQ(pen.pen.antialias, 1) << what;
        // 0x0F0F0F0F alternates four set and four clear bits; -1 has every bit set and gives a
        // solid line.
        EXPECT_EQ(pen.pen.dashPattern, c.dashed ? 0x0F0F0F0F : -1) << what;
        // A dashed pen has width 0, and a narrow one takes the `DIROADSTYLE_NARROW` entry instead
        // of its class. The 3D width below follows the class in either case.
        int width = c.dashed ? 0 : diroadstyle_getWidth(&rs_, c.narrow ? DIROADSTYLE_NARROW : roadClass);
        EXPECT_EQ(pen.pen.width, width) << what;
        EXPECT_EQ(pen.width3D, diroadstyle_get3DWidth(&rs_, roadClass)) << what;
    }
}

TEST_F(RoadStyles, ColourSettersAndThe3DWidths)
{
    diroadstyle_setColourMode(&rs_, 0);
    diroadstyle_setPass(&rs_, DIROADSTYLE_FILL_PASS);
    // The setter writes to the table of the current pass, so the border colour must stay as it
    // was.
    diroadstyle_setClassColour(&rs_, 3, 1234);
    EXPECT_EQ(rs_.fill[3], 1234);
    EXPECT_NE(rs_.border[3], 1234);
    // The setter takes a mask and changes both kinds at once. The getter answers for a single kind
    // and returns 0 for a combined mask.
    diroadstyle_setSpecialColour(&rs_, DIROADSTYLE_TOLL | DIROADSTYLE_FERRY, 77);
    EXPECT_EQ(diroadstyle_getSpecialColour(&rs_, DIROADSTYLE_TOLL), 77);
    EXPECT_EQ(diroadstyle_getSpecialColour(&rs_, DIROADSTYLE_FERRY), 77);
    EXPECT_NE(diroadstyle_getSpecialColour(&rs_, DIROADSTYLE_CLOSED), 77);
    EXPECT_EQ(diroadstyle_getSpecialColour(&rs_, DIROADSTYLE_TOLL | DIROADSTYLE_FERRY), 0);
    EXPECT_EQ(diroadstyle_get3DWidth(&rs_, 0), 6);
    diroadstyle_setPass(&rs_, DIROADSTYLE_BORDER_PASS);
    EXPECT_EQ(diroadstyle_get3DWidth(&rs_, 0), 9);
    EXPECT_EQ(diroadstyle_get3DWidth(&rs_, 7), 3);

    GraphPen pattern;
    graph_initPen(&pattern);
    pattern.width = 5;
    pattern.colour = 99;
    GeoPen pen;
    // With a pattern pen given, its width and colour carry over, and the last argument becomes the
    // 3D width.
    digeopen_init(&pen, &pattern, 4);
    EXPECT_EQ(pen.pen.width, 5);
    EXPECT_EQ(pen.pen.colour, 99);
    EXPECT_EQ(pen.width3D, 4);
}

} // namespace
