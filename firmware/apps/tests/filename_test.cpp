// Tests of the file-name provider: string files follow every Strings key in order from the
// unit's storage, a missing index is logged, bitmap files are listed, and modules add kinds.
#include "apps/filename.h"

#include "apps/main.h"
#include "platform/host/headless/unitfixture.h"

#include <vector>

namespace {

class FileNameTest : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        main_safeStrncpy(g_strRoot, "a:", sizeof g_strRoot);
    }
    // Asks for index 0, 1, 2 and so on until a null name ends the list, and copies each name
    // before the next call.
    std::vector<std::string> all(const char *kind)
    {
        std::vector<std::string> names;
        for (int i = 0; const char *name = os_getFileName(i, kind); ++i) names.push_back(name);
        return names;
    }
};

TEST_F(FileNameTest, StringFilesComeFromEveryStringsKeyInOrder)
{
    // The second section varies the key's case and the spaces around the equals sign, and the
    // lists come with and without a space after the comma; the names must come out trimmed and in
    // file order.
    writeFile('a', "korvex/strings/strings.ini",
              "[English]\r\nStrings=eng.txt, extra.txt\r\nOther=skip.txt\r\n"
              "[German]\r\nstrings = deu.txt,missing.txt\r\n");
    // skip.txt exists, so it can be left out only because of its key; missing.txt is not created,
    // which brings the log line below.
    for (const char *name : {"eng.txt", "extra.txt", "deu.txt", "skip.txt"})
        writeFile('a', std::string("korvex/strings/") + name, "LANGUAGE_CODE:1\r\n");
    EXPECT_EQ(all("string:"),
              (std::vector<std::string>{"a:\\korvex\\strings\\eng.txt", "a:\\korvex\\strings\\extra.txt",
                                        "a:\\korvex\\strings\\deu.txt"}));
    EXPECT_NE(host_debugOutput().find("String file a:\\korvex\\strings\\missing.txt not found. Ignoring.\r\n"),
              std::string::npos);
}

// String files belong to the unit: a card's strings.ini is never read, whichever drive the
// program runs from.
TEST_F(FileNameTest, StringFilesComeFromTheUnitWhicheverDriveRuns)
{
    writeFile('b', "korvex/strings/strings.ini", "[B]\nStrings=b.txt\n");
    writeFile('b', "korvex/strings/b.txt", "x");
    for (const char *root : {"a:", "b:"}) {
        SCOPED_TRACE(root);
        main_safeStrncpy(g_strRoot, root, sizeof g_strRoot);
        // Comes before each listing that follows a change of root or files.
        filename_resetStrings();
        EXPECT_EQ(all("string:"), std::vector<std::string>{});
    }
    // The root is still b: from the last pass of the loop, yet the path expected below starts with
    // a:.
    writeFile('a', "korvex/strings/strings.ini", "[A]\nStrings=a.txt\n");
    writeFile('a', "korvex/strings/a.txt", "x");
    filename_resetStrings();
    EXPECT_EQ(all("string:"), (std::vector<std::string>{"a:\\korvex\\strings\\a.txt"}));
}

TEST_F(FileNameTest, MissingStringIndexIsLoggedAndGivesNoFiles)
{
    EXPECT_EQ(os_getFileName(0, "string:"), nullptr);
    EXPECT_NE(host_debugOutput().find("scanStrings(): Unable to open input file: "), std::string::npos);
}

TEST_F(FileNameTest, BitmapFilesAreTheProductFileAndTheSplashWhenPresent)
{
    // The product file is listed although this test has not written it; splash.bm appears once it
    // exists.
    EXPECT_EQ(all("bitmap:"), (std::vector<std::string>{"a:\\korvex\\RDQ71.bm"}));
    writeFile('a', "korvex/splash.bm", "bm");
    EXPECT_EQ(all("bitmap:"), (std::vector<std::string>{"a:\\korvex\\RDQ71.bm", "a:\\korvex\\splash.bm"}));
    EXPECT_NE(host_debugOutput().find("loading bitmap: a:\\korvex\\splash.bm\r\n"), std::string::npos);
}

// Writes the path for index into buffer, taken to hold MAX_PATH bytes, and returns 1, or returns 0
// past the last file: index 2 ends the list after r0.rdq and r1.rdq.
int roadFiles(int index, char *buffer)
{
    if (index >= 2) return 0;
    main_safeSprintf(buffer, MAX_PATH, "b:\\korvex\\maps\\r%d.rdq", index);
    return 1;
}

TEST_F(FileNameTest, OtherModulesAddKinds)
{
    // A kind without a provider gives null, which is also how a list ends.
    EXPECT_EQ(os_getFileName(0, "road:"), nullptr);
    EXPECT_EQ(filename_addKind("road:", roadFiles), 1);
    EXPECT_EQ(all("road:"), (std::vector<std::string>{"b:\\korvex\\maps\\r0.rdq", "b:\\korvex\\maps\\r1.rdq"}));
    EXPECT_EQ(os_getFileName(0, "unknown:"), nullptr);
}

} // namespace
