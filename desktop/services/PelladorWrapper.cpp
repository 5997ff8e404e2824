// Owns the loaded device-link session library and forwards one method per entry point; a missing
// entry is shown once per start, and unbound calls answer failure, never success.
#include "PelladorWrapper.h"

#include "uExceptions.h"
#include "uShowMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>

namespace {

// Binds the device-link library at run time and forwards calls to it through a table of addresses.
// Load resolves each name here into the slot of the same number, so the names must keep the order
// of the ep_ numbers. It then opens the session; Unload closes the session, releases the library
// and empties the slots. The forwards can be called at any time: an empty slot yields a fixed
// answer, 0 or -1 depending on the macro used, and the output parameters are then left unwritten.
const char *const entryNames[epCount] = {
#define KX_NAME(name) #name,
    KX_OSTRABEL_ENTRY_POINTS(KX_NAME)
#undef KX_NAME
};

// The missing-entry message is shown once per start.
bool missingEntryShown = false;

// What an unguarded forward answers when nothing is bound: a failure, never success.
constexpr int32_t kUnbound = -1;

const char16_t *wide(const std::u16string &s) { return s.c_str(); }

// A zero-terminated ANSI field read no further than its own size.
QString boundedText(const char *field, size_t size)
{
    return QString::fromLocal8Bit(field, qsizetype(strnlen(field, size)));
}

} // namespace

