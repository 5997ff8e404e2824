// The POI screens on a generated card: the nearest POI screen from the destination menu
// (types, POIs with distance and direction, details with a preview, Go), the POI detail
// window's buttons per mode, the POI type settings and poitypes.dat, and the small pieces of
// text they are built from.
#include "screenfixture.h"
#include "smallcard.h"
#include "wizardpage.h"

#include "apps/destination.h"
#include "apps/destpreview.h"
#include "apps/destwizard.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "apps/poidetail.h"
#include "apps/poitypes.h"
#include "apps/textentry.h"
#include "engine/display/display.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/routing/rtlocation.h"

#include <cstring>
#include <string>

namespace {

class PoiScreens : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
    }
    void notify(int id, int wait = 20)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(wait);
    }
    void key(int code, int wait = 20)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, code);
        runFor(wait);
    }
    void openNearest()
    {
        ASSERT_TRUE(startAtMainMenu());
        notify(IDI_MAINMENU_DESTINATION);
        ASSERT_EQ(modalId(), IDW_DESTMENU);
        notify(IDI_DESTMENU_NEARESTPOI, 400);
    }
    int optionWith(const char *label) { return wizardpage_optionWith(label); }
    // The first POI of the card, by the geocoder.
    NamedLocation anyPoi()
    {
        PoiSearchContext context{};
        context.noArea = 1;
        enpigeo_setSearchContext(&context);
        PoiResult results[4];
        NamedLocation at{};
        EXPECT_GT(enpigeo_searchPois(results, 4, ""), 0);
        EXPECT_TRUE(enpigeo_getPoiLocation(&at, &results[0]));
        return at;
    }
};

// Without a fix the screen searches around the map view's centre (not 0, 0): the types come
// with " - ANY TYPE -" first, the POIs with distance and direction, and Go hands the map a
// type-2 record of the chosen POI.
TEST_F(PoiScreens, NearestWithoutFixToGo)
{
    ASSERT_TRUE(startAtMainMenu());
    // The view centred on a POI, as if the map had been panned there.
    NamedLocation target = anyPoi();
    display_setCentre(target.x, target.y);
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_NEARESTPOI, 400);
    NearestPoiView view = nearestpoientry_view();
    EXPECT_EQ(view.centreX, target.x);
    EXPECT_EQ(view.centreY, target.y);
    ASSERT_EQ(modalId(), IDW_POILIST);
    EXPECT_EQ(std::string(GET_STRING(IDI_POILIST_ITEM01)), " - ANY TYPE -");
    EXPECT_GT(view.typeCount, 0);
    runFor(600);
    notify(IDI_POILIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    view = nearestpoientry_view();
    EXPECT_EQ(view.stage, 1);
    ASSERT_GT(view.poiCount, 0);
    char first[256];
    ASSERT_TRUE(text_currentRequest()->getFunc(first, sizeof first, 0));
    // The nearest is the POI under the centre: "(0m ...) name" or similar, a distance first.
    EXPECT_EQ(first[0], '(') << first;
    EXPECT_NE(std::strstr(first, ") "), nullptr) << first;
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_NEARESTPOI);
    view = nearestpoientry_view();
    EXPECT_EQ(view.stage, 2);
    EXPECT_EQ(view.zoomIndex, 0) << "a POI at the centre takes the closest zoom";
    EXPECT_TRUE(GET_ICON(IDI_NEARESTPOI_GOBUTTON)->visible);
    EXPECT_FALSE(GET_ICON(IDI_NEARESTPOI_ADDTOTRIPBUTTON)->visible);
    EXPECT_STREQ(GET_STRING(IDI_NEARESTPOI_TITLE), "You are going to");
    // "-" zooms out by one, "+" back; not below 0.
    key('+');
    EXPECT_EQ(nearestpoientry_view().zoomIndex, 0);
    key('-');
    EXPECT_EQ(nearestpoientry_view().zoomIndex, 1);
    // Focus moves name their button in the title.
    key(54);
    EXPECT_STREQ(GET_STRING(IDI_NEARESTPOI_TITLE), "Back to previous page");
    key(52);
    EXPECT_STREQ(GET_STRING(IDI_NEARESTPOI_TITLE), "You are going to");
    notify(IDI_NEARESTPOI_GOBUTTON, 400);
    const DestinationRecord *given = map_getNewDestination();
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->type, DEST_POI);
    EXPECT_NE(given->lines[0][0], '\0') << "the POI's lines";
    NamedLocation at;
    destination_getLocation(&at, given);
    EXPECT_NE(at.x, 0);
    EXPECT_NE(modalId(), IDW_NEARESTPOI) << "the screen ended";
}

