// Fatal assertions: log, red error screen, optional capture, report file, stop.
#include "apps/errors.h"

#include "apps/inifile.h"
#include "apps/main.h"
#include "apps/standins.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// GUI palette entries the report screens use.
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kRed = {0xFF, 0x00, 0x00};    // palette 1
constexpr Rgb kYellow = {0xFF, 0xFF, 0x00}; // palette 3
constexpr Rgb kWhite = {0xFF, 0xFF, 0xFF};  // palette 7
constexpr Rgb kOrange = {0xFF, 0x7F, 0x00}; // palette 11
constexpr int kFileShown = 40;              // characters of the source path on the screen

struct Report {
    const char *title;
    int titleX;
    int bandBottom;
    Rgb band;
    const char *logFormat; // with or without the message
    const char *capturePattern;
    const char *reportFile;
};

const Report kAssertReport = {"ASSERT FAILURE :",
                              100,
                              -44,
                              kRed,
                              "ASSERT(%s) in line %d, %s\n",
                              "b:\\captures\\asscap%02x.bmp",
                              "app_asrt.txt"};
const Report kErrorReport = {"Application Error",
                             10,
                             -59,
                             kOrange,
                             "ASSERT(%s) in line %d, %s - %s\n",
                             "b:\\captures\\errcap%02x.bmp",
                             "app_err.txt"};

bool s_reporting;

int pixel(Rgb c) {
    return graph_rgbToPixel(c.r, c.g, c.b);
}

void drawReport(const Report &report, const char *sourceFile, int line, const char *expression,
                const char *message) {
    GraphContext context;
    graph_getContext(&context);
    if (context.pixels == nullptr) return; // the screen is not bound yet: the log must do
    if (!graph_selectFont(&context, "Tahoma", 10, 0, 0)) {
        GraphFont *const *fonts = graph_getFontTable();
        if (fonts != nullptr && fonts[0] != nullptr) graph_setFont(&context, fonts[0]);
    }
    graph_setContext(&context);
    const Rect screen = {0, -239, 319, 0};
    graph_setClipRect(&screen);
    const Rect band = {0, report.bandBottom, 319, 0};
    graph_fillRect(&band, pixel(report.band));

    size_t length = std::strlen(sourceFile);
    const char *shownFile = length > kFileShown ? sourceFile + length - kFileShown : sourceFile;
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    graph_drawText(report.title, report.titleX, 0, pixel(kYellow));
    graph_drawText(shownFile, 10, -15, pixel(kWhite));
    graph_drawText("LINE:", 10, -30, pixel(kYellow));
    graph_drawText(number, 40, -30, pixel(kWhite));
    graph_drawText("TEST: ", 80, -30, pixel(kYellow));
    graph_drawText(expression, 120, -30, pixel(kWhite));
    if (message != nullptr && message[0] != '\0') graph_drawText(message, 10, -45, pixel(kYellow));
}

void captureScreen(const Report &report) {
    inifile_setFileName("b:\\captures\\capture.ini");
    if (!inifile_open(0)) return;
    int32_t capture = 0;
    if (inifile_readInt("Screen Capture", "CaptureAsserts", &capture) && capture != 0) {
        char path[MAX_PATH];
        for (int n = 0; n < 256; ++n) {
            std::snprintf(path, sizeof path, report.capturePattern, n);
            if (os_getFileSize(path) != -1) continue;
            rootwin_captureScreen(path);
            break;
        }
    }
    inifile_close();
}

[[noreturn]] void failed(const Report &report, const char *sourceFile, int line,
                         const char *expression, const char *message) {
    if (&report == &kAssertReport)
        os_debugPrintf(report.logFormat, expression, line, sourceFile);
    else
        os_debugPrintf(report.logFormat, expression, line, sourceFile,
                       message ? message : "UNKNOWN");
    // An assertion inside the report (drawing, capture) must not start the report again.
    if (!s_reporting) {
        s_reporting = true;
        drawReport(report, sourceFile, line, expression, message);
        os_updateDisplay();
        captureScreen(report);
    }
    os_dumpDebugLog(report.reportFile);
    // The unit stays on the red screen until it is switched off.
    os_halt(os_debugText());
}

} // namespace

void errors_assertFailed(const char *sourceFile, int line, const char *expression) {
    failed(kAssertReport, sourceFile, line, expression, nullptr);
}

void errors_assertFailedMsg(const char *sourceFile, int line, const char *expression,
                            const char *message) {
    failed(kErrorReport, sourceFile, line, expression, message);
}

void errors_reset() {
    s_reporting = false;
}

void __rt_raise(int signal, int type) {
    static const char *const kSignalNames[] = {nullptr,
                                               "ABORT",
                                               "ARITHMETIC EXCEPTION",
                                               "ILLEGAL INTRUCTION",
                                               nullptr,
                                               "BAD MEMORY ACCESS",
                                               "TERMINATION REQUEST",
                                               "STACK OVERFLOW",
                                               "RUN TIME REDIRECTION ERROR",
                                               "RUN TIME MEMORY ERROR"};
    os_debugPrintf("SIGNAL (__rt_raise called)\r\n");
    const char *name = signal >= 0 && signal <= 9 ? kSignalNames[signal] : nullptr;
    if (signal == 1)
        os_debugPrintf("Signal %d (ABORT), type = %d\r\n", signal, type);
    else
        os_debugPrintf("Signal %d (%s), type %d\r\n", signal, name ? name : "UNKNOWN", type);
    AppExit(__FILE__, __LINE__, 1);
}
