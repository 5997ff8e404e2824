// Tests of the resource table: string file lines set texts by name, later files override, a
// missing string file is fatal, lookups, bitmap files filling named slots, and short records.
#include "apps/filename.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grbmfile.h"
#include "guicore/guimem.h"
#include "guicore/resource.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how string and bitmap files on the simulated unit's drive change a small resource table.
// A test writes a file, adds its path to one of these lists and calls a loader, which gets the
// paths through the callbacks registered for the "string:" and "bitmap:" kinds. Strings end up in
// the table's text buffers; for bitmaps the slot records file name, data offset and data size. The
// lists and the resource module's state outlive a test, so the fixture clears both before it sets
// the table.
std::vector<std::string> g_stringFiles, g_bitmapFiles;

// Copies the path at this index and returns 1; a return of 0 tells the caller that the index is
// past the end of the list.
int stringFile(int index, char *buffer)
{
    if (index >= static_cast<int>(g_stringFiles.size())) return 0;
    std::strcpy(buffer, g_stringFiles[index].c_str());
    return 1;
}

int bitmapFile(int index, char *buffer)
{
    if (index >= static_cast<int>(g_bitmapFiles.size())) return 0;
    std::strcpy(buffer, g_bitmapFiles[index].c_str());
    return 1;
}

// A small table: two strings, a window, an icon with a secondary entry, two entries sharing
// one file-backed bitmap, and one 64-byte control text.
struct Table {
    char ok[64] = "OK";
    char title[96] = "Title";
    char label[64] = "Label";
    char secondText[64] = "Second";
    char text64[64] = "";
    GuiWindow *windowSlot = nullptr;
    GuiIcon *iconSlot = nullptr;
    WindowDef window{};
    IconDef icon{};
    BitmapFileSlot slot{};
    GraphBitmap bitmap{};
    ResourceEntry entries[10];

    Table()
    {
        window.slot = &windowSlot;
        icon.slot = &iconSlot;
        bitmap.width = bitmap.height = 4;
        bitmap.depth = 16;
        std::strcpy(bitmap.name, "arrow");
        // For a file-backed bitmap, data points to the slot that describes where the pixels lie in
        // a file, not to the pixels themselves.
        bitmap.data = &slot;
        bitmap.fileBacked = 1;
        // The number after the name equals the row's index, so lookups can be checked against it.
        // The row at index 4 is the exception: it carries 3, the number of the primary entry whose
        // icon it shares. The last number is the size of the text buffer, with -1 for bitmaps.
        ResourceEntry e[] = {
            {"", 0, nullptr, nullptr, 0},
            {"IDS_MAP_OK", 1, nullptr, ok, 64},
            {"IDW_TEST", 2, &window, title, 96},
            {"IDI_TEST_LABEL", 3, &icon, label, 64},
            {"IDI_TEST_LABEL_ITEM2", 3, &icon, secondText, 64},
            {"IDI_TEST_ARROWUP", 5, nullptr, &bitmap, -1},
            {"IDI_TEST_ARROWUP2", 6, nullptr, &bitmap, -1},
            {"IDS_LONG", 7, nullptr, text64, 64},
            {"IDS_NOBUFFER", 8, nullptr, nullptr, 0},
            {"", 0, nullptr, nullptr, 0},
        };
        // The rows hold addresses of this object's own members, so a copied Table would still
        // point into the one it was copied from.
        std::memcpy(entries, e, sizeof e);
    }
};

class Resources : public UnitFixture {
  protected:
    Table t;

    void SetUp() override
    {
        UnitFixture::SetUp();
        resource_reset();
        g_stringFiles.clear();
        g_bitmapFiles.clear();
        filename_addKind("string:", stringFile);
        filename_addKind("bitmap:", bitmapFile);
        resource_setTable(t.entries);
    }

    void TearDown() override
    {
        // The module still refers to t.entries, which goes away with the fixture, so it has to let
        // go of the table first.
        resource_reset();
        UnitFixture::TearDown();
    }

    // Writes the file and appends its path to the list in the unit's own notation. The order of
    // calls is the order in which the files are loaded.
    void stringFileOf(const std::string &name, const std::string &content)
    {
        writeFile('a', "strings/" + name, content);
        g_stringFiles.push_back("a:\\strings\\" + name);
    }
};

