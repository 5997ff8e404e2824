// Sizes of the unit's files, restore temporaries and their clearing at the next connection.
#include "uBackupOnUnit.h"

#include "Commons.h"
#include "uBackupCatalog.h"
#include "uBackupOutcome.h"
#include "uIniFile.h"
#include "platform.h"
#include "uNavRAPIImpl.h"
#include "uRestoreMark.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <utility>

namespace {

bool cutPending = false;
QStringList movedByLooks, finishedRestore; // put in place at the next connection; said once all are
TFinishedRestoreAbsent finishedAbsent;     // ... with what its backup held no copy of

QString waitMessage;

QList<std::pair<QString, uint8_t>> otherLeftovers;

// Those of other commands; false when one is still on the unit.
bool removeOtherLeftovers(TNavRAPIImpl &session)
{
    for (qsizetype i = otherLeftovers.size() - 1; i >= 0; --i) {
        const auto &[path, area] = otherLeftovers[i];
        try {
            // only a unit that answered "no such file" has none; one that did not answer is asked later
            const TUnitAnswer has = UnitHasFile(session, path, area);
            if ((has == TUnitAnswer::Yes && session.DeleteFile(path, area)) || has == TUnitAnswer::No)
                otherLeftovers.removeAt(i);
        } catch (const std::exception &) {
        }
    }
    return otherLeftovers.isEmpty();
}

// False when the unit went before all were looked at.
bool removeTemporaries(TNavRAPIImpl &session, const QStringList &devicePaths)
{
    for (const QString &path : devicePaths)
        if (!DeleteUnitFile(session, RestoreTemporaryName(path))) return false;
    return true;
}

QStringList notices;

// The files this program's latest restore moved into place, by its mark (two restores a second
// apart have the same one: each starts its list empty).
struct {
    QString owner, started;
    QStringList moved;
} ownMoves;

QString startedText(const TRestoreMark &mark) { return mark.Started.toUTC().toString(Qt::ISODate); }

bool movedHere(const TRestoreMark &mark, const QString &devicePath)
{
    return ownMoves.owner == mark.Owner && ownMoves.started == startedText(mark) && ownMoves.moved.contains(devicePath);
}

QString shownName(const QString &devicePath, const QString &prefix)
{
    return devicePath.startsWith(prefix, Qt::CaseInsensitive) ? devicePath.mid(prefix.size()) : devicePath;
}

// Puts the earlier restore's whole temporaries in place; Clear once every file is judged. A file
// whose temporary is gone or cut short is the backup's only when the unit's own file is it.
TRestoreSettle finishMoves(TNavRAPIImpl &session, const TRestoreMark &mark, const QString &prefix, TRestoreSplit &split,
                           QStringList &moved)
{
    for (const TRestoreMarkFile &file : mark.Files) {
        const QString temporary = RestoreTemporaryName(file.DevicePath), name = shownName(file.DevicePath, prefix);
        qint64 size = -1;
        switch (UnitHasFile(session, temporary, 0, &size)) {
        case TUnitAnswer::None: return TRestoreSettle::NoAnswer;
        case TUnitAnswer::No: break; // in place already, or gone
        case TUnitAnswer::Yes:
            if (size == file.Size) {
                const TUnitAnswer placed = MoveIntoPlace(session, file.DevicePath, file.Size);
                if (placed == TUnitAnswer::None) return TRestoreSettle::NoAnswer;
                if (placed == TUnitAnswer::No) return TRestoreSettle::Stuck;
                split.Restored << name;
                moved << file.DevicePath;
                continue;
            }
            // not the whole file the mark names: nobody's to put in place
            if (!DeleteUnitFile(session, temporary))
                return UnitAnswers(session) ? TRestoreSettle::Stuck : TRestoreSettle::NoAnswer;
            break;
        }
        if (movedHere(mark, file.DevicePath)) {
            split.Restored << name;
            continue;
        }
        // a temporary an earlier version deleted, or one cut short, left the unit's own file: once
        // taken for placed, a group stayed half old and half new without a word
        switch (UnitHoldsMarkedFile(session, file)) {
        case TUnitAnswer::None: return TRestoreSettle::NoAnswer;
        case TUnitAnswer::Yes: split.Restored << name; break;
        case TUnitAnswer::No: split.NotRestored << name; break;
        }
    }
    return TRestoreSettle::Clear;
}

} // namespace

QString RestoreTemporaryName(const QString &devicePath) { return devicePath + QStringLiteral(".rst"); }

bool RemoveRestoreLeftovers(TNavRAPIImpl &session, const QStringList &devicePaths)
{
    return removeTemporaries(session, devicePaths);
}

