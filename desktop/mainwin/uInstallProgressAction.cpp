#include "uInstallProgressAction.h"

#include "Commons.h"
#include "SHPWrapper.h"
#include "uBackupCatalog.h"
#include "uBackupOnUnit.h"
#include "uDeviceSettings.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uRestoreMark.h"
#include "uTrace.h"
#include "uUnitAnswer.h"
#include "uUnitNames.h"
#include "uWholeFile.h"
#include "winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>

int InstallPollMs = 300;
int InstallResetWaitMs = 6000;

namespace {

QString text(const char *section, const char *ident, const char *key, const char *def)
{
    try {
        return TLanguageTransformManager::TransformManager().TransformSingleString(
            QLatin1String(section), QLatin1String(ident), QLatin1String(key), QLatin1String(def));
    } catch (const std::exception &) {
        return QLatin1String(def);
    }
}

// The firmware's own user files, as the backup catalogue names them.
const char *const kFirmwareUserFiles[] = {"FavVer4.dat", "Recent.dat",   "tripPlan.dat", "route.dat",
                                          "config.ini",  "poitypes.dat", "geoban.dat"};

bool isWindowsAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) || path.mid(1, 2) == QLatin1String(":\\");
}

QString hostOf(const QString &path)
{
    if (isWindowsAbsolute(path)) return QString::fromStdString(winpath::hostPath(path.toStdString()));
    return path;
}

