// Software installation on a unit in one run: the user's files saved to the PC (before a format
// every file of the unit's memory the update does not bring itself), new boot loader and
// receiver images loaded when needed, the unit reset and waited for, its memory formatted when
// its old boot loader asks for it, the saved files put back, and the application files copied,
// each through a temporary file moved over the old one.
#pragma once

#include "uProgressDialog.h"
#include "uUnitAnswer.h"
#include "uUpgradeRules.h"

#include <QStringList>
#include <functional>
#include <memory>

class TNavRAPIImpl;
class TUnitNames;

// The run's status polls (300 ms) and its wait for a unit that resets by itself (6000 ms);
// tests shorten them.
extern int InstallPollMs, InstallResetWaitMs;

// What the run reads of the main window and gives back to it.
struct TInstallContext {
    QString ProductCode, LanguageCode, DeviceModel;
    QString CurrentFolder; // host path: config.ini's user-file list, Backup/backup.ini, the Bin folders
    QString SettingsIni;   // ConfigFix's source
    QString BackupFolder;  // the "Installation" folder of the temporary folder
    bool ForceSBLUpdate = false;
    bool FirmwareUpgradeNeeded = false, GPSFirmwareUpgradeNeeded = false;
    bool VersionsAnswered = true; // false: the unit did not say the versions the two decisions read
    bool UpdateRequired = true; // the run's outcome
    bool Failed = true;         // as the run ended, with the reason for the user
    QString Failure;
    bool UnitWentQuiet = false; // the unit did not answer for longer than the retries
    QStringList Updated;        // what the run put on the unit, for the success text
    // Asked after the reset until the unit answers; false (Cancel) gives up.
    std::function<bool()> ShowResetUnitMessage;
    // Asked before the unit's memory is formatted (its files are saved by then): true to go on.
    std::function<bool()> ConfirmFormat;
    // The run only puts back on the unit what a run that failed after its reset kept on the PC.
    bool PutBackOnly = false;
    int PutBack = -1; // the files such a run put back; -1: none waited for this unit
    // Such a run found every file and folder on the unit, which no format had touched: nothing to say.
    bool NothingLeft = false;
    // Such a run found files it owed neither on the unit nor among the copies: they are named in
    // the failure, and nothing of them waits any more.
    bool PutBackLost = false;
    // The run found the mark of another login's put-back on the unit: the PC and the folder that
    // login's files wait in (empty: none).
    QString OtherPutBackHost, OtherPutBackFolder;
    int PollMs = InstallPollMs, ResetWaitMs = InstallResetWaitMs, ResetTries = 20;
};

struct TPutBackMark;
// The mark on the unit of another login's put-back, whose files wait in that login's folder: Yes
// with it read; No: none, or this login's own (its copies lie below backupFolder); None: no answer.
TUnitAnswer ReadOtherPutBack(TNavRAPIImpl &session, const QString &backupFolder, TPutBackMark &mark);

// The run's steps as they happened, for the benchmark and the tests.
struct TInstallPhase {
    QString Name;
    double Ms = 0;
};

class TInstallProgressAction : public TProgressAction {
  public:
    TInstallProgressAction(TNavRAPIImpl *session, TInstallContext &context);
    ~TInstallProgressAction() override;
    void Initialize() override;
    void Execute() override;
    void CloseDown() override {}

    QString FirmwareImage, AppIniFile, FirmwareIniFile, FirmwareDescription, GPSFirmwareImage, GPSFirmwareDescription;
    bool Failed = true;
    // The user files of the lists first (ListedCount of them), then before a format every other
    // file of the unit's memory and every copy an earlier cut run left.
    QStringList DeviceFiles, BackupFiles;
    qsizetype ListedCount = 0;
    // The folders of the unit's memory that hold nothing: a format takes them too.
    QStringList EmptyFolders;
    bool FormatAhead = false; // the run formats the unit's memory after the reset
    TVersion DeviceVersion;
    QList<TInstallPhase> Phases;
    QString Failure; // why the run failed, for the trace

    bool GetConfigFileList();
    // Whether the unit's memory has room for the put-back and the new software, each replaced file
    // by file at its peak beside the unit's reserve; else the failure names how much to free.
    // onUnit: the size the unit holds of each of DeviceFiles (-1: none); before a format, what the
    // memory holds in all.
    // lastLook: the look just before the format, which names the format in its failure.
    bool RoomForUpdate(const QList<qint64> &onUnit, const QList<std::pair<QString, qint64>> *memory,
                       bool lastLook = false);
    QString UnitCopiesFolder(); // where this unit's files are kept during the run
    bool BackupUserFiles();
    bool RestoreUserFiles(bool listedOnly = false);
    void DeleteBackedUpFiles();
    bool GetDeviceVersion(); // false: the unit did not say it
    bool CanInstallFirmware(bool orEqual);
    bool FirmwareUpgradeRequired(TVersion &required, bool orEqual);
    bool NANDFormatRequired(bool orEqual);
    bool InstallFirmware();
    bool InstallGPSFirmware();
    bool InstallApplications();

    // One file of the application INI; false for a file that may not be installed.
    struct TUpgradeFile {
        QString Source, Folder, Name, Version;
        bool OnCard = false;
    };
    bool GetUpgradeFileInformation(int n, TUpgradeFile &file) const;

