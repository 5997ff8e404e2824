// The simulated unit's system calls: clock, events, GPS port, display, sound, device controls,
// memory, version, debug text, halt and exit. Files and directory search are in hostfs.cpp.
#include "platform/host/headless/hostunit.h"

#include "platform/host/headless/hostint.h"
#include "platform/oscall.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint32_t kDefaultMapCache = 16u << 20;
constexpr uint32_t kMaxTicksPerCall = 5000; // tick callbacks caught up in one system call
constexpr uint64_t kSoundBytesPerSecond = 11025 * 4; // 16-bit stereo frames
// The debug text kept for the tests to read: the last 1-2 MiB, in a buffer touched once at reset
// so that hours of logging leave the resident memory where the first minutes put it.
constexpr size_t kDebugKeep = 2u << 20;
constexpr size_t kDebugRoom = kDebugKeep + (64u << 10); // one debug text (at most the 5119-byte ring) beyond

struct TimedByte {
    uint64_t atMs;
    uint8_t value;
    uint8_t typed; // the character of an OS_EVENT_TYPED event, the kind of an OS_EVENT_TOUCH
    int16_t x = 0, y = 0; // a touch's position
};

// The map-cache region is mapped apart from the heap, between two pages no access may touch. As a
// value-initialised heap block it was written byte by byte at every start and scanned word by word
// for pointers by the leak check at exit, most of a short key-script run under the sanitizers; the
// firmware keeps no heap pointer in it, and a run past either end still stops at once. Its pages
// are mapped as the unit touches them.
struct RegionUnmap {
    size_t mapped = 0, lead = 0; // the whole mapping, and its bytes before the region
    void operator()(uint8_t *bytes) const
    {
        if (bytes != nullptr) munmap(bytes - lead, mapped);
    }
};
using Region = std::unique_ptr<uint8_t[], RegionUnmap>;

Region mapRegion(size_t size)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = (size + page - 1) / page * page;
    const size_t mapped = pages + 2 * page;
    void *base = mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    uint8_t *first = static_cast<uint8_t *>(base) + page;
    if (mprotect(first, pages, PROT_READ | PROT_WRITE) != 0) {
        munmap(base, mapped);
        throw std::bad_alloc();
    }
    // The region ends where the guard page begins (less the few bytes that keep its start on 16
    // bytes, as the heap's blocks are, for a size that is not a multiple of 16).
    const size_t lead = page + ((pages - size) & ~size_t(15));
    return Region(static_cast<uint8_t *>(base) + lead, RegionUnmap{mapped, lead});
}

struct Unit {
    // Clock: the raw counter and the wrap-free time it stands for.
    uint32_t raw = 0;
    uint64_t elapsedTicks = 0;
    uint32_t autoAdvanceMs = 0;
    uint32_t jitterMs = 0, jitterState = 1; // each pass takes 0..jitterMs more, from a xorshift
    bool soundPaced = false;
    uint64_t soundPacedMs = 0; // the unit time up to which the paced sound has played
    uint64_t soundQueued = 0;  // bytes handed out and not yet played
    int32_t touchX = 0, touchY = 0; // the last touch event read
    uint64_t timeLimitMs = UINT64_MAX;
    uint64_t lastTickServiceMs = 0;
    uint32_t tickCalls = 0;
    OsTickFn tickCallback = nullptr;

    std::deque<TimedByte> events;
    bool textInput = false;
    std::deque<TimedByte> gpsIn;
    std::string gpsSent;

    uint8_t frame[OS_SCREEN_WIDTH * OS_SCREEN_HEIGHT * 2] = {};
    int depth = 16;
    int forcedDepth = 0; // 8 or 16: every depth the firmware sets becomes this one
    uint32_t flushes = 0;

    OsRefillFn refill = nullptr;
    std::vector<uint8_t> soundPlayed;
    std::vector<int32_t> soundChunks;
    bool soundKept = true;
    std::vector<HostUtterance> utterances;

    int backlight = 0;
    int backlightCalls = 0;
    int contrast = 0;
    int contrastAnswer = 0;
    int volumeCalls = 0;
    int32_t temperature[3] = {25, 25, 25};
    bool cardIdReadable = true;
    char cardId[OS_CARD_ID_SIZE] = {};
    OsVersionBlock version = {0, 1, 3, 16, 0};
    uint32_t mapCacheSize = kDefaultMapCache;
    uint32_t stackInUse = 8192;
    Region mapCache;
    OsControlBlock lastControl = {};
    const void *lastBuffer = nullptr;

