// The one conversation with the unit, a handheld or a card in the PC's reader: storage areas for
// drives, every device call locked and unlocked, exit codes mapped, free space beyond the reserve.
#include "uNavRAPIImpl.h"

#include "Commons.h"
#include "uFileMask.h"
#include "platform.h"
#include "winpath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Shared by each TNavRAPIImpl, not held per object. LoadSession reads the values while it loads,
// so a change made later has no effect on a session already loaded.
TSessionParameters parameters;
std::unique_ptr<TNavRAPIImpl> shared;

constexpr int kTransferAttempts = 3;
// Limits the library's records that are looked at, not the cards that are kept: of five records,
// "Device" and "NAND" are still dropped, which leaves three cards.
constexpr int kMaxStorageCards = 5;
// Returned by locked calls when no library is loaded. The three exit code mappings turn it into 3,
// which TransferSucceeded counts as a failure.
constexpr int32_t kNoLibrary = -1;

const QString cardCopyError = QStringLiteral("Error reported during file copy to PC-based memory card");
const QString cardDeleteError = QStringLiteral("Error reported during file delete from PC-based memory card");
const QString cardRemoveError = QStringLiteral("Error reported during directory remove from PC-based memory card");
const QString cardMoveError = QStringLiteral("Error reported during file move to PC-based memory card");

// The library's text fields have a fixed size, and a name that fills its field may have no closing
// zero. The bound N comes from the array type, so the scan stops at the field's end whatever it
// holds.
template <size_t N> QString boundedWide(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return QString::fromUtf16(field, qsizetype(n));
}

std::u16string toUtf16(const QString &s) { return s.toStdU16String(); }

