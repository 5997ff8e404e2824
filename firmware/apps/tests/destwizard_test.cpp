// The destination wizard on a generated card of two countries: from the main menu through the
// country list, a street typed on the keyboard and its details to Go, which hands the map a
// type-0 record at the street's location; back walks up the chain.
#include "screenfixture.h"
#include "smallcard.h"
#include "wizardpage.h"

#include "apps/map.h"
#include "apps/destination.h"
#include "apps/destwizard.h"
#include "apps/destwizardmodel.h"
#include "apps/destwizardsave.h"
#include "apps/mapreload.h"
#include "apps/screens.h"
#include "apps/preferences.h"
#include "apps/textentry.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/routing/rtlocation.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
    // The country page's first area.
    void chooseFirstTown()
    {
        notify(optionWith("Find area"), 400);
        // Few towns open their list at once; many the keyboard.
        if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
        ASSERT_EQ(modalId(), IDW_TEXTLIST);
        runFor(600);
        notify(IDI_TEXTLIST_ITEM01, 400);
        ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    }
    // Back to the option page before: an option page's Back passes through the keyboard (and
    // list) of the search that led to it, as it was left.
    void backToOptions()
    {
        tap(KEY_CANCEL);
        runFor(400);
        for (int taps = 0; taps < 3 && modalId() != IDW_DESTWIZARDSEARCHOPTIONS && modalId() != IDW_DESTMENU; taps++) {
            EXPECT_TRUE(modalId() == IDW_TEXT || modalId() == IDW_TEXTLIST || modalId() == IDW_POILIST) << modalId();
            tap(KEY_CANCEL);
            runFor(400);
        }
    }
    // The open pages' kinds from the first, the current one marked with '*'.
    std::string pages()
    {
        int kinds[16], current = -1;
        int n = destWizardUI_pages(kinds, 16, &current);
        std::string out;
        for (int i = 0; i < n && i < 16; i++) out += std::string(i == current ? "*" : "") + "OdTP"[kinds[i]];
        return out;
    }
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
    ASSERT_EQ(ui->chainLength, 2);
    EXPECT_EQ(ui->chainKinds[1], WIZ_ROAD);
    // A street with numbers or crossings has its page; one without goes straight to its details.
    if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS) {
        EXPECT_TRUE(optionWith("Enter street number") != 0 || optionWith("Find intersection") != 0);
        notify(optionWith("Go to center of street"), 400);
    }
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
    // The notice ends with a dump of the pools: the chain kept for the next opening.
    const std::string log = host_debugOutput();
    const size_t go = log.find("IDI_DESTWIZARDDETAILS_GOBUTTON");
    const size_t dump = log.find("--- begin dump of DestWizard memory usage ---", go);
    ASSERT_NE(dump, std::string::npos) << "no dump after Go";
    const size_t end = log.find("--- end dump", dump);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(log.substr(dump, end - dump).find("roadResults[0].refCount"), std::string::npos) << log.substr(dump, 400);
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
    chooseFirstTown();
    EXPECT_EQ(ui->chainKinds[1], WIZ_PLACE);
    // Its centre: described by the road nearest to it.
    notify(optionWith("Go to center of area"), 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
    EXPECT_NE(std::string(GET_STRING(IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX)), "");
    EXPECT_NE(ui->record.lines[0][0], '\0');
    EXPECT_EQ(pages(), "OTO*d");
    EXPECT_TRUE(ui->destinationFromOptionPage);
    // Back keeps the pages after: Next shows the details again.
    tap(KEY_CANCEL);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(pages(), "OT*Od");
    EXPECT_EQ(ui->chainLength, 2);
    EXPECT_TRUE(GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP)->visible);
    EXPECT_TRUE(ui->shownByOnShow);
    EXPECT_EQ(ui->onShowDirection, 0);
    tap(KEY_OPTIONS);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
    EXPECT_EQ(pages(), "OTO*d");
    tap(KEY_CANCEL);
    runFor(400);
    // Back from the town's page: its search as it was left, which cuts the pages after it;
    // given up, the country's page, whose Next leads to the search again.
    backToOptions();
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(pages(), "*OT");
    EXPECT_EQ(ui->chainLength, 1);
    EXPECT_NE(optionWith("Find postal code"), 0);
    EXPECT_TRUE(GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP)->visible);
    EXPECT_EQ(ui->heldLength, 2) << "the town is still held";
    tap(KEY_CANCEL);
    runFor(100);
    EXPECT_EQ(modalId(), IDW_DESTMENU);
    EXPECT_EQ(pages(), "");
    // The whole held chain is saved, the town too.
    std::string saved = readFile('a', "destdata.dat");
    ASSERT_EQ(saved.size(), 1598u);
    EXPECT_EQ(saved[588], 1) << "place stored";
}

