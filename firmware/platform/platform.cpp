// The platform layer: files, directory search, clock, input, display, GPS port, device
// controls, memory set-up and the version identity, each over one system call.
#include "platform/platform.h"

#include "engine/general/gebytes.h"
#include "platform/build.h"
#include "platform/errors.h"
#include "platform/fwreset.h"
#include "platform/oscall.h"
#include "platform/platint.h"
#include "platform/platsound.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kStackFill = 0x55;
constexpr uint32_t kStackGuard = 1024;     // the top of the stack region never filled
constexpr uint32_t kClockWrapMs = 1165210; // 2^32 ticks in ms
constexpr const char *kResetSentence = "$PSRF101,1,1,1,96000,497260,921,12,4*2A\r\n";
constexpr const char *kUpgradeMessage = "Please upgrade the software in this Wyv";
constexpr int kVersionIniMax = 1000;

struct PlatformState {
    uint32_t tickCalls;
    uint32_t seconds;
    uint32_t lastMs;
    uint32_t wrapOffset;
    uint8_t *mapCache;
    uint32_t mapCacheSize;
    uint8_t *mapCacheEnd;
    uint32_t gpsResets;
    int backlight;
};

PlatformState s_state;
uint8_t s_findRecord[OSFIND_RECORD_SIZE];

OsWord fileRequest(int op, OsWord arg1, OsWord arg2 = 0, OsWord arg3 = 0)
{
    OsRequest request = {op, arg1, arg2, arg3};
    os_syscall(OSCALL_FILE, reinterpret_cast<OsWord>(&request));
    return request.arg3;
}

OsWord addressOf(const void *p) { return reinterpret_cast<OsWord>(p); }

void tickCallback()
{
    if (s_state.tickCalls++ > 1000) {
        s_state.tickCalls = 0;
        s_state.seconds++;
    }
}

int takeFoundEntry(OsWord found, OsFindEntry *entry)
{
    std::memset(entry, 0, sizeof *entry);
    if (found == 0) return 1;
    const uint8_t *record = s_findRecord;
    const char *name = reinterpret_cast<const char *>(record + OSFIND_NAME);
    size_t n = strnlen(name, OSFIND_NAME_MAX);
    std::memcpy(entry->name, name, n);
    entry->attribute = record[OSFIND_ATTRIBUTE];
    entry->date = os_readU16(record + OSFIND_DATE);
    entry->time = os_readU16(record + OSFIND_TIME);
    entry->size = os_readU32(record + OSFIND_SIZE);
    return 0;
}

// Appends to buf (of size cap) the formatted text; the text never overruns.
void appendText(char *buf, int cap, const char *fmt, const char *a, const char *b = "", const char *c = "")
{
    size_t used = std::strlen(buf);
    std::snprintf(buf + used, cap - used, fmt, a, b, c);
}

} // namespace

// ---- Files and directories ----

OsFile os_fopen(const char *path, const char *mode)
{
    if (std::strlen(path) >= MAX_PATH) errors_assertFailed(__FILE__, __LINE__, "strlen(filename) < MAX_PATH");
    return reinterpret_cast<OsFile>(fileRequest(OSREQ_OPEN, addressOf(path), addressOf(mode)));
}

int os_fclose(OsFile file)
{
    if (file == nullptr) {
        os_debugPrintf("Attempt to close NULL file pointer\n");
        return 1;
    }
    return static_cast<int>(fileRequest(OSREQ_CLOSE, addressOf(file)));
}

int32_t os_fread(void *buffer, int32_t count, OsFile file)
{
    if (count < 0) return -1;
    return static_cast<int32_t>(fileRequest(OSREQ_READ, addressOf(file), addressOf(buffer), count));
}

int32_t os_fwrite(const void *buffer, int32_t count, OsFile file)
{
    if (count < 0) return -1;
    return static_cast<int32_t>(fileRequest(OSREQ_WRITE, addressOf(file), addressOf(buffer), count));
}

