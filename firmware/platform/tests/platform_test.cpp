// Tests of the platform layer: time across counter wraps, path limits and case, file modes, the
// card, version checks, input, GPS port, display, temperature, stack fill and tick callbacks.
#include "platform/platform.h"

#include "platform/host/headless/unitfixture.h"
#include "platform/oscall.h"

#include <cstring>

namespace {

// Exercises the platform layer from the caller's side while the host_ functions play the system
// underneath: they set the clock, card, sensor and version answers and report what reached the
// device. Files are prepared or checked directly on the host, so that a fault in the os_ file
// calls cannot hide itself. Calls that stop the unit run inside expectStop, which hands back the
// kind of stop and its text. Host settings that os_init reads, such as the map-cache size and the
// stack in use, have to be made before it is called.
class PlatformTest : public UnitFixture {};

// Builds a path on drive a of exactly the given length, drive prefix included: 127 gives "a:\" and
// 124 letters. The length must be at least 3, or the unsigned subtraction wraps to a huge count.
std::string pathOfLength(size_t length)
{
    std::string path = "a:\\";
    path += std::string(length - path.size(), 'x');
    return path;
}

TEST_F(PlatformTest, OsTimeContinuesUpwardAcrossCounterWraps)
{
    // The counter runs at 3686 ticks per ms and wraps after 2^32 ticks, which is 1165210 whole ms.
    host_setRawTicks(0xFFFFFFFFu - 3686u * 10); // 10 ms before the wrap
    uint32_t before = osTime();
    EXPECT_EQ(before, (0xFFFFFFFFu - 3686u * 10) / 3686);

    host_advanceMs(20);
    // 20 ms are 73720 ticks, which carry the counter over the wrap to 36859, or 9 whole ms. The
    // time is then 1165210 + 9 = 1165219, where the raw counter alone would have fallen back to 9.
    uint32_t after = osTime();
    EXPECT_EQ(after, 1165210u + host_rawTicks() / 3686);
    EXPECT_GT(after, before);

    host_setRawTicks(0xFFFFFFF0u);
    // This reading near the top is needed for the second wrap to be noticed: without it the
    // counter would seem to go from 36859 straight to 368600, plain progress with no fall.
    osTime();
    host_setRawTicks(100 * 3686);
    EXPECT_EQ(osTime(), 2 * 1165210u + 100);
}

TEST_F(PlatformTest, MsSinceCountsAcrossTheWrap)
{
    host_setRawTicks(0xFFFFFFFFu - 3686u * 5);
    uint32_t start = os_getRawTicks();
    host_advanceMs(30);
    // The unsigned difference of the two tick counts is 110580 even though the later one is
    // smaller, and 110580 / 3686 = 30.
    EXPECT_EQ(os_msSince(start), 30u);
}

TEST_F(PlatformTest, PathsUpTo127CharactersOpenAnd128Stop)
{
    // 127 characters and the terminator fill 128 bytes; one character more fails the assertion,
    // which is both logged and written to a file.
    std::string ok = pathOfLength(127);
    OsFile file = os_fopen(ok.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(os_fwrite("x", 1, file), 1);
    EXPECT_EQ(os_fclose(file), 0);

    std::string tooLong = pathOfLength(128);
    HostStop stop = expectStop([&] { os_fopen(tooLong.c_str(), "rb"); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_NE(host_debugOutput().find("ASSERT(strlen(filename) < MAX_PATH)"), std::string::npos);
    EXPECT_NE(readFile('a', "app_asrt.txt").find("strlen(filename) < MAX_PATH"), std::string::npos);
}

TEST_F(PlatformTest, PathComponentsAreFoundWithoutRegardToCase)
{
    writeFile('b', "Korvex/Maps/Road01.DAT", "roads");
    char buffer[8] = {};
    OsFile file = os_fopen("b:\\KORVEX\\maps\\ROAD01.dat", "rb");
    ASSERT_NE(file, nullptr);
    // The result is the number of bytes read, not the number asked for; the zeroed rest of the
    // buffer terminates the text.
    EXPECT_EQ(os_fread(buffer, sizeof buffer, file), 5);
    EXPECT_STREQ(buffer, "roads");
    os_fclose(file);
    EXPECT_EQ(os_getFileSize("B:/korvex/MAPS/road01.dat"), 5);

    // Writing a name that exists in another case replaces that file, never a twin.
    file = os_fopen("b:\\korvex\\maps\\road01.dat", "wb");
    ASSERT_NE(file, nullptr);
    os_fwrite("new", 3, file);
    os_fclose(file);
    EXPECT_EQ(readFile('b', "Korvex/Maps/Road01.DAT"), "new");
    EXPECT_FALSE(exists('b', "Korvex/Maps/road01.dat"));

    // Opening for writing creates a file but not the folder it would lie in.
    EXPECT_EQ(os_fopen("b:\\korvex\\nofolder\\x.dat", "wb"), nullptr);
    EXPECT_EQ(os_getFileSize("b:\\korvex\\maps\\none.dat"), -1);
}

TEST_F(PlatformTest, PathWithoutDriveIsOnInternalStorage)
{
    OsFile file = os_fopen("plain.txt", "w");
    ASSERT_NE(file, nullptr);
    os_fwrite("abc", 3, file);
    os_fclose(file);
    EXPECT_EQ(readFile('a', "plain.txt"), "abc");
}

TEST_F(PlatformTest, SeekReadWriteAndAppendModes)
{
    OsFile file = os_fopen("a:\\data.bin", "w+b");
    ASSERT_NE(file, nullptr);
    os_fwrite("0123456789", 10, file);
    // The third argument follows the C convention: 0 from the start, 1 from the current position,
    // 2 from the end.
    EXPECT_EQ(os_fseek(file, 4, 0), 0);
    char buffer[4] = {};
    EXPECT_EQ(os_fread(buffer, 3, file), 3);
    EXPECT_STREQ(buffer, "456");
    // A negative count is refused with -1, distinct from 0, which means nothing was left to read.
    EXPECT_EQ(os_fread(buffer, -1, file), -1);
    os_fclose(file);

    file = os_fopen("a:\\data.bin", "a+");
    os_fwrite("AB", 2, file);
    os_fclose(file);
    EXPECT_EQ(readFile('a', "data.bin"), "0123456789AB");

    // The new name comes first and the existing one second, which is found here in another case.
    // Success is 1, while os_remove below reports success as 0.
    EXPECT_EQ(os_rename("a:\\moved.bin", "a:\\DATA.BIN"), 1);
    EXPECT_TRUE(exists('a', "moved.bin"));
    // The source was renamed away, so there is nothing left to move.
    EXPECT_EQ(os_rename("a:\\again.bin", "a:\\data.bin"), 0);
    EXPECT_EQ(os_remove("a:\\moved.bin"), 0);
    EXPECT_FALSE(exists('a', "moved.bin"));
}

// A read-only file keeps its own position and reads long pieces in place: every mix of jumps,
// small reads in a row and long reads must give the file's bytes at the position asked for, as
// they are now, after another handle rewrote them too.
TEST_F(PlatformTest, ReadOnlyFileGivesTheBytesAtEveryPosition)
{
    std::string content(20000, '\0');
    // Multiplying by 7 alone would repeat every 256 bytes; the term i / 251 breaks that. Bytes
    // 4096 apart differ by 16 or 17, so data taken from the wrong block cannot match by chance.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    OsFile out = os_fopen("b:\\chunks.bin", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(os_fwrite(content.data(), static_cast<int32_t>(content.size()), out), 20000);
    os_fclose(out);

    struct Step {
        int32_t offset;
        int whence; // -1: no seek, read on
        int32_t count;
        int32_t seekResult;
        int64_t at; // where the read starts, -1 when the seek fails
        int32_t got;
        int32_t rewriteAt = -1; // first rewritten there through another handle
        const char *rewrite = "";
    };
    // The steps share one handle and depend on their order: where one has no seek, its expected
    // start is the end of the read before it. After 1724 bytes from 9000 the next read starts at
    // 10724. The refused seek leaves the position at 4090 + 12 = 4102. A step inserted or moved
    // changes the starts that follow.
    const Step steps[] = {
        {-1, -1, 68, 0, 0, 68}, // small reads in a row from the start
        {-1, -1, 68, 0, 68, 68},
        {9000, 0, 1724, 0, 9000, 1724}, // a long read away from where the small ones stand
        {-1, -1, 68, 0, 10724, 68},     // reads on after the long one
        {136, 0, 68, 0, 136, 68},       // back to the small reads' next position
        {-1, -1, 68, 0, 204, 68},
        {272, 0, 68, 0, 272, 68, 280, "rewritten where the reader stands"}, // a seek to where it stands
        {-1, -1, 68, 0, 340, 68, 350, "and where it reads on"},
        {9000, 0, 300, 0, 9000, 300, 9100, "in a long read"},
        {1000, 0, 17000, 0, 1000, 17000}, // longer than one piece read in place
        {-1, -1, 3000, 0, 18000, 2000},   // longer than the file holds
        {-1, -1, 300, 0, 20000, 0},       // at the end
        {-100, 1, 40, 0, 19900, 40},      // from the current position
        {-500, 2, 600, 0, 19500, 500},    // from the end, short
        {4090, 0, 12, 0, 4090, 12},       // small read across a block boundary
        {-1, 0, 0, -1, -1, 0},            // before the start: refused, the position stays
        {-1, -1, 10, 0, 4102, 10},
        {30000, 0, 10, 0, 30000, 0}, // beyond the end: nothing to read
    };
    // Opened once for all steps, so bytes the reader might have kept from an earlier step are put
    // to the test by the rewrites.
    OsFile in = os_fopen("b:\\chunks.bin", "rb");
    ASSERT_NE(in, nullptr);
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "seek " << s.offset << " whence " << s.whence << " read " << s.count);
        // The rewrite goes through a second handle and is closed before the read. The expected
        // content gets the same change at equal length, so the file stays 20000 bytes and later
        // offsets hold.
        if (s.rewriteAt >= 0) {
            OsFile writer = os_fopen("b:\\chunks.bin", "r+b");
            ASSERT_NE(writer, nullptr);
            const auto n = static_cast<int32_t>(std::strlen(s.rewrite));
            ASSERT_EQ(os_fseek(writer, s.rewriteAt, 0), 0);
            ASSERT_EQ(os_fwrite(s.rewrite, n, writer), n);
            os_fclose(writer);
            content.replace(static_cast<size_t>(s.rewriteAt), static_cast<size_t>(n), s.rewrite);
        }
        if (s.whence >= 0) { EXPECT_EQ(os_fseek(in, s.offset, s.whence), s.seekResult); }
        std::string got(static_cast<size_t>(s.count), '\0');
        // The read must report the exact count, and a mismatch ends the test, since the comparison
        // and the later steps rely on the position it leaves.
        ASSERT_EQ(os_fread(got.data(), s.count, in), s.got);
        // Nothing is compared after a refused seek or an empty read; at the end of the file the
        // returned count is the whole check.
        if (s.at >= 0 && s.got > 0) {
            EXPECT_EQ(got.substr(0, static_cast<size_t>(s.got)),
                      content.substr(static_cast<size_t>(s.at), static_cast<size_t>(s.got)));
        }
    }

    // A file that grows after its end was read reads on from there once the reader seeks.
    ASSERT_EQ(os_fseek(in, 20000, 0), 0);
    // The expected content is no longer needed and serves as a plain buffer; no byte is read into
    // it.
    EXPECT_EQ(os_fread(content.data(), 10, in), 0);
    OsFile more = os_fopen("b:\\chunks.bin", "ab");
    ASSERT_NE(more, nullptr);
    os_fwrite("tail", 4, more);
    os_fclose(more);
    ASSERT_EQ(os_fseek(in, 20000, 0), 0);
    char tail[8] = {};
    EXPECT_EQ(os_fread(tail, 8, in), 4);
    EXPECT_STREQ(tail, "tail");
    os_fclose(in);
}

TEST_F(PlatformTest, ClosingNullIsLoggedAndGivesOne)
{
    // Closing null gives 1, where a good close gives 0, and the unit runs on.
    EXPECT_EQ(os_fclose(nullptr), 1);
    EXPECT_NE(host_debugOutput().find("Attempt to close NULL file pointer\r\n"), std::string::npos);
}

TEST_F(PlatformTest, DirectorySearchGivesSortedShortNameRecords)
{
    writeFile('b', "korvex/maps/B.RDQ", "12345");
    writeFile('b', "korvex/maps/a.rdq", "1");
    writeFile('b', "korvex/maps/longername.rdq", "skipped: not 8.3");
    writeFile('b', "korvex/maps/c.ini", "other");
    std::filesystem::create_directories(hostPath('b', "korvex/maps/SUB"));

    std::vector<std::string> names;
    OsFindEntry entry;
    // 0 means that the entry was filled, 1 that nothing more matches.
    for (int r = os_findFirst("b:\\KORVEX\\MAPS\\*.rdq", &entry); r == 0; r = os_findNext(&entry)) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.reserved, 0u);
        EXPECT_EQ(entry.attribute, OSFIND_ATTR_ARCHIVE);
        EXPECT_NE(entry.date, 0u);
    }
    os_findClose();
    // The pattern matches in any case, but names come back as stored and sort by character code,
    // so capital B precedes small a.
    EXPECT_EQ(names, (std::vector<std::string>{"B.RDQ", "a.rdq"}));

