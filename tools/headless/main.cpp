// The headless runner: the firmware on the simulated unit without a window, driven by a key
// script and an NMEA file, for scenarios and smoke tests. Exits with the firmware's exit code.
#include "randomrun.h"
#include "script.h"
#include "statedump.h"

#include "apps/mapscan.h"
#include "platform/fwreset.h"
#include "platform/host/headless/hostunit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed by --help on stdout and by fail on stderr after its message. The option names are
// matched by hand in runUnit, and --serve and --log in main and serve, so a change to an option
// has to be made in both places.
const char *kUsage =
    "usage: kx_headless --drive-a DIR --drive-b DIR [options]\n"
    "  --keys FILE       key script: lines \"<ms> <press|release|hold|event> <key> [<ms>]\"\n"
    "                    press: the key goes down and stays down until its release;\n"
    "                    hold: down, and up again after <ms> (100: a short press)\n"
    "  --key ENTRY       one key script entry, e.g. --key \"2000 hold 2 1200\"\n"
    "                    \"<ms> state FILE\": the screen state written to FILE;\n"
    "                    \"<ms> shot FILE\": the screen written to FILE as PNG;\n"
    "                    \"<ms> destination LON,LAT\": the map screen plans a route there\n"
    "  --gps FILE        NMEA file fed to the GPS port, one line every --gps-line-ms (200)\n"
    "  --run-ms N        unit time after which the run stops (10000); exit code 0\n"
    "  --step-ms N       unit time of one main-loop pass (5)\n"
    "  --jitter-ms N     each pass takes 0..N ms more, drawn from --seed (1): uneven passes\n"
    "  --paced-sound     the sound plays at its own rate in unit time, so the firmware waits\n"
    "                    for a prompt still playing (with --jitter-ms: the window's pacing)\n"
    "  --frames DIR      writes every displayed frame as DIR/frame-NNNNN.png (DIR must exist)\n"
    "  --frame-texts F   writes into F, at every displayed frame, \"frame N\" and the unit time,\n"
    "                    the focus and the texts of the shown controls as the state dump does\n"
    "  --depth 8|16      runs the screen at this depth whatever the firmware sets\n"
    "  --screenshot FILE writes the last frame as PNG at the end\n"
    "  --no-card         starts with the memory card removed\n"
    "  --map-cache-mb N     size of the map-cache region the unit hands out (16)\n"
    "  --quiet           does not echo the debug text to stdout\n"
    "  --list-maps       at the end prints the map files the unit loads, one a line:\n"
    "                    \"<road|poly|poi|arc|topo> <folder><name>\"\n"
    "  --random SEED     random keys from 12 s to --run-ms: presses, holds up to 3 s and\n"
    "                    card pulls (--card-pulls PERCENT of the events, 1); the same seed\n"
    "                    gives the same keys\n"
    "  --print-keys      prints the key script of --random and ends (to replay or edit it)\n"
    "  --states DIR      a state dump every 30 s of the random run into DIR\n"
    "  --receiver        a receiver standing in Monte-Carlo, one fix a second\n"
    "  --focus-gap-ms N  reports every stretch longer than N ms without a focused window\n"
    "Exit code: the firmware's; 0 at the time limit; 3 when the unit halted; 5 when the\n"
    "focus was missing longer than --focus-gap-ms.\n"
    "kx_headless --serve: runs one after the other, each from power-on: the arguments of a\n"
    "run one a line on stdin, an empty line ends them; \"--log FILE\" among them sends the\n"
    "run's output to FILE; the exit code of each run is written to stdout, a line each.\n";

// These four outlive a run. In serve mode powerOn puts them back, so anything added here has to be
// cleared there too.
std::string s_framesDir;
std::FILE *s_frameTexts;
unsigned s_frameNumber;
bool s_soundDropped;

// The text block and the PNG of a frame carry the same number, which lets the two outputs be
// matched. The number goes up even when neither output is on.
void saveFrame(const uint8_t *pixels, int depth) {
    if (s_frameTexts != nullptr) {
        std::fprintf(s_frameTexts, "frame %u\n", s_frameNumber);
        statedump_writeShownTexts(s_frameTexts);
    }
    if (!s_framesDir.empty()) {
        char name[32];
        // Five digits are a minimum width: the largest 32-bit number has ten, which makes 21
        // characters and still fits the buffer.
        std::snprintf(name, sizeof name, "/frame-%05u.png", s_frameNumber);
        host_savePng(s_framesDir + name, pixels, depth);
    }
    s_frameNumber++;
}

void pump()
{
    script_poll();
    randomrun_poll();
    // Once no entry will write the sound out, the unit stops keeping it (it grows with every prompt).
    if (!s_soundDropped && !script_soundPending()) {
        // Keeping is switched off before the stored sound is dropped, so no new sound gathers
        // behind it. The flag makes this happen once a run.
        host_setSoundKept(false);
        host_dropKeptSound();
        s_soundDropped = true;
    }
}

// The host is given a pointer to this table, so it has static lifetime. The entries are positional
// and must follow the member order of HostFrontEnd; the null ones are hooks the runner does not
// use.
const HostFrontEnd kFrontEnd = {nullptr, pump, saveFrame, nullptr};