// At most six option pages are open: one more stops the unit before it is written past the end.
TEST_F(Wizard, SeventhOptionPageStopsTheUnit)
{
    chooseFirstCountry();
    DestWizardUIIf *ui = destWizardModel_getUI();
    ASSERT_NE(ui, nullptr);
    GeoSearchContext fresh{};
    fresh.noArea = 1;
    fresh.prefixMatch = 1;
    engeo_setSearchContext(&fresh);
    char empty[8];
    la_encodeText(empty, "");
    GeoResult countries[2];
    ASSERT_GE(engeo_searchCountries(countries, 2, empty), 1);
    // A country result of its own, chosen again and again: a page more after the current each time.
    SearchResultIf *country = countryResult_create(&countries[0]);
    ASSERT_NE(country, nullptr);
    (*ui)->gotSearchResult(ui, country, 1);
    SearchResultStackIf *node = searchResult_getNode(country);
    (*node)->release(node);
    for (int i = 0; i < 4; i++) (*ui)->gotSearchResult(ui, country, 0);
    EXPECT_EQ(destWizardUI_get()->numOpenOptionPages, 6);
    EXPECT_EQ(pages(), "OOOOO*O");
    host_clearDebugOutput();
    HostStop stop = expectStop([&] { (*ui)->gotSearchResult(ui, country, 0); });
    EXPECT_NE(stop.text.find("numOpenGetSearchOptionPages < 6"), std::string::npos) << stop.text;
}

// Opened again, the wizard shows the held chain's first page; its deeper pages are behind Next.
TEST_F(Wizard, ReopenedChainIsBehindNext)
{
    chooseFirstCountry();
    const DestWizardUI *ui = destWizardUI_get();
    chooseFirstTown();
    std::string town = GET_STRING(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX);
    tap(KEY_MENU);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(pages(), "");
    notify(IDI_MAINMENU_DESTINATION);
    notify(IDI_DESTMENU_ADDRESS, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(pages(), "*OO");
    EXPECT_EQ(ui->chainLength, 1);
    EXPECT_TRUE(GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP)->visible);
    tap(KEY_OPTIONS);
    runFor(400);
    EXPECT_EQ(pages(), "O*O");
    EXPECT_EQ(ui->chainLength, 2);
    EXPECT_EQ(std::string(GET_STRING(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX)), town);
    EXPECT_FALSE(GET_ICON(IDI_DESTWIZARDSEARCHOPTIONS_BUTTONPAGE_BUTNEXTUP)->visible);
    // Next on the last page is left to the toolkit: nothing moves.
    tap(KEY_OPTIONS);
    runFor(400);
    EXPECT_EQ(pages(), "O*O");
}

// A short or missing save file starts a new search; a short one is kept as .bad when the next
// search is saved.
class WizardSaveFile : public UnitFixture {};