int32_t os_fseek(OsFile file, int32_t offset, int whence)
{
    return static_cast<int32_t>(fileRequest(OSREQ_SEEK, addressOf(file), offset, whence));
}

int os_remove(const char *path) { return static_cast<int>(fileRequest(OSREQ_REMOVE, addressOf(path))); }

int32_t os_getFileSize(const char *path) { return static_cast<int32_t>(fileRequest(OSREQ_SIZE, addressOf(path))); }

int os_rename(const char *newName, const char *oldName)
{
    return static_cast<int>(fileRequest(OSREQ_RENAME, addressOf(oldName), addressOf(newName)) & 0xFF);
}

int os_findFirst(const char *pattern, OsFindEntry *entry)
{
    std::memset(s_findRecord, 0, sizeof s_findRecord);
    OsWord found = fileRequest(OSREQ_FIND_FIRST, addressOf(pattern), addressOf(s_findRecord));
    return takeFoundEntry(found, entry);
}

int os_findNext(OsFindEntry *entry)
{
    return takeFoundEntry(fileRequest(OSREQ_FIND_NEXT, addressOf(s_findRecord)), entry);
}

void os_findClose() { fileRequest(OSREQ_FIND_CLOSE, addressOf(s_findRecord)); }

// ---- Clock ----

uint32_t os_getRawTicks() { return static_cast<uint32_t>(os_syscall(OSCALL_RAW_TICKS, 0)); }

uint32_t osTime()
{
    uint32_t ms = os_getRawTicks() / OS_TICKS_PER_MS;
    if (ms < s_state.lastMs) s_state.wrapOffset += kClockWrapMs;
    s_state.lastMs = ms;
    return ms + s_state.wrapOffset;
}

uint32_t os_msSince(uint32_t rawStart) { return (os_getRawTicks() - rawStart) / OS_TICKS_PER_MS; }

// ---- Input ----

int os_getKey()
{
    uint8_t event[4] = {};
    os_syscall(OSCALL_GET_EVENT, addressOf(event));
    int code = event[0];
    if (code == OS_EVENT_TYPED) return event[1] != 0 ? OS_TYPED_CHAR | event[1] : 0;
    if (code == OS_EVENT_TOUCH) return event[1] >= 1 && event[1] <= 4 ? OS_TOUCH | event[1] : 0;
    if (code == 'T') return 'P';
    if (code == KEY_USB_CONNECT || code == KEY_USB_DISCONNECT) os_debugPrintf("usb connect/disconnect\n");
    return code;
}

void os_setTextInput(int on) { os_syscall(OSCALL_TEXT_INPUT, on != 0); }

void os_getTouchPosition(int *x, int *y)
{
    int32_t at[2] = {0, 0};
    os_syscall(OSCALL_TOUCH_POSITION, addressOf(at));
    *x = at[0];
    *y = -at[1];
}

// ---- Display ----

void *os_getFrameBuffer() { return reinterpret_cast<void *>(os_syscall(OSCALL_FRAME_BUFFER, 0)); }

void os_updateDisplay() { os_syscall(OSCALL_UPDATE_DISPLAY, 0); }

void os_getScreenSize(int *width, int *height)
{
    *width = OS_SCREEN_WIDTH;
    *height = OS_SCREEN_HEIGHT;
}

int os_getScreenDepth()
{
    int depth = static_cast<int>(os_syscall(OSCALL_GET_DEPTH, 0));
    if (depth != 8 && depth != 16) {
        os_debugPrintf("Warning: invalid screen depth=%d -> assume depth=8\n", depth);
        return 8;
    }
    return depth;
}

void os_setScreenDepth(int depth)
{
    if (depth != 8 && depth != 16) errors_assertFailed(__FILE__, __LINE__, "depth == 8 || depth == 16");
    os_syscall(OSCALL_SET_DEPTH, depth);
}

// ---- GPS serial port ----