// The enabled entries of the map scan's tables: what the engine was handed to load.
void printMapList() {
    // Indexed by MapKind, so the names must stand in the order of its values. A kind added without
    // a name would leave a null pointer for the %s below.
    static const char *const kKinds[MAPKIND_COUNT] = {"road", "poly", "poi", "arc", "topo"};
    for (int k = 0; k < MAPKIND_COUNT; ++k)
        for (int i = 0; i < mapload_getEntryCount(static_cast<MapKind>(k)); ++i) {
            const MapFileEntry *e = mapload_getEntry(static_cast<MapKind>(k), i);
            if (e && e->enabled) std::printf("%s %s%s\n", kKinds[k], e->root, e->name);
        }
}

// Returns the code so that a caller can write "return fail(...)". 64 lies apart from the codes the
// usage text lists, so a bad command line can be told from a failed run.
int fail(const std::string &message) {
    std::fprintf(stderr, "kx_headless: %s\n%s", message.c_str(), kUsage);
    return 64;
}

// Reads the options, sets up the host, runs the firmware and then writes what was asked for at the
// end. Some options act while they are read (the key script and the map-cache size), so the host
// must be reset before this call, as main and powerOn do; a later reset could undo them.
int runUnit(int argc, char **argv) {
    std::string driveA, driveB, gpsFile, screenshot;
    uint64_t runMs = 10000;
    uint32_t stepMs = 5, gpsLineMs = 200, jitterMs = 0, seed = 1;
    bool pacedSound = false, quiet = false, card = true, listMaps = false, random = false, printKeys = false, receiver = false;
    // 0 leaves the depth to the firmware. Values other than 8 and 16 are ignored further down.
    int depth = 0;
    uint32_t focusGapMs = 0;
    RandomRunOptions randomRun;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i past the value it takes, so the loop does not read it as an option. At the end
        // of the line it gives an empty string, which the number options turn into 0. The next
        // argument is taken whatever it looks like: "--gps --quiet" names a file "--quiet".
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        std::string error;
        if (arg == "--drive-a")
            driveA = value();
        else if (arg == "--drive-b")
            driveB = value();
        else if (arg == "--keys")
            error = script_addKeyFile(value());
        else if (arg == "--key")
            error = script_addKeyEntry(value());
        else if (arg == "--gps")
            gpsFile = value();
        else if (arg == "--gps-line-ms")
            gpsLineMs = static_cast<uint32_t>(std::atoi(value().c_str()));
        else if (arg == "--run-ms")
            runMs = std::strtoull(value().c_str(), nullptr, 10);
        else if (arg == "--step-ms")
            stepMs = static_cast<uint32_t>(std::atoi(value().c_str()));
        else if (arg == "--jitter-ms")
            jitterMs = static_cast<uint32_t>(std::atoi(value().c_str()));
        else if (arg == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
        else if (arg == "--paced-sound")
            pacedSound = true;
        else if (arg == "--frames")
            s_framesDir = value();
        else if (arg == "--frame-texts") {
            s_frameTexts = std::fopen(value().c_str(), "w");
            if (s_frameTexts == nullptr) return fail("cannot write the frame texts");
        } else if (arg == "--screenshot")
            screenshot = value();
        else if (arg == "--no-card")
            card = false;
        else if (arg == "--map-cache-mb")
            host_setMapCacheSize(static_cast<uint32_t>(std::atoi(value().c_str())) << 20);
        else if (arg == "--depth")
            depth = std::atoi(value().c_str());
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--list-maps")
            listMaps = true;
        else if (arg == "--random")
            random = true, randomRun.seed = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
        else if (arg == "--card-pulls")
            randomRun.cardPullPercent = std::atoi(value().c_str());
        else if (arg == "--print-keys")
            printKeys = true;
        else if (arg == "--states")
            randomRun.stateDir = value(), randomRun.stateEveryMs = 30000;
        else if (arg == "--receiver")
            receiver = true;
        else if (arg == "--focus-gap-ms")
            focusGapMs = static_cast<uint32_t>(std::atoi(value().c_str()));
        else if (arg == "--help" || arg == "-h")
            return std::printf("%s", kUsage), 0;
        else
            error = "unknown option " + arg;
        // One check per argument serves both the key script's messages and unknown options.
        if (!error.empty()) return fail(error);
    }
    // The keys are made after the loop because they run up to --run-ms, which may stand after
    // --random on the command line.
    if (random) {
        randomRun.toMs = runMs;
        const std::vector<std::string> keys = randomrun_script(randomRun);
        // This ends before the drives are checked, so printing a key script needs no drives.
        if (printKeys) {
            for (const std::string &line : keys) std::printf("%s\n", line.c_str());
            return 0;
        }
        // Random keys join those given with --keys and --key; they do not replace them.
        for (const std::string &line : keys)
            if (std::string error = script_addKeyEntry(line); !error.empty()) return fail(error);
    }
    if (driveA.empty() || driveB.empty()) return fail("both drives are needed");
    if (!s_framesDir.empty() && !std::filesystem::is_directory(s_framesDir))
        return fail("no folder " + s_framesDir + " for the frames");
    if (!gpsFile.empty() && !script_feedGpsFile(gpsFile, 0, gpsLineMs))
        return fail("cannot read " + gpsFile);

    host_setDrive('a', driveA);
    host_setDrive('b', driveB);
    host_setCardPresent(card);
    if (depth == 8 || depth == 16) host_forceDepth(depth);
    // A step of 0 becomes 1, so that unit time moves on with every pass and the run can reach its
    // limit.
    host_setAutoAdvanceMs(stepMs == 0 ? 1 : stepMs);
    host_setPassJitter(jitterMs, seed);
    host_setSoundPaced(pacedSound);
    host_setTimeLimitMs(runMs);
    if (!quiet) host_setDebugEcho(stdout);
    host_setFrontEnd(&kFrontEnd);
    if (receiver) randomrun_standReceiver(0);
    if (focusGapMs > 0) randomrun_watchFocus(focusGapMs);

    int code = script_runFirmware("kx_headless");
    if (focusGapMs > 0) {
        std::fprintf(stderr, "kx_headless: longest stretch without a focused window: %llu ms\n",
                     static_cast<unsigned long long>(randomrun_longestFocusGapMs()));
        // 5 replaces only a clean 0. A halted unit keeps its 3 even if the focus was missing as
        // well.
        if (code == 0 && randomrun_focusGaps() > 0) code = 5;
    }
    statedump_flush();
    if (s_frameTexts != nullptr) std::fclose(s_frameTexts);
    // Cleared after closing, since powerOn closes whatever is still set here and would otherwise
    // close the file twice.
    s_frameTexts = nullptr;
    if (!screenshot.empty()) host_saveScreenPng(screenshot);
    if (listMaps) printMapList();
    std::fflush(stdout);
    return code;
}

