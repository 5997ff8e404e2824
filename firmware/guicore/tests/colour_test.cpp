// Tests of GUI colour words: the display value of a word of every tag, and an index past the GUI
// palette stopping with the assertion.
#include "guicore/colour.h"

#include "engine/graphics/grmain.h"
#include "platform/host/headless/unitfixture.h"

namespace {

// Converts GUI colour words to display pixels and compares them with pixels mixed from known red,
// green and blue values, calling graph_reinit() after each change of screen depth so that both
// sides of a comparison use the new depth.
class GuiColour : public UnitFixture {};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

Rgb rgbOf(int pixel)
{
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, pixel);
    return {r, g, b};
}

TEST_F(GuiColour, WordsOfEveryTag)
{
    for (int depth : {8, 16}) {
        os_setScreenDepth(depth);
        graph_reinit();
        EXPECT_EQ(colour_getDisplayColour(0x03FF8000), colour_getDisplayColour(0x80FF8000));
        EXPECT_EQ(colour_getDisplayColour(0x03FF8000), graph_rgbToPixel(0xFF, 0x80, 0x00));
        // Five bits at full scale are 31, shifted up by three to 248. The word on the next line
        // gives green six bits, 63 shifted up by two, so 252.
        EXPECT_EQ(colour_getDisplayColour(0x04007FFF), graph_rgbToPixel(248, 248, 248));
        EXPECT_EQ(colour_getDisplayColour(0x0500FFFF), graph_rgbToPixel(248, 252, 248));
        EXPECT_EQ(colour_getDisplayColour(0x01001234), 0x1234);
        EXPECT_EQ(colour_getDisplayColour(0x02123456), 0);
        EXPECT_EQ(colour_getDisplayColour(0x06000001), 0);
        EXPECT_EQ(colour_getDisplayColour(35), graph_rgbToPixel(255, 255, 255));
        EXPECT_EQ(colour_getDisplayColour(18), graph_rgbToPixel(0x22, 0xAA, 0xEE));
    }
    os_setScreenDepth(16);
    graph_reinit();
    EXPECT_EQ(rgbOf(colour_getDisplayColour(17)), (Rgb{0x40, 0x58, 0x78}));
}

TEST_F(GuiColour, IndexPastThePaletteStopsWithTheAssertion)
{
    graph_reinit();
    // Index 35 resolves above, so 36 is the first one past the end.
    HostStop stop = expectStop([] { colour_getDisplayColour(36); });
    EXPECT_NE(host_debugOutput().find("(index * sizeof(lookup_guiColour[0])) < sizeof(lookup_guiColour)"),
              std::string::npos);
    (void)stop;
}

} // namespace