// Both macros contain the return, so they must be the last statement of a method. The function
// type comes from the entry's own declaration, so arguments that do not fit it fail to compile.
// This form answers 0 when nothing is bound, the next one -1.
#define KX_GUARDED(name, ...)                                       \
    do {                                                            \
        auto fn = proc<decltype(&::name)>(ep_##name);                \
        return fn ? fn(__VA_ARGS__) : 0;                              \
    } while (0)
#define KX_FORWARD(name, ...)                                       \
    do {                                                            \
        auto fn = proc<decltype(&::name)>(ep_##name);                \
        return fn ? fn(__VA_ARGS__) : kUnbound;                       \
    } while (0)

QString DeviceLinkLibraryFile(const QString &libraryName)
{
    QString name = libraryName;
    // The folder and the last suffix are dropped and the rest is lowered: "Link.V2.dll" becomes
    // "liblink.v2.so".
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
        const QFileInfo info(name);
        name = QStringLiteral("lib") + info.completeBaseName().toLower() + QStringLiteral(".so");
    }
    // Any other relative name is looked for beside the program, not in the current folder.
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

TPelladorWrapper::TPelladorWrapper(QObject *owner) : QObject(owner) {}

// The flag belongs to the process and not to one wrapper, so a new object does not bring the
// message back; this call does.
void TPelladorWrapper::ResetMissingEntryNotice() { missingEntryShown = false; }

TPelladorWrapper::~TPelladorWrapper() { Unload(); }

bool TPelladorWrapper::Loaded() const { return library != nullptr; }

// Answers 1 when the library file cannot be loaded, raises EAbort when an entry is missing, and
// otherwise passes on CreateSession's result. The library stays loaded whatever CreateSession
// answers, so Loaded() tells of the library and not of the session.
int32_t TPelladorWrapper::Load(const QString &name, const QString &sessionName, const QString &logFile, bool log)
{
    // An earlier library is released first, together with its session, so that binding starts from
    // empty slots.
    Unload();
    logging = log;
    libraryName = name;
    library = std::make_unique<QLibrary>(DeviceLinkLibraryFile(name));
    if (!library->load()) {
        library.reset();
        libraryName.clear();
        return 1;
    }
    for (int e = 0; e < epCount; ++e) {
        procs[e] = reinterpret_cast<void *>(library->resolve(entryNames[e]));
        if (!procs[e]) {
            const QString text = QStringLiteral("Proc %1 in %2 failed to load.  This DLL does not have all the required entrypoints.")
                                     .arg(QString::fromLatin1(entryNames[e]), name);
            // nothing of a half-bound library may be called later
            Unload();
            // the retries of a connection meet the same library again: tell the user once
            if (!missingEntryShown) {
                // Set before the message appears, so that a retry made while it is open does not
                // show a second one.
                missingEntryShown = true;
                ShowMessage(text);
            }
            // Raised whether or not the message was shown, so the caller learns of every failed
            // binding.
            throw EAbort();
        }
    }
    auto create = proc<decltype(&::CreateSession)>(ep_CreateSession);
    // The converted byte strings live until the call returns and no longer.
    return create ? create(sessionName.toLocal8Bit().constData(), logFile.toLocal8Bit().constData()) : 3;
}

void TPelladorWrapper::Unload()
{
    // With nothing loaded there is nothing to undo, so Load and the destructor can call this
    // without asking first.
    if (!library)
        return;
    // The session must end while the library is still loaded, since this call runs the library's
    // own code.
    if (auto destroy = proc<decltype(&::DestroySession)>(ep_DestroySession))
        destroy();
    library->unload();
    library.reset();
    // Cleared slots make later forwards give their unbound answer instead of jumping into the
    // library just released.
    std::fill(std::begin(procs), std::end(procs), nullptr);
    libraryName.clear();
}

// Gives a fixed text when the error record cannot be fetched, an empty string when its kind is
// neither 2 nor 3, and otherwise the record's text. A text "Failed" with the detail "busy" becomes
// "Failed (busy)".
QString TPelladorWrapper::GetErrorText(int32_t handle)
{
    // Zeroed first, so that a kind the library leaves unset reads as 0 and gives an empty text.
    TOstrabelErrorRecord record{};
    if (!IsDeviceResultOk(GetErrorInformation(handle, &record)))
        return QStringLiteral("Device is not loaded.");
    if (record.kind != 2 && record.kind != 3)
        return QString();
    QString text = boundedText(record.text, sizeof record.text);
    const QString detail = boundedText(record.detail, sizeof record.detail);
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

// Keeps at most the first 260 UTF-16 units; a shorter text comes back whole.
std::u16string TPelladorWrapper::CopyWidePath(const std::u16string &text) { return text.substr(0, 260); }

int32_t TPelladorWrapper::LoadDevice(const QString &deviceLibrary, uint8_t kind, int32_t timeout, int32_t index)
{
    // Kinds 0 to 2 pass unchanged and everything above is sent as 3, so 7 becomes 3.
    const int32_t k = kind <= 2 ? kind : 3;
    KX_GUARDED(LoadDevice, deviceLibrary.toLocal8Bit().constData(), k, timeout, index);
}

// Locking uses the guarded form and the two calls below the plain one: with nothing bound this
// answers 0 and they answer -1.
int32_t TPelladorWrapper::LockDevice(int32_t h) { KX_GUARDED(LockDevice, h); }
int32_t TPelladorWrapper::UnlockDevice(int32_t h) { KX_FORWARD(UnlockDevice, h); }
int32_t TPelladorWrapper::UnloadDevice(int32_t h) { KX_FORWARD(UnloadDevice, h); }

int32_t TPelladorWrapper::GetDeviceInformation(int32_t h, TOstrabelDeviceInformation *info)
{
    // Handle 0 is answered here without asking the library, and info is left as the caller had it.
    if (h == 0)
        return 0;
    KX_GUARDED(GetDeviceInformation, h, info);
}

int32_t TPelladorWrapper::GetErrorInformation(int32_t h, TOstrabelErrorRecord *error)
{
    // Handle 0 is not held back here, unlike in GetDeviceInformation, so GetErrorText can pass it
    // on to the library.
    KX_GUARDED(GetErrorInformation, h, error);
}

int32_t TPelladorWrapper::PelladorCancelLoadFile(int32_t h) { KX_GUARDED(PelladorCancelLoadFile, h); }
int32_t TPelladorWrapper::PelladorCancelSaveFile(int32_t h) { KX_GUARDED(PelladorCancelSaveFile, h); }
int32_t TPelladorWrapper::PelladorConnect(int32_t h) { KX_GUARDED(PelladorConnect, h); }
int32_t TPelladorWrapper::PelladorDisconnect(int32_t h) { KX_FORWARD(PelladorDisconnect, h); }

int32_t TPelladorWrapper::PelladorCreateDirectory(int32_t h, const std::u16string &path)
{
    // Creating a folder answers 0 when nothing is bound, while deleting, removing and the
    // existence checks below answer -1.
    KX_GUARDED(PelladorCreateDirectory, h, wide(path));
}
int32_t TPelladorWrapper::PelladorDeleteFile(int32_t h, const std::u16string &path)
{
    KX_FORWARD(PelladorDeleteFile, h, wide(path));
}
int32_t TPelladorWrapper::PelladorRemoveDirectory(int32_t h, const std::u16string &path)
{
    KX_FORWARD(PelladorRemoveDirectory, h, wide(path));
}
int32_t TPelladorWrapper::PelladorDirectoryExists(int32_t h, const std::u16string &path)
{
    KX_FORWARD(PelladorDirectoryExists, h, wide(path));
}
int32_t TPelladorWrapper::PelladorFileExists(int32_t h, const std::u16string &path)
{
    KX_FORWARD(PelladorFileExists, h, wide(path));
}
int32_t TPelladorWrapper::PelladorGetAvailableStorage(int32_t h, int32_t *count, const TOstrabelStorageRecord **records)
{
    // The caller receives a pointer to read-only records; nothing is copied or freed on this side.
    KX_FORWARD(PelladorGetAvailableStorage, h, count, records);
}
int32_t TPelladorWrapper::PelladorGetInstalledFiles(int32_t h, const std::u16string &folder, const std::u16string &mask,
                                                    int32_t *count, const TOstrabelFileRecord **records)
{
    KX_FORWARD(PelladorGetInstalledFiles, h, wide(folder), wide(mask), count, records);
}
int32_t TPelladorWrapper::PelladorLoadFile(int32_t h, const QString &pcFile, const std::u16string &deviceFile)
{
    // The PC path travels as local 8-bit text and the device path as UTF-16. The temporary bytes
    // last until the call has returned.
    KX_FORWARD(PelladorLoadFile, h, pcFile.toLocal8Bit().constData(), wide(deviceFile));
}
int32_t TPelladorWrapper::PelladorGetFileCRC(int32_t h, const std::u16string &deviceFile, uint32_t *crc)
{
    KX_FORWARD(PelladorGetFileCRC, h, wide(deviceFile), crc);
}
int32_t TPelladorWrapper::PelladorGetLocalFileCRC(int32_t h, const QString &pcFile, uint32_t *crc)
{
    KX_FORWARD(PelladorGetLocalFileCRC, h, pcFile.toLocal8Bit().constData(), crc);
}
int32_t TPelladorWrapper::PelladorSaveFile(int32_t h, const std::u16string &deviceFile, const QString &pcFile)
{
    // The order is the reverse of PelladorLoadFile: device file first, then PC file. Their string
    // types differ, so swapped arguments do not compile.
    KX_FORWARD(PelladorSaveFile, h, wide(deviceFile), pcFile.toLocal8Bit().constData());
}
int32_t TPelladorWrapper::PelladorLoadFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    // The three numbers are written by the library alone, so a caller should set them beforehand
    // in case nothing is bound. The other status calls work the same way.
    KX_FORWARD(PelladorLoadFileStatus, h, active, fileBytes, doneBytes);
}
int32_t TPelladorWrapper::PelladorSaveFileStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    KX_FORWARD(PelladorSaveFileStatus, h, active, fileBytes, doneBytes);
}
int32_t TPelladorWrapper::PelladorLoadBootloaderStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    KX_FORWARD(PelladorLoadBootloaderStatus, h, active, fileBytes, doneBytes);
}
int32_t TPelladorWrapper::PelladorLoadGPSFirmwareStatus(int32_t h, int32_t *active, int32_t *fileBytes, int32_t *doneBytes)
{
    KX_FORWARD(PelladorLoadGPSFirmwareStatus, h, active, fileBytes, doneBytes);
}
int32_t TPelladorWrapper::PelladorMoveFile(int32_t h, const std::u16string &source, const std::u16string &destination)
{
    // The last argument is fixed at -1 for every move; callers have no say in it.
    KX_FORWARD(PelladorMoveFile, h, wide(source), wide(destination), -1);
}
int32_t TPelladorWrapper::PelladorGetUploadExitStatus(int32_t h) { KX_FORWARD(PelladorGetUploadExitStatus, h); }
int32_t TPelladorWrapper::PelladorGetDownloadExitStatus(int32_t h) { KX_FORWARD(PelladorGetDownloadExitStatus, h); }
int32_t TPelladorWrapper::PelladorGetLoadBootloaderExitStatus(int32_t h)
{
    KX_FORWARD(PelladorGetLoadBootloaderExitStatus, h);
}
int32_t TPelladorWrapper::PelladorGetLoadGPSFirmwareExitStatus(int32_t h)
{
    KX_FORWARD(PelladorGetLoadGPSFirmwareExitStatus, h);
}
int32_t TPelladorWrapper::PelladorGetDeviceID(int32_t h, TOstrabelDeviceId *id)
{
    // As in GetDeviceInformation, handle 0 gives 0 without a call, and id stays unwritten.
    if (h == 0)
        return 0;
    KX_GUARDED(PelladorGetDeviceID, h, id);
}
int32_t TPelladorWrapper::PelladorGetGpsDeviceVersion(int32_t h, TOstrabelGpsVersion *version)
{
    KX_FORWARD(PelladorGetGpsDeviceVersion, h, version);
}
int32_t TPelladorWrapper::PelladorGetProcessList(int32_t h, int32_t *count, const TOstrabelProcessRecord **records)
{
    KX_FORWARD(PelladorGetProcessList, h, count, records);
}
int32_t TPelladorWrapper::PelladorRegOpenKeyEx(int32_t h, uint32_t key, const std::u16string &subKey, uint32_t options,
                                               uint32_t access, uint32_t *result)
{
    // When the answer is the unbound -1, result has not been written and holds no key to query or
    // close.
    KX_FORWARD(PelladorRegOpenKeyEx, h, key, wide(subKey), options, access, result);
}
int32_t TPelladorWrapper::PelladorRegQueryValueEx(int32_t h, uint32_t key, const std::u16string &name,
                                                  uint32_t *reserved, uint32_t *type, uint8_t *data, uint32_t *size)
{
    KX_FORWARD(PelladorRegQueryValueEx, h, key, wide(name), reserved, type, data, size);
}
int32_t TPelladorWrapper::PelladorRegCloseKey(int32_t h, uint32_t key) { KX_FORWARD(PelladorRegCloseKey, h, key); }
int32_t TPelladorWrapper::PelladorFormatMedia(int32_t h, const QString &driveRoot)
{
    // The root goes to the library as given; it is not mapped to a host folder here.
    KX_FORWARD(PelladorFormatMedia, h, driveRoot.toLocal8Bit().constData());
}
int32_t TPelladorWrapper::PelladorGenericCommand(int32_t h, uint8_t command, int32_t a, int32_t b)
{
    KX_FORWARD(PelladorGenericCommand, h, command, a, b);
}
int32_t TPelladorWrapper::PelladorLoadBootloader(int32_t h, const QString &imageFile)
{
    KX_FORWARD(PelladorLoadBootloader, h, imageFile.toLocal8Bit().constData());
}
int32_t TPelladorWrapper::PelladorLoadGPSFirmware(int32_t h, const QString &imageFile)
{
    KX_FORWARD(PelladorLoadGPSFirmware, h, imageFile.toLocal8Bit().constData());
}
int32_t TPelladorWrapper::PelladorGetSystemMetrics(int32_t h, int32_t index)
{
    // The metric is the return value itself, so the unbound -1 arrives in the same place as a real
    // one.
    KX_FORWARD(PelladorGetSystemMetrics, h, index);
}

bool TPelladorWrapper::ClearAllLocks()
{
    // Written out because the answer is a bool: the unbound -1 of KX_FORWARD would turn into true,
    // whereas here a missing entry gives false.
    auto f = proc<decltype(&::ClearAllLocks)>(ep_ClearAllLocks);
    return f && f() != 0;
}