// Back at power-on, as a new process of the runner starts: the host, every firmware module and
// what the runner itself kept.
bool powerOn()
{
    // The file is still open here when the previous run opened it and then returned early, for
    // example through fail on a later option.
    if (s_frameTexts != nullptr) std::fclose(s_frameTexts);
    s_frameTexts = nullptr;
    s_framesDir.clear();
    s_frameNumber = 0;
    s_soundDropped = false;
    script_reset();
    randomrun_reset();
    host_reset();
    // Anything but 1 counts as failure, and serve then reports an error in place of running on
    // modules that were not all reset.
    return fwreset_all() == 1;
}

// A key script starts the runner dozens of times, and under the sanitizers most of each start's
// CPU time was the start itself and the leak check's scan of the globals at exit: one process
// serves a script's runs, and the leak check at its end covers them all.
int serve()
{
    // A copy of the original stdout is kept for the exit codes, because descriptor 1 is pointed
    // elsewhere for the runs.
    const int answers = dup(1);
    // Both are copies of stderr, so a run without --log sends all its output there. They are also
    // what descriptors 1 and 2 return to after a run with --log.
    const int quietOut = dup(2), quietErr = dup(2);
    if (answers < 0 || quietOut < 0 || quietErr < 0) return fail("cannot keep the output");
    dup2(quietOut, 1); // nothing but the answers on the answer channel
    std::vector<std::string> args;
    std::string line;
    // An empty line starts the run gathered so far. Arguments still waiting when stdin ends are
    // not run.
    while (std::getline(std::cin, line)) {
        if (!line.empty()) {
            args.push_back(line);
            continue;
        }
        // The first entry stands for the program name, which runUnit skips by starting at 1.
        std::vector<char *> argv{const_cast<char *>("kx_headless")};
        std::string log;
        for (size_t i = 0; i < args.size(); ++i) {
            // --log is taken out here because runUnit does not know it. As the last argument,
            // without a file name, it is passed on and ends as an unknown option.
            if (args[i] == "--log" && i + 1 < args.size()) log = args[++i];
            else argv.push_back(args[i].data());
        }
        // The closing null matches what main receives and is not counted in the argc passed below.
        argv.push_back(nullptr);
        if (!log.empty()) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            // A log that cannot be opened ends the whole server, not just this run, and no answer
            // is written for it.
            if (fd < 0) return fail("cannot write " + log);
            // Both descriptors share one file position, so output and errors follow each other in
            // the log and do not overwrite one another. Closing fd leaves the two copies open.
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int code = powerOn() ? runUnit(static_cast<int>(argv.size()) - 1, argv.data())
                             : fail("a module reset was not registered");
        // Flushed while the descriptors still point at the log. Text left in the buffers would
        // otherwise come out after the switch and land in the wrong place.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(quietOut, 1);
        dup2(quietErr, 2);
        // Written straight to the descriptor, past the stdio buffers, so whoever waits for the
        // answer gets it at once and finds the log already complete.
        dprintf(answers, "%d\n", code);
        args.clear();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) return serve();
    // Comes before the options are read, since --map-cache-mb sets the host directly. In serve
    // mode powerOn does this for each run.
    host_reset();
    return runUnit(argc, argv);
}
