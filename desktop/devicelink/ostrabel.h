// The device-link session library's binary interface: entry points in the order the
// desktop binds them, and the records that cross it (sizes and offsets are fixed).
// Texts: "const char *" is 8-bit ANSI, "const char16_t *" wide; all zero-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One-byte packing leaves no padding, so an offset is the sum of the field sizes before it: text
// starts at 2 + 2 + 261 = 265 and detail at 265 + 2049 + 10 = 2324. A reserved array may be split
// to name a field inside it, as long as the total stays the same.
struct TOstrabelErrorRecord {
    uint8_t reserved0[2];
    uint16_t kind; // only kinds 2 and 3 carry text
    uint8_t reserved1[261];
    char text[2049];
    uint8_t reserved2[10];
    char detail[2049];
    uint8_t reserved3[3];
};
// These checks stop the build when a field is added, widened or moved; a shifted record would
// otherwise compile and be read at the wrong bytes.
static_assert(sizeof(TOstrabelErrorRecord) == 4376);
static_assert(offsetof(TOstrabelErrorRecord, kind) == 2);
static_assert(offsetof(TOstrabelErrorRecord, text) == 265);
static_assert(offsetof(TOstrabelErrorRecord, detail) == 2324);

// Records come as an array, so the size is also the step between them: the third one starts at
// byte 224.
struct TOstrabelStorageRecord {
    char16_t name[52]; // zero-terminated within these 104 bytes
    // Unsigned 32 bits, so the largest amount a record can state is 4294967295, one byte short of
    // 4 GiB.
    uint32_t totalBytes;
    uint32_t freeBytes;
};
static_assert(sizeof(TOstrabelStorageRecord) == 112);
static_assert(offsetof(TOstrabelStorageRecord, totalBytes) == 104);
static_assert(offsetof(TOstrabelStorageRecord, freeBytes) == 108);

struct TOstrabelFileRecord {
    char16_t name[128]; // zero-padded
    uint8_t reserved0[4];
    // Signed, unlike the storage counts, so it ends at 2147483647.
    int32_t size;
    uint8_t reserved1[8];
    // A bit mask, to be tested with & and not ==: 0x30 has both the directory and the archive bit
    // set.
    uint8_t attributes;
    uint8_t reserved2[135];
};
static_assert(sizeof(TOstrabelFileRecord) == 408);
static_assert(offsetof(TOstrabelFileRecord, size) == 260);
static_assert(offsetof(TOstrabelFileRecord, attributes) == 272);

struct TOstrabelProcessRecord {
    char16_t name[128];
};
static_assert(sizeof(TOstrabelProcessRecord) == 256);

// Text lengths count char16_t units of two bytes: deviceName takes 200 bytes, which puts
// versionMajor at 20 + 200 + 8 = 228 and deviceText at 228 + 12 = 240.
struct TOstrabelDeviceInformation {
    uint8_t reserved0[20];
    char16_t deviceName[100];
    uint8_t reserved1[8];
    // The version comes as three numbers: the simulated unit's 3.60.1026 arrives as 3, 60 and
    // 1026.
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t versionBuild;
    char16_t deviceText[128];
    uint8_t reserved2[1824];
};
static_assert(sizeof(TOstrabelDeviceInformation) == 2320);
static_assert(offsetof(TOstrabelDeviceInformation, deviceName) == 20);
static_assert(offsetof(TOstrabelDeviceInformation, versionMajor) == 228);
static_assert(offsetof(TOstrabelDeviceInformation, deviceText) == 240);

struct TOstrabelDeviceId {
    uint8_t reserved[256];
    uint32_t deviceId; // 0: no device
};
static_assert(sizeof(TOstrabelDeviceId) == 260);

struct TOstrabelGpsVersion {
    uint8_t reserved[200];
    int32_t major;
    int32_t minor;
    int32_t build;
};
static_assert(sizeof(TOstrabelGpsVersion) == 212);

#pragma pack(pop)

// File attribute bits of TOstrabelFileRecord.
constexpr uint8_t kOstrabelAttrDirectory = 0x10;
constexpr uint8_t kOstrabelAttrArchive = 0x20;

