// The car's place and way of travel in the LastPosition preference: read and written both ways,
// old texts and damaged ones read as nothing known, the place still read by prefs_getPosition.
#include "apps/lastpos.h"

#include "apps/preferences.h"
#include "engine/guidance/maplock.h"
#include "platform/host/headless/unitfixture.h"

#include <string>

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

} // namespace