  private:
    bool waitFor(const std::function<void(bool &, int32_t &, int32_t &)> &status,
                 const std::function<void(int32_t, int32_t)> &progress);
    bool pushFileToDevice(const QString &source, const QString &temporary, const QString &target, uint8_t area,
                          int start, int end);
    bool pushOnce(const QString &source, const QString &temporary, const QString &target, uint8_t area, int start,
                  int end);
    void dropTemporary(const QString &temporary, uint8_t area);
    bool unitAnswers();
    // No other program's restore works on the unit; else false with the failure: busy, the lost
    // text when it did not answer, or the one found.
    bool unitFree(const QString &busy, const char *lostKey, const char *lostDef);
    // The text of a failure for a unit that went quiet; the window says at the end whether it is back.
    QString lostText(const char *key, const char *def);
    void noteFormatDue(bool due);
    bool formatDue();
    // Noted before the reset: the copies on the PC may then be the only ones until they are back.
    bool notePutBack(bool due); // false when the PC could not keep the note
    // The files (with a copy) and empty folders the put-back owes the unit, beside the note.
    bool noteOwed();
    void readOwed(QStringList &files, QStringList &folders) const;
    void noteFormatBegun();
    // After a put-back: every owed file and folder checked on the unit, what lacks named.
    bool owedAllBack(const QStringList &files, const QStringList &folders);
    void notePutBackOnUnit(bool due);
    // Another login's put-back mark on the unit, read at the start and again once a run has ended
    // well (atEnd), for its message.
    void noteOtherPutBack(bool atEnd);
    bool putBackDue() const;
    bool putBackLeftCopies();
    // The application list's files with their sizes; false with the failure for a file refused or missing.
    bool upgradeFiles(QList<TUpgradeFile> &files, QList<qint64> &sizes);
    // Where the user's files wait, for a failure after the reset that leaves them on the PC.
    QString copiesWait() const;
    // The copies this run made (not those an earlier one left) go, with the folders they emptied.
    void dropOwnCopies();
    void removeEmptyCopyFolders();
    // The size of each of DeviceFiles in a listing of the memory (-1: not there).
    QList<qint64> sizesIn(const QList<std::pair<QString, qint64>> &memory) const;
    // The memory's largest files that go back with the update (not the firmware's own), for a
    // failure that asks for room.
    QStringList largestFiles(const QList<std::pair<QString, qint64>> &memory) const;
    bool unitKey(QString &key); // the unit's device id, "0" (and false) when it gives none
    void createDeviceFolderPath(uint8_t area, const QString &folder);
    bool waitForUnit();
    // Every file of the unit's memory with its size, by its path, and the folders that hold
    // nothing; false when a listing went unanswered.
    bool listMemory(QList<std::pair<QString, qint64>> &files, QStringList &emptyFolders);
    // The memory's empty folders kept as empty folders among the copies, where a cut run finds them.
    void keepEmptyFolders(const QStringList &folders);
    // Yes when the PC's copy has the unit's file's bytes (its size and its CRC); None: no answer.
    TUnitAnswer copyIsWhole(const QString &devicePath, const QString &pcPath, qint64 size);
    bool namesNoted(); // the copies' names for the unit's written beside them
    QStringList broughtFiles() const; // what the update puts on the unit's memory itself
    // Every other file of the memory joins the saved ones; the listing comes back.
    bool addMemoryToSave(QList<std::pair<QString, qint64>> &files);
    // Every file the unit's memory lists has its whole copy on the PC (the last step before a format).
    bool memorySavedWhole();
    bool pullWhole(const QString &devicePath, const QString &pcPath);
    void setProgress(int position);
    void setMinorTitle(const QString &text);
    void phase(const QString &name, const std::function<void()> &step);

    TNavRAPIImpl *Session;
    TInstallContext &Context;
    bool restored = false, backedUp = false;
    bool copiesOnly = false; // from the reset on the copies may be all there is of the unit's files
    // Until the format or the put-back begins the unit keeps every file: nothing is owed it.
    bool resetStarted = false, formatStarted = false, putBackStarted = false, owedBefore = false;
    bool markRead = false; // the unit's put-back mark was read by this run after its put-back
    QString CopiesFolder;   // this unit's copies on the PC
    std::unique_ptr<TUnitNames> Names; // their names for the unit's
    QString UnitKey;        // the unit's device id as the copies folder names it
    QStringList Preexisting; // the copies an earlier run left, found as this one began
    qint64 MemoryRoom = -1; // what the memory holds for files once formatted, from the first look
};

// The installation files beside the program: the first that exists of <C><prefix><model><sub>\name,
// <C><prefix><sub>\name, <C><model><sub>\name; empty for none.
QString GetActualFullName(const QString &currentFolder, const QString &model, const QString &prefix,
                          const QString &subFolder, const QString &fileName);
struct TInstallFiles {
    QString FirmwareImage, FirmwareDescription, AppIniFile, FirmwareIniFile, GPSFirmwareImage, GPSFirmwareDescription;
};
// Whether a run that failed after its reset left copies on the PC that wait to go back to a unit
// (nothing is asked of any unit).
bool PutBackPending(const QString &backupFolder);
// productType 6 finds its application INI without the product prefix.
TInstallFiles VerifyInstallDir(const TInstallContext &context, int productType, const QString &programFolder);
// Whether the boot loader of these files is newer than the unit's: the files that will be
// installed decide, wherever they were found.
bool BootLoaderUpdateNeeded(const TInstallFiles &files, const TVersion &unit);
