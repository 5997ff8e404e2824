// Owns the loaded device-link session library and forwards one method per entry point.
#pragma once

#include "ostrabel.h"

#include <QObject>
#include <QString>
#include <memory>

// Keeps one loaded library together with a table of its function addresses, indexed by the enum
// generated from the entry-point list. The table starts out all null, so Load has to come before
// the methods that call into the library. A copy is begun with PelladorLoadFile or
// PelladorSaveFile and then followed through the matching status method, as the backup tests show
// for saving. In the file calls PC paths are QString and device paths are UTF-16 strings.
class QLibrary;

// The enumerators follow the order of the list, and epCount after the last one comes out as its
// length: three entries would give 0, 1, 2 and epCount 3. A new entry in the list therefore also
// enlarges procs.
enum TOstrabelEntry {
#define KX_ENUM(name) ep_##name,
    KX_OSTRABEL_ENTRY_POINTS(KX_ENUM)
#undef KX_ENUM
    epCount
};

// "ostrabel.dll" -> "libostrabel.so"; relative names are found in the program's folder.
QString DeviceLinkLibraryFile(const QString &libraryName);

class TPelladorWrapper : public QObject {
    Q_OBJECT
public:
    explicit TPelladorWrapper(QObject *owner = nullptr);
    // Has to be defined where QLibrary is complete, because unique_ptr cannot delete a class that
    // is only forward declared.
    ~TPelladorWrapper() override;

    // The session's result code, 1 when the library does not load; a missing entry point
    // is shown (once per start) and ends with EAbort after the library was unloaded again.
    int32_t Load(const QString &libraryName, const QString &sessionName, const QString &logFile, bool logging);
    void Unload();
    bool Loaded() const;
    static void ResetMissingEntryNotice(); // for tests: the next missing entry is shown again
    QString LibraryName() const { return libraryName; }
    bool Logging() const { return logging; }

    QString GetErrorText(int32_t handle);
    static std::u16string CopyWidePath(const std::u16string &text); // at most 260 characters

    int32_t LoadDevice(const QString &deviceLibrary, uint8_t kind, int32_t timeout, int32_t deviceIndex);
    int32_t LockDevice(int32_t h);
    int32_t UnlockDevice(int32_t h);
    int32_t UnloadDevice(int32_t h);
    int32_t GetDeviceInformation(int32_t h, TOstrabelDeviceInformation *info);
    int32_t GetErrorInformation(int32_t h, TOstrabelErrorRecord *error);
    int32_t PelladorCancelLoadFile(int32_t h);
    int32_t PelladorCancelSaveFile(int32_t h);
    int32_t PelladorConnect(int32_t h);
    int32_t PelladorDisconnect(int32_t h);
    int32_t PelladorCreateDirectory(int32_t h, const std::u16string &path);
    int32_t PelladorDeleteFile(int32_t h, const std::u16string &path);
    int32_t PelladorRemoveDirectory(int32_t h, const std::u16string &path);
    int32_t PelladorDirectoryExists(int32_t h, const std::u16string &path);
    int32_t PelladorFileExists(int32_t h, const std::u16string &path);
    // Both count and records are outputs: the caller passes the address of a pointer and reads the
    // records through it, not from a buffer of its own.
    int32_t PelladorGetAvailableStorage(int32_t h, int32_t *count, const TOstrabelStorageRecord **records);
    int32_t PelladorGetInstalledFiles(int32_t h, const std::u16string &folder, const std::u16string &mask,
                                      int32_t *count, const TOstrabelFileRecord **records);
    // Copies from the PC to the device, and PelladorSaveFile the other way; both take the source
    // first, so the two paths change places between them.
    int32_t PelladorLoadFile(int32_t h, const QString &pcFile, const std::u16string &deviceFile);
    int32_t PelladorSaveFile(int32_t h, const std::u16string &deviceFile, const QString &pcFile);
    int32_t PelladorLoadFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
    int32_t PelladorSaveFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
    int32_t PelladorLoadBootloaderStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
    int32_t PelladorLoadGPSFirmwareStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes);
    int32_t PelladorMoveFile(int32_t h, const std::u16string &source, const std::u16string &destination);
    int32_t PelladorGetFileCRC(int32_t h, const std::u16string &deviceFile, uint32_t *crc);
    int32_t PelladorGetLocalFileCRC(int32_t h, const QString &pcFile, uint32_t *crc);
    int32_t PelladorGetUploadExitStatus(int32_t h);
    int32_t PelladorGetDownloadExitStatus(int32_t h);
    int32_t PelladorGetLoadBootloaderExitStatus(int32_t h);
    int32_t PelladorGetLoadGPSFirmwareExitStatus(int32_t h);
    int32_t PelladorGetDeviceID(int32_t h, TOstrabelDeviceId *id);
    int32_t PelladorGetGpsDeviceVersion(int32_t h, TOstrabelGpsVersion *version);
    int32_t PelladorGetProcessList(int32_t h, int32_t *count, const TOstrabelProcessRecord **records);
    int32_t PelladorRegOpenKeyEx(int32_t h, uint32_t key, const std::u16string &subKey, uint32_t options,
                                 uint32_t access, uint32_t *result);
    int32_t PelladorRegQueryValueEx(int32_t h, uint32_t key, const std::u16string &name, uint32_t *reserved,
                                    uint32_t *type, uint8_t *data, uint32_t *size);
    int32_t PelladorRegCloseKey(int32_t h, uint32_t key);
    int32_t PelladorFormatMedia(int32_t h, const QString &driveRoot);
    int32_t PelladorGenericCommand(int32_t h, uint8_t command, int32_t a, int32_t b);
    int32_t PelladorLoadBootloader(int32_t h, const QString &imageFile);
    int32_t PelladorLoadGPSFirmware(int32_t h, const QString &imageFile);
    int32_t PelladorGetSystemMetrics(int32_t h, int32_t index);
    bool ClearAllLocks();

private:
    // The cast is unchecked: F must match the library function's exact signature and calling
    // convention, or the call is undefined. An empty slot comes back as a null pointer.
    template <typename F> F proc(TOstrabelEntry e) const { return reinterpret_cast<F>(procs[e]); }

    // Destroying a QLibrary does not unload what it loaded; that takes an explicit unload() call.
    std::unique_ptr<QLibrary> library;
    QString libraryName;
    bool logging = false;
    // These addresses hold only while the library stays loaded.
    void *procs[epCount] = {};
};