// archive only: an ordinary writable file
void setArchiveOnly(const QString &hostPath)
{
    QFile::setPermissions(hostPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Creates the target's parent folders first. An error there is dropped on purpose, because the
// copy that follows fails by itself if the folder is still missing, and its error decides the
// result.
bool copyReplacing(const QString &from, const QString &to)
{
    std::error_code ec;
    const fs::path target = to.toStdString();
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    ec.clear();
    fs::copy_file(from.toStdString(), target, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// Tries a plain rename first, which fails for instance between two volumes, and then falls back to
// copy and delete. The source is deleted only after the copy succeeded, so a failed copy leaves it
// in place. If only the delete fails, the result is false and both files exist.
bool moveReplacing(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::rename(from.toStdString(), to.toStdString(), ec);
    if (!ec)
        return true;
    if (!copyReplacing(from, to))
        return false;
    return fs::remove(from.toStdString(), ec);
}

} // namespace

// Folds the library's codes into the callers' scale, where TransferSucceeded accepts 0 and 1.
// Codes 39 to 45 become 4 to 10, for example 41 - 35 = 6. What fits no case, such as 38 or
// kNoLibrary, becomes 3.
int32_t MapPullExitCode(int32_t code)
{
    if (code == 0) return 1;
    if (code == 36) return 0;
    if (code == 37) return 2;
    if (code >= 39 && code <= 45) return code - 35;
    return 3;
}

// Same scale as MapPullExitCode but from other library codes: 28 to 35 become 4 to 11, so 30 gives
// 6, and 27 falls through to 3. The two mappings are not interchangeable, since 36 is a success
// for a pull and 3 here.
int32_t MapPushExitCode(int32_t code)
{
    if (code == 0) return 1;
    if (code == 25) return 0;
    if (code == 26) return 2;
    if (code >= 28 && code <= 35) return code - 24;
    return 3;
}

// Serves both the bootloader and the GPS firmware. Codes 50 to 54 become 4 to 8, for example 52 -
// 46 = 6, and 49 falls through to 3.
int32_t MapFirmwareExitCode(int32_t code)
{
    if (code == 0) return 1;
    if (code == 47) return 0;
    if (code == 48) return 2;
    if (code >= 50 && code <= 54) return code - 46;
    return 3;
}

// Creating an instance puts the shared parameters back to their defaults, so anything set before
// the creation is lost. SetSessionParameters therefore creates the instance first.
TNavRAPIImpl::TNavRAPIImpl(QObject *owner) : QObject(owner) { parameters = TSessionParameters(); }

TNavRAPIImpl::~TNavRAPIImpl() { UnloadSession(); }

template <typename F> int32_t TNavRAPIImpl::locked(F call) { return lockedOn(DeviceHandle, call); }

// Runs one library call between LockDevice and UnlockDevice for the given handle and passes its
// result on. OtherDevices uses it with handles of its own; the rest go through locked with
// DeviceHandle.
template <typename F> int32_t TNavRAPIImpl::lockedOn(int32_t handle, F call)
{
    if (!Wrapper)
        return kNoLibrary;
    Wrapper->LockDevice(handle);
    // The unlock sits in a destructor, so it runs after the call's result is worked out and also
    // when the call throws. An early return in a lambda cannot leave the device locked.
    struct TUnlock {
        TPelladorWrapper *w;
        int32_t h;
        ~TUnlock() { w->UnlockDevice(h); }
    } unlock{Wrapper, handle};
    return call(*Wrapper);
}

// Product types 1 and 5 share one library, type 2 has its own, and every other type gets the
// third. LoadSession and OtherDevices both ask here, so probed units are loaded with the same
// library as the session.
QString TNavRAPIImpl::deviceLibrary()
{
    const uint8_t type = GetProductType();
    return type == 1 || type == 5 ? QStringLiteral("Hestren.dll")
        : type == 2              ? QStringLiteral("Doralin.dll")
                                 : QStringLiteral("Pellador.dll");
}

// Does nothing when a session is loaded, so new parameters need an UnloadSession first. The order
// is fixed: library, locks, device. On failure it throws and leaves Wrapper null and DeviceHandle
// 0, the state from which it can be called again.
void TNavRAPIImpl::LoadSession()
{
    if (Wrapper)
        return;
    // The index points into the storage list of the former session, so a card has to be selected
    // again after each load.
    SelectedStorageIndex = -1;
    Wrapper = new TPelladorWrapper(this);
    // A session that fails to load is discarded whole, so nothing later goes through a
    // half-loaded library; the next LoadSession starts again.
    auto fail = [this](const QString &text) {
        // The exception is built before the wrapper is deleted, because MakeException asks the
        // wrapper for the library's error text. Deleting the object also sets the QPointer to
        // null, which is what SessionLoaded and the next LoadSession test.
        auto e = MakeException<ENavRAPIInitialisationException>(QStringLiteral("Initialisation"), text);
        delete Wrapper.data();
        DeviceHandle = 0;
        throw e;
    };
    try {
        const int32_t result = Wrapper->Load(parameters.LibraryName, parameters.SessionName, parameters.LogFile,
                                             parameters.Logging);
        if (!IsDeviceResultOk(result))
            fail(QStringLiteral("Error creating Ostrabel session"));
    } catch (const EAbort &) {
        // An abort raised during the load gets the same clean-up but is passed on unchanged. If
        // the wrapper is already gone, the pointer is null and the delete does nothing.
        delete Wrapper.data();
        throw;
    }
    if (!Wrapper->ClearAllLocks())
        fail(QStringLiteral("Error releasing device locks"));
    // Kept apart from parameters.DeviceIndex, which can change while this session stays loaded.
    // OtherDevices needs the index really in use.
    LoadedDeviceIndex = parameters.DeviceIndex;
    DeviceHandle = Wrapper->LoadDevice(deviceLibrary(), parameters.Kind, parameters.Timeout, LoadedDeviceIndex);
    if (DeviceHandle == 0)
        fail(QStringLiteral("Error loading Pellador DLL"));
}

// Takes things down in the reverse order of loading: the device is disconnected, unlocked and
// unloaded while the library is still there, then the library goes. A second call finds Wrapper
// null and returns, so the manager and the destructor may both call it.
void TNavRAPIImpl::UnloadSession()
{
    if (!Wrapper)
        return;
    if (DeviceHandle != 0) {
        Wrapper->PelladorDisconnect(DeviceHandle);
        Wrapper->UnlockDevice(DeviceHandle);
        Wrapper->UnloadDevice(DeviceHandle);
        DeviceHandle = 0;
    }
    Wrapper->Unload();
    delete Wrapper.data();
}

// Never returns false: a refused connection is thrown as an exception that carries the library's
// error text. IsConnected is this same call, so asking it connects again and can throw too.
bool TNavRAPIImpl::Connect()
{
    OutputDebugString(QStringLiteral("In connect"));
    if (!IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorConnect(DeviceHandle); })))
        throw MakeException<ENavRAPIInitialisationException>(QStringLiteral("Initialisation"),
                                                              QStringLiteral("Error connecting to device"));
    return true;
}

bool TNavRAPIImpl::Disconnect()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorDisconnect(DeviceHandle); }));
}

// Counts every area the library reports, including the built-in ones that RefreshStorageCards
// leaves out, so true does not mean that a card is present.
bool TNavRAPIImpl::StorageAvailable()
{
    int32_t count = 0;
    const TOstrabelStorageRecord *records = nullptr;
    const int32_t r = locked([&](TPelladorWrapper &w) { return w.PelladorGetAvailableStorage(DeviceHandle, &count, &records); });
    return IsDeviceResultOk(r) && count > 0;
}

// Rebuilds the list of cards from the library's storage records. A failed call throws before the
// old list is cleared. SelectedStorageIndex is not touched, so a selection made earlier keeps its
// record number.
void TNavRAPIImpl::RefreshStorageCards()
{
    int32_t count = 0;
    const TOstrabelStorageRecord *records = nullptr;
    const int32_t r = locked([&](TPelladorWrapper &w) { return w.PelladorGetAvailableStorage(DeviceHandle, &count, &records); });
    if (!IsDeviceResultOk(r))
        throw MakeException<ENavRAPIConnectionException>(QStringLiteral("FailedConnection"),
                                                         QStringLiteral("Failed to get storage areas"));
    StorageCards.clear();
    // A null record pointer counts as no records, whatever count says.
    const int n = records ? std::min<int32_t>(count, kMaxStorageCards) : 0;
    for (int i = 0; i < n; ++i) {
        const QString name = boundedWide(records[i].name);
        if (name == QLatin1String("Device") || name == QLatin1String("NAND"))
            continue;
        // The record's position in the library's list is kept with the name, because skipped
        // records make the two numberings differ. With the records "Device" and "Card", the card
        // is entry 0 here but has StorageIndex 1, and GetMemoryStatus needs the 1.
        StorageCards.push_back({name, i});
    }
}

