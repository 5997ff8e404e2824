// The simulated unit in a desktop window: real time, the screen scaled and dimmed by the
// backlight, PC keys as the unit's keys (key-up is the release, the host's auto-repeat is
// ignored), sound through the audio device, and a screenshot key. Everything runs on the
// firmware's thread inside its system calls.
#pragma once

#include <string>

struct HostSdlOptions {
    int scale = 2;                 // 2 or 3
    std::string screenshotFolder;  // where F9 saves PNG screenshots (the simulator's --shots)
    int firstShot = 0;             // number of the first F9 screenshot of this run
    void (*pollExtra)() = nullptr; // called with every pump (the GPS port of the simulator)
    // Checks without a display: SDL's offscreen or dummy video driver is accepted, the unit's
    // clock advances by stepMs per main-loop pass as on the headless runner, and no audio device
    // is opened.
    bool hidden = false;
    uint32_t stepMs = 5;
};

// Opens the window and the audio device and installs the front end. Returns false, after
// saying so on stderr, when there is no display: the unit then runs headless in real time.
bool hostsdl_start(const HostSdlOptions &options);
// Writes what the window shows now as a PNG file (tests of the window under a virtual display).
bool hostsdl_saveWindow(const std::string &path);
// A halted unit stays on its last screen (the red assertion screen) until the window is
// closed, as the unit stays on it until it is switched off.
void hostsdl_waitForClose();
// How many of the unit's pixels the window shows otherwise than the unit's screen memory now
// (scaled and dimmed by the backlight as presented); -1 without a window or when it cannot be read.
int hostsdl_windowDifference();
void hostsdl_stop();
