// The record that makes a backup whole: the size and digest of every file it holds, written
// beside them once each was copied whole, and the work folder a backup is made in until then.
#pragma once

#include <QString>
#include <QStringList>

// Beside the unit's files in the backup's folder, like BackupUnit.ini; no catalogue group names it.
extern const char *const kBackupRecordFile;

// Records the named files of the folder (relative, "\" or "/" separated) as they are now, and the
// files the unit refused to give while it answered (the backup holds none of them).
bool WriteBackupRecord(const QString &folder, const QStringList &names, const QStringList &refused = {});
// The files the record says the unit refused; a restore offers no group that needs one.
QStringList RefusedBackupFiles(const QString &folder);
// False for a backup an earlier version made: it has no record to be checked against.
bool HasBackupRecord(const QString &folder);
// The named files that differ from the record: missing, of another size or other bytes, held
// though never recorded, or every one held when the record itself is cut. Empty without a record.
QStringList UnwholeBackupFiles(const QString &folder, const QStringList &names);

// A backup is made below "<folder>.tmp" and takes its own name only when it is whole.
QString UnfinishedBackupFolder(const QString &folder);
// The work folders a backup that stopped on its way left below the root.
void RemoveUnfinishedBackups(const QString &backupRoot);
