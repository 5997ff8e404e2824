// Tests of the demo unit's string files: every translation opens with its language code and
// gives every text the English file gives, with the same placeholders and within its buffer;
// read by the unit in its language, every control text fits its control; a language change
// brings another language's texts, and English back.
#include "apps/filename.h"
#include "engine/graphics/grmain.h"
#include "engine/language/la.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/host/headless/unitfixture.h"
#include "textfit.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Language {
    const char *file;
    int code;
    const char *name; // IDS_ABOUT_LANGUAGE: a string file states its own language
    const char *mainMenu;
};

// Texts as the files hold them, in Windows-1252.
const Language kLanguages[] = {
    {"engUS.res", 0, "English", "Main Menu"},
    {"dutch.res", 2, "Nederlands", "Hoofdmenu"},
    {"french.res", 3, "Fran\347ais", "Menu principal"},
    {"german.res", 4, "Deutsch", "Hauptmen\xfc"},
    {"italian.res", 5, "Italiano", "Menu principale"},
    {"spanish.res", 6, "Espa\xf1ol", "Men\xfa principal"},
    {"danish.res", 7, "Dansk", "Hovedmenu"},
    {"swedish.res", 8, "Svenska", "Huvudmeny"},
};

std::string slurp(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a string file as the unit splits them: identifier up to the first colon, text to
// the line end. Lines are kept in file order.
std::vector<std::pair<std::string, std::string>> entries(const std::string &content)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        size_t colon = line.find(':');
        out.emplace_back(line.substr(0, colon), colon == std::string::npos ? "\x01no colon" : line.substr(colon + 1));
    }
    return out;
}

std::vector<std::string> placeholders(const std::string &text)
{
    static const std::regex kConversion("%[-+ #0-9.]*[a-zA-Z%]");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), kConversion), end; it != end; ++it) out.push_back(it->str());
    return out;
}

// Bytes Windows-1252 leaves undefined, and controls, have no glyph in the built-in fonts.
bool printable(unsigned char c)
{
    return c >= 0x20 && c != 0x7f && c != 0x81 && c != 0x8d && c != 0x8f && c != 0x90 && c != 0x9d;
}

class Translations : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        resource_setTable(guidef_resourceTable());
        graph_reinit();
        gui_createBackgroundWindow();
        // The demo unit's strings folder, as the demo_unit target lays it out.
        std::filesystem::create_directories(hostPath('a', "korvex/strings"));
        std::filesystem::copy_file(KX_ENGLISH_STRINGS, hostPath('a', "korvex/strings/english.txt"));
        std::filesystem::copy_file(KX_STRINGS_INDEX, hostPath('a', "korvex/strings/strings.ini"));
        for (const Language &l : kLanguages)
            std::filesystem::copy_file(std::filesystem::path(KX_TRANSLATIONS_DIR) / l.file,
                                       hostPath('a', std::string("korvex/strings/") + l.file));
    }

    std::map<std::string, std::string> english() const
    {
        std::map<std::string, std::string> out;
        for (auto &[id, text] : entries(slurp(KX_ENGLISH_STRINGS)))
            if (!text.empty()) out[id] = text;
        return out;
    }
};

TEST_F(Translations, EveryFileGivesEveryEnglishTextWithItsPlaceholders)
{
    const auto en = english();
    ASSERT_GT(en.size(), 700u);
    for (const Language &l : kLanguages) {
        auto lines = entries(slurp(std::filesystem::path(KX_TRANSLATIONS_DIR) / l.file));
        ASSERT_FALSE(lines.empty()) << l.file;
        // The language line comes first, so that the other languages read nothing more.
        EXPECT_EQ(lines.front().first, "LANGUAGE_CODE") << l.file;
        EXPECT_EQ(lines.front().second, std::to_string(l.code)) << l.file;
        std::set<std::string> seen;
        for (size_t i = 1; i < lines.size(); i++) {
            const auto &[id, text] = lines[i];
            std::string where = std::string(l.file) + " " + id;
            EXPECT_TRUE(seen.insert(id).second) << where << " twice";
            auto it = en.find(id);
            if (it == en.end()) {
                ADD_FAILURE() << where << " is not a text of the English file";
                continue;
            }
            EXPECT_FALSE(text.empty()) << where;
            EXPECT_EQ(placeholders(text), placeholders(it->second)) << where << ": \"" << text << "\"";
            int entry = resource_findByName(id.c_str());
            ASSERT_GT(entry, 0) << where;
            EXPECT_LT(static_cast<int>(text.size()), guidef_resourceTable()[entry].size) << where << " is cut";
            for (unsigned char c : text) EXPECT_TRUE(printable(c)) << where << " byte " << int(c);
        }
        for (const auto &[id, text] : en)
            EXPECT_TRUE(seen.count(id)) << l.file << " lacks " << id << " (\"" << text << "\")";
    }
}

