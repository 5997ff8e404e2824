#include "uUserFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString userFolderSet;

QString slashEnded(const QString &folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString StandardUserFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return slashEnded(folder);
}

void SetUserFolder(const QString &folder) { userFolderSet = slashEnded(folder); }

QString UserFolderOr(const QString &fallback) { return userFolderSet.isEmpty() ? fallback : userFolderSet; }
