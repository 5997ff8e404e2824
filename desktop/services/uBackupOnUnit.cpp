// Sizes of the unit's files, restore temporaries and their clearing at the next connection.
#include "uBackupOnUnit.h"

#include "Commons.h"
#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

bool cutPending = false;

// Seen by every program on the PC, whoever runs it: KX_SHARED_DIR, else the temporary folder.
QString marksFolder()
{
    const QString shared = qEnvironmentVariable("KX_SHARED_DIR");
    return shared.isEmpty() ? QDir::tempPath() : shared;
}

// One mark per sending program; a mark whose program is gone is stale and no longer counts.
const QString kMarkPrefix = QStringLiteral("korvex-restore-sending-");

QString ownMark()
{
    return QDir(marksFolder()).filePath(kMarkPrefix + QString::number(QCoreApplication::applicationPid()) +
                                        QStringLiteral(".lock"));
}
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
    for (const QString &path : devicePaths) {
        const QString temporary = RestoreTemporaryName(path);
        try {
            const TUnitAnswer has = UnitHasFile(session, temporary, 0);
            if (has == TUnitAnswer::None || (has == TUnitAnswer::Yes && !session.DeleteFile(temporary, 0)))
                return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

} // namespace

QString RestoreTemporaryName(const QString &devicePath) { return devicePath + QStringLiteral(".rst"); }

TRestoreSending::TRestoreSending() : lock(std::make_unique<QLockFile>(ownMark()))
{
    QDir().mkpath(marksFolder());
    lock->setStaleLockTime(0); // a mark lives as long as its program, however long a restore takes
    lock->tryLock(0);
}

TRestoreSending::~TRestoreSending() = default; // unlocking removes the mark

bool AnotherProgramSends()
{
    const QDir folder(marksFolder());
    const QString own = QFileInfo(ownMark()).fileName();
    for (const QString &name : folder.entryList({kMarkPrefix + QStringLiteral("*.lock")}, QDir::Files)) {
        if (name == own) continue;
        QLockFile mark(folder.filePath(name));
        mark.setStaleLockTime(0);
        if (mark.tryLock(0)) {
            mark.unlock(); // its program is gone: the mark goes with the lock
            continue;
        }
        if (mark.error() == QLockFile::LockFailedError) return true;
    }
    return false;
}

void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QStringList &devicePaths)
{
    removeTemporaries(session, devicePaths);
}

void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QString &userFolder, const QString &programFolder)
{
    // what another program sends now is no leftover: looked at again once it is done
    if (AnotherProgramSends()) return;
    QString catalogue = BackupIniPathFrom(QDir::cleanPath(userFolder));
    if (!QFileInfo::exists(catalogue)) catalogue = ShippedGroupsPathFrom(QDir::cleanPath(programFolder));
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    QStringList paths;
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(catalogue)))
        for (const QString &f : g.Files) paths << prefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool restoreClear = removeTemporaries(session, paths);
    if (removeOtherLeftovers(session) && restoreClear) cutPending = false;
}

void NoteUnitLeftover(const QString &temporary, uint8_t area)
{
    if (!otherLeftovers.contains(std::pair{temporary, area})) otherLeftovers.append({temporary, area});
    cutPending = true;
}

void NoteRestoreCut() { cutPending = true; }

bool RestoreCutPending() { return cutPending; }
