// Where the program keeps the user's own files (Settings.ini, Presenters.ini, the unit's fetched
// settings, the backups) and its caches: the user's folders of this platform, never the
// program's own folder, which may not be writable. A window made without them (the tests) keeps
// its files in the folder the caller names.
#pragma once

#include <QString>

// The user's data folder of this platform, created when missing, with a trailing '/'.
QString StandardUserFolder();
// The user's cache folder of this platform (files that can be made again), created when
// missing, with a trailing '/'.
QString StandardCacheFolder();
