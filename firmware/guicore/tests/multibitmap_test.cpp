// Tests of the multi-bitmap button: the image shown follows focus and press, and a set of two
// pictures falls back to the focused image when pressed.
#include "engine/graphics/grbitmap.h"
#include "guicore/multibitmap.h"
#include "guitest.h"

namespace {

class BitmapButton : public GuiFixture {};

TEST_F(BitmapButton, ImageFollowsFocusAndPress)
{
    startGui(16);
    GraphBitmap a{}, b{}, c{};
    const GraphBitmap *three[] = {&a, &b, &c};
    MultiBitmapSet set3 = {0, three, 3}, set2 = {0, three, 2};
    MultiBitmapData data{};
    Rect r = {10, -29, 60, -10};
    GuiIcon *icon = classIcon(r, multibitmap_drawButton, &data);
    GuiWindow *w = classWindow;
    icon->focusOrder = 1;
    gui_showIcon(w, icon, 1);
    struct Case {
        const MultiBitmapSet *set;
        bool focused, pressed;
        int index;
    } cases[] = {
        {&set3, false, false, 0}, {&set3, true, false, 1}, {&set3, true, true, 2},
        {&set2, true, false, 1},  {&set2, true, true, 1},  {&set2, false, true, 0},
    };
    for (const Case &k : cases) {
        data.set = k.set;
        gui_setFocus(w, k.focused ? icon : nullptr);
        icon->pressed = k.pressed;
        multibitmap_drawButton(w, icon, &r, &r);
        EXPECT_EQ(data.index, k.index) << k.focused << k.pressed << int(k.set->count);
    }
}

} // namespace