// A relative path that stays where it is put: no "..", no drive, no leading separator.
bool staysInside(const QString &relative)
{
    if (relative.contains(QLatin1Char(':')) || relative.startsWith(QLatin1Char('\\')) ||
        relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    return !parts.contains(QStringLiteral(".."));
}

QString temporaryName(const QString &devicePath)
{
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    return (dot > slash ? devicePath.left(dot) : devicePath) + QStringLiteral(".tmp");
}

bool readVersion(const TIniFile &ini, const QString &section, TVersion &v)
{
    bool a = false, b = false, c = false;
    v.Major = ini.ReadString(section, "MajorVersion", {}).trimmed().toInt(&a);
    v.Minor = ini.ReadString(section, "MinorVersion", {}).trimmed().toInt(&b);
    v.Revision = ini.ReadString(section, "Revision", {}).trimmed().toInt(&c);
    return a && b && c;
}

// The room a replacement file by file needs at its peak: each new file sits beside its old one
// until it is whole. Pairs of new and old sizes (0: no old file), in the order they go over.
qint64 roomToReplace(const QList<std::pair<qint64, qint64>> &newAndOld)
{
    qint64 grown = 0, peak = 0;
    for (const auto &[fresh, old] : newAndOld) {
        peak = std::max(peak, grown + fresh);
        grown += fresh - old;
    }
    return peak;
}

// The bytes a memory with `free` bytes lacks to put files back and then copy the new software,
// each file beside its old copy until whole, with the reserve the unit keeps past the software.
qint64 roomShort(qint64 free, const QList<std::pair<qint64, qint64>> &putBack,
                 const QList<std::pair<qint64, qint64>> &software)
{
    qint64 grown = 0;
    for (const auto &[fresh, old] : putBack) grown += fresh - old;
    return std::max({qint64(0), roomToReplace(putBack) - free,
                     roomToReplace(software) + kDeviceMemoryReserve - (free - grown)});
}

// An amount as a person frees it, rounded up: KB up to a megabyte, else MB to a tenth.
QString roomText(qint64 bytes)
{
    if (bytes <= (1 << 20)) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    const qint64 tenths = (bytes * 10 + (1 << 20) - 1) >> 20;
    return QStringLiteral("%1%2%3 MB").arg(tenths / 10).arg(QLocale::system().decimalPoint()).arg(tenths % 10);
}

const QString kPutBackNote = QStringLiteral("/PutBack.ini"), kPutBackSection = QStringLiteral("PutBack");
// Per unit, the files and empty folders its put-back owes ("Owed<unit>"): an earlier version's note
// has the unit's key alone, and its copies are then all that is owed.
const QString kOwedSection = QStringLiteral("Owed");
// In it, "0" until the format begins: a put-back that finds every owed file and folder on the unit
// then had nothing leave it (the format declined, a run stopped before it).
const QString kFormatBegun = QStringLiteral("FormatBegun");

// A unit path's folders, every level, case-folded.
void addFoldersOf(const QString &path, QSet<QString> &folders)
{
    for (qsizetype slash = path.lastIndexOf(QLatin1Char('\\')); slash > 0; slash = path.lastIndexOf(QLatin1Char('\\'), slash - 1))
        folders << path.left(slash).toCaseFolded();
}

int fileCount(const TIniFile &ini)
{
    bool ok = false;
    const int count = ini.ReadString("files", "Count", "0").trimmed().toInt(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

QString GetActualFullName(const QString &currentFolder, const QString &model, const QString &prefix,
                          const QString &subFolder, const QString &fileName)
{
    const QString sub = subFolder.isEmpty() ? QStringLiteral("/") : subFolder + QLatin1Char('/');
    const QString c = currentFolder + QLatin1Char('/');
    for (const QString &candidate :
         {c + prefix + model + sub + fileName, c + prefix + sub + fileName, c + model + sub + fileName})
        if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
    return {};
}

TInstallFiles VerifyInstallDir(const TInstallContext &context, int productType, const QString &programFolder)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.VerifyInstallDir"));
    TInstallFiles f;
    const QString &c = context.CurrentFolder;
    f.FirmwareIniFile = GetActualFullName(c, context.DeviceModel, "firmware", {}, "firmware.ini");
    if (!f.FirmwareIniFile.isEmpty()) {
        const TIniFile ini(f.FirmwareIniFile);
        const QString image = ini.ReadString("Firmware", "ImageFile", {});
        f.FirmwareImage = image.isEmpty() || isWindowsAbsolute(image)
                              ? hostOf(image)
                              : GetActualFullName(c, context.DeviceModel, "firmware", {}, image);
        const QString prefix = productType == 6 ? QString() : context.ProductCode;
        f.AppIniFile = GetActualFullName(c, context.DeviceModel, prefix, "Bin",
                                         context.ProductCode + "App_" + context.LanguageCode + ".ini");
        f.FirmwareDescription = ini.ReadString("Firmware", "Description", {});
    }
    const QString gps = programFolder + "/RCV1500Firmware/gpsfirmware.ini";
    const TIniFile gpsIni(gps);
    f.GPSFirmwareImage =
        QFileInfo(gps).path() + QLatin1Char('/') + gpsIni.ReadString("Firmware", "ImageFile", "korvex_gps_RCV1500.bin");
    f.GPSFirmwareDescription = gpsIni.ReadString("Firmware", "Description", {});
    return f;
}

bool BootLoaderUpdateNeeded(const TInstallFiles &files, const TVersion &unit)
{
    if (files.FirmwareIniFile.isEmpty() || !QFileInfo(files.FirmwareImage).isFile()) return false;
    TVersion image;
    return readVersion(TIniFile(files.FirmwareIniFile), "firmware", image) && IsGreaterVersion(image, unit, 0);
}

bool PutBackPending(const QString &backupFolder)
{
    const TIniFile note(backupFolder + kPutBackNote);
    if (!note.ReadSection(kPutBackSection).isEmpty()) return true;
    for (const QString &section : note.ReadSections())
        if (section.startsWith(kOwedSection, Qt::CaseInsensitive)) return true;
    return false;
}

TInstallProgressAction::TInstallProgressAction(TNavRAPIImpl *session, TInstallContext &context)
    : Session(session), Context(context)
{
}

TInstallProgressAction::~TInstallProgressAction() = default;

void TInstallProgressAction::Initialize()
{
    TProgressAction::Initialize();
    if (Dialog) {
        Dialog->SetCaptionText(text("TInstallProgressAction", "ProgressDialog", "Title", "Wyv - Software Update"));
        Dialog->SetMajorTitle(
            text("TInstallProgressAction", "ProgressDialog", "MajorTitle", "Please wait while your Wyv is updated"));
        Dialog->SetMinorTitle({});
        Dialog->SetStatusText({});
    }
    Failed = true;
}

void TInstallProgressAction::setProgress(int position)
{
    if (Dialog) Dialog->SetProgress(position);
}

void TInstallProgressAction::setMinorTitle(const QString &title)
{
    if (Dialog) Dialog->SetMinorTitle(title);
}

void TInstallProgressAction::phase(const QString &name, const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    Phases.append({name, double(t.nsecsElapsed()) / 1e6});
}

void TInstallProgressAction::Execute()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.Execute"));
    static const QStringList silentModels = {"301", "340", "RDQ-71"};
    const bool silent = silentModels.contains(Context.DeviceModel);
    Failed = true;
    Failure.clear();
    Context.Updated.clear();
    try {
        const bool connected = UnitConnects(*Session);
        // read before anything changes: every message of the run, failures too, says where another
        // login's files wait for the unit
        if (!Context.PutBackOnly && connected) noteOtherPutBack(false);
        if (Context.PutBackOnly) {
            Failed = !connected || !putBackLeftCopies();
            if (!connected)
                Failure = lostText("UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back");
        } else if (connected && !(AppIniFile.isEmpty() && GPSFirmwareImage.isEmpty()) &&
            (!Context.VersionsAnswered || !GetDeviceVersion())) {
            Failure = text("TInstallProgressAction", "Failure", "NoVersion",
                           "the unit did not say its version; nothing on it was changed");
        } else if (connected && !(AppIniFile.isEmpty() && GPSFirmwareImage.isEmpty())) {
            // another login's program restoring files there: two programs moving files mix their groups
            Failed = !unitFree(text("TInstallProgressAction", "Failure", "UnitBusy",
                                    "the unit is busy: another program is putting files back on it now; "
                                    "nothing on it was changed"),
                              "UnitLostLooking",
                              "the unit did not answer for a while as it was looked at for another program's restore");
            const bool gate = !Failed && (Context.ForceSBLUpdate || CanInstallFirmware(false));
            if (gate || (!Failed && Context.GPSFirmwareUpgradeNeeded)) {
                setProgress(0);
                FormatAhead = NANDFormatRequired(false) || formatDue();
                phase("backup", [&] { Failed = !BackupUserFiles(); });
                if (!Failed) {
                    if (Context.FirmwareUpgradeNeeded)
                        phase("boot loader", [&] {
                            if (NANDFormatRequired(false)) noteFormatDue(true);
                            Failed = !InstallFirmware();
                            if (!Failed)
                                Context.Updated << text("frmSoftwareUpdateSuccess", "Updated", "BootLoader",
                                                        "the boot loader: %s").replace("%s", FirmwareDescription);
                        });
                    if (Context.GPSFirmwareUpgradeNeeded)
                        phase("receiver", [&] {
                            if (!InstallGPSFirmware()) Failed = true;
                            else
                                Context.Updated << text("frmSoftwareUpdateSuccess", "Updated", "Receiver",
                                                        "the GPS receiver's firmware: %s")
                                                       .replace("%s", GPSFirmwareDescription);
                        });
                }
                if (!Failed && !silent) Failed = !RestoreUserFiles(true);
                if (!Failed) {
                    // the reset and the format may take the unit's copies again: the PC's
                    // are the only ones until the last restore has put them back
                    restored = false;
                    // noted first: a run cut from here on has them put back when the unit is next found
                    copiesOnly = true;
                    if (!notePutBack(true)) {
                        Failure = text("TInstallProgressAction", "Failure", "PutBackNotNoted",
                                       "the unit was not reset: this PC could not note that the user's files are "
                                       "to go back to it; nothing on it was erased");
                        Failed = true;
                    } else {
                        phase("reset", [&] {
                            setProgress(0);
                            resetStarted = true;
                            Session->ResetDevice();
                            Failed = !waitForUnit();
                        });
                    }
                    if (!Failed && (NANDFormatRequired(false) || formatDue())) {
                        // a format under another program's restore erases what it moves
                        if (!unitFree(text("TInstallProgressAction", "Failure", "UnitBusyFormat",
                                           "the unit's memory could not be formatted: the unit is busy, another "
                                           "program is putting files back on it now; nothing was erased"),
                                      "UnitLostBeforeFormat",
                                      "the unit's memory could not be formatted: the unit did not answer for a while "
                                      "before its user's files were all found saved; nothing was erased")) {
                            Failed = true;
                        } else if (!memorySavedWhole()) {
                            Failed = true; // the reason is the check's own
                        } else if (!noteOwed()) {
                            Failure = text("TInstallProgressAction", "Failure", "OwedNotNoted",
                                           "the unit's memory could not be formatted: this PC could not note which "
                                           "files are to go back to it; nothing was erased");
                            Failed = true;
                        } else if (!(Context.ConfirmFormat && Context.ConfirmFormat())) {
                            Failure = text("TInstallProgressAction", "Failure", "FormatDeclined", "the format of the unit's memory was declined");
                            Failed = true;
                        } else {
                            phase("format", [&] {
                                // a format cut by the cable was not done: the restore would be
                                // named as the step that failed
                                formatStarted = true;
                                noteFormatBegun();
                                if (!Session->FormatDeviceMemory()) {
                                    Failure = text("TInstallProgressAction", "Failure", "FormatFailed",
                                                   "the unit's memory could not be formatted");
                                    Failed = true;
                                } else {
                                    noteFormatDue(false);
                                    // another login's program, which cannot see this PC's note, is
                                    // told where the files wait
                                    notePutBackOnUnit(true);
                                }
                            });
                        }
                    }
                    if (Dialog) Dialog->show();
                    if (!Failed) phase("restore", [&] {
                            putBackStarted = true;
                            QStringList owedFiles, owedFolders;
                            readOwed(owedFiles, owedFolders);
                            // a copy gone from the PC meanwhile is no file put back
                            Failed = !RestoreUserFiles() || !owedAllBack(owedFiles, owedFolders);
                            // gone before the software is copied: it takes no room the software needs
                            if (!Failed && formatStarted) notePutBackOnUnit(false);
                        });
                }
            }
            if (!Failed) phase("applications", [&] {
                    Failed = !InstallApplications();
                    const TIniFile ini(AppIniFile);
                    if (!Failed && fileCount(ini) > 0)
                        Context.Updated << text("frmSoftwareUpdateSuccess", "Updated", "Application",
                                                "the navigation software: %s")
                                               .replace("%s", (ini.ReadString("default", "Description", {}) + " " +
                                                               ini.ReadString("default", "AppVersion", {}))
                                                                  .trimmed());
                });
            Context.UpdateRequired = Failed;
            // a failed run keeps what it read at its start: the unit may be away, or hold this run's
            // own mark over the other login's, which waits among this run's copies
            if (!Failed) noteOtherPutBack(true);
        }
    } catch (const std::exception &e) {
        Failed = true; // whatever step threw did not finish
        Failure = QString::fromUtf8(e.what());
        Trace(QStringLiteral("Software update failed: ") + Failure);
    }
    // the copies on the PC are the only ones until they are back on the unit
    if (restored) {
        DeleteBackedUpFiles();
        notePutBack(false);
    } else if (copiesOnly && !resetStarted && !formatStarted && !putBackStarted && !owedBefore && !Context.PutBackOnly) {
        // a run that ended before the reset owes the unit nothing, and "all on the unit again" after
        // it would say what never happened; a reset may take the unit's files as a format does, so
        // from there on the copies stay until they are back
        notePutBack(false);
        dropOwnCopies();
    } else if (!copiesOnly && !putBackDue()) {
        dropOwnCopies(); // the unit keeps its files: a copy kept would go back over a newer one
    }
    Context.Failed = Failed;
    Context.Failure = Failure;
    if (Dialog) Dialog->hide();
}

bool TInstallProgressAction::waitForUnit()
{
    static const QStringList silentModels = {"301", "340", "RDQ-71"};
    const bool silent = silentModels.contains(Context.DeviceModel);
    for (int tries = 0;; ++tries) {
        if (!silent) {
            if (Dialog) Dialog->hide();
            if (!Context.ShowResetUnitMessage || !Context.ShowResetUnitMessage()) {
                // Cancel is the user's answer, not the unit's silence
                Failure = Context.ShowResetUnitMessage
                              ? text("TInstallProgressAction", "Failure", "ResetCancelled",
                                     "the update was cancelled while the unit was to be reset")
                              : text("TInstallProgressAction", "Failure", "UnitNotBack",
                                     "the unit did not come back after its reset");
                return false;
            }
        } else {
            if (tries >= Context.ResetTries) {
                Failure = text("TInstallProgressAction", "Failure", "UnitNotBack",
                               "the unit did not come back after its reset");
                return false;
            }
            QThread::msleep(ulong(Context.ResetWaitMs));
        }
        if (TNavRAPIManager::ConnectWithRetry(Session)) return true;
    }
}

bool TInstallProgressAction::listMemory(QList<std::pair<QString, qint64>> &files, QStringList &emptyFolders)
{
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        TFileList entries;
        if (!UnitFolderList(*Session, folder, QStringLiteral("*.*"), 0, entries)) return false;
        if (entries.empty() && !folder.isEmpty()) emptyFolders << folder;
        for (const TFileListItem &e : entries) {
            const QString path = folder.isEmpty() ? e.Name : folder + QLatin1Char('\\') + e.Name;
            if (e.Attributes & kUnitFolderAttribute) folders << path;
            else files.append({path, e.Size});
        }
    }
    return true;
}

