// The simulator: runs the firmware on the simulated unit in a desktop window, with options for
// the drives, scale, GPS from a file, serial device or pseudo-terminal, key scripts and run time.
// The simulator: the firmware on the simulated unit in a desktop window.
#include "gpsport.h"
#include "script.h"
#include "shots.h"
#include "windowcheck.h"

#include "platform/host/headless/hostunit.h"
#include "platform/host/sdl/hostsdl.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char *kUsage =
    "usage: kx_sim [--drive-a DIR] [--drive-b DIR] [options]\n"
    "  --drive-a DIR, --drive-b DIR  internal storage and memory card (default: the demo unit)\n"
    "  --scale 2|3          window scale (2)\n"
    "  --gps-file FILE      NMEA file paced in real time (one receiver second per cycle)\n"
    "  --gps-tty DEVICE     GPS receiver on a serial device; --baud N (4800), 8N1\n"
    "  --gps-pty            a pseudo-terminal for a GPS tool; its name is printed\n"
    "  --keys FILE          key script (as kx_headless)\n"
    "  --run-ms N           ends after N ms\n"
    "  --window-shot FILE   writes what the window shows at the end as PNG\n"
    "  --shots DIR          folder of the F9 screenshots (default: the build folder)\n"
    "  --map-cache-mb N     size of the map-cache region the unit hands out (16)\n"
    "  --quiet              does not echo the debug text\n"
    "  --window-check       without a display (SDL_VIDEODRIVER=offscreen) and in unit time (--step-ms N\n"
    "                       per main-loop pass, 5): after each step of the --keys scripts the window\n"
    "                       has to show the unit's screen memory; exit code 1 when it does not\n"
    "Keys: digits and arrows keypad, Enter, Esc cancel, O options, S simulation (short press);\n"
    "M menu (short press; held: power off), PgUp/PgDn volume (short press: repeat the prompt;\n"
    "held: the volume window), +/- zoom (short press: zoom; held: the brightness window);\n"
    "F5/F6 card inserted/removed, F12 USB connect, F9 screenshot.\n";

constexpr int kHalted = 3; // script_runFirmware: the unit halted

// The GPS port, and the script lines that are not keys (state, shot, destination, tap, ...).
void pollScripts()
{
    // The port is served first, so GPS bytes already waiting reach the unit before this pump's
    // script lines run.
    gpsport_poll();
    script_poll();
}

void pollChecked()
{
    // The scripts run before the comparison, so the check looks at the window after this pump's
    // script lines have been handled.
    pollScripts();
    windowcheck_poll();
}

// Prints the message and the whole usage text, and returns the exit code for main to pass on: 64,
// apart from the 0, 1 and 3 a run can end with.
int fail(const std::string &message) {
    std::fprintf(stderr, "kx_sim: %s\n%s", message.c_str(), kUsage);
    return 64;
}

} // namespace

int main(int argc, char **argv) {
    std::string driveA = KX_DEMO_UNIT_DIR "/a", driveB = KX_DEMO_UNIT_DIR "/b";
    std::string gpsFile, gpsTty, windowShot;
    int baud = 4800;
    bool gpsPty = false, quiet = false, timed = false, windowCheck = false;
    std::vector<std::string> keyFiles;
    HostSdlOptions options;
    options.screenshotFolder = KX_BUILD_DIR; // never into the source tree
    // The reset has to come before the options are read, because --run-ms, --map-cache-mb and
    // --keys hand their values on from inside the loop.
    host_reset();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // At the end of the line it gives "", which atoi turns into 0: a trailing --baud leaves 0,
        // and gpsport_openTty refuses that.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        std::string error;
        if (arg == "--drive-a")
            driveA = value();
        else if (arg == "--drive-b")
            driveB = value();
        else if (arg == "--scale")
            options.scale = std::atoi(value().c_str());
        else if (arg == "--gps-file")
            gpsFile = value();
        else if (arg == "--gps-tty")
            gpsTty = value();
        else if (arg == "--baud")
            baud = std::atoi(value().c_str());
        else if (arg == "--gps-pty")
            gpsPty = true;
        else if (arg == "--keys") {
            // The name is kept besides being given to the script, since the window check reads the
            // same files again for their step times.
            keyFiles.push_back(value());
            error = script_addKeyFile(keyFiles.back());
        }
        else if (arg == "--window-check")
            windowCheck = true;
        else if (arg == "--step-ms")
            options.stepMs = static_cast<uint32_t>(std::atoi(value().c_str()));
        else if (arg == "--run-ms") {
            // The limit itself is the host's; timed only remembers that there is one, for the
            // --window-check precondition and for not waiting at the end.
            host_setTimeLimitMs(std::strtoull(value().c_str(), nullptr, 10));
            timed = true;
        }
        else if (arg == "--window-shot")
            windowShot = value();
        else if (arg == "--shots")
            options.screenshotFolder = value();
        else if (arg == "--map-cache-mb")
            host_setMapCacheSize(static_cast<uint32_t>(std::atoi(value().c_str())) << 20);
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--help" || arg == "-h")
            return std::printf("%s", kUsage), 0;
        else
            error = "unknown option " + arg;
        if (!error.empty()) return fail(error);
    }
    // Checked here because shots_nextNumber gives 0 for a folder it cannot read, just as for an
    // empty one.
    if (!std::filesystem::is_directory(options.screenshotFolder))
        return fail("no folder " + options.screenshotFolder + " for screenshots");
    options.firstShot = shots_nextNumber(options.screenshotFolder); // never over an earlier run's shots
    if (!gpsFile.empty() && !script_feedGpsFile(gpsFile, 0, 0))
        return fail("cannot read " + gpsFile);
    std::string error;
    if (!gpsTty.empty()) error = gpsport_openTty(gpsTty, baud);
    if (gpsPty) {
        std::string name;
        error = gpsport_openPty(name);
        // The system picks the name, so it has to be printed for the GPS tool to be pointed at it.
        if (error.empty()) std::printf("kx_sim: GPS pseudo-terminal %s\n", name.c_str());
    }
    if (!error.empty()) return fail(error);
    if (windowCheck) {
        // The steps come from the key scripts, and the time limit makes the run end by itself, as
        // nobody can close a hidden window.
        if (keyFiles.empty() || !timed) return fail("--window-check needs --keys and --run-ms");
        for (const std::string &file : keyFiles) windowcheck_addSteps(file);
        options.hidden = true;
    }

    host_setDrive('a', driveA);
    host_setDrive('b', driveB);
    if (!quiet) host_setDebugEcho(stdout);
    options.pollExtra = windowCheck ? pollChecked : pollScripts;
    // Without a window an ordinary run carries on; only the window check cannot do its work and
    // gives up.
    if (!hostsdl_start(options) && windowCheck) return fail("no window to check");

    int code = script_runFirmware("kx_sim");
    // windowcheck_finish returns the number of failed steps; any number but 0 becomes exit code 1,
    // replacing even the code of a halted unit.
    if (windowCheck && windowcheck_finish() != 0) code = 1; // whatever else ended the run
    // After a halt the last picture stays up until the user closes the window, but a run with
    // --run-ms has to end unattended.
    if (code == kHalted && !timed) hostsdl_waitForClose();
    // Saved before hostsdl_stop, while the window still exists. A failure is only reported and
    // leaves the exit code as it is.
    if (!windowShot.empty() && !hostsdl_saveWindow(windowShot))
        std::fprintf(stderr, "kx_sim: no window to save\n");
    hostsdl_stop();
    return code;
}
