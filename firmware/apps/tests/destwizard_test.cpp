// The destination wizard on a generated card of two countries: from the main menu through the
// country list, a street typed on the keyboard and its details to Go, which hands the map a
// type-0 record at the street's location; back walks up the chain.
#include "screenfixture.h"
#include "smallcard.h"
#include "wizardpage.h"

#include "apps/map.h"
#include "apps/destination.h"
#include "apps/destwizard.h"
#include "apps/destwizardsave.h"
#include "apps/later_standin.h"
#include "apps/preferences.h"
#include "apps/textentry.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/routing/rtlocation.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"

#include <cstring>
#include <string>

namespace {

class Wizard : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
        ASSERT_TRUE(startAtMainMenu());
        notify(IDI_MAINMENU_DESTINATION);
        ASSERT_EQ(modalId(), IDW_DESTMENU);
        notify(IDI_DESTMENU_ADDRESS);
    }
    void notify(int id, int wait = 20)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(wait);
    }
    void type(const std::string &chars)
    {
        for (char c : chars) {
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_CHAR, 0, static_cast<uint8_t>(c));
            runFor(20);
        }
    }
    int optionWith(const char *label) { return wizardpage_optionWith(label); }
    // Country list: the first country.
    void chooseFirstCountry()
    {
        ASSERT_EQ(modalId(), IDW_TEXTLIST) << "two countries are listed without a keyboard";
        EXPECT_EQ(std::string(GET_STRING(IDI_TEXTLIST_TITLE)).rfind("Select country (1 - ", 0), 0u);
        runFor(600);
        notify(IDI_TEXTLIST_ITEM01, 400);
        ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    }
};