TEST_F(WizardSaveFile, ShortOrMissingFileIsNotReplayed)
{
    uint8_t record[DESTSAVE_SIZE];
    EXPECT_EQ(destWizard_loadSaveFile(DESTSAVE_PATH, record), 0);
    writeFile('a', "destdata.dat", std::string(1597, 'x'));
    EXPECT_EQ(destWizard_loadSaveFile(DESTSAVE_PATH, record), 0);
    EXPECT_FALSE(exists('a', "destdata.bad"));
    std::memset(record, 0, sizeof record);
    EXPECT_EQ(destWizard_writeSaveFile(record, DESTSAVE_PATH), 1);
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
    EXPECT_EQ(pages(), "OP*d");

    // Back: the POI names as they were left, their list open at the chosen POI, then the type
    // list, then the country's page, whose Next starts the type list again.
    tap(KEY_CANCEL);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_TEXTLIST_ITEM01));
    EXPECT_EQ(pages(), "O*P");
    runFor(600);
    tap(KEY_CANCEL);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_TEXT);
    EXPECT_EQ(std::string(text_currentRequest()->text), std::string(first, 1));
    // Back deletes the typed letter first.
    for (int taps = 0; taps < 2; taps++) {
        tap(KEY_CANCEL);
        runFor(400);
    }
    ASSERT_EQ(modalId(), IDW_POILIST);
    tap(KEY_CANCEL);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(pages(), "*OP");
    tap(KEY_OPTIONS);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_POILIST);
    EXPECT_EQ(pages(), "O*P");

    // The POI is the held chain's last level in destdata.dat: its name and place lines, no road.
    tap(KEY_MENU);
    runFor(400);
    std::string saved = readFile('a', "destdata.dat");
    ASSERT_EQ(saved.size(), 1598u);
    EXPECT_NE(saved[1166], 0) << "POI name";
    EXPECT_EQ(saved[590], 0) << "no road";
    EXPECT_NE(saved[1238], 0) << "the POI's first place line";
    // Replayed: the country and the same POI again.
    uint8_t record[DESTSAVE_SIZE];
    std::memcpy(record, saved.data(), sizeof record);
    static GeoResult chain[WIZ_MAX_CHAIN], temp[WIZ_MAX_RESULTS];
    static PoiResult pois[WIZ_MAX_RESULTS], poi;
    int kinds[WIZ_MAX_CHAIN];
    ASSERT_EQ(destWizard_replaySaveFile(record, chain, kinds, WIZ_MAX_CHAIN, temp, WIZ_MAX_RESULTS, pois,
                                        WIZ_MAX_RESULTS, &poi),
              2);
    EXPECT_EQ(kinds[1], WIZ_POI);
    NamedLocation replayed;
    ASSERT_TRUE(enpigeo_getPoiLocation(&replayed, &poi));
    EXPECT_EQ(replayed.x, at.x);
    EXPECT_EQ(replayed.y, at.y);
    // Without POI arrays the replay stops above the POI.
    EXPECT_EQ(destWizard_replaySaveFile(record, chain, kinds, WIZ_MAX_CHAIN, temp, WIZ_MAX_RESULTS), 1);
    // A POI name that is not found again ends the replay at the country.
    std::memcpy(record + DESTSAVE_POI, "NO SUCH PLACE", 14);
    EXPECT_EQ(destWizard_replaySaveFile(record, chain, kinds, WIZ_MAX_CHAIN, temp, WIZ_MAX_RESULTS, pois,
                                        WIZ_MAX_RESULTS, &poi),
              1);
}

// The shown buttons of the option page, in order.
std::vector<std::string> shownOptions()
{
    std::vector<std::string> labels;
    for (int id = IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1; id <= IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6; id++)
        if (GET_ICON(id)->visible) labels.push_back(GET_STRING(id));
    return labels;
}

// Whether every label is one of the allowed ones, in the allowed order.
bool inOrder(const std::vector<std::string> &labels, const std::vector<std::string> &allowed)
{
    size_t next = 0;
    for (const std::string &label : labels) {
        while (next < allowed.size() && allowed[next] != label) next++;
        if (next == allowed.size()) return false;
        next++;
    }
    return true;
}

