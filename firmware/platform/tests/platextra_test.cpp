// The platform operations nothing calls yet: version query, file copy, the device-control and
// buffer calls, and the remembered backlight value.
#include "platform/platform.h"

#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

class PlatExtra : public UnitFixture {};

TEST_F(PlatExtra, VersionQueryFillsTheNumbersOnlyWhenTheSystemAnswers)
{
    struct Case {
        int32_t status, major, minor, revision;
    } cases[] = {{0, 4, 0, 2}, {0, 3, 15, 0}, {5, 3, 16, 1}};
    for (const Case &c : cases) {
        host_setOsVersion(c.status, c.major, c.minor, c.revision);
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
    for (int i = 0; i < 2600; i++) content += static_cast<char>('a' + i % 23);
    writeFile('a', "korvex/src.dat", content);
    EXPECT_EQ(os_copyFile("b:\\copy.dat", "a:\\korvex\\src.dat"), 1);
    EXPECT_EQ(readFile('b', "copy.dat"), content);

    writeFile('b', "kept.dat", "older");
    EXPECT_EQ(os_copyFile("b:\\kept.dat", "a:\\korvex\\src.dat"), 0);
    EXPECT_EQ(readFile('b', "kept.dat"), "older");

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
    for (int op : {0, 10}) {
        EXPECT_EQ(os_controlRequest(op, args), 0);
        int32_t block[7] = {};
        host_lastControlBlock(block);
        EXPECT_EQ(block[0], op);
        for (int i = 0; i < 6; i++) EXPECT_EQ(block[1 + i], args[i]) << i;
    }
    int32_t before[7];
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

TEST_F(PlatExtra, BacklightRemembersTheLastValueSet)
{
    EXPECT_EQ(os_getBacklight(), 0);
    os_setBacklight(55);
    os_setBacklight(30);
    EXPECT_EQ(os_getBacklight(), 30);
}

} // namespace
