// Opens every window of the catalogue on the headless unit and writes one PNG per window, so
// people can look at all screens at once. Also writes a screen capture beside a PNG of the
// same frame buffer, for the capture check (check_capture.py).
//
//   kx_screenshots DRIVE_A DRIVE_B OUT_DIR
#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/msgdlg.h"
#include "apps/rootwin.h"
#include "apps/splashwin.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guidef/resids.h"
#include "platform/host/headless/hostunit.h"

#include <cstdio>
#include <cstring>
#include <string>

static int quietProc(GuiWindow *, int32_t message, int32_t, int32_t)
{
    // Windows of later screens have no procedure yet: they only show.
    return message == WM_GUI_KEY || message == WM_GUI_NOTIFY;
}

static void runFor(uint64_t ms)
{
    uint32_t lastKey = 0;
    int exitValue = 0;
    uint64_t until = host_elapsedMs() + ms;
    while (host_elapsedMs() < until)
        if (main_loopPass(&lastKey, &exitValue)) return;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kx_screenshots DRIVE_A DRIVE_B OUT_DIR\n");
        return 2;
    }
    std::string out = argv[3];
    host_reset();
    host_setDrive('a', argv[1]);
    host_setDrive('b', argv[2]);
    host_setAutoAdvanceMs(1);
    host_setTimeLimitMs(10000000);
    char argument[] = "a:\\korvex\\app.bin";
    char *args[] = {argument};
    try {
        if (main_test(1, args) != 0) return 1;
        runFor(100);
        // The screens the start-up sequence shows itself.
        host_saveScreenPng(out + "/startup_box.png");
        // Every start-up window (language, legal notice, boxes) is answered until the main menu.
        for (int n = 0; n < 10 && guiex_getModalWindow() != nullptr &&
                        resource_getWindowId(guiex_getModalWindow()) != IDW_MAINMENU_;
             n++) {
            bool box = resource_getWindowId(guiex_getModalWindow()) == IDW_MESSAGE_WINDOW;
            guiex_endModal(guiex_getModalWindow(), box ? GUI_IDBUTTON2 : GUI_IDOK);
            runFor(20);
        }
        host_saveScreenPng(out + "/main_menu.png");

        // The capture check: the BMP the unit writes and the frame buffer it came from.
        rootwin_captureScreen("a:\\capture_check.bmp");
        host_saveScreenPng(out + "/capture_check.png");

        ResourceEntry *t = guidef_resourceTable();
        int shots = 0;
        for (int i = 1; i < guidef_resourceCount; i++) {
            if (t[i].id != i || std::strncmp(t[i].name, "IDW_", 4) != 0) continue;
            if (i == IDW_ROOTWINDOW || i == IDW_MAINMENU_ || GET_WINDOW(i) != nullptr) continue;
            GuiWindow *w = i == IDW_MESSAGE_WINDOW
                               ? msgdlg_show(MSGDLG_WARNING, 0, "Your device is getting hot.", "Cancel", "OK")
                               : guiex_createWindow(i, quietProc);
            if (w == nullptr) continue;
            gui_showWindow(w, 1);
            // Small windows are placed by their screens; here they sit in the middle.
            int width = w->clientRect.right - w->clientRect.left + 1;
            int height = w->clientRect.top - w->clientRect.bottom + 1;
            if (width < 320 || height < 240) gui_moveWindow(w, (320 - width) / 2 - w->clientRect.left, -((240 - height) / 2) - w->clientRect.top);
            if (i == IDW_SPLASHWIN) splash_setProgress(w, 2); // half-way through loading
            gui_redrawRect(gui_backgroundWindow, &gui_screenRect);
            host_saveScreenPng(out + "/" + t[i].name + ".png");
            guiex_destroyWindow(w);
            if (i == IDW_MESSAGE_WINDOW) msgdlg_reset();
            shots++;
        }
        std::printf("%d windows written to %s\n", shots, out.c_str());
    } catch (const HostStop &stop) {
        std::fprintf(stderr, "the unit stopped: %s\n", stop.text.c_str());
        return 1;
    }
    return 0;
}
