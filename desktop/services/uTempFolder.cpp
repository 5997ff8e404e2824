// The temporary folder with its fallbacks at the file system's root, and the file
// size routine shared with the backup actions.
#include "uTempFolder.h"

#include "uExceptions.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace {

bool existsOrMade(const QString &folder) { return QFileInfo(folder).isDir() || QDir().mkpath(folder); }

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The root of the file system that would hold the folder: its nearest existing ancestor's.
QString fileSystemRoot(const QString &folder)
{
    QFileInfo at(folder);
    while (!at.exists() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    const QStorageInfo info(at.absoluteFilePath());
    return info.isValid() ? info.rootPath() : QStringLiteral("/");
}

} // namespace

void TTempFolder::ChooseTempFolder(const QString &systemTemp, const QString &root, QString &Path)
{
    Path.clear();
    for (const QString &candidate : {systemTemp, withSeparator(root) + QStringLiteral("TEMP"),
                                     withSeparator(root) + QStringLiteral("TMP")}) {
        errno = 0;
        if (!candidate.isEmpty() && existsOrMade(candidate)) {
            Path = withSeparator(QDir::toNativeSeparators(candidate));
            return;
        }
    }
    throw Exception(QString::fromLocal8Bit(std::strerror(errno ? errno : ENOENT)));
}

void TTempFolder::GetTempFolderPath(QString &Path)
{
    const QString system = QDir::tempPath();
    ChooseTempFolder(system, fileSystemRoot(system), Path);
}

qint64 TTempFolder::GetFileSize(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("I/O error: ") + file.errorString() + QStringLiteral(" (") + FileName +
                          QLatin1Char(')'));
    return file.size();
}
