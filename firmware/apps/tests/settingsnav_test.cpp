// Focus moves of the settings pages by the navigation keys on a running unit: rows written by
// hand from the page layouts (hidden and greyed controls passed over), and every page checked
// for a row per focusable control, targets on the page itself and every control reachable.
#include "apps/about.h"
#include "apps/settingsmypoi.h"
#include "apps/settingsnav.h"
#include "apps/settingspages.h"
#include "apps/settingspoi.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "guicore/cycle.h"
#include "screenfixture.h"
#include "smallcard.h"

#include <set>
#include <vector>

namespace {

using Opener = GuiWindow *(*)();
// Opener takes no argument, while this page's create call wants a title, so the wrapper supplies a
// fixed one. That lets the page stand in kPages like the others.
GuiWindow *activePoiPage() { return settings_createActivePoiWindow("MY POI"); }

// A page under test. The window id is the key: pageOf finds the entry by it, and settings_navTable
// is asked for that page's table with it. The name only serves to tell pages apart in failure
// messages.
struct PageCase {
    const char *name;
    Opener open;
    int window;
};
// Every window used in kMoves needs an entry here, because KeysMoveTheFocusByThePageLayout stops
// at a row whose page pageOf cannot find. EveryPageHasACompleteTable walks the whole list, so a
// page added here gets the completeness checks without further code.
const PageCase kPages[] = {
    {"Route 1/3", settings_createRoutes2Window, IDW_SETTINGS_ROUTES2},
    {"Route 2/3", settings_createRoutesWindow, IDW_SETTINGS_ROUTES},
    {"Route 3/3", settings_createRoutes1Window, IDW_SETTINGS_ROUTES1},
    {"Language", settings_createLanguageWindow, IDW_SETTINGS_LANGUAGE},
    {"Maps", settings_createMapsWindow, IDW_SETTINGS_MAPS},
    {"Display 1/2", settings_createDisplay0Window, IDW_SETTINGS_DISPLAY0},
    {"Display 2/2", settings_createDisplay1Window, IDW_SETTINGS_DISPLAY1},
    {"Points of Interest", settings_createPoiWindow, IDW_SETTINGS_POI},
    {"Points of Interest (cont.)", settings_createPoi2Window, IDW_SETTINGS_POI2},
    {"Alerts", settings_createAlertsWindow, IDW_SETTINGS_ALERTS},
    {"Safety", settings_createAlertSpeedWindow, IDW_SETTINGS_ALERT_SPEED},
    {"My Data", settings_createMyDataWindow, IDW_SETTINGS_MYDATA},
    {"My POI", settings_createMyPoiWindow, IDW_SETTINGS_MYPOI},
    {"POI Activation", activePoiPage, IDW_SETTINGS_ACTIVEPOI},
    {"Clear Data", settings_createClearDataWindow, IDW_SETTINGS_CLEAR_DATA},
    {"Settings 2/2", settings_createGeneralWindow, IDW_SETTINGS_GENERAL},
    {"Startup", settings_createStartupWindow, IDW_SETTINGS_GENERAL_STARTUP},
    {"Measurements", settings_createMeasurementWindow, IDW_SETTINGS_GENERAL_MEASUREMENT},
    {"About", settings_createAboutWindow, IDW_ABOUT},
};

// On a generated card, so that the POI pages have types and My POI a set.
class SettingsNav : public ScreenFixture {
  protected:
    // The base fixture goes first, and the card is written before a test calls startAtMainMenu, so
    // the unit finds the maps when it starts. A failed assertion here is fatal, and the test body
    // is then not run.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
    }
    // Shows the page as a modal window over whichever one is modal now, and lets the unit run for
    // 20 ms before handing it back. It gives null when the opener creates nothing, so callers
    // assert on the result before they use or close it.
    GuiWindow *open(Opener opener)
    {
        GuiWindow *page = opener();
        if (page == nullptr) return nullptr;
        guiex_doModal(guiex_getModalWindow(), page);
        runFor(20);
        return page;
    }
    // Pairs with open(). Pages are opened over the current modal window, so a test that loops over
    // pages must close each one, or the next would be stacked on top of it.
    void close(GuiWindow *page)
    {
        guiex_endModal(page, GUI_IDOK);
        runFor(20);
    }
    // Walks the tree depth first, a control before its children, since controls may sit in the
    // child list of another icon. The order matters to callers: iconOf returns the first icon with
    // a matching id, and the reachability search starts at the first control that can take the
    // focus.
    static void collect(GeDList &list, std::vector<GuiIcon *> *out)
    {
        for (GuiIcon *icon = gui_first<GuiIcon>(list); icon != nullptr; icon = gui_next(icon)) {
            out->push_back(icon);
            collect(icon->children, out);
        }
    }
    // Hidden and greyed icons are included. The callers filter, because the completeness check
    // wants rows for hidden controls as well.
    static std::vector<GuiIcon *> icons(GuiWindow *page)
    {
        std::vector<GuiIcon *> out;
        collect(page->icons, &out);
        return out;
    }
    // The voice list of the Language page has no name: the table's cycle entry stands for it.
    static int idOf(GuiIcon *icon)
    {
        // An icon may have no def, so that is tested before its draw function, which is what
        // identifies a cycle. The page is recognised by the modal window and not by the icon, so
        // the result is right only while the page is open. On other pages a cycle keeps its
        // resource id, as the speed cycle of the Safety page does.
        bool cycle = icon->def != nullptr && icon->def->draw == cycle_draw;
        return cycle && guiex_getModalWindow() == GET_WINDOW(IDW_SETTINGS_LANGUAGE) ? SETTINGSNAV_CYCLE
                                                                                    : resource_getIconId(icon);
    }
    // Compares through idOf, so the table's SETTINGSNAV_CYCLE entry finds the voice list too. Null
    // means that the page has no such control, which is how the completeness check detects a wrong
    // target.
    static GuiIcon *iconOf(GuiWindow *page, int id)
    {
        for (GuiIcon *icon : icons(page))
            if (idOf(icon) == id) return icon;
        return nullptr;
    }
    // A focusOrder of 0 or less marks an icon that is not focusable at all. A hidden or greyed
    // control with a positive order is focusable in principle but not at the moment, so it needs a
    // table row yet is not expected to be reached.
    static bool takesFocus(GuiIcon *icon) { return icon->focusOrder > 0 && icon->visible && !icon->disabled; }
    // The focused control after the key, sent straight to the page.
    static int move(GuiWindow *page, int from, int key)
    {
        guiex_setFocus(page, iconOf(page, from));
        guiex_sendEvent(page, WM_GUI_KEY, 0, key);
        return page->focusIcon != nullptr ? idOf(page->focusIcon) : 0;
    }
};