std::string joined(const std::vector<std::string> &labels)
{
    std::string out;
    for (const std::string &label : labels) out += label + "|";
    return out;
}

// Every page offers what its result offers, in the result's order, worded by the wizard's
// strings: a country its areas, streets, postal codes and POIs (no towns of its own); an area
// goes to its centre and offers its streets and POIs; the keyboard's titles are the search's.
TEST_F(Wizard, PagesOfferTheResultsOptions)
{
    chooseFirstCountry();
    std::vector<std::string> country = shownOptions();
    EXPECT_TRUE(inOrder(country, {"Find area", "Find street", "Find postal code", "Find place of interest",
                                  "Change country"}))
        << joined(country);
    ASSERT_FALSE(country.empty());
    EXPECT_EQ(country[0], "Find area") << "the card has areas";
    EXPECT_EQ(country.back(), "Change country");

    notify(optionWith("Find area"), 400);
    if (modalId() == IDW_TEXT) {
        EXPECT_EQ(std::string(GET_STRING(IDI_TEXT_TITLE)).rfind("Enter area (1 - ", 0), 0u) << GET_STRING(IDI_TEXT_TITLE);
        notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    }
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    EXPECT_EQ(std::string(GET_STRING(IDI_TEXTLIST_TITLE)).rfind("Select area (1 - ", 0), 0u)
        << GET_STRING(IDI_TEXTLIST_TITLE);
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    const DestWizardUI *ui = destWizardUI_get();
    ASSERT_EQ(ui->chainLength, 2);
    std::vector<std::string> area = shownOptions();
    if (ui->chainKinds[1] == WIZ_REGION)
        EXPECT_TRUE(inOrder(area, {"Find town/city", "Find street", "Find postal code", "Find place of interest"}))
            << joined(area);
    else
        EXPECT_TRUE(inOrder(area, {"Go to center of area ", "Find street", "Find place of interest"})) << joined(area);
    EXPECT_EQ(std::count(area.begin(), area.end(), "Change country"), 0) << "only on the first page";
}