    ASSERT_EQ(os_findFirst("b:\\korvex\\maps\\B.RDQ", &entry), 0);
    EXPECT_EQ(entry.size, 5u);
    EXPECT_EQ(os_findNext(&entry), 1);
    EXPECT_EQ(entry.name[0], '\0'); // cleared when nothing was found

    int count = 0;
    bool sawFolder = false;
    for (int r = os_findFirst("b:\\korvex\\maps\\*.*", &entry); r == 0; r = os_findNext(&entry)) {
        ++count;
        if (std::strcmp(entry.name, "SUB") == 0) sawFolder = entry.attribute == OSFIND_ATTR_DIRECTORY;
    }
    // B.RDQ, a.rdq, c.ini and the folder SUB; the long name is left out here too, and there are no
    // dot entries.
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(sawFolder);
    EXPECT_EQ(os_findFirst("b:\\nowhere\\*.*", &entry), 1);
}

TEST_F(PlatformTest, RemovedCardHidesDriveBButOpenFilesKeepWorking)
{
    writeFile('b', "korvex/a.txt", "card data");
    // Opened while the card is in; the removal then affects lookups by path but not this handle.
    OsFile open = os_fopen("b:\\korvex\\a.txt", "rb");
    ASSERT_NE(open, nullptr);

    host_setCardPresent(false);
    OsFindEntry entry;
    EXPECT_EQ(os_fopen("b:\\korvex\\a.txt", "rb"), nullptr);
    EXPECT_EQ(os_findFirst("b:\\korvex\\*.*", &entry), 1);
    EXPECT_EQ(os_getFileSize("b:\\korvex\\a.txt"), -1);
    char buffer[10] = {};
    EXPECT_EQ(os_fread(buffer, 9, open), 9);
    EXPECT_STREQ(buffer, "card data");
    EXPECT_EQ(os_fclose(open), 0);

    host_setCardPresent(true);
    EXPECT_EQ(os_getFileSize("b:\\korvex\\a.txt"), 9);
}

