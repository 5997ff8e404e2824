// A simulated unit with the application frame: start-up through main_test, then main loop
// passes with the clock moving one millisecond per system call.
#pragma once

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/menus.h"
#include "apps/msgdlg.h"
#include "apps/rootwin.h"
#include "apps/splashwin.h"
#include "guicore/cyclemem.h"
#include "guicore/guifocus.h"
#include "guicore/guimem.h"
#include "guidef/resids.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <string>

class ScreenFixture : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        host_setAutoAdvanceMs(1);
        host_setTimeLimitMs(600000);
    }

    // Starts the unit with the given config.ini; 0 when the main loop is entered.
    int start(const std::string &config)
    {
        writeFile('a', "config.ini", config);
        char argument[] = "a:\\korvex\\app.bin";
        char *argv[] = {argument};
        return main_test(1, argv);
    }

    // Main loop passes until the clock reaches ms; the exit value, or -1 while running.
    int runUntil(uint64_t ms)
    {
        int exitValue = 0;
        while (host_elapsedMs() < ms)
            if (main_loopPass(&lastKeyTime, &exitValue)) return exitValue;
        return -1;
    }
    int runFor(uint64_t ms) { return runUntil(host_elapsedMs() + ms); }

    void press(int key) { host_press(static_cast<uint8_t>(key), host_elapsedMs() + 1); }
    void release(int key) { host_release(static_cast<uint8_t>(key), host_elapsedMs() + 1); }
    // A short press: down, then up 100 ms later, and the passes between.
    void tap(int key)
    {
        press(key);
        runFor(100);
        release(key);
        runFor(100);
    }

    int modalId() { return resource_getWindowId(guiex_getModalWindow()); }
    // A quiet start (kQuietStart) through the legal notice to the main menu; true when there.
    bool startAtMainMenu();
    bool logged(const std::string &text) const { return host_debugOutput().find(text) != std::string::npos; }
    size_t loggedAt(const std::string &text) const { return host_debugOutput().find(text); }

    uint32_t lastKeyTime = 0;
};

// Preferences for a start-up that asks nothing: straight from the splash to the legal notice.
inline const char *kQuietStart = "[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n"
                                 "[User]\r\nTutorial=0\r\n";

inline bool ScreenFixture::startAtMainMenu()
{
    if (start(kQuietStart) != 0) return false;
    runFor(50);
    guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2); // the legal notice
    runFor(20);
    return modalId() == IDW_MAINMENU_;
}
