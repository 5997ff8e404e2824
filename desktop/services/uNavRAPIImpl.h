// The one conversation with the unit, a handheld or a card in the PC's reader: storage
// areas instead of drives, each device call bracketed by LockDevice and UnlockDevice.
#pragma once

#include "PelladorWrapper.h"
#include "uExceptions.h"
#include "uNavRapi.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

struct TSessionParameters {
    QString SessionName = QStringLiteral("NavRAPI");
    QString LibraryName = QStringLiteral("ostrabel.dll");
    int32_t Timeout = 2000;
    int32_t DeviceIndex = 0;
    uint8_t Kind = 2;
    QString LogFile = QStringLiteral("C:\\\\Ostrabel.log");
    bool Logging = false;
    int32_t RetryCount = 5;
};

struct TOtherDevice {
    int32_t DeviceIndex = 0;
    QString DeviceName;
};

// The exit codes of the library mapped to what the callers compare: 0 and 1 success.
int32_t MapPullExitCode(int32_t code);
int32_t MapPushExitCode(int32_t code);
int32_t MapFirmwareExitCode(int32_t code);
inline bool TransferSucceeded(int32_t status) { return status == 0 || status == 1; }

// Free space of a storage area beyond the reserve the unit keeps for itself.
constexpr int64_t kDeviceMemoryReserve = 1024000;

class TNavRAPIImpl : public QObject {
    Q_OBJECT
public:
    explicit TNavRAPIImpl(QObject *owner = nullptr);
    ~TNavRAPIImpl() override;

    void LoadSession();
    void UnloadSession();
    bool SessionLoaded() const { return Wrapper != nullptr; }
    // Connects the unit did not answer: a step that failed with one among them met a gap in its
    // answers, even when it answers again by the time the step looks.
    int UnansweredConnects = 0;
    bool Connect();
    bool IsConnected() { return Connect(); }
    bool Disconnect();

    bool StorageAvailable();
    void RefreshStorageCards();
    bool GetStorageCardName(int index, QString &name) const;
    bool SelectStorageCard(int index);
    int StorageCardCount() const { return int(StorageCards.size()); }
    void SetPCCardDrive(const QString &path);
    void AreaRoot(TStorageArea area, QString &root) const; // areas above 2 leave root as it was
    static bool IsDeviceArea(TStorageArea area) { return area < 2; }
    TMemoryStatus GetMemoryStatus(TStorageArea area);
    bool HasFreeSpace(TStorageArea area, int64_t &available, int64_t required);

    TDeviceInformation GetDeviceInformation();
    // The other units that answer now, at the device indexes a reconnection tries.
    std::vector<TOtherDevice> OtherDevices();
    int GetDeviceID(TOstrabelDeviceId &record);
    int GetGpsDeviceVersion(TOstrabelGpsVersion &record);
    int32_t GetSystemMetrics(int32_t index);
    QString GetInstallFolder();
    bool ResetDevice();
    bool FormatDeviceMemory();
    bool FormatDeviceCard();
    void GetProcessList(QStringList &names);
    bool GetRawProcessList(int32_t &count, const TOstrabelProcessRecord *&records);
    int DeviceRegOpenKey(uint32_t key, const QString &subKey, uint32_t options, uint32_t access, uint32_t &result);
    int DeviceRegQueryValue(uint32_t key, const QString &name, uint32_t *reserved, uint32_t &type, uint8_t *data,
                            uint32_t &size);
    int DeviceRegCloseKey(uint32_t key);
    static std::u16string CopyWidePath(const QString &text);

    bool CreateDirectory(const QString &path, TStorageArea area);
    bool RemoveDirectory(const QString &path, TStorageArea area);
    bool DeleteFile(const QString &path, TStorageArea area);
    bool DirectoryExists(const QString &path, TStorageArea area);
    bool FileExists(const QString &path, TStorageArea area);
    TFileList GetFileList(const QString &folder, const QString &mask, TStorageArea area);
    // The listing and whether the unit gave it: the empty list of a call that failed is no answer.
    bool ReadFileList(const QString &folder, const QString &mask, TStorageArea area, TFileList &list);
    bool GetRawFileList(const QString &folder, const QString &mask, int32_t &count, const TOstrabelFileRecord *&records);
    bool PullFile(const QString &devicePath, const QString &pcPath, TStorageArea area);
    bool PushFile(const QString &pcPath, const QString &devicePath, TStorageArea area);
    bool MoveFile(const QString &source, const QString &destination, TStorageArea area);
    bool MoveDirectory(const QString &source, const QString &destination, TStorageArea area);
    // The CRC-32 of a file of the area, and of a PC file worked out by the library the same way:
    // a copy is whole when the two agree. False when it could not be read.
    bool FileCRC(const QString &path, TStorageArea area, uint32_t &crc);
    bool LocalFileCRC(const QString &pcPath, uint32_t &crc);

    void GetPullStatus(bool &active, int32_t &fileBytes, int32_t &doneBytes);
    void GetPushStatus(bool &active, int32_t &fileBytes, int32_t &doneBytes);
    void GetBootloaderStatus(bool &active, int32_t &fileBytes, int32_t &doneBytes);
    void GetGPSFirmwareStatus(bool &active, int32_t &fileBytes, int32_t &doneBytes);
    bool CancelPull();
    bool CancelPush();
    bool LoadBootloader(const QString &file);
    bool LoadGPSFirmware(const QString &file);
    int32_t GetPullExitStatus(TStorageArea area);
    int32_t GetPushExitStatus(TStorageArea area);
    int32_t GetBootloaderExitStatus();
    int32_t GetGPSFirmwareExitStatus();

    // LastErrorCode := code; the message gets ": " and the library's error text when it has one.
    template <typename E> E MakeException(const QString &code, QString message)
    {
        LastErrorCode = code;
        if (Wrapper) {
            const QString text = Wrapper->GetErrorText(DeviceHandle);
            if (!text.isEmpty())
                message += QStringLiteral(": ") + text;
        }
        return E(message);
    }

    QString PCCardRoot;
    uint8_t PCCardDrive = 0;
    QString LastErrorCode;
    std::vector<TStorageCard> StorageCards;
    int SelectedStorageIndex = -1;
    QPointer<TPelladorWrapper> Wrapper;
    int32_t DeviceHandle = 0;
    int32_t LoadedDeviceIndex = 0; // the DeviceIndex DeviceHandle was loaded with

private:
    template <typename F> int32_t locked(F call);
    template <typename F> int32_t lockedOn(int32_t handle, F call);
    static QString deviceLibrary(); // of the current product
    QString rootFor(TStorageArea area) const; // areas above 2 are the PC card
    QString cardPath(const QString &path) const; // PCCardRoot + path on the host
    void status(TOstrabelEntry entry, bool &active, int32_t &fileBytes, int32_t &doneBytes);
    bool removeCardTree(const QString &hostFolder);
    bool moveCardTree(const QString &source, const QString &destination, QStringList &emptied);
};

// The shared session and its parameters.
class TNavRAPIManager {
public:
    static TNavRAPIImpl *CreateInstance();
    static void SetSessionParameters(const QString &sessionName, const QString &libraryName, int32_t timeout,
                                     int32_t deviceIndex, uint8_t kind, const QString &logFile, bool logging);
    static TNavRAPIImpl *GetInstance(); // loads the session when it is not loaded
    static bool ConnectWithRetry(TNavRAPIImpl *&session);
    static void UnloadSession();
    static void FreeInstance();
    static TSessionParameters &Parameters();
};