TEST_F(PlatformTest, VersionCheckComparesEachPartByItself)
{
    struct Case {
        int32_t status, major, minor, revision;
        bool accepted;
    } cases[] = {
        {0, 3, 16, 0, true},  {0, 3, 20, 5, true}, {0, 3, 15, 9, false},
        {0, 2, 30, 0, false}, {0, 4, 0, 0, false}, {1, 3, 16, 0, false},
    };
    for (const Case &c : cases) {
        host_setOsVersion(c.status, c.major, c.minor, c.revision);
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " status " << c.status);
        if (c.accepted) {
            os_checkVersion();
        } else {
            HostStop stop = expectStop([] { os_checkVersion(); });
            EXPECT_EQ(stop.kind, HostStop::Halt);
            EXPECT_EQ(stop.text, "Please upgrade the software in this Wyv");
        }
    }
}

TEST_F(PlatformTest, VersionIniIsWrittenOnceAndRewrittenOnlyWhenItDiffers)
{
    const std::string expected = "[VersionInfo]\r\nName = RDQ-71\r\nBrand = Pelk\r\n"
                                 "VersionID = 3.60.1026\r\nBuildTime = 2006-02-28,11:15:15\r\n";
    os_writeVersionIni();
    EXPECT_EQ(readFile('a', "version.ini"), expected);

    // The file is dated a day back, far beyond the resolution of file times, so a needless rewrite
    // would show as a new date.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(hostPath('a', "version.ini"), old);
    os_writeVersionIni();
    EXPECT_EQ(std::filesystem::last_write_time(hostPath('a', "version.ini")), old);

    writeFile('a', "version.ini", "[VersionInfo]\r\nName = older\r\n");
    os_writeVersionIni();
    EXPECT_EQ(readFile('a', "version.ini"), expected);
}

