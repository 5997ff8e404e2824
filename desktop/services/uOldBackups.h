// The backups an earlier version left below a folder, found by its catalogue and by their own
// folders, and carried whole into the user's folder.
#pragma once

#include "uBackupCatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One backup below an old place.
struct TOldBackup {
    TBackupLayout Layout;
    QString Path;   // its folder, canonical
    QString Folder; // as the catalogue names it, or the folder's own name
    QString Name;   // its catalogue line's name; for a folder no line names, its date
};

// The catalogue's lines whose folder is there, then the dated folders no line names that hold
// a file the catalogue's groups (or the shipped ones) name: a catalogue replaced by the shipped
// one or written only in part loses no backup.
QList<TOldBackup> FindOldBackups(const QString &place, const QString &shippedCatalogue, const QString &namePattern);

// The path with its links resolved, by which an old file is known in the record; for a path that
// is not there, the clean absolute one.
QString CanonicalPath(const QString &path);

// The name a backup made at the folder's DOS date-time gets ("Backup from %s %s"); empty for a
// folder name that is no date.
QString DatedBackupName(const QString &folder, const QString &namePattern);

// A copy that is the user's to change whatever the old place's modes were (a write-protected
// drive): a carried backup the user cannot delete, or settings nothing can write, are no help.
// Fails when the target is there.
bool CopyFileWritable(const QString &from, const QString &to);

// True when both folders hold the same files with the same bytes.
bool SameFolderContent(const QString &a, const QString &b);

struct TBackupsCarried {
    QStringList Carried; // what the user's folder got, "Backup/..." (the catalogue first when it is new)
    QStringList Settled; // sources that are in the user's folder now, copied or found there
    QStringList Failed;  // sources not copied: tried again at the next start
};

// Carries the backups below each place that `settled` does not name into the user's folder,
// each with all its folder holds (under a free name and folder where the user's side uses them
// for another backup), listed in the user's catalogue; nothing there is overwritten.
TBackupsCarried CarryOldBackups(const QStringList &places, const QString &programFolder, const QString &userFolder,
                                const std::function<bool(const QString &)> &settled, const QString &namePattern);