// A crossing's details: the text box names it by the intersection format, while the record's
// lines keep the two streets apart.
TEST_F(Wizard, CrossingDetailsUseTheIntersectionFormat)
{
    chooseFirstCountry();
    static const int kRows[] = {IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM02, IDI_TEXTLIST_ITEM03, IDI_TEXTLIST_ITEM04,
                                IDI_TEXTLIST_ITEM05};
    bool found = false;
    for (int row : kRows) {
        notify(optionWith("Find street"), 400);
        if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
        ASSERT_EQ(modalId(), IDW_TEXTLIST);
        runFor(600);
        if (GET_STRING(row)[0] == '\0') break;
        notify(row, 400);
        if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Find intersection") != 0) {
            found = true;
            break;
        }
        // No crossing here: back to the country's page.
        for (int taps = 0; taps < 3 && (destWizardUI_get()->chainLength > 1 || modalId() != IDW_DESTWIZARDSEARCHOPTIONS);
             taps++)
            backToOptions();
        ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    }
    ASSERT_TRUE(found) << "a street of the card has crossings";
    notify(optionWith("Find intersection"), 400);
    if (modalId() == IDW_TEXT) {
        EXPECT_EQ(std::string(GET_STRING(IDI_TEXT_TITLE)).rfind("Enter street (1 - ", 0), 0u);
        notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
    }
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    std::string title = GET_STRING(IDI_TEXTLIST_TITLE);
    EXPECT_TRUE(title.rfind("Select cross street (1 - ", 0) == 0 || title.rfind("Enter street (1 - ", 0) == 0) << title;
    runFor(600);
    notify(IDI_TEXTLIST_ITEM01, 400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
    const DestWizardUI *ui = destWizardUI_get();
    EXPECT_EQ(ui->chainKinds[ui->chainLength - 1], WIZ_CROSSING);
    EXPECT_EQ(ui->record.type, DEST_ADDRESS);
    std::string box = GET_STRING(IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX);
    EXPECT_EQ(box.rfind("Intersection of ", 0), 0u) << box;
    EXPECT_NE(box.find(" & "), std::string::npos) << box;
    EXPECT_EQ(std::string(ui->record.lines[0]).find("Intersection"), std::string::npos) << ui->record.lines[0];
    EXPECT_NE(ui->record.lines[1][0], '\0') << "the second street on its own line";
    // Back: the crossing's search as it was left, then the street's page, which still offers it.
    tap(KEY_CANCEL);
    runFor(400);
    EXPECT_TRUE(modalId() == IDW_TEXT || modalId() == IDW_TEXTLIST) << modalId();
    EXPECT_FALSE(ui->detailsGoPressed);
    for (int taps = 0; taps < 2 && modalId() != IDW_DESTWIZARDSEARCHOPTIONS; taps++) {
        tap(KEY_CANCEL);
        runFor(400);
    }
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(ui->chainKinds[ui->chainLength - 1], WIZ_ROAD);
    EXPECT_NE(optionWith("Find intersection"), 0);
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
        int kind;
        const char *name, *text, *cut; // cut: in 5 bytes
    };
    const Case cases[] = {
        {false, true, WIZ_COUNTRY, "MONACO", "MONACO", "MONA"},
        {true, false, WIZ_COUNTRY, "MONACO", "MONACO", "MONA"},
        {true, true, WIZ_COUNTRY, "MONACO", "*MONACO", "*MON"},
        {true, true, WIZ_PLACE, "FONTVIEILLE", "*FONTVIEILLE", "*FON"},
        {true, true, WIZ_ROAD, "AVENUE", "*AVENUE", "*AVE"},
        {false, true, WIZ_NUMBER, "12", "12", "12"},
        {true, true, WIZ_NUMBER, "12", "*12", "*12"},
    };
    for (const Case &c : cases) {
        host_reset();
        ASSERT_EQ(fwreset_all(), 1);
        prefs_load(); // no config.ini: the defaults
        ASSERT_EQ(prefs_setBool(109, c.set ? 1 : 0), 1);
        GeoResult result{};
        la_encodeText(result.name, c.name); // names are kept in the map's text code
        result.outsideContext = c.outside ? 1 : 0;
        char text[72];
        destWizardUI_itemText(text, sizeof text, &result, c.kind);
        EXPECT_STREQ(text, c.text) << c.name << " " << c.set << c.outside;
        // One character less of the name fits behind the mark.
        destWizardUI_itemText(text, 5, &result, c.kind);
        EXPECT_STREQ(text, c.cut) << c.name;
        // The setting is read once: changing it later leaves the marks as they were.
        ASSERT_EQ(prefs_setBool(109, c.set ? 0 : 1), 1);
        destWizardUI_itemText(text, sizeof text, &result, c.kind);
        EXPECT_STREQ(text, c.text) << c.name << " after the setting changed";
    }
}

} // namespace

