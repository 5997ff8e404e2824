// Map lists: reading curmaps.ini, switching maps, and a save that changes nothing but the
// switched Enabled values (byte for byte everything else); the list windows' pages; a lone
// curmaps.tmp taken on both media.
#include "apps/mapinfo.h"

#include "apps/mapscan.h"
#include "guicore/check.h"
#include "screenfixture.h"

#include <string>

namespace {

// The desktop program's keys the firmware does not know must survive a save.
const std::string kList =
    "; written by the desktop program\r\n"
    "[0000B]\r\nDescription=World\r\nEnabled=1\r\nSounds=chime.wav\r\n\r\n"
    "[MONAR1]\r\nDescription=Monaco\r\nLongDescription=Streets of Monaco\r\n"
    "Files=12345678\r\nZone=ABCDEFGHIJKLM\r\nSize=1234567\r\nenabled = 1\r\nPrefixLength=3\r\n\r\n"
    "[0001B]\r\nDescription=Second base\r\nEnabled=1\r\n\r\n"
    "[NOFLAG]\r\nDescription=No flag\r\nMaps=A,B\r\n\r\n"
    "[MONAR1]\r\nDescription=Monaco again\r\nEnabled=1\r\n";

// Fixture for the list tests. load() puts a curmaps.ini on the a: medium and has mapinfo parse it
// into the internal list. Record indices are section positions in the file counted from 0, so in
// kList the two MONAR1 sections are 1 and 4 and the two base maps are 0 and 2.
class MapLists : public ScreenFixture {
  protected:
    MapList *list = mapinfo_list(MAPINFO_INTERNAL);
    // The text goes to disk before it is parsed, because a later mapinfo_updateList works on that
    // file and not only on the records.
    void load(const std::string &text)
    {
        writeFile('a', "korvex/curmaps.ini", text);
        mapinfo_loadList("a:\\korvex\\curmaps.ini", list);
    }
};

TEST_F(MapLists, ReadingShowsTheFirstBaseMapFirst)
{
    load(kList);
    // Five sections are parsed, but the second base map counts as hidden: 4 shown and 1 hidden.
    EXPECT_EQ(list->count, 4);
    EXPECT_EQ(list->hiddenCount, 1);
    EXPECT_STREQ(list->records[1].description, "Monaco");
    EXPECT_EQ(list->records[3].enabled, 1); // no Enabled: on
    int order[8];
    // The order holds record indices, not row numbers. Index 2, the hidden [0001B], is left out,
    // so from the third row on row and record differ: row 2 is record 3.
    ASSERT_EQ(mapinfo_displayOrder(list, order, 8), 4);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(order[3], 4);
}

TEST_F(MapLists, SaveChangesOnlyTheSwitchedEnabledValues)
{
    load(kList);
    mapinfo_switch(list, 1, 0); // both Monaco sections
    mapinfo_switch(list, 3, 0); // a section without Enabled gets one
    mapinfo_switch(list, 0, 0); // the base map: both base maps
    // The result is 1 when some record differs from what was loaded; the save comes after this
    // call.
    EXPECT_EQ(mapinfo_detectChanges(list), 1);
    ASSERT_EQ(mapinfo_updateList("a:\\korvex", list), 1);
    // Four digits change and one line is added. A key keeps its own spelling and spacing, so
    // "enabled = 1" becomes "enabled = 0", while [NOFLAG] gets its new line directly under the
    // section header.
    const std::string expected =
        "; written by the desktop program\r\n"
        "[0000B]\r\nDescription=World\r\nEnabled=0\r\nSounds=chime.wav\r\n\r\n"
        "[MONAR1]\r\nDescription=Monaco\r\nLongDescription=Streets of Monaco\r\n"
        "Files=12345678\r\nZone=ABCDEFGHIJKLM\r\nSize=1234567\r\nenabled = 0\r\nPrefixLength=3\r\n\r\n"
        "[0001B]\r\nDescription=Second base\r\nEnabled=0\r\n\r\n"
        "[NOFLAG]\r\nenabled=0\r\nDescription=No flag\r\nMaps=A,B\r\n\r\n"
        "[MONAR1]\r\nDescription=Monaco again\r\nEnabled=0\r\n";
    EXPECT_EQ(readFile('a', "korvex/curmaps.ini"), expected);
    EXPECT_FALSE(exists('a', "korvex/curmaps.tmp"));
    // Read back: the same switches.
    mapinfo_loadList("a:\\korvex\\curmaps.ini", list);
    // The loop runs to 5 and not to list->count, which is 4, so that the last MONAR1 section is
    // checked as well.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list->records[i].enabled, 0) << i;
}

TEST_F(MapLists, SwitchingBackWritesNothing)
{
    load(kList);
    mapinfo_switch(list, 1, 0);
    mapinfo_switch(list, 1, 1);
    // A change is judged by the resulting value and not by the number of switches: 1 to 0 and back
    // to 1 counts as none.
    EXPECT_EQ(mapinfo_detectChanges(list), 0);
    // The save still returns 1 with nothing to change, so this result does not tell whether the
    // text differs.
    ASSERT_EQ(mapinfo_updateList("a:\\korvex", list), 1);
    EXPECT_EQ(readFile('a', "korvex/curmaps.ini"), kList);
}

TEST_F(MapLists, LongLinesManySectionsAndLfEndingsAreKept)
{
    // The record keeps 127 of the 900 characters. The save has to carry the line over from the
    // file, since rebuilding it from the record would cut it.
    std::string text = "[LONG]\nDescription=" + std::string(900, 'x') + "\nEnabled=1\n";
    for (int i = 0; i < 1000; ++i) text += "[M" + std::to_string(i) + "]\nEnabled=1\n";
    load(text);
    // The file has 1001 sections, [LONG] and the 1000 of the loop, which is more than the list
    // takes.
    EXPECT_EQ(list->count, MAPINFO_MAX_SECTIONS);
    EXPECT_EQ(std::string(list->records[0].description).size(), 127u);
    mapinfo_switch(list, 0, 0);
    mapinfo_detectChanges(list);
    ASSERT_EQ(mapinfo_updateList("a:\\korvex", list), 1);
    std::string expected = text;
    // The first "Enabled=1" in the text belongs to [LONG], which is record 0, so this one digit is
    // all that may differ.
    expected.replace(expected.find("Enabled=1"), 9, "Enabled=0");
    EXPECT_EQ(readFile('a', "korvex/curmaps.ini"), expected); // the 1001st section too
}

TEST_F(MapLists, MissingListIsEmpty)
{
    mapinfo_loadList("a:\\korvex\\curmaps.ini", list);
    EXPECT_EQ(list->count, 0);
    // With no file to rewrite the save returns 0, and it must not create one.
    EXPECT_EQ(mapinfo_updateList("a:\\korvex", list), 0);
    EXPECT_FALSE(exists('a', "korvex/curmaps.ini"));
}

TEST_F(MapLists, TenMapsAreNineAndOne)
{
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += "[MAP" + std::to_string(i) + "]\r\nDescription=Map " + std::to_string(i) + "\r\n";
    writeFile('a', "korvex/curmaps.ini", text);
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(100);
    tap(KEY_ENTER); // the legal notice
    GuiWindow *window = mapinfo_createIntWindow();
    ASSERT_NE(window, nullptr);
    guiex_doModal(guiex_getModalWindow(), window);
    runFor(50);
    // Reads the text a row shows now; the same nine row icons are reused for each page.
    auto label = [](int id) { return std::string(static_cast<CheckBoxData *>(GET_ICON(id)->data)->label); };
    EXPECT_EQ(label(IDI_INT_MAP_INFO_MAP1), "1. Map 1");
    EXPECT_EQ(label(IDI_INT_MAP_INFO_MAP9), "9. Map 9");
    EXPECT_TRUE(GET_ICON(IDI_INT_MAP_INFO_NEXT_BUTNEXTUP)->visible);
    tap(KEY_OPTIONS);
    EXPECT_EQ(mapinfo_page(MAPINFO_INTERNAL), 2);
    // Numbering runs on across pages: the first row of page 2 is 9 + 1 = 10, and the rows after it
    // are hidden.
    EXPECT_EQ(label(IDI_INT_MAP_INFO_MAP1), "10. Map 10");
    EXPECT_FALSE(GET_ICON(IDI_INT_MAP_INFO_MAP2)->visible);
    tap(KEY_ENTER); // switch map 10 off
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_SETTINGS_MAPSETTINGS_IN_MEM_SAVE));
    tap(KEY_ENTER);
    // [MAP10] had no Enabled key, so the switch appears as a new line under its header.
    EXPECT_NE(readFile('a', "korvex/curmaps.ini").find("[MAP10]\r\nenabled=0\r\n"), std::string::npos);
    runFor(200); // the map reload, which closes the list when done
    EXPECT_TRUE(logged("Arcs reloaded."));
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

TEST_F(MapLists, ALoneTemporaryListIsTakenOnBothMedia)
{
    // The two media get different section names, so a list taken from the wrong one would show.
    writeFile('a', "korvex/curmaps.tmp", "[A]\r\nEnabled=1\r\n");
    writeFile('b', "korvex/curmaps.tmp", "[B]\r\nEnabled=1\r\n");
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(100);
    EXPECT_EQ(readFile('a', "korvex/curmaps.ini"), "[A]\r\nEnabled=1\r\n");
    EXPECT_EQ(readFile('b', "korvex/curmaps.ini"), "[B]\r\nEnabled=1\r\n");
    EXPECT_FALSE(exists('b', "korvex/curmaps.tmp"));
}

} // namespace
