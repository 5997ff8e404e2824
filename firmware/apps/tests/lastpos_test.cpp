// The car's place and way of travel in the LastPosition preference: read and written both ways,
// old texts and damaged ones read as nothing known, the place still read by prefs_getPosition;
// written while the unit runs where the car comes to a stand (that key alone, in an earlier
// version's file too), and a power cut at any step of that write, or of a save, keeps every setting.
#include "apps/lastpos.h"

#include "apps/preferences.h"
#include "engine/guidance/maplock.h"
#include "platform/host/headless/unitfixture.h"

#include <filesystem>

#include <string>
#include <vector>

namespace {

class LastPosTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        prefs_reset();
    }
    void load(const std::string &entry)
    {
        writeFile('a', "config.ini", "[User]\r\nLastPosition=" + entry + "\r\n");
        ASSERT_EQ(prefs_load(), 1);
    }
};

TEST_F(LastPosTest, StoredTextReadBackAndOldOrDamagedTextMeansUnknown)
{
    struct Case {
        const char *what, *text;
        int known;
        int32_t x, y;
        int heading;
    };
    const Case cases[] = {
        {"the old default", "-0000000+00000000", 0, 0, 0, 0},
        {"no entry", "", 0, 0, 0, 0},
        {"an old text, no heading", "+4500250+0600250", 1, 600250, 4500250, -1},
        {"with a heading", "+4500250+0600250 090", 1, 600250, 4500250, 90},
        {"south-west, eight-digit x, heading north", "-3312345-17812345 000", 1, -17812345, -3312345, 0},
        {"heading 359", "+0000001+0000000 359", 1, 0, 1, 359},
        {"heading 360", "+4500250+0600250 360", 0, 0, 0, 0},
        {"two-digit heading", "+4500250+0600250 90", 0, 0, 0, 0},
        {"heading without its blank", "+4500250+0600250090", 0, 0, 0, 0},
        {"something after the heading", "+4500250+0600250 090x", 0, 0, 0, 0},
        {"a letter in y", "+45OO250+0600250 090", 0, 0, 0, 0},
        {"x without its sign", "+45002500600250", 0, 0, 0, 0},
        {"cut by the entry's 29 characters", "+4500250+0600250 090 and more after it", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefs_reset();
        load(c.text);
        const char *stored = prefs_getString(PREF_USER_LASTPOSITION);
        LastPosition p{-7, -7, -7};
        ASSERT_EQ(lastpos_parse(stored, &p), c.known);
        if (!c.known) {
            EXPECT_EQ(p.heading, -7); // left alone
            continue;
        }
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.heading, c.heading);
        PrefsPoint read{};
        prefs_getPosition(&read, PREF_USER_LASTPOSITION);
        EXPECT_EQ(read.x, c.x);
        EXPECT_EQ(read.y, c.y);
        char text[PREFS_TEXT];
        ASSERT_EQ(lastpos_format(text, sizeof text, p), 1);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(LastPosTest, WrittenTextFitsTheEntryAndIsReadByPrefsGetPosition)
{
    const LastPosition cases[] = {{600250, 4500250, 90}, {-17999999, -8999999, 359}, {18000000, 9000000, -1}};
    for (const LastPosition &p : cases) {
        SCOPED_TRACE(p.x);
        char text[PREFS_TEXT];
        ASSERT_EQ(lastpos_format(text, sizeof text, p), 1);
        load(text);
        EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), text);
        PrefsPoint read{};
        prefs_getPosition(&read, PREF_USER_LASTPOSITION);
        EXPECT_EQ(read.x, p.x);
        EXPECT_EQ(read.y, p.y);
        LastPosition back{};
        ASSERT_EQ(lastpos_parse(text, &back), 1);
        EXPECT_EQ(back.heading, p.heading);
        char small[12];
        EXPECT_EQ(lastpos_format(small, sizeof small, p), 0);
    }
}

