// The user's files of the versions that kept them beside the program (Settings.ini,
// Presenters.ini, Wyv_User_Settings.ini) and below the current folder (Backup/backup.ini with
// the backup folders it lists), carried into the user's folder at the first start there.
#pragma once

#include <QString>
#include <QStringList>

// Copies what the user's folder lacks from the old places, never over a file there; a backup
// comes with its folder or not at all, and the catalogue below the program's folder is looked
// at too. Runs once per user's folder (CarriedOver.ini remembers it), so that a file the user
// deletes later stays deleted. Returns what was carried, for the trace.
QStringList CarryOverOldUserFiles(const QString &programFolder, const QString &currentFolder,
                                  const QString &userFolder);

// The user's folder made ready before the window: the old files carried over (with a line in
// the trace), then the shipped colours as the first Presenters.ini.
void PrepareUserFolder(const QString &programFolder, const QString &currentFolder, const QString &userFolder);

// A Presenters.ini that a running program wrote for its user: the shipped colours hold no globe
// view, no place of the find-city window and no PC card drive.
bool IsUsersPresentersFile(const QString &file);
