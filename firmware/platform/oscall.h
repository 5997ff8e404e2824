// The system-call interface of the unit's operating system: one entry, a call number and one
// argument word, one result word. Only the platform layer calls it; the simulated unit
// (platform/host) implements it.
#pragma once

#include <cstdint>

using OsWord = intptr_t; // a value or the address of a block, as wide as an address

OsWord os_syscall(int number, OsWord arg);

// OSCALL_GET_EVENT: byte 0 OS_EVENT_TYPED carries a typed character (Windows-1252) in byte 1.
constexpr uint8_t OS_EVENT_TYPED = 0x01;
// Byte 0 OS_EVENT_TOUCH: the touch screen, byte 1 the kind (1 down, 2 hold, 3 move, 4 up); its
// position is read with OSCALL_TOUCH_POSITION.
constexpr uint8_t OS_EVENT_TOUCH = 0x02;

enum OsCall : int {
    OSCALL_FRAME_BUFFER = 1,
    OSCALL_GET_EVENT = 2,     // arg: 4-byte buffer, event code in byte 0
    OSCALL_DEBUG_TEXT = 3,    // arg: NUL-terminated text
    OSCALL_FILE = 4,          // arg: OsRequest
    OSCALL_TICK_CALLBACK = 5, // arg: void (*)()
    OSCALL_SETUP = 6,         // arg: 4, once after the tick callback
    OSCALL_PLAY_PCM = 7,      // arg: OsRefillFn
    OSCALL_VOLUME = 8,        // arg: 100
    OSCALL_SLEEP = 9,         // arg: 100
    OSCALL_UPDATE_DISPLAY = 10,
    OSCALL_GPS_READ = 11, // result: byte, 0xFF when none waiting
    OSCALL_GPS_SEND = 12, // arg: one byte
    OSCALL_CONTRAST = 15, // result: 0 on success
    OSCALL_BACKLIGHT_A = 16,
    OSCALL_BACKLIGHT_B = 17,
    OSCALL_HALT = 19, // arg: text; does not return
    OSCALL_EXIT = 20, // arg: event code; does not return
    OSCALL_TEMPERATURE_FALLBACK = 21,
    OSCALL_CARD_ID = 23, // arg: 24-byte buffer; result 2 when filled
    OSCALL_CONTROL = 24, // arg: OsControlBlock
    OSCALL_GET_DEPTH = 29,
    OSCALL_SET_DEPTH = 30,
    OSCALL_BUFFER = 32,        // arg: a buffer of the caller
    OSCALL_VERSION = 33,       // arg: OsVersionBlock
    OSCALL_RAW_TICKS = 34,     // free-running 3.6864 MHz counter
    OSCALL_MAPCACHE_SIZE = 36, // arg: size of the stack region after the cache
    OSCALL_MAPCACHE_ADDRESS = 37,
    OSCALL_TEMPERATURE = 42, // arg: 0, then 1
    OSCALL_STACK_IN_USE = 43,
    OSCALL_TEXT_INPUT = 44, // arg: 1 while a text box wants typed characters, 0 after
    OSCALL_TOUCH_POSITION = 45, // arg: two int32 words, x and y pixels from the top left
    OSCALL_UTTERANCE = 60,  // arg: OsUtterance; kept by the simulated unit's log
};

// OSCALL_UTTERANCE block: the voice phrase numbers and clip ids of one utterance, in order.
struct OsUtterance {
    const int16_t *ids;
    int32_t count;
    int32_t played;
};

// Request block of OSCALL_FILE: {operation; argument 1; argument 2; argument 3 or result}.
struct OsRequest {
    OsWord op;
    OsWord arg1;
    OsWord arg2;
    OsWord arg3;
};

enum OsFileOp : int {
    OSREQ_OPEN = 0,
    OSREQ_CLOSE = 1,
    OSREQ_SEEK = 2,
    OSREQ_READ = 3,
    OSREQ_WRITE = 4,
    OSREQ_REMOVE = 8,
    OSREQ_FIND_FIRST = 10,
    OSREQ_FIND_NEXT = 11,
    OSREQ_FIND_CLOSE = 12,
    OSREQ_SIZE = 13,
    OSREQ_RENAME = 16, // arg1 old name, arg2 new name
};

// The system's directory-search record: 216 bytes, fields at fixed offsets.
constexpr int OSFIND_RECORD_SIZE = 216;
constexpr int OSFIND_NAME = 13; // NUL-terminated 8.3 name
constexpr int OSFIND_NAME_MAX = 15;
constexpr int OSFIND_ATTRIBUTE = 28;
constexpr int OSFIND_DATE = 30; // 16-bit FAT date word
constexpr int OSFIND_TIME = 32; // 16-bit FAT time word
constexpr int OSFIND_SIZE = 36; // 32-bit
constexpr uint8_t OSFIND_ATTR_DIRECTORY = 0x10;
constexpr uint8_t OSFIND_ATTR_ARCHIVE = 0x20;

// OSCALL_VERSION block: {status, 1, major, minor, revision}.
struct OsVersionBlock {
    int32_t status;
    int32_t request;
    int32_t major;
    int32_t minor;
    int32_t revision;
};

// OSCALL_CONTROL block, 28 bytes: an operation number 0 to 10 and six argument words.
constexpr int OS_CONTROL_OPS = 11;
struct OsControlBlock {
    int32_t op;
    int32_t args[6];
};
static_assert(sizeof(OsControlBlock) == 28);

// The sound refill callback handed over with OSCALL_PLAY_PCM.
using OsRefillFn = void (*)(uint8_t **chunk, int32_t *length, int32_t *more);
using OsTickFn = void (*)();

constexpr uint32_t OS_TICKS_PER_MS = 3686; // 3.6864 MHz
constexpr uint32_t OS_CARD_ID_SIZE = 24;
constexpr uint32_t OS_STACK_REGION = 512000;
constexpr int OS_SCREEN_WIDTH = 320;
constexpr int OS_SCREEN_HEIGHT = 240;