// One expected step. A key that must leave the focus alone is written with the same control in
// from and to, as for '4' on the freeway slider.
struct Move {
    int window;
    int from;
    char key;
    int to;
};

// By the layouts: the bottom row is Back, Save, Next; '2' from it wraps to the first control
// and '8' from the first control to Save. Sliders and cycles keep '4' and '6'.
const Move kMoves[] = {
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE, '2', IDI_SETTINGES_ROUTES_SLIDER_FREEWAY},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE, '8', IDI_SETTINGS_ROUTE1_SAVE},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_FREEWAY, '4', IDI_SETTINGES_ROUTES_SLIDER_FREEWAY},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGES_ROUTES_SLIDER_URBAN, '2', IDI_SETTINGS_ROUTES_SET_DEFAULT},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGS_ROUTE1_SAVE, '6', IDI_SETTINGS_ROUTES2_NEXT_BUTNEXTUP},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGS_ROUTES2_NEXT_BUTNEXTUP, '6', IDI_SETTINGS_ROUTES2_NEXT_BUTNEXTUP},
    {IDW_SETTINGS_ROUTES2, IDI_SETTINGS_ROUTES2_BACK_BUTBACKUP, '2', IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS, '6', IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS_WARNING},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS_WARNING, '4',
     IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS_WARNING, '2',
     IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS_WARNING},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_FERRY_WARNING, '2', IDI_SETTINGS_ROUTES_NEXT_BUTNEXTUP},
    {IDW_SETTINGS_ROUTES, IDI_SETTINGS_ROUTES_AVOID_FERRY, '2', IDI_SETTINGS_ROUTE2_SAVE},
    {IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTES_TRACK_RECORDING, '2', IDI_SETTINGS_ROUTE3_SAVE},
    {IDW_SETTINGS_ROUTES1, IDI_SETTINGS_ROUTE3_SAVE, '6', IDI_SETTINGS_ROUTE3_SAVE},
    {IDW_SETTINGS_LANGUAGE, IDI_SETTINGS_LANGUAGE_SAVE, '4', IDI_SETTINGS_LANGUAGE_BACK_BUTBACKUP},
    {IDW_SETTINGS_LANGUAGE, IDI_SETTINGS_LANGUAGE_BACK_BUTBACKUP, '2', IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE},
    // Memory Card Maps is hidden in the place of Points of Interest.
    {IDW_SETTINGS_MAPS, IDI_SETTINGS_MAPS_INTERNAL_MAPS, '2', IDI_SETTINGS_MAPS_POI},
    {IDW_SETTINGS_MAPS, IDI_SETTINGS_MAPS_BACK_BUTBACKUP, '8', IDI_SETTINGS_MAPS_POI},
    {IDW_SETTINGS_MAPS, IDI_SETTINGS_MAPS_POI, '8', IDI_SETTINGS_MAPS_INTERNAL_MAPS},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_RADIO_COLOR_DAY, '6', IDI_SETTINGS_DISPLAY_RADIO_COLOR_NIGHT},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_RADIO_COLOR_NIGHT, '2', IDI_SETTINGS_DISPLAY_AUTOZOOM},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY_NEXT_5TURNS_SCREEN, '2', IDI_SETTINGS_DISPLAY1_SAVE},
    {IDW_SETTINGS_DISPLAY0, IDI_SETTINGS_DISPLAY0_NEXT_BUTNEXTUP, '4', IDI_SETTINGS_DISPLAY1_SAVE},
    // My Destinations is hidden below No Entry Roads.
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_NO_ENTRY_ROADS, '2', IDI_SETTINGS_DISPLAY2_SAVE},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY2_SAVE, '8', IDI_SETTINGS_DISPLAY_NO_ENTRY_ROADS},
    {IDW_SETTINGS_DISPLAY1, IDI_SETTINGS_DISPLAY_TOPOGRAPHIC, '8', IDI_SETTINGS_DISPLAY2_SAVE},
    {IDW_SETTINGS_POI, IDI_SETTINGS_POI1_TURNON, '2', IDI_SETTINGS_POI1_TURNOFF},
    {IDW_SETTINGS_POI, IDI_SETTINGS_POI1_TURNON, '8', IDI_SETTINGS_POI_SHOW_ICONS},
    {IDW_SETTINGS_POI, IDI_SETTINGS_POI_BACK_BUTBACKUP, '2', IDI_SETTINGS_POI_SHOW_ICONS},
    {IDW_SETTINGS_ALERTS, IDI_SETTINGS_ALERTS_ACTIVE_POI, '2', IDI_SETTINGS_ALERTS_SPEED},
    {IDW_SETTINGS_ALERTS, IDI_SETTINGS_ALERTS_ACTIVE_POI, '8', IDI_SETTINGS_ALERTS_BACK_BUTBACKUP},
    // Recalculating and Voice Instruction are hidden below GPS lost.
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST, '2', IDI_SETTINGS_LANG_SAFETY_SAVE},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_LANG_SAFETY_SAVE, '8', IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0, '2',
     IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_DRIVER_PROTECTION},
    {IDW_SETTINGS_ALERT_SPEED, IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0, '6',
     IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0},
    {IDW_SETTINGS_MYDATA, IDI_SETTINGS_MYDATA_CLEAR_DATA, '2', IDI_SETTINGS_MYDATA_BACK_BUTBACKUP},
    {IDW_SETTINGS_MYPOI, IDI_SETTINGS_MYPOI_SAVE, '4', IDI_SETTINGS_MYPOI_BACK_BUTBACKUP},
    {IDW_SETTINGS_MYPOI, IDI_SETTINGS_MYPOI_BACK_BUTBACKUP, '6', IDI_SETTINGS_MYPOI_SAVE},
    // Reset GPS is hidden below Clear Avoid Areas.
    {IDW_SETTINGS_CLEAR_DATA, IDI_SETTINGS_CLEAR_DATA_GEOBANS, '2', IDI_SETTINGS_CLEAR_DATA_BACK_BUTBACKUP},
    {IDW_SETTINGS_CLEAR_DATA, IDI_SETTINGS_CLEAR_DATA_BACK_BUTBACKUP, '8', IDI_SETTINGS_CLEAR_DATA_GEOBANS},
    {IDW_SETTINGS_CLEAR_DATA, IDI_SETTINGS_CLEAR_DATA_RECENTS, '6', IDI_SETTINGS_CLEAR_DATA_RECENTS},
    {IDW_SETTINGS_GENERAL, IDI_SETTINGS_GENERAL_GPS_STATUS, '2', IDI_SETTINGS_GENERAL_BACK_BUTBACKUP},
    {IDW_SETTINGS_GENERAL, IDI_SETTINGS_GENERAL_ABOUT, '8', IDI_SETTINGS_GENERAL_BACK_BUTBACKUP},
    {IDW_SETTINGS_GENERAL_STARTUP, IDI_SETTINGS_GENERAL_STARTUP_SHOW_TUTORIAL, '2', IDI_SETTINGS_STARTUP_SAVE},
    {IDW_SETTINGS_GENERAL_STARTUP, IDI_SETTINGS_STARTUP_SAVE, '8', IDI_SETTINGS_GENERAL_STARTUP_SHOW_TUTORIAL},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DEG_MIN_SEC, '2',
     IDI_SETTINGS_GENERAL_MEASUREMENT_TIME_OFFSET_ITEM0},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_TIME_OFFSET_ITEM0, '2',
     IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_12_HOUR},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_TIME_OFFSET_ITEM0, '4',
     IDI_SETTINGS_GENERAL_MEASUREMENT_TIME_OFFSET_ITEM0},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_12_HOUR, '6',
     IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_24_HOUR},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_24_HOUR, '2',
     IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES, '4',
     IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM},
    {IDW_SETTINGS_GENERAL_MEASUREMENT, IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DECIMAL, '8',
     IDI_SETTINGS_MEASUREMENTS_SAVE},
    {IDW_ABOUT, IDI_ABOUT_BACK_BUTBACKUP, '6', IDI_ABOUT_NEXT_BUTNEXTUP},
    {IDW_ABOUT, IDI_ABOUT_NEXT_BUTNEXTUP, '2', IDI_ABOUT_NEXT_BUTNEXTUP},
};