// Every entry point in binding order.
#define KX_OSTRABEL_ENTRY_POINTS(X)                                                                         \
    X(CreateSession) X(Version) X(DevicesLoaded) X(LoadDevice) X(LockDevice) X(GetDeviceInformation)       \
    X(GetErrorInformation) X(SetLogging) X(PelladorCancelLoadFile) X(PelladorCancelSaveFile)                \
    X(PelladorConnect) X(PelladorConnectionStatus) X(PelladorCreateDirectory) X(PelladorDeleteFile)         \
    X(PelladorDisconnect) X(PelladorGetAvailableStorage) X(PelladorGetApplicationVersion)                   \
    X(PelladorDirectoryExists) X(PelladorGetDirectoryEnum) X(PelladorRemoveDirectory) X(PelladorFileExists) \
    X(PelladorGetInstalledFiles) X(PelladorLoadFile) X(PelladorLoadFileStatus) X(PelladorSaveFile)          \
    X(PelladorSaveFileStatus) X(PelladorMoveFile) X(PelladorGetUploadExitStatus)                           \
    X(PelladorGetDownloadExitStatus) X(PelladorGetCardID) X(PelladorGetDeviceID) X(PelladorGetProcessList)  \
    X(PelladorRegOpenKeyEx) X(PelladorRegEnumKeyEx) X(PelladorRegCreateKeyEx) X(PelladorRegCloseKey)        \
    X(PelladorRegDeleteKey) X(PelladorRegQueryInfoKey) X(PelladorRegEnumValue) X(PelladorRegDeleteValue)    \
    X(PelladorRegQueryValueEx) X(PelladorRegSetValueEx) X(PelladorDeltree) X(PelladorFormatMedia)           \
    X(PelladorGenericCommand) X(PelladorLoadBootloader) X(PelladorLoadBootloaderStatus)                     \
    X(PelladorSendUSBDebugPacket) X(PelladorGetUSBDebugPacket) X(PelladorGetUnitID) X(PelladorSetUnitID)    \
    X(PelladorGetFileCRC) X(PelladorGetLocalFileCRC) X(PelladorGetLoadBootloaderExitStatus)                 \
    X(PelladorGetNANDFlashDump) X(PelladorGetFileHash) X(PelladorGetLoadGPSFirmwareExitStatus)              \
    X(PelladorLoadGPSFirmware) X(PelladorLoadGPSFirmwareStatus) X(PelladorCreateProcess)                    \
    X(PelladorFindFirstFile) X(PelladorGetGpsDeviceVersion) X(PelladorGetSystemMetrics) X(UnlockDevice)     \
    X(UnloadDevice) X(ClearLock) X(ClearAllLocks) X(DestroySession)

// The names from the list above that have no prototype below; the two groups together make up the
// whole list. A name that gains a prototype has to leave this one, and a new entry point belongs
// in exactly one of the two.
#define KX_OSTRABEL_BOUND_ONLY(X)                                                                          \
    X(Version) X(DevicesLoaded) X(SetLogging) X(PelladorConnectionStatus) X(PelladorGetApplicationVersion) \
    X(PelladorGetDirectoryEnum) X(PelladorGetCardID) X(PelladorRegEnumKeyEx) X(PelladorRegCreateKeyEx)     \
    X(PelladorRegDeleteKey) X(PelladorRegQueryInfoKey) X(PelladorRegEnumValue) X(PelladorRegDeleteValue)   \
    X(PelladorRegSetValueEx) X(PelladorDeltree) X(PelladorSendUSBDebugPacket) X(PelladorGetUSBDebugPacket) \
    X(PelladorGetUnitID) X(PelladorSetUnitID) X(PelladorGetNANDFlashDump) X(PelladorGetFileHash)          \
    X(PelladorCreateProcess) X(PelladorFindFirstFile) X(ClearLock)

