// The platform operations nothing calls yet: version query, file copy, the device-control and
// buffer calls with one wrapper per operation, file requests 5, 6 and 9, the stack dumps, the
// assertion handler's platform name, and the remembered backlight value.
#include "platform/platform.h"
#include "platform/oscall.h"

#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

// Drives platform calls against the simulated unit and judges them by what the host side recorded.
// A test first prepares the host (version answer, files, room left for writing, stack in use),
// then makes the os_ call, then reads back the result together with the control block, request
// words, files or debug text that arrived. The host keeps the last block and the debug text
// between calls, so a test compares before with after or clears the text first.
class PlatExtra : public UnitFixture {};

TEST_F(PlatExtra, VersionQueryFillsTheNumbersOnlyWhenTheSystemAnswers)
{
    struct Case {
        int32_t status, major, minor, revision;
    } cases[] = {{0, 4, 0, 2}, {0, 3, 15, 0}, {5, 3, 16, 1}};
    for (const Case &c : cases) {
        host_setOsVersion(c.status, c.major, c.minor, c.revision);
        // Preset to -1, which no case uses, so a number written despite status 5 would show.
        int32_t major = -1, minor = -1, revision = -1;
        EXPECT_EQ(os_getVersion(&major, &minor, &revision), c.status);
        // No check: versions the start-up refuses are reported as they are.
        EXPECT_EQ(major, c.status == 0 ? c.major : -1);
        EXPECT_EQ(minor, c.status == 0 ? c.minor : -1);
        EXPECT_EQ(revision, c.status == 0 ? c.revision : -1);
    }
}

TEST_F(PlatExtra, CopyTakesEveryBlockAndRefusesAnExistingDestination)
{
    std::string content;
    // The letters repeat every 23 bytes, a length no power-of-two block is a multiple of, so
    // blocks swapped or written twice would not compare equal.
    for (int i = 0; i < 2600; i++) content += static_cast<char>('a' + i % 23);
    writeFile('a', "korvex/src.dat", content);
    EXPECT_EQ(os_copyFile("b:\\copy.dat", "a:\\korvex\\src.dat"), 1);
    EXPECT_EQ(readFile('b', "copy.dat"), content);

    writeFile('b', "kept.dat", "older");
    EXPECT_EQ(os_copyFile("b:\\kept.dat", "a:\\korvex\\src.dat"), 0);
    EXPECT_EQ(readFile('b', "kept.dat"), "older");

    // The missing source must be noticed before the destination is left behind as an empty file.
    EXPECT_EQ(os_copyFile("b:\\none.dat", "a:\\korvex\\missing.dat"), 0);
    EXPECT_FALSE(exists('b', "none.dat"));
    EXPECT_EQ(host_openFileCount(), 0);
}

TEST_F(PlatExtra, CopyOntoAFullDriveLeavesNoPartialFile)
{
    writeFile('a', "src.dat", std::string(3000, 'x'));
    host_setWriteRoom(1500); // the second block comes up short
    EXPECT_EQ(os_copyFile("b:\\part.dat", "a:\\src.dat"), 0);
    EXPECT_FALSE(exists('b', "part.dat"));
    EXPECT_EQ(host_openFileCount(), 0);
}

TEST_F(PlatExtra, ControlRequestsPassTheirBlockAndRefuseUnknownOperations)
{
    const int32_t args[6] = {1, -2, 3, 0x7FFFFFFF, 5, 6};
    // 0 and 10 are the two ends of the accepted range; 11 and -1 below lie just outside it.
    for (int op : {0, 10}) {
        EXPECT_EQ(os_controlRequest(op, args), 0);
        int32_t block[7] = {};
        host_lastControlBlock(block);
        EXPECT_EQ(block[0], op);
        for (int i = 0; i < 6; i++) EXPECT_EQ(block[1 + i], args[i]) << i;
    }
    int32_t before[7];
    // The loop ended with operation 10, so word 0 is 10 here; a refused request that still got
    // through would leave 11 or -1 in it.
    host_lastControlBlock(before);
    EXPECT_EQ(os_controlRequest(11, args), -1);
    EXPECT_EQ(os_controlRequest(-1, args), -1);
    int32_t after[7];
    host_lastControlBlock(after);
    EXPECT_EQ(after[0], before[0]); // never reached the system

    char buffer[16] = {};
    EXPECT_EQ(os_bufferRequest(buffer), 0);
    EXPECT_EQ(host_lastBufferCall(), buffer);
}