bool TNavRAPIImpl::GetStorageCardName(int index, QString &name) const
{
    name.clear();
    if (index < 0 || index >= StorageCardCount())
        return false;
    name = StorageCards[size_t(index)].Name;
    return true;
}

// Takes a position in StorageCards and stores the library's record number instead. An index out of
// range clears the selection rather than keeping the former one.
bool TNavRAPIImpl::SelectStorageCard(int index)
{
    if (index < 0 || index >= StorageCardCount()) {
        SelectedStorageIndex = -1;
        return false;
    }
    SelectedStorageIndex = StorageCards[size_t(index)].StorageIndex;
    return true;
}

// The closing backslash is added here, so the path is expected without one: "E:" gives the root
// "E:\".
void TNavRAPIImpl::SetPCCardDrive(const QString &path)
{
    PCCardRoot = path + QLatin1Char('\\');
    // Turns the drive letter into its number, A being 1: for "e:" the upper case E is 69, and 69 -
    // 64 = 5. An empty path gives 0.
    PCCardDrive = path.isEmpty() ? 0 : uint8_t(path[0].toUpper().unicode() - 64);
}

void TNavRAPIImpl::AreaRoot(TStorageArea area, QString &root) const
{
    if (area <= 2)
        root = rootFor(area);
}

QString TNavRAPIImpl::rootFor(TStorageArea area) const
{
    if (area >= 2)
        return PCCardRoot;
    const uint8_t type = GetProductType();
    // Finds the selected card by its record number. A name with a colon is used as it stands; any
    // other is set between backslashes, so "Card" becomes "\Card\". With no selection, or one that
    // is no longer in the list, the root is empty.
    auto selectedCardRoot = [this] {
        for (const TStorageCard &card : StorageCards)
            if (card.StorageIndex == SelectedStorageIndex)
                return card.Name.contains(QLatin1Char(':')) ? card.Name : QLatin1Char('\\') + card.Name + QLatin1Char('\\');
        return QString();
    };
    if (type == 2)
        return selectedCardRoot();
    if (type == 1 || type == 5)
        return area == 0 ? QStringLiteral("\\") : selectedCardRoot();
    return area == 0 ? QStringLiteral("A:\\") : QStringLiteral("B:\\");
}

QString TNavRAPIImpl::cardPath(const QString &path) const { return HostPath(PCCardRoot + path); }

// Reports free and total bytes. The two kinds of area fail differently: a PC card that cannot be
// queried gives -1 for both, while a device area throws.
TMemoryStatus TNavRAPIImpl::GetMemoryStatus(TStorageArea area)
{
    if (!IsDeviceArea(area)) {
        qint64 total = 0, freeBytes = 0;
        if (!Platform().drives->query(HostPath(PCCardRoot), total, freeBytes))
            return {-1, -1};
        return {freeBytes, total}; // 64-bit: large cards do not wrap here
    }
    int32_t count = 0;
    const TOstrabelStorageRecord *records = nullptr;
    const int32_t r = locked([&](TPelladorWrapper &w) { return w.PelladorGetAvailableStorage(DeviceHandle, &count, &records); });
    const uint8_t type = GetProductType();
    int index = area;
    // Areas 0 and 1 normally name the library's records 0 and 1. On types 1 and 5 the card may be
    // any record, so the selected one is taken, or record 1 when none is selected.
    if ((type == 1 || type == 5) && area == 1)
        index = SelectedStorageIndex < 0 ? 1 : SelectedStorageIndex;
    // a record the library did not report is never read
    if (!IsDeviceResultOk(r) || !records || (area == 1 && count == 1) || index >= count)
        throw MakeException<ENavRAPIStorageException>(QStringLiteral("NoStorage"),
                                                      QStringLiteral("No storage available on device"));
    return {int64_t(records[index].freeBytes), int64_t(records[index].totalBytes)};
}

// Failure to read the status is reported as false with available at 0, so callers need not catch
// anything.
bool TNavRAPIImpl::HasFreeSpace(TStorageArea area, int64_t &available, int64_t required)
{
    available = 0;
    TMemoryStatus status;
    try {
        status = GetMemoryStatus(area);
    } catch (const Exception &) {
        return false;
    }
    // With 5,000,000 bytes free, 3,976,000 are available. The result can be negative: an
    // unreadable PC card reports -1 and comes out as -1,024,001, which fails for any required size
    // from 0 up.
    available = status.Free - kDeviceMemoryReserve;
    return available >= required;
}

