// Tests of the preference table: refusals before load, defaults, case rules of the loader,
// clamping of hand-edited values, setter rules, saving only changes, and a failed save.
#include "apps/preferences.h"

#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

// These tests drive the preference table through its public calls and check both the values in
// memory and the text of config.ini. SetUp empties the table, so a test must call prefs_load
// before the getters and setters work. Most tests then write a config.ini, load it, change values
// by index and save, and compare the resulting file byte for byte. Messages are checked by
// searching the host's debug output.
class PrefsTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        // The table outlives the fixture object, so without this a test would start with the
        // values and loaded state of the one before it.
        prefs_reset();
    }
    std::string config() const { return readFile('a', "config.ini"); }
    // Finds the text anywhere in the output so far, not only in the last message.
    bool logged(const std::string &text) const { return host_debugOutput().find(text) != std::string::npos; }
};

TEST_F(PrefsTest, RefusedBeforeLoadAndOutOfRange)
{
    // Once loaded, 26 and 81 default to 75 and "NEW ZEALAND", so 0 and "" here show a refusal and
    // not a default.
    EXPECT_EQ(prefs_getInt(26), 0);
    EXPECT_STREQ(prefs_getString(81), "");
    EXPECT_EQ(prefs_setInt(26, 5), 0);
    EXPECT_EQ(prefs_save(), 0);
    EXPECT_FALSE(exists('a', "config.ini"));
    ASSERT_EQ(prefs_load(), 1);
    // 84 and 85 are gaps inside the table, since 89 and 109 are valid; -1 and 110 lie just outside
    // its ends.
    for (int n : {-1, 84, 85, 110, 1000}) {
        EXPECT_EQ(prefs_setInt(n, 5), 0) << n;
        EXPECT_EQ(prefs_setBool(n, 1), 0) << n;
        EXPECT_EQ(prefs_setString(n, "x"), 0) << n;
        EXPECT_EQ(prefs_getInt(n), 0) << n;
        EXPECT_STREQ(prefs_getString(n), "") << n;
    }
    EXPECT_EQ(prefs_isDirty(), 0);
}

TEST_F(PrefsTest, DefaultsWithoutConfigFile)
{
    // A missing file still counts as a successful load.
    ASSERT_EQ(prefs_load(), 1);
    EXPECT_TRUE(logged("Couldn't open 'config.ini', using default preferences instead."));
    struct {
        int n;
        int32_t value;
    } ints[] = {{0, 1}, {2, 80}, {24, 192}, {26, 75}, {76, 120000}, {89, -1}, {102, 4800}, {109, 0}};
    for (const auto &c : ints) EXPECT_EQ(prefs_getInt(c.n), c.value) << c.n;
    EXPECT_STREQ(prefs_getString(81), "NEW ZEALAND");
    EXPECT_STREQ(prefs_getString(27), "default.dat");
    EXPECT_STREQ(prefs_getString(108), "");
    EXPECT_EQ(prefs_getBool(83), 1);
}

TEST_F(PrefsTest, LoadMatchesSectionsWithoutCaseAndKeysExactly)
{
    // One file holds all the cases: a lower-case section, blanks around "=", a wrong-case key, a
    // repeated key, an overlong string and a key containing a blank.
    writeFile('a', "config.ini",
              "[display]\r\nBrightness = 55\r\ncontrast=10\r\n\r\n[Guide]\r\nLevel=30\r\nLevel=40\r\n"
              "VoiceScheme=this name is far too long to be kept whole\r\nUnits=TRUE\r\n"
              "[Gps]\r\nLoggingEnabled=7\r\n[User]\r\nMy POI=0\r\n");
    ASSERT_EQ(prefs_load(), 1);
    EXPECT_EQ(prefs_getInt(2), 55);
    EXPECT_EQ(prefs_getInt(3), 50); // "contrast" is not "Contrast"
    EXPECT_TRUE(logged("Ignoring unknown preference: Section=display, Key=contrast, Value=10"));
    EXPECT_EQ(prefs_getInt(26), 40); // the later line wins
    // The loader cuts a string to 29 characters, the last one here being the blank after "to";
    // prefs_setString refuses a longer string instead.
    EXPECT_STREQ(prefs_getString(27), "this name is far too long to ");
    EXPECT_EQ(prefs_getInt(28), 0); // "TRUE" is no number
    // A 7 from the file reads as true, whereas prefs_setBool takes 2 as false.
    EXPECT_EQ(prefs_getBool(70), 1);
    // The key ends at the first blank, so the line splits into "My" and "POI=0", and 83 keeps its
    // default of 1.
    EXPECT_EQ(prefs_getBool(83), 1); // "My POI" cannot be read back
    EXPECT_TRUE(logged("Ignoring unknown preference: Section=User, Key=My, Value=POI=0"));
}

TEST_F(PrefsTest, HandEditedValuesThatIndexATableAreClamped)
{
    struct {
        const char *level;
        int32_t expected;
    } cases[] = {{"250", 109}, {"109", 109}, {"-5", 0}, {"100", 100}};
    for (const auto &c : cases) {
        writeFile('a', "config.ini", std::string("[Guide]\r\nLevel=") + c.level + "\r\n");
        // Loading again without a reset replaces the value of the previous case.
        prefs_load();
        EXPECT_EQ(prefs_getInt(PREF_GUIDE_LEVEL), c.expected) << c.level;
    }
}