// A linear search that returns the first entry with this window id, or null when kPages has none;
// the caller asserts on that.
const PageCase *pageOf(int window)
{
    for (const PageCase &p : kPages)
        if (p.window == window) return &p;
    return nullptr;
}

// The page is opened afresh for every row, so a focus or a cycle edit left by one move is gone
// before the next. For the first row, Route 1/3 opens, the focus is put on the route type slider,
// '2' is sent, and the freeway slider must have the focus. A wrong target is only recorded and the
// remaining rows still run, while a page that cannot be opened ends the test.
TEST_F(SettingsNav, KeysMoveTheFocusByThePageLayout)
{
    ASSERT_TRUE(startAtMainMenu());
    for (const Move &m : kMoves) {
        const PageCase *p = pageOf(m.window);
        ASSERT_NE(p, nullptr);
        GuiWindow *page = open(p->open);
        ASSERT_NE(page, nullptr) << p->name;
        EXPECT_EQ(move(page, m.from, m.key), m.to) << p->name << " from " << m.from << " key " << m.key;
        close(page);
    }
}

// Without the miles radio (a language other than English) the measurement page's other table:
// 24 Hour leads down to kilometres, which has nothing to its right.
TEST_F(SettingsNav, MeasurementPageWithoutMiles)
{
    ASSERT_TRUE(startAtMainMenu());
    // The language has to change before the page is created, as the expected moves hold only for a
    // page built without the miles radio. The visibility assertion below confirms that this is the
    // case.
    la_setLanguage(4);
    GuiWindow *page = open(settings_createMeasurementWindow);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(GET_ICON(IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES)->visible);
    // Up is not simply the reverse of down here: '2' from 24 Hour gives kilometres, but '8' from
    // kilometres gives 12 Hour. The middle row expects the focus to stay where it is.
    struct Case {
        int from;
        char key;
        int to;
    } cases[] = {
        {IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_24_HOUR, '2', IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM},
        {IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM, '6', IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM},
        {IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_KM, '8', IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_12_HOUR},
    };
    for (const Case &c : cases) EXPECT_EQ(move(page, c.from, c.key), c.to) << c.from << " key " << c.key;
    close(page);
}

