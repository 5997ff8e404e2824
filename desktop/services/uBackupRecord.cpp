// A backup's record of its files (BackupSizes.ini: [Backup] Files=N, then per file its size and
// MD5 digest) and the work folders of backups not yet whole.
#include "uBackupRecord.h"

#include "md5.h"
#include "uBackupCatalog.h"
#include "uIniFile.h"
#include "uUnitNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

const char *const kBackupRecordFile = "BackupSizes.ini";

namespace {

const QString kRecordSection = QStringLiteral("Backup");
const QString kSizes = QStringLiteral("Sizes");
const QString kDigests = QStringLiteral("Digests");
const QString kRefused = QStringLiteral("Refused");

QString recordPath(const QString &folder) { return folder + QLatin1Char('/') + QLatin1String(kBackupRecordFile); }

// One spelling per file whatever separator the catalogue used.
QString recordKey(const QString &name) { return QString(name).replace(QLatin1Char('/'), QLatin1Char('\\')); }

// A file's key is its copy's name below the folder: the unit's own where the PC holds it (as the
// earlier versions' keys), else its safe name. The unit's names that differ only in case, or in a
// trailing blank, were one key of the INI file, and the record with one key short vouched for none;
// an "=" ended the key, and a blank it began with went (a file at the folder's top whose name begins
// with one, which the PC holds as it is: the restore took its copy for one that was never recorded).
QString copyKey(const QString &folder, const QString &copy)
{
    QString key = recordKey(QDir(folder).relativeFilePath(copy)).replace(QLatin1Char('='), QLatin1String("%003D"));
    qsizetype lead = 0;
    while (lead < key.size() && key[lead] == QLatin1Char(' ')) ++lead;
    return QStringLiteral("%0020").repeated(lead) + key.mid(lead);
}

QString digestOf(const QString &path)
{
    TMD5Digest digest{};
    return MD5File(path, digest) ? MD5DigestToHex(digest) : QString();
}

} // namespace

bool WriteBackupRecord(const QString &folder, const QStringList &names, const QStringList &refused)
{
    TIniFile record(recordPath(folder));
    record.WriteInteger(kRecordSection, QStringLiteral("Files"), int(names.size()));
    const TUnitNames copies(folder);
    for (const QString &name : names) {
        QString path;
        if (!copies.FindPcPath(name, path)) return false;
        const QString digest = digestOf(path);
        if (digest.isEmpty()) return false;
        record.WriteString(kSizes, copyKey(folder, path), QString::number(QFileInfo(path).size()));
        record.WriteString(kDigests, copyKey(folder, path), digest);
    }
    for (const QString &name : refused) record.WriteString(kRefused, recordKey(name), QStringLiteral("1"));
    return record.UpdateFile();
}

QStringList RefusedBackupFiles(const QString &folder)
{
    if (!HasBackupRecord(folder)) return {};
    return TIniFile(recordPath(folder)).ReadSection(kRefused);
}

bool HasBackupRecord(const QString &folder) { return QFileInfo(recordPath(folder)).isFile(); }

QStringList UnwholeBackupFiles(const QString &folder, const QStringList &names)
{
    if (!HasBackupRecord(folder)) return {};
    const TIniFile record(recordPath(folder));
    bool counted = false;
    const int files = record.ReadString(kRecordSection, QStringLiteral("Files"), QString()).toInt(&counted);
    // a record cut while it was written vouches for nothing
    const bool recordWhole =
        counted && record.ReadSection(kSizes).size() == files && record.ReadSection(kDigests).size() == files;
    QStringList unwhole;
    const TUnitNames copies(folder);
    for (const QString &name : names) {
        QString path;
        if (!copies.FindPcPath(name, path)) continue;
        const bool held = QFileInfo(path).isFile();
        const QString size = record.ReadString(kSizes, copyKey(folder, path), QString());
        if (!recordWhole) {
            if (held) unwhole << name;
        } else if (size.isEmpty()) {
            if (held) unwhole << name; // a file the backup never copied
        } else if (!held || QString::number(QFileInfo(path).size()) != size ||
                   digestOf(path).compare(record.ReadString(kDigests, copyKey(folder, path), QString()),
                                          Qt::CaseInsensitive) != 0) {
            unwhole << name;
        }
    }
    return unwhole;
}

QString UnfinishedBackupFolder(const QString &folder) { return QDir::cleanPath(folder) + QStringLiteral(".tmp"); }

void RemoveUnfinishedBackups(const QString &backupRoot)
{
    static const QRegularExpression unfinished(QStringLiteral("^\\d+\\.tmp$"));
    const QDir root(backupRoot);
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (unfinished.match(name).hasMatch()) QDir(root.filePath(name)).removeRecursively();
}
