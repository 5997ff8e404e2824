// The simulated unit: the host side of the system calls (os_syscall) for tests, the headless
// runner and the simulator window. Deterministic: the clock, keys and GPS bytes are scripted
// and everything the firmware sends out (screen, sound, GPS bytes, device settings, debug text)
// is kept for inspection. Single-threaded: the tick and sound callbacks run inside system calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How a run on the unit ends: the system's halt or exit call, or the host's time limit. It is
// thrown out of the system call, so a test or a runner catches it instead of the process ending.
struct HostStop {
    enum Kind { Halt, Exit, TimeLimit };
    Kind kind;
    int code; // Exit: the event code given by the exit hook
    std::string text;
};

// What a window front end adds to the unit: real time, its own events and sound output.
// Members may be null. With a sleep member the front end plays the sound itself (through
// host_pullSound) and paces the sleeps; otherwise a sleep advances the clock and drains.
struct HostFrontEnd {
    void (*syncClock)();                               // before every system call
    void (*pump)();                                    // before events and sleeps are served
    void (*present)(const uint8_t *pixels, int depth); // after every display update
    void (*sleep)(int ms);
};

// Power-on state: clock 0, nothing scripted, no drives, card present, OS 3.16.0, depth 16.
void host_reset();
void host_setFrontEnd(const HostFrontEnd *frontEnd);

// Drives: host folders behind "a:" and "b:"; paths without a drive are on "a:".
void host_setDrive(char drive, const std::string &folder);
std::string host_drive(char drive);
void host_setCardPresent(bool present);
bool host_cardPresent();
// The host path of a unit path, each component found without regard to case; "" when it
// cannot be resolved (missing folder, absent card, too long). A missing last component is
// kept as written when mustExist is false.
std::string host_resolvePath(const char *unitPath, bool mustExist);
int host_openFileCount();
int host_fileOpens(); // files opened since the reset
// Tests: a unit with fewer file handles (at most the simulated unit's own limit).
void host_setOpenFileLimit(int limit);
// The drives take this many more bytes, then writes come up short (a full drive); -1: no limit.
void host_setWriteRoom(int64_t bytes);
// Power cuts: the card's file changes (writes, renames, removals) are counted from here on;
// the change numbered changes (1 = the first) reaches the card, a write only half of it, and
// the unit stops with a Halt "power cut". 0: no cut, counting only.
void host_setPowerCutAfter(int changes);
int host_fileChanges(); // counted since the reset or the last host_setPowerCutAfter
// A system whose rename refuses to replace a file that exists (false); at reset it replaces.
void host_setRenameReplaces(bool replaces);

// Clock: the free-running 32-bit counter at 3.6864 MHz.
void host_setRawTicks(uint32_t ticks);
uint32_t host_rawTicks();
void host_setMs(uint32_t ms);
void host_advanceMs(uint32_t ms);
void host_advanceTicks(uint64_t ticks);
uint32_t host_ms(); // ticks / 3686, without wrap correction
// Each read of the next event advances the clock by this much (the runner's pace).
void host_setAutoAdvanceMs(uint32_t ms);
// ... and by 0..ms more, drawn from the seed: passes that take uneven time, as in the window.
void host_setPassJitter(uint32_t ms, uint32_t seed);
// Bytes of sound a window keeps queued on its audio device ahead of what it plays.
constexpr size_t HOST_SOUND_QUEUE_AHEAD = 8184 * 2;
// The sound plays at its own rate in unit time instead of at once in each sleep, as the window's
// audio device plays it: the firmware waiting for a prompt to end waits its length.
void host_setSoundPaced(bool paced);
// Reading the next event at or after this time (ms since reset) ends the run with TimeLimit.
void host_setTimeLimitMs(uint64_t ms);
uint64_t host_elapsedMs(); // ms since reset, through every wrap
uint32_t host_tickCallbackCalls();

// Events (keys, card, USB), each delivered once its time (ms since reset) has come.
void host_pushEvent(uint8_t code, uint64_t atMs);
void host_press(uint8_t code, uint64_t atMs);
void host_release(uint8_t code, uint64_t atMs); // code | 0x80
void host_hold(uint8_t code, uint64_t atMs, uint32_t durationMs);
// A character typed on a PC keyboard (Windows-1252), delivered as a typed-character event.
void host_pushTyped(uint8_t character, uint64_t atMs);
// The touch screen: kind 1 down, 2 hold, 3 move, 4 up at pixel x, y from the top left (kept on
// the screen).
void host_touch(int kind, int x, int y, uint64_t atMs);
// Whether the firmware asks for typed characters (a text box is shown).
bool host_textInput();
size_t host_pendingEvents();

// GPS serial port: bytes that arrive at a time (ms since reset); what the firmware sent.
void host_gpsFeed(const std::string &bytes, uint64_t atMs);
size_t host_gpsPending();
const std::string &host_gpsSent();

// Display.
uint8_t *host_frameBuffer();
int host_depth();
// Runs the unit at this depth (8 or 16) whatever the firmware asks for; 0 obeys it again.
void host_forceDepth(int depth);
uint32_t host_flushCount();
void host_pixelRgb(const uint8_t *pixels, int depth, int x, int row, uint8_t rgb[3]);
bool host_savePng(const std::string &path, const uint8_t *pixels, int depth);
bool host_saveScreenPng(const std::string &path);

// Sound: what the refill callback handed out, and the length of each chunk.
const std::vector<uint8_t> &host_soundPlayed();
const std::vector<int32_t> &host_soundChunks();
bool host_soundPlaying();
// Takes up to maxBytes from the refill callback (the window front end feeds its audio device).
size_t host_pullSound(std::vector<uint8_t> &out, size_t maxBytes);
// Whether the sound and its chunk lengths are kept for host_soundPlayed/host_soundChunks (at
// reset: kept). A long run that reads neither stops keeping them and drops what it has: kept,
// they grow with every prompt for as long as the unit runs.
void host_setSoundKept(bool keep);
void host_dropKeptSound();
// Every utterance the firmware reported: when (ms since reset), its phrase numbers and clip ids
// in order, and whether it was played.
struct HostUtterance {
    uint64_t atMs;
    std::vector<int> ids;
    bool played;
};
const std::vector<HostUtterance> &host_utterances();
void host_clearUtterances();

// Device controls and identity.
int host_backlight();
int host_backlightCalls();
int host_contrast();
void host_setContrastAnswer(int answer);
int host_volumeCalls();
void host_setTemperature(int32_t first, int32_t second, int32_t fallback);
void host_setCardId(const char *id24); // nullptr: the card gives no identifier
void host_setOsVersion(int32_t status, int32_t major, int32_t minor, int32_t revision);
void host_setMapCacheSize(uint32_t bytes); // 16 MiB at reset
void host_setStackInUse(uint32_t bytes);
uint8_t *host_mapCache();
// The last device-control block (seven words: operation, six arguments) and buffer call.
void host_lastControlBlock(int32_t words[7]);
const void *host_lastBufferCall();
// The last file request of an operation the simulated unit does not serve (it answers -1):
// operation and the three argument words as the firmware passed them.
void host_lastOtherFileRequest(intptr_t words[4]);

// Debug text passed to the system, kept whole; optionally echoed to a stream.
const std::string &host_debugOutput();
void host_clearDebugOutput();
void host_setDebugEcho(FILE *stream);
