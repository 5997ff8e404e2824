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
#include "apps/preferences.h"
#include "apps/poidetail.h"
#include "apps/poientry.h"
#include "apps/poitypes.h"
#include "apps/settingspoi.h"
#include "apps/textentry.h"
#include "engine/display/display.h"
#include "engine/display/dipoitypes.h"
#include "guicore/check.h"
#include "guicore/cyclemem.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/routing/rtlocation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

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
    void choose(int icon)
    {
        guiex_setFocus(guiex_getModalWindow(), GET_ICON(icon));
        tap(KEY_ENTER);
    }
    void openPoiSettings()
    {
        ASSERT_TRUE(startAtMainMenu());
        choose(IDI_MAINMENU_SETUP);
        choose(IDI_SETUPMENU_MAPS);
        ASSERT_EQ(modalId(), IDW_SETTINGS_MAPS);
        choose(IDI_SETTINGS_MAPS_POI);
        ASSERT_EQ(modalId(), IDW_SETTINGS_POI);
    }
    static const CheckBoxData *box(int icon) { return static_cast<CheckBoxData *>(GET_ICON(icon)->data); }
    // The names on the visible boxes of the modal page, top to bottom.
    static std::vector<std::string> shownNames(const int *ids, int n)
    {
        std::vector<std::string> names;
        for (int i = 0; i < n; i++)
            if (GET_ICON(ids[i])->visible) names.emplace_back(box(ids[i])->label);
        return names;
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

// The details preview puts the POI at its distance on the scale of its step: a step's scale
// spans the picture's larger side, so the zoom chosen by distance keeps a POI across the map.
TEST_F(PoiScreens, NearestPreviewShowsThePoiAtItsDistance)
{
    ASSERT_TRUE(startAtMainMenu());
    NamedLocation target = anyPoi();
    display_setCentre(target.x, target.y - 150); // about 170 m south of the POI
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_NEARESTPOI, 400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    runFor(600);
    notify(IDI_POILIST_ITEM01, 400);
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    notify(IDI_TEXTLIST_ITEM01, 1000);
    ASSERT_EQ(modalId(), IDW_NEARESTPOI);
    NearestPoiView view = nearestpoientry_view();
    int32_t mx = 0, my = 0;
    int w = 0, h = 0;
    ASSERT_TRUE(destpreview_lastMark(&mx, &my, &w, &h)) << "the preview was drawn with its mark";
    notify(IDI_NEARESTPOI_GOBUTTON, 400);
    NamedLocation at;
    destination_getLocation(&at, map_getNewDestination());
    int32_t ex = 0, ey = 0;
    display_worldDeltaToMetres(&ex, &ey, at.x - view.centreX, at.y - view.centreY);
    double metres = std::hypot(ex, ey);
    ASSERT_GT(metres, 20.0) << "the POI is away from the centre";
    double pixels = std::hypot(mx - w / 2, my - h / 2);
    double expected = metres * (w > h ? w : h) / DESTPREVIEW_SCALES[view.zoomIndex];
    EXPECT_NEAR(pixels, expected, 3.0) << metres << " m at step " << view.zoomIndex;
    EXPECT_LT(expected, (w > h ? w : h) / 2.0) << "the step chosen keeps the POI within half the scale";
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
    const Case cases[] = {{0, true, true}, {1, true, true}, {4, true, false}, {5, false, true}};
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
        // The name and category take the type icon's room when it is not shown (mode 1 never).
        const GuiIcon *icon = GET_ICON(IDI_POIDETAIL_TYPEBITMAP);
        if (c.mode == 1) {
            EXPECT_FALSE(icon->visible);
        }
        for (int id : {IDI_POIDETAIL_LABELNAMEDATA, IDI_POIDETAIL_LABELCATEGORYDATA}) {
            if (icon->visible) {
                EXPECT_LT(GET_ICON(id)->rect.right, icon->rect.left) << c.mode;
            } else {
                EXPECT_EQ(GET_ICON(id)->rect.right, icon->def->rect.right) << c.mode;
            }
        }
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

// poitypes.dat as a card may hold it after a fault, as the other user files are tried: every
// good name hides its type at each read and after a restart, the damage is logged, and the
// damaged file is kept as .bad only when the good names are written back. A power cut at any
// step of that save leaves the old or the new names.
class PoiTypesFile : public PoiScreens {
  protected:
    static std::string field(const std::string &name)
    {
        std::string f(72, '\0');
        f.replace(0, name.size(), name);
        return f;
    }
    // Power off and on with the card and the files kept; the type list is built afresh.
    void restart()
    {
        powerCycle();
        host_setAutoAdvanceMs(1);
        host_setTimeLimitMs(600000);
        ASSERT_TRUE(startAtMainMenu());
    }
    std::vector<std::string> hidden()
    {
        std::vector<std::string> names;
        poientry_loadPoiTypes(1);
        for (int i = 0; i < poientry_getTypeCount(); i++)
            if (!poientry_getType(i)->shown) names.emplace_back(poientry_getType(i)->storedName);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PoiTypesFile, DamagedFileKeepsEveryGoodNameAcrossReadsAndRestarts)
{
    ASSERT_TRUE(startAtMainMenu());
    ASSERT_GE(poientry_loadPoiTypes(1), 4);
    std::vector<std::string> names;
    for (int i = 0; i < 4; i++) names.emplace_back(poientry_getType(i)->storedName);
    std::sort(names.begin(), names.end());
    const std::string whole = field(names[0]) + field(names[1]) + field(names[2]);
    struct Damage {
        const char *what;
        std::string bytes;
        std::vector<std::string> hidden;
        bool damaged;
    } damages[] = {
        {"a damaged name in the middle", field(names[0]) + std::string(72, 'Z') + field(names[2]), {names[0], names[2]},
         true},
        {"a cut tail", whole.substr(0, whole.size() - 36), {names[0], names[1]}, true},
        {"a zero-length file", "", {}, false},
    };
    for (const Damage &d : damages) {
        writeFile('a', "poitypes.dat", d.bytes);
        std::filesystem::remove(hostPath('a', "poitypes.bad"));
        for (int pass = 0; pass < 3; pass++) {
            host_clearDebugOutput();
            if (pass == 2) restart();
            EXPECT_EQ(hidden(), d.hidden) << d.what << ", read " << pass + 1;
            // once a start, as every user file
            EXPECT_EQ(logged("'a:\\poitypes.dat' is damaged"), d.damaged && pass != 1) << d.what << ", read " << pass + 1 << ":\n"
                                                                          << host_debugOutput();
            EXPECT_EQ(readFile('a', "poitypes.dat"), d.bytes) << d.what << ": the file stays while it is read";
        }
        ASSERT_TRUE(poientry_setTypeCheckedByName(poientry_getType(3)->displayName, 0));
        ASSERT_EQ(poientry_writeHiddenTypes(), 1);
        EXPECT_EQ(exists('a', "poitypes.bad"), d.damaged) << d.what;
        if (d.damaged) {
            EXPECT_EQ(readFile('a', "poitypes.bad"), d.bytes) << d.what;
        }
        restart();
        std::vector<std::string> after = d.hidden;
        after.emplace_back(poientry_getType(3)->storedName);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(hidden(), after) << d.what << ": after the save and a restart";
    }
}

TEST_F(PoiTypesFile, APowerCutAtAnyStepOfTheSaveLeavesOldOrNewNames)
{
    ASSERT_TRUE(startAtMainMenu());
    ASSERT_GE(poientry_loadPoiTypes(1), 2);
    const std::string before = poientry_getType(0)->storedName;
    const std::string added = poientry_getType(1)->storedName;
    for (int n = 0;; n++) {
        writeFile('a', "poitypes.dat", field(before));
        restart();
        ASSERT_EQ(hidden(), std::vector<std::string>{before});
        poientry_setTypeCheckedByName(poientry_getType(1)->displayName, 0);
        host_setPowerCutAfter(n);
        if (n == 0) {
            poientry_writeHiddenTypes();
            ASSERT_GE(host_fileChanges(), 2) << "a save is at least a write and a rename";
            std::vector<std::string> both{before, added};
            std::sort(both.begin(), both.end());
            ASSERT_EQ(hidden(), both);
            continue;
        }
        bool cut = false;
        try {
            poientry_writeHiddenTypes();
        } catch (const HostStop &stop) {
            EXPECT_EQ(stop.text, "power cut");
            cut = true;
        }
        if (!cut) break; // the whole save ran: every step has been cut once
        restart();
        std::vector<std::string> found = hidden();
        std::vector<std::string> both{before, added};
        std::sort(both.begin(), both.end());
        EXPECT_TRUE(found == std::vector<std::string>{before} || found == both)
            << "cut after change " << n << ": " << found.size() << " hidden types";
    }
}

const int kFirstPage[] = {IDI_SETTINGS_POI_ENABLE_TYPE_1, IDI_SETTINGS_POI_ENABLE_TYPE_2,
                          IDI_SETTINGS_POI_ENABLE_TYPE_3, IDI_SETTINGS_POI_ENABLE_TYPE_4,
                          IDI_SETTINGS_POI_ENABLE_TYPE_5, IDI_SETTINGS_POI_ENABLE_TYPE_6,
                          IDI_SETTINGS_POI_ENABLE_TYPE_7};
const int kStep[] = {IDI_SETTINGS_POI2_ENABLE_TYPE_8,  IDI_SETTINGS_POI2_ENABLE_TYPE_9,  IDI_SETTINGS_POI2_ENABLE_TYPE_10,
                     IDI_SETTINGS_POI2_ENABLE_TYPE_11, IDI_SETTINGS_POI2_ENABLE_TYPE_12, IDI_SETTINGS_POI2_ENABLE_TYPE_13,
                     IDI_SETTINGS_POI2_ENABLE_TYPE_14, IDI_SETTINGS_POI2_ENABLE_TYPE_15, IDI_SETTINGS_POI2_ENABLE_TYPE_16};

// Maps -> Points of Interest, then Next, KEY_OPTIONS and '2' on the last box step through a
// list of more than 16 types: every type on exactly one box, in list order (the eighth too),
// no Next on the last step; Back and Cancel walk back to the first page.
TEST_F(PoiScreens, PoiSettingsStepThroughEveryType)
{
    openPoiSettings();
    int count = poientry_getTypeCount();
    ASSERT_GT(count, 16);
    std::vector<std::string> seen = shownNames(kFirstPage, 7);
    EXPECT_EQ(seen.size(), 7u);
    ASSERT_TRUE(GET_ICON(IDI_SETTINGS_POI_NEXT_BUTNEXTUP)->visible);
    choose(IDI_SETTINGS_POI_NEXT_BUTNEXTUP);
    ASSERT_EQ(modalId(), IDW_SETTINGS_POI2);
    int steps = 1;
    for (;;) {
        std::vector<std::string> names = shownNames(kStep, 9);
        seen.insert(seen.end(), names.begin(), names.end());
        if (!GET_ICON(IDI_SETTINGS_POI2_NEXT_BUTNEXTUP)->visible) break;
        EXPECT_EQ(names.size(), 9u) << "only the last step may be short";
        // Three ways forward, in turn.
        if (steps % 3 == 1) choose(IDI_SETTINGS_POI2_NEXT_BUTNEXTUP);
        else if (steps % 3 == 2) tap(KEY_OPTIONS);
        else {
            guiex_setFocus(guiex_getModalWindow(), GET_ICON(kStep[8]));
            tap('2');
        }
        ASSERT_EQ(settings_poiPage(), ++steps + 1);
    }
    ASSERT_EQ(static_cast<int>(seen.size()), count);
    for (int i = 0; i < count; i++) EXPECT_EQ(seen[i], poientry_getType(i)->displayName) << i;
    EXPECT_GE(steps, 2);

    tap(KEY_OPTIONS); // nothing further
    EXPECT_EQ(settings_poiPage(), steps + 1);
    for (int back = steps; back > 1; back--) {
        if (back % 2) tap(KEY_CANCEL);
        else choose(IDI_SETTINGS_POI2_BACK_BUTBACKUP);
        ASSERT_EQ(modalId(), IDW_SETTINGS_POI2);
        EXPECT_EQ(settings_poiPage(), back);
    }
    choose(IDI_SETTINGS_POI2_BACK_BUTBACKUP);
    EXPECT_EQ(modalId(), IDW_SETTINGS_POI);
    EXPECT_EQ(shownNames(kFirstPage, 7), std::vector<std::string>(seen.begin(), seen.begin() + 7));
}

// A box switches its type by name at once (the map follows); Turn all off / on switch every
// type and the boxes with them; Back forgets the changes and writes nothing; Save writes the
// hidden types, also of a continuation step.
TEST_F(PoiScreens, PoiSettingsSwitchSaveAndBack)
{
    std::filesystem::remove(hostPath('a', "poitypes.dat"));
    openPoiSettings();
    int count = poientry_getTypeCount();
    const PoiTypeSetting *second = poientry_getType(1);
    ASSERT_TRUE(box(kFirstPage[1])->checked);
    choose(kFirstPage[1]);
    EXPECT_FALSE(box(kFirstPage[1])->checked);
    EXPECT_FALSE(poientry_isTypeShown(second->storedName, 0));
    EXPECT_FALSE(dipoitypelist_isShown(second->index));
    EXPECT_TRUE(poientry_isTypeShown(poientry_getType(0)->storedName, 0));

    choose(IDI_SETTINGS_POI_BACK_BUTBACKUP);
    EXPECT_EQ(modalId(), IDW_SETTINGS_MAPS);
    EXPECT_TRUE(poientry_isTypeShown(second->storedName, 0)) << "Back undoes";
    EXPECT_TRUE(dipoitypelist_isShown(second->index));
    EXPECT_FALSE(std::filesystem::exists(hostPath('a', "poitypes.dat")));

    choose(IDI_SETTINGS_MAPS_POI);
    ASSERT_EQ(modalId(), IDW_SETTINGS_POI);
    choose(IDI_SETTINGS_POI1_TURNOFF);
    for (int i = 0; i < count; i++) EXPECT_FALSE(poientry_getType(i)->shown) << i;
    for (int id : kFirstPage) EXPECT_FALSE(box(id)->checked);
    choose(IDI_SETTINGS_POI1_TURNON);
    for (int i = 0; i < count; i++) EXPECT_TRUE(poientry_getType(i)->shown) << i;
    for (int id : kFirstPage) EXPECT_TRUE(box(id)->checked);

    // Off on the first page, then the eighth type (first box of the first step) off, Save there.
    choose(kFirstPage[0]);
    choose(IDI_SETTINGS_POI_NEXT_BUTNEXTUP);
    ASSERT_EQ(modalId(), IDW_SETTINGS_POI2);
    EXPECT_EQ(std::string(box(kStep[0])->label), poientry_getType(7)->displayName);
    choose(kStep[0]);
    choose(IDI_SETTINGS_POI2_SAVE);
    EXPECT_EQ(modalId(), IDW_MAINMENU_) << "Save closes the chain";
    auto field = [](const char *name) {
        std::string f(72, '\0');
        f.replace(0, std::strlen(name), name);
        return f;
    };
    EXPECT_EQ(readFile('a', "poitypes.dat"),
              field(poientry_getType(0)->storedName) + field(poientry_getType(7)->storedName));
    EXPECT_FALSE(poientry_isTypeShown(poientry_getType(7)->storedName, 0)) << "saved, so kept";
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

// Destination > Places of Interest: the categories switched on, the countries, "All" and the
// types; Next types a name, the first POI opens its details, whose Go gives the map the form's
// type-2 record of that POI (its name first, its own position).
TEST_F(PoiScreens, PoiEntryToGo)
{
    ASSERT_TRUE(startAtMainMenu());
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_POI, 400);
    ASSERT_EQ(modalId(), IDW_POISELECT);
    PoiEntryView view = poientry_view();
    EXPECT_EQ(view.message, 0);
    ASSERT_GT(view.categoryCount, 1);
    EXPECT_EQ(view.countryCount, 2);
    EXPECT_STREQ(view.typeName, "All");
    EXPECT_GT(view.typeCount, 1);
    EXPECT_STREQ(GET_STRING(IDI_POISELECT_TITLE), "Destination - POI");

    key(KEY_OPTIONS, 600);
    ASSERT_TRUE(modalId() == IDW_TEXT || modalId() == IDW_POILIST || modalId() == IDW_TEXTLIST) << modalId();
    const TextEntry *request = text_currentRequest();
    ASSERT_GT(request->genFunc(""), 0);
    if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_TRUE(modalId() == IDW_TEXTLIST || modalId() == IDW_POILIST) << modalId();
    int item = modalId() == IDW_POILIST ? IDI_POILIST_ITEM01 : IDI_TEXTLIST_ITEM01;
    std::string shown = GET_STRING(item);
    notify(item, 400);
    ASSERT_EQ(modalId(), IDW_POIDETAIL);
    EXPECT_TRUE(GET_ICON(IDI_POIDETAIL_GO)->visible);
    notify(IDI_POIDETAIL_GO, 400);
    const DestinationRecord *given = map_getNewDestination();
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->type, DEST_POI);
    EXPECT_EQ(shown.find(','), std::string::npos) << "the list names the POI without its area";
    EXPECT_NE(std::string(given->lines[0]).find(shown), std::string::npos) << "the chosen POI's name: " << shown;
    NamedLocation at;
    destination_getLocation(&at, given);
    EXPECT_NE(at.x, 0);
    EXPECT_NE(modalId(), IDW_POISELECT) << "the form ended";
    EXPECT_NE(modalId(), IDW_POIDETAIL);
}

// A district chosen as the area: its own name becomes the place of the POI search, the other
// area fields are cleared, and the POIs then found all lie in it (fewer than in the country).
// Kinds 8 and 10, which no search makes, fill the city from line 4 and the level-0 place from
// line 0 instead.
TEST_F(PoiScreens, PoiEntryAreaNarrowsThePoisFound)
{
    // POI maps without the user type, which no place would narrow.
    ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string(), false));
    ASSERT_TRUE(startAtMainMenu());
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_POI, 400);
    ASSERT_EQ(modalId(), IDW_POISELECT);
    // A category searched by country, not around the position.
    for (int i = 0; i < poientry_view().categoryCount && poientry_view().context->country[0] == '\0'; i++) key('6', 50);
    const PoiSearchContext countryOnly = *poientry_view().context;
    ASSERT_NE(countryOnly.country[0], '\0');

    // A district (level 0) and a town (level 4), as the area search finds them.
    PoiSearchContext probe = countryOnly;
    enpigeo_setSearchContext(&probe);
    PoiResult places[50];
    int found = enpigeo_searchPlaces(places, 50, "");
    PoiResult district{}, town{};
    PoiAddress districtLines{}, townLines{};
    for (int i = 0; i < found; i++) {
        PoiAddress a;
        if (places[i].kind != POI_RESULT_PLACE || !enpigeo_getResultAddress(&a, &places[i])) continue;
        if (district.kind == 0 && a.place[0][0] != '\0') {
            district = places[i];
            districtLines = a;
        } else if (town.kind == 0 && a.place[0][0] == '\0' && a.place[4][0] != '\0') {
            town = places[i];
            townLines = a;
        }
    }
    ASSERT_EQ(district.kind, POI_RESULT_PLACE) << "the card has districts";
    ASSERT_EQ(town.kind, POI_RESULT_PLACE) << "and towns";
    const std::string coded = districtLines.place[0];
    char decodedName[256];
    la_decodeText(decodedName, coded.c_str());
    const std::string name = decodedName;

    notify(IDI_POISELECT_EDITAREA, 600); // a list opened at once ignores input for 500 ms
    if (modalId() == IDW_TEXT) {
        for (char c : name) {
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, static_cast<uint8_t>(c));
            runFor(20);
        }
        notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    }
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    const int rows[] = {IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM02, IDI_TEXTLIST_ITEM03, IDI_TEXTLIST_ITEM04,
                        IDI_TEXTLIST_ITEM05, IDI_TEXTLIST_ITEM06, IDI_TEXTLIST_ITEM07, IDI_TEXTLIST_ITEM08};
    int row = -1;
    for (int r = 0; r < 8 && row < 0; r++)
        if (GET_ICON(rows[r])->visible && name == GET_STRING(rows[r])) row = rows[r];
    ASSERT_GE(row, 0) << name << " in the list";
    notify(row, 400);
    ASSERT_EQ(modalId(), IDW_POISELECT);
    PoiEntryView view = poientry_view();
    EXPECT_EQ(name, view.area);
    EXPECT_EQ(coded, view.context->place);
    EXPECT_STREQ(view.context->city, "");
    EXPECT_STREQ(view.context->level0Place, "");

    // Of every category and type, so that the area alone narrows.
    auto poisIn = [](PoiSearchContext context, std::vector<std::string> *towns) {
        context.categoryCode = 0;
        context.typeName[0] = '\0';
        enpigeo_setSearchContext(&context);
        PoiResult pois[50];
        int n = enpigeo_searchPois(pois, 50, "");
        for (int i = 0; towns != nullptr && i < n; i++) {
            PoiAddress a;
            EXPECT_TRUE(enpigeo_getResultAddress(&a, &pois[i]));
            std::string in;
            for (int l = 0; l <= 4; l++)
                if (a.place[l][0] != '\0') in += std::string(a.place[l]) + "|";
            towns->push_back(in);
        }
        return n;
    };
    std::vector<std::string> where;
    int inArea = poisIn(*view.context, &where);
    EXPECT_GT(inArea, 0);
    EXPECT_LT(inArea, poisIn(countryOnly, nullptr));
    for (const std::string &w : where) EXPECT_NE(w.find(coded + "|"), std::string::npos) << w;

    struct Case {
        const PoiResult *place;
        int kind;
        const char *city, *placeName, *level0;
    } cases[] = {
        {&district, 8, "", districtLines.place[0], ""}, // no line 4 under a district
        {&town, 8, townLines.place[4], townLines.place[4], ""},
        {&district, POI_RESULT_PLACE, "", districtLines.place[0], ""},
        {&town, POI_RESULT_PLACE, "", townLines.place[4], ""},
        {&district, 10, "", districtLines.place[0], districtLines.place[0]},
        {&town, 10, "", townLines.place[4], ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.place == &town ? " town" : " district"));
        PoiResult r = *c.place;
        r.kind = static_cast<uint8_t>(c.kind);
        PoiSearchContext context = countryOnly;
        std::strcpy(context.city, "STALE");
        std::strcpy(context.level0Place, "STALE");
        ASSERT_EQ(poientry_setArea(&context, &r), 1);
        EXPECT_STREQ(context.city, c.city);
        EXPECT_STREQ(context.place, c.placeName);
        EXPECT_STREQ(context.level0Place, c.level0);
        EXPECT_STREQ(context.country, countryOnly.country) << "the country stays";
    }
}

