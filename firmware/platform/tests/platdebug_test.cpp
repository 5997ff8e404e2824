// Tests of the debug ring and AppExit: CR LF line ends, dumps before and after the ring wraps,
// long texts cut, and fatal exits with and without a hook, which may not recurse.
#include "platform/platform.h"

#include "platform/host/headless/unitfixture.h"

#include <cstdio>

namespace {

class DebugRingTest : public UnitFixture {};

TEST_F(DebugRingTest, LineFeedsReachTheSystemAsCrLf)
{
    os_debugPrintf("a\nb\n");
    EXPECT_EQ(host_debugOutput(), "a\r\nb\r\n");
}

TEST_F(DebugRingTest, DumpWithoutWrapHoldsExactlyTheTextSinceStart)
{
    os_debugPrintf("first %d\n", 1);
    os_debugPrintf("second\n");
    os_dumpDebugLog("a:\\dump.txt");
    EXPECT_EQ(readFile('a', "dump.txt"), "first 1\r\nsecond\r\n");
    os_dumpDebugLog(""); // nothing, and no failure
}

TEST_F(DebugRingTest, WrappedRingDumpsTheLatestTextInTimeOrder)
{
    for (int i = 0; i < 600; ++i) os_debugPrintf("line %04d\n", i); // 6600 bytes with CR LF
    const std::string &all = host_debugOutput();
    ASSERT_EQ(all.size(), 6600u);

    os_dumpDebugLog("a:\\dump.txt");
    std::string dump = readFile('a', "dump.txt");
    // The whole area but the byte that terminates the newest text.
    ASSERT_EQ(dump.size(), 5118u);
    EXPECT_EQ(dump, all.substr(all.size() - dump.size()));
    EXPECT_EQ(dump.substr(dump.size() - 11), "line 0599\r\n");
}

TEST_F(DebugRingTest, LongTextIsCutNotOverrun)
{
    std::string longText(3000, 'x');
    os_debugPrintf("%s", longText.c_str());
    EXPECT_EQ(host_debugOutput(), std::string(1023, 'x'));
}

TEST_F(DebugRingTest, TextCrossingTheAreaEndReachesTheSystemWhole)
{
    std::string chunk(1000, 'y');
    for (int i = 0; i < 6; ++i) os_debugPrintf("%s", chunk.c_str());
    EXPECT_EQ(host_debugOutput(), std::string(6000, 'y'));
}

class AppExitTest : public UnitFixture {
  protected:
    static inline int hookCalls = 0;
    static inline std::string hookText;
    static int restartHook(int flag, const char *text)
    {
        ++hookCalls;
        hookText = text;
        return flag == 1 ? 'E' : 0;
    }
    // A hook that fails the way an exhausted pool does: by exiting again.
    static int failingHook(int, const char *)
    {
        ++hookCalls;
        AppExit("guipool.cpp", 12, 1);
        return 0;
    }
    void SetUp() override
    {
        UnitFixture::SetUp();
        hookCalls = 0;
        hookText.clear();
    }
};

TEST_F(AppExitTest, FlagZeroLogsAndReturns)
{
    AppExit("main.cpp", 42, 0);
    EXPECT_EQ(host_debugOutput(), "AppExit file=main.cpp, line=42\r\n");
    EXPECT_FALSE(exists('a', "exitLog.txt"));
}

TEST_F(AppExitTest, FatalWithoutHookHaltsShowingTheDebugText)
{
    os_debugPrintf("Error initialising graphics library.\n");
    HostStop stop = expectStop([] { AppExit("main.cpp", 7, 1); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_EQ(stop.text, "Error initialising graphics library.\r\nAppExit file=main.cpp, line=7\r\n");
    EXPECT_EQ(readFile('a', "exitLog.txt"), stop.text);
}

TEST_F(AppExitTest, FatalWithHookEndsWithTheHooksEventCode)
{
    os_setExitHook(restartHook);
    HostStop stop = expectStop([] { AppExit("eninit.cpp", 99, 1); });
    EXPECT_EQ(stop.kind, HostStop::Exit);
    EXPECT_EQ(stop.code, 'E');
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(hookText, "AppExit file=eninit.cpp, line=99\r\n");
}

TEST_F(AppExitTest, HookThatExitsAgainDoesNotRecurse)
{
    os_setExitHook(failingHook);
    HostStop stop = expectStop([] { AppExit("eninit.cpp", 99, 1); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_EQ(hookCalls, 1);
    // The report was written before the hook could fail.
    EXPECT_NE(readFile('a', "exitLog.txt").find("AppExit file=eninit.cpp, line=99"), std::string::npos);
}

} // namespace
