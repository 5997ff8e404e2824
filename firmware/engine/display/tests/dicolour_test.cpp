// Tests of the display colours: the altitude ramp at both depths and its cache, a ramp over
// eight points, the scheme round trip, font slots and the latitude/longitude grid lines.
#include "engine/display/dicolour.h"
#include "engine/display/difonts.h"
#include "engine/display/dilatlong.h"
#include "engine/display/display.h"
#include "engine/display/textures.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "guidef/builtinfonts.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

namespace {

// Shared setup for the colour, font and grid tests. Each test makes its own DisplaySurface before
// calling dicolour_init, because pixel values depend on the depth of the surface in use.
class DisplayColours : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        textures_init();
    }
};

TEST_F(DisplayColours, AltitudeRampInterpolatesAndClampsAtBothDepths)
{
    // Heights between two ramp points blend linearly per channel: 100 is halfway from 0 to 200, so
    // red is (230 + 130) / 2 = 180. Below the first point or above the last, the end colour holds,
    // as for -50 and 5000.
    struct Case {
        int32_t height;
        int r, g, b;
    } cases[] = {{0, 230, 230, 230},    {200, 130, 190, 130},  {1000, 240, 230, 130},
                 {2200, 150, 150, 150}, {3000, 255, 255, 255}, {100, 180, 210, 180},
                 {-50, 230, 230, 230},  {5000, 255, 255, 255}, {600, 185, 210, 130}};
    for (int depth : {8, 16}) {
        DisplaySurface s(4, 4, depth);
        // Initialised again for each depth, since the expected pixels are converted for the
        // current surface and colours kept from the 8-bit pass would not match at 16.
        dicolour_init();
        for (const Case &c : cases)
            EXPECT_EQ(dicolour_getAltitudeColour(c.height), graph_rgbToPixel(c.r, c.g, c.b))
                << depth << " bpp, " << c.height << " m";
    }
}

TEST_F(DisplayColours, AltitudeCacheAnswersTheSameHeightAndARampChangeClearsIt)
{
    DisplaySurface s16(4, 4, 16);
    dicolour_init();
    int pixel = dicolour_getAltitudeColour(100);
    DisplaySurface s8(4, 4, 8); // a depth change: only a fresh interpolation would notice it
    // The expected value is still the 16-bit pixel although the surface is now 8-bit, which shows
    // that the answer came from the cache.
    EXPECT_EQ(dicolour_getAltitudeColour(100), pixel);
    // With a single point every height gets the same colour, so 100 must now give 10, 20, 30,
    // converted at the new depth.
    const AltitudePoint flat[] = {{0, 10, 20, 30}};
    dicolour_setAltitudeRamp(flat, 1);
    EXPECT_EQ(dicolour_getAltitudeColour(100), graph_rgbToPixel(10, 20, 30));
    // Polygon class 14 follows the ramp, so changing the ramp must recolour it as well.
    EXPECT_EQ(dicolour_getPolyClassColour(14)->colour, graph_rgbToPixel(10, 20, 30));
}

// A scheme file may list up to 32 heights; the ramp keeps its eight and says so.
TEST_F(DisplayColours, RampOfMoreThanEightPointsKeepsEightAndLogs)
{
    DisplaySurface s(4, 4, 16);
    dicolour_init();
    enlog_setChannel(LOG_CH_DISPLAY, true);
    enlog_setLevelMask(LOG_CH_DISPLAY, LOG_WARN);
    AltitudePoint many[32];
    for (int i = 0; i < 32; i++) many[i] = {i * 100, uint8_t(i * 8), uint8_t(i * 8), uint8_t(i * 8)};
    // Emptied just before the call, so that the message found can only come from this ramp change.
    host_clearDebugOutput();
    dicolour_setAltitudeRamp(many, 32);
    EXPECT_NE(host_debugOutput().find("altitude ramp of 32 points"), std::string::npos) << host_debugOutput();
    // Point 7 is the last one kept: height 700, grey 7 * 8 = 56. Height 3000 would give 240 if all
    // 32 points were in use, and 650 lies halfway between 48 and 56.
    EXPECT_EQ(dicolour_getAltitudeColour(700), graph_rgbToPixel(56, 56, 56));
    EXPECT_EQ(dicolour_getAltitudeColour(3000), graph_rgbToPixel(56, 56, 56)); // above the eighth point
    EXPECT_EQ(dicolour_getAltitudeColour(650), graph_rgbToPixel(52, 52, 52));
}

