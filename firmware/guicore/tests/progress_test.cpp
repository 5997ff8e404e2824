// Tests of the progress bar: the filled part and the rest follow the percentage, values past the
// maximum fill it all, and an empty range reads as 0 %.
#include "guicore/progress.h"
#include "guitest.h"

namespace {

class ProgressBar : public GuiFixture {};

TEST_F(ProgressBar, FillAndRestFollowThePercentage)
{
    startGui(16);
    ProgressData data = {0, 0, 200, 0, GUI_COLOUR_NONE};
    Rect r = {10, -29, 111, -10};
    GuiIcon *icon = classIcon(r, progress_draw, &data);
    GuiWindow *w = classWindow;
    icon->foreColour = 3;
    icon->backColour = 5;
    gui_showIcon(w, icon, 1);
    struct Case {
        int value, percent;
        int left, middle, right; // colour index at three columns
    } cases[] = {
        {0, 0, 5, 5, 5},
        {100, 50, 3, 5, 5},
        {200, 100, 3, 3, 3},
        {300, 150, 3, 3, 3},
    };
    for (const Case &c : cases) {
        data.value = static_cast<int16_t>(c.value);
        gui_redrawRect(w, &r);
        EXPECT_EQ(progress_percent(&data), c.percent);
        EXPECT_EQ(pixel(12, -20), colour(static_cast<uint32_t>(c.left))) << c.value;
        EXPECT_EQ(pixel(70, -20), colour(static_cast<uint32_t>(c.middle))) << c.value;
        EXPECT_EQ(pixel(109, -20), colour(static_cast<uint32_t>(c.right))) << c.value;
    }
    data.maximum = 0; // an empty range reads as 0 %
    EXPECT_EQ(progress_percent(&data), 0);
}

} // namespace