TEST_F(PrefsTest, SettersAndTheirRules)
{
    prefs_load();
    EXPECT_EQ(prefs_setBool(9, 2), 1);
    EXPECT_EQ(prefs_getBool(9), 0); // only exactly 1 is true
    EXPECT_EQ(prefs_isDirty(), 1);
    // 29 characters is the longest string that fits; the refused 30 must leave the stored one
    // untouched.
    const std::string s29(29, 'a'), s30(30, 'b');
    EXPECT_EQ(prefs_setString(27, s29.c_str()), 1);
    EXPECT_EQ(prefs_setString(27, s30.c_str()), 0);
    EXPECT_EQ(prefs_getString(27), s29);
    EXPECT_TRUE(logged("prefs_setString(): ERROR - String is too long (30) to be stored in preferences (" + s30 + ")"));

    EXPECT_EQ(prefs_setPosition(80, 17812345, -4123456), 1);
    // The position is kept as text, y before x, with the sign of x as the only separator.
    EXPECT_STREQ(prefs_getString(80), "-4123456+17812345");
    PrefsPoint p{};
    prefs_getPosition(&p, 80);
    EXPECT_EQ(p.x, 17812345);
    EXPECT_EQ(p.y, -4123456);
    // p still holds the last position, so the zeros prove that both fields are written.
    prefs_getPosition(&p, 19); // the default reads as the origin
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    prefs_setString(80, "");
    prefs_getPosition(&p, 80);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST_F(PrefsTest, SaveWritesOnlyChangedValuesInTableOrderAndReadsBack)
{
    writeFile('a', "config.ini", "[Display]\r\nBrightness=80\r\n");
    prefs_load();
    // The save rewrites the file even though no setter was called, which drops the line holding a
    // default.
    ASSERT_NE(prefs_save(), 0);
    EXPECT_EQ(config(), ""); // 80 is the default

    const std::string s29(29, 'z');
    // The values are set out of index order, so that the order in the file can only come from the
    // table.
    prefs_setInt(89, 7);                // Speedometer
    prefs_setInt(2, 60);                // Display
    prefs_setString(1, "Night.col");    // Display, differs from the default
    prefs_setString(27, "DEFAULT.DAT"); // Guide: the default but for case, not saved
    prefs_setString(81, s29.c_str());   // User
    prefs_setBool(9, 0);                // Display
    prefs_setInt(76, 0);                // Gps
    ASSERT_NE(prefs_save(), 0);
    EXPECT_EQ(prefs_isDirty(), 0);
    // Indexes 1, 2, 9, 76, 81 and 89 appear in rising order, and Guide gets no heading because
    // nothing in it is saved.
    EXPECT_EQ(config(), "\r\n[Display]\r\nMapScheme=Night.col\r\nBrightness=60\r\nAutoZoom=0\r\n"
                        "\r\n[Gps]\r\nColdStartDelay=0\r\n"
                        "\r\n[User]\r\nLastCountry=" +
                            s29 +
                            "\r\n"
                            "\r\n[Speedometer]\r\nWarning=7\r\n");
    EXPECT_FALSE(exists('a', "config.tmp"));

    // Clears the memory, so the values below must come from the file.
    prefs_reset();
    prefs_load();
    EXPECT_EQ(prefs_getInt(89), 7);
    EXPECT_EQ(prefs_getInt(2), 60);
    EXPECT_STREQ(prefs_getString(1), "Night.col");
    EXPECT_STREQ(prefs_getString(27), "default.dat");
    EXPECT_EQ(prefs_getString(81), s29);
    EXPECT_EQ(prefs_getBool(9), 0);
    EXPECT_EQ(prefs_getInt(76), 0);
}

// The save hands "My POI 0" to the set file writer once: a set found only as a file (no maps
// here) is written switched off.
TEST_F(PrefsTest, MyPoiOffIsSavedOnceAndHandedToTheWriter)
{
    const std::string set = "[CAMS]\r\nenabled=1\r\n";
    writeFile('a', "korvex/mypoi/CAMS.ini", set);
    prefs_load();
    prefs_setBool(PREF_USER_MYPOI, 0);
    ASSERT_NE(prefs_save(), 0);
    EXPECT_NE(readFile('a', "korvex/mypoi/CAMS.ini").find("enabled=0"), std::string::npos);
    // The save switches the flag back on in memory, while config.ini records 0.
    EXPECT_EQ(prefs_getBool(PREF_USER_MYPOI), 1);
    EXPECT_EQ(prefs_isDirty(), 0);
    EXPECT_EQ(config(), "\r\n[User]\r\nMy POI=0\r\n");
    // Puts the enabled set back, so that a second hand-over to the writer would show as a changed
    // file.
    writeFile('a', "korvex/mypoi/CAMS.ini", set);
    prefs_load();
    EXPECT_EQ(prefs_getBool(PREF_USER_MYPOI), 1);
    ASSERT_NE(prefs_save(), 0);
    EXPECT_EQ(readFile('a', "korvex/mypoi/CAMS.ini"), set); // not written again
}

TEST_F(PrefsTest, FailedSaveKeepsTheOldFileAndReportsFailure)
{
    writeFile('a', "config.ini", "[Guide]\r\nLevel=30\r\n");
    prefs_load();
    prefs_setInt(26, 90);
    // The temporary file cannot be created: a folder stands in its place.
    std::filesystem::create_directories(hostPath('a', "config.tmp"));
    EXPECT_EQ(prefs_save(), 0);
    EXPECT_EQ(config(), "[Guide]\r\nLevel=30\r\n");
    // Staying dirty marks the change as still unsaved.
    EXPECT_EQ(prefs_isDirty(), 1);
    EXPECT_EQ(prefs_getInt(26), 90); // the value in memory stays
    std::filesystem::remove(hostPath('a', "config.tmp"));
    // The same change is saved without being set again.
    ASSERT_NE(prefs_save(), 0);
    EXPECT_EQ(config(), "\r\n[Guide]\r\nLevel=90\r\n");
}

} // namespace