// Back from the details returns to the POI list, a cancelled list to the types, and a
// cancelled type list ends the screen.
TEST_F(PoiScreens, NearestBackWalks)
{
    ASSERT_TRUE(startAtMainMenu());
    NamedLocation target = anyPoi();
    display_setCentre(target.x, target.y);
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_NEARESTPOI, 400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    runFor(600);
    notify(IDI_POILIST_ITEM01, 400);
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_NEARESTPOI);
    key(KEY_CANCEL, 400);
    EXPECT_EQ(nearestpoientry_view().stage, 1);
    ASSERT_EQ(modalId(), IDW_TEXT);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
    runFor(400);
    EXPECT_EQ(nearestpoientry_view().stage, 0);
    ASSERT_EQ(modalId(), IDW_POILIST);
    runFor(600);
    key(KEY_CANCEL, 400);
    EXPECT_EQ(modalId(), IDW_DESTMENU);
}

// The detail window's buttons by mode; a POI the maps do not hold offers none.
TEST_F(PoiScreens, DetailButtonsByMode)
{
    ASSERT_TRUE(startAtMainMenu());
    NamedLocation poi = anyPoi();
    struct Case {
        int mode;
        bool go, trip;
    };
    const Case cases[] = {{0, true, true}, {4, true, false}, {5, false, true}};
    for (const Case &c : cases) {
        GuiWindow *window = poidetail_createWindow(c.mode, &poi);
        ASSERT_NE(window, nullptr);
        guiex_doModal(guiex_getModalWindow(), window);
        runFor(50);
        EXPECT_EQ(GET_ICON(IDI_POIDETAIL_GO)->visible, c.go) << c.mode;
        EXPECT_EQ(GET_ICON(IDI_POIDETAIL_SAVE)->visible, c.go) << c.mode;
        EXPECT_EQ(GET_ICON(IDI_POIDETAIL_ADDTOTRIP)->visible, c.trip) << c.mode;
        EXPECT_NE(GET_STRING(IDI_POIDETAIL_LABELNAMEDATA)[0], '\0');
        EXPECT_NE(GET_STRING(IDI_POIDETAIL_LABELTYPEDATA)[0], '\0');
        key(KEY_CANCEL, 50);
    }
    // A full trip plan takes no more stops: Add to trip is not offered.
    DestinationRecord stop{};
    stop.type = DEST_POI;
    destination_setLocation(&stop, &poi);
    destination_formatLines(&stop);
    for (int i = 0; multiroute_hasRoom() && i < 20; i++) multiroute_addStop(guiex_getModalWindow(), &stop, -1, -1);
    ASSERT_FALSE(multiroute_hasRoom());
    for (int mode : {0, 5}) {
        guiex_doModal(guiex_getModalWindow(), poidetail_createWindow(mode, &poi));
        runFor(50);
        EXPECT_FALSE(GET_ICON(IDI_POIDETAIL_ADDTOTRIP)->visible) << mode;
        key(KEY_CANCEL, 50);
    }
    NamedLocation nowhere = poi;
    nowhere.x += 300000; // 3 degrees off: no POI there
    GuiWindow *window = poidetail_createWindow(4, &nowhere);
    guiex_doModal(guiex_getModalWindow(), window);
    runFor(50);
    EXPECT_FALSE(GET_ICON(IDI_POIDETAIL_GO)->visible);
    EXPECT_FALSE(GET_ICON(IDI_POIDETAIL_SAVE)->visible);
    EXPECT_FALSE(GET_ICON(IDI_POIDETAIL_ADDTOTRIP)->visible);
}

