// The platform layer: the firmware's only boundary to the unit's operating system.
// Every file, clock, input, display, serial, device and memory operation goes through here.
// Sound output and speech samples are in platform/platsound.h.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_PATH = 128; // including the terminator

// Opaque non-zero handle of an open file; closed by its owner with os_fclose.
struct OsFileHandle;
using OsFile = OsFileHandle *;

// The caller's directory-search result (276 bytes on the unit).
struct OsFindEntry {
    uint32_t reserved; // always 0
    uint32_t size;
    uint32_t attribute;
    uint32_t date; // copy of the 16-bit date word
    uint32_t time; // copy of the 16-bit time word
    char name[256];
};
static_assert(sizeof(OsFindEntry) == 276);

// Input event codes of os_getKey (one byte; KEY_RELEASED marks the release of a key).
enum OsEventCode : uint8_t {
    KEY_RELEASED = 0x80,
    KEY_ENTER = 13,
    KEY_CARD_REMOVED = '#',
    KEY_CARD_INSERTED = 'C',
    KEY_USB_CONNECT = '(',
    KEY_USB_DISCONNECT = ')',
    KEY_ZOOM_IN = 123,  // the platform's '+'
    KEY_ZOOM_OUT = 122, // the platform's '-'
    KEY_VOLUME_UP = 'I',
    KEY_VOLUME_DOWN = 'D',
    KEY_CANCEL = 'E',
    KEY_MENU = 'M',
    KEY_OPTIONS = 'P',
    KEY_SIMULATION = 'S',
};

// Files and directories. Paths are "a:\..." (internal storage) or "b:\..." (card), shorter
// than MAX_PATH; a path without a drive is in the system's current directory.
OsFile os_fopen(const char *path, const char *mode);
int os_fclose(OsFile file);
int32_t os_fread(void *buffer, int32_t count, OsFile file);
int32_t os_fwrite(const void *buffer, int32_t count, OsFile file);
int32_t os_fseek(OsFile file, int32_t offset, int whence);
int os_remove(const char *path);
int32_t os_getFileSize(const char *path);                  // -1 when the file does not exist
int os_rename(const char *newName, const char *oldName);   // new name first; non-zero when done
int os_findFirst(const char *pattern, OsFindEntry *entry); // 0 found, 1 none
int os_findNext(OsFindEntry *entry);
void os_findClose();
inline void os_findClose(OsFindEntry *) { os_findClose(); }

// Clock (ms since start, corrected for the counter's wrap).
uint32_t osTime();
uint32_t os_getRawTicks();
uint32_t os_msSince(uint32_t rawStart);

// Input: next event code, 0 when none; a character typed on a PC keyboard comes as
// OS_TYPED_CHAR | its Windows-1252 code (only while text input is asked for).
constexpr int OS_TYPED_CHAR = 0x100;
int os_getKey();
// Asks for typed characters (a text box is shown) or stops asking; a unit without a
// keyboard ignores it.
void os_setTextInput(int on);
// A touch comes as OS_TOUCH | its kind (1 down, 2 hold, 3 move, 4 up); its position, in the
// windows' coordinates (y negative downward), is that of the last touch event read.
constexpr int OS_TOUCH = 0x200;
void os_getTouchPosition(int *x, int *y);

// Display: 320 x 240 at 8 or 16 bits per pixel.
void *os_getFrameBuffer();
void os_updateDisplay();
void os_getScreenSize(int *width, int *height);
int os_getScreenDepth();
void os_setScreenDepth(int depth);

// GPS serial port: a byte 0..254, or 0xFFFF when none is waiting.
constexpr int OS_GPS_NONE = 0xFFFF;
int os_readGpsByte();
void os_resetGPS();

// Device controls and identity.
int os_setBacklight(int percent);
int os_getBacklight(); // the value last given to os_setBacklight, 0 before any
int os_setContrast(int value);
int32_t os_readTemperatureSensor();
// The card identifier (24 bytes); length stays 0 and the result is 0 when the card gives none.
int os_getCardId(char *buffer, int *length, int bufferSize);
// The 16-byte identifier of drive "B:"; 1 and length 16 when given, else 0 and length 0.
int os_getDriveId(const char *drive, char *buffer, int *length);

// Memory: the map-cache region handed out by the system, followed by the stack region.
void os_init();
int os_getMapCache(uint8_t **address, uint32_t *size);
void *os_allocStatic();
uint32_t os_checkStack(uint32_t limit);

// Version and identity.
void os_checkVersion();
void os_writeVersionIni();

// Operations nothing in the firmware calls yet (platextra.cpp).
// The system's status word; the three numbers are filled only when it is 0.
int os_getVersion(int32_t *major, int32_t *minor, int32_t *revision);
// 1 when the copy is complete; 0 when the destination exists, a file cannot be opened or a
// block fails (a partial destination is removed).
int os_copyFile(const char *destination, const char *source);
// A device-control request (operation 0 to 10, six argument words); -1 for another operation.
int32_t os_controlRequest(int op, const int32_t args[6]);
// One device-control wrapper per operation number.
#define OS_CONTROL_DECLARE(n) int32_t os_control##n(const int32_t args[6]);
OS_CONTROL_DECLARE(0)
OS_CONTROL_DECLARE(1)
OS_CONTROL_DECLARE(2)
OS_CONTROL_DECLARE(3)
OS_CONTROL_DECLARE(4)
OS_CONTROL_DECLARE(5)
OS_CONTROL_DECLARE(6)
OS_CONTROL_DECLARE(7)
OS_CONTROL_DECLARE(8)
OS_CONTROL_DECLARE(9)
OS_CONTROL_DECLARE(10)
#undef OS_CONTROL_DECLARE
int32_t os_bufferRequest(void *buffer);
// File requests 5, 6 and 9 of the system: a fresh block with the three argument words; the
// result is the block's fourth word as the system left it.
intptr_t os_fileRequest5(intptr_t arg1, intptr_t arg2, intptr_t arg3);
intptr_t os_fileRequest6(intptr_t arg1, intptr_t arg2, intptr_t arg3);
intptr_t os_fileRequest9(intptr_t arg1, intptr_t arg2, intptr_t arg3);
// Stack dumps to the debug output: the 32-bit words of a frame (at most 64) with their
// addresses, and the stack region's use (bytes still holding the fill from start-up).
void os_dumpStackFrame(const void *frame, int words);
uint32_t os_dumpStackRegion();
// The assertion handler under the platform's name.
[[noreturn]] void os_assertFailed(const char *sourceFile, int line, const char *expression);

// Others.
void os_sleep(int ms);
uint16_t os_readU16(const uint8_t *p);
uint32_t os_readU24(const uint8_t *p);
uint32_t os_readU32(const uint8_t *p);
void os_readS12Pair(int32_t *a, int32_t *b, const uint8_t *p);
void os_emptyHook();
int os_trueHook();

// Debug text output and the debug ring (every "\n" reaches the system as CR LF).
void os_debugPrintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void os_dumpDebugLog(const char *path);
const char *os_debugText(); // the start of the debug area

// Exit: flag 0 logs and returns, flag 1 ends the program through the exit hook.
using ExitHook = int (*)(int flag, const char *text);
void AppExit(const char *sourceFile, int line, int flag);
void os_setExitHook(ExitHook hook);
[[noreturn]] void os_exitFatal(const char *sourceFile, int line); // AppExit with flag 1
[[noreturn]] void os_halt(const char *text);

// Back to the state at power-on (tests).
void os_reset();
