/*
 * Both public functions look up a platform location, create the folder and return its path ready
 * for a file name to be appended.
 */
#include "uUserFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString madeFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    QDir().mkpath(folder);
    // An empty location stays empty: a slash added to it would name the root.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString StandardUserFolder() { return madeFolder(QStandardPaths::AppDataLocation); }

QString StandardCacheFolder() { return madeFolder(QStandardPaths::CacheLocation); }
