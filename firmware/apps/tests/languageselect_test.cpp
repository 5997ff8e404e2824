// The start-up language window on a unit with voice files: one radio per language, the chosen
// language's voice loaded, Next keeps the answer to "Do not show on startup".
#include "apps/languageselect.h"

#include "apps/preferences.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "platform/host/headless/voicefile.h"
#include "screenfixture.h"

namespace {

// Byte 2 of the built file is overwritten with the language number, which la_getLanguage() is
// expected to return once that voice is loaded, 4 for DEU.DAT. The cast keeps one byte, so larger
// numbers would be cut.
std::string voice(uint16_t language, const std::string &name)
{
    std::string file = voiceFile(5, {std::string(64, '\x80')}, name);
    file[2] = static_cast<char>(language);
    return file;
}

class LanguageSelect : public ScreenFixture {
  protected:
    // Three files but two languages: both UK voices carry 1 and DEU.DAT carries 4, so a count by
    // file and a count by language give different results.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        writeFile('a', "korvex/sound/UKFEM.DAT", voice(1, "Emma"));
        writeFile('a', "korvex/sound/UKMALE.DAT", voice(1, "Oliver"));
        writeFile('a', "korvex/sound/DEU.DAT", voice(4, "Anna"));
    }
    // Returns void because the ASSERT macros need it. The settings text has no LanguageSelection
    // entry, and the window is still expected after 200 ms.
    void startAsking()
    {
        ASSERT_EQ(start("[Guide]\r\nVoiceScheme=a:\\korvex\\sound\\UKMALE.DAT\r\n[User]\r\nTutorial=0\r\n"), 0);
        runFor(200);
        ASSERT_EQ(modalId(), IDW_LANGUAGESELECT);
    }
};

TEST_F(LanguageSelect, OneRadioPerLanguageAndTheChosenVoiceLoads)
{
    startAsking();
    EXPECT_EQ(languageselect_shownCount(), 2);
    EXPECT_TRUE(GET_ICON(IDI_LANGUAGESELECTRADIOUK)->visible);
    EXPECT_TRUE(GET_ICON(IDI_LANGUAGESELECTRADIODEU)->visible);
    EXPECT_FALSE(GET_ICON(IDI_LANGUAGESELECTRADIOUS)->visible);
    EXPECT_STREQ(GET_STRING(IDI_LANGUAGESELECTPANEL), "UK English");
    // Enter acts on the focused icon, so the focus has to be set first.
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_LANGUAGESELECTRADIODEU));
    tap(KEY_ENTER);
    EXPECT_STREQ(GET_STRING(IDI_LANGUAGESELECTPANEL), "Deutsch");
    EXPECT_STREQ(disound_getVoiceFile(), "a:\\korvex\\sound\\DEU.DAT");
    EXPECT_EQ(la_getLanguage(), 4);
    EXPECT_STREQ(prefs_getString(PREF_GUIDE_VOICESCHEME), "a:\\korvex\\sound\\DEU.DAT");
    // Leaves with the checkbox untouched, so the preference must still be 1.
    tap(KEY_OPTIONS);
    EXPECT_NE(modalId(), IDW_LANGUAGESELECT);
    EXPECT_EQ(prefs_getBool(PREF_GUIDE_LANGUAGESELECTION), 1); // asked again next time
}

TEST_F(LanguageSelect, DoNotShowAgainIsKept)
{
    startAsking();
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_LANGUAGESELECT_CHECKBOX));
    tap(KEY_ENTER);
    EXPECT_TRUE(static_cast<CheckBoxData *>(GET_ICON(IDI_LANGUAGESELECT_CHECKBOX)->data)->checked);
    tap('2'); // to Next
    tap(KEY_ENTER);
    EXPECT_NE(modalId(), IDW_LANGUAGESELECT);
    // Looks in config.ini itself, so an answer held only in memory would fail.
    EXPECT_NE(readFile('a', "config.ini").find("LanguageSelection=0"), std::string::npos);
}

TEST_F(LanguageSelect, OneLanguageAsksNothing)
{
    // Replaces the German file from SetUp before the start, leaving three voices that all carry
    // language 1.
    writeFile('a', "korvex/sound/DEU.DAT", voice(1, "Grace"));
    ASSERT_EQ(start("[User]\r\nTutorial=0\r\n"), 0);
    runFor(200);
    EXPECT_NE(modalId(), IDW_LANGUAGESELECT);
    EXPECT_EQ(la_getLanguage(), 1);
}

} // namespace
