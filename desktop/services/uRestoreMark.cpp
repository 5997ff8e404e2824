// A restore's mark on the unit: its owner, start and files, written whole, read back, turned
// from sending to moving by one rename, and judged stale once its program is gone.
#include "uRestoreMark.h"

#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uUnitNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

namespace {

const QString kSending = QStringLiteral("RestoreSending.ini");
const QString kMoving = QStringLiteral("RestoreMoving.ini");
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

// Whether a process of that id runs that program now (a reused id runs another).
bool processRuns(qint64 pid, const QString &program)
{
    if (pid <= 0) return false;
#ifdef Q_OS_LINUX
    // readable for another login's processes too; the kernel keeps 15 characters of the name
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return false;
    return QString::fromLocal8Bit(comm.readAll()).trimmed() == program.left(15);
#else
    Q_UNUSED(program);
    return true; // the mark's age alone ends it
#endif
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
    return text + "[End]\r\nWhole=1\r\n"; // last: a mark cut short lacks it
}

TRestoreMark parseMark(const QString &pcPath)
{
    const TIniFile ini(pcPath);
    TRestoreMark mark;
    const QString restore = QStringLiteral("Restore"), files = QStringLiteral("Files");
    mark.Owner = ini.ReadString(restore, QStringLiteral("Owner"), QString());
    mark.Started = QDateTime::fromString(ini.ReadString(restore, QStringLiteral("Started"), QString()), Qt::ISODate);
    const int count = ini.ReadInteger(restore, files, -1);
    for (int i = 1; i <= count; ++i) {
        const QString line = ini.ReadString(files, QString::number(i), QString());
        const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
        if (comma > 0) mark.Files.append({UnitNameFromText(line.left(comma).toUtf8()), line.mid(comma + 1).toLongLong()});
    }
    mark.Whole = ini.ReadString(QStringLiteral("End"), QStringLiteral("Whole"), QString()) == QStringLiteral("1") &&
                 mark.Files.size() == count;
    return mark;
}

} // namespace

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
    QTemporaryFile local(QDir(QDir::tempPath()).filePath(QStringLiteral("restoremarkXXXXXX.ini")));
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
    QTemporaryFile local(QDir(QDir::tempPath()).filePath(QStringLiteral("restoremarkXXXXXX.ini")));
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

bool DropRestoreMark(TNavRAPIImpl &session, const QString &prefix)
{
    for (const bool moving : {true, false}) {
        const QString path = RestoreMarkPath(prefix, moving);
        const bool gone = AskUnit(session, [&] {
            const TUnitAnswer has = UnitHasFile(session, path, 0);
            return has == TUnitAnswer::No || (has == TUnitAnswer::Yes && session.DeleteFile(path, 0));
        });
        if (!gone) return false;
    }
    return true;
}