TEST_F(DisplayColours, DefaultsSchemeRoundTripAndRefusedKinds)
{
    DisplaySurface s(4, 4, 16);
    dicolour_init();
    EXPECT_EQ(dicolour_getSchemeColour(0), graph_indexToPixel(50));
    // Index 64 is the last valid scheme colour; 65 answers 0.
    EXPECT_EQ(dicolour_getSchemeColour(64), graph_indexToPixel(47));
    EXPECT_EQ(dicolour_getSchemeColour(65), 0);
    int odd = graph_rgbToPixel(123, 45, 67);
    dicolour_setSchemeColour(3, odd);
    // A scheme colour passes through a palette index, so an arbitrary 16-bit colour comes back as
    // its palette match and not necessarily unchanged.
    EXPECT_EQ(dicolour_getSchemeColour(3), graph_indexToPixel(graph_pixelToIndex(odd)));

    const PolyClassColour *park = dicolour_getPolyClassColour(1);
    EXPECT_EQ(park->kind, 1);
    EXPECT_EQ(park->texture, &textures_parkPattern);
    EXPECT_EQ(dicolour_getPolyClassColour(12)->texture, &textures_moorPattern);
    EXPECT_EQ(dicolour_getPolyClassColour(13)->texture, &textures_forestPattern);
    EXPECT_EQ(dicolour_getPolyClassColour(2)->colour, graph_rgbToPixel(51, 119, 255));
    EXPECT_EQ(dicolour_getPolyClassColour(14)->colour, graph_rgbToPixel(230, 230, 230));
    EXPECT_NE(textures_parkPattern.data, nullptr);

    // Kinds 2 and 5 are refused and class 4 keeps its default fill. This runs before the accepted
    // kind 3 below, which replaces that default.
    for (uint8_t kind : {2, 5}) {
        PolyClassColour bad = {kind, 7, nullptr};
        dicolour_setPolyClassColour(4, &bad);
        EXPECT_EQ(dicolour_getPolyClassColour(4)->kind, 0);
        EXPECT_EQ(dicolour_getPolyClassColour(4)->colour, graph_rgbToPixel(255, 255, 187));
    }
    PolyClassColour hatched = {3, 7, nullptr};
    dicolour_setPolyClassColour(4, &hatched);
    EXPECT_EQ(dicolour_getPolyClassColour(4)->kind, 3);
}

TEST_F(DisplayColours, FontSlotsTakeOnlyRealFonts)
{
    DisplaySurface s(4, 4, 16);
    graph_setFontTable(fonts_builtinTable());
    GraphFont *const *table = graph_getFontTable();
    ASSERT_TRUE(table && table[0]);
    // The current font has to be set before difonts_init, which fills every slot with it.
    graph_setFont(nullptr, table[0]);
    difonts_init();
    for (int n = 0; n < DIFONTS_SLOTS; n++) EXPECT_EQ(difonts_getFont(n), table[0]);
    GraphFont other = *table[0];
    // Fonts are recognised by address, so equal contents are not enough and slot 3 keeps its font.
    difonts_setFont(3, &other); // a copy is no font of the table
    EXPECT_EQ(difonts_getFont(3), table[0]);
    difonts_setFont(12, table[0]);
    EXPECT_EQ(difonts_getFont(12), nullptr);
    if (table[1]) {
        difonts_setFont(9, table[1]);
        difonts_select(9);
        EXPECT_EQ(graph_getFont(nullptr), table[1]);
    }
}

TEST(DisplayGrid, FirstLineLiesOnTheNextMultiple)
{
    // In 2D the division truncates toward zero and positive edges move one step on: 200 gives 300,
    // while -250 gives -200. In 3D the truncated multiple itself is used, so 250 gives 200. The
    // last case exceeds the 32-bit range, hence the 64-bit result.
    struct Case {
        int32_t edge, spacing, is3D;
        int64_t first;
    } cases[] = {{250, 100, 0, 300},
                 {-250, 100, 0, -200},
                 {200, 100, 0, 300},
                 {-200, 100, 0, -200},
                 {250, 100, 1, 200},
                 {-250, 100, 1, -200},
                 {2147483000, 100000, 0, 2147500000}};
    for (const Case &c : cases)
        EXPECT_EQ(dilatlong_firstLine(c.edge, c.spacing, c.is3D), c.first) << c.edge << " " << c.is3D;
}

TEST_F(DisplayColours, GridOfOnlyLatitudeSpacingDrawsOnlyHorizontalLines)
{
    DisplaySurface s(320, 240, 16);
    display_initViewport();
    display_setScale(1000);
    display_setCentre(742000, 4300000 + 50); // the 43rd parallel runs just below the centre
    Viewport frame;
    display_copyViewport(&frame);
    // A spacing of zero in the first field means no vertical lines.
    GridSpacing spacing = {0, 100000};
    dilatlong_draw(&spacing, &frame);
    int32_t sx, sy;
    display_projectPoint(&sx, &sy, 742000, 4300000);
    int lineRows = 0, columnPixels = 0;
    // Screen rows run from 0 down to -239. Column 10 crosses each horizontal line once, so the
    // count of marked rows is the number of lines.
    for (int y = 0; y > -240; y--) lineRows += s.at(10, y) != 0;
    // Row -60 lies well away from the parallel near the middle, so a marked pixel here could only
    // belong to a vertical line.
    for (int x = 0; x < 320; x++) columnPixels += s.at(x, -60) != 0;
    EXPECT_EQ(lineRows, 1);
    EXPECT_NE(s.at(10, sy), 0);
    EXPECT_NE(s.at(300, sy), 0);
    EXPECT_EQ(columnPixels, 0);
}

} // namespace
