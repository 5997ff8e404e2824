// Sizes of the unit's files, restore temporaries and their clearing at the next connection.
#include "uBackupOnUnit.h"

#include "Commons.h"
#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool cutPending = false;
QList<std::pair<QString, uint8_t>> otherLeftovers;

// Those of other commands; false when one is still on the unit.
bool removeOtherLeftovers(TNavRAPIImpl &session)
{
    for (qsizetype i = otherLeftovers.size() - 1; i >= 0; --i) {
        const auto &[path, area] = otherLeftovers[i];
        try {
            // a unit gone says "no such file" too
            if (session.FileExists(path, area) ? session.DeleteFile(path, area) : UnitAnswers(session))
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
            if (session.FileExists(temporary, 0) && !session.DeleteFile(temporary, 0)) return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

} // namespace

QString RestoreTemporaryName(const QString &devicePath) { return devicePath + QStringLiteral(".rst"); }

qint64 UnitFileSize(TNavRAPIImpl &session, const QString &devicePath)
{
    const QString name = devicePath.section(QLatin1Char('\\'), -1);
    for (const TFileListItem &item : session.GetFileList(QString(), devicePath, 0))
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) return item.Size;
    return -1;
}

bool UnitAnswers(TNavRAPIImpl &session)
{
    try {
        return session.IsConnected();
    } catch (const std::exception &) {
        return false;
    }
}

void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QStringList &devicePaths)
{
    removeTemporaries(session, devicePaths);
}

void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QString &userFolder, const QString &programFolder)
{
    QString catalogue = BackupIniPathFrom(QDir::cleanPath(userFolder));
    if (!QFileInfo::exists(catalogue)) catalogue = BackupIniPathFrom(QDir::cleanPath(programFolder));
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
