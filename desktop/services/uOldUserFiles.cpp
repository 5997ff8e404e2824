// Carrying the user's files of earlier versions from beside the program and below the current
// folder into the user's folder: copies only, once, and a backup always with its folder.
#include "uOldUserFiles.h"

#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

namespace {

const QString kMarker = QStringLiteral("CarriedOver.ini");
const QString kPresenters = QStringLiteral("Presenters.ini");

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A whole folder copied under a temporary name and renamed at the end: a copy cut short is
// never taken for a backup.
bool copyFolder(const QString &from, const QString &to)
{
    const QString partial = to + QStringLiteral(".partial");
    std::error_code ec;
    std::filesystem::remove_all(fsPath(partial), ec);
    QDir().mkpath(QFileInfo(to).path());
    std::filesystem::copy(fsPath(from), fsPath(partial), std::filesystem::copy_options::recursive, ec);
    if (!ec && QDir().rename(partial, to)) return true;
    std::filesystem::remove_all(fsPath(partial), ec);
    return false;
}

// The folders whose Backup/backup.ini an earlier version may have written: the current one
// (where it looked) and the program's (where it was started from as a rule), each once.
QStringList oldCatalogueFolders(const QString &programFolder, const QString &currentFolder, const QString &userFolder)
{
    QStringList folders, seen{QFileInfo(BackupIniPathFrom(userFolder)).canonicalFilePath()};
    for (const QString &folder : {currentFolder, programFolder}) {
        const QString catalogue = QFileInfo(BackupIniPathFrom(folder)).canonicalFilePath();
        if (catalogue.isEmpty() || seen.contains(catalogue)) continue;
        seen << catalogue;
        folders << QDir::cleanPath(folder);
    }
    return folders;
}

// The backups one old catalogue lists, each with its folder, into the user's catalogue; a name
// or folder the user's side has for another backup gets a free one.
QStringList carryBackups(const QString &oldFolder, const QString &userFolder)
{
    QStringList carried;
    const QList<TBackupLayout> layouts = {TBackupLayout::ForProductType(0), TBackupLayout::ForProductType(5)};
    const TIniFile old(BackupIniPathFrom(oldFolder));
    // a catalogue that lists no backup is the shipped one: the user's copy is made when needed
    if (std::all_of(layouts.begin(), layouts.end(),
                    [&](const TBackupLayout &l) { return old.ReadSection(l.ListSection).isEmpty(); }))
        return carried;
    const QString ownPath = BackupIniPathFrom(userFolder);
    if (!QFileInfo::exists(ownPath)) {
        QDir().mkpath(QFileInfo(ownPath).path());
        if (!QFile::copy(BackupIniPathFrom(oldFolder), ownPath)) return carried;
        carried << QStringLiteral("Backup/backup.ini");
    }
    TIniFile own(ownPath);
    for (const TBackupLayout &layout : layouts) {
        const QString oldRoot = BackupRootFrom(oldFolder, layout), ownRoot = BackupRootFrom(userFolder, layout);
        for (const QString &name : old.ReadSection(layout.ListSection)) {
            const QString folder = old.ReadString(layout.ListSection, name, QString());
            QString from, to;
            if (!PathInside(oldRoot, folder, from) || !QFileInfo(from).isDir())
                continue; // nothing to restore from: a listing alone is not carried
            const bool listedAlike = own.ReadString(layout.ListSection, name, QString()) == folder;
            if (listedAlike && PathInside(ownRoot, folder, to) && QFileInfo::exists(to)) continue; // already there
            QString key = name, target = folder;
            if (!listedAlike) {
                key = UniqueBackupName(own, layout.ListSection, name);
                if (!PathInside(ownRoot, folder, to) || QFileInfo::exists(to))
                    target = FreeBackupFolder(ownRoot, own, layout.ListSection, folder.toUInt());
            }
            if (!PathInside(ownRoot, target, to) || !copyFolder(from, to)) continue;
            own.WriteString(layout.ListSection, key, target);
            carried << QStringLiteral("Backup/") + layout.ModelFolder +
                           (layout.ModelFolder.isEmpty() ? QString() : QStringLiteral("/")) + target;
        }
    }
    if (!own.UpdateFile()) TraceToDebugger(QStringLiteral("Cannot write ") + ownPath);
    return carried;
}

} // namespace

bool IsUsersPresentersFile(const QString &file)
{
    const TIniFile ini(file);
    for (const char *section : {"Globe", "FindCity", "Drive"})
        if (ini.SectionExists(QLatin1String(section))) return true;
    return false;
}

QStringList CarryOverOldUserFiles(const QString &programFolder, const QString &currentFolder, const QString &userFolder)
{
    QStringList carried;
    const QString user = QDir::cleanPath(userFolder), program = QDir::cleanPath(programFolder);
    const QString marker = user + QLatin1Char('/') + kMarker;
    if (QFileInfo::exists(marker) || QFileInfo(user).canonicalFilePath() == QFileInfo(program).canonicalFilePath())
        return carried;
    QDir().mkpath(user);
    // the colours come with the settings that say which projection their globe view is for
    for (const QString &name : {QStringLiteral("Settings.ini"), kPresenters, QStringLiteral("Wyv_User_Settings.ini")}) {
        const QString from = program + QLatin1Char('/') + name, to = user + QLatin1Char('/') + name;
        if (QFileInfo(from).isFile() && !QFileInfo::exists(to) && QFile::copy(from, to) &&
            (name != kPresenters || IsUsersPresentersFile(to)))
            carried << name;
    }
    for (const QString &folder : oldCatalogueFolders(program, currentFolder, user))
        carried << carryBackups(folder, user);
    TIniFile done(marker);
    done.WriteString(QStringLiteral("CarriedOver"), QStringLiteral("ProgramFolder"), program);
    done.WriteString(QStringLiteral("CarriedOver"), QStringLiteral("CurrentFolder"), QDir::cleanPath(currentFolder));
    done.WriteString(QStringLiteral("CarriedOver"), QStringLiteral("Files"), carried.join(QLatin1Char(',')));
    if (!done.UpdateFile()) TraceToDebugger(QStringLiteral("Cannot write ") + marker);
    return carried;
}

void PrepareUserFolder(const QString &programFolder, const QString &currentFolder, const QString &userFolder)
{
    const QStringList carried = CarryOverOldUserFiles(programFolder, currentFolder, userFolder);
    if (!carried.isEmpty())
        TraceMethod(QStringLiteral("carried over from an earlier version: ") + carried.join(QStringLiteral(", ")),
                    QStringLiteral("PrepareUserFolder"));
    // the shipped colours are a new user's first ones; an earlier user's file that stayed beside
    // the program is not, once it was carried (deleted since, it stays deleted)
    const QString shipped = QDir(programFolder).filePath(kPresenters), own = QDir(userFolder).filePath(kPresenters);
    if (!QFileInfo::exists(own) && QFileInfo(shipped).isFile() && !IsUsersPresentersFile(shipped))
        QFile::copy(shipped, own);
}