// Greyed controls of the activation page are passed over until Active is switched on.
TEST_F(SettingsNav, ActivationPagePassesGreyedControls)
{
    ASSERT_TRUE(startAtMainMenu());
    GuiWindow *page = open(activePoiPage);
    ASSERT_NE(page, nullptr);
    // The data of the check box is held by pointer, so the same variable shows its state before
    // and after the Enter key while the page stays open.
    auto *active = static_cast<CheckBoxData *>(GET_ICON(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS)->data);
    ASSERT_EQ(active->checked, 0);
    // With Active off, the controls between the check box and the third slider are skipped in both
    // directions. Once it is on, the same '2' from the check box stops at Visual.
    EXPECT_EQ(move(page, IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS, '2'), IDI_ACTIVEPOISLIDER3);
    EXPECT_EQ(move(page, IDI_ACTIVEPOISLIDER3, '8'), IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS);
    // Enter acts on the focused control, so the check box needs the focus first. The key goes
    // through the unit's normal input and the checked field is not written directly, so that the
    // page itself reacts and enables its greyed controls.
    guiex_setFocus(page, GET_ICON(IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS));
    tap(KEY_ENTER);
    ASSERT_EQ(active->checked, 1);
    EXPECT_EQ(move(page, IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS, '2'), IDI_SETTINGS_ACTIVEPOI_VISUAL);
    EXPECT_EQ(move(page, IDI_SETTINGS_ACTIVEPOI_VISUAL, '6'), IDI_SETTINGS_ACTIVEPOI_AUDIO);
    EXPECT_EQ(move(page, IDI_SETTINGS_ACTIVEPOI_AUDIO, '2'), IDI_ACTIVEPOISLIDER2);
    close(page);
}

