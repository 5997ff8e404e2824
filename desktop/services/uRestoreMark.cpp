// A restore's mark on the unit: its owner, start and files, written whole, read back, turned
// from sending to moving by one rename, and judged stale once its program is gone.
#include "uRestoreMark.h"

#include "md5.h"
#include "platform.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uUnitNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>

namespace {

const QString kSending = QStringLiteral("RestoreSending.ini");
const QString kMoving = QStringLiteral("RestoreMoving.ini");
const QString kPutBackWaits = QStringLiteral("PutBackWaits.ini");
// Seven user files go over in minutes: a mark this old is no restore's that still works.
constexpr qint64 kMarkLifetimeSecs = 6 * 3600;
int underWay = 0;

QString markFolder(const QString &prefix)
{
    QString folder = prefix;
    while (folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    return folder;
}

QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// Whether a process of that id runs that program now (a reused id runs another). Asked of the
// system's process snapshot, whatever the system: a mark of a program that ended never blocks.
bool processRuns(qint64 pid, const QString &program)
{
    if (pid <= 0 || !Platform().processes) return false;
    const QString running = Platform().processes->executableOf(pid);
    if (running.isEmpty()) return false;
    // a system that cuts long names (Linux, to 15 characters) shows the start of it
    return running.compare(program, Qt::CaseInsensitive) == 0 ||
           (running.size() >= 15 && program.startsWith(running, Qt::CaseInsensitive));
}

void waitForTransfer(TNavRAPIImpl &session, bool pull)
{
    bool active = true;
    int32_t fileBytes = 0, doneBytes = 0;
    for (;;) {
        if (pull) session.GetPullStatus(active, fileBytes, doneBytes);
        else session.GetPushStatus(active, fileBytes, doneBytes);
        if (!active) return;
        QThread::msleep(5);
    }
}

bool pullOnce(TNavRAPIImpl &session, const QString &devicePath, const QString &pcPath)
{
    try {
        session.PullFile(devicePath, pcPath, 0);
        waitForTransfer(session, true);
        return TransferSucceeded(session.GetPullExitStatus(0));
    } catch (const std::exception &) {
        return false;
    }
}

bool pushOnce(TNavRAPIImpl &session, const QString &pcPath, const QString &devicePath)
{
    try {
        session.PushFile(pcPath, devicePath, 0);
        waitForTransfer(session, false);
        return TransferSucceeded(session.GetPushExitStatus(0)) &&
               UnitFileSize(session, devicePath) == QFileInfo(pcPath).size();
    } catch (const std::exception &) {
        return false;
    }
}

QByteArray markText(const TRestoreMark &mark)
{
    QByteArray text = "[Restore]\r\nOwner=" + mark.Owner.toUtf8() + "\r\nStarted=" +
                      mark.Started.toUTC().toString(Qt::ISODate).toUtf8() +
                      "\r\nFiles=" + QByteArray::number(mark.Files.size()) + "\r\n[Files]\r\n";
    for (qsizetype i = 0; i < mark.Files.size(); ++i)
        // read back in the PC's 8-bit code page: a name beyond ASCII went in UTF-8 and came back another
        text += QByteArray::number(i + 1) + '=' + UnitNameText(mark.Files[i].DevicePath, true) + ',' +
                QByteArray::number(mark.Files[i].Size) + "\r\n";
    // sections of their own: an earlier version reads the file lines above as they always were
    text += "[Digests]\r\n";
    for (qsizetype i = 0; i < mark.Files.size(); ++i)
        if (!mark.Files[i].Digest.isEmpty())
            text += QByteArray::number(i + 1) + '=' + mark.Files[i].Digest.toLatin1() + "\r\n";
    text += "[Backup]\r\nName=" + mark.BackupName.toUtf8() + "\r\nFolder=" + mark.BackupFolder.toUtf8() + "\r\n";
    // a section an earlier version does not read; a name's blanks at an end kept as "%0020"
    text += "[Absent]\r\nCount=" + QByteArray::number(mark.Absent.size()) + "\r\n";
    for (qsizetype i = 0; i < mark.Absent.size(); ++i)
        text += QByteArray::number(i + 1) + '=' + UnitNameIniText(mark.Absent[i]) + "\r\n";
    return text + "[End]\r\nWhole=1\r\n"; // last: a mark cut short lacks it
}

// Earlier versions wrote names in UTF-8 (this one escapes what is not ASCII): read so, not in the
// PC's code page (a file or folder name
// with an accent would name no file on the unit).
TRestoreMark parseMark(const QString &pcPath)
{
    QHash<QString, QString> values;
    QFile file(pcPath);
    if (file.open(QIODevice::ReadOnly)) {
        QString section;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                section = t.mid(1, t.size() - 2).trimmed().toLower();
                continue;
            }
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) values.insert(section + QLatin1Char('\n') + t.left(eq).trimmed().toLower(), t.mid(eq + 1).trimmed());
        }
    }
    const auto value = [&values](const char *section, const QString &key) {
        return values.value(QLatin1String(section) + QLatin1Char('\n') + key.toLower());
    };
    TRestoreMark mark;
    mark.Owner = value("restore", QStringLiteral("Owner"));
    mark.Started = QDateTime::fromString(value("restore", QStringLiteral("Started")), Qt::ISODate);
    bool counted = false;
    const int count = value("restore", QStringLiteral("Files")).toInt(&counted);
    for (int i = 1; counted && i <= count; ++i) {
        const QString line = value("files", QString::number(i));
        const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
        if (comma > 0)
            mark.Files.append({UnitNameFromText(line.left(comma).toUtf8()), line.mid(comma + 1).toLongLong(),
                               value("digests", QString::number(i))});
    }
    mark.BackupName = value("backup", QStringLiteral("Name"));
    mark.BackupFolder = value("backup", QStringLiteral("Folder"));
    const int absent = value("absent", QStringLiteral("Count")).toInt();
    for (int i = 1; i <= absent; ++i)
        if (const QString name = UnitNameFromText(value("absent", QString::number(i)).toUtf8()); !name.isEmpty())
            mark.Absent << name;
    mark.Whole = value("end", QStringLiteral("Whole")) == QStringLiteral("1") && counted && mark.Files.size() == count;
    return mark;
}

