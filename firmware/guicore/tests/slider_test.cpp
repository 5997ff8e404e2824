// Tests of the slider: keys step the value within its range, and the drawn thumb follows the
// value.
#include "guicore/slider.h"
#include "guitest.h"

namespace {

TEST(Slider, KeysStepWithinTheRange)
{
    SliderData data = {4, 0, 5, {0, 0}, 0};
    GuiIcon icon{};
    icon.data = &data;
    struct Case {
        int key, result, value;
    } cases[] = {
        {'6', 7, 5}, {'6', 1, 5}, {'9', 1, 5}, // at the maximum: consumed, no repaint
        {'4', 7, 4}, {'1', 7, 3}, {'7', 7, 2}, {'8', 0, 2}, {'2', 0, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(slider_handleEvent(nullptr, &icon, c.key, 0), c.result) << char(c.key);
        EXPECT_EQ(data.value, c.value) << char(c.key);
    }
}

class SliderDrawing : public GuiFixture {};

TEST_F(SliderDrawing, ThumbFollowsTheValue)
{
    startGui(16);
    SliderData data = {0, 0, 4, {0, 0}, 0};
    Rect r = {20, -49, 219, -20};
    GuiIcon *icon = classIcon(r, slider_draw, &data);
    GuiWindow *w = classWindow;
    icon->foreColour = 3;
    gui_showIcon(w, icon, 1);
    int thumbRow = -20 - 5;
    EXPECT_EQ(pixel(20 + 3, thumbRow), colour(3));
    data.value = 4;
    gui_redrawRect(w, &r);
    int e = 20 + ((199 - 8) * 4) / 4;
    EXPECT_EQ(pixel(e + 3, thumbRow), colour(3));
    EXPECT_NE(pixel(20 + 3, thumbRow), colour(3));
}

} // namespace

// A touch along the slider picks the nearest value, also for a range that ends at 0.
TEST_F(SliderDrawing, TouchPicksTheValueUnderIt)
{
    startGui(16);
    const Rect r = {20, -49, 219, -20};
    struct Case {
        int16_t minimum, maximum;
        int x, value;
    } cases[] = {
        {0, 4, 20, 0}, {0, 4, 218, 4}, {-4, 0, 20, -4}, {-4, 0, 120, -2}, {-4, 0, 218, 0},
    };
    for (const Case &c : cases) {
        SliderData data = {99, c.minimum, c.maximum, {0, 0}, 0};
        GuiIcon *icon = classIcon(r, slider_draw, &data);
        host_touch(1, c.x, 30, host_elapsedMs());
        ASSERT_EQ(os_getKey(), OS_TOUCH | 1);
        EXPECT_NE(slider_handleTouch(nullptr, icon, 1), 0) << c.minimum << ".." << c.maximum << " at " << c.x;
        EXPECT_EQ(data.value, c.value) << c.minimum << ".." << c.maximum << " at " << c.x;
    }
}
