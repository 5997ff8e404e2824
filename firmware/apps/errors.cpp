// The report of a fatal assertion: the red (or orange) error screen and the optional capture.
#include "apps/errors.h"

#include "apps/inifile.h"
#include "apps/main.h"
#include "apps/rootwin.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "platform/fwreset.h"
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

// What differs between the two screens. Text rows are 15 pixels apart and y falls from 0 at the
// top, so a band down to -44 holds three rows and one down to -59 has a fourth for the message.
struct Report {
    const char *title;
    int titleX;
    int bandBottom;
    Rgb band;
    const char *capturePattern;
};

const Report kAssertReport = {"ASSERT FAILURE :", 100, -44, kRed, "b:\\captures\\asscap%02x.bmp"};
const Report kErrorReport = {"Application Error", 10, -59, kOrange, "b:\\captures\\errcap%02x.bmp"};

int pixel(Rgb c) {
    return graph_rgbToPixel(c.r, c.g, c.b);
}

void drawReport(const Report &report, const char *sourceFile, int line, const char *expression,
                const char *message) {
    GraphContext context;
    graph_getContext(&context);
    if (context.pixels == nullptr) return; // the screen is not bound yet: the log must do
    // Without Tahoma the first font of the table is used, if there is one.
    if (!graph_selectFont(&context, "Tahoma", 10, 0, 0)) {
        GraphFont *const *fonts = graph_getFontTable();
        if (fonts != nullptr && fonts[0] != nullptr) graph_setFont(&context, fonts[0]);
    }
    graph_setContext(&context);
    // The clip is set to the whole 320 x 240 screen, as one left over from interrupted drawing
    // could hide the report.
    const Rect screen = {0, -239, 319, 0};
    graph_setClipRect(&screen);
    const Rect band = {0, report.bandBottom, 319, 0};
    graph_fillRect(&band, pixel(report.band));

    size_t length = std::strlen(sourceFile);
    // Keeps the end of a long path, where the file name is: of 52 characters the first 12 are
    // dropped.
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
        // Takes the first unused name of 256, so earlier captures are kept: with 00 and 01 present
        // the picture goes to 02, and once ff is taken too nothing is captured.
        for (int n = 0; n < 256; ++n) {
            std::snprintf(path, sizeof path, report.capturePattern, n);
            if (os_getFileSize(path) != -1) continue;
            rootwin_captureScreen(path);
            break;
        }
    }
    inifile_close();
}

// The assertion hook: a plain assertion has no message (NULL), an error has one.
void report(const char *sourceFile, int line, const char *expression, const char *message) {
    // Only NULL selects the red screen; an empty message counts as an error and gets the orange
    // band without a message row.
    const Report &kind = message == nullptr ? kAssertReport : kErrorReport;
    drawReport(kind, sourceFile, line, expression, message);
    // The display is updated before the capture starts, so the report can be seen even if the file
    // work does not finish.
    os_updateDisplay();
    captureScreen(kind);
}

} // namespace

void errors_installReport() {
    errors_setReportHook(report);
}
FW_RESET(errors_installReport, FWRESET_APPS);