QString localMarkCopy() { return QDir(QDir::tempPath()).filePath(QStringLiteral("restoremarkXXXXXX.ini")); }

} // namespace

QString RestoreOwnerHost(const TRestoreMark &mark) { return mark.Owner.section(QLatin1Char('|'), 0, 0); }

QString ThisRestoreOwner()
{
    return QSysInfo::machineHostName() + QLatin1Char('|') + QString::number(QCoreApplication::applicationPid()) +
           QLatin1Char('|') + programName();
}

bool RestoreOwnerWorks(const TRestoreMark &mark)
{
    const QStringList owner = mark.Owner.split(QLatin1Char('|'));
    if (owner.size() != 3 || owner[0] != QSysInfo::machineHostName()) return false; // the unit is here, not there
    if (!mark.Started.isValid() || mark.Started.secsTo(QDateTime::currentDateTimeUtc()) > kMarkLifetimeSecs)
        return false;
    const qint64 pid = owner[1].toLongLong();
    if (pid == QCoreApplication::applicationPid()) return underWay > 0;
    return processRuns(pid, owner[2]);
}

TRestoreUnderWay::TRestoreUnderWay() { ++underWay; }

TRestoreUnderWay::~TRestoreUnderWay() { --underWay; }

QString RestoreMarkPath(const QString &prefix, bool moving) { return prefix + (moving ? kMoving : kSending); }

TUnitAnswer ReadRestoreMark(TNavRAPIImpl &session, const QString &prefix, TRestoreMark &mark)
{
    TFileList list;
    if (!UnitFolderList(session, markFolder(prefix), QStringLiteral("Restore*.ini"), 0, list)) return TUnitAnswer::None;
    bool sending = false, moving = false;
    for (const TFileListItem &item : list) {
        sending = sending || item.Name.compare(kSending, Qt::CaseInsensitive) == 0;
        moving = moving || item.Name.compare(kMoving, Qt::CaseInsensitive) == 0;
    }
    if (!sending && !moving) return TUnitAnswer::No;
    QTemporaryFile local(localMarkCopy());
    if (!local.open()) return TUnitAnswer::None;
    local.close();
    // a mark cut short is read as it is: whole or not, its owner decides whether it still counts
    if (!AskUnit(session, [&] { return pullOnce(session, RestoreMarkPath(prefix, moving), local.fileName()); }))
        return TUnitAnswer::None;
    mark = parseMark(local.fileName());
    mark.Moving = moving;
    return TUnitAnswer::Yes;
}

bool WriteRestoreMark(TNavRAPIImpl &session, const QString &prefix, const TRestoreMark &mark)
{
    QTemporaryFile local(localMarkCopy());
    if (!local.open() || local.write(markText(mark)) < 0 || !local.flush()) return false;
    local.close();
    return AskUnit(session, [&] { return pushOnce(session, local.fileName(), RestoreMarkPath(prefix, false)); });
}