// Without a lock nothing new is known: the stored text stays and nothing is marked for saving.
TEST_F(LastPosTest, NothingKeptWithoutALock)
{
    load("+4500250+0600250 090");
    ASSERT_EQ(maplock_isLocked(), 0);
    EXPECT_EQ(lastpos_keep(), 0);
    EXPECT_EQ(prefs_isDirty(), 0);
    EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), "+4500250+0600250 090");
}


// World units east of x at 45 N for a distance in metres.
int32_t east(int32_t x, int metres) { return x + metres * 100000 / 78630; }

// A car driving, then standing at places and ways, through a unit's run: config.ini takes the
// stand at once where the stored one no longer holds for it, only that key changing, at most
// every LASTPOS_GAP_MS; the preference follows the file.
TEST_F(LastPosTest, AStandIsWrittenAtOnceWhereTheStoredOneNoLongerHolds)
{
    const int32_t x = 600250, y = 4500250;
    struct Step {
        const char *what;
        bool stands;
        LastPosition car;
        uint32_t ms;
        const char *stored; // in config.ini afterwards; nullptr: the key is still absent
        bool written;
    };
    const Step steps[] = {
        {"driving", false, {}, 1000, nullptr, false},
        {"stands on the crossing, came east", true, {x, y, 90}, 2000, "+4500250+0600250 090", true},
        {"4 m on, the road's heading 2 degrees off", true, {east(x, 4), y, 92}, 30000, "+4500250+0600250 090", false},
        {"the way no longer known (never drove since)", true, {x, y, -1}, 60000, "+4500250+0600250 090", false},
        {"40 m on", true, {east(x, 40), y, 90}, 61000, "+4500250+0600300 090", true},
        {"80 m on, 9 s after the last write", true, {east(x, 80), y, 90}, 70000, "+4500250+0600300 090", false},
        {"still there 20 s after it", true, {east(x, 80), y, 90}, 81000, "+4500250+0600351 090", true},
        {"turned round there", true, {east(x, 80), y, 270}, 110000, "+4500250+0600351 270", true},
        {"200 m off, its way unknown", true, {east(x, 200), y, -1}, 140000, "+4500250+0600504", true},
        {"driving again", false, {}, 170000, "+4500250+0600504", false},
    };
    const std::string head = "[Display]\r\nBrightness=40\r\n[User]\r\n", rest = "Tutorial=0\r\nSpareKey=7\r\n";
    writeFile('a', "config.ini", head + rest);
    ASSERT_EQ(prefs_load(), 1);
    for (const Step &c : steps) {
        SCOPED_TRACE(c.what);
        host_setPowerCutAfter(0);
        EXPECT_EQ(lastpos_watchStand(c.stands ? &c.car : nullptr, c.ms), c.written ? 1 : 0);
        EXPECT_EQ(host_fileChanges() > 0, c.written);
        std::string line = c.stored ? std::string("LastPosition=") + c.stored + "\r\n" : "";
        EXPECT_EQ(readFile('a', "config.ini"), head + line + rest);
        EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), c.stored ? c.stored : "-0000000+00000000");
        EXPECT_FALSE(exists('a', "config.tmp"));
    }
    // A save afterwards writes what the file holds.
    ASSERT_EQ(prefs_save(), 1);
    prefs_reset();
    ASSERT_EQ(prefs_load(), 1);
    EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), "+4500250+0600504");
    EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 40);
}

