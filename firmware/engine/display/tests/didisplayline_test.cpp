// Tests of the screen lines: route chevrons every 15 + 6w pixels, carried across pieces, and
// which screen points and lines the labels may use.
#include "engine/display/dicolour.h"
#include "engine/display/didisplayline.h"
#include "displaysurface.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DisplayLines : public UnitFixture {};

// The columns where a chevron's tip (its rightmost marked column of a run) lies on row y.
std::vector<int> chevronTips(const DisplaySurface &s, int width, int colour)
{
    std::vector<int> tips;
    for (int x = 0; x < width; x++) {
        bool here = false, next = false;
        for (int y = -2; y >= -14; y--) here |= s.at(x, y) == colour, next |= x + 1 < width && s.at(x + 1, y) == colour;
        if (here && !next) tips.push_back(x);
    }
    return tips;
}

TEST_F(DisplayLines, ChevronsKeepTheirSpacingAcrossPieces)
{
    for (int w : {1, 2, 3}) {
        SCOPED_TRACE(w);
        DisplaySurface s(300, 16, 8);
        dicolour_init();
        int colour = dicolour_getSchemeColour(15);
        int16_t phase = 15;
        DisplayLine a, b;
        // One line drawn as two pieces that meet at x = 130.
        didisplayline_init(&a, 0, -8, 130, -8);
        didisplayline_init(&b, 130, -8, 299, -8);
        didisplayline_drawChevrons(&a, w, 15, &phase);
        didisplayline_drawChevrons(&b, w, 15, &phase);
        std::vector<int> tips = chevronTips(s, 300, colour);
        ASSERT_GE(tips.size(), 5u);
        for (size_t i = 1; i < tips.size(); i++) EXPECT_EQ(tips[i] - tips[i - 1], 15 + 6 * w) << i;
        EXPECT_EQ(phase, 15 + int(tips.size()) * (15 + 6 * w) - 299);
    }
}

TEST_F(DisplayLines, UsablePointsLeaveTheBottomRowsFree)
{
    struct Case {
        int x, y;
        int usable;
    } cases[] = {{0, -1, 1}, {319, -219, 1}, {320, -1, 0}, {-1, -1, 0}, {5, 0, 0}, {5, -220, 1}, {5, -221, 0}};
    for (const Case &c : cases) EXPECT_EQ(didisplayline_isScreenPointUsable({c.x, c.y}), c.usable) << c.x << "," << c.y;
    DisplayLine l;
    didisplayline_init(&l, 10, -10, 100, -100);
    EXPECT_TRUE(didisplayline_isOnScreen(&l));
    didisplayline_grow(&l, 15);
    EXPECT_EQ(l.x0, -5);
    EXPECT_EQ(l.y1, -115);
    EXPECT_FALSE(didisplayline_isOnScreen(&l));
    EXPECT_FALSE(didisplayline_isOffScreen(&l));
    didisplayline_init(&l, 400, -10, 500, -100);
    EXPECT_TRUE(didisplayline_isOffScreen(&l));
}

} // namespace
