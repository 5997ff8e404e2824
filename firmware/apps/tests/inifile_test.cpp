// Tests of the INI files: the sequential reader across window boundaries, lookup by section and
// key, the writer placing each key in its own section, refusals, and leading-number parsing.
#include "apps/inifile.h"

#include "platform/host/headless/unitfixture.h"

#include <string>
#include <vector>

namespace {

class IniFileTest : public UnitFixture {
  protected:
    void TearDown() override
    {
        inifile_close();
        UnitFixture::TearDown();
    }
};

// What the sequential reader delivered: "section:key=value" per entry, "[section]" per header.
std::vector<std::string> g_seen;

int onKey(IniFile *, const char *section, const char *key, const char *value)
{
    g_seen.push_back(std::string(section) + ":" + key + "=" + value);
    return 0; // ignored by the reader
}

int onSection(IniFile *ini, const char *section)
{
    g_seen.push_back("[" + std::string(section) + "]");
    inifile_forEachKey(ini, section, onKey);
    return 1;
}

std::vector<std::string> readAll(const char *path)
{
    g_seen.clear();
    IniFile ini;
    if (!inifile_openIni(&ini, path)) return {"<no file>"};
    inifile_forEachSection(&ini, onSection);
    inifile_closeIni(&ini);
    return g_seen;
}

// The reader's documented behaviour, quirks included: files written by hand and by the
// desktop program rely on it.
TEST_F(IniFileTest, SequentialReaderCases)
{
    using V = std::vector<std::string>;
    struct {
        const char *name;
        std::string text;
        V expected;
    } cases[] = {
        {"plain", "[S]\r\nk=v\r\n", {"[S]", "S:k=v"}},
        {"LF line ends", "[S]\nk=v\nj=w\n", {"[S]", "S:k=v", "S:j=w"}},
        {"key alone on a line", "[S]\r\nkey\r\n", {"[S]", "S:key="}},
        {"key with equals and no value", "[S]\r\nkey=\r\n", {"[S]", "S:key="}},
        {"blanks around equals, trailing blanks kept", "[S]\r\na = b c \r\n", {"[S]", "S:a=b c "}},
        {"equals is optional", "[S]\r\nkey value\r\n", {"[S]", "S:key=value"}},
        {"a key ends at a blank", "[User]\r\nMy POI=0\r\n", {"[User]", "User:My=POI=0"}},
        {"no comments", "[S]\r\n;note=1\r\n", {"[S]", "S:;note=1"}},
        {"tab after a key drops it", "[S]\r\nk \tv=1\r\n", {"[S]", "S:v=1"}},
        {"equals first gives an empty key", "[S]\r\n==x\r\n", {"[S]", "S:=x"}},
        {"high bytes end a key, belong to a value", "[S]\r\nk\xE9=v\xE9 \r\n", {"[S]", "S:k=v\xE9 "}},
        {"last entry needs a line end", "[S]\r\na=1\r\nb=2", {"[S]", "S:a=1"}},
        {"header as last line without line end", "x\r\n[S]", {"[S]"}},
        {"a '[' in a value starts a header", "[S]\r\na=x[y]z\r\nb=2\r\n", {"[S]", "[y]", "y:b=2"}},
        {"character after ']' is skipped", "[A][B]\r\nk=1\r\n", {"[A]", "[B]", "B:k=1"}},
        {"'[' without ']' ends the scan", "[S]\r\na=1\r\n[oops\r\nb=2\r\n", {"[S]", "S:a=1"}},
        {"sections in file order", "[B]\r\nx=1\r\n\r\n[A]\r\ny=2\r\n", {"[B]", "B:x=1", "[A]", "A:y=2"}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases) {
        writeFile('a', "t.ini", c.text);
        EXPECT_EQ(readAll("a:\\t.ini"), c.expected) << c.name;
    }
    EXPECT_EQ(readAll("a:\\missing.ini"), (V{"<no file>"}));
}

TEST_F(IniFileTest, SequentialReaderAcrossWindowBoundaries)
{
    // A key and a value that cross the 2048-byte boundary are read with each character once.
    for (size_t pad = 2030; pad < 2060; pad++) {
        const std::string text = "[S]\r\n;" + std::string(pad, 'x') + "\r\nBoundaryKey=BoundaryValue\r\n";
        writeFile('a', "t.ini", text);
        const auto seen = readAll("a:\\t.ini");
        ASSERT_EQ(seen.size(), 3u) << pad;
        EXPECT_EQ(seen[2], "S:BoundaryKey=BoundaryValue") << pad;
    }
    // Beyond the buffers: a key is cut to 127 characters, a value to the window.
    const std::string longKey(200, 'k'), longValue(5000, 'v');
    writeFile('a', "t.ini", "[S]\r\n" + longKey + "=" + longValue + "\r\nnext=1\r\n");
    const auto seen = readAll("a:\\t.ini");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "S:" + std::string(127, 'k') + "=" + std::string(2048, 'v'));
    EXPECT_EQ(seen[2], "S:next=1");
}

TEST_F(IniFileTest, LookupBySectionAndKey)
{
    writeFile('a', "capture.ini",
              "[screen capture]\r\nLoggingEnabled=7\r\nEnabled  = 1 ; on\r\nName= a b;c\r\n"
              "Flag=true\r\nLong=TRUEX\r\n\r\n[Other]\r\nOnly=2\r\nx=a[b\r\nAfter=3");
    inifile_setFileName("a:\\capture.ini");
    ASSERT_EQ(inifile_open(0), 1);
    struct {
        const char *section, *key;
        int found;
        const char *value;
    } cases[] = {
        {"Screen Capture", "Enabled", 1, "1 "}, // section without regard to case
        {"SCREEN CAPTURE", "enabled", 1, "1 "}, // and the key too
        {"Screen Capture", "Name", 1, "a b"},   // one blank skipped, cut at ';'
        {"Screen Capture", "Only", 0, ""},      // the next header ends the section
        {"Other", "Only", 1, "2"},
        {"Other", "After", 0, ""}, // a '[' in a value ends it as well
        {"Missing", "Only", 0, ""},
        {"Screen Capture", "Logging", 0, ""}, // no partial keys
    };
    for (const auto &c : cases) {
        char out[32] = "junk";
        EXPECT_EQ(inifile_readString(c.section, c.key, out, sizeof out), c.found) << c.key;
        EXPECT_STREQ(out, c.value) << c.key;
    }
    // Whole keys only: "Enabled" must not be read from "LoggingEnabled".
    int32_t value = -1;
    ASSERT_EQ(inifile_readInt("Screen Capture", "Enabled", &value), 1);
    EXPECT_EQ(value, 1);
    value = -1;
    EXPECT_EQ(inifile_readInt("Other", "Enabled", &value), 0);
    EXPECT_EQ(value, -1);
    uint8_t flag = 9;
    EXPECT_EQ(inifile_readBool("Screen Capture", "Flag", &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(inifile_readBool("Screen Capture", "Long", &flag), 1);
    EXPECT_EQ(flag, 0);
    flag = 9;
    EXPECT_EQ(inifile_readBool("Screen Capture", "Nope", &flag), 0);
    EXPECT_EQ(flag, 0);
    char small[4];
    EXPECT_EQ(inifile_readString("Screen Capture", "Name", small, sizeof small), 1);
    EXPECT_STREQ(small, "a b");
    char name[32];
    EXPECT_EQ(inifile_getSectionName(1, name, sizeof name), 1);
    EXPECT_STREQ(name, "Other");
    EXPECT_EQ(inifile_getSectionName(2, name, sizeof name), 0);
    EXPECT_EQ(inifile_writeString("Other", "k", "v"), 0); // read mode refuses writes
    const int open = host_openFileCount();
    ASSERT_EQ(inifile_open(0), 1); // reopening closes the earlier handle
    EXPECT_EQ(host_openFileCount(), open);
    inifile_close();
    EXPECT_EQ(host_openFileCount(), open - 1);
}

TEST_F(IniFileTest, HeaderOnLastLineIsFound)
{
    writeFile('a', "t.ini", "k=1\r\n[Tail]");
    inifile_setFileName("a:\\t.ini");
    ASSERT_EQ(inifile_open(0), 1);
    char out[8];
    EXPECT_EQ(inifile_readString("Tail", "k", out, sizeof out), 0);
    EXPECT_EQ(inifile_getSectionName(0, out, sizeof out), 1);
    EXPECT_STREQ(out, "Tail");
}

TEST_F(IniFileTest, WriterPutsEachKeyIntoItsOwnSection)
{
    inifile_setFileName("a:\\w.ini");
    ASSERT_EQ(inifile_open(1), 1);
    const int32_t three = 3;
    const uint8_t yes = 1;
    EXPECT_EQ(inifile_writeString("S1", "a", "1"), 1);
    EXPECT_EQ(inifile_writeString("S1", "b", "2\r\n"), 1); // a trailing CR LF is dropped
    EXPECT_EQ(inifile_writeString("S2", "c", "x"), 1);
    EXPECT_EQ(inifile_writeInt("S1", "d", &three), 1); // S1 is no longer the last section
    EXPECT_EQ(inifile_writeBool("S2", "e", &yes), 1);
    inifile_close();
    EXPECT_EQ(readFile('a', "w.ini"), "\r\n[S1]\r\na=1\r\nb=2\r\nd=3\r\n\r\n[S2]\r\nc=x\r\ne=TRUE\r\n");
    // Both readers see the keys in their sections.
    EXPECT_EQ(readAll("a:\\w.ini"),
              (std::vector<std::string>{"[S1]", "S1:a=1", "S1:b=2", "S1:d=3", "[S2]", "S2:c=x", "S2:e=TRUE"}));
    ASSERT_EQ(inifile_open(0), 1);
    int32_t d = 0;
    EXPECT_EQ(inifile_readInt("S1", "d", &d), 1);
    EXPECT_EQ(d, 3);
}

TEST_F(IniFileTest, RefusalsAndTheirLogLines)
{
    EXPECT_EQ(inifile_writeString("S", "k", "v"), 0); // no open file
    char out[8] = "junk";
    EXPECT_EQ(inifile_readString("S", "k", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    inifile_setFileName("a:\\nothere.ini");
    EXPECT_EQ(inifile_open(2), 0);
    host_clearDebugOutput();
    EXPECT_EQ(inifile_open(0), 0);
    EXPECT_NE(host_debugOutput().find("inifile_open(): failed to open file [a:\\nothere.ini] in mode [rb]"),
              std::string::npos);

    inifile_setFileName("a:\\w.ini");
    ASSERT_EQ(inifile_open(1), 1);
    const std::string longName(250, 'n');
    host_clearDebugOutput();
    EXPECT_EQ(inifile_writeString(longName.c_str(), "k", "v"), 0);
    EXPECT_NE(host_debugOutput().find("createSection(): Error: invalid section name"), std::string::npos);
    const std::string okName(249, 'n');
    EXPECT_EQ(inifile_writeString(okName.c_str(), "k", "v"), 1);
}

TEST(IniFileNumbers, LeadingDecimalNumber)
{
    struct {
        const char *text;
        int32_t value;
    } cases[] = {{"42", 42},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"TRUE", 0},
                 {"", 0},
                 {"12 34", 12},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (const auto &c : cases) EXPECT_EQ(inifile_parseNumber(c.text), c.value) << c.text;
}

} // namespace