TEST_F(PlatExtra, EachControlWrapperPassesItsOwnOperation)
{
    using Wrapper = int32_t (*)(const int32_t *);
    // The index is the operation number, so the order of the entries is what is being tested. A
    // larger OS_CONTROL_OPS without a new entry would leave a null pointer to be called.
    const Wrapper wrappers[OS_CONTROL_OPS] = {os_control0, os_control1, os_control2, os_control3,
                                              os_control4, os_control5, os_control6, os_control7,
                                              os_control8, os_control9, os_control10};
    for (int op = 0; op < OS_CONTROL_OPS; ++op) {
        // The first three words depend on the operation: for 3 they are 3, 6, -3, so a block left
        // by the wrapper before cannot pass.
        const int32_t args[6] = {op, 2 * op, -op, 7, 8, 9};
        EXPECT_EQ(wrappers[op](args), 0);
        int32_t block[7] = {};
        host_lastControlBlock(block);
        EXPECT_EQ(block[0], op);
        for (int i = 0; i < 6; i++) EXPECT_EQ(block[1 + i], args[i]) << op << " " << i;
    }
}

TEST_F(PlatExtra, FileRequestsFiveSixAndNineReachTheSystemWithTheirWords)
{
    using Request = intptr_t (*)(intptr_t, intptr_t, intptr_t);
    const struct {
        Request fn;
        int op;
    } cases[] = {{os_fileRequest5, 5}, {os_fileRequest6, 6}, {os_fileRequest9, 9}};
    char path[] = "b:\\x.dat";
    for (const auto &c : cases) {
        // The simulated unit serves none of them: the result is its answer, not the argument.
        EXPECT_EQ(c.fn(reinterpret_cast<intptr_t>(path), 17, 23), -1) << c.op;
        OsWord words[4] = {};
        host_lastOtherFileRequest(words);
        EXPECT_EQ(words[0], c.op);
        EXPECT_EQ(words[1], reinterpret_cast<OsWord>(path));
        EXPECT_EQ(words[2], 17);
        EXPECT_EQ(words[3], 23); // the fourth word goes out as argument 3 and comes back the result
    }
}

TEST_F(PlatExtra, StackDumpsListAFrameAndTheRegionsUse)
{
    // The zero word shows that values are padded to eight digits.
    const uint32_t frame[3] = {0x12345678u, 0, 0xCAFEF00Du};
    host_clearDebugOutput();
    os_dumpStackFrame(frame, 3);
    const std::string &out = host_debugOutput();
    EXPECT_NE(out.find(", 3 words\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(": 12345678\r\n"), std::string::npos);
    EXPECT_NE(out.find(": 00000000\r\n"), std::string::npos);
    EXPECT_NE(out.find(": cafef00d\r\n"), std::string::npos);
    host_clearDebugOutput();
    os_dumpStackFrame(nullptr, 3);
    os_dumpStackFrame(frame, 0);
    EXPECT_EQ(host_debugOutput(), "");

    // Both sizes must be set before os_init, which fills the unused part of the stack region:
    // 512000 - 100000 = 412000 bytes.
    host_setMapCacheSize(1 << 20);
    host_setStackInUse(100000);
    os_init();
    host_clearDebugOutput();
    EXPECT_EQ(os_dumpStackRegion(), 412000u);
    EXPECT_NE(host_debugOutput().find("Stack region: 412000 of 512000 bytes never used\r\n"), std::string::npos);
    // The stack region follows the 1 MB cache, so this clears its byte 1000. The count runs from
    // the low end up to the first byte that lost the fill, hence 1000 although most of the fill
    // above is intact.
    host_mapCache()[(1 << 20) + 1000] = 0; // a deeper call reached into the fill
    EXPECT_EQ(os_dumpStackRegion(), 1000u); // the dump reports, it does not stop the unit
}

TEST_F(PlatExtra, TheAssertionAliasStopsLikeTheHandler)
{
    HostStop stop = expectStop([] { os_assertFailed("src/x.cpp", 9, "p != 0"); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_NE(host_debugOutput().find("ASSERT(p != 0) in line 9, src/x.cpp\r\n"), std::string::npos);
}

TEST_F(PlatExtra, BacklightRemembersTheLastValueSet)
{
    // Nothing has been set yet, so the remembered value is 0; afterwards the second of two
    // settings wins.
    EXPECT_EQ(os_getBacklight(), 0);
    os_setBacklight(55);
    os_setBacklight(30);
    EXPECT_EQ(os_getBacklight(), 30);
}

} // namespace