TEST_F(PlatformTest, InputMapsTAndLogsUsbEvents)
{
    host_pushEvent('T', 0);
    host_pushEvent('(', 0);
    // Due at 50 ms, so reading the key earlier gives 0, the answer for no event.
    host_pushEvent('2', 50);
    EXPECT_EQ(os_getKey(), 'P');
    EXPECT_EQ(os_getKey(), '(');
    EXPECT_NE(host_debugOutput().find("usb connect/disconnect\r\n"), std::string::npos);
    EXPECT_EQ(os_getKey(), 0); // not due yet
    host_setMs(50);
    EXPECT_EQ(os_getKey(), '2');
    // Preset to 7, so the zeros below prove that the call wrote both coordinates.
    int x = 7, y = 7;
    os_getTouchPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PlatformTest, GpsPortIsIdleAtFFFFAndResetSendsTheColdStartSentence)
{
    // The idle answer lies outside the range of a byte, so a received 0xFF could not be mistaken
    // for it.
    EXPECT_EQ(os_readGpsByte(), 0xFFFF);
    host_gpsFeed("$G", 0);
    EXPECT_EQ(os_readGpsByte(), '$');
    EXPECT_EQ(os_readGpsByte(), 'G');
    EXPECT_EQ(os_readGpsByte(), 0xFFFF);

    os_resetGPS();
    // The two hex digits after the asterisk are the exclusive or of the characters between $ and
    // the asterisk; a changed field needs a new checksum.
    EXPECT_EQ(host_gpsSent(), "$PSRF101,1,1,1,96000,497260,921,12,4*2A\r\n");
    EXPECT_EQ(host_gpsSent().size(), 41u);
    // Every reset is sent; only the first is logged with its sentence.
    EXPECT_TRUE(host_debugOutput().find("os_resetGPS(): $PSRF101") != std::string::npos);
    host_clearDebugOutput();
    for (int i = 0; i < 5; i++) os_resetGPS();
    // The sent bytes pile up over the whole test: the first reset and five more make 6 * 41 = 246.
    // Clearing the debug output does not touch them.
    EXPECT_EQ(host_gpsSent().size(), 6 * 41u);
    EXPECT_EQ(host_debugOutput().find("os_resetGPS()"), std::string::npos);
}