// Does not throw for a failed call: the result then carries just the query time and an empty
// DeviceName. ConnectWithRetry relies on that empty name to reject a device index.
TDeviceInformation TNavRAPIImpl::GetDeviceInformation()
{
    // cleared first and used only when the call succeeded: a failed call is no device
    TOstrabelDeviceInformation record{};
    const int32_t r = locked([&](TPelladorWrapper &w) { return w.GetDeviceInformation(DeviceHandle, &record); });
    TDeviceInformation info;
    info.QueryTime = QDateTime::currentDateTime();
    if (DeviceHandle == 0 || !IsDeviceResultOk(r))
        return info;
    info.VersionMajor = record.versionMajor;
    info.VersionMinor = record.versionMinor;
    info.VersionBuild = record.versionBuild;
    info.DeviceName = boundedWide(record.deviceName);
    info.DeviceText = boundedWide(record.deviceText);
    return info;
}

// Looks for further units without disturbing the session: each index gets a handle of its own, and
// DeviceHandle is not used. With RetryCount 5 and the session on index 0, indexes 1 to 4 are
// tried. Without a loaded library the list is empty.
std::vector<TOtherDevice> TNavRAPIImpl::OtherDevices()
{
    std::vector<TOtherDevice> devices;
    if (!Wrapper)
        return devices;
    // the indexes a reconnection would try; each unit answers on a device of its own, given back at once
    for (int32_t index = 0; index < parameters.RetryCount; ++index) {
        // The session's own unit is already loaded under DeviceHandle and is not another device.
        if (index == LoadedDeviceIndex)
            continue;
        const int32_t handle = Wrapper->LoadDevice(deviceLibrary(), parameters.Kind, parameters.Timeout, index);
        if (handle == 0)
            continue;
        TOstrabelDeviceInformation record{};
        if (IsDeviceResultOk(lockedOn(handle, [&](TPelladorWrapper &w) { return w.PelladorConnect(handle); }))
            && IsDeviceResultOk(lockedOn(handle, [&](TPelladorWrapper &w) { return w.GetDeviceInformation(handle, &record); }))) {
            // A unit that answers without a name is left out, in line with ConnectWithRetry, which
            // would not accept it either.
            const QString name = boundedWide(record.deviceName);
            if (!name.isEmpty())
                devices.push_back({index, name});
            lockedOn(handle, [&](TPelladorWrapper &w) { return w.PelladorDisconnect(handle); });
        }
        Wrapper->UnloadDevice(handle);
    }
    return devices;
}

int TNavRAPIImpl::GetDeviceID(TOstrabelDeviceId &record)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGetDeviceID(DeviceHandle, &record); })) ? 1 : 0;
}

int TNavRAPIImpl::GetGpsDeviceVersion(TOstrabelGpsVersion &record)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGetGpsDeviceVersion(DeviceHandle, &record); })) ? 1 : 0;
}

int32_t TNavRAPIImpl::GetSystemMetrics(int32_t index)
{
    return Wrapper ? Wrapper->PelladorGetSystemMetrics(DeviceHandle, index) : 0;
}

// Gives a folder for product types 1 and 5 and an empty string for the others. The result has no
// root in front, as the area functions add it themselves.
QString TNavRAPIImpl::GetInstallFolder()
{
    const uint8_t type = GetProductType();
    if (type != 1 && type != 5)
        return QString();
    QString programFiles = QStringLiteral("Program Files");
    // The name of the programs folder depends on the unit's language, so each is looked up on area
    // 0 and the first that exists wins. If none is found, the English name stays. Each lookup is a
    // device call of its own.
    for (const char *name : {"Program Files", "Programmdateien", "Archivos de programa", "Programmabestanden", "Programmi"}) {
        if (DirectoryExists(QString::fromLatin1(name), 0)) {
            programFiles = QString::fromLatin1(name);
            break;
        }
    }
    return programFiles + (type == 1 ? QStringLiteral("\\Korvex\\") : QStringLiteral("\\Korvex\\Sabrel\\"));
}

bool TNavRAPIImpl::ResetDevice()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGenericCommand(DeviceHandle, 1, 2, 0); }));
}

bool TNavRAPIImpl::FormatDeviceMemory()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorFormatMedia(DeviceHandle, QStringLiteral("A:\\")); }));
}

bool TNavRAPIImpl::FormatDeviceCard()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorFormatMedia(DeviceHandle, QStringLiteral("B:\\")); }));
}

// A failed call and a unit without processes both leave names empty, so callers cannot tell them
// apart.
void TNavRAPIImpl::GetProcessList(QStringList &names)
{
    names.clear();
    int32_t count = 0;
    const TOstrabelProcessRecord *records = nullptr;
    // The names are copied inside the lambda, while the device is still locked, so the library's
    // records are not read after the unlock.
    locked([&](TPelladorWrapper &w) {
        const int32_t r = w.PelladorGetProcessList(DeviceHandle, &count, &records);
        if (IsDeviceResultOk(r) && records)
            for (int32_t i = 0; i < count; ++i)
                names << boundedWide(records[i].name);
        return r;
    });
}