TEST_F(Resources, StringFileLinesSetTextsByName)
{
    // The three wanted texts are compared in every case, so a line that should be skipped is also
    // seen not to spill into another entry. A 64-byte buffer keeps 63 characters and the
    // terminator: a value of 1023 is read and cut to 63, while one of 1024 is dropped whole and
    // leaves "OK" in place.
    struct Case {
        const char *what;
        std::string file;
        const char *wantOk, *wantTitle, *wantLong;
    } cases[] = {
        {"plain, LF and CR LF", "IDS_MAP_OK:Fine\r\nIDW_TEST:New title\n", "Fine", "New title", ""},
        {"later colons belong to the text", "IDS_MAP_OK:a:b\n", "a:b", "Title", ""},
        {"backslash n folds", "IDS_MAP_OK:a\\nb\n", "a\nb", "Title", ""},
        {"last line without line end is dropped", "IDS_MAP_OK:Yes\nIDW_TEST:Gone", "Yes", "Title", ""},
        {"63 characters fit", "IDS_LONG:" + std::string(63, 'x') + "\n", "OK", "Title",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"64 characters lose the last", "IDS_LONG:" + std::string(63, 'y') + "z\n", "OK", "Title",
         "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"},
        {"language of another unit stops the file", "IDS_MAP_OK:Before\nLANGUAGE_CODE:4\nIDW_TEST:After\n", "Before",
         "Title", ""},
        {"own language goes on", "LANGUAGE_CODE:256\nIDW_TEST:After\n", "OK", "After", ""},
        {"file out of table order wraps", "IDW_TEST:T2\nIDS_MAP_OK:O2\n", "O2", "T2", ""},
        // A bad line costs only itself.
        {"line without colon", "[Section]\nIDS_MAP_OK:Kept\n", "Kept", "Title", ""},
        {"identifier of 256", std::string(256, 'I') + ":x\nIDS_MAP_OK:After\n", "After", "Title", ""},
        {"value of 1024", "IDS_MAP_OK:" + std::string(1024, 'v') + "\nIDW_TEST:After\n", "OK", "After", ""},
        {"value of 1023 is read (and cut)", "IDS_LONG:" + std::string(1023, 'w') + "\n", "OK", "Title",
         "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
        {"bitmap entries and unknown names are skipped",
         "IDI_TEST_ARROWUP:x\nIDS_UNKNOWN:y\nIDS_NOBUFFER:z\nIDS_MAP_OK:ok\n", "ok", "Title", ""},
    };
    for (const Case &c : cases) {
        // Loading overwrites the texts in place, so the defaults are copied back from a new table;
        // otherwise a case would see what the one before it had set.
        Table fresh;
        std::memcpy(t.ok, fresh.ok, sizeof t.ok);
        std::memcpy(t.title, fresh.title, sizeof t.title);
        std::memcpy(t.text64, fresh.text64, sizeof t.text64);
        g_stringFiles.clear();
        resource_setTable(t.entries);
        stringFileOf("s.txt", c.file);
        resource_loadStrings();
        EXPECT_STREQ(t.ok, c.wantOk) << c.what;
        EXPECT_STREQ(t.title, c.wantTitle) << c.what;
        EXPECT_STREQ(t.text64, c.wantLong) << c.what;
    }
}

TEST_F(Resources, LaterFilesOverrideAndOnlyTheFirstMatchIsSet)
{
    // IDS_MAP_OK is in both files and the second one wins. IDI_TEST_LABEL keeps "L1" although the
    // second file sets a longer name that begins with it, so names must match in full.
    stringFileOf("one.txt", "IDS_MAP_OK:One\nIDI_TEST_LABEL:L1\n");
    stringFileOf("two.txt", "IDS_MAP_OK:Two\nIDI_TEST_LABEL_ITEM2:S2\n");
    resource_loadStrings();
    EXPECT_STREQ(t.ok, "Two");
    EXPECT_STREQ(t.label, "L1");
    EXPECT_STREQ(t.secondText, "S2");
}

TEST_F(Resources, MissingStringFileIsFatal)
{
    g_stringFiles.push_back("a:\\strings\\none.txt");
    // The path is listed but no file was written. Checking the kind of stop tells a deliberate
    // halt from a loader that hangs until the time limit.
    HostStop stop = expectStop([] { resource_loadStrings(); });
    EXPECT_NE(stop.kind, HostStop::TimeLimit);
}

TEST_F(Resources, LookupsFindPrimaryEntries)
{
    GuiIcon icon{};
    // Lookups go by the definition pointer, so an otherwise empty icon or window is enough. One
    // without a definition, like the background window, gives 0.
    icon.def = &t.icon;
    EXPECT_EQ(resource_getIconId(&icon), 3);
    GuiWindow window{};
    window.def = &t.window;
    EXPECT_EQ(resource_getWindowId(&window), 2);
    EXPECT_EQ(resource_getWindowId(&window), 2); // from the cache
    GuiWindow background{};
    EXPECT_EQ(resource_getWindowId(&background), 0);
    EXPECT_EQ(resource_getWindowId(nullptr), 0);
    EXPECT_EQ(resource_findByName("IDS_LONG"), 7);
    EXPECT_EQ(resource_findByName("IDS_NONE"), 0);
    EXPECT_EQ(resource_findBitmap("arrow"), &t.bitmap);
    EXPECT_EQ(GET_STRING(1), t.ok);
}

// Builds one bitmap file record: a zeroed header, then the data bytes. The size is stored low byte
// first and counts header and data, so 84 + 10 = 94 for ten bytes; it is passed separately so that
// a test can store a false one. The zeroed header also terminates the name.
std::string record(const char *name, uint32_t size, size_t dataBytes)
{
    std::string r(BMFILE_HEADER_SIZE, '\0');
    for (int i = 0; i < 4; i++) r[i] = static_cast<char>(size >> (8 * i));
    std::memcpy(&r[BMFILE_OFF_NAME], name, std::strlen(name));
    return r + std::string(dataBytes, '\x11');
}

TEST_F(Resources, BitmapFilesSetTheSlotsOfNamedBitmaps)
{
    // No bitmap is called "other", so its record is stepped over by its size. The "arrow" header
    // then starts at 94 and its data at 94 + 84 = 178.
    std::string file = record("other", 84 + 10, 10) + record("arrow", 84 + 32, 32);
    writeFile('a', "bm/one.bm", file);
    g_bitmapFiles.push_back("a:\\bm\\one.bm");
    resource_loadBitmaps();
    EXPECT_EQ(t.slot.dataSize, 32u);
    EXPECT_EQ(t.slot.fileOffset, 84u + 10u + 84u);
    EXPECT_STREQ(t.slot.fileName, "a:\\bm\\one.bm");
}

// A picture asked for by name (the map's flags) that no entry shows.
BitmapFileSlot g_flagSlot;
GraphBitmap g_flag;

// The picture comes back as const, yet its slot can still be filled, because the slot is a
// separate object reached through data.
const GraphBitmap *findFlag(const char *name) { return std::strcmp(name, "redFlag") == 0 ? &g_flag : nullptr; }

// Only the finder the unit installs lets the bitmap files fill such a picture; the table's own
// pictures are filled either way.
TEST_F(Resources, BitmapFilesFillPicturesTheFinderNames)
{
    g_flag = GraphBitmap{};
    g_flag.width = g_flag.height = 48;
    g_flag.depth = 8;
    std::strcpy(g_flag.name, "redFlag");
    g_flag.data = &g_flagSlot;
    g_flag.fileBacked = 1;
    writeFile('a', "bm/one.bm", record("redFlag", 84 + 20, 20) + record("arrow", 84 + 32, 32));
    g_bitmapFiles.push_back("a:\\bm\\one.bm");
    const struct {
        ResourceBitmapFinder finder;
        uint32_t flagSize;
    } cases[] = {{nullptr, 0u}, {findFlag, 20u}};
    // The case with the finder must come last, since the offset and file name checks after the
    // loop read the slot it leaves behind.
    for (const auto &c : cases) {
        g_flagSlot = BitmapFileSlot{};
        t.slot = BitmapFileSlot{};
        resource_setNamedBitmapFinder(c.finder);
        resource_loadBitmaps();
        EXPECT_EQ(g_flagSlot.dataSize, c.flagSize) << "finder " << (c.finder != nullptr);
        EXPECT_EQ(t.slot.dataSize, 32u) << "finder " << (c.finder != nullptr);
    }
    EXPECT_EQ(g_flagSlot.fileOffset, 84u);
    EXPECT_STREQ(g_flagSlot.fileName, "a:\\bm\\one.bm");
}

TEST_F(Resources, BitmapRecordShorterThanItsHeaderEndsTheFile)
{
    // Size 20 would seek backwards to the same header for ever.
    std::string file = record("other", 20, 0) + record("arrow", 84 + 8, 8);
    writeFile('a', "bm/bad.bm", file);
    g_bitmapFiles.push_back("a:\\bm\\bad.bm");
    resource_loadBitmaps();
    // The valid "arrow" record behind the bad one must stay unread: its slot keeps the empty file
    // name it started with.
    EXPECT_EQ(t.slot.fileName[0], '\0');
}

TEST_F(Resources, LoadingBitmapsWithoutTableIsFatal)
{
    // Takes away the table that SetUp installed.
    resource_reset();
    HostStop stop = expectStop([] { resource_loadBitmaps(); });
    EXPECT_NE(stop.kind, HostStop::TimeLimit);
}

} // namespace