QStringList TInstallProgressAction::broughtFiles() const
{
    QStringList brought;
    const int count = fileCount(TIniFile(AppIniFile));
    for (int n = 1; n <= count; ++n)
        if (TUpgradeFile f; GetUpgradeFileInformation(n, f) && !f.OnCard) brought << f.Folder + f.Name;
    return brought;
}

// A format erases the whole memory, not only the user files the lists name: the logs, captures,
// own POIs, colours, voices, strings and maps there were lost, and success said.
bool TInstallProgressAction::addMemoryToSave(QList<std::pair<QString, qint64>> &files)
{
    QStringList emptyFolders;
    if (!listMemory(files, emptyFolders)) {
        Failure = lostText("UnitLostSaving", "the unit did not answer for a while as its user's files were being saved");
        return false;
    }
    const QStringList brought = broughtFiles();
    QSet<QString> listed;
    for (const auto &file : files) listed << file.first;
    qint64 needed = 0;
    for (const auto &[path, size] : files) {
        if (brought.contains(path, Qt::CaseInsensitive)) continue;
        needed += size;
        QString local;
        // a name that differs from a listed one only in case is a file of its own where the unit
        // lists both: taken for the other, one of them went with the format
        if (IndexOfUnitPath(DeviceFiles, path, listed) >= 0 || !Names->PcPath(path, local)) continue;
        DeviceFiles << path;
        BackupFiles << local;
    }
    keepEmptyFolders(emptyFolders);
    if (FolderRoom(Context.BackupFolder) < needed) {
        Failure = text("TInstallProgressAction", "Failure", "NoRoomOnPC",
                       "the unit's memory is to be formatted, and this PC has no room to keep a copy of what it "
                       "holds (%s MB); nothing on the unit was changed")
                      .replace("%s", QString::number((needed + (1 << 20) - 1) >> 20));
        return false;
    }
    return namesNoted();
}

void TInstallProgressAction::keepEmptyFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QString local;
        if (EmptyFolders.contains(folder) || !Names->PcPath(folder, local)) continue;
        EmptyFolders << folder;
        QDir().mkpath(local);
    }
}

// The names the copies have for the unit's are on the PC before the first copy is made: a cut
// run's copies go back under the unit's names.
bool TInstallProgressAction::namesNoted()
{
    if (Names->Save()) return true;
    Failure = text("TInstallProgressAction", "Failure", "NamesNotNoted",
                   "the names of the unit's files could not be noted on this PC (in %s); nothing on the unit was "
                   "changed")
                  .replace("%s", QDir::toNativeSeparators(CopiesFolder));
    return false;
}

TUnitAnswer TInstallProgressAction::copyIsWhole(const QString &devicePath, const QString &pcPath, qint64 size)
{
    // the same size alone is no proof: a copy of an older state of the file, or one the PC's
    // disk spoilt, went back over the unit's file after the format
    uint32_t pc = 0, unit = 0;
    if (!QFileInfo(pcPath).isFile() || QFileInfo(pcPath).size() != size || !Session->LocalFileCRC(pcPath, pc))
        return TUnitAnswer::No;
    if (!AskUnit(*Session, [&] { return Session->FileCRC(devicePath, 0, unit); }))
        return unitAnswers() ? TUnitAnswer::No : TUnitAnswer::None;
    return unit == pc ? TUnitAnswer::Yes : TUnitAnswer::No;
}

bool TInstallProgressAction::memorySavedWhole()
{
    QList<std::pair<QString, qint64>> files;
    QStringList emptyFolders;
    const auto lost = [this] {
        Failure = lostText("UnitLostBeforeFormat", "the unit's memory could not be formatted: the unit did not answer for a while before its "
                       "user's files were all found saved; nothing was erased");
        return false;
    };
    if (!listMemory(files, emptyFolders)) return lost();
    keepEmptyFolders(emptyFolders);
    if (!namesNoted()) return false;
    const QStringList brought = broughtFiles();
    QSet<QString> listed;
    for (const auto &file : files) listed << file.first;
    for (const auto &[path, size] : files) {
        if (brought.contains(path, Qt::CaseInsensitive)) continue;
        const qsizetype i = IndexOfUnitPath(DeviceFiles, path, listed);
        const TUnitAnswer whole = i >= 0 ? copyIsWhole(path, BackupFiles[i], size) : TUnitAnswer::No;
        if (whole == TUnitAnswer::None) return lost();
        if (whole == TUnitAnswer::Yes) continue;
        // written by the unit after the save (at its reset): fetched now, else its only copy went
        // with the format, or the format waited for a save that never came
        QString local;
        if (i < 0 && Names->PcPath(path, local)) {
            if (!namesNoted()) return false;
            DeviceFiles << path;
            BackupFiles << local;
        }
        const qsizetype at = i >= 0 ? i : BackupFiles.size() - 1;
        bool fetched = false;
        if (i >= 0 || !local.isEmpty()) {
            QDir().mkpath(QFileInfo(BackupFiles[at]).path());
            const QString &pulled = path; // clang before 16 cannot capture a structured binding
            const qint64 listedSize = size;
            fetched = AskUnit(*Session, [&] { return pullWhole(pulled, BackupFiles[at]); }) &&
                      copyIsWhole(pulled, BackupFiles[at], listedSize) == TUnitAnswer::Yes;
        }
        if (!fetched) {
            if (!unitAnswers()) {
                Failure = lostText("UnitLostBeforeFormat",
                                   "the unit's memory could not be formatted: the unit did not answer for a while "
                                   "before its user's files were all found saved; nothing was erased");
                return false;
            }
            Failure = text("TInstallProgressAction", "Failure", "NotSavedBeforeFormat",
                           "the unit's memory could not be formatted: %s is not saved whole on the PC; nothing "
                           "was erased")
                          .replace("%s", path);
            return false;
        }
    }
    // what the unit wrote since the first look goes back too: it must still fit with the software
    return RoomForUpdate(sizesIn(files), &files, true);
}

QList<qint64> TInstallProgressAction::sizesIn(const QList<std::pair<QString, qint64>> &memory) const
{
    // a name at its own spelling first: a unit that tells case apart may hold both spellings
    QHash<QString, qint64> exact;
    QHash<QString, QString> folded;
    for (const auto &[path, size] : memory) {
        exact.insert(path, size);
        folded.insert(path.toCaseFolded(), path);
    }
    const QSet<QString> listed(DeviceFiles.cbegin(), DeviceFiles.cend());
    QList<qint64> sizes;
    for (const QString &f : DeviceFiles) {
        // another spelling stands for this file only when it is no file of the list itself: taken
        // for it, a missing "Liste.txt" beside "LISTE.TXT" was never put back and its copy dropped
        const QString other = folded.value(f.toCaseFolded());
        sizes << exact.value(f, !other.isEmpty() && !listed.contains(other) ? exact.value(other) : -1);
    }
    return sizes;
}

