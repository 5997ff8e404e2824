// Tests of check boxes and radio buttons: enter or a touch-up toggles and notifies, a radio
// button chooses its label for the group, and a focused box highlights box and label.
#include "guicore/check.h"
#include "guicore/radio.h"
#include "guitest.h"

namespace {

class CheckAndRadio : public GuiFixture {};

TEST_F(CheckAndRadio, EnterOrTouchUpTogglesAndNotifies)
{
    char label[] = "Tutorial";
    CheckBoxData data = {label, 0};
    GuiIcon icon{};
    icon.data = &data;
    struct Case {
        int key, touch, result, checked;
    } cases[] = {
        {13, 0, 7, 1}, {0, TS_TOUCH_UP, 7, 0}, {0, TS_TOUCH_DOWN, 0, 0}, {'6', 0, 0, 0}, {13, 0, 7, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(check_handleEvent(nullptr, &icon, c.key, c.touch), c.result) << c.key << "/" << c.touch;
        EXPECT_EQ(data.checked, c.checked) << c.key << "/" << c.touch;
    }
}

TEST_F(CheckAndRadio, RadioChoosesItsLabelForTheGroup)
{
    char uk[] = "UK English", us[] = "US English";
    GuiIcon group{};
    group.data = uk;
    GuiIcon button{};
    button.parent = &group;
    button.data = us;
    EXPECT_EQ(radio_handleEvent(nullptr, &button, '4', 0), 0);
    EXPECT_EQ(group.data, uk);
    EXPECT_EQ(radio_handleEvent(nullptr, &button, 13, 0), 7);
    EXPECT_EQ(group.data, us);
}

TEST_F(CheckAndRadio, FocusedCheckBoxHighlightsBoxAndLabel)
{
    startGui(16);
    char label[] = "Tutorial";
    CheckBoxData data = {label, 1};
    Rect r = {10, -39, 209, -20};
    GuiIcon *icon = classIcon(r, check_draw, &data);
    GuiWindow *w = classWindow;
    icon->handler = check_handleEvent;
    icon->backColour = 18;
    icon->highlightColour = 24;
    icon->foreColour = 0;
    icon->focusOrder = 1;
    gui_showIcon(w, icon, 1);
    EXPECT_EQ(pixel(12, -21), colour(18));
    gui_setFocus(w, icon);
    gui_redrawRect(w, &r);
    EXPECT_EQ(pixel(12, -21), colour(24));
    EXPECT_EQ(pixel(205, -21), colour(18)); // beyond the label
}

} // namespace