// The index lists the English file first (every language starts from it, so a language change
// never leaves another language's text behind) and then every translation.
TEST_F(Translations, TheIndexListsEnglishFirstAndEveryTranslation)
{
    std::istringstream index(slurp(KX_STRINGS_INDEX));
    std::vector<std::string> listed;
    for (std::string line; std::getline(index, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Strings=", 0) != 0) continue;
        std::istringstream names(line.substr(8));
        for (std::string name; std::getline(names, name, ',');) listed.push_back(name);
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "english.txt");
    std::set<std::string> files;
    for (auto &f : std::filesystem::directory_iterator(KX_TRANSLATIONS_DIR)) files.insert(f.path().filename().string());
    EXPECT_EQ(std::set<std::string>(listed.begin() + 1, listed.end()), files);
    EXPECT_EQ(files.size(), std::size(kLanguages));
}

TEST_F(Translations, ReadByTheUnitInItsLanguageEveryTextFitsItsControl)
{
    for (const Language &l : kLanguages) {
        filename_resetStrings();
        la_setLanguage(l.code);
        resource_loadStrings();
        EXPECT_STREQ(GET_STRING(IDS_ABOUT_LANGUAGE), l.name) << l.file;
        EXPECT_STREQ(GET_STRING(IDI_MAINMENU_TITLE), l.mainMenu) << l.file;
        std::vector<std::string> failures;
        EXPECT_GT(textfit_check(guidef_resourceTable(), &failures), 100);
        for (const std::string &f : failures) ADD_FAILURE() << l.file << " " << f;
    }
}

// Texts the screens put into their labels at run time from a translated string, at their longest
// (twelve satellites, three-digit azimuths), fit the label in every language: a longer one is cut
// short.
TEST_F(Translations, TextsBuiltAtRunTimeFitTheirLabels)
{
    const int kBar = IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL;
    const struct {
        int label;
        int string;
        const char *before, *after; // around the string
        const char *number;         // what its "%d" becomes
    } kBuilt[] = {
        {IDI_GPSS_TRACKING, IDS_GPSS_TRACKING, "", "", "12"},
        {IDI_GPSS_USING, IDS_GPSS_USING, "", "", "12"},
        {IDI_GPSS_SATDATA_LABEL, IDS_GPSS_SATDATA, "", "", ""},
        {IDI_GPSS_PRN, IDS_GPSS_PRN, "", "", "32"},
        {IDI_GPSS_SNR, IDS_GPSS_SNR, "", "", "99"},
        {IDI_GPSS_AZIMUTH, IDS_GPSS_AZIMUTH, "", "", "359"},
        {IDI_GPSS_ELEVATION, IDS_GPSS_ELEVATION, "", "", "90"},
        {IDI_SETTINGS_GENERAL_MEASUREMENT_LABEL_CURRENT_TIME, IDS_SETTINGS_GPS_SIMULATING, "[ ", " ]", ""},
        {IDI_SETTINGS_GENERAL_MEASUREMENT_LABEL_CURRENT_TIME, IDS_SETTINGS_GPS_NO_GPS, "[ ", " ]", ""},
        // The map's bottom bar: the information field's name and the status texts.
        {kBar, IDS_MAP_TOGGLE_DISTANCE_TO_TURN, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_DISTANCE_TO_GO, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_ETA, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_TIME_TO_GO, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_SPEED, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_TIME, "", "", ""},
        {kBar, IDS_MAP_TOGGLE_HEADING, "", "", ""},
        {kBar, IDS_MAP_CALCULATING_ROUTE, "", "", ""},
        {kBar, IDS_MAP_AUTOMATIC, "", "", ""},
        {kBar, IDS_MAP_MANUAL, "", "", ""},
        {kBar, IDS_MAP_SELECT, "", "", ""},
        {kBar, IDS_MAP_STOP_REACHED, "", "", ""},
        {kBar, IDS_MAP_ON_FOOT, "", "", ""},
    };
    for (const Language &l : kLanguages) {
        filename_resetStrings();
        la_setLanguage(l.code);
        resource_loadStrings();
        ASSERT_STREQ(GET_STRING(IDI_MAINMENU_TITLE), l.mainMenu) << l.file;
        std::vector<std::string> failures;
        for (const auto &b : kBuilt) {
            std::string text = std::string(b.before) + GET_STRING(b.string) + b.after;
            if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, b.number);
            const ResourceEntry &label = guidef_resourceTable()[b.label];
            std::string where = label.name + std::string(": \"") + text + "\"";
            textfit_checkWidth(resource_getIconDef(b.label), text.c_str(), where, &failures);
            if (static_cast<int>(text.size()) >= label.size)
                failures.push_back(where + " is cut to " + std::to_string(label.size - 1) + " characters");
        }
        for (const std::string &f : failures) ADD_FAILURE() << l.file << " " << f;
    }
}

// The unit reloads its texts when the language changes: the new language's file applies, and
// the English one, read first, undoes the texts the previous language had set.
TEST_F(Translations, ALanguageChangeBringsItsTextsAndEnglishBack)
{
    la_setLanguageChangeCallback(resource_loadStrings);
    const struct {
        int code;
        const char *mainMenu;
        const char *decimal;
    } steps[] = {{4, "Hauptmen\xfc", ","},
                 {3, "Menu principal", ","},
                 {1, "Main Menu", "."},
                 {7, "Hovedmenu", ","},
                 {0, "Main Menu", "."}};
    for (const auto &s : steps) {
        la_setLanguage(s.code);
        EXPECT_STREQ(GET_STRING(IDI_MAINMENU_TITLE), s.mainMenu) << s.code;
        EXPECT_STREQ(GET_STRING(IDS_MAP_DECIMALSYMBOL), s.decimal) << s.code;
    }
}

} // namespace
