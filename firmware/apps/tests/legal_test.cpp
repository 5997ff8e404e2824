// The legal notice: Enter accepts by default, '4' then Enter declines and the unit stops with
// exit code 2; other keys cannot get past it.
#include "apps/legal.h"

#include "screenfixture.h"

namespace {

class Legal : public ScreenFixture {};

TEST_F(Legal, AcceptLeadsToTheMainMenu)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    ASSERT_EQ(modalId(), IDW_LEGAL_WINDOW);
    for (int key : {int{KEY_CANCEL}, int{KEY_MENU}, int{'2'}, int{'8'}, int{KEY_OPTIONS}}) tap(key);
    EXPECT_EQ(modalId(), IDW_LEGAL_WINDOW);
    tap('4');
    tap('6');
    tap(KEY_ENTER);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

TEST_F(Legal, DeclineStopsTheUnitWithCodeTwo)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    ASSERT_EQ(modalId(), IDW_LEGAL_WINDOW);
    tap('4');
    EXPECT_EQ(GET_WINDOW(IDW_LEGAL_WINDOW)->focusIcon, GET_ICON(IDI_LEGAL_DECLINE));
    press(KEY_ENTER);
    EXPECT_EQ(runFor(1000), 2);
}

} // namespace
