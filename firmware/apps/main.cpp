// Program entry, start-up, the main loop, key repeat, GPS input, simulation tick and the
// string helpers.
#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "apps/main.h"

#include "apps/errors.h"
#include "apps/filename.h"
#include "apps/lastpos.h"
#include "apps/guiex.h"
#include "apps/preferences.h"
#include "apps/rootwin.h"
#include "apps/destination.h"
#include "apps/favorites.h"
#include "apps/startupservices.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/gpparse.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/guidance/maplock.h"
#include "engine/display/diinit.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/mapdata/eninit.h"
#include "guidef/bmdef.h"
#include "guidef/builtinfonts.h"
#include "guidef/resids.h"
#include "guicore/guifocus.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/build.h"
#include "platform/fwreset.h"
#include "platform/platform.h"
#include "platform/platsound.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Brings the unit up step by step, then runs a single loop until something asks it to end. Each
// pass takes one key event, feeds receiver or replay bytes to the parser, runs the simulation tick
// when it is due and drains the event queue, so updates posted by the earlier steps are handled in
// the same pass. s_main carries the state between the steps: the held key, the GPS clocks, the
// replay position, the simulation mode and the exit code. An exit request is just a non-zero
// exitCode, looked at after the events and, during start-up, after each key flush.
char g_strRoot[128];
char g_strCardRoot[128];