// A category whose POI visibility is off is not offered; with none on the form says so; the
// country and type cycles follow the choice.
TEST_F(PoiScreens, PoiEntryCategoriesFollowTheirSetting)
{
    ASSERT_TRUE(startAtMainMenu());
    GuiWindow *form = poientry_createWindow(0);
    ASSERT_NE(form, nullptr);
    guiex_doModal(guiex_getModalWindow(), form);
    runFor(50);
    PoiEntryView all = poientry_view();
    ASSERT_GT(all.categoryCount, 1);
    std::string firstName = all.categoryName;
    key(KEY_CANCEL);
    EXPECT_NE(modalId(), IDW_POISELECT);

    // Off for every category code the settings name.
    for (int pref = 33; pref <= 64; pref++) prefs_setBool(pref, 0);
    form = poientry_createWindow(0);
    guiex_doModal(guiex_getModalWindow(), form);
    runFor(100);
    EXPECT_EQ(poientry_view().categoryCount, 0);
    EXPECT_EQ(poientry_view().message, -2) << "shown once";
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TEXT), "You have no categories selected.");
    notify(IDI_MESSAGE_BUTTON2, 100);
    EXPECT_NE(modalId(), IDW_POISELECT) << "the form ends with its message";
    for (int pref = 33; pref <= 64; pref++) prefs_setBool(pref, 1);
}