bool TNavRAPIImpl::GetRawProcessList(int32_t &count, const TOstrabelProcessRecord *&records)
{
    return Wrapper && IsDeviceResultOk(Wrapper->PelladorGetProcessList(DeviceHandle, &count, &records));
}

// Returns 1 for success and 0 for a failed call or no library. The key put in result is the one to
// pass to DeviceRegQueryValue and, in the end, to DeviceRegCloseKey.
int TNavRAPIImpl::DeviceRegOpenKey(uint32_t key, const QString &subKey, uint32_t options, uint32_t access, uint32_t &result)
{
    return Wrapper && IsDeviceResultOk(Wrapper->PelladorRegOpenKeyEx(DeviceHandle, key, toUtf16(subKey), options, access, &result)) ? 1 : 0;
}

int TNavRAPIImpl::DeviceRegQueryValue(uint32_t key, const QString &name, uint32_t *reserved, uint32_t &type,
                                      uint8_t *data, uint32_t &size)
{
    return Wrapper && IsDeviceResultOk(Wrapper->PelladorRegQueryValueEx(DeviceHandle, key, toUtf16(name), reserved, &type, data, &size)) ? 1 : 0;
}

int TNavRAPIImpl::DeviceRegCloseKey(uint32_t key)
{
    return Wrapper && IsDeviceResultOk(Wrapper->PelladorRegCloseKey(DeviceHandle, key)) ? 1 : 0;
}

std::u16string TNavRAPIImpl::CopyWidePath(const QString &text) { return TPelladorWrapper::CopyWidePath(toUtf16(text)); }

// The path is relative to the area's root, which is added here. On the PC card missing parent
// folders are created as well, and a folder that already exists is a success.
bool TNavRAPIImpl::CreateDirectory(const QString &path, TStorageArea area)
{
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorCreateDirectory(DeviceHandle, toUtf16(rootFor(area) + path)); }));
    std::error_code ec;
    fs::create_directories(cardPath(path).toStdString(), ec);
    return !ec;
}

// The two kinds of area report failure differently: a device call returns false, while the PC card
// branch throws as soon as one entry cannot be removed.
bool TNavRAPIImpl::RemoveDirectory(const QString &path, TStorageArea area)
{
    // an empty path or one that climbs out would take the whole card (or more) with it
    if (winpath::escapesOrEmpty(path.toStdString()))
        return false;
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorRemoveDirectory(DeviceHandle, toUtf16(rootFor(area) + path)); }));
    return removeCardTree(cardPath(path));
}

// Lists the whole tree before it deletes anything. If an entry fails, the ones before it are
// already gone. A folder that does not exist still lands in the list as itself, so its rmdir fails
// and throws.
bool TNavRAPIImpl::removeCardTree(const QString &hostFolder)
{
    // depth first: files as they are met, each folder after its own contents
    struct TEntry {
        QString path;
        bool folder;
    };
    // For a folder A that holds B, which holds the file g, the order is g, B, A. rmdir only
    // removes empty folders, so a folder must come after its contents.
    std::vector<TEntry> order;
    std::function<void(const QString &)> collect = [&](const QString &folder) {
        // Hidden and system entries are included, because one left behind would make the rmdir of
        // its folder fail.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries) {
            // A link to a folder is listed like a file and not walked into, so the contents of its
            // target are not collected for deletion.
            if (e.isDir() && !e.isSymLink())
                collect(e.filePath());
            else
                order.push_back({e.filePath(), false});
        }
        order.push_back({folder, true});
    };
    collect(hostFolder);
    for (const TEntry &e : order) {
        if (e.folder && !QDir().rmdir(e.path))
            throw ENavRAPIFileOperationAbortedException(cardRemoveError);
        if (!e.folder && !QFile::remove(e.path))
            throw ENavRAPIFileOperationAbortedException(cardDeleteError);
    }
    return true;
}

// On the device a failure is returned as false; on the PC card it is thrown, and that includes a
// file that was not there.
bool TNavRAPIImpl::DeleteFile(const QString &path, TStorageArea area)
{
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorDeleteFile(DeviceHandle, toUtf16(rootFor(area) + path)); }));
    if (!QFile::remove(cardPath(path)))
        throw ENavRAPIFileOperationAbortedException(cardDeleteError);
    return true;
}

bool TNavRAPIImpl::DirectoryExists(const QString &path, TStorageArea area)
{
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorDirectoryExists(DeviceHandle, toUtf16(rootFor(area) + path)); }));
    return QFileInfo(cardPath(path)).isDir();
}

bool TNavRAPIImpl::FileExists(const QString &path, TStorageArea area)
{
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorFileExists(DeviceHandle, toUtf16(rootFor(area) + path)); }));
    return QFileInfo::exists(cardPath(path));
}

TFileList TNavRAPIImpl::GetFileList(const QString &folder, const QString &mask, TStorageArea area)
{
    TFileList list;
    ReadFileList(folder, mask, area, list);
    return list;
}