namespace {

// The option page's rules as tables: the forced-state list, the rows shared by buttons and
// text lines, and the joining of a text that does not fit.
TEST(WizardPageRules, ForcedStateListMatchesWholeElements)
{
    struct Case {
        const char *list, *name;
        int expected;
    };
    const Case cases[] = {
        {"NORDMARK", "NORDMARK", 1},  {"SUDLAND,NORDMARK", "NORDMARK", 1}, {"NORDMARK,SUDLAND", "NORDMARK", 1},
        {"NORDMARKS", "NORDMARK", 0}, {"XNORDMARK", "NORDMARK", 0},        {"NORD,MARK", "NORDMARK", 0},
        {"NORDMARK ,A", "NORDMARK", 0}, {"", "NORDMARK", 0},               {"A,,B", "B", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(destWizardUI_isForcedStateCountry(c.list, c.name), c.expected) << c.list << " / " << c.name;
    EXPECT_EQ(destWizardUI_isForcedStateCountry(nullptr, "NORDMARK"), 0);
}

TEST(WizardPageRules, ButtonsAndTextLinesShareTheRows)
{
    struct Case {
        int buttons, lines;
        bool fits;
    };
    const Case cases[] = {{6, 1, true}, {6, 2, false}, {3, 4, true}, {3, 5, true},  {3, 6, false},
                          {2, 6, true}, {2, 7, false}, {0, 8, true}, {0, 9, false}, {0, 10, false}};
    for (const Case &c : cases)
        EXPECT_EQ(destWizardUI_textFits(c.buttons, c.lines) != 0, c.fits) << c.buttons << " + " << c.lines;
    const int most[7] = {8, 7, 6, 5, 3, 2, 1}; // by buttons 0 to 6
    for (int buttons = 0; buttons <= 6; buttons++)
        EXPECT_EQ(destWizardUI_mostTextLines(buttons), most[buttons]) << buttons;
}

TEST(WizardPageRules, LinesJoinedFromALine)
{
    struct Case {
        const char *text;
        int size, from;
        const char *expected;
    };
    const Case cases[] = {
        {"A\nB\nC", 64, 1, "A\nB, C"},
        {"A\nB\nC", 64, 0, "A, B, C"},
        {"A,\nB\n\n", 64, 0, "A, B"}, // after a comma a blank; trailing breaks dropped
        {"A\n", 64, 1, "A"},
        {"A", 64, 1, "A"},
        {"AB\nCD\nEF", 8, 0, "AB, CD,"}, // cut at the buffer
    };
    for (const Case &c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        destWizardUI_joinLines(text, c.size, c.from);
        EXPECT_STREQ(text, c.expected) << c.text << " from " << c.from;
    }
}

// The change-country button of the first page, by the number of countries and the forced-state
// list.
class WizardChangeCountry : public ScreenFixture {
  protected:
    // countries: detailed countries of the card; 1 also leaves out the basemap of the country
    // west of them. maps: more detailed maps than countries repeat the countries' names.
    std::string labelsOnFirstPage(int countries, const std::string &forced, int maps = 0)
    {
        mapgen::CardOptions options;
        options.countries = countries;
        options.maps = maps;
        options.segmentsPerMap = 300;
        options.poisPerMap = 10;
        std::string error;
        EXPECT_GT(mapgen::writeCard(hostPath('b', "korvex").string(), options, &error), 0) << error;
        if (countries == 1 && maps == 0) {
            std::string list = readFile('b', "korvex/curmaps.ini");
            size_t west = list.find(",K900RB.MAP");
            EXPECT_NE(west, std::string::npos) << "the basemap list names the western country";
            if (west != std::string::npos) list.erase(west, std::strlen(",K900RB.MAP"));
            writeFile('b', "korvex/curmaps.ini", list);
        }
        std::string config = kQuietStart;
        if (!forced.empty()) config += "[DestWizard]\r\nForcedStateCountries=" + forced + "\r\n";
        EXPECT_EQ(start(config), 0);
        runFor(50);
        guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2);
        runFor(20);
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_DESTINATION, 0);
        runFor(20);
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_DESTMENU_ADDRESS, 0);
        runFor(400);
        // The country list, then for a forced-state country its state list: the first of each.
        lists.clear();
        for (int list = 0; list < 2 && modalId() == IDW_TEXTLIST; list++) {
            lists.push_back(GET_STRING(IDI_TEXTLIST_TITLE));
            runFor(600);
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TEXTLIST_ITEM01, 0);
            runFor(400);
        }
        EXPECT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
        std::string labels;
        for (const char *label : {"Change country", "Change state", "Change country or state"})
            if (wizardpage_optionWith(label) != 0) labels += label;
        return labels;
    }
    std::vector<std::string> lists; // titles of the lists passed on the way
};