QStringList TInstallProgressAction::largestFiles(const QList<std::pair<QString, qint64>> &memory) const
{
    QStringList own;
    for (const char *f : kFirmwareUserFiles) own << QLatin1String(f);
    own << broughtFiles();
    // only what the user may delete through this program: GPS logs, screen captures and the maps
    // in memory; the unit's own artwork named there could not be freed
    static const QRegularExpression deletable(
        QStringLiteral("^([^\\\\]+\\.log|korvex\\\\captures\\\\[^\\\\]+\\.bmp|korvex\\\\(maps|pois)\\\\.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QString, qint64>> others;
    for (const auto &file : memory)
        if (!own.contains(file.first, Qt::CaseInsensitive) && file.second > 0 && deletable.match(file.first).hasMatch())
            others << file;
    std::stable_sort(others.begin(), others.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList named;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, others.size()); ++i)
        named << others[i].first + QStringLiteral(" (") + roomText(others[i].second) + QLatin1Char(')');
    return named;
}

// A format with too little room left the unit without its software: the room after it is known
// before anything on the unit changes, and before the format again.
bool TInstallProgressAction::RoomForUpdate(const QList<qint64> &onUnit, const QList<std::pair<QString, qint64>> *memory,
                                           bool lastLook)
{
    QList<TUpgradeFile> software;
    QList<qint64> softwareSizes;
    if (!upgradeFiles(software, softwareSizes)) return false;
    // the files that go back, each beside the unit's own until whole (after a format it has none)
    QList<std::pair<qint64, qint64>> putBack;
    QHash<QString, qint64> back; // what the memory holds of them once they are back
    for (qsizetype i = 0; i < DeviceFiles.size(); ++i) {
        const QFileInfo copy(BackupFiles[i]);
        const qint64 fresh = onUnit[i] >= 0 ? onUnit[i] : copy.isFile() ? copy.size() : -1;
        if (fresh < 0) continue;
        putBack.append({fresh, memory ? 0 : onUnit[i] >= 0 ? onUnit[i] : 0});
        back.insert(DeviceFiles[i].toCaseFolded(), fresh);
    }
    qint64 room = MemoryRoom;
    if (room < 0) {
        TMemoryStatus status;
        if (!UnitMemoryStatus(*Session, 0, status)) {
            Failure = lostText("UnitLostSaving", "the unit did not answer for a while as its user's files were being saved");
            return false;
        }
        room = status.Free;
        if (memory) {
            for (const auto &[path, size] : *memory) room += size; // the format frees all of it
            MemoryRoom = room;
        }
    }
    QList<std::pair<qint64, qint64>> onMemory, onCard;
    QString firstOnCard;
    for (qsizetype i = 0; i < software.size(); ++i) {
        const QString path = software[i].Folder + software[i].Name;
        if (software[i].OnCard) {
            onCard.append({softwareSizes[i], std::max<qint64>(0, UnitFileSize(*Session, path, 1))});
            if (firstOnCard.isEmpty()) firstOnCard = software[i].Name;
        } else {
            const auto put = back.constFind(path.toCaseFolded());
            onMemory.append({softwareSizes[i], put != back.cend() ? *put
                                                : memory         ? 0
                                                                 : std::max<qint64>(0, UnitFileSize(*Session, path, 0))});
        }
    }
    if (const qint64 lacking = roomShort(room, putBack, onMemory); lacking > 0) {
        Failure = lastLook ? text("TInstallProgressAction", "Failure", "NoRoomBeforeFormat",
                                  "the unit's memory could not be formatted: the files it holds and the new software "
                                  "would not fit on it again; free at least %s on it, then run the update again; "
                                  "nothing was erased")
                           : text("TInstallProgressAction", "Failure", "NoRoomForUpdate",
                                  "the unit's memory lacks room for the new software and the files the update puts "
                                  "back: free at least %s on it, then run the update again; nothing on it was changed");
        Failure.replace("%s", roomText(lacking));
        QList<std::pair<QString, qint64>> listed;
        QStringList emptyFolders;
        if (memory) listed = *memory;
        else if (!listMemory(listed, emptyFolders)) listed.clear(); // the amount alone then
        const QStringList largest = largestFiles(listed);
        if (!largest.isEmpty())
            Failure += QStringLiteral("; ") + text("TInstallProgressAction", "Failure", "LargestFiles",
                                                   "its largest files: %s")
                                                  .replace("%s", largest.join(QStringLiteral(", ")));
        return false;
    }
    // the card is not formatted: the software there replaces its old files beside the reserve
    if (onCard.isEmpty() || lastLook) return true;
    TMemoryStatus card;
    if (!UnitMemoryStatus(*Session, 1, card)) {
        Failure = lostText("UnitLostSaving", "the unit did not answer for a while as its user's files were being saved");
        return false;
    }
    if (card.Free - kDeviceMemoryReserve < roomToReplace(onCard)) {
        Failure = text("TInstallProgressAction", "Failure", "NoRoom", "no room on the unit for %s").replace("%s", firstOnCard);
        return false;
    }
    return true;
}

bool TInstallProgressAction::GetDeviceVersion()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.GetDeviceVersion"));
    DeviceVersion = {};
    // an unfilled record reads 0.0.0, which would take every format and boot loader for due
    TDeviceInformation info;
    if (!UnitInformation(*Session, info)) return false;
    DeviceVersion = {info.VersionMajor, info.VersionMinor, info.VersionBuild};
    return true;
}

bool TInstallProgressAction::CanInstallFirmware(bool orEqual)
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.CanInstallFirmware"));
    TVersion cd;
    if (!readVersion(TIniFile(FirmwareIniFile), "firmware", cd)) return false;
    TVersion required;
    try {
        if (FirmwareUpgradeRequired(required, orEqual)) return !IsGreaterVersion(required, cd, orEqual);
    } catch (const EConvertError &) {
        return false;
    }
    return !IsGreaterVersion(DeviceVersion, cd, orEqual);
}

bool TInstallProgressAction::FirmwareUpgradeRequired(TVersion &required, bool orEqual)
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.FirmwareUpgradeRequired"));
    const TIniFile ini(AppIniFile);
    const QString minBoot = ini.ReadString("default", "MinBootVersion", {});
    required = SplitVersion(minBoot);
    bool result = false;
    const int count = fileCount(ini);
    for (int n = 1; n <= count; ++n) {
        const TVersion v = SplitVersion(ini.ReadString("files", QStringLiteral("File%1_Version").arg(n), minBoot));
        if (IsGreaterVersion(v, DeviceVersion, orEqual)) {
            result = true;
            if (IsGreaterVersion(v, required, orEqual)) required = v;
        }
    }
    return result;
}

bool TInstallProgressAction::NANDFormatRequired(bool orEqual)
{
    const TIniFile ini(FirmwareIniFile);
    const TVersion format{ini.ReadInteger("Format_REQUIRED", "MajorVersion", 0),
                          ini.ReadInteger("Format_REQUIRED", "MinorVersion", 0),
                          ini.ReadInteger("Format_REQUIRED", "Revision", 0)};
    return IsGreaterVersion(format, DeviceVersion, orEqual);
}