// For a device area the folder goes to the library as given, without rootFor in front, whereas for
// the PC card PCCardRoot is added. The list is emptied first, so old entries never survive a
// failed call.
bool TNavRAPIImpl::ReadFileList(const QString &folder, const QString &mask, TStorageArea area, TFileList &list)
{
    list.clear();
    if (IsDeviceArea(area)) {
        const int32_t r = locked([&](TPelladorWrapper &w) {
            int32_t count = 0;
            const TOstrabelFileRecord *records = nullptr;
            const int32_t result = w.PelladorGetInstalledFiles(DeviceHandle, toUtf16(folder), toUtf16(mask), &count, &records);
            if (IsDeviceResultOk(result) && records)
                for (int32_t i = 0; i < count; ++i)
                    list.push_back({boundedWide(records[i].name), records[i].size, records[i].attributes});
            return result;
        });
        return IsDeviceResultOk(r);
    }
    const QDir cardFolder(cardPath(folder));
    const QFileInfoList entries = cardFolder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Folders that match the mask are listed too, with size 0.
    for (const QFileInfo &e : entries)
        if (MatchesFileMask(mask, e.fileName()))
            list.push_back({e.fileName(), int32_t(e.isDir() ? 0 : e.size()), area});
    // Tells an empty folder, which is true with no entries, from a missing one, which is false.
    return cardFolder.exists();
}

bool TNavRAPIImpl::GetRawFileList(const QString &folder, const QString &mask, int32_t &count, const TOstrabelFileRecord *&records)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGetInstalledFiles(DeviceHandle, toUtf16(folder), toUtf16(mask), &count, &records); }));
}

// Tries up to three times and returns true at the first success, so false is never returned:
// running out of attempts throws. On the PC card the copy replaces an existing file and creates
// missing target folders.
bool TNavRAPIImpl::PullFile(const QString &devicePath, const QString &pcPath, TStorageArea area)
{
    OutputDebugString(QStringLiteral("PullFile ") + devicePath);
    const QString path = rootFor(area) + devicePath;
    for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
        if (IsDeviceArea(area)) {
            if (IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorSaveFile(DeviceHandle, toUtf16(path), HostPath(pcPath)); })))
                return true;
            OutputDebugString(QStringLiteral("PelladorSaveFile Error"));
        } else {
            // the card's file is only read: its attributes stay as they are
            if (copyReplacing(HostPath(path), HostPath(pcPath)))
                return true;
            OutputDebugString(QStringLiteral("CopyFile Error"));
        }
    }
    // The exception type depends on the area. Only the device one goes through MakeException, as
    // the library's error text has nothing to say about a copy made by the PC.
    if (IsDeviceArea(area))
        throw MakeException<ENavRAPITransferFileException>(QStringLiteral("FilePull"), QStringLiteral("Error pulling a file from the device"));
    throw ENavRAPIFileOperationAbortedException(cardCopyError);
}

// The counterpart of PullFile, with the same attempts and exceptions and the root added to the
// target instead of the source.
bool TNavRAPIImpl::PushFile(const QString &pcPath, const QString &devicePath, TStorageArea area)
{
    OutputDebugString(QStringLiteral("PushFile ") + pcPath);
    const QString path = rootFor(area) + devicePath;
    for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
        if (IsDeviceArea(area)) {
            if (IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorLoadFile(DeviceHandle, HostPath(pcPath), toUtf16(path)); })))
                return true;
            OutputDebugString(QStringLiteral("PelladorLoadFile error"));
        } else {
            const bool ok = copyReplacing(HostPath(pcPath), HostPath(path));
            // Done after a failed copy too: a read-only target can refuse to be overwritten, and
            // made writable here it can be replaced on the next attempt.
            setArchiveOnly(HostPath(path));
            if (ok)
                return true;
        }
    }
    if (IsDeviceArea(area))
        throw MakeException<ENavRAPITransferFileException>(QStringLiteral("FilePush"), QStringLiteral("Error pushing a file to the device"));
    throw ENavRAPIFileOperationAbortedException(cardCopyError);
}

// Accepts paths with or without the root: with the root E:\, "maps\a" becomes "E:\maps\a", while
// "e:\maps\a" stays as it is. An empty root counts as present in every path, which is then left
// unchanged. Failure after three attempts throws.
bool TNavRAPIImpl::MoveFile(const QString &source, const QString &destination, TStorageArea area)
{
    OutputDebugString(QStringLiteral("MoveFile ") + source);
    const QString root = rootFor(area);
    // a path that already starts at the root keeps it; any other gets it in front (a root
    // of "\\" occurs in every path, so no other test will do)
    const auto rooted = [&root](const QString &path) {
        return path.startsWith(root, Qt::CaseInsensitive) ? path : root + path;
    };
    const QString from = rooted(source), to = rooted(destination);
    for (int attempt = 0; attempt < kTransferAttempts; ++attempt) {
        if (IsDeviceArea(area)) {
            if (IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorMoveFile(DeviceHandle, toUtf16(from), toUtf16(to)); })))
                return true;
        } else {
            const bool ok = moveReplacing(HostPath(from), HostPath(to));
            // The source is made writable as well, so that a read-only file can be deleted on the
            // next attempt. After a successful move it no longer exists, and the failed change is
            // ignored.
            setArchiveOnly(HostPath(from));
            setArchiveOnly(HostPath(to));
            if (ok)
                return true;
        }
    }
    if (IsDeviceArea(area))
        throw MakeException<ENavRAPITransferFileException>(QStringLiteral("FileMove"), QStringLiteral("Error moving a file on the device"));
    throw ENavRAPIFileOperationAbortedException(cardMoveError);
}