// A cycle being edited ends its edit when the focus leaves it.
TEST_F(SettingsNav, LeavingACycleEndsItsEdit)
{
    ASSERT_TRUE(startAtMainMenu());
    GuiWindow *page = open(settings_createAlertSpeedWindow);
    ASSERT_NE(page, nullptr);
    GuiIcon *cycle = GET_ICON(IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0);
    guiex_setFocus(page, cycle);
    // On a cycle '6' does not move the focus; it starts the edit. The assertion that follows
    // matters, because the final check for 0 would also pass if no edit had ever begun.
    guiex_sendEvent(page, WM_GUI_KEY, 0, '6');
    ASSERT_EQ(static_cast<CycleData *>(cycle->data)->editing, 1);
    EXPECT_EQ(move(page, IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0, '2'),
              IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_DRIVER_PROTECTION);
    EXPECT_EQ(static_cast<CycleData *>(cycle->data)->editing, 0);
    close(page);
}

// Every page: each focusable control has a row (hidden ones too, they may be shown), every
// target is a control of the page, and the keys reach every control that can take the focus.
TEST_F(SettingsNav, EveryPageHasACompleteTable)
{
    ASSERT_TRUE(startAtMainMenu());
    for (const PageCase &p : kPages) {
        GuiWindow *page = open(p.open);
        ASSERT_NE(page, nullptr) << p.name;
        // The flag passed to settings_navTable selects the table that fits the measurement page as
        // shown, with or without miles. The icon may be null when the page does not have it, and
        // this counts as not shown.
        GuiIcon *miles = GET_ICON(IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES);
        int rows = 0;
        const SettingsNavMove *table = settings_navTable(p.window, miles != nullptr && miles->visible, &rows);
        ASSERT_NE(table, nullptr) << p.name;
        // controls gathers every focusable id, hidden and greyed ones included, and is compared
        // with the rows in inTable. reachable holds only those that can take the focus now, and is
        // compared with what the keys arrive at.
        std::set<int> controls, inTable;
        std::vector<int> reachable;
        for (GuiIcon *icon : icons(page)) {
            if (icon->focusOrder <= 0) continue;
            controls.insert(idOf(icon));
            if (takesFocus(icon)) reachable.push_back(idOf(icon));
        }
        for (int i = 0; i < rows; ++i) {
            inTable.insert(table[i].control);
            // SETTINGSNAV_STAY and SETTINGSNAV_DEFAULT are instructions and not control ids, so
            // they are left out of the search on the page.
            for (int target : {table[i].left, table[i].right, table[i].up, table[i].down})
                if (target != SETTINGSNAV_STAY && target != SETTINGSNAV_DEFAULT) {
                    EXPECT_NE(iconOf(page, target), nullptr) << p.name << ": target " << target << " not on the page";
                }
        }
        // The miles radio is the one control excused from having a row, and only while it is
        // hidden, because the table for that state need not mention it.
        for (int id : controls)
            if (id != IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_MILES || (miles != nullptr && miles->visible)) {
                EXPECT_EQ(inTable.count(id), 1u) << p.name << ": no row for " << id;
            }
        // Reach by keys from the first reachable control.
        ASSERT_FALSE(reachable.empty()) << p.name;
        std::set<int> seen = {reachable[0]};
        std::vector<int> todo = {reachable[0]};
        while (!todo.empty()) {
            int from = todo.back();
            todo.pop_back();
            for (char key : {'2', '4', '6', '8'}) {
                // move() puts the focus back on the same starting control for each key, so '4' is
                // tried from there even though '2' has just led elsewhere.
                int to = move(page, from, key);
                // insert reports true only for an id not met before, so each control is queued
                // once and the loop ends although the moves form circles. A key that keeps the
                // focus gives back the same id and adds nothing.
                if (seen.insert(to).second) todo.push_back(to);
            }
        }
        for (int id : reachable) EXPECT_EQ(seen.count(id), 1u) << p.name << ": " << id << " cannot be reached";
        close(page);
    }
}

} // namespace