// Prototypes: the library defines them; the desktop only takes their types and binds by name.
extern "C" {
int32_t CreateSession(const char *sessionName, const char *logFile);
// A positive result is the handle that the calls on this device take. It is not a result code, so
// IsDeviceResultOk must not judge it: a handle of 1 would count as a failure there.
int32_t LoadDevice(const char *deviceLibrary, int32_t kind, int32_t timeout, int32_t deviceIndex);
int32_t LockDevice(int32_t handle);
int32_t GetDeviceInformation(int32_t handle, TOstrabelDeviceInformation *info);
int32_t GetErrorInformation(int32_t handle, TOstrabelErrorRecord *error);
int32_t PelladorCancelLoadFile(int32_t handle);
int32_t PelladorCancelSaveFile(int32_t handle);
int32_t PelladorConnect(int32_t handle);
int32_t PelladorCreateDirectory(int32_t handle, const char16_t *path);
int32_t PelladorDeleteFile(int32_t handle, const char16_t *path);
int32_t PelladorDisconnect(int32_t handle);
// The caller brings no buffer. It passes the address of a count and of a pointer to const records,
// and reads the records through that pointer.
int32_t PelladorGetAvailableStorage(int32_t handle, int32_t *count, const TOstrabelStorageRecord **records);
int32_t PelladorDirectoryExists(int32_t handle, const char16_t *path);
int32_t PelladorRemoveDirectory(int32_t handle, const char16_t *path);
// The answer is the result itself: the tests expect 0 for a file that is there, 2 for one that is
// not found and 3 with the cable pulled. Neither 2 nor 3 passes IsDeviceResultOk.
int32_t PelladorFileExists(int32_t handle, const char16_t *path);
int32_t PelladorGetInstalledFiles(int32_t handle, const char16_t *folder, const char16_t *mask, int32_t *count,
                                  const TOstrabelFileRecord **records);
// The PC file comes first here and second in PelladorSaveFile. The PC path is 8-bit and the device
// path wide, so swapped arguments do not compile.
int32_t PelladorLoadFile(int32_t handle, const char *pcFile, const char16_t *deviceFile);
int32_t PelladorLoadFileStatus(int32_t handle, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
int32_t PelladorSaveFile(int32_t handle, const char16_t *deviceFile, const char *pcFile);
int32_t PelladorSaveFileStatus(int32_t handle, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
// The CRC-32 of a file of the unit, and of a PC file worked out the same way: the copy of a unit's
// file is whole when the two agree.
int32_t PelladorGetFileCRC(int32_t handle, const char16_t *deviceFile, uint32_t *crc);
int32_t PelladorGetLocalFileCRC(int32_t handle, const char *pcFile, uint32_t *crc);
int32_t PelladorMoveFile(int32_t handle, const char16_t *source, const char16_t *destination, int32_t flags);
int32_t PelladorGetUploadExitStatus(int32_t handle);
int32_t PelladorGetDownloadExitStatus(int32_t handle);
int32_t PelladorGetDeviceID(int32_t handle, TOstrabelDeviceId *id);
int32_t PelladorGetProcessList(int32_t handle, int32_t *count, const TOstrabelProcessRecord **records);
int32_t PelladorRegOpenKeyEx(int32_t handle, uint32_t key, const char16_t *subKey, uint32_t options, uint32_t access,
                             uint32_t *result);
int32_t PelladorRegCloseKey(int32_t handle, uint32_t key);
int32_t PelladorRegQueryValueEx(int32_t handle, uint32_t key, const char16_t *name, uint32_t *reserved,
                                uint32_t *type, uint8_t *data, uint32_t *size);
int32_t PelladorFormatMedia(int32_t handle, const char *driveRoot);
int32_t PelladorGenericCommand(int32_t handle, uint8_t command, int32_t a, int32_t b);
int32_t PelladorLoadBootloader(int32_t handle, const char *imageFile);
// The load goes on after PelladorLoadBootloader has returned. The caller polls here until active
// is 0, and only then reads what the image changed, such as the version.
int32_t PelladorLoadBootloaderStatus(int32_t handle, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
int32_t PelladorGetLoadBootloaderExitStatus(int32_t handle);
int32_t PelladorGetLoadGPSFirmwareExitStatus(int32_t handle);
int32_t PelladorLoadGPSFirmware(int32_t handle, const char *imageFile);
int32_t PelladorLoadGPSFirmwareStatus(int32_t handle, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
int32_t PelladorGetGpsDeviceVersion(int32_t handle, TOstrabelGpsVersion *version);
int32_t PelladorGetSystemMetrics(int32_t handle, int32_t index);
int32_t UnlockDevice(int32_t handle);
int32_t UnloadDevice(int32_t handle);
// Like DestroySession it takes no handle, so its effect is not limited to one device.
int32_t ClearAllLocks();
int32_t DestroySession();
}

// The calls succeed with one of these results; every other value is a failure.
inline bool IsDeviceResultOk(int32_t result)
{
    // The accepted values form no range: 19 and 23 pass while 20 fails. Comparing a result with 0
    // alone would turn 18 or 62 into a failure, and testing for a negative value would let 1, 2
    // and 3 through.
    switch (result) {
    case 0: case 18: case 19: case 23: case 24: case 25: case 26: case 36: case 37: case 47: case 62: case 73:
        return true;
    default:
        return false;
    }
}