// A device folder is moved by a single library call. On the PC card the files are moved one by
// one, and the source folders are removed afterwards.
bool TNavRAPIImpl::MoveDirectory(const QString &source, const QString &destination, TStorageArea area)
{
    const QString root = rootFor(area);
    if (IsDeviceArea(area))
        return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorMoveFile(DeviceHandle, toUtf16(root + source), toUtf16(root + destination)); }));
    QStringList emptied;
    const bool ok = moveCardTree(root + source, root + destination, emptied);
    // The list holds inner folders before the ones around them, so each is empty when its turn
    // comes. It is worked through even when the move failed, since it names just the folders whose
    // contents have all been moved. A missing source folder has no entries, enters the list and
    // makes this throw.
    for (const QString &folder : emptied)
        if (!QDir().rmdir(HostPath(folder)))
            throw ENavRAPIFileOperationAbortedException(cardRemoveError);
    return ok;
}

bool TNavRAPIImpl::FileCRC(const QString &path, TStorageArea area, uint32_t &crc)
{
    // A file on the PC card is read by the library like any PC file, so both kinds of area need a
    // loaded session.
    if (!IsDeviceArea(area)) return LocalFileCRC(cardPath(path), crc);
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGetFileCRC(DeviceHandle, toUtf16(rootFor(area) + path), &crc); }));
}

bool TNavRAPIImpl::LocalFileCRC(const QString &pcPath, uint32_t &crc)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorGetLocalFileCRC(DeviceHandle, HostPath(pcPath), &crc); }));
}

// Moves the files of one folder level and calls itself for subfolders, stopping at the first
// failure. Files moved before that stay at the destination. Source and destination already include
// the root.
bool TNavRAPIImpl::moveCardTree(const QString &source, const QString &destination, QStringList &emptied)
{
    const QFileInfoList entries = QDir(HostPath(source)).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        const QString from = source + QLatin1Char('\\') + e.fileName();
        const QString to = destination + QLatin1Char('\\') + e.fileName();
        if (e.isDir() && !e.isSymLink()) {
            if (!moveCardTree(from, to, emptied))
                return false;
            continue;
        }
        // Creates missing parents as well, so a folder with nothing but subfolders appears along
        // with the first file below it. The result is not tested because MoveFile reports a target
        // it cannot write.
        QDir().mkpath(HostPath(destination));
        try {
            // Area 2 is the PC card. Both paths begin with its root, so MoveFile does not add it
            // again.
            if (!MoveFile(from, to, 2))
                return false;
        } catch (const ENavRAPIException &) {
            // The exception ends here as false, so that MoveDirectory still gets to remove the
            // folders already emptied.
            return false;
        }
    }
    // Reached only when everything in the folder has been moved. For a folder a with a subfolder b
    // the list becomes b, a.
    emptied << source;
    return true;
}

// Common part of the four progress queries. The outputs are cleared first and filled only after a
// successful call, so a failed query looks the same as a transfer that is not running.
void TNavRAPIImpl::status(TOstrabelEntry entry, bool &active, int32_t &fileBytes, int32_t &doneBytes)
{
    active = false;
    fileBytes = doneBytes = 0;
    int32_t a = 0, f = 0, d = 0;
    const int32_t r = locked([&](TPelladorWrapper &w) {
        switch (entry) {
        case ep_PelladorSaveFileStatus: return w.PelladorSaveFileStatus(DeviceHandle, &a, &f, &d);
        case ep_PelladorLoadFileStatus: return w.PelladorLoadFileStatus(DeviceHandle, &a, &f, &d);
        case ep_PelladorLoadBootloaderStatus: return w.PelladorLoadBootloaderStatus(DeviceHandle, &a, &f, &d);
        // Takes ep_PelladorLoadGPSFirmwareStatus, the one remaining entry the callers pass.
        default: return w.PelladorLoadGPSFirmwareStatus(DeviceHandle, &a, &f, &d);
        }
    });
    if (!IsDeviceResultOk(r))
        return;
    active = a != 0;
    fileBytes = f;
    doneBytes = d;
}