// The stand written into the files units hold: none yet, an earlier version's (its own line ends,
// the default text, keys this unit does not know, sections in its own order) and one a person
// wrote by hand; every other byte stays, and the file reads back with the stand.
TEST_F(LastPosTest, TheStandGoesIntoAnyEarlierFileChangingNothingElse)
{
    struct Case {
        const char *what;
        std::string before, after; // after: "" the file is not there
    };
    const Case cases[] = {
        {"no config.ini", "", "[User]\r\nLastPosition=+4500250+0600250 090\r\n"},
        {"an earlier version's, the default stored",
         "\r\n[Guide]\r\nLevel=30\r\n\r\n[User]\r\nLastPosition=-0000000+00000000\r\nLastCountry=MONACO\r\n",
         "\r\n[Guide]\r\nLevel=30\r\n\r\n[User]\r\nLastPosition=+4500250+0600250 090\r\nLastCountry=MONACO\r\n"},
        {"written by hand: LF, blanks, no [User]", "[Guide]\nLevel = 30\nUnknown=x y\n",
         "[Guide]\nLevel = 30\nUnknown=x y\n\n[User]\nLastPosition=+4500250+0600250 090\n"},
        {"the key with blanks round its value", "[user]\r\nLastPosition = +4400000+0700000\r\n",
         "[user]\r\nLastPosition = +4500250+0600250 090\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefs_reset();
        std::filesystem::remove(hostPath('a', "config.ini"));
        if (!c.before.empty()) writeFile('a', "config.ini", c.before);
        ASSERT_EQ(prefs_load(), 1);
        lastpos_reset(); // nothing written yet in this run
        LastPosition car{600250, 4500250, 90};
        ASSERT_EQ(lastpos_watchStand(&car, 1000), 1);
        EXPECT_EQ(readFile('a', "config.ini"), c.after);
        prefs_reset();
        ASSERT_EQ(prefs_load(), 1);
        EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), "+4500250+0600250 090");
    }
}

// A power cut at every step of the stand's write and of a whole save, on a system whose rename
// replaces a file and on one that needs the old file removed first: the next start reads every
// setting, and the stored place old or new, never a part of a file.
TEST_F(LastPosTest, APowerCutAtAnyStepOfAWriteKeepsEverySetting)
{
    const std::string before = "\r\n[Display]\r\nBrightness=40\r\n\r\n[User]\r\nTutorial=0\r\nLastPosition=+4400000+0700000 180\r\n";
    const char *oldText = "+4400000+0700000 180", *newText = "+4500250+0600250 090";
    struct Writer {
        const char *what;
        void (*write)();
    };
    const Writer writers[] = {
        {"the stand's write",
         [] {
             LastPosition car{600250, 4500250, 90};
             lastpos_watchStand(&car, 1000);
         }},
        {"a save", [] {
             prefs_setString(PREF_USER_LASTPOSITION, "+4500250+0600250 090");
             prefs_save();
         }},
    };
    for (const Writer &w : writers)
        for (bool replaces : {true, false}) {
            // The steps the write takes on this system.
            writeFile('a', "config.ini", before);
            prefs_reset();
            ASSERT_EQ(prefs_load(), 1);
            host_setRenameReplaces(replaces);
            host_setPowerCutAfter(0);
            w.write();
            const int steps = host_fileChanges();
            ASSERT_GE(steps, replaces ? 2 : 3) << w.what;
            ASSERT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), newText) << w.what;
            for (int n = 1; n <= steps; ++n) {
                SCOPED_TRACE(testing::Message() << w.what << (replaces ? "" : ", rename that does not replace")
                                                << ", cut at change " << n << " of " << steps);
                powerCycle();
                std::filesystem::remove(hostPath('a', "config.tmp"));
                writeFile('a', "config.ini", before);
                prefs_reset();
                ASSERT_EQ(prefs_load(), 1);
                host_setRenameReplaces(replaces);
                host_setPowerCutAfter(n);
                HostStop stop = expectStop(w.write);
                EXPECT_EQ(stop.text, "power cut");
                powerCycle();
                host_setRenameReplaces(replaces);
                prefs_reset();
                ASSERT_EQ(prefs_load(), 1);
                EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 40);
                EXPECT_EQ(prefs_getBool(PREF_USER_TUTORIAL), 0);
                std::string stored = prefs_getString(PREF_USER_LASTPOSITION);
                EXPECT_TRUE(stored == oldText || stored == newText) << stored;
                // And the next write goes through.
                w.write();
                prefs_reset();
                ASSERT_EQ(prefs_load(), 1);
                EXPECT_STREQ(prefs_getString(PREF_USER_LASTPOSITION), newText);
                EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 40);
                EXPECT_FALSE(exists('a', "config.tmp"));
            }
            powerCycle();
        }
}

} // namespace
