// How a backup or a restore ended, and the one message its form gives for it.
#pragma once

#include <QString>
#include <QStringList>

// Filled in by the action as the run goes, read by the form once the action is gone.
struct TBackupOutcome {
    bool NoUnit = false; // no unit when the run began: it ended quietly
    bool Cancelled = false;
    bool UnitLost = false;    // the unit did not answer for a while during the run
    bool AnswersNow = false;  // ... and answered again by the end of it
    bool OtherRestore = false; // another program's restore was working on the unit
    bool NoRoom = false;      // the backup's disk, or the unit's memory, lacked the room
    bool WriteFailed = false; // the backup's folder could not be written
    bool Made = false;        // a backup: whole, recorded and listed
    QString UnitName;         // as the unit names itself
    QString Folder;           // a backup: where it was to go
    QString LostAt;           // the file being copied when the unit went
    QStringList NotWhole;     // a restore: the backup's files that are not as it recorded them
    QStringList Refused;      // files the unit would not give (a backup) or take (a restore) while it answered
    QStringList Unheld;       // a backup: catalogue names of unit files no copy below its folder can take
    QStringList LeftOut;      // a backup: the files of a refused or unheld file's group, which restore only with it
    QStringList Restored;
    QStringList Pending;     // whole on the unit, taking their places at the next connection
    QStringList NotRestored; // left on the unit as they were
    QStringList Absent;      // a restore: files of its groups the backup holds no copy of, as the unit keeps them
};

// An earlier restore found cut on the unit whose copies there were gone or cut short for some
// files: it is finished as far as they allow, and the user is told what is where.
struct TRestoreSplit {
    QString UnitName;
    QString BackupName, BackupFolder; // empty: an earlier version's mark does not say
    QString Host;                     // the PC the backup is on; empty: this one
    QStringList Restored;             // the backup's files on the unit now
    QStringList NotRestored;          // the unit's own files, not the backup's
    QStringList Absent;               // files of its groups the backup holds no copy of
};

QString BackupOutcomeText(const QString &name, const TBackupOutcome &outcome);
QString RestoreOutcomeText(const QString &name, const TBackupOutcome &outcome);
QString RestoreSplitText(const TRestoreSplit &split);
// A restore's files its backup held no copy of, said again once a later connection finished it;
// empty when there are none. name: the backup's (empty: not known).
QString RestoreAbsentText(const QString &name, const QStringList &absent);

// A text of the backup forms ("frmBackup" of the language table), or the English default.
QString BackupFormText(const char *ident, const char *def = "");
// After a gap in the unit's answers longer than its retries: whether it is back by the end of the
// run, asked then ("stopped answering" would be untrue of a unit that is back).
QString AnswersNowText(const QString &unitName, bool answers);
// Each "%s" of the pattern in turn becomes the next text; the texts themselves are not searched.
QString FormatTexts(const QString &pattern, const QStringList &texts);