    std::string debug;
    FILE *debugEcho = nullptr;
    const HostFrontEnd *frontEnd = nullptr;
};

Unit *s_unit = nullptr;

Unit &unit()
{
    if (s_unit == nullptr) host_reset();
    return *s_unit;
}

uint64_t nowMs() { return unit().elapsedTicks / OS_TICKS_PER_MS; }

void advanceTicks(uint64_t ticks)
{
    Unit &u = unit();
    u.elapsedTicks += ticks;
    u.raw = static_cast<uint32_t>(u.raw + ticks);
}

// The system's periodic callback, caught up for the time that passed since the last call.
void serviceTicks()
{
    Unit &u = unit();
    uint64_t now = nowMs();
    if (u.tickCallback == nullptr) {
        u.lastTickServiceMs = now;
        return;
    }
    uint64_t due = std::min<uint64_t>(now - u.lastTickServiceMs, kMaxTicksPerCall);
    u.lastTickServiceMs = now;
    for (uint64_t i = 0; i < due; ++i) {
        u.tickCallback();
        u.tickCalls++;
    }
}

void pumpFrontEnd()
{
    if (unit().frontEnd && unit().frontEnd->pump) unit().frontEnd->pump();
}

// A sleep drains the sound that is playing, as the system's audio would while we wait.
void drainSound()
{
    std::vector<uint8_t> sink;
    while (unit().refill != nullptr) host_pullSound(sink, SIZE_MAX);
}

// Paced, the sound plays at its rate in unit time, as the window's audio device plays it (fed
// up to the same queue ahead): a prompt takes its seconds, and the firmware waiting for it to end
// waits that long.
void paceSound()
{
    Unit &u = unit();
    const uint64_t now = nowMs();
    const uint64_t played = now * kSoundBytesPerSecond / 1000 - u.soundPacedMs * kSoundBytesPerSecond / 1000;
    u.soundPacedMs = now;
    u.soundQueued = played >= u.soundQueued ? 0 : u.soundQueued - played;
    std::vector<uint8_t> sink;
    if (u.soundQueued < HOST_SOUND_QUEUE_AHEAD) u.soundQueued += host_pullSound(sink, HOST_SOUND_QUEUE_AHEAD - u.soundQueued);
}

uint32_t passJitterMs()
{
    Unit &u = unit();
    if (u.jitterMs == 0) return 0;
    u.jitterState ^= u.jitterState << 13;
    u.jitterState ^= u.jitterState >> 17;
    u.jitterState ^= u.jitterState << 5;
    return u.jitterState % (u.jitterMs + 1);
}

OsWord nextEvent(uint8_t *buffer)
{
    Unit &u = unit();
    if (nowMs() >= u.timeLimitMs) throw HostStop{HostStop::TimeLimit, 0, "time limit"};
    pumpFrontEnd();
    buffer[0] = 0;
    if (!u.events.empty() && u.events.front().atMs <= nowMs()) {
        buffer[0] = u.events.front().value;
        buffer[1] = u.events.front().typed;
        if (buffer[0] == OS_EVENT_TOUCH) {
            u.touchX = u.events.front().x;
            u.touchY = u.events.front().y;
        }
        // The card goes or comes with its event, however the event was made.
        if (buffer[0] == KEY_CARD_INSERTED || buffer[0] == KEY_CARD_REMOVED)
            host_setCardPresent(buffer[0] == KEY_CARD_INSERTED);
        u.events.pop_front();
    }
    if (u.autoAdvanceMs) advanceTicks(static_cast<uint64_t>(u.autoAdvanceMs + passJitterMs()) * OS_TICKS_PER_MS);
    if (u.soundPaced) paceSound();
    return 0;
}

OsWord readGps()
{
    Unit &u = unit();
    if (u.gpsIn.empty() || u.gpsIn.front().atMs > nowMs()) return 0xFF;
    uint8_t b = u.gpsIn.front().value;
    u.gpsIn.pop_front();
    return b;
}