void TNavRAPIImpl::GetPullStatus(bool &a, int32_t &f, int32_t &d) { status(ep_PelladorSaveFileStatus, a, f, d); }
void TNavRAPIImpl::GetPushStatus(bool &a, int32_t &f, int32_t &d) { status(ep_PelladorLoadFileStatus, a, f, d); }
void TNavRAPIImpl::GetBootloaderStatus(bool &a, int32_t &f, int32_t &d) { status(ep_PelladorLoadBootloaderStatus, a, f, d); }
void TNavRAPIImpl::GetGPSFirmwareStatus(bool &a, int32_t &f, int32_t &d) { status(ep_PelladorLoadGPSFirmwareStatus, a, f, d); }

bool TNavRAPIImpl::CancelPull()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorCancelSaveFile(DeviceHandle); }));
}

bool TNavRAPIImpl::CancelPush()
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorCancelLoadFile(DeviceHandle); }));
}

bool TNavRAPIImpl::LoadBootloader(const QString &file)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorLoadBootloader(DeviceHandle, HostPath(file)); }));
}

bool TNavRAPIImpl::LoadGPSFirmware(const QString &file)
{
    return IsDeviceResultOk(locked([&](TPelladorWrapper &w) { return w.PelladorLoadGPSFirmware(DeviceHandle, HostPath(file)); }));
}

// A PC card copy is finished when PullFile returns, and a failed one has already thrown, so the
// answer is 1, a success for TransferSucceeded.
int32_t TNavRAPIImpl::GetPullExitStatus(TStorageArea area)
{
    if (!IsDeviceArea(area))
        return 1;
    return MapPullExitCode(locked([&](TPelladorWrapper &w) { return w.PelladorGetUploadExitStatus(DeviceHandle); }));
}

// As for a pull, the PC card always gives 1. Device codes must go through the push mapping, whose
// numbers differ.
int32_t TNavRAPIImpl::GetPushExitStatus(TStorageArea area)
{
    if (!IsDeviceArea(area))
        return 1;
    return MapPushExitCode(locked([&](TPelladorWrapper &w) { return w.PelladorGetDownloadExitStatus(DeviceHandle); }));
}

int32_t TNavRAPIImpl::GetBootloaderExitStatus()
{
    return MapFirmwareExitCode(locked([&](TPelladorWrapper &w) { return w.PelladorGetLoadBootloaderExitStatus(DeviceHandle); }));
}

int32_t TNavRAPIImpl::GetGPSFirmwareExitStatus()
{
    return MapFirmwareExitCode(locked([&](TPelladorWrapper &w) { return w.PelladorGetLoadGPSFirmwareExitStatus(DeviceHandle); }));
}

TSessionParameters &TNavRAPIManager::Parameters() { return parameters; }

// Gives the one shared object without loading a session. The manager keeps ownership, so callers
// must not delete it.
TNavRAPIImpl *TNavRAPIManager::CreateInstance()
{
    if (!shared)
        shared = std::make_unique<TNavRAPIImpl>();
    return shared.get();
}

void TNavRAPIManager::SetSessionParameters(const QString &sessionName, const QString &libraryName, int32_t timeout,
                                           int32_t deviceIndex, uint8_t kind, const QString &logFile, bool logging)
{
    // Has to come before the assignments: if the object were created later, its constructor would
    // put the defaults back over them.
    CreateInstance();
    parameters.SessionName = sessionName;
    parameters.LibraryName = libraryName;
    parameters.Timeout = timeout;
    parameters.DeviceIndex = deviceIndex;
    parameters.Kind = kind;
    parameters.LogFile = logFile;
    parameters.Logging = logging;
}

// Loading can throw. The shared object remains in that case, and the next call tries the load
// again.
TNavRAPIImpl *TNavRAPIManager::GetInstance()
{
    CreateInstance()->LoadSession();
    return shared.get();
}

// Tries the device indexes from 0 up to RetryCount - 1 and keeps the first whose unit connects and
// gives a name. On success session is set and parameters.DeviceIndex stays at that index. On
// failure session is left as it was, nothing is loaded and the index is back at 0.
bool TNavRAPIManager::ConnectWithRetry(TNavRAPIImpl *&session)
{
    parameters.DeviceIndex = 0;
    TNavRAPIImpl *s = CreateInstance();
    for (int attempt = 0; attempt < parameters.RetryCount; ++attempt) {
        parameters.DeviceIndex = attempt;
        try {
            // LoadSession returns at once when a session is loaded, so without this the new device
            // index would never be used.
            UnloadSession();
            s->LoadSession();
            if (s->IsConnected() && !s->GetDeviceInformation().DeviceName.isEmpty()) {
                session = s;
                return true;
            }
        } catch (const Exception &) {
            // the next device index is tried
        }
    }
    UnloadSession();
    parameters.DeviceIndex = 0;
    return false;
}

void TNavRAPIManager::UnloadSession()
{
    if (shared)
        shared->UnloadSession();
}

// Pointers handed out by CreateInstance, GetInstance or ConnectWithRetry are invalid after this.
// The next CreateInstance builds a new object and thereby resets the session parameters to their
// defaults.
void TNavRAPIManager::FreeInstance()
{
    UnloadSession();
    shared.reset();
}