TEST_F(Wizard, TypedStreetToDetailsAndGo)
{
    chooseFirstCountry();
    const DestWizardUI *ui = destWizardUI_get();
    EXPECT_EQ(ui->chainLength, 1);
    EXPECT_NE(optionWith("Change country"), 0) << "two countries";
    notify(optionWith("Find street"), 400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    int all = ui->count;
    ASSERT_GT(all, 0);
    // The first street's first two letters narrow the list.
    const TextEntry *request = text_currentRequest();
    char first[72];
    ASSERT_TRUE(request->getFunc(first, sizeof first, 0));
    type(std::string(first, 2));
    EXPECT_LE(ui->count, all);
    EXPECT_GT(ui->count, 0);
    EXPECT_EQ(std::string(GET_STRING(IDI_TEXT_ITEM01)).substr(0, 2), std::string(first, 2));
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    ASSERT_EQ(ui->chainLength, 2);
    EXPECT_EQ(ui->chainKinds[1], WIZ_ROAD);
    notify(optionWith("Go to center of street"), 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
    EXPECT_EQ(ui->record.type, DEST_ADDRESS);
    EXPECT_NE(ui->record.lines[0][0], '\0');
    EXPECT_NE(std::string(GET_STRING(IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX)), "");

    notify(IDI_DESTWIZARDDETAILS_GOBUTTON, 400);
    // The map screen takes the details page's Go flag as it plans (the house number counts).
    const DestinationRecord *given = map_getNewDestination();
    EXPECT_EQ(std::memcmp(given, &ui->record, sizeof *given), 0);
    NamedLocation at;
    destination_getLocation(&at, given);
    EXPECT_NE(at.x, 0);
    EXPECT_NE(at.y, 0);
    EXPECT_EQ(at.houseNumber, -1);
    EXPECT_TRUE(logged("IDI_DESTWIZARDDETAILS_GOBUTTON"));
    EXPECT_NE(modalId(), IDW_DESTWIZARDSEARCHOPTIONS) << "the wizard ended";

    // The chain is kept by name in destdata.dat, read here at the Part's offsets.
    std::string saved = readFile('a', "destdata.dat");
    ASSERT_EQ(saved.size(), 1598u);
    EXPECT_EQ(saved.substr(0, 10), std::string("3.60.1026\0", 10));
    EXPECT_EQ(saved[586], 1) << "country stored";
    EXPECT_EQ(saved[588], 0) << "no place chosen";
    EXPECT_NE(saved[442], 0) << "country name";
    EXPECT_NE(saved[590], 0) << "road name";
    EXPECT_EQ(saved[1022], 0) << "no house number";
    for (int offset : {10, 370, 442, 514, 590, 662, 1022, 1094, 1166, 1238})
        EXPECT_EQ(saved[static_cast<size_t>(offset) + 71], 0) << "field end at " << offset;

    // Replayed in the loaded maps: the same country and road.
    uint8_t record[DESTSAVE_SIZE];
    std::memcpy(record, saved.data(), sizeof record);
    static GeoResult chain[WIZ_MAX_CHAIN], temp[WIZ_MAX_RESULTS];
    int kinds[WIZ_MAX_CHAIN];
    ASSERT_EQ(destWizard_replaySaveFile(record, chain, kinds, WIZ_MAX_CHAIN, temp, WIZ_MAX_RESULTS), 2);
    EXPECT_EQ(kinds[0], WIZ_COUNTRY);
    EXPECT_EQ(kinds[1], WIZ_ROAD);
    NamedLocation replayed;
    ASSERT_TRUE(engeo_getRoadLocation(&replayed, &chain[1]));
    EXPECT_EQ(replayed.x, at.x);
    EXPECT_EQ(replayed.y, at.y);
    // Another version's file is ignored; an unchanged chain is not written again.
    record[0] = '4';
    EXPECT_EQ(destWizard_replaySaveFile(record, chain, kinds, WIZ_MAX_CHAIN, temp, WIZ_MAX_RESULTS), 0);
    std::memcpy(record, saved.data(), sizeof record);
    int opens = host_fileOpens();
    EXPECT_EQ(destWizard_writeSaveFile(record, DESTSAVE_PATH), 1);
    EXPECT_EQ(host_fileOpens() - opens, 1) << "only read";
}

TEST_F(Wizard, BackWalksUpTheChainAndLeaves)
{
    chooseFirstCountry();
    const DestWizardUI *ui = destWizardUI_get();
    notify(optionWith("Find town/city"), 400);
    // Few towns open their list at once; many the keyboard.
    if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(ui->chainKinds[1], WIZ_PLACE);
    EXPECT_NE(optionWith("Go to center of area"), 0);
    tap(KEY_CANCEL);
    runFor(400);
    EXPECT_EQ(ui->chainLength, 1);
    EXPECT_NE(optionWith("Find postal code"), 0);
    tap(KEY_CANCEL);
    runFor(100);
    EXPECT_EQ(modalId(), IDW_DESTMENU);
}

// A short or missing save file starts a new search; a short one is kept as .bad.
class WizardSaveFile : public UnitFixture {};

TEST_F(WizardSaveFile, ShortOrMissingFileIsNotReplayed)
{
    uint8_t record[DESTSAVE_SIZE];
    EXPECT_EQ(destWizard_loadSaveFile(DESTSAVE_PATH, record), 0);
    writeFile('a', "destdata.dat", std::string(1597, 'x'));
    EXPECT_EQ(destWizard_loadSaveFile(DESTSAVE_PATH, record), 0);
    EXPECT_EQ(readFile('a', "destdata.bad").size(), 1597u);
}

// A POI: the type list with "- ANY TYPE -" first, then the names, then its details.
TEST_F(Wizard, PlaceOfInterestOfAnyType)
{
    chooseFirstCountry();
    notify(optionWith("Find place of interest"), 400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    EXPECT_EQ(std::string(GET_STRING(IDI_POILIST_ITEM01)), "- ANY TYPE -");
    EXPECT_NE(std::string(GET_STRING(IDI_POILIST_ITEM02)), "") << "the types of the maps follow";
    runFor(600);
    notify(IDI_POILIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    const DestWizardUI *ui = destWizardUI_get();
    ASSERT_GT(ui->count, 0);
    char first[72];
    ASSERT_TRUE(text_currentRequest()->getFunc(first, sizeof first, 0));
    type(std::string(first, 1));
    EXPECT_GT(ui->count, 0) << "a typed prefix finds POIs";
    notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
    EXPECT_EQ(ui->record.type, DEST_POI);
    EXPECT_TRUE(GET_ICON(IDI_DESTWIZARDDETAILS_PROPERTY_PROPERTYICON)->visible);
    NamedLocation at;
    destination_getLocation(&at, &ui->record);
    EXPECT_NE(at.x, 0);
}

// A keyboard search given up with Back returns to the option page unchanged.
TEST_F(Wizard, CancelledSearchKeepsThePage)
{
    chooseFirstCountry();
    notify(optionWith("Find street"), 400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    type("\b");
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(destWizardUI_get()->chainLength, 1);
}

} // namespace

namespace {

// Change country lists the country chosen before first; typing leaves the order alone.
TEST_F(Wizard, ChangeCountryListsTheChosenOneFirst)
{
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    std::string second = GET_STRING(IDI_TEXTLIST_ITEM02);
    ASSERT_NE(second, "");
    runFor(600);
    notify(IDI_TEXTLIST_ITEM02, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    notify(optionWith("Change country"), 400);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    EXPECT_EQ(std::string(GET_STRING(IDI_TEXTLIST_ITEM01)), second);
    EXPECT_NE(std::string(GET_STRING(IDI_TEXTLIST_ITEM02)), second) << "listed once";
}

// Matches outside the chosen area are marked only when the unit is set to mark them.
TEST(WizardText, FuzzyMatchesMarkedWhenSetTo)
{
    struct Case {
        bool set, outside;
        const char *text;
    };
    const Case cases[] = {{false, true, "MONACO"}, {true, false, "MONACO"}, {true, true, "*MONACO"}};
    for (const Case &c : cases) {
        host_reset();
        ASSERT_EQ(fwreset_all(), 1);
        prefs_load(); // no config.ini: the defaults
        ASSERT_EQ(prefs_setBool(109, c.set ? 1 : 0), 1);
        GeoResult result{};
        la_encodeText(result.name, "MONACO"); // names are kept in the map's text code
        result.outsideContext = c.outside ? 1 : 0;
        char text[72];
        destWizardUI_itemText(text, sizeof text, &result, WIZ_COUNTRY);
        EXPECT_STREQ(text, c.text) << c.set << c.outside;
        // One character less of the name fits behind the mark.
        destWizardUI_itemText(text, 5, &result, WIZ_COUNTRY);
        EXPECT_EQ(std::strlen(text), 4u);
    }
}

} // namespace