int os_readGpsByte()
{
    int byte = static_cast<int>(os_syscall(OSCALL_GPS_READ, 0) & 0xFF);
    return byte == 0xFF ? OS_GPS_NONE : byte;
}

void os_resetGPS()
{
    // Without a receiver the reset repeats every quarter minute: the sentence is said once,
    // then every hundredth reset is counted.
    if (s_state.gpsResets == 0) os_debugPrintf("os_resetGPS(): %s\n", kResetSentence);
    else if (s_state.gpsResets % 100 == 0)
        os_debugPrintf("os_resetGPS(): %u resets since start\n", static_cast<unsigned>(s_state.gpsResets));
    s_state.gpsResets++;
    for (const char *p = kResetSentence; *p; ++p) os_syscall(OSCALL_GPS_SEND, static_cast<uint8_t>(*p));
}

// ---- Device controls and identity ----

int os_setBacklight(int percent)
{
    s_state.backlight = percent;
    os_syscall(OSCALL_BACKLIGHT_A, percent);
    os_syscall(OSCALL_BACKLIGHT_B, percent);
    return 1;
}

int os_getBacklight() { return s_state.backlight; }

int os_setContrast(int value) { return os_syscall(OSCALL_CONTRAST, value) == 0 ? 1 : 0; }

int32_t os_readTemperatureSensor()
{
    auto notReady = [](int32_t v) { return v == 0x12345678 || v == 0x12345679; };
    int32_t reading = static_cast<int32_t>(os_syscall(OSCALL_TEMPERATURE, 0));
    if (!notReady(reading)) return reading;
    reading = static_cast<int32_t>(os_syscall(OSCALL_TEMPERATURE, 1));
    if (!notReady(reading)) return reading;
    return static_cast<int32_t>(os_syscall(OSCALL_TEMPERATURE_FALLBACK, reading));
}

// A card that gives no identifier reports the failure: a made-up identifier would be the same
// for every such card.
int os_getCardId(char *buffer, int *length, int bufferSize)
{
    *length = 0;
    if (bufferSize < static_cast<int>(OS_CARD_ID_SIZE)) return 0;
    if (os_syscall(OSCALL_CARD_ID, addressOf(buffer)) != 2) return 0;
    *length = OS_CARD_ID_SIZE;
    return 1;
}

int os_getDriveId(const char *drive, char *buffer, int *length)
{
    constexpr int kDriveIdSize = 16;
    bool cardDrive = drive != nullptr && (drive[0] == 'B' || drive[0] == 'b') && drive[1] == ':';
    char id[OS_CARD_ID_SIZE];
    int idLength = 0;
    if (!cardDrive || *length < kDriveIdSize || !os_getCardId(id, &idLength, sizeof id)) {
        *length = 0;
        return 0;
    }
    std::memcpy(buffer, id, kDriveIdSize);
    *length = kDriveIdSize;
    return 1;
}

// ---- Memory ----

void os_init()
{
    s_state.seconds = 0;
    os_syscall(OSCALL_TICK_CALLBACK, reinterpret_cast<OsWord>(&tickCallback));
    os_syscall(OSCALL_SETUP, 4);
    os_setVolume(60);

    s_state.mapCacheSize = static_cast<uint32_t>(os_syscall(OSCALL_MAPCACHE_SIZE, OS_STACK_REGION));
    s_state.mapCache = reinterpret_cast<uint8_t *>(os_syscall(OSCALL_MAPCACHE_ADDRESS, 0));
    if (s_state.mapCache == nullptr) errors_assertFailed(__FILE__, __LINE__, "map_cache != NULL");
    if (s_state.mapCacheSize == 0) errors_assertFailed(__FILE__, __LINE__, "map_cacheSize > 0");
    s_state.mapCacheEnd = s_state.mapCache + s_state.mapCacheSize;
    os_debugPrintf("os_init: Mapcache    @ %p, size = %d\n", static_cast<void *>(s_state.mapCache),
                   static_cast<int>(s_state.mapCacheSize));

    // A stack already deeper than its region leaves nothing to fill, not a huge count.
    uint32_t inUse = static_cast<uint32_t>(os_syscall(OSCALL_STACK_IN_USE, 0));
    uint32_t free = inUse < OS_STACK_REGION ? OS_STACK_REGION - inUse : 0;
    uint32_t fill = free < OS_STACK_REGION - kStackGuard ? free : OS_STACK_REGION - kStackGuard;
    std::memset(s_state.mapCacheEnd, kStackFill, fill);
}