bool TInstallProgressAction::GetConfigFileList()
{
    DeviceFiles.clear();
    BackupFiles.clear();
    const QString list = Context.CurrentFolder + "/config.ini";
    const TIniFile config(list);
    if (QFileInfo(list).isFile() && config.SectionExists("BackupFiles")) {
        for (const QString &key : config.ReadSection("BackupFiles"))
            DeviceFiles << config.ReadString("BackupFiles", key, {});
    } else if (const QString catalog = ShippedGroupsPathFrom(Context.CurrentFolder); QFileInfo(catalog).isFile()) {
        for (const TBackupGroup &g : ReadBackupGroups(TIniFile(catalog))) DeviceFiles << g.Files;
    }
    // the firmware's own files go whatever the lists name: a format takes every file not saved
    for (const char *f : kFirmwareUserFiles) DeviceFiles << QLatin1String(f);
    DeviceFiles.removeDuplicates();
    const QString copies = UnitCopiesFolder();
    CopiesFolder = copies;
    EmptyFolders.clear();
    if (!QDir().mkpath(copies)) return false;
    Names = std::make_unique<TUnitNames>(copies);
    owedBefore = putBackDue();
    Preexisting.clear();
    for (QDirIterator it(copies, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        Preexisting << it.next();
    QStringList kept;
    for (const QString &f : DeviceFiles) {
        QString local, loose;
        if (f.isEmpty() || !Names->PcPath(f, local))
            continue; // a name that would land outside the backup folder is not copied
        // an earlier version's cut run left its copies loose: they go with the next unit, as then
        if (PathInside(Context.BackupFolder, f, loose) && QFileInfo(loose).isFile() && !QFileInfo::exists(local)) {
            QDir().mkpath(QFileInfo(local).path());
            QFile::rename(loose, local);
        }
        kept << f;
        BackupFiles << local;
    }
    DeviceFiles = kept;
    ListedCount = DeviceFiles.size();
    // the copies of a run cut after its format are all that is left of those files: they go back,
    // under the unit's own names
    for (QDirIterator it(copies, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString local = it.next();
        const QString device = Names->UnitPath(local);
        // a pull cut on the PC's side is no copy: a lone "<name>.tmp" on the unit is taken for the file
        if (Names->IsRecord(local) || local.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive) ||
            DeviceFiles.contains(device)) // each copy is of one spelling: that of the file it keeps
            continue;
        DeviceFiles << device;
        BackupFiles << local;
    }
    for (QDirIterator it(copies, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString local = it.next(); QDir(local).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            EmptyFolders << Names->UnitPath(local);
    return namesNoted();
}

// Copies a cut run kept are one unit's own: another unit updated next must not get them.
QString TInstallProgressAction::UnitCopiesFolder()
{
    unitKey(UnitKey);
    return Context.BackupFolder + QStringLiteral("/Unit") + UnitKey;
}

void TInstallProgressAction::DeleteBackedUpFiles()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.DeleteBackedUpFiles()"));
    for (const QString &f : BackupFiles) QFile::remove(f);
    removeEmptyCopyFolders();
}

void TInstallProgressAction::dropOwnCopies()
{
    for (const QString &f : BackupFiles)
        if (!Preexisting.contains(f)) QFile::remove(f);
    removeEmptyCopyFolders();
}

void TInstallProgressAction::removeEmptyCopyFolders()
{
    if (CopiesFolder.isEmpty()) return;
    // the record of names goes with the last copy: copies an earlier run left still need it
    const QString record = QDir(CopiesFolder).filePath(TUnitNames::RecordName);
    bool copiesLeft = false;
    for (QDirIterator it(CopiesFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext() && !copiesLeft;)
        copiesLeft = QFileInfo(it.next()).absoluteFilePath() != QFileInfo(record).absoluteFilePath();
    if (!copiesLeft) QFile::remove(record);
    QStringList folders;
    for (QDirIterator it(CopiesFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        folders << it.next();
    std::sort(folders.begin(), folders.end(), std::greater<>()); // the deepest first
    for (const QString &folder : folders) QDir().rmdir(folder); // only what is empty goes
}

bool TInstallProgressAction::waitFor(const std::function<void(bool &, int32_t &, int32_t &)> &status,
                                     const std::function<void(int32_t, int32_t)> &progress)
{
    for (;;) {
        bool active = false;
        int32_t fileBytes = 0, doneBytes = 0;
        status(active, fileBytes, doneBytes);
        if (progress) progress(fileBytes, doneBytes);
        QCoreApplication::processEvents();
        if (!active) return true;
        QThread::msleep(ulong(Context.PollMs));
    }
}

bool TInstallProgressAction::BackupUserFiles()
{
    TTraceScope trace(QStringLiteral("InstallProgressAction.BackupUserFiles"));
    setMinorTitle(text("frmMapDownloader", "lblBackingUp", "Caption", "Backing Up Critical Files"));
    QList<std::pair<QString, qint64>> memory;
    bool result = GetConfigFileList() && (!FormatAhead || addMemoryToSave(memory));
    // before a format the listing says what goes back: the room is known before a file is copied
    if (result && FormatAhead) result = RoomForUpdate(sizesIn(memory), &memory);
    const auto lost = [this] {
        return lostText("UnitLostSaving", "the unit did not answer for a while as its user's files were being saved");
    };
    QList<qint64> onUnit(DeviceFiles.size(), -1);
    for (qsizetype i = 0; result && i < DeviceFiles.size(); ++i) {
        // a file the unit did not answer about is no file it lacks: taken for one, it was left
        // off the PC and lost to the format
        const TUnitAnswer has = UnitHasFile(*Session, DeviceFiles[i], 0);
        if (has == TUnitAnswer::None) {
            result = false;
            Failure = lost();
        } else if (has == TUnitAnswer::Yes) {
            // a copy the unit lacks stays: it may be all that is left of an earlier run
            QDir().mkpath(QFileInfo(BackupFiles[i]).path());
            const int quiet = Session->UnansweredConnects;
            result = AskUnit(*Session, [&] { return pullWhole(DeviceFiles[i], BackupFiles[i]); });
            if (result) onUnit[i] = QFileInfo(BackupFiles[i]).size(); // as big as the unit lists it
            // a unit back by now was still away meanwhile: no file it would not give
            if (!result) Failure = Session->UnansweredConnects == quiet && unitAnswers() ? text("TInstallProgressAction", "Failure", "CannotSave", "cannot save %s").replace("%s", DeviceFiles[i]) : lost();
        }
        setProgress(int(qRound(100.0 / DeviceFiles.size()) * (i + 1)));
    }
    // without a format the files go back over the unit's own, and the software over its old files
    if (result && !FormatAhead) result = RoomForUpdate(onUnit, nullptr);
    backedUp = result;
    setMinorTitle({});
    setProgress(0);
    return result;
}

bool TInstallProgressAction::pullWhole(const QString &devicePath, const QString &pcPath)
{
    const QString fresh = PartialNameFor(pcPath);
    bool whole = false;
    try {
        if (Session->PullFile(devicePath, fresh, 0)) {
            waitFor([&](bool &a, int32_t &f, int32_t &d) { Session->GetPullStatus(a, f, d); }, {});
            // whole: as big as the unit lists its file
            whole = Session->GetPullExitStatus(0) <= 1 && QFileInfo(fresh).size() == UnitFileSize(*Session, devicePath, 0);
        }
    } catch (const std::exception &) {
        Session->CancelPull();
    }
    if (whole) return ReplaceWithWhole(fresh, pcPath);
    QFile::remove(fresh);
    return false;
}

bool TInstallProgressAction::RestoreUserFiles(bool listedOnly)
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.RestoreUserFiles"));
    setMinorTitle(text("frmMapDownloader", "lblRestoring", "Caption", "Restoring Critical Files"));
    // looked at before this run's own restore is under way: a mark of its own would count as working
    if (!unitFree(copiesOnly ? text("TInstallProgressAction", "Failure", "UnitBusyPuttingBack",
                                   "the unit is busy: another program is putting files back on it now")
                            : text("TInstallProgressAction", "Failure", "UnitBusyRestoring",
                                   "the unit is busy: another program is putting files back on it now; the unit "
                                   "keeps the user's files as they are"),
                  "UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back")) {
        // after a format the user is told where the files are, and that they go back by themselves
        if (copiesOnly && !listedOnly) Failure += QStringLiteral("; ") + copiesWait();
        setMinorTitle({});
        return false;
    }
    // marked on the unit, which every login's program sees: what it sends is no leftover to them
    const TRestoreUnderWay underWay;
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    bool marked = false;
    bool result = true;
    const int quiet = Session->UnansweredConnects;
    try {
        // the rest of the memory goes back after the format only: before it, it is on the unit as saved
        const qsizetype count = listedOnly ? ListedCount : BackupFiles.size();
        QList<std::pair<qint64, qint64>> sizes;
        for (qsizetype i = 0; i < count; ++i)
            if (QFileInfo(BackupFiles[i]).isFile())
                sizes.append({QFileInfo(BackupFiles[i]).size(), std::max<qint64>(0, UnitFileSize(*Session, DeviceFiles[i], 0))});
        TMemoryStatus memory;
        if (!UnitMemoryStatus(*Session, 0, memory)) {
            Failure = lostText("UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back");
            result = false;
        } else if (memory.Free < roomToReplace(sizes)) {
            Failure = text("TInstallProgressAction", "Failure", "NoRoomRestore",
                           "no room on the unit to put the user's files back; it keeps the ones it has");
            result = false;
        }
        if (result) {
            TRestoreMark mark{ThisRestoreOwner(), QDateTime::currentDateTimeUtc(), {}, false, true};
            for (qsizetype i = 0; i < count; ++i)
                if (QFileInfo(BackupFiles[i]).isFile()) mark.Files.append({DeviceFiles[i], QFileInfo(BackupFiles[i]).size()});
            if (!prefix.isEmpty()) createDeviceFolderPath(0, prefix.chopped(1)); // gone with a format
            result = marked = WriteRestoreMark(*Session, prefix, mark);
        }
        for (qsizetype i = 0; result && i < count; ++i) {
            if (!QFileInfo(BackupFiles[i]).isFile()) continue;
            const qsizetype slash = DeviceFiles[i].lastIndexOf(QLatin1Char('\\'));
            if (slash > 0) createDeviceFolderPath(0, DeviceFiles[i].left(slash));
            const int step = int(qRound(100.0 / count) * (i + 1));
            // not "<name>.tmp": the firmware takes a lone one of its user files as the file itself
            result =
                pushFileToDevice(BackupFiles[i], RestoreTemporaryName(DeviceFiles[i]), DeviceFiles[i], 0, step, step);
        }
        // the format took the folders that held nothing too: no file made them again
        for (qsizetype i = 0; result && !listedOnly && i < EmptyFolders.size(); ++i)
            result = AskUnit(*Session, [&] {
                createDeviceFolderPath(0, EmptyFolders[i]);
                return Session->DirectoryExists(EmptyFolders[i], 0);
            });
    } catch (const std::exception &) {
        Trace(QStringLiteral("Unexpected exception thrown while restoring files!  Please reset device and try again."));
        result = false;
    }
    // a mark left on a unit that went is cleared, with what it names, when a program next finds it
    if (marked && !DropRestoreMark(*Session, prefix)) NoteRestoreCut();
    restored = result && !listedOnly;
    if (!result && Failure.isEmpty())
        // a unit back by now was still away meanwhile: nothing it refused
        Failure = Session->UnansweredConnects == quiet && unitAnswers()
                      ? text("TInstallProgressAction", "Failure", "CannotRestore", "cannot put the user's files back")
                      : lostText("UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back");
    if (!result && copiesOnly && !listedOnly) Failure += QStringLiteral("; ") + copiesWait();
    setMinorTitle({});
    setProgress(0);
    return result;
}

bool TInstallProgressAction::InstallFirmware()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.InstallFirmware"));
    setMinorTitle(
        text("TInstallProgressAction", "ProgressDialog", "MinorTitle", "%s").replace("%s", FirmwareDescription));
    bool result = Session->LoadBootloader(FirmwareImage);
    if (result) {
        waitFor([&](bool &a, int32_t &f, int32_t &d) { Session->GetBootloaderStatus(a, f, d); },
                [&](int32_t f, int32_t d) {
                    if (f > 0) setProgress(int(int64_t(d) * 100 / f));
                });
        result = Session->GetBootloaderExitStatus() <= 1;
    }
    if (!result) Failure = text("TInstallProgressAction", "Failure", "BootLoaderNotLoaded", "the boot loader did not load");
    setMinorTitle({});
    setProgress(0);
    return result;
}

bool TInstallProgressAction::InstallGPSFirmware()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.InstallGPSFirmware"));
    setMinorTitle(
        text("TInstallProgressAction", "ProgressDialog", "MinorTitle", "%s").replace("%s", GPSFirmwareDescription));
    QElapsedTimer start;
    start.start();
    bool result = Session->LoadGPSFirmware(GPSFirmwareImage);
    if (result) {
        waitFor([&](bool &a, int32_t &f, int32_t &d) { Session->GetGPSFirmwareStatus(a, f, d); },
                [&](int32_t f, int32_t d) {
                    if (f > 0)
                        setProgress(int(qRound(double(int64_t(d) * 100 / f) * double(start.elapsed() / 1000) / 80)));
                });
        result = Session->GetGPSFirmwareExitStatus() <= 1;
    }
    // after a failed boot loader the first failure is the one to name
    if (!result && Failure.isEmpty())
        Failure =
            text("TInstallProgressAction", "Failure", "ReceiverNotLoaded", "the GPS receiver's firmware did not load");
    setMinorTitle({});
    setProgress(0);
    return result;
}

bool TInstallProgressAction::GetUpgradeFileInformation(int n, TUpgradeFile &file) const
{
    const TIniFile ini(AppIniFile);
    const QString key = QStringLiteral("File%1").arg(n);
    const QString source = ini.ReadString("files", key, {}).trimmed();
    if (source.isEmpty()) return false;
    const bool absolute = isWindowsAbsolute(source) || QDir::isAbsolutePath(source);
    if (!absolute && !staysInside(source)) return false;
    const QString device =
        ini.ReadString("files", key + "_InstallDevice", ini.ReadString("default", "InstallDevice", "NAND"));
    file.OnCard = device.compare(QLatin1String("SD"), Qt::CaseInsensitive) == 0;
    file.Folder = ini.ReadString("files", key + "_InstallTo", ini.ReadString("default", "InstallTo", {}));
    if (!file.Folder.isEmpty() && !file.Folder.endsWith(QLatin1Char('\\'))) file.Folder += QLatin1Char('\\');
    const QString plainName =
        QString(source).replace(QLatin1Char('/'), QLatin1Char('\\')).section(QLatin1Char('\\'), -1);
    file.Name = ini.ReadString("files", key + "_InstallName",
                               absolute ? plainName : QString(source).replace(QLatin1Char('/'), QLatin1Char('\\')));
    // the unit's files go below its own root, and nowhere else
    if (!staysInside(file.Folder) || !staysInside(file.Name) || file.Name.isEmpty() ||
        file.Name.endsWith(QLatin1Char('\\')))
        return false;
    file.Version = ini.ReadString("files", key + "_Version", ini.ReadString("default", "AppVersion", {}));
    if (absolute) {
        file.Source = hostOf(source);
    } else {
        const QString found = GetActualFullName(Context.CurrentFolder, Context.DeviceModel, Context.ProductCode, "Bin",
                                                QString(source).replace(QLatin1Char('\\'), QLatin1Char('/')));
        file.Source = found.isEmpty() ? Context.CurrentFolder + QLatin1Char('/') + plainName
                                      : QFileInfo(found).path() + QLatin1Char('/') + QFileInfo(found).fileName();
    }
    return true;
}

bool TInstallProgressAction::upgradeFiles(QList<TUpgradeFile> &files, QList<qint64> &sizes)
{
    const int count = fileCount(TIniFile(AppIniFile));
    for (int n = 1; n <= count; ++n) {
        TUpgradeFile f;
        if (!GetUpgradeFileInformation(n, f)) {
            Failure = text("TInstallProgressAction", "Failure", "FileRefused", "file %s of the application list is refused").replace("%s", QString::number(n));
            return false;
        }
        const qint64 size = QFileInfo(f.Source).size();
        if (size <= 0) {
            Failure = text("TInstallProgressAction", "Failure", "FileMissing", "a file of the update is missing: %s").replace("%s", f.Source);
            return false;
        }
        files << f;
        sizes << size;
    }
    return true;
}

bool TInstallProgressAction::InstallApplications()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.InstallApplications"));
    const TIniFile ini(AppIniFile);
    QList<TUpgradeFile> files;
    QList<qint64> sizes;
    if (!upgradeFiles(files, sizes)) return false;
    qint64 total = 1;
    for (const qint64 size : sizes) total += size;
    // every file sits beside its old copy until it is whole: a unit without room for that
    // refuses the update before the first file goes, not with half of the new software on it
    for (const uint8_t area : {uint8_t(0), uint8_t(1)}) {
        QList<std::pair<qint64, qint64>> replaced;
        QString first;
        for (qsizetype i = 0; i < files.size(); ++i)
            if ((files[i].OnCard ? 1 : 0) == area) {
                replaced.append({sizes[i], std::max<qint64>(0, UnitFileSize(*Session, files[i].Folder + files[i].Name, area))});
                if (first.isEmpty()) first = files[i].Name;
            }
        TMemoryStatus memory;
        if (replaced.isEmpty()) continue;
        const bool answered = UnitMemoryStatus(*Session, area, memory);
        if (!answered || memory.Free - kDeviceMemoryReserve < roomToReplace(replaced)) {
            Failure = answered ? text("TInstallProgressAction", "Failure", "NoRoom", "no room on the unit for %s")
                               : lostText("UnitLostCopying", "the unit did not answer for a while as %s was being copied");
            Failure.replace("%s", first);
            return false;
        }
    }
    setProgress(0);
    if (Dialog) Dialog->SetStatusText({});
    setMinorTitle(text("TInstallProgressAction", "ProgressDialog", "MinorTitle", "%s")
                      .replace("%s", ini.ReadString("default", "Description", {}) + " " +
                                         ini.ReadString("default", "AppVersion", {})));
    qint64 mark = 0;
    bool result = true;
    for (qsizetype i = 0; result && i < files.size(); ++i) {
        const TUpgradeFile &f = files[i];
        const uint8_t area = f.OnCard ? 1 : 0;
        createDeviceFolderPath(area, f.Folder + f.Name.section(QLatin1Char('\\'), 0, -2));
        const qint64 end = sizes[i] * 100 / total + mark;
        QString source = f.Source;
        QString fixed;
        if (f.Name.section(QLatin1Char('\\'), -1).toUpper() == QLatin1String("CONFIG.INI")) {
            // the fix goes into a copy: the installation files stay as they came
            fixed = Context.BackupFolder + QStringLiteral("/config.fix");
            QDir().mkpath(Context.BackupFolder);
            QFile::remove(fixed);
            if (!QFile::copy(source, fixed)) {
                result = false;
                break;
            }
            ConfigFix(fixed, Context.SettingsIni);
            source = fixed;
        }
        result =
            pushFileToDevice(source, temporaryName(f.Folder + f.Name), f.Folder + f.Name, area, int(mark), int(end));
        if (!fixed.isEmpty()) QFile::remove(fixed);
        if (!result)
            Failure =
                unitAnswers()
                    ? text("TInstallProgressAction", "Failure", "CannotCopy", "cannot copy %s").replace("%s", f.Name)
                    : lostText("UnitLostCopying", "the unit did not answer for a while as %s was being copied")
                          .replace("%s", f.Name);
        mark = end;
    }
    setMinorTitle({});
    setProgress(0);
    return result;
}

bool TInstallProgressAction::pushFileToDevice(const QString &source, const QString &temporary, const QString &target,
                                              uint8_t area, int start, int end)
{
    // a copy cut by a cable that slipped is sent again while the unit answers
    return AskUnit(*Session, [&] { return pushOnce(source, temporary, target, area, start, end); });
}

bool TInstallProgressAction::pushOnce(const QString &source, const QString &temporary, const QString &target,
                                      uint8_t area, int start, int end)
{
    try {
        if (Session->PushFile(source, temporary, area)) {
            int position = start;
            waitFor([&](bool &a, int32_t &f, int32_t &d) { Session->GetPushStatus(a, f, d); },
                    [&](int32_t f, int32_t d) {
                        if (f > 0) position = int(qRound(double(d) / f * (end - start))) + start;
                        setProgress(position);
                    });
            // the old file is replaced only by a whole new one
            if (Session->GetPushExitStatus(area) < 2 && UnitFileSize(*Session, temporary, area) == QFileInfo(source).size() &&
                Session->MoveFile(temporary, target, area))
                return true;
        }
    } catch (const ENavRAPITransferFileException &) {
        TNavRAPIManager::UnloadSession();
        TNavRAPIManager::ConnectWithRetry(Session);
    }
    dropTemporary(temporary, area);
    return false;
}

void TInstallProgressAction::dropTemporary(const QString &temporary, uint8_t area)
{
    try {
        const TUnitAnswer has = UnitHasFile(*Session, temporary, area);
        if (has == TUnitAnswer::No || (has == TUnitAnswer::Yes && Session->DeleteFile(temporary, area))) return;
    } catch (const std::exception &) {
    }
    NoteUnitLeftover(temporary, area); // gone with the unit: removed when the window finds it again
}

bool TInstallProgressAction::unitAnswers() { return !UnitGone(Session, 0); }

bool TInstallProgressAction::unitFree(const QString &busy, const char *lostKey, const char *lostDef)
{
    // an earlier restore cut on the unit is finished or cleared here, as a restore of a backup does
    switch (SettleEarlierRestore(*Session, TBackupLayout::ForProductType(GetProductType()).DevicePrefix)) {
    case TRestoreSettle::Clear: return true;
    case TRestoreSettle::OtherWorks: Failure = busy; return false;
    case TRestoreSettle::NoAnswer: Failure = lostText(lostKey, lostDef); return false;
    case TRestoreSettle::Stuck:
        Failure = text("TInstallProgressAction", "Failure", "RestoreStuck",
                       "a file an earlier restore left on the unit does not take its place");
        return false;
    }
    return false;
}

QString TInstallProgressAction::lostText(const char *key, const char *def)
{
    Context.UnitWentQuiet = true;
    return text("TInstallProgressAction", "Failure", key, def);
}

// Noted before the new boot loader goes: after a cut the unit reports the new version, which
// alone would skip the format the new boot loader needs.
void TInstallProgressAction::noteFormatDue(bool due)
{
    // the key the copies are kept under: a cut just after the format must not leave the note
    QString unit = UnitKey;
    if (unit.isEmpty()) unitKey(unit);
    TIniFile note(Context.BackupFolder + QStringLiteral("/FormatDue.ini"));
    if (due) note.WriteString(QStringLiteral("FormatDue"), unit, QStringLiteral("1"));
    else note.DeleteKey(QStringLiteral("FormatDue"), unit);
    if (note.ReadSection(QStringLiteral("FormatDue")).isEmpty()) {
        QFile::remove(note.FileName());
        return;
    }
    QDir().mkpath(Context.BackupFolder);
    note.UpdateFile();
}

bool TInstallProgressAction::formatDue()
{
    QString unit;
    return unitKey(unit) && TIniFile(Context.BackupFolder + QStringLiteral("/FormatDue.ini"))
                                .ReadBool(QStringLiteral("FormatDue"), unit, false);
}

bool TInstallProgressAction::notePutBack(bool due)
{
    if (due) return noteOwed();
    TIniFile note(Context.BackupFolder + kPutBackNote);
    note.DeleteKey(kPutBackSection, UnitKey);
    note.EraseSection(kOwedSection + UnitKey);
    bool others = !note.ReadSection(kPutBackSection).isEmpty(); // other units' copies wait still
    for (const QString &section : note.ReadSections())
        others = others || section.startsWith(kOwedSection, Qt::CaseInsensitive);
    if (others) return note.UpdateFile();
    QFile::remove(note.FileName());
    return true;
}

bool TInstallProgressAction::noteOwed()
{
    TIniFile note(Context.BackupFolder + kPutBackNote);
    const QString section = kOwedSection + UnitKey;
    note.EraseSection(section);
    int files = 0, folders = 0;
    for (qsizetype i = 0; i < DeviceFiles.size(); ++i)
        if (QFileInfo(BackupFiles[i]).isFile())
            note.WriteString(section, QStringLiteral("File%1").arg(++files), QString::fromLatin1(UnitNameIniText(DeviceFiles[i])));
    for (const QString &folder : EmptyFolders)
        note.WriteString(section, QStringLiteral("Folder%1").arg(++folders), QString::fromLatin1(UnitNameIniText(folder)));
    note.WriteString(section, QStringLiteral("Count"), QString::number(files + folders));
    note.WriteString(section, kFormatBegun, QStringLiteral("0"));
    // an earlier version puts every copy back under its name on the PC: it is told of the copies
    // only while each has the unit's own name
    if (QFileInfo::exists(QDir(CopiesFolder).filePath(TUnitNames::RecordName)))
        note.DeleteKey(kPutBackSection, UnitKey);
    else
        note.WriteString(kPutBackSection, UnitKey, QStringLiteral("1"));
    return QDir().mkpath(Context.BackupFolder) && note.UpdateFile();
}

void TInstallProgressAction::noteFormatBegun()
{
    TIniFile note(Context.BackupFolder + kPutBackNote);
    if (!note.SectionExists(kOwedSection + UnitKey)) return;
    note.WriteString(kOwedSection + UnitKey, kFormatBegun, QStringLiteral("1"));
    note.UpdateFile(); // unnoted, a put-back that finds all on the unit says so: as an earlier note reads
}

void TInstallProgressAction::readOwed(QStringList &files, QStringList &folders) const
{
    const TIniFile note(Context.BackupFolder + kPutBackNote);
    const QString section = kOwedSection + UnitKey;
    for (const QString &key : note.ReadSection(section)) {
        const QString name = UnitNameFromText(note.ReadString(section, key, {}).toLatin1());
        if (name.isEmpty()) continue;
        if (key.startsWith(QLatin1String("File"), Qt::CaseInsensitive)) files << name;
        else if (key.startsWith(QLatin1String("Folder"), Qt::CaseInsensitive)) folders << name;
    }
}

bool TInstallProgressAction::owedAllBack(const QStringList &files, const QStringList &folders)
{
    QList<std::pair<QString, qint64>> memory;
    QStringList emptyFolders;
    if (!listMemory(memory, emptyFolders)) {
        Failure = lostText("UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back") +
                  QStringLiteral("; ") + copiesWait();
        return false;
    }
    QSet<QString> present;
    for (const QString &folder : emptyFolders) present << folder.toCaseFolded();
    for (const auto &file : memory) addFoldersOf(file.first, present);
    const QStringList kept = DeviceFiles;
    DeviceFiles = files;
    const QList<qint64> sizes = sizesIn(memory);
    DeviceFiles = kept;
    QStringList waiting, gone, missingFolders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (sizes[i] >= 0) continue;
        QString local;
        (Names && Names->FindPcPath(files[i], local) && QFileInfo(local).isFile() ? waiting : gone) << files[i];
    }
    for (const QString &folder : folders)
        if (!present.contains(folder.toCaseFolded())) missingFolders << folder;
    if (waiting.isEmpty() && gone.isEmpty() && missingFolders.isEmpty()) return true;
    QStringList parts;
    if (!gone.isEmpty())
        parts << text("TInstallProgressAction", "Failure", "OwedGone",
                      "not on the unit, and their copies are no longer on this PC: %s")
                     .replace("%s", gone.join(QStringLiteral(", ")));
    if (!waiting.isEmpty())
        parts << text("TInstallProgressAction", "Failure", "OwedWaiting", "not on the unit yet: %s")
                     .replace("%s", waiting.join(QStringLiteral(", ")));
    if (!missingFolders.isEmpty())
        parts << text("TInstallProgressAction", "Failure", "OwedFolders", "these folders are not on the unit yet: %s")
                     .replace("%s", missingFolders.join(QStringLiteral(", ")));
    // what has no copy left cannot be put back by a later run: said once, not owed any more
    Context.PutBackLost = waiting.isEmpty() && missingFolders.isEmpty();
    if (!Context.PutBackLost) parts << copiesWait();
    Failure = parts.join(QStringLiteral("; "));
    return false;
}

void TInstallProgressAction::notePutBackOnUnit(bool due)
{
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    const TPutBackMark own{QSysInfo::machineHostName(), QDir::toNativeSeparators(CopiesFolder), int(DeviceFiles.size())};
    try {
        if (due) {
            WritePutBackMark(*Session, prefix, own); // the PC's note stands without it
            return;
        }
        // only this PC's own mark goes, or one a cut left empty: another login's files still wait
        TPutBackMark mark;
        const TUnitAnswer read = ReadPutBackMark(*Session, prefix, mark);
        markRead = read != TUnitAnswer::None;
        if (read != TUnitAnswer::Yes) return;
        if ((mark.Host == own.Host && mark.Folder == own.Folder) || mark.Host.isEmpty() || mark.Folder.isEmpty())
            DeleteUnitFile(*Session, PutBackMarkPath(prefix));
        else
            Context.OtherPutBackHost = mark.Host, Context.OtherPutBackFolder = mark.Folder;
    } catch (const std::exception &) {
    }
}

TUnitAnswer ReadOtherPutBack(TNavRAPIImpl &session, const QString &backupFolder, TPutBackMark &mark)
{
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    // this login's copies of every unit lie below its own folder
    const QString own = QDir::toNativeSeparators(backupFolder + QLatin1Char('/'));
    try {
        const TUnitAnswer read = ReadPutBackMark(session, prefix, mark);
        if (read != TUnitAnswer::Yes) return read;
        // this login's own mark is its own put-back's, which its window finishes; an empty one tells nothing
        if (mark.Host.isEmpty() || mark.Folder.isEmpty() ||
            (mark.Host == QSysInfo::machineHostName() && mark.Folder.startsWith(own)))
            return TUnitAnswer::No;
        return TUnitAnswer::Yes;
    } catch (const std::exception &) {
        return TUnitAnswer::None;
    }
}

void TInstallProgressAction::noteOtherPutBack(bool atEnd)
{
    if (atEnd && markRead) return; // this run's put-back read it already
    TPutBackMark mark;
    const TUnitAnswer read = ReadOtherPutBack(*Session, Context.BackupFolder, mark);
    if (read == TUnitAnswer::None) return; // what was read before stands
    Context.OtherPutBackHost = read == TUnitAnswer::Yes ? mark.Host : QString();
    Context.OtherPutBackFolder = read == TUnitAnswer::Yes ? mark.Folder : QString();
}

bool TInstallProgressAction::putBackDue() const
{
    if (UnitKey.isEmpty()) return false;
    const TIniFile note(Context.BackupFolder + kPutBackNote);
    return note.ReadBool(kPutBackSection, UnitKey, false) || note.SectionExists(kOwedSection + UnitKey);
}

QString TInstallProgressAction::copiesWait() const
{
    return text("TInstallProgressAction", "Failure", "CopiesWait",
                "your files wait on this PC in %s and go back onto the unit by themselves when this program "
                "next finds it")
        .replace("%s", QDir::toNativeSeparators(CopiesFolder));
}

// What a run that failed after its reset left on the PC goes back. A file the unit holds is its
// own, at least as new as the copy: only the missing ones go.
bool TInstallProgressAction::putBackLeftCopies()
{
    TTraceScope trace(QStringLiteral("TInstallProgressAction.putBackLeftCopies"));
    CopiesFolder = UnitCopiesFolder();
    if (!putBackDue()) return true; // nothing waits for this unit
    Context.PutBack = 0;
    copiesOnly = true;
    const bool listed = TIniFile(Context.BackupFolder + kPutBackNote).SectionExists(kOwedSection + UnitKey);
    QStringList owedFiles, owedFolders;
    readOwed(owedFiles, owedFolders);
    if (!GetConfigFileList()) return false;
    // an earlier version's note lists nothing: its copies are what it owes
    if (!listed)
        for (qsizetype i = 0; i < DeviceFiles.size(); ++i)
            if (QFileInfo(BackupFiles[i]).isFile()) owedFiles << DeviceFiles[i];
    for (const QString &folder : EmptyFolders)
        if (!owedFolders.contains(folder)) owedFolders << folder;
    EmptyFolders = owedFolders; // a cut while they were made left some behind
    QList<std::pair<QString, qint64>> memory;
    QStringList emptyFolders; // those the copies keep go back with them
    if (!listMemory(memory, emptyFolders)) {
        Failure = lostText("UnitLostRestoring", "the unit did not answer for a while as its user's files were being put back") +
                  QStringLiteral("; ") + copiesWait();
        return false;
    }
    const QList<qint64> onUnit = sizesIn(memory);
    const QStringList all = BackupFiles;
    QStringList device, pc;
    for (qsizetype i = 0; i < DeviceFiles.size(); ++i)
        if (onUnit[i] < 0 && QFileInfo(BackupFiles[i]).isFile()) {
            device << DeviceFiles[i];
            pc << BackupFiles[i];
        }
    QSet<QString> present;
    for (const QString &folder : emptyFolders) present << folder.toCaseFolded();
    for (const auto &file : memory) addFoldersOf(file.first, present);
    bool foldersLack = false;
    for (const QString &folder : EmptyFolders) foldersLack = foldersLack || !present.contains(folder.toCaseFolded());
    DeviceFiles = device;
    BackupFiles = pc;
    ListedCount = device.size();
    // a put-back cut while it made the empty folders has every file back, and not them
    const bool nothingOwed = device.isEmpty() && !foldersLack;
    // nothing left the unit: "all on the unit again" would say what never happened
    Context.NothingLeft = nothingOwed && listed &&
                          TIniFile(Context.BackupFolder + kPutBackNote).ReadString(kOwedSection + UnitKey, kFormatBegun, {}) ==
                              QStringLiteral("0");
    bool result = nothingOwed || RestoreUserFiles();
    Context.PutBack = int(device.size());
    // every owed file and folder is looked for on the unit: a copy gone from the PC was never sent
    result = result && owedAllBack(owedFiles, owedFolders);
    if (result || Context.PutBackLost) notePutBackOnUnit(false);
    BackupFiles = all; // once all are back, every copy goes
    restored = result || Context.PutBackLost;
    return result;
}

bool TInstallProgressAction::unitKey(QString &key)
{
    uint32_t id = 0;
    const bool known = UnitId(*Session, id); // a slipped call is no unit without an id
    key = QString::number(known ? id : 0);
    return known;
}

void TInstallProgressAction::createDeviceFolderPath(uint8_t area, const QString &folder)
{
    QString f = folder;
    if (f.endsWith(QLatin1Char('\\'))) f.chop(1);
    if (f.isEmpty()) return;
    const qsizetype slash = f.lastIndexOf(QLatin1Char('\\'));
    const QString parent = slash > 0 ? f.left(slash) : QString();
    if (!parent.isEmpty() && !Session->DirectoryExists(parent, area)) createDeviceFolderPath(area, parent);
    if (!Session->DirectoryExists(f, area)) Session->CreateDirectory(f, area);
}