// Types hidden in poitypes.dat are hidden; names of no type change nothing; the file written
// back holds exactly the hidden names; a file that cannot be written reports 0.
TEST_F(PoiScreens, TypeSettingsAndTheirFile)
{
    ASSERT_TRUE(startAtMainMenu());
    int count = poientry_loadPoiTypes(1);
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; i++) EXPECT_TRUE(poientry_getType(i)->shown);
    for (int i = 1; i < count; i++)
        EXPECT_LE(std::strncmp(poientry_getType(i - 1)->displayName, poientry_getType(i)->displayName, 72), 0);
    std::string hidden = poientry_getType(1)->storedName;

    auto field = [](const std::string &name) {
        std::string f(72, '\0');
        f.replace(0, name.size(), name);
        return f;
    };
    writeFile('a', "poitypes.dat", field("NO SUCH TYPE"));
    poientry_loadPoiTypes(1);
    for (int i = 0; i < count; i++) EXPECT_TRUE(poientry_getType(i)->shown);

    writeFile('a', "poitypes.dat", field("NO SUCH TYPE") + field(hidden));
    poientry_loadPoiTypes(1);
    EXPECT_FALSE(poientry_isTypeShown(hidden.c_str(), 0));
    EXPECT_TRUE(poientry_isTypeShown(poientry_getType(0)->storedName, 0));
    EXPECT_FALSE(poientry_isTypeShown("NO SUCH TYPE", 0));
    EXPECT_TRUE(poientry_isTypeShown("NO SUCH TYPE", 1)) << "the always-shown category needs a name only";
    EXPECT_FALSE(poientry_isTypeShown("", 1));

    ASSERT_EQ(poientry_writeHiddenTypes(), 1);
    EXPECT_EQ(readFile('a', "poitypes.dat"), field(hidden));
    EXPECT_EQ(poientry_setTypeCheckedByName(poientry_getType(1)->displayName, 1), 1);
    EXPECT_EQ(poientry_setTypeCheckedByName("no such type", 0), 0);
    ASSERT_EQ(poientry_writeHiddenTypes(), 1);
    EXPECT_EQ(readFile('a', "poitypes.dat"), "") << "none hidden: an empty file";

    // A name without its NUL is skipped and the file kept as .bad before the rewrite.
    writeFile('a', "poitypes.dat", std::string(72, 'X') + field(hidden) + "cut");
    poientry_loadPoiTypes(1);
    EXPECT_FALSE(poientry_isTypeShown(hidden.c_str(), 0));
    ASSERT_EQ(poientry_writeHiddenTypes(), 1);
    EXPECT_EQ(readFile('a', "poitypes.bad").size(), 72u * 2 + 3);
    EXPECT_EQ(readFile('a', "poitypes.dat"), field(hidden));

    // Unwritable: a folder stands where the file would go.
    std::filesystem::remove(hostPath('a', "poitypes.dat"));
    std::filesystem::create_directories(hostPath('a', "poitypes.dat"));
    std::filesystem::create_directories(hostPath('a', "poitypes.tmp"));
    EXPECT_EQ(poientry_writeHiddenTypes(), 0);
}

// A type hidden in the settings is not offered by the wizard's POI type list.
TEST_F(PoiScreens, HiddenTypeLeavesTheWizardsList)
{
    ASSERT_TRUE(startAtMainMenu());
    ASSERT_GE(poientry_loadPoiTypes(1), 1);
    std::string hidden = poientry_getType(0)->displayName;
    ASSERT_EQ(poientry_setTypeCheckedByName(hidden.c_str(), 0), 1);
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_ADDRESS, 400);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    notify(optionWith("Find place of interest"), 400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    const TextEntry *request = text_currentRequest();
    int n = request->genFunc("");
    ASSERT_GT(n, 1);
    for (int i = 1; i < n; i++) {
        char text[256];
        ASSERT_TRUE(request->getFunc(text, sizeof text, i));
        EXPECT_NE(std::string(text), hidden);
    }
}

TEST(PoiText, DetailTextSplitsIntoCapitalisedFields)
{
    struct Case {
        const char *text, *first, *second;
    };
    const Case cases[] = {
        {"PHONE: +377 93 15 20 00\nopening_hours: Mo-Sa", "Phone: +377 93 15 20 00", "Opening_hours: Mo-Sa"},
        {"wEBsite: http://A.B\r\nno colon here", "Website: http://A.B", ""},
        {"no colon\nfax: 12", "", "Fax: 12"},
        {"only: one", "Only: one", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        char first[72], second[72];
        poientry_splitDetailText(c.text, first, sizeof first, second, sizeof second);
        EXPECT_STREQ(first, c.first) << c.text;
        EXPECT_STREQ(second, c.second) << c.text;
    }
    char small[8], second[72];
    poientry_splitDetailText("name: a long value", small, sizeof small, second, sizeof second);
    EXPECT_STREQ(small, "Name: a");
}

TEST(PoiText, PreviewZoomForDistance)
{
    struct Case {
        uint32_t metres;
        int index;
    };
    // The smallest step whose half scale exceeds the distance; beyond the table the last.
    const Case cases[] = {{0, 0}, {63, 0}, {64, 1}, {159, 1}, {160, 2}, {1023999, 14}, {1024000, 14}, {90000000, 14}};
    for (const Case &c : cases) EXPECT_EQ(destpreview_zoomForDistance(c.metres), c.index) << c.metres;
    DestPreview p{};
    EXPECT_EQ(destpreview_zoom(&p, '+'), 0);
    EXPECT_EQ(destpreview_zoom(&p, '-'), 1);
    EXPECT_EQ(p.zoomIndex, 1);
    p.zoomIndex = 14;
    EXPECT_EQ(destpreview_zoom(&p, '-'), 0);
    EXPECT_EQ(p.zoomIndex, 14);
}

// Back from the wizard's POI names gives the type list, and back from that the option page.
TEST_F(PoiScreens, WizardPoiNamesBackToTheTypes)
{
    ASSERT_TRUE(startAtMainMenu());
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_ADDRESS, 400);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    notify(optionWith("Find place of interest"), 400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    runFor(600);
    notify(IDI_POILIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, '\b');
    runFor(400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    runFor(600);
    key(KEY_CANCEL, 400);
    EXPECT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(destWizardUI_get()->chainLength, 1);
}

} // namespace
