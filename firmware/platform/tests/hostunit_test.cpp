// Tests of the simulated unit: screen PNGs at both depths, events in time order with releases,
// time limits and auto-advance, GPS bytes waiting for their time, and paths within the drives.
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include "platform/host/headless/unitfixture.h"

#include <png.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

class HostUnitTest : public UnitFixture {};

std::vector<uint8_t> readPng(const std::string &path)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (image.width != 320 || image.height != 240 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    return rgb;
}

TEST_F(HostUnitTest, ScreenPngShowsBothDepths)
{
    uint8_t *fb = host_frameBuffer();
    os_setScreenDepth(16);
    fb[2 * (5 * 320 + 7)] = 0x1F; // pure blue at x 7, row 5
    fb[2 * (5 * 320 + 7) + 1] = 0x00;
    std::string path = (root_ / "s16.png").string();
    ASSERT_TRUE(host_saveScreenPng(path));
    std::vector<uint8_t> rgb = readPng(path);
    ASSERT_EQ(rgb.size(), 320u * 240u * 3u);
    const uint8_t *p = &rgb[(5 * 320 + 7) * 3];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);

    os_setScreenDepth(8);
    fb[0] = 0x0F; // BBGGRRLL: red level 3, shared level 3 -> red 255, green and blue 51
    ASSERT_TRUE(host_saveScreenPng(path));
    rgb = readPng(path);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 51);
    EXPECT_EQ(rgb[2], 51);
}

// A write of one byte at `at` in a child: exit code 42 when the access faulted, 0 when it was
// allowed (the sanitizer's own report of the fault is slow to symbolise, so the child catches it).
void faultsOn(uint8_t *at)
{
    std::signal(SIGSEGV, [](int) { std::_Exit(42); });
    *static_cast<volatile uint8_t *>(at) = 3;
    std::_Exit(0);
}

// The map-cache region, of the sizes the unit and the tests hand out: cleared, writable to both
// ends, and a byte after it faults, as the heap block it was did; a byte before it too when the
// size fills whole pages, as the unit's sizes (megabytes and the stack region) do.
TEST_F(HostUnitTest, MapCacheRegionIsClearedWritableAndFencedAtBothEnds)
{
    struct Case {
        uint32_t size;
        bool startFenced;
    };
    const Case cases[] = {{1u << 20, true}, {16u << 20, true}, {(1u << 20) + 48, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        host_reset();
        host_setMapCacheSize(c.size);
        uint8_t *region = host_mapCache();
        const size_t length = size_t(c.size) + OS_STACK_REGION;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % 16, 0u);
        EXPECT_EQ(region[0], 0);
        EXPECT_EQ(region[length / 2], 0);
        EXPECT_EQ(region[length - 1], 0);
        region[0] = 1;
        region[length - 1] = 2;
        EXPECT_EQ(region[0] + region[length - 1], 3);
        EXPECT_EXIT(faultsOn(region + length), ::testing::ExitedWithCode(42), "");
        if (c.startFenced) {
            EXPECT_EXIT(faultsOn(region - 1), ::testing::ExitedWithCode(42), "");
        }
        EXPECT_EXIT(faultsOn(region + length - 1), ::testing::ExitedWithCode(0), "");
        // Taken again by the next unit, it is cleared.
        host_reset();
        host_setMapCacheSize(c.size);
        EXPECT_EQ(host_mapCache()[length - 1], 0);
    }
}

TEST_F(HostUnitTest, EventsArriveInTimeOrderWithTheirReleases)
{
    host_hold('2', 100, 50);
    host_pushEvent('C', 120);
    std::vector<int> seen;
    for (uint32_t t = 0; t <= 200; t += 10) {
        host_setMs(t);
        for (int e = os_getKey(); e != 0; e = os_getKey()) seen.push_back(e);
    }
    EXPECT_EQ(seen, (std::vector<int>{'2', 'C', '2' | 0x80}));
    EXPECT_EQ(host_pendingEvents(), 0u);
}

TEST_F(HostUnitTest, TimeLimitAndAutoAdvanceEndARun)
{
    host_setAutoAdvanceMs(10);
    host_setTimeLimitMs(100);
    int reads = 0;
    HostStop stop = expectStop([&] {
        for (;;) {
            os_getKey();
            ++reads;
        }
    });
    EXPECT_EQ(stop.kind, HostStop::TimeLimit);
    EXPECT_EQ(reads, 10);
}

TEST_F(HostUnitTest, GpsBytesWaitForTheirArrivalTime)
{
    host_gpsFeed("AB", 1000);
    host_gpsFeed("C", 500);
    host_setMs(600);
    EXPECT_EQ(os_readGpsByte(), 'C');
    EXPECT_EQ(os_readGpsByte(), 0xFFFF);
    host_setMs(1000);
    EXPECT_EQ(os_readGpsByte(), 'A');
    EXPECT_EQ(os_readGpsByte(), 'B');
}

TEST_F(HostUnitTest, UnitPathsResolveWithinTheDrives)
{
    writeFile('a', "Korvex/Sound/de.dat", "x");
    EXPECT_EQ(host_resolvePath("A:\\KORVEX\\sound\\DE.DAT", true), hostPath('a', "Korvex/Sound/de.dat").string());
    EXPECT_EQ(host_resolvePath("a:\\korvex\\..\\..\\etc\\passwd", true), "");
    EXPECT_EQ(host_resolvePath("c:\\x", false), "");
    EXPECT_EQ(host_resolvePath("a:\\korvex\\new.dat", false), hostPath('a', "Korvex/new.dat").string());
}

