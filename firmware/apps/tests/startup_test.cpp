// Tests of start-up: the banner, version.ini and main loop, running from the card, USB during
// start-up, an old OS halting, damaged files logged, runtime signals, and text widths.
#include "apps/errors.h"
#include "apps/filename.h"
#include "apps/main.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/language/la.h"

#include "platform/host/headless/unitfixture.h"

namespace {

class StartUpTest : public UnitFixture {
  protected:
    // Runs the program from its entry function with its own path as the only argument; the drive
    // of that path becomes g_strRoot. main_test returns to the test after start-up, 0 when the
    // main loop was entered, and the passes of the loop are then made by calling main_loopPass.
    // The cast is needed because argv holds non-const pointers.
    int startUp(const char *firstArgument = "a:\\korvex\\app.bin")
    {
        char *argv[] = {const_cast<char *>(firstArgument)};
        return main_test(1, argv);
    }
    // Finds the text anywhere in the collected debug output, so it says nothing about order or
    // repetition.
    bool logged(const std::string &text) const { return host_debugOutput().find(text) != std::string::npos; }
};

TEST_F(StartUpTest, LogsTheBannerWritesVersionIniAndEntersTheMainLoop)
{
    EXPECT_EQ(startUp(), 0);
    // Searched for as one string, so the four lines must follow each other directly, each ended by
    // CR LF.
    EXPECT_TRUE(logged("****************************************\r\n"
                       "*                                      *\r\n"
                       "*****  Application RDQ-71 starting ****\r\n"
                       "**** 3.60.1026 2006-02-28 11:15:15 ****\r\n"));
    EXPECT_TRUE(logged("main_test(1, a:\\korvex\\app.bin)\r\n"));
    EXPECT_TRUE(logged("Main: Entering Main Loop. osTime="));
    EXPECT_TRUE(exists('a', "version.ini"));
    EXPECT_STREQ(g_strRoot, "a:");
    EXPECT_STREQ(g_strCardRoot, "b:");
    EXPECT_EQ(main_isEngineLoading(), 1);
    EXPECT_EQ(host_depth(), 16);
    EXPECT_EQ(host_contrast(), 50);
    EXPECT_EQ(host_backlight(), 80);
}

TEST_F(StartUpTest, ProgramOnTheCardRunsFromDriveB)
{
    // The capital drive letter is deliberate input: the root is expected in lower case, "b:".
    EXPECT_EQ(startUp("B:\\korvex\\app.bin"), 0);
    EXPECT_STREQ(g_strRoot, "b:");
    EXPECT_TRUE(logged("main_test(): g_strRoot = b:\r\n"));
}

TEST_F(StartUpTest, UsbConnectionDuringStartUpEndsBeforeTheMainLoop)
{
    // The event is queued before start-up begins, so it is already waiting when the program first
    // looks for input. The result 1 and the two absent log lines show that start-up gave up before
    // the GUI was ready.
    host_pushEvent(KEY_USB_CONNECT, 0);
    EXPECT_EQ(startUp(), 1);
    EXPECT_FALSE(logged("Main: Entering Main Loop"));
    EXPECT_FALSE(logged("GUI initialised."));
}

TEST_F(StartUpTest, OldOperatingSystemHalts)
{
    host_setOsVersion(0, 3, 15, 0);
    // A halt does not return to its caller normally, so the call is wrapped in expectStop, which
    // hands back the kind and text of the stop.
    HostStop stop = expectStop([&] { startUp(); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_EQ(stop.text, "Please upgrade the software in this Wyv");
}

TEST_F(StartUpTest, DamagedFilesOnTheUnitAreLoggedAndStartUpGoesOn)
{
    writeFile('a', "startup.wav", "RIFF not really a wave file");
    // The length is given because the second byte is zero; without it the string would end after
    // the first byte.
    writeFile('a', "korvex/sound/default.dat", std::string("\x05\x00", 2) + "short");
    writeFile('b', "replay.gps", std::string(5000, '\xff'));
    writeFile('a', "version.ini", std::string(3000, 'v'));
    writeFile('a', "config.ini", "[Display\nBrightness=\xff\xfe[[[=\n\0\0[Guide]\nLevel=99999999999\n");
    writeFile('a', "korvex/strings/strings.ini",
              "[x]\nStrings=,,,\xff,../../etc/passwd," + std::string(300, 'n') + "\n");
    EXPECT_EQ(startUp(), 0);
    EXPECT_TRUE(logged("error reading data header"));
    EXPECT_TRUE(logged("voiceLoaded == false"));
    EXPECT_EQ(la_getLanguage(), LA_US_ENGLISH); // no voice names another language
    EXPECT_TRUE(logged("Main: Entering Main Loop"));
    EXPECT_EQ(os_getFileName(0, "string:"), nullptr);
    EXPECT_TRUE(logged("not found. Ignoring."));

    uint32_t lastKeyTime = 0;
    int exitValue = 0;
    // 39 passes of 500 ms, 19.5 seconds of unit time, must each return 0, meaning go on.
    // lastKeyTime is kept outside the loop because the passes share it.
    for (uint32_t t = 1; t < 40; ++t) {
        host_advanceMs(500);
        ASSERT_EQ(main_loopPass(&lastKeyTime, &exitValue), 0);
    }
    // The request takes effect in the next pass, which returns 1 and passes the requested value
    // out through exitValue.
    main_requestExit(3);
    EXPECT_EQ(main_loopPass(&lastKeyTime, &exitValue), 1);
    EXPECT_EQ(exitValue, 3);
}

} // namespace

namespace {

class SignalTest : public UnitFixture {};

TEST_F(SignalTest, RuntimeSignalIsLoggedAndEndsTheProgram)
{
    struct Case {
        int signal;
        const char *line;
    } cases[] = {
        {1, "Signal 1 (ABORT), type = 4\r"},
        {7, "Signal 7 (STACK OVERFLOW), type 4\r"},
        {4, "Signal 4 (UNKNOWN), type 4\r"},
    };
    for (const Case &c : cases) {
        // Cleared for each signal, so that position 0 below means the first output of this signal,
        // and a line from the case before cannot satisfy the search.
        host_clearDebugOutput();
        HostStop stop = expectStop([&] { __rt_raise(c.signal, 4); });
        EXPECT_EQ(stop.kind, HostStop::Halt);
        EXPECT_EQ(host_debugOutput().find("SIGNAL (__rt_raise called)\r"), 0u);
        EXPECT_NE(host_debugOutput().find(c.line), std::string::npos) << c.signal;
    }
}

} // namespace

namespace {

TEST(TextWidth, SumsAdvancesAndThirdsTripleWidthFonts)
{
    // Everything starts zeroed, so a character without an assigned glyph, such as 'z', has a null
    // entry. The two bitmaps differ only in the '#' that ends the second name, and that alone
    // turns "ab" from 7 + 5 = 12 into 12 / 3 = 4.
    GraphBitmap plain = {}, triple = {};
    std::snprintf(plain.name, sizeof plain.name, "tahoma10__a");
    std::snprintf(triple.name, sizeof triple.name, "tahoma10__a#");
    GraphGlyph a = {}, b = {};
    a.advanceX = 7;
    b.advanceX = 5;
    GraphFont font = {};
    font.glyphs['a'] = &a;
    font.glyphs['b'] = &b;
    struct Case {
        const GraphBitmap *aBitmap;
        const char *text;
        uint16_t width;
    } cases[] = {
        {&plain, "", 0},  {&plain, "ab", 12}, {&plain, "abz", 12}, // no glyph, no advance
        {&triple, "", 0}, {&triple, "ab", 4}, {&triple, "aab", 7}, // 19 / 3 rounded up
    };
    for (const Case &c : cases) {
        // Only the glyph of 'a' is given a bitmap; that of 'b' stays null throughout.
        a.bitmap = const_cast<GraphBitmap *>(c.aBitmap);
        EXPECT_EQ(main_getTextWidth(c.text, &font), c.width) << c.text;
    }
}

} // namespace
