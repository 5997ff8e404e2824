// Tests of whole-file replacement: names, a full drive keeping the old file, recovery of a
// lone temp file after a power cut, and damaged files set aside.
#include "apps/filereplace.h"

#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

// Checks each step that keeps a saved file whole. Names come first, because the replacement is
// written under a .tmp name beside the target and a damaged file is kept under a .bad name. The
// later tests put files on the emulated drive a, call one step, then read the drive back to see
// which of the files are left. Success is 1 and failure or nothing to do is 0 throughout.
class FileReplaceTest : public UnitFixture {};

TEST_F(FileReplaceTest, NamesReplaceOrAddTheExtension)
{
    struct Case {
        const char *name;
        const char *temp;
        const char *bad;
    } cases[] = {
        {"a:\\route.dat", "a:\\route.tmp", "a:\\route.bad"},
        {"b:\\korvex\\curmaps.ini", "b:\\korvex\\curmaps.tmp", "b:\\korvex\\curmaps.bad"},
        {"a:\\dir.x\\FavVer4", "a:\\dir.x\\FavVer4.tmp", "a:\\dir.x\\FavVer4.bad"},
        {"config.ini", "config.tmp", "config.bad"},
    };
    // The dot in "a:\dir.x\FavVer4" belongs to the directory, so the extension is added at the end
    // and the path before it stays as it was.
    for (const Case &c : cases) {
        char temp[FILEREPLACE_NAME_SIZE], bad[FILEREPLACE_NAME_SIZE];
        ASSERT_EQ(filereplace_tempName(c.name, temp, sizeof temp), 1) << c.name;
        ASSERT_EQ(filereplace_badName(c.name, bad, sizeof bad), 1) << c.name;
        EXPECT_STREQ(temp, c.temp);
        EXPECT_STREQ(bad, c.bad);
    }
    // "a:\route.tmp" has 12 characters and needs 13 bytes with its terminator, so this buffer is
    // one byte short and the call must refuse.
    char small[12];
    EXPECT_EQ(filereplace_tempName("a:\\route.dat", small, sizeof small), 0);
}

TEST_F(FileReplaceTest, WriteReplacesWholeAndLeavesNoTemp)
{
    // The old text is longer than the new one, so writing over it in place would leave a tail
    // behind "new".
    writeFile('a', "route.dat", "old contents that are longer");
    ASSERT_EQ(filereplace_writeWhole("a:\\route.dat", "new", 3), 1);
    EXPECT_EQ(readFile('a', "route.dat"), "new");
    EXPECT_FALSE(exists('a', "route.tmp"));
    ASSERT_EQ(filereplace_writeWhole("a:\\fresh.dat", "x", 1), 1);
    EXPECT_EQ(readFile('a', "fresh.dat"), "x");
}

TEST_F(FileReplaceTest, FullDriveKeepsTheOldFile)
{
    writeFile('a', "route.dat", "old");
    // Room for 2 bytes against the 15 to be written makes the write fail part of the way.
    host_setWriteRoom(2);
    EXPECT_EQ(filereplace_writeWhole("a:\\route.dat", "longer than two", 15), 0);
    host_setWriteRoom(-1);
    EXPECT_EQ(readFile('a', "route.dat"), "old");
    EXPECT_FALSE(exists('a', "route.tmp"));
}

TEST_F(FileReplaceTest, RecoveryTakesALoneTempAndDropsAnUnfinishedOne)
{
    writeFile('a', "lone.tmp", "saved before the cut");
    EXPECT_EQ(filereplace_recover("a:\\lone.dat"), 1);
    EXPECT_EQ(readFile('a', "lone.dat"), "saved before the cut");
    EXPECT_FALSE(exists('a', "lone.tmp"));

    // With both files present the temp counts as unfinished: the .dat wins and the temp is
    // deleted.
    writeFile('a', "both.dat", "complete");
    writeFile('a', "both.tmp", "half");
    EXPECT_EQ(filereplace_recover("a:\\both.dat"), 1);
    EXPECT_EQ(readFile('a', "both.dat"), "complete");
    EXPECT_FALSE(exists('a', "both.tmp"));

    EXPECT_EQ(filereplace_recover("a:\\none.dat"), 0);
}

TEST_F(FileReplaceTest, DamagedFileIsKeptAsBad)
{
    writeFile('a', "geoban.dat", "garbage");
    // An earlier .bad must not block the rename; the newer damaged file takes its place.
    writeFile('a', "geoban.bad", "older garbage");
    EXPECT_EQ(filereplace_keepBad("a:\\geoban.dat"), 1);
    EXPECT_FALSE(exists('a', "geoban.dat"));
    EXPECT_EQ(readFile('a', "geoban.bad"), "garbage");
    // The first call moved the file away, so there is nothing left to keep.
    EXPECT_EQ(filereplace_keepBad("a:\\geoban.dat"), 0);
}

} // namespace
