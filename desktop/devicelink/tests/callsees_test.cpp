// What one call of the simulated link sees after a test changed the unit's files, the unit root or
// the log file since the call before: every call must see the change.
#include "ostrabel.h"
#include "unitlayout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
// These repeat the header's prototypes and must keep the same parameter types, because two C
// functions of one name cannot be overloads. The test calls them directly, so the library has to
// be linked in and is not bound by name.
int32_t CreateSession(const char *sessionName, const char *logFile);
int32_t DestroySession();
int32_t LoadDevice(const char *deviceLibrary, int32_t kind, int32_t timeout, int32_t deviceIndex);
int32_t PelladorConnect(int32_t h);
int32_t PelladorFileExists(int32_t h, const char16_t *path);
int32_t PelladorLoadBootloader(int32_t h, const char *imageFile);
int32_t PelladorLoadBootloaderStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
int32_t PelladorGetDeviceID(int32_t h, TOstrabelDeviceId *id);
int32_t GetDeviceInformation(int32_t h, TOstrabelDeviceInformation *info);
}

namespace fs = std::filesystem;

namespace {

// A missing file and an empty one both give an empty text, so journalAfterCall reports "none" for
// either.
std::string readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Truncates the file in place and closes it at the end of the statement, so the text is written
// out before the next library call. The parent folder must exist already.
void writeFile(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A newline at the end adds no empty entry: "A\nB\n" gives two lines.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// What the fixture and the table's functions share. A change may alter it, as the row that moves
// the journal does, and the next observation then uses the new value.
struct TLink {
    fs::path dir, root, journal;
    int32_t h = 0;

    fs::path unit(const std::string &rest) const { return fs::path(unitFolder(root.string(), 0)) / rest; }
    void set(const std::string &section, const std::string &key, const std::string &value) const
    {
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(unitSetValue(root.string(), 0, section, key, value));
    }
    std::string exists(const char16_t *path) const { return "exists " + std::to_string(PelladorFileExists(h, path)); }
    std::string deviceId() const
    {
        // Zeroed first, so the text never shows stray memory if the call fails without filling the
        // record. "id 0 1" means result 0 and device id 1.
        TOstrabelDeviceId id{};
        const int32_t r = PelladorGetDeviceID(h, &id);
        return "id " + std::to_string(r) + " " + std::to_string(id.deviceId);
    }
    // the journal's line count and first and last call names after one more call
    std::string journalAfterCall() const
    {
        // This call writes a journal line of its own, so it is part of the count: after SetUp's
        // CreateSession, LoadDevice and PelladorConnect it makes the fourth. Its result does not
        // matter here.
        PelladorFileExists(h, u"\\x");
        const std::vector<std::string> all = lines(readFile(journal));
        // Keeps what stands before the bracket: "Mine(0) = 0 [lock 0]" becomes "Mine". A line
        // without a bracket stays whole.
        const auto name = [](const std::string &l) { return l.substr(0, l.find('(')); };
        return all.empty() ? "none" : std::to_string(all.size()) + " " + name(all.front()) + ".." + name(all.back());
    }
};

// One case: prepare runs once, then observe must give before, change runs, and the same observe
// must give after.
struct TRow {
    const char *name;
    std::function<void(TLink &)> prepare;
    std::function<std::string(TLink &)> observe;
    std::function<void(TLink &)> change;
    const char *before, *after;
};

void nothing(TLink &) {}

// The test library finds this by its argument's namespace and prints the row's name in messages
// instead of the object's bytes.
void PrintTo(const TRow &row, std::ostream *out) { *out << row.name; }

// In the counter rows, unitCountCalls empties the counter after SetUp's calls, so the first
// observation is call 1. With the cut at call 2, starting again makes the second observation call
// 1 once more, hence 0. With the cut at call 3, the two lines written from outside make it call 3,
// hence 3.
const TRow rows[] = {
    {"unit.ini rewritten", nothing, [](TLink &l) { return l.deviceId(); },
     [](TLink &l) { l.set("Unit", "DeviceId", "77"); }, "id 0 1", "id 0 77"},
    {"names told apart by case from now on", [](TLink &l) { writeFile(l.unit("a/Foo.txt"), "x"); },
     [](TLink &l) { return l.exists(u"\\foo.txt"); }, [](TLink &l) { l.set("Unit", "CaseSensitive", "1"); },
     "exists 0", "exists 2"},
    {"card taken out", [](TLink &l) { writeFile(l.unit("b/x.dat"), "x"); },
     [](TLink &l) { return l.exists(u"B:\\X.DAT"); }, [](TLink &l) { l.set("Card", "Total", "0"); }, "exists 0",
     "exists 2"},
    {"cable pulled", nothing, [](TLink &l) { return l.exists(u"\\x.dat"); },
     [](TLink &l) { ASSERT_TRUE(unitPlug(l.root.string(), 0, false)); }, "exists 0", "exists 3"},
    {"cable put back", [](TLink &l) { ASSERT_TRUE(unitPlug(l.root.string(), 0, false)); },
     [](TLink &l) { return l.exists(u"\\x.dat"); },
     [](TLink &l) { ASSERT_TRUE(unitPlug(l.root.string(), 0, true)); }, "exists 3", "exists 0"},
    {"unit root moved to another unit", nothing, [](TLink &l) { return l.deviceId(); },
     [](TLink &l) {
         // The second unit lies inside the test's folder, so TearDown removes it too. The handle
         // was loaded under the old root and stays in use, so the library has to look up the root
         // again.
         const fs::path other = l.dir / "other";
         TUnitSettings s;
         s.deviceId = 5;
         ASSERT_TRUE(unitCreate(other.string(), s));
         ASSERT_TRUE(unitPlug(other.string(), 0, true));
         ::setenv("KX_UNIT_ROOT", other.c_str(), 1);
     },
     "id 0 1", "id 0 5"},
    {"call counter started again", [](TLink &l) { ASSERT_TRUE(unitCountCalls(l.root.string(), 0, 2)); },
     [](TLink &l) { return l.exists(u"\\x.dat"); },
     [](TLink &l) { ASSERT_TRUE(unitCountCalls(l.root.string(), 0, 2)); }, "exists 0", "exists 0"},
    {"call counter written by another", [](TLink &l) { ASSERT_TRUE(unitCountCalls(l.root.string(), 0, 3)); },
     [](TLink &l) { return l.exists(u"\\x.dat"); },
     [](TLink &l) { writeFile(l.unit(kUnitCallCounter), "A\nB\n"); }, "exists 0", "exists 3"},
    {"journal removed", nothing, [](TLink &l) { return l.journalAfterCall(); },
     [](TLink &l) { fs::remove(l.journal); }, "4 CreateSession..PelladorFileExists",
     "1 PelladorFileExists..PelladorFileExists"},
    {"journal replaced", nothing, [](TLink &l) { return l.journalAfterCall(); },
     [](TLink &l) {
         // Renaming puts a different file under the same path. A library that kept the old file
         // open would write its line there, and only "Mine" would be counted; the expected 2 also
         // shows that the new file is appended to.
         writeFile(l.dir / "new.log", "Mine(0) = 0 [lock 0]\n");
         fs::rename(l.dir / "new.log", l.journal);
     },
     "4 CreateSession..PelladorFileExists", "2 Mine..PelladorFileExists"},
    {"journal emptied in place", nothing, [](TLink &l) { return l.journalAfterCall(); },
     [](TLink &l) { writeFile(l.journal, ""); }, "4 CreateSession..PelladorFileExists",
     "1 PelladorFileExists..PelladorFileExists"},
    {"journal moved to another file by a new session", nothing, [](TLink &l) { return l.journalAfterCall(); },
     [](TLink &l) {
         // Set before the observation, which must read the new file. The handle of the first
         // session stays in use.
         l.journal = l.dir / "second.log";
         CreateSession("second", l.journal.c_str());
     },
     "4 CreateSession..PelladorFileExists", "2 CreateSession..PelladorFileExists"},
};

class CallSees : public ::testing::TestWithParam<TRow> {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "callsees-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        link.dir = pattern;
        link.root = link.dir / "units";
        link.journal = link.dir / "journal.log";
        ::setenv("KX_UNIT_ROOT", link.root.c_str(), 1);
        ASSERT_TRUE(unitCreate(link.root.string(), TUnitSettings()));
        // unitPlug fails without the unit's folder, so unitCreate comes first.
        ASSERT_TRUE(unitPlug(link.root.string(), 0, true));
        writeFile(link.unit("a/x.dat"), "x");
        CreateSession("test", link.journal.c_str());
        link.h = LoadDevice("pellador.dll", 0, 2000, 0);
        ASSERT_GT(link.h, 0);
        ASSERT_EQ(PelladorConnect(link.h), 0);
    }
    void TearDown() override
    {
        // The session ends before its journal and unit folders are deleted.
        DestroySession();
        ::unsetenv("KX_UNIT_ROOT");
        std::error_code ec;
        fs::remove_all(link.dir, ec);
    }
    TLink link;
};

TEST_P(CallSees, TheChangeSinceTheCallBefore)
{
    const TRow &row = GetParam();
    row.prepare(link);
    EXPECT_EQ(row.observe(link), row.before);
    row.change(link);
    EXPECT_EQ(row.observe(link), row.after);
}

// Test names may hold only letters, digits and underscores, so "unit.ini rewritten" becomes
// "unit_ini_rewritten". Row names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Changes, CallSees, ::testing::ValuesIn(rows), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The library writes unit.ini itself when a loaded image names its version: the call after it
// reads the new file, not what the library kept of the old one.
TEST(CallSeesOwnWrite, LoadedImageVersionIsTheUnitsNext)
{
    std::string pattern = (fs::temp_directory_path() / "callsees-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern, root = dir / "units";
    ::setenv("KX_UNIT_ROOT", root.c_str(), 1);
    ASSERT_TRUE(unitCreate(root.string(), TUnitSettings()));
    ASSERT_TRUE(unitPlug(root.string(), 0, true));
    writeFile(dir / "boot.img", "VERSION 5.1.2\nimage");
    CreateSession("test", (dir / "journal.log").c_str());
    const int32_t h = LoadDevice("pellador.dll", 0, 2000, 0);
    ASSERT_EQ(PelladorConnect(h), 0);
    const auto version = [h] {
        TOstrabelDeviceInformation info{};
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(GetDeviceInformation(h, &info), 0);
        return std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor) + "."
            + std::to_string(info.versionBuild);
    };
    // Reading the version before the load gives the library a chance to keep the old one, which
    // the last check would then reveal.
    EXPECT_EQ(version(), "3.60.1026");
    ASSERT_EQ(PelladorLoadBootloader(h, (dir / "boot.img").c_str()), 0);
    int32_t active = 1, total = 0, done = 0;
    // Bounded, so a load that never finishes fails the check below instead of hanging the test.
    for (int i = 0; active && i < 100; ++i)
        ASSERT_EQ(PelladorLoadBootloaderStatus(h, &active, &total, &done), 0);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(version(), "5.1.2");
    DestroySession();
    ::unsetenv("KX_UNIT_ROOT");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