TUnitAnswer MoveIntoPlace(TNavRAPIImpl &session, const QString &devicePath, qint64 size)
{
    const QString temporary = RestoreTemporaryName(devicePath);
    // a move that fails while the unit answers is tried again: dropping it would split its group
    for (int attempt = 0; attempt < kUnitAskTries; ++attempt) {
        try {
            if (session.MoveFile(temporary, devicePath, 0)) return TUnitAnswer::Yes;
        } catch (const std::exception &) {
        }
        if (!UnitAnswers(session)) return TUnitAnswer::None;
        switch (UnitHasFile(session, temporary, 0)) {
        case TUnitAnswer::None: return TUnitAnswer::None;
        case TUnitAnswer::Yes: continue;
        case TUnitAnswer::No: break;
        }
        // the temporary is gone: moved with only the answer lost, if the file in place is it
        qint64 placed = -1;
        switch (UnitHasFile(session, devicePath, 0, &placed)) {
        case TUnitAnswer::None: return TUnitAnswer::None;
        case TUnitAnswer::Yes: return placed == size ? TUnitAnswer::Yes : TUnitAnswer::No;
        case TUnitAnswer::No: return TUnitAnswer::No;
        }
    }
    return TUnitAnswer::No;
}

TRestoreSettle SettleEarlierRestore(TNavRAPIImpl &session, const QString &prefix)
{
    TRestoreMark mark;
    switch (ReadRestoreMark(session, prefix, mark)) {
    case TUnitAnswer::None: return TRestoreSettle::NoAnswer;
    case TUnitAnswer::No: return TRestoreSettle::Clear;
    case TUnitAnswer::Yes: break;
    }
    if (RestoreOwnerWorks(mark)) return TRestoreSettle::OtherWorks;
    TRestoreSplit split;
    if (mark.Moving) {
        if (const TRestoreSettle done = finishMoves(session, mark, prefix, split, movedByLooks); done != TRestoreSettle::Clear)
            return done;
    } else {
        QStringList paths;
        for (const TRestoreMarkFile &file : mark.Files) paths << file.DevicePath;
        if (!removeTemporaries(session, paths)) return TRestoreSettle::NoAnswer;
    }
    if (!split.NotRestored.isEmpty()) {
        TDeviceInformation info;
        if (!UnitInformation(session, info)) return TRestoreSettle::NoAnswer; // told at the next look
        split.UnitName = info.DeviceName;
        split.BackupName = mark.BackupName;
        split.BackupFolder = mark.BackupFolder;
        split.Absent = mark.Absent;
        if (const QString host = RestoreOwnerHost(mark); host != QSysInfo::machineHostName()) split.Host = host;
    }
    // last, its own name first: a cut before leaves it for the next look, which judges the files
    // again; once it is gone nobody will, so it is told then
    if (!DeleteUnitFile(session, RestoreMarkPath(prefix, mark.Moving))) return TRestoreSettle::NoAnswer;
    // the user was told these files wait on the unit: the window says they took their places, or,
    // where some could not, which did and which did not
    if (!split.NotRestored.isEmpty()) {
        notices << RestoreSplitText(split);
        movedByLooks.clear();
    } else {
        finishedRestore << std::exchange(movedByLooks, {});
        // the interrupted run named them; the confirmation that ends it names them again
        if (!mark.Absent.isEmpty()) finishedAbsent = {mark.BackupName, mark.Absent};
    }
    return DeleteUnitFile(session, RestoreMarkPath(prefix, !mark.Moving)) ? TRestoreSettle::Clear
                                                                          : TRestoreSettle::NoAnswer;
}

void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QString &userFolder, const QString &programFolder)
{
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    const TRestoreSettle settled = SettleEarlierRestore(session, prefix);
    // said once all is done: a test of two programs waits for it
    const auto looked = [&] {
        OutputDebugString(QStringLiteral("RemoveRestoreLeftovers: ") +
                          (settled == TRestoreSettle::OtherWorks ? QStringLiteral("another program's restore works on the unit")
                                                                 : QStringLiteral("looked")));
    };
    if (settled != TRestoreSettle::Clear) return looked();
    QString catalogue = BackupIniPathFrom(QDir::cleanPath(userFolder));
    if (!QFileInfo::exists(catalogue)) catalogue = ShippedGroupsPathFrom(QDir::cleanPath(programFolder));
    QStringList paths;
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(catalogue)))
        for (const QString &f : g.Spellings()) paths << prefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool restoreClear = removeTemporaries(session, paths);
    if (removeOtherLeftovers(session) && restoreClear) cutPending = false;
    looked();
}

void NoteUnitLeftover(const QString &temporary, uint8_t area)
{
    if (!otherLeftovers.contains(std::pair{temporary, area})) otherLeftovers.append({temporary, area});
    cutPending = true;
}

QStringList TakeFinishedRestore() { return std::exchange(finishedRestore, {}); }

TFinishedRestoreAbsent TakeFinishedRestoreAbsent() { return std::exchange(finishedAbsent, {}); }

void NoteRestoreWaitMessage(const QString &text) { waitMessage = text; }

QString TakeRestoreWaitMessage() { return std::exchange(waitMessage, {}); }

void NoteRestoreCut() { cutPending = true; }

void NoteOwnMoves(const TRestoreMark &mark, const QStringList &devicePaths)
{
    ownMoves = {mark.Owner, startedText(mark), devicePaths};
}

QStringList TakeRestoreNotices() { return std::exchange(notices, {}); }

bool RestoreCutPending() { return cutPending; }
