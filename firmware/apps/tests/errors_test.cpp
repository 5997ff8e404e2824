/*
 * Drives the assertion handlers until they stop the headless host, then checks what they leave
 * behind: pixels in the 320 by 240 frame buffer of 16-bit colours, report files on drive a, debug
 * output and a numbered bitmap on drive b. The fixture installs the report and builds the graphics
 * before each test, and unbinds the screen afterwards. A test that asserts twice calls
 * errors_reset in between.
 */
#include "apps/errors.h"

#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "guidef/builtinfonts.h"
#include "platform/host/headless/unitfixture.h"

namespace {

class ErrorsTest : public UnitFixture {
  protected:
    void SetUp() override {
        UnitFixture::SetUp();
        errors_installReport(); // as start-up does
        os_setScreenDepth(16);
        graph_setFontTable(fonts_builtinTable());
        graph_reinit();
    }
    void TearDown() override {
        // Unbind the screen for the modules tested after us.
        GraphContext none = {};
        graph_setContext(&none);
        UnitFixture::TearDown();
    }
    // Both end rows are included, so 0 to 14 covers 15 full rows.
    static int count(uint16_t colour, int fromRow, int toRow) {
        int n = 0;
        for (int row = fromRow; row <= toRow; ++row)
            for (int x = 0; x < 320; ++x)
                n += pixelAt(x, row) == colour;
        return n;
    }
    static uint16_t pixelAt(int x, int row) {
        // Two bytes a pixel, low byte first, in rows of 320: (300, 44) is at 2 * (44 * 320 + 300)
        // = 28760.
        const uint8_t *p = host_frameBuffer() + 2 * (row * 320 + x);
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
};

TEST_F(ErrorsTest, AssertionPaintsItsBandWritesTheReportAndStops) {
    uint32_t flushes = host_flushCount();
    HostStop stop = expectStop([] { errors_assertFailed("src/gui/x.cpp", 12, "a == b"); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_GT(host_flushCount(), flushes);
    EXPECT_EQ(pixelAt(5, 0), 0xF800);
    EXPECT_GT(count(0xFFE0, 0, 14), 50);  // the yellow title
    EXPECT_GT(count(0xFFFF, 15, 29), 50); // the white source file
    EXPECT_EQ(pixelAt(300, 44), 0xF800);
    // The band is 45 rows high, 0 to 44, and the row below it is still black.
    EXPECT_EQ(pixelAt(300, 45), 0);
    EXPECT_EQ(readFile('a', "app_asrt.txt").find("ASSERT(a == b) in line 12, src/gui/x.cpp\r\n"),
              0u);
}

TEST_F(ErrorsTest, AssertionWithMessageUsesTheErrorScreenAndReport) {
    expectStop(
        [] { errors_assertFailedMsg("y.cpp", 7, "(i>=1024)", "Critical System Stack Error"); });
    EXPECT_EQ(pixelAt(319, 59), graph_rgbToPixel(0xFF, 0x7F, 0x00));
    EXPECT_EQ(pixelAt(319, 60), 0);
    EXPECT_EQ(readFile('a', "app_err.txt")
                  .find("ASSERT((i>=1024)) in line 7, y.cpp - Critical System Stack Error\r\n"),
              0u);
    // Emptied so that the second report has to start at offset 0.
    host_clearDebugOutput();
    errors_reset();
    expectStop([] { errors_assertFailedMsg("y.cpp", 8, "p", nullptr); });
    EXPECT_EQ(host_debugOutput().find("ASSERT(p) in line 8, y.cpp - UNKNOWN\r\n"), 0u);
}

TEST_F(ErrorsTest, CaptureAssertsSavesTheScreenUnderTheFirstFreeNumber) {
    writeFile('b', "captures/capture.ini", "[Screen Capture]\r\nCaptureAsserts=1\r\n");
    writeFile('b', "captures/asscap00.bmp", "old");
    writeFile('b', "captures/asscap01.bmp", "old");
    expectStop([] { errors_assertFailed("x.cpp", 3, "ok"); });
    std::string bmp = readFile('b', "captures/asscap02.bmp");
    // 66 bytes come before the pixels, then 240 rows of 640 bytes, two for each of 320 pixels:
    // 153666 in all.
    ASSERT_EQ(bmp.size(), 66u + 640u * 240u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The bottom row comes first; the top rows hold the red band.
    EXPECT_EQ(static_cast<uint8_t>(bmp[66 + 239 * 640 + 1]), 0xF8);
    EXPECT_FALSE(exists('b', "captures/asscap03.bmp"));

    // With 00 to 02 taken, 03 is the next free number, so its absence shows that no capture was
    // made.
    writeFile('b', "captures/capture.ini", "[Screen Capture]\r\nCaptureAsserts=0\r\n");
    errors_reset();
    expectStop([] { errors_assertFailed("x.cpp", 4, "ok"); });
    EXPECT_FALSE(exists('b', "captures/asscap03.bmp"));
}

TEST_F(ErrorsTest, AssertionBeforeTheScreenIsBoundOnlyReports) {
    GraphContext none = {};
    graph_setContext(&none);
    // A copy of the whole frame, since a single painted pixel would break the rule tested here.
    std::vector<uint8_t> before(host_frameBuffer(), host_frameBuffer() + 320 * 240 * 2);
    expectStop([] { errors_assertFailed("z.cpp", 1, "early"); });
    EXPECT_TRUE(std::equal(before.begin(), before.end(), host_frameBuffer()));
    EXPECT_NE(readFile('a', "app_asrt.txt").find("ASSERT(early)"), std::string::npos);
}

} // namespace
