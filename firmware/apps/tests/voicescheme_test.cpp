// Brightness steps, volume steps, and the voice file list and loading on a headless unit.
#include "apps/bright.h"
#include "apps/voicescheme.h"
#include "apps/volume.h"

#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "platform/host/headless/unitfixture.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platform.h"

#include <string>

namespace {

// Compares the brightness, volume and voice-list calls with tables of expected results. The
// backlight and voice tests run on UnitFixture. The voice tests build small files with voice(),
// write them to drive a or b, and then scan, look up or load them by path.
TEST(Brightness, PwmToPercentAndBars)
{
    // The nearest step wins: 72 is 7 away from 65 (90 percent) and 8 from 80 (100 percent), so it
    // gives 90, while 73 gives 100. Values outside the table are held to 0 and 100.
    struct Case {
        int pwm, percent;
    } cases[] = {{25, 50}, {3, 0},   {0, 0},   {4, 10},     {5, 10},  {6, 20},  {11, 30},
                 {14, 30}, {16, 40}, {80, 100}, {81, 100}, {1000, 100}, {-7, 0}, {60, 90}, {72, 90}, {73, 100}};
    for (const Case &c : cases) EXPECT_EQ(CalculateClosestAppBrightness(c.pwm), c.percent) << c.pwm;
    EXPECT_EQ(bright_barsLit(100), 10);
    EXPECT_EQ(bright_barsLit(95), 9);
    EXPECT_EQ(bright_barsLit(9), 0);
    EXPECT_EQ(bright_barsLit(0), 0);
}

class Backlight : public UnitFixture {};

TEST_F(Backlight, StepsSetThePwmOfTheirTable)
{
    // 55 takes the setting of 50, as percentages round down to whole tens. The last row leaves the
    // PWM at 65, which the out-of-range checks below rely on.
    struct Case {
        int percent, pwm;
    } cases[] = {{0, 3}, {50, 30}, {55, 30}, {100, 80}, {90, 65}};
    for (const Case &c : cases) {
        bright_setBrightness(c.percent);
        EXPECT_EQ(bright_getPwm(), c.pwm) << c.percent;
        EXPECT_EQ(os_getBacklight(), c.percent / 10 * 10);
    }
    bright_setBrightness(101); // nothing
    EXPECT_EQ(bright_getPwm(), 65);
    bright_setBrightness(-1);
    EXPECT_EQ(bright_getPwm(), 65);
}

TEST(Volume, StepsStopAtTheEnds)
{
    // A step is ten from the current level, not to the next multiple of ten: 75 goes down to 65.
    // 95 and 5 are cut off at the ends.
    struct Case {
        int level, up, next;
    } cases[] = {{95, 1, 100}, {100, 1, 100}, {90, 1, 100}, {80, 1, 90}, {5, 0, 0}, {0, 0, 0}, {10, 0, 0}, {75, 0, 65}};
    for (const Case &c : cases) EXPECT_EQ(volume_step(c.level, c.up), c.next) << c.level << " " << c.up;
    EXPECT_EQ(volume_levelTable[0], 0);
    EXPECT_EQ(volume_levelTable[10], 100);
}

// Bytes 2 and 3 are overwritten with the language. Byte 3 is zeroed, so only languages below 256
// fit.
std::string voice(uint16_t version, uint16_t language, const std::string &name)
{
    std::string file = voiceFile(version, {std::string(64, '\x80'), std::string(32, '\x90')}, name);
    file[2] = static_cast<char>(language);
    file[3] = 0;
    return file;
}

class VoiceFiles : public UnitFixture {};

TEST_F(VoiceFiles, ListOnlyUsableVoicesOfTheInternalFolder)
{
    writeFile('a', "korvex/sound/UKFEM.DAT", voice(5, 1, "Emma"));
    writeFile('a', "korvex/sound/UKMALE.DAT", voice(5, 1, "Oliver"));
    writeFile('a', "korvex/sound/OLD.DAT", voice(4, 0, "Old"));
    writeFile('a', "korvex/sound/BROKEN.DAT", "\x05"); // no header
    // The content is a valid version 5 voice, so its name alone keeps it off the list.
    writeFile('a', "korvex/sound/notes.txt", voice(5, 0, "Text"));
    writeFile('b', "korvex/sound/CARD.DAT", voice(5, 3, "Claire"));
    EXPECT_EQ(voicescheme_scanForFiles(1), 2);
    int emma = voicescheme_find("a:\\korvex\\sound\\UKFEM.DAT");
    ASSERT_GE(emma, 0);
    EXPECT_STREQ(voicescheme_getName(emma), "Emma");
    EXPECT_EQ(voicescheme_getLanguage(emma), 1);
    EXPECT_EQ(voicescheme_find("a:\\korvex\\sound\\OLD.DAT"), -1);
    EXPECT_NE(host_debugOutput().find("Obsolete voice file: a:\\korvex\\sound\\OLD.DAT"), std::string::npos);
    EXPECT_STREQ(voicescheme_getFileName(2), "");
    EXPECT_STREQ(voicescheme_getName(-1), "");
    // Three, not five: a new scan replaces the earlier list instead of adding to it.
    EXPECT_EQ(voicescheme_scanForFiles(5), 3); // with the card's folder
    EXPECT_GE(voicescheme_find("b:\\korvex\\sound\\CARD.DAT"), 0);
}

TEST_F(VoiceFiles, TheListStopsAtThirtyTwo)
{
    for (int i = 0; i < 33; ++i) writeFile('a', "korvex/sound/V" + std::to_string(i) + ".DAT", voice(5, 0, "V"));
    EXPECT_EQ(voicescheme_scanForFiles(1), VOICESCHEME_MAX);
}

TEST_F(VoiceFiles, LoadingMakesTheVoiceAndItsLanguageCurrent)
{
    writeFile('a', "korvex/sound/UKFEM.DAT", voice(5, 1, "Emma"));
    writeFile('a', "korvex/sound/DEU.DAT", voice(5, 4, "Anna"));
    // The second argument ends up as the enabled state: 1 here, 0 in the next load.
    EXPECT_EQ(voicescheme_load("a:\\korvex\\sound\\DEU.DAT", 1), 1);
    EXPECT_STREQ(disound_getVoiceFile(), "a:\\korvex\\sound\\DEU.DAT");
    EXPECT_EQ(la_getLanguage(), 4);
    EXPECT_EQ(disound_isEnabled(), 1);
    EXPECT_EQ(voicescheme_load("UKFEM.DAT", 0), 1); // a bare name is in the internal folder
    EXPECT_STREQ(disound_getVoiceFile(), "a:\\korvex\\sound\\UKFEM.DAT");
    EXPECT_EQ(la_getLanguage(), 1);
    EXPECT_EQ(disound_isEnabled(), 0);
    EXPECT_EQ(voicescheme_load("default.dat", 1), 0); // names no file: the voice stays
    EXPECT_STREQ(disound_getVoiceFile(), "a:\\korvex\\sound\\UKFEM.DAT");
    EXPECT_EQ(voicescheme_load("", 1), 0);
}

} // namespace