namespace {

// Bounds the bytes taken in one pass from the receiver and from the replay file, so neither can
// hold up the keys and events.
constexpr int kMaxGpsBytesPerPass = 1000;
// Room for two full passes of 1000 bytes. The fill count is a uint16_t, so this must stay below
// 65536.
constexpr int kGpsLogSize = 2048;
constexpr int kReplayBufferSize = 1024;
constexpr uint32_t kTickPeriod = 500;       // ms between simulation ticks
constexpr uint32_t kReplayPeriod = 1000;    // ms of clock per replayed receiver second
constexpr uint32_t kSilenceFirst = 15000;   // ms before a reset when no sentence came
constexpr uint32_t kSilenceAfterFix = 5000; // ms before a reset after a good sentence
constexpr uint32_t kGpsLogIdle = 100;       // ms without bytes before the log is written
constexpr int kWorkingBufferLength = 1024;
constexpr int kDecompressSize = 153600;
constexpr int kBitmapStorageSize = 153600;
constexpr int kBitmapCacheSize = 262144;
// If this file can be opened during start-up, it replaces the receiver for the whole run.
constexpr const char *kReplayPath = "b:\\replay.gps";

// Zero is the idle value throughout, since main_reset clears the whole record by assigning an
// empty one; a new field must start from zero too or be set there separately.
struct MainState {
    uint8_t simulationMode;
    uint8_t engineLoading;
    // Starts as a copy of the mode: 1 advances at each tick, 2 allows a single advance and then
    // drops to 0.
    uint8_t simulationAdvance;
    uint8_t keyRepeating;
    // Code of the key that is down, without the release bit; 0 means none.
    uint8_t heldKey;
    // One card event met while flushing keys, delivered by the first loop pass that finds no other
    // event.
    uint8_t pendingCardEvent;
    uint16_t gpsLogLength;
    uint32_t startTicks;
    OsFile replayFile;
    // Next unread byte in s_replay; the buffer is refilled once it reaches replaySize.
    int32_t replayPos;
    int32_t replaySize;
    int32_t exitCode;
    uint32_t keyRepeatDelay;
    uint32_t keyRepeatInterval;
    uint32_t lastTickTime;
    // Moves on only when a GSA sentence is accepted, which is what paces the replay.
    uint32_t lastReplayTime;
    uint32_t lastGpsByteTime;
    uint32_t lastSentenceTime;
    // Silence allowed before the next receiver reset: long after a reset or at the start, short
    // once sentences arrive.
    uint32_t gpsSilenceTimeout;
};

MainState s_main;
uint8_t s_gpsLog[kGpsLogSize];
uint8_t s_replay[kReplayBufferSize];
// Empty means logging is off: bytes are still collected, and the flush discards them.
char s_gpsLogFileName[128];
uint8_t s_decompressBuffer[kDecompressSize];
uint8_t s_bitmapStorage[kBitmapStorageSize];
uint8_t s_bitmapCache[kBitmapCacheSize];

// Start-up reads one byte from the GPS port between its steps, as the receiver's first
// bytes after power-on are noise.
void dropGpsByte() { os_readGpsByte(); }

void logElapsed(const char *what) { os_debugPrintf("%s Elapsed time=%d\n", what, osTime()); }

bool isCardEvent(int e) { return e == KEY_CARD_INSERTED || e == KEY_CARD_REMOVED; }

// Looks at the low seven bits alone. Typed characters and touches carry their own data there, so
// main_test_handle_key has to sort those out before this test.
bool isUsbConnect(int e) { return (e & 0x7F) == KEY_USB_CONNECT; }

bool isRepeatingKey(int key)
{
    return main_isRepeatKey(key) || key == KEY_VOLUME_UP || key == KEY_VOLUME_DOWN || key == KEY_ZOOM_OUT ||
           key == KEY_ZOOM_IN;
}

void sendKey(int code) { guiex_sendEvent(gui_focusWindow, WM_GUI_KEY, 0, code); }

// The three values are cleared together: a zero lastKeyTime tells repeatHeldKey that the next key
// has not been sent yet.
void forgetHeldKey(uint32_t *lastKeyTime)
{
    s_main.heldKey = 0;
    *lastKeyTime = 0;
    s_main.keyRepeating = 0;
}

// Tells the focus window that the key is up but leaves heldKey set; the callers clear it
// afterwards.
void releaseHeldKey()
{
    if (s_main.heldKey != 0 && gui_focusWindow != nullptr) sendKey(s_main.heldKey | KEY_RELEASED);
}

// The repeat step of the key handler for the key that is down.
void repeatHeldKey(uint32_t now, uint32_t *lastKeyTime)
{
    int key = s_main.heldKey;
    if (key == 0) return;
    bool deliver = gui_focusWindow != nullptr;
    // Zero marks a fresh press: it goes out at once, whether or not the key is one that repeats.
    if (*lastKeyTime == 0) {
        if (deliver) sendKey(key);
        *lastKeyTime = now;
        return;
    }
    // With a delay of 500 and an interval of 100, a key sent at 1000 is sent again once the clock
    // passes 1500, and from then on whenever more than 100 ms have gone by.
    uint32_t limit = s_main.keyRepeating ? s_main.keyRepeatInterval : s_main.keyRepeatDelay;
    if (now - *lastKeyTime <= limit) return;
    s_main.keyRepeating = 1;
    // Without a focus window, or for a key that does not repeat, nothing is sent, but the time
    // below still moves on.
    if (deliver && isRepeatingKey(key)) sendKey(key);
    *lastKeyTime = now;
}

// Press and release are both translated; otherwise the release would not match the zoom code kept
// in heldKey.
int mapZoomKey(int e)
{
    switch (e) {
    case '+': return KEY_ZOOM_IN;
    case '-': return KEY_ZOOM_OUT;
    case '+' | KEY_RELEASED: return KEY_ZOOM_IN | KEY_RELEASED;
    case '-' | KEY_RELEASED: return KEY_ZOOM_OUT | KEY_RELEASED;
    default: return e;
    }
}

// If the stored scheme does not load, the first one found takes its place and is saved, so the
// next start asks for that one directly.
void selectVoice()
{
    const char *scheme = prefs_getString(PREF_GUIDE_VOICESCHEME);
    os_debugPrintf("speechString = %s\n", scheme);
    if (voicescheme_load(scheme, prefs_getBool(PREF_GUIDE_VOICEENABLED))) return;
    os_debugPrintf("voiceLoaded == false\n");
    if (voicescheme_scanForFiles(1) > 0) {
        const char *first = voicescheme_getFileName(0);
        voicescheme_load(first, prefs_getBool(PREF_GUIDE_VOICEENABLED));
        prefs_setString(PREF_GUIDE_VOICESCHEME, first);
        prefs_save();
    } else {
        os_debugPrintf("No speech file found: voice prompts are off\n");
    }
}

void logArguments(int argc, char **argv)
{
    if (argc >= 10) {
        os_debugPrintf("main_test(%d, NULL)\n", argc);
        return;
    }
    os_debugPrintf("main_test(%d", argc);
    for (int i = 0; i < argc; ++i) os_debugPrintf(", %s", argv[i]);
    os_debugPrintf(")\n");
    if (argc >= 1 && argv[0] != nullptr &&
        (std::strncmp(argv[0], "B:\\", 3) == 0 || std::strncmp(argv[0], "b:\\", 3) == 0)) {
        main_safeStrncpy(g_strRoot, "b:", sizeof g_strRoot);
        os_debugPrintf("main_test(): g_strRoot = %s\n", g_strRoot);
    }
}

void printBanner()
{
    os_debugPrintf("****************************************\n");
    os_debugPrintf("*                                      *\n");
    os_debugPrintf("*****  Application %s starting ****\n", BUILD_MODEL);
    os_debugPrintf("**** %s.%s.%s %s %s ****\n", BUILD_VERSION_MAJOR, BUILD_VERSION_MINOR, BUILD_VERSION_BUILD,
                   BUILD_DATE, BUILD_TIME);
    os_debugPrintf("*                                      *\n");
    os_debugPrintf("****************************************\n");
}

// Step 7 of start-up: a USB connection met here ends the program before any window exists.
bool usbBeforeWindows()
{
    // Keys met on the way are taken off the queue and dropped.
    for (int e = os_getKey(); e != 0; e = os_getKey())
        if (isUsbConnect(e)) return true;
    return false;
}

// One table step for every 10 of level: 75 gives index 7, and 120 gives 12, which is cut to 10.
// The table needs 11 entries.
int volumeForLevel(int level)
{
    int index = (level & 0xFF) / 10;
    if (index > 10) index = 10; // beyond the table: the loudest step
    return volume_levelTable[index];
}

int endStartUp()
{
    os_debugPrintf("about to exit\n");
    return s_main.exitCode;
}

// Receiver bytes: at most kMaxGpsBytesPerPass per pass, logged raw and parsed.
// During the simulation one waiting byte per pass is read and dropped.
void pollReceiver(uint32_t now)
{
    uint8_t bytes[kMaxGpsBytesPerPass];
    int count = 0;
    for (; count < kMaxGpsBytesPerPass; ++count) {
        int byte = os_readGpsByte();
        if (byte == OS_GPS_NONE || s_main.simulationMode != 0) break;
        // Emptied before the store, so the index stays below the buffer size.
        if (s_main.gpsLogLength >= kGpsLogSize) main_flushGpsLog();
        s_gpsLog[s_main.gpsLogLength++] = bytes[count] = static_cast<uint8_t>(byte);
        s_main.lastGpsByteTime = now;
    }
    // The parser takes them in one go, stopping after each accepted sentence.
    for (int at = 0, accepted = 0; at < count;) {
        // The parser returns how many bytes it took; the loop ends only because that count moves
        // forward on each call.
        at += gpparse_putBytes(bytes + at, count - at, &accepted);
        // RMC alone restarts the silence clock, so a receiver that sends nothing but other
        // sentences is still reset.
        if (accepted && gpparse_getLastSentenceKind() == NMEA_KIND_RMC) {
            s_main.lastSentenceTime = now;
            s_main.gpsSilenceTimeout = kSilenceAfterFix;
            guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
        }
    }
    // Bytes beyond the limit stay on the port for the next pass: dropping one would corrupt
    // the sentence it belongs to.
}

// One receiver second of the replay file (up to its next GSA sentence) per second of clock.
// A file without GSA sentences is read no further than the same bound per pass as a receiver.
void pollReplay(uint32_t now)
{
    // The time is set only when a GSA sentence comes through, so a pass that ends at the byte
    // bound is continued by the next pass without waiting a second.
    if (now - s_main.lastReplayTime < kReplayPeriod) return;
    for (int fed = 0; fed < kMaxGpsBytesPerPass; ++fed) {
        if (s_main.replayPos >= s_main.replaySize) {
            s_main.replaySize = os_fread(s_replay, kReplayBufferSize, s_main.replayFile);
            s_main.replayPos = 0;
            // At the end of the file, position and size are both 0, so a later pass tries the read
            // again and feeds nothing if it is still empty.
            if (s_main.replaySize <= 0) {
                s_main.replaySize = 0;
                return;
            }
        }
        uint8_t byte = s_replay[s_main.replayPos++];
        if (gpparse_putChar(byte) && gpparse_getLastSentenceKind() == NMEA_KIND_GSA) {
            s_main.lastSentenceTime = s_main.lastReplayTime = now;
            s_main.gpsSilenceTimeout = kSilenceAfterFix;
            guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
            return;
        }
    }
}

// A replay the parser runs (source 3) moves on without a receiver, one second per second.
void paceParserReplay(uint32_t now)
{
    if (!gpparse_paceReplay(now)) return;
    s_main.lastSentenceTime = now;
    s_main.gpsSilenceTimeout = kSilenceAfterFix;
    guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
}

// Resets a receiver that has gone quiet and tells the windows, so they stop showing the old fix.
void checkSilence(uint32_t now)
{
    // The reset would end a running replay: while one runs, silence is what it replaces.
    if (s_main.simulationMode != 0 || now < s_main.lastSentenceTime || gpparse_isReplaying()) {
        // A clock that went backwards is caught here as well: with now at 100 and the last
        // sentence at 200, the unsigned difference below would be over four billion and force a
        // reset.
        s_main.lastSentenceTime = now;
        return;
    }
    if (now - s_main.lastSentenceTime <= s_main.gpsSilenceTimeout) return;
    gpparse_init();
    guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    os_resetGPS();
    s_main.lastSentenceTime = now;
    // After a reset the receiver gets 15 seconds rather than 5, or it could be reset again before
    // its first sentence.
    s_main.gpsSilenceTimeout = kSilenceFirst;
}

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
char lowerCase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

// ---- Entry and loop ----

int main_run(int argc, char **argv)
{
    uint32_t lastKeyTime = 0;
    s_main.startTicks = os_getRawTicks();
    int r = main_test(argc, argv);
    // Any non-zero result ends the program before the loop is entered.
    if (r != 0) return r;
    for (;;) {
        int exitValue = 0;
        if (main_loopPass(&lastKeyTime, &exitValue)) return exitValue;
    }
}

int main_loopPass(uint32_t *lastKeyTime, int *exitValue)
{
    // One reading of the clock serves the key, GPS and tick steps of the pass.
    uint32_t now = osTime();
    int e = os_getKey();
    if (main_test_handle_key(e, now, lastKeyTime)) {
        *exitValue = 1;
        return 1;
    }
    main_pollGps(now);
    if (now - s_main.lastTickTime >= kTickPeriod) main_tick(now);
    // Runs until the queue is empty, so an exit requested by a handler is seen by the test below
    // in this same pass.
    while (guiex_processEvents(1)) {}
    if (s_main.exitCode != 0) {
        AppExit(__FILE__, __LINE__, 0);
        *exitValue = s_main.exitCode;
        return 1;
    }
    return 0;
}

int main_test(int argc, char **argv)
{
    errors_installReport();
    filename_init();
    os_init();
    printBanner();
    os_checkVersion();

    // Both roots get their defaults before logArguments, which may move the first one to the card.
    main_safeStrncpy(g_strRoot, "a:", sizeof g_strRoot);
    main_safeStrncpy(g_strCardRoot, "b:", sizeof g_strCardRoot);
    logArguments(argc, argv);

    os_setScreenDepth(16);
    // Brightness, contrast, voice and volume below are all read from the preferences, so these are
    // loaded first.
    prefs_load();
    logElapsed("OS initialised.");
    dropGpsByte();

    os_writeVersionIni();
    if (usbBeforeWindows()) return 1;

    dropGpsByte();
    dropGpsByte();
    // The minimum goes into the preferences too: a stored 10 reads as 30 from here on.
    if (prefs_getInt(PREF_DISPLAY_BRIGHTNESS) < 30) prefs_setInt(PREF_DISPLAY_BRIGHTNESS, 30);
    bright_setBrightness(prefs_getInt(PREF_DISPLAY_BRIGHTNESS));
    os_setContrast(prefs_getInt(PREF_DISPLAY_CONTRAST));
    dropGpsByte();

    resource_setTable(guidef_resourceTable());
    // The map's arrows, no-entry signs and flags are built-in pictures no screen names: the
    // map display asks for them by name, and the bitmap files must fill them all the same.
    dineighbours_get()->findBitmap = bmdef_find;
    resource_setNamedBitmapFinder(bmdef_find);
    dipoi_install(dineighbours_get());
    selectVoice();
    dropGpsByte();

    graph_setFontTable(fonts_builtinTable());
    logElapsed("Fonts initialised.");
    dropGpsByte();

    if (!graph_reinit()) {
        os_debugPrintf("Error initialising graphics library.\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    dropGpsByte();

    int width = 0, height = 0;
    os_getScreenSize(&width, &height);
    // The decompression buffer is one screen at 16 bits, 320 x 240 x 2 = 153600 bytes, so start-up
    // stops at any other size.
    if (width != 320 || height != 240) {
        os_debugPrintf("Error initialising decompression buffer, incorrect screen size.\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    dropGpsByte();

    graph_setDecompressBuffer(s_decompressBuffer, kDecompressSize);
    graph_setBitmapStorageBuffer(s_bitmapStorage, kBitmapStorageSize);
    graph_setCacheBuffer(s_bitmapCache, kBitmapCacheSize);
    logElapsed("Graphics initialised.");
    dropGpsByte();

    gui_createBackgroundWindow();
    logElapsed("GUI initialised.");

    mapspeedometer_loadSettings();
    mapspeedometer_applySettings();

    if (!gpparse_init()) {
        os_debugPrintf("Error initialising GPS parsing library.\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    logElapsed("GPS initialised.");

    // Cleared before the first flush, which may already find a card event worth keeping.
    s_main.pendingCardEvent = 0;
    resource_loadBitmaps();
    logElapsed("Resources initialised.");

    // Drops keys pressed during the slow steps above. A USB connection found here sets exitCode,
    // so each flush in start-up is followed by that test.
    main_flushKeys();
    if (s_main.exitCode != 0) return endStartUp();

    disound_setEnabled(prefs_getBool(PREF_GUIDE_VOICEENABLED));
    os_setVolume(volumeForLevel(prefs_getInt(PREF_GUIDE_LEVEL)));
    os_playWavFile("startup.wav");
    settings_applyDistanceUnits();
    main_flushKeys();
    if (s_main.exitCode != 0) return endStartUp();

    setLanguageEncoding(prefs_getInt(PREF_MAPS_MAPENCODING));
    logElapsed("setLanguageEncoding returned.");

    ConvertFavouritesFromVer1();
    ConvertFavouritesFromVer2();
    ConvertFavouritesFromVer3();

    // Throws away the backlog gathered during start-up, so the first pass begins with current
    // bytes.
    while (os_readGpsByte() != OS_GPS_NONE) {}
    uint32_t now = osTime();
    // Both clocks start here; left at 0, the first tick would count the whole start-up as elapsed
    // time.
    s_main.lastReplayTime = s_main.lastTickTime = now;
    main_flushKeys();
    if (s_main.exitCode != 0) return endStartUp();

    rootwin_create();
    main_openReplayFile(osTime());

    if (main_isEngineLoading()) errors_assertFailed(__FILE__, __LINE__, "!main_isEngineLoading()");
    // While this is set, map_handleEvent discards GPS updates. Nothing in start-up clears it; that
    // takes main_setEngineLoading(0).
    s_main.engineLoading = 1;
    eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
    eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
    eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
    eninit_setUpperStart(ENINIT_START_DISPLAY, diinit_init);
    if (!eninit_initMapEngine()) {
        os_debugPrintf("FATAL: Error initialising map engine!\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    os_debugPrintf("Engine initialised.\n");

    multiroute_load();
    lastpos_resume();
    os_debugPrintf("Main: Entering Main Loop. osTime=%d, from entering mainTest %d\n", osTime(),
                   os_msSince(s_main.startTicks));
    return 0;
}

// ---- Keys ----

int main_test_handle_key(int e, uint32_t now, uint32_t *lastKeyTime)
{
    if (e & OS_TYPED_CHAR) {
        if (gui_focusWindow != nullptr) guiex_sendEvent(gui_focusWindow, WM_GUI_CHAR, 0, e & 0xFF);
        return 0;
    }
    if (e & OS_TOUCH) {
        // The low byte selects the message: 1 is WM_GUI_TOUCH_DOWN itself, 2 the one after it. The
        // position is packed with x in the upper half, so 160,120 is sent as 0x00A00078.
        int x, y;
        os_getTouchPosition(&x, &y);
        if (gui_focusWindow != nullptr)
            guiex_sendEvent(gui_focusWindow, WM_GUI_TOUCH_DOWN + (e & 0xFF) - 1, (x << 16) | (y & 0xFFFF), 0);
        return 0;
    }
    e = mapZoomKey(e);
    if (isUsbConnect(e)) {
        AppExit(__FILE__, __LINE__, 0);
        return 1;
    }
    // The card event saved by main_flushKeys steps in only when the queue had nothing to offer.
    if (e == 0) {
        e = s_main.pendingCardEvent;
        s_main.pendingCardEvent = 0;
    }
    if (e == 0) {
        repeatHeldKey(now, lastKeyTime);
        return 0;
    }
    // The held key is released before the card event is sent. Its real release arrives later with
    // no key held and is dropped below.
    if (isCardEvent(e)) {
        releaseHeldKey();
        forgetHeldKey(lastKeyTime);
        if (gui_focusWindow != nullptr) sendKey(e);
        destination_resetCountry();
        return 0;
    }
    if ((e & KEY_RELEASED) && s_main.heldKey == 0) return 0;
    if (e == 'S' || e == 's') {
        map_toggleSimulation();
        // Marked as held so that the branch below sends it once and forgets it: this key toggles
        // the simulation and never repeats.
        s_main.heldKey = static_cast<uint8_t>(e);
    }
    // Any event ends the held key: its release, the same press again or another key. With '4'
    // held, a press of '6' is sent on, '4' is forgotten, and '6' is not held in its place.
    if (s_main.heldKey != 0) {
        if (e != (s_main.heldKey | KEY_RELEASED) && e != s_main.heldKey)
            os_debugPrintf("main_test_handle_key(0x%x): Key last down didn't receive correct up "
                           "message (0x%x)\n",
                           e, s_main.heldKey);
        if (gui_focusWindow != nullptr) sendKey(e);
        else os_debugPrintf("main_test_handle_key(0x%x): gui_focusWindow == NULL\n", e);
        forgetHeldKey(lastKeyTime);
        return 0;
    }
    s_main.heldKey = static_cast<uint8_t>(e);
    // With no send time recorded yet, this delivers the press immediately; later passes without an
    // event do the repeating.
    repeatHeldKey(now, lastKeyTime);
    return 0;
}

// Empties the queue without delivering its keys. Two kinds of event survive: a USB connection
// becomes an exit request for the caller to check, and the first card event is kept for the loop.
void main_flushKeys()
{
    releaseHeldKey();
    for (int e = os_getKey(); e != 0; e = os_getKey()) {
        if (isUsbConnect(e)) s_main.exitCode = 1;
        else if (isCardEvent(e) && s_main.pendingCardEvent == 0) s_main.pendingCardEvent = static_cast<uint8_t>(e);
    }
    s_main.heldKey = 0;
    s_main.keyRepeating = 0;
}

// All digits except '0' and '5'.
int main_isRepeatKey(int code) { return (code >= '1' && code <= '4') || (code >= '6' && code <= '9'); }

void main_setKeyRepeatDelay(uint32_t ms) { s_main.keyRepeatDelay = ms; }

void main_setKeyRepeatInterval(uint32_t ms) { s_main.keyRepeatInterval = ms; }

// ---- Simulation, flags, exit ----

void main_setSimulation(int mode)
{
    if (mode != 0) {
        maplock_reset(); // the simulated vehicle is elsewhere: no lock carries over
        ensim_init();
        ensim_start(osTime());
        gpparse_setSource(GPS_SOURCE_SIMULATION);
        // The mode is kept for as long as the simulation runs, while the advance flag may be used
        // up by main_tick.
        s_main.simulationMode = s_main.simulationAdvance = static_cast<uint8_t>(mode);
        return;
    }
    // Switching off when nothing is simulated must do nothing, or it would throw away the
    // receiver's own lock and parser state.
    if (s_main.simulationMode == 0) return;
    maplock_reset();
    gpparse_init();
    gpparse_setSource(GPS_SOURCE_RECEIVER);
    s_main.simulationMode = 0;
}

uint8_t main_isSimulating() { return s_main.simulationMode; }

void main_tick(uint32_t now)
{
    uint32_t elapsed = now - s_main.lastTickTime;
    s_main.lastTickTime = now;
    if (s_main.simulationMode == 0) return;
    bool advanced = s_main.simulationAdvance != 0;
    if (advanced) ensim_advance(static_cast<int32_t>(elapsed));
    guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    // Mode 2 gets one advance, which places the vehicle; later ticks still post updates but no
    // longer move it.
    if (advanced && s_main.simulationAdvance == 2) s_main.simulationAdvance = 0;
}

void main_setEngineLoading(int flag) { s_main.engineLoading = flag ? 1 : 0; }

int main_isEngineLoading() { return s_main.engineLoading; }

void main_requestExit(int32_t code) { s_main.exitCode = code; }

int32_t main_getExitCode() { return s_main.exitCode; }

// ---- GPS input ----

void main_openReplayFile(uint32_t now)
{
    s_main.replayFile = os_fopen(kReplayPath, "rb");
    s_main.replayPos = s_main.replaySize = 0;
    // Both clocks start at the current time, so neither the silence check nor the idle flush fires
    // on the first pass.
    s_main.lastGpsByteTime = s_main.lastSentenceTime = now;
    s_main.gpsSilenceTimeout = kSilenceFirst;
}

void main_pollGps(uint32_t now)
{
    if (s_main.replayFile == nullptr) {
        pollReceiver(now);
        paceParserReplay(now);
    } else {
        pollReplay(now);
    }
    checkSilence(now);
    // Writes in the pause between bursts instead of opening the file on every pass. The second
    // test covers a clock that was set back.
    if (now - s_main.lastGpsByteTime > kGpsLogIdle || s_main.lastGpsByteTime > now) {
        main_flushGpsLog();
        s_main.lastGpsByteTime = now;
    }
}

// Opens, appends and closes on each call. The count returns to 0 even without a name or when the
// file cannot be opened: those bytes are lost, but the buffer has room again.
void main_flushGpsLog()
{
    if (s_gpsLogFileName[0] != '\0' && s_main.gpsLogLength != 0) {
        OsFile file = os_fopen(s_gpsLogFileName, "a+");
        if (file != nullptr) {
            os_fseek(file, 0, 2);
            os_fwrite(s_gpsLog, s_main.gpsLogLength, file);
            os_fclose(file);
        }
    }
    s_main.gpsLogLength = 0;
}

// An empty name switches logging off. Bytes already waiting in the buffer go to the new file at
// the next flush.
void main_setGpsLogFile(const char *name)
{
    main_safeStrncpy(s_gpsLogFileName, name, sizeof s_gpsLogFileName);
    for (char *p = s_gpsLogFileName; *p; ++p)
        if (*p == ' ') *p = '_';
    os_debugPrintf("logfile %s\n", s_gpsLogFileName);
}

// ---- String helpers ----

char *main_safeStrncpy(char *dst, const char *src, uint32_t n)
{
    if (dst == nullptr) errors_assertFailed(__FILE__, __LINE__, "s1 != NULL");
    if (n == 0) errors_assertFailed(__FILE__, __LINE__, "n > 0");
    uint32_t i = 0;
    // With n of 4, "abcdef" becomes "abc" and a terminator. src is read without a check and must
    // not be null.
    for (; i + 1 < n && src[i] != '\0'; ++i) dst[i] = src[i];
    // The whole rest of the buffer is zeroed, so n must not be larger than the real size of dst.
    for (; i < n; ++i) dst[i] = '\0';
    return dst;
}

char *main_safeStrncat(char *dst, const char *src, uint32_t n)
{
    // n is the full size of dst, not the room left: "ab" with n of 5 leaves 3 bytes, two more
    // characters and the terminator.
    if (dst == nullptr) errors_assertFailed(__FILE__, __LINE__, "s1 != NULL");
    uint32_t used = static_cast<uint32_t>(std::strlen(dst));
    if (n <= used) errors_assertFailed(__FILE__, __LINE__, "n > strlen(s1)");
    main_safeStrncpy(dst + used, src, n - used);
    return dst;
}

// Formats straight into the caller's buffer with the formatter's own bound: a long result is
// cut, never written past either buffer.
int main_safeSprintf(char *buffer, uint32_t length, const char *fmt, ...)
{
    if (buffer == nullptr) errors_assertFailed(__FILE__, __LINE__, "buffer != NULL");
    if (length == 0) errors_assertFailed(__FILE__, __LINE__, "bufferLength > 0");
    char working[kWorkingBufferLength];
    va_list args;
    va_start(args, fmt);
    // The text is built in the working buffer first and cut to the caller's length by the copy
    // below.
    int count = std::vsnprintf(working, sizeof working, fmt, args);
    va_end(args);
    // After a formatting error the buffer's content cannot be relied on, so the result becomes an
    // empty string.
    if (count < 0) working[0] = '\0';
    if (count >= kWorkingBufferLength)
        errors_assertFailed(__FILE__, __LINE__, "strlen(workingBuffer) < WORKING_BUFFER_LENGTH");
    main_safeStrncpy(buffer, working, length);
    // This is the uncut length: "hello" into 4 bytes leaves "hel" and returns 5.
    return count;
}

// A proper prefix compares greater: "ab" against "abc" gives 1.
int main_strncasecmp(const char *a, const char *b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        char x = lowerCase(a[i]), y = lowerCase(b[i]);
        if (x == '\0' && y == '\0') return 0;
        // For prefixes the order is the reverse of strcmp, so these results must not be mixed with
        // a strcmp ordering.
        if (x == '\0') return 1;
        if (y == '\0') return -1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Fonts whose glyph bitmaps are stored at three times the width (a '#' or '@' marker as the
// 12th character of the 'a' glyph's bitmap name) advance a third of their glyph widths.
uint16_t main_getTextWidth(const char *text, const GraphFont *font)
{
    uint32_t width = 0;
    // Read as unsigned so that bytes above 127 index forward into the glyph table. A character
    // without a glyph adds nothing.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if (const GraphGlyph *glyph = font->glyphs[*p]) width += static_cast<uint16_t>(glyph->advanceX);
    // The 'a' glyph stands for the whole font: its bitmap name decides whether the sum is divided
    // by three, rounding up, so 100 becomes 34.
    const GraphGlyph *a = font->glyphs[static_cast<unsigned char>('a')];
    if (a != nullptr && a->bitmap != nullptr && (a->bitmap->name[11] == '#' || a->bitmap->name[11] == '@'))
        width = (width + 2) / 3;
    return static_cast<uint16_t>(width);
}

// The limit is out of reach in practice; the terminators end the comparison.
int main_strcasecmp(const char *a, const char *b) { return main_strncasecmp(a, b, UINT32_MAX); }

void main_reset()
{
    // Setting the length to 0 is enough to empty the log buffer; its bytes need no clearing.
    s_main = MainState{};
    s_main.gpsSilenceTimeout = kSilenceFirst;
    s_gpsLogFileName[0] = '\0';
    g_strRoot[0] = g_strCardRoot[0] = '\0';
}
FW_RESET(main_reset, FWRESET_APPS);
