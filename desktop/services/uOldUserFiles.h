// The user's files of the versions that kept them beside the program (Settings.ini,
// Presenters.ini, Wyv_User_Settings.ini) and below the folder they were started in
// (Backup/backup.ini with the backup folders), carried into the user's folder.
#pragma once

#include <QString>
#include <QStringList>

struct TCarriedOver {
    QStringList Carried; // what the user's folder got, for the trace
    QStringList Failed;  // old files and backup folders whose copy failed: tried again next start
};

// Copies what the user's folder lacks from beside the program and below the current folder, never
// over a file there. Each old file and backup folder is recorded once it is dealt with, so that a
// start from another old folder still carries that folder's, a failed copy is tried again, and
// what the user deletes later stays deleted.
TCarriedOver CarryOverOldUserFiles(const QString &programFolder, const QString &currentFolder,
                                   const QString &userFolder);

// The user's folder made ready before the window: the old files carried over (with a line in
// the trace), then the shipped colours as the first Presenters.ini.
void PrepareUserFolder(const QString &programFolder, const QString &currentFolder, const QString &userFolder);

// A Presenters.ini that a running program wrote for its user: the shipped colours hold no globe
// view, no place of the find-city window and no PC card drive.
bool IsUsersPresentersFile(const QString &file);
