// The mark a restore keeps on the unit itself while it works there. Every program that reaches
// the unit sees it, whichever login runs it (each login has a temporary folder of its own), and
// it outlives a pulled cable: the next program to find the unit finishes or clears what it names.
#pragma once

#include "uUnitAnswer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TNavRAPIImpl;

struct TRestoreMarkFile {
    QString DevicePath; // the file's own name; its temporary is RestoreTemporaryName of it
    qint64 Size = 0;    // of the whole temporary
    QString Digest = {}; // MD5 of the whole file in hex; empty in an earlier version's mark
};

struct TRestoreMark {
    QString Owner;     // "<host>|<process id>|<program>"
    QDateTime Started; // UTC
    QList<TRestoreMarkFile> Files;
    bool Moving = false; // every temporary was whole: the restore is finished, never undone
    bool Whole = false;  // read to its end (a write the cable cut leaves it short)
    // The backup on the owner's PC that holds the files whole (empty for the update's put-back,
    // and in an earlier version's mark): named when a restore cannot be finished from the unit.
    QString BackupName = {};
    QString BackupFolder = {};
    // Files of the restored groups the backup holds no copy of, as the restore named them: the
    // confirmation of a restore finished later names them again.
    QStringList Absent = {};
};

// This program's owner text.
QString ThisRestoreOwner();
// The PC the mark's owner ran on.
QString RestoreOwnerHost(const TRestoreMark &mark);
// Whether the program the mark names may be working on the unit now: another program running on
// this PC, or this one while a restore of its own is under way. A mark older than a restore can
// take is nobody's.
bool RestoreOwnerWorks(const TRestoreMark &mark);

// Held while this program's restore works on the unit: its own mark is no leftover then.
class TRestoreUnderWay {
  public:
    TRestoreUnderWay();
    ~TRestoreUnderWay();
    TRestoreUnderWay(const TRestoreUnderWay &) = delete;
    TRestoreUnderWay &operator=(const TRestoreUnderWay &) = delete;
};

// The mark's name on the unit below the device prefix, while the files are sent or moved.
QString RestoreMarkPath(const QString &prefix, bool moving);
// Yes with the mark read; No: the unit has none; None: it did not answer.
TUnitAnswer ReadRestoreMark(TNavRAPIImpl &session, const QString &prefix, TRestoreMark &mark);
// The sending mark, written whole; false when the unit did not take it.
bool WriteRestoreMark(TNavRAPIImpl &session, const QString &prefix, const TRestoreMark &mark);
// The sending mark becomes the moving one in one step. Yes: it did; No: the unit refused while it
// answered; None: no answer.
TUnitAnswer CommitRestoreMark(TNavRAPIImpl &session, const QString &prefix);
// Deletes a file of the unit's memory, asked again across a slipped cable; true once the unit
// answered that it has none (also when only the answer to the deletion was lost).
bool DeleteUnitFile(TNavRAPIImpl &session, const QString &path);
// Removes either mark; false when the unit did not answer.
bool DropRestoreMark(TNavRAPIImpl &session, const QString &prefix);
// Whether the unit's own file is the one the mark names: as big, and of its digest when the mark
// has one (the file is fetched for it). Yes; No: another file or none; None: no answer.
TUnitAnswer UnitHoldsMarkedFile(TNavRAPIImpl &session, const TRestoreMarkFile &file);

// The mark of a software update whose user's files wait on a PC to go back: kept on the unit,
// where every login's program finds it (the PC's own note is in one login's temporary folder).
struct TPutBackMark {
    QString Host;   // the PC the copies are on
    QString Folder; // where they wait there, as that PC names it
    int Files = 0;
};
QString PutBackMarkPath(const QString &prefix);
bool WritePutBackMark(TNavRAPIImpl &session, const QString &prefix, const TPutBackMark &mark);
// Yes with the mark read; No: the unit has none; None: it did not answer.
TUnitAnswer ReadPutBackMark(TNavRAPIImpl &session, const QString &prefix, TPutBackMark &mark);
