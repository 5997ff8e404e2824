// Where the program keeps the user's own files (Settings.ini, Presenters.ini, the unit's fetched
// settings, the backups): the program sets it at start to the user's data folder; a window made
// without it (the tests) keeps them in the folder the caller names.
#pragma once

#include <QString>

// The user's data folder of this platform, created when missing, with a trailing '/'.
QString StandardUserFolder();
void SetUserFolder(const QString &folder);
// The folder set at start (with a trailing '/'), else the fallback.
QString UserFolderOr(const QString &fallback);