// A path written in the case of every component is found in one step; it must resolve as the walk
// through the components does, separators, dot names and missing parts alike.
TEST_F(HostUnitTest, PathsInTheirOwnCaseResolveAsAnyOther)
{
    writeFile('a', "korvex/sound/USFEM.DAT", "x");
    writeFile('a', "korvex/sound/usfem.dat", "y"); // a twin in another case, as a case-keeping host allows
    const std::string tooLong = "a:\\korvex\\sound\\" + std::string(120, 'x');
    struct Case {
        const char *unitPath;
        bool mustExist;
        const char *expected; // on drive a; nullptr: refused
    } cases[] = {
        {"a:\\korvex\\sound\\USFEM.DAT", true, "korvex/sound/USFEM.DAT"},
        {"a:\\korvex\\sound\\usfem.dat", true, "korvex/sound/usfem.dat"},
        {"korvex/sound/USFEM.DAT", true, "korvex/sound/USFEM.DAT"},
        {"A:/korvex//sound\\\\USFEM.DAT", true, "korvex/sound/USFEM.DAT"},
        {"a:\\korvex\\sound\\", true, "korvex/sound"},
        {"a:\\korvex\\sound\\NEW.DAT", false, "korvex/sound/NEW.DAT"},
        {"a:\\korvex\\sound\\NEW.DAT", true, nullptr},
        {"a:\\korvex\\.\\sound\\USFEM.DAT", true, nullptr},
        {"a:\\korvex\\sound\\..\\sound\\USFEM.DAT", true, nullptr},
        {"a:\\korvex\\sound\\.", true, nullptr},
        {"a:\\korvex\\sound\\USFEM.DAT\\x", false, nullptr},
        {"a:\\", true, nullptr},
        {"c:\\korvex\\sound\\USFEM.DAT", true, nullptr},
        {tooLong.c_str(), false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unitPath);
        EXPECT_EQ(host_resolvePath(c.unitPath, c.mustExist), c.expected ? hostPath('a', c.expected).string() : "");
    }
    host_setCardPresent(false);
    writeFile('b', "korvex/maps/x.dat", "z");
    EXPECT_EQ(host_resolvePath("b:\\korvex\\maps\\x.dat", true), "");
    host_setCardPresent(true);
    EXPECT_EQ(host_resolvePath("b:\\korvex\\maps\\x.dat", true), hostPath('b', "korvex/maps/x.dat").string());
}

// A file opened for reading is tried as it is spelt before it is looked for in any case: either
// way it is the file the resolver names, and a path the resolver refuses opens nothing.
TEST_F(HostUnitTest, FilesOpenForReadingAsTheirPathsResolve)
{
    writeFile('a', "korvex/sound/USFEM.DAT", "x");
    writeFile('a', "korvex/sound/usfem.dat", "y");
    writeFile('a', "korvex/Maps/Card.INI", "c");
    writeFile('b', "korvex/maps/x.dat", "z");
    struct Case {
        const char *unitPath;
        const char *mode;
        const char *expected; // the bytes read; nullptr: no file opens
    } const cases[] = {
        {"a:\\korvex\\sound\\USFEM.DAT", "rb", "x"},
        {"a:\\korvex\\sound\\usfem.dat", "rb", "y"},
        {"A:/korvex//sound\\\\usfem.dat", "r", "y"},
        {"a:\\KORVEX\\maps\\card.ini", "rb", "c"},
        {"a:\\korvex\\Maps\\Card.INI", "r+b", "c"},
        {"a:\\korvex\\sound\\NEW.DAT", "rb", nullptr},
        {"a:\\korvex\\.\\sound\\USFEM.DAT", "rb", nullptr},
        {"a:\\korvex\\sound\\..\\sound\\USFEM.DAT", "rb", nullptr},
        {"a:\\korvex\\sound\\USFEM.DAT\\x", "rb", nullptr},
        {"c:\\korvex\\sound\\USFEM.DAT", "rb", nullptr},
        {"b:\\korvex\\maps\\x.dat", "rb", "z"},
    };
    for (bool card : {true, false}) {
        host_setCardPresent(card);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.unitPath) + " " + c.mode + (card ? "" : ", no card"));
            const char *expected = !card && (c.unitPath[0] == 'b') ? nullptr : c.expected;
            OsFile f = os_fopen(c.unitPath, c.mode);
            ASSERT_EQ(f != nullptr, expected != nullptr);
            if (f == nullptr) continue;
            char bytes[8] = {};
            EXPECT_EQ(os_fread(bytes, sizeof bytes, f), 1);
            EXPECT_STREQ(bytes, expected);
            os_fclose(f);
        }
    }
    host_setCardPresent(true);
    EXPECT_EQ(host_openFileCount(), 0);
}

// A folder opens for reading on the host; on the unit it opens in no mode and takes no handle.
TEST_F(HostUnitTest, FoldersOpenAsNoFile)
{
    writeFile('a', "korvex/sound/x.dat", "x");
    for (const char *mode : {"rb", "r", "r+b", "wb", "ab", "w+b"}) {
        for (const char *path : {"a:\\korvex\\sound", "a:\\KORVEX\\Sound", "a:\\korvex\\sound\\", "a:\\korvex"}) {
            SCOPED_TRACE(std::string(path) + " " + mode);
            EXPECT_EQ(os_fopen(path, mode), nullptr);
        }
    }
    EXPECT_EQ(host_openFileCount(), 0);
    EXPECT_EQ(readFile('a', "korvex/sound/x.dat"), "x");
}

} // namespace