// A form left open over a restart in the same process: the next form fills its cycles afresh,
// and closing it gives every item back.
TEST_F(PoiScreens, PoiEntryOpenAcrossARestart)
{
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "left open" : "after the restart");
        if (round == 1) SetUp(); // the unit restarts with the form still open
        ASSERT_TRUE(startAtMainMenu());
        const int before = cyclemem_inUse();
        GuiWindow *form = poientry_createWindow(0);
        ASSERT_NE(form, nullptr);
        guiex_doModal(guiex_getModalWindow(), form);
        runFor(50);
        const PoiEntryView view = poientry_view();
        ASSERT_GT(view.categoryCount, 1);
        EXPECT_EQ(cyclemem_inUse() - before, view.categoryCount + view.typeCount + view.countryCount);
        if (round == 1) {
            key(KEY_CANCEL);
            EXPECT_NE(modalId(), IDW_POISELECT);
            EXPECT_EQ(cyclemem_inUse(), before);
        }
    }
}

TEST(PoiText, PoiRecordLines)
{
    struct Case {
        PoiEntryLines in;
        const char *lines[5];
    };
    const Case cases[] = {
        {{"CAFE", "12", "RUE GRIMALDI", "12 RUE GRIMALDI", "Phone: 93", "Fax: 94", "MONACO", "MC"},
         {"CAFE", "12, RUE GRIMALDI", "Phone: 93, 12 RUE GRIMALDI", "MONACO, MC", "Fax: 94"}},
        {{"CAFE", "", "RUE GRIMALDI", "RUE GRIMALDI", "", "", "", "MC"},
         {"CAFE", "RUE GRIMALDI", "RUE GRIMALDI", "MC", ""}},
        {{"CAFE", "12", "", "", "Phone: 93", "", "MONACO", ""}, {"CAFE", "12", "Phone: 93", "MONACO", ""}},
        {{"", "", "", "", "", "", "", ""}, {"", "", "", "", ""}},
    };
    for (const Case &c : cases) {
        DestinationRecord record{};
        std::memset(record.lines, 'x', sizeof record.lines);
        poientry_linesToRecord(&record, &c.in);
        EXPECT_EQ(record.type, DEST_POI);
        for (int i = 0; i < 5; i++) EXPECT_STREQ(record.lines[i], c.lines[i]) << c.in.name << " line " << i;
        EXPECT_STREQ(record.lines[5], "") << "no sixth line";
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