void keepDebugText(const char *text)
{
    Unit &u = unit();
    if (u.debug.size() > kDebugKeep) u.debug.erase(0, kDebugKeep / 2); // stays in its buffer
    u.debug += text;
    if (u.debugEcho) {
        std::fputs(text, u.debugEcho);
        std::fflush(u.debugEcho);
    }
}

// The region a reset unit gave back, with its size: a test that starts a unit per case takes
// it again, cleared, instead of faulting in megabytes of new pages each time (most of a table's
// time under the sanitizers).
Region s_spareCache;
size_t s_spareCacheSize = 0;

uint8_t *mapCacheRegion()
{
    Unit &u = unit();
    size_t size = size_t(u.mapCacheSize) + OS_STACK_REGION;
    if (!u.mapCache && s_spareCache && s_spareCacheSize == size) {
        u.mapCache = std::move(s_spareCache);
        std::memset(u.mapCache.get(), 0, size);
    }
    if (!u.mapCache) u.mapCache = mapRegion(size);
    return u.mapCache.get();
}

void insertTimed(std::deque<TimedByte> &queue, uint64_t atMs, uint8_t value, uint8_t typed = 0, int x = 0, int y = 0)
{
    auto later =
        std::upper_bound(queue.begin(), queue.end(), atMs, [](uint64_t t, const TimedByte &b) { return t < b.atMs; });
    queue.insert(later, TimedByte{atMs, value, typed, static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

} // namespace

OsWord os_syscall(int number, OsWord arg)
{
    Unit &u = unit();
    if (u.frontEnd && u.frontEnd->syncClock) u.frontEnd->syncClock();
    if (number != OSCALL_DEBUG_TEXT) serviceTicks();
    switch (number) {
    case OSCALL_FRAME_BUFFER: return reinterpret_cast<OsWord>(u.frame);
    case OSCALL_GET_EVENT: return nextEvent(reinterpret_cast<uint8_t *>(arg));
    case OSCALL_TOUCH_POSITION: {
        auto *at = reinterpret_cast<int32_t *>(arg);
        at[0] = u.touchX;
        at[1] = u.touchY;
        return 0;
    }
    case OSCALL_DEBUG_TEXT: keepDebugText(reinterpret_cast<const char *>(arg)); return 0;
    case OSCALL_FILE: hostfs_request(reinterpret_cast<OsRequest *>(arg)); return 0;
    case OSCALL_TICK_CALLBACK:
        u.tickCallback = reinterpret_cast<OsTickFn>(arg);
        u.lastTickServiceMs = nowMs();
        return 0;
    case OSCALL_SETUP: return 0;
    case OSCALL_PLAY_PCM: u.refill = reinterpret_cast<OsRefillFn>(arg); return 0;
    case OSCALL_VOLUME: u.volumeCalls++; return 0;
    case OSCALL_UTTERANCE: {
        const auto *said = reinterpret_cast<const OsUtterance *>(arg);
        u.utterances.push_back(
            {host_elapsedMs(), std::vector<int>(said->ids, said->ids + said->count), said->played != 0});
        return 0;
    }
    case OSCALL_SLEEP:
        pumpFrontEnd();
        if (u.frontEnd && u.frontEnd->sleep) {
            u.frontEnd->sleep(static_cast<int>(arg));
        } else {
            advanceTicks(static_cast<uint64_t>(arg) * OS_TICKS_PER_MS);
            if (u.soundPaced) paceSound();
            else drainSound();
        }
        return 0;
    case OSCALL_UPDATE_DISPLAY:
        u.flushes++;
        if (u.frontEnd && u.frontEnd->present) u.frontEnd->present(u.frame, u.depth);
        return 0;
    case OSCALL_GPS_READ: return readGps();
    case OSCALL_GPS_SEND: u.gpsSent += static_cast<char>(arg); return 0;
    case OSCALL_CONTRAST: u.contrast = static_cast<int>(arg); return u.contrastAnswer;
    case OSCALL_BACKLIGHT_A: u.backlight = static_cast<int>(arg); return 0;
    case OSCALL_BACKLIGHT_B: u.backlightCalls++; return 0;
    case OSCALL_HALT: throw HostStop{HostStop::Halt, 0, reinterpret_cast<const char *>(arg)};
    case OSCALL_EXIT: throw HostStop{HostStop::Exit, static_cast<int>(arg), "exit"};
    case OSCALL_TEMPERATURE_FALLBACK: return u.temperature[2];
    case OSCALL_CARD_ID:
        if (!u.cardIdReadable || !host_cardPresent()) return 0;
        std::memcpy(reinterpret_cast<char *>(arg), u.cardId, OS_CARD_ID_SIZE);
        return 2;
    case OSCALL_CONTROL: u.lastControl = *reinterpret_cast<const OsControlBlock *>(arg); return 0;
    case OSCALL_BUFFER: u.lastBuffer = reinterpret_cast<const void *>(arg); return 0;
    case OSCALL_GET_DEPTH: return u.depth;
    case OSCALL_SET_DEPTH: u.depth = u.forcedDepth != 0 ? u.forcedDepth : static_cast<int>(arg); return 0;
    case OSCALL_VERSION: {
        auto *block = reinterpret_cast<OsVersionBlock *>(arg);
        *block = u.version;
        return 0;
    }
    case OSCALL_RAW_TICKS: return u.raw;
    case OSCALL_MAPCACHE_SIZE: mapCacheRegion(); return u.mapCacheSize;
    case OSCALL_MAPCACHE_ADDRESS: return reinterpret_cast<OsWord>(mapCacheRegion());
    case OSCALL_TEMPERATURE: return u.temperature[arg == 0 ? 0 : 1];
    case OSCALL_STACK_IN_USE: return u.stackInUse;
    case OSCALL_TEXT_INPUT: u.textInput = arg != 0; return 0;
    default: return 0;
    }
}

void host_reset()
{
    // The last unit's debug buffer, already touched, is taken again: a new one of 2 MiB for each
    // reset cost a power-cut table most of its time under the sanitizers (three resets a cut).
    std::string debug;
    if (s_unit != nullptr) {
        if (s_unit->mapCache) {
            s_spareCacheSize = size_t(s_unit->mapCacheSize) + OS_STACK_REGION;
            s_spareCache = std::move(s_unit->mapCache);
        }
        debug = std::move(s_unit->debug);
    }
    delete s_unit;
    s_unit = new Unit;
    if (debug.capacity() < kDebugRoom) debug.assign(kDebugRoom, ' ');
    debug.clear(); // keeps the touched buffer
    s_unit->debug = std::move(debug);
    std::memcpy(s_unit->cardId, "SIMCARD-0000000000000001", OS_CARD_ID_SIZE);
    hostfs_reset();
}

void host_lastControlBlock(int32_t words[7]) { std::memcpy(words, &unit().lastControl, sizeof(OsControlBlock)); }

const void *host_lastBufferCall() { return unit().lastBuffer; }

void host_setFrontEnd(const HostFrontEnd *frontEnd) { unit().frontEnd = frontEnd; }

void host_setRawTicks(uint32_t ticks)
{
    // Moves forward to the given counter value, through a wrap when it lies behind.
    advanceTicks(static_cast<uint32_t>(ticks - unit().raw));
}

uint32_t host_rawTicks() { return unit().raw; }

void host_setMs(uint32_t ms)
{
    uint64_t target = static_cast<uint64_t>(ms) * OS_TICKS_PER_MS;
    if (target > unit().elapsedTicks) advanceTicks(target - unit().elapsedTicks);
}

void host_advanceTicks(uint64_t ticks) { advanceTicks(ticks); }

void host_advanceMs(uint32_t ms) { advanceTicks(static_cast<uint64_t>(ms) * OS_TICKS_PER_MS); }

uint32_t host_ms() { return unit().raw / OS_TICKS_PER_MS; }

void host_setAutoAdvanceMs(uint32_t ms) { unit().autoAdvanceMs = ms; }

void host_setPassJitter(uint32_t ms, uint32_t seed)
{
    unit().jitterMs = ms;
    unit().jitterState = seed != 0 ? seed : 1; // xorshift stays at 0 from 0
}

void host_setSoundPaced(bool paced)
{
    unit().soundPaced = paced;
    unit().soundPacedMs = nowMs();
}

void host_setTimeLimitMs(uint64_t ms) { unit().timeLimitMs = ms; }

uint64_t host_elapsedMs() { return nowMs(); }

uint32_t host_tickCallbackCalls() { return unit().tickCalls; }

void host_pushEvent(uint8_t code, uint64_t atMs) { insertTimed(unit().events, atMs, code); }

void host_press(uint8_t code, uint64_t atMs) { host_pushEvent(code, atMs); }

void host_release(uint8_t code, uint64_t atMs) { host_pushEvent(code | 0x80, atMs); }

void host_hold(uint8_t code, uint64_t atMs, uint32_t durationMs)
{
    host_press(code, atMs);
    host_release(code, atMs + durationMs);
}

void host_pushTyped(uint8_t character, uint64_t atMs)
{
    if (character != 0) insertTimed(unit().events, atMs, OS_EVENT_TYPED, character);
}

void host_touch(int kind, int x, int y, uint64_t atMs)
{
    insertTimed(unit().events, atMs, OS_EVENT_TOUCH, static_cast<uint8_t>(kind), std::clamp(x, 0, 319),
                std::clamp(y, 0, 239));
}

bool host_textInput() { return unit().textInput; }

size_t host_pendingEvents() { return unit().events.size(); }

void host_gpsFeed(const std::string &bytes, uint64_t atMs)
{
    for (char c : bytes) insertTimed(unit().gpsIn, atMs, static_cast<uint8_t>(c));
}

size_t host_gpsPending() { return unit().gpsIn.size(); }

const std::string &host_gpsSent() { return unit().gpsSent; }

uint8_t *host_frameBuffer() { return unit().frame; }

int host_depth() { return unit().depth; }

void host_forceDepth(int depth) { unit().forcedDepth = depth; }

uint32_t host_flushCount() { return unit().flushes; }

bool host_saveScreenPng(const std::string &path) { return host_savePng(path, unit().frame, unit().depth); }

const std::vector<uint8_t> &host_soundPlayed() { return unit().soundPlayed; }

const std::vector<int32_t> &host_soundChunks() { return unit().soundChunks; }

const std::vector<HostUtterance> &host_utterances() { return unit().utterances; }
void host_clearUtterances() { unit().utterances.clear(); }

bool host_soundPlaying() { return unit().refill != nullptr; }

void host_setSoundKept(bool keep) { unit().soundKept = keep; }

void host_dropKeptSound()
{
    std::vector<uint8_t>().swap(unit().soundPlayed);
    std::vector<int32_t>().swap(unit().soundChunks);
}

size_t host_pullSound(std::vector<uint8_t> &out, size_t maxBytes)
{
    Unit &u = unit();
    size_t taken = 0;
    while (u.refill != nullptr && taken < maxBytes) {
        uint8_t *chunk = nullptr;
        int32_t length = 0, more = 0;
        u.refill(&chunk, &length, &more);
        if (u.soundKept) u.soundChunks.push_back(more ? length : -1);
        if (chunk != nullptr && length > 0) {
            out.insert(out.end(), chunk, chunk + length);
            if (u.soundKept) u.soundPlayed.insert(u.soundPlayed.end(), chunk, chunk + length);
            taken += static_cast<size_t>(length);
        }
        if (!more) u.refill = nullptr;
    }
    return taken;
}

int host_backlight() { return unit().backlight; }
int host_backlightCalls() { return unit().backlightCalls; }
int host_contrast() { return unit().contrast; }
void host_setContrastAnswer(int answer) { unit().contrastAnswer = answer; }
int host_volumeCalls() { return unit().volumeCalls; }

void host_setTemperature(int32_t first, int32_t second, int32_t fallback)
{
    unit().temperature[0] = first;
    unit().temperature[1] = second;
    unit().temperature[2] = fallback;
}

void host_setCardId(const char *id24)
{
    unit().cardIdReadable = id24 != nullptr;
    if (id24) std::memcpy(unit().cardId, id24, OS_CARD_ID_SIZE);
}

void host_setOsVersion(int32_t status, int32_t major, int32_t minor, int32_t revision)
{
    unit().version = {status, 1, major, minor, revision};
}

void host_setMapCacheSize(uint32_t bytes)
{
    unit().mapCacheSize = bytes;
    unit().mapCache.reset();
}

void host_setStackInUse(uint32_t bytes) { unit().stackInUse = bytes; }

uint8_t *host_mapCache() { return mapCacheRegion(); }

const std::string &host_debugOutput() { return unit().debug; }

void host_clearDebugOutput() { unit().debug.clear(); }

void host_setDebugEcho(FILE *stream) { unit().debugEcho = stream; }