TEST_F(PlatformTest, ScreenDepthAndDisplayUpdates)
{
    os_setScreenDepth(8);
    EXPECT_EQ(os_getScreenDepth(), 8);
    os_setScreenDepth(16);
    EXPECT_EQ(os_getScreenDepth(), 16);
    // Goes straight to the system, past os_setScreenDepth. The system falls back to 8 with a
    // warning, visible because the depth was 16 before, while the wrapper below stops the unit at
    // a bad depth.
    os_syscall(OSCALL_SET_DEPTH, 12);
    EXPECT_EQ(os_getScreenDepth(), 8);
    EXPECT_NE(host_debugOutput().find("Warning: invalid screen depth=12 -> assume depth=8"), std::string::npos);
    HostStop stop = expectStop([] { os_setScreenDepth(24); });
    EXPECT_EQ(stop.kind, HostStop::Halt);

    EXPECT_EQ(os_getFrameBuffer(), host_frameBuffer());
    uint32_t flushes = host_flushCount();
    os_updateDisplay();
    os_updateDisplay();
    // Each update is a flush of its own, even with nothing drawn in between.
    EXPECT_EQ(host_flushCount(), flushes + 2);
    int w = 0, h = 0;
    os_getScreenSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

TEST_F(PlatformTest, DeviceControlsReachTheSystem)
{
    EXPECT_EQ(os_setBacklight(70), 1);
    EXPECT_EQ(host_backlight(), 70);
    EXPECT_EQ(host_backlightCalls(), 1);
    EXPECT_EQ(os_setContrast(9), 1);
    EXPECT_EQ(host_contrast(), 9);
    // An answer other than the good one is turned into 0, though the system call itself was made.
    host_setContrastAnswer(3);
    EXPECT_EQ(os_setContrast(10), 0);
}

TEST_F(PlatformTest, TemperatureFallsBackWhileTheSensorIsNotReady)
{
    struct Case {
        // The two odd hex values stand for a sensor that is not ready. The first reading is used
        // if good (31), else the second (28), else the fallback (19).
        int32_t first, second, fallback, expected;
    } cases[] = {
        {31, 0, 0, 31},
        {0x12345678, 28, 0, 28},
        {0x12345679, 0x12345678, 19, 19},
    };
    for (const Case &c : cases) {
        host_setTemperature(c.first, c.second, c.fallback);
        EXPECT_EQ(os_readTemperatureSensor(), c.expected);
    }
}

TEST_F(PlatformTest, CardWithoutIdentifierReportsFailureInsteadOfACommonId)
{
    // Exactly as long as the identifier, with no room for a terminator, so the text is compared by
    // its length.
    char buffer[24];
    int length = 99;
    EXPECT_EQ(os_getCardId(buffer, &length, 16), 0); // too small: no call at all
    EXPECT_EQ(length, 0);

    host_setCardId("ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(os_getCardId(buffer, &length, sizeof buffer), 1);
    EXPECT_EQ(length, 24);
    EXPECT_EQ(std::string(buffer, 24), "ABCDEFGHIJKLMNOPQRSTUVWX");

    char id[16];
    // The length goes in as the room available and comes out as the bytes given, 0 on failure, so
    // it is set again before each call. The 24-character identifier is cut to its first 16.
    int idLength = 16;
    EXPECT_EQ(os_getDriveId("b:\\", id, &idLength), 1);
    EXPECT_EQ(idLength, 16);
    EXPECT_EQ(std::string(id, 16), "ABCDEFGHIJKLMNOP");
    idLength = 16;
    EXPECT_EQ(os_getDriveId("A:", id, &idLength), 0);
    EXPECT_EQ(idLength, 0);

    // Stands for a card that has no identifier; both calls must then fail with length 0.
    host_setCardId(nullptr);
    length = 99;
    EXPECT_EQ(os_getCardId(buffer, &length, sizeof buffer), 0);
    EXPECT_EQ(length, 0);
    idLength = 16;
    EXPECT_EQ(os_getDriveId("B:", id, &idLength), 0);
    EXPECT_EQ(idLength, 0);
}

TEST_F(PlatformTest, InitHandsOutTheMapCacheAndFillsTheStackRegion)
{
    host_setMapCacheSize(1 << 20);
    host_setStackInUse(100000);
    os_init();
    uint8_t *cache = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(os_getMapCache(&cache, &size), 1);
    EXPECT_EQ(cache, host_mapCache());
    EXPECT_EQ(size, 1u << 20);
    EXPECT_EQ(os_allocStatic(), nullptr);
    EXPECT_EQ(os_checkStack(0), 412000u);
    // With 0 the whole unused part is counted; with a limit the result is the limit itself,
    // although 412000 bytes are unused.
    EXPECT_EQ(os_checkStack(51200), 51200u);
    EXPECT_NE(host_debugOutput().find("os_init: Mapcache    @ "), std::string::npos);
}

TEST_F(PlatformTest, StackDeeperThanItsRegionFillsNothingAndTheCheckStops)
{
    host_setMapCacheSize(1 << 20);
    host_setStackInUse(600000); // would underflow 512000 - inUse
    os_init();
    // The first byte of the stack region still has its cleared value. With nothing filled, the
    // check below finds no unused stack and stops the unit.
    EXPECT_EQ(host_mapCache()[(1 << 20)], 0);
    HostStop stop = expectStop([] { os_checkStack(0); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_NE(host_debugOutput().find("Critical System Stack Error"), std::string::npos);
}

TEST_F(PlatformTest, StackFillNeverTouchesTheTopKilobyte)
{
    host_setMapCacheSize(1 << 20);
    host_setStackInUse(0);
    os_init();
    // Even with no stack in use the fill ends 1024 bytes below the top: 512000 - 1024 = 510976.
    EXPECT_EQ(os_checkStack(0), 512000u - 1024u);
}

TEST_F(PlatformTest, TickCallbackRunsInsideSystemCalls)
{
    os_init();
    // Taken after os_init, so that the difference covers the 250 ms alone: one call per ms, all
    // made by the time osTime returns and not merged into one.
    uint32_t before = host_tickCallbackCalls();
    host_advanceMs(250);
    osTime();
    EXPECT_EQ(host_tickCallbackCalls() - before, 250u);
}

TEST_F(PlatformTest, LittleEndianReaders)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(os_readU16(bytes), 0x0201);
    EXPECT_EQ(os_readU24(bytes), 0x030201u);
    EXPECT_EQ(os_readU32(bytes), 0x04030201u);

    // Two signed 12-bit numbers share three bytes: the first takes byte 0 and the low half of byte
    // 1, the second the high half of byte 1 and byte 2. For 34 12 80 the first is 0x234; the
    // second is 0x801, or 2049 - 4096 = -2047.
    struct Case {
        uint8_t p[3];
        int32_t a, b;
    } cases[] = {
        {{0x00, 0x00, 0x00}, 0, 0},   {{0xFF, 0x07, 0x00}, 2047, 0},      {{0x00, 0x08, 0x00}, -2048, 0},
        {{0xFF, 0xFF, 0xFF}, -1, -1}, {{0x34, 0x12, 0x80}, 0x234, -2047},
    };
    for (const Case &c : cases) {
        int32_t a = 0, b = 0;
        os_readS12Pair(&a, &b, c.p);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    EXPECT_EQ(os_trueHook(), 1);
}

} // namespace