int os_getMapCache(uint8_t **address, uint32_t *size)
{
    *address = s_state.mapCache;
    *size = s_state.mapCacheSize;
    return 1;
}

void *os_allocStatic() { return nullptr; }

uint32_t os_checkStack(uint32_t limit)
{
    if (limit == 0) limit = OS_STACK_REGION;
    if (limit < kStackGuard) limit = kStackGuard;
    if (limit > OS_STACK_REGION) limit = OS_STACK_REGION;
    uint32_t i = 0;
    while (s_state.mapCacheEnd != nullptr && i < limit && s_state.mapCacheEnd[i] == kStackFill) ++i;
    if (i < kStackGuard) errors_assertFailedMsg(__FILE__, __LINE__, "(i>=1024)", "Critical System Stack Error");
    return i;
}

// ---- Version and identity ----

void os_checkVersion()
{
    char message[51];
    std::snprintf(message, sizeof message, "%s", kUpgradeMessage);
    OsVersionBlock block = {0, 1, 0, 0, 0};
    os_syscall(OSCALL_VERSION, addressOf(&block));
    if (block.status != 0) os_halt(message);
    // Each part is compared by itself: 4.0 is refused as well as 3.15.
    if (block.major < 3 || block.minor < 16 || block.revision < 0) os_halt(message);
}

void os_writeVersionIni()
{
    char text[512] = "[VersionInfo]\r\n";
    appendText(text, sizeof text, "Name = %s\r\n", BUILD_MODEL);
    appendText(text, sizeof text, "Brand = %s\r\n", BUILD_BRAND);
    appendText(text, sizeof text, "VersionID = %s.%s.%s\r\n", BUILD_VERSION_MAJOR, BUILD_VERSION_MINOR,
               BUILD_VERSION_BUILD);
    appendText(text, sizeof text, "BuildTime = %s,%s\r\n", BUILD_DATE, BUILD_TIME);
    int32_t length = static_cast<int32_t>(std::strlen(text));

    OsFile file = os_fopen("version.ini", "r+b");
    if (file != nullptr) {
        char old[kVersionIniMax + 1] = {};
        int32_t got = os_fread(old, kVersionIniMax, file);
        os_fclose(file);
        if (got == length && std::memcmp(old, text, length) == 0) return;
    }
    file = os_fopen("version.ini", "w+b");
    if (file == nullptr) return;
    os_fwrite(text, length, file);
    os_fclose(file);
}

// ---- Others ----

void os_sleep(int ms)
{
    os_syscall(OSCALL_SLEEP, 100);
    os_debugPrintf("TODO: os_sleep(%d) called\n", ms);
}

uint16_t os_readU16(const uint8_t *p) { return gebytes_readU16(p); }
uint32_t os_readU24(const uint8_t *p) { return gebytes_readU24(p); }
uint32_t os_readU32(const uint8_t *p) { return gebytes_readU32(p); }
void os_readS12Pair(int32_t *a, int32_t *b, const uint8_t *p) { gebytes_readS12Pair(a, b, p); }

void os_emptyHook() {}

int os_trueHook() { return 1; }

void os_reset()
{
    platdebug_reset();
    platsound_reset();
    s_state = {};
    std::memset(s_findRecord, 0, sizeof s_findRecord);
}
FW_RESET(os_reset, FWRESET_PLATFORM);