TUnitAnswer CommitRestoreMark(TNavRAPIImpl &session, const QString &prefix)
{
    const QString sending = RestoreMarkPath(prefix, false), moving = RestoreMarkPath(prefix, true);
    for (int attempt = 0; attempt < kUnitAskTries; ++attempt) {
        try {
            if (session.MoveFile(sending, moving, 0)) return TUnitAnswer::Yes;
        } catch (const std::exception &) {
        }
        if (!UnitAnswers(session)) return TUnitAnswer::None;
        // the rename may be done with only its answer lost
        switch (UnitHasFile(session, moving, 0)) {
        case TUnitAnswer::Yes: return TUnitAnswer::Yes;
        case TUnitAnswer::None: return TUnitAnswer::None;
        case TUnitAnswer::No: break;
        }
    }
    return TUnitAnswer::No;
}

bool DeleteUnitFile(TNavRAPIImpl &session, const QString &path)
{
    return AskUnit(session, [&] {
        const TUnitAnswer has = UnitHasFile(session, path, 0);
        return has == TUnitAnswer::No || (has == TUnitAnswer::Yes && session.DeleteFile(path, 0));
    });
}

bool DropRestoreMark(TNavRAPIImpl &session, const QString &prefix)
{
    for (const bool moving : {true, false})
        if (!DeleteUnitFile(session, RestoreMarkPath(prefix, moving))) return false;
    return true;
}

TUnitAnswer UnitHoldsMarkedFile(TNavRAPIImpl &session, const TRestoreMarkFile &file)
{
    qint64 size = -1;
    const TUnitAnswer has = UnitHasFile(session, file.DevicePath, 0, &size);
    if (has != TUnitAnswer::Yes) return has;
    if (size != file.Size) return TUnitAnswer::No;
    if (file.Digest.isEmpty()) return TUnitAnswer::Yes; // as much as an earlier version's mark tells
    // the unit's old file may be as big as the new one: only its bytes tell them apart
    QTemporaryFile local(localMarkCopy());
    if (!local.open()) return TUnitAnswer::None;
    local.close();
    TMD5Digest digest{};
    const bool fetched = AskUnit(session, [&] {
        return pullOnce(session, file.DevicePath, local.fileName()) && QFileInfo(local.fileName()).size() == size;
    });
    // a file the unit will not give is not known to be the backup's
    if (!fetched) return UnitAnswers(session) ? TUnitAnswer::No : TUnitAnswer::None;
    if (!MD5File(local.fileName(), digest)) return TUnitAnswer::None;
    return MD5DigestToHex(digest).compare(file.Digest, Qt::CaseInsensitive) == 0 ? TUnitAnswer::Yes : TUnitAnswer::No;
}

QString PutBackMarkPath(const QString &prefix) { return prefix + kPutBackWaits; }

bool WritePutBackMark(TNavRAPIImpl &session, const QString &prefix, const TPutBackMark &mark)
{
    const QByteArray text = "[PutBack]\r\nHost=" + UnitNameIniText(mark.Host) + "\r\nFolder=" +
                            UnitNameIniText(mark.Folder) + "\r\nFiles=" + QByteArray::number(mark.Files) + "\r\n";
    QTemporaryFile local(localMarkCopy());
    if (!local.open() || local.write(text) < 0 || !local.flush()) return false;
    local.close();
    return AskUnit(session, [&] { return pushOnce(session, local.fileName(), PutBackMarkPath(prefix)); });
}

TUnitAnswer ReadPutBackMark(TNavRAPIImpl &session, const QString &prefix, TPutBackMark &mark)
{
    TFileList list;
    if (!UnitFolderList(session, markFolder(prefix), QStringLiteral("PutBack*.ini"), 0, list)) return TUnitAnswer::None;
    if (std::none_of(list.begin(), list.end(),
                     [](const TFileListItem &item) { return item.Name.compare(kPutBackWaits, Qt::CaseInsensitive) == 0; }))
        return TUnitAnswer::No;
    QTemporaryFile local(localMarkCopy());
    if (!local.open()) return TUnitAnswer::None;
    local.close();
    if (!AskUnit(session, [&] { return pullOnce(session, PutBackMarkPath(prefix), local.fileName()); }))
        return TUnitAnswer::None;
    const TIniFile ini(local.fileName());
    mark.Host = UnitNameFromText(ini.ReadString(QStringLiteral("PutBack"), QStringLiteral("Host"), {}).toLatin1());
    mark.Folder = UnitNameFromText(ini.ReadString(QStringLiteral("PutBack"), QStringLiteral("Folder"), {}).toLatin1());
    mark.Files = ini.ReadInteger(QStringLiteral("PutBack"), QStringLiteral("Files"), 0);
    return TUnitAnswer::Yes;
}