TEST_F(WizardChangeCountry, OneCountryWithoutForcedStatesHasNoButton)
{
    EXPECT_EQ(labelsOnFirstPage(1, ""), "");
    EXPECT_EQ(destWizardUI_get()->chainLength, 1) << "the only country is chosen at once";
}

TEST_F(WizardChangeCountry, TwoCountries)
{
    EXPECT_EQ(labelsOnFirstPage(2, "OTHER"), "Change country");
    // Deeper pages have no such button.
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, wizardpage_optionWith("Find area"), 0);
    runFor(400);
    if (modalId() == IDW_TEXT) {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TEXT_NEXT_BUTNEXTUP, 0);
        runFor(600);
    }
    ASSERT_EQ(modalId(), IDW_TEXTLIST);
    runFor(600);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TEXTLIST_ITEM01, 0);
    runFor(400);
    ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
    EXPECT_EQ(wizardpage_optionWith("Change country"), 0);
}

// A forced-state country with two states or more offers the change of state as well; with one
// state it is a plain country.
TEST_F(WizardChangeCountry, ForcedStateCountryOfTwoStates)
{
    // Six maps over five countries: the first country's name comes back as a second state.
    EXPECT_EQ(labelsOnFirstPage(1, "SUDLAND,NORDMARK", 6), "Change country or state");
    // Its states were listed after it; the first page is the chosen state's, and Back from it
    // leaves the wizard.
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back().rfind("Select state (1 - ", 0), 0u) << lists.back();
    const DestWizardUI *ui = destWizardUI_get();
    ASSERT_EQ(ui->chainLength, 2);
    EXPECT_EQ(ui->chainKinds[0], WIZ_COUNTRY);
    EXPECT_EQ(ui->chainKinds[1], WIZ_REGION);
    tap(KEY_CANCEL);
    runFor(400);
    EXPECT_EQ(modalId(), IDW_DESTMENU);
}

TEST_F(WizardChangeCountry, ForcedStateCountryOfOneState)
{
    EXPECT_EQ(labelsOnFirstPage(2, "SUDLAND,NORDMARK"), "Change country");
}

TEST_F(WizardChangeCountry, OnlyCountryForcedOfOneStateHasNoButton)
{
    EXPECT_EQ(labelsOnFirstPage(1, "NORDMARK"), "");
}

} // namespace

namespace {

int liveResults()
{
    int n = 0;
    for (int kind = 0; kind < RESULT_KINDS; kind++) n += destWizardModel_liveResults(kind);
    return n;
}

// Long walks: choices, Back, searches again, changes of country and map reloads, over and
// over. The pools hold exactly the chain the wizard keeps, none fills up, and once the chain is
// gone (no save file at a reload) nothing is held at all.
class WizardWalk : public Wizard {
  protected:
    void pick(int row)
    {
        static const int kRows[] = {IDI_TEXTLIST_ITEM01, IDI_TEXTLIST_ITEM02, IDI_TEXTLIST_ITEM03};
        if (modalId() == IDW_TEXT) notify(IDI_TEXT_NEXT_BUTNEXTUP, 600);
        ASSERT_EQ(modalId(), IDW_TEXTLIST);
        runFor(600);
        int shown = 0;
        for (int id : kRows) shown += GET_STRING(id)[0] != '\0';
        notify(kRows[row < shown ? row : 0], 400);
    }
    void press(const char *label)
    {
        int id = optionWith(label);
        const DestWizardUI *ui = destWizardUI_get();
        std::string shown;
        for (int b = IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1; b <= IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON6; b++)
            if (GET_ICON(b)->visible) shown += std::string(GET_STRING(b)) + "|";
        ASSERT_NE(id, 0) << label << " chain " << ui->chainLength << " kind " << ui->chainKinds[ui->chainLength - 1]
                         << " held " << ui->heldLength << " page " << shown << " text "
                         << GET_STRING(IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX);
        notify(id, 400);
    }
    void back() { backToOptions(); }
    void expectOnlyTheChainHeld(const char *where)
    {
        const DestWizardUI *ui = destWizardUI_get();
        EXPECT_EQ(liveResults(), ui->heldLength) << where;
        for (int kind = 0; kind < RESULT_KINDS; kind++)
            EXPECT_LT(destWizardModel_liveResults(kind), RESULT_POOL_SIZE) << where << " kind " << kind;
    }
    void reloadMapsAndReopen()
    {
        tap(KEY_MENU);
        runFor(400);
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        GuiWindow *reload = mapreload_createWindow();
        ASSERT_NE(reload, nullptr);
        guiex_doModal(guiex_getModalWindow(), reload);
        for (int i = 0; i < 10 && modalId() == IDW_MAPRELOAD; i++) guiex_processEvents(1);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        notify(IDI_MAINMENU_DESTINATION);
        ASSERT_EQ(modalId(), IDW_DESTMENU);
        notify(IDI_DESTMENU_ADDRESS, 400);
    }
};

TEST_F(WizardWalk, PoolsHoldOnlyTheChainAndEmptyAtTheEnd)
{
    const DestWizardUI *ui = destWizardUI_get();
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        // The country list, or after a reload the replayed chain's page.
        if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS) {
            while (ui->chainLength > 1) back();
            press("Change country");
        }
        pick(round % 2);
        ASSERT_EQ(modalId(), IDW_DESTWIZARDSEARCHOPTIONS);
        expectOnlyTheChainHeld("country");
        press("Find street");
        pick(round % 3);
        ASSERT_EQ(ui->chainKinds[ui->chainLength - 1], WIZ_ROAD);
        // A street with nothing more to search shows its details at once; Back leaves them.
        if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Enter street number") != 0) {
            press("Enter street number");
            pick(round % 2);
            EXPECT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
            expectOnlyTheChainHeld("number");
            back();
        }
        back();
        expectOnlyTheChainHeld("back to the country");
        if (round % 3 == 0) {
            // A POI of any type, its details, and back.
            press("Find place of interest");
            ASSERT_EQ(modalId(), IDW_POILIST);
            runFor(600);
            notify(IDI_POILIST_ITEM01, 400);
            pick(round % 2);
            EXPECT_EQ(modalId(), IDW_DESTWIZARDDETAILS);
            expectOnlyTheChainHeld("POI");
            back();
            ASSERT_EQ(ui->chainLength, 1);
        }
        press("Find area");
        pick((round + 1) % 3);
        // Some areas have no streets of their own.
        if (modalId() == IDW_DESTWIZARDSEARCHOPTIONS && optionWith("Find street") != 0) {
            press("Find street");
            pick(0);
            expectOnlyTheChainHeld("street of a town");
            back();
        }
        back();
        ASSERT_EQ(ui->chainLength, 1);
        if (round % 4 == 3) {
            reloadMapsAndReopen();
            expectOnlyTheChainHeld("replayed");
        } else {
            press("Change country");
        }
    }
    // The chain replayed from the save file at a reload; without the file nothing is kept.
    tap(KEY_MENU);
    runFor(400);
    std::filesystem::remove(hostPath('a', "destdata.dat"));
    reloadMapsAndReopen();
    EXPECT_EQ(modalId(), IDW_TEXTLIST) << "a new search";
    runFor(600);
    back();
    EXPECT_EQ(modalId(), IDW_DESTMENU);
    host_clearDebugOutput();
    EXPECT_EQ(destWizard_dumpMemoryUsage(), 0) << host_debugOutput();
}

} // namespace
