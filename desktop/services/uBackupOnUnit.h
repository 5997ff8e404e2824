// The unit's side of backups and restores: the sizes of its files, the name a restored file
// is written under until it is whole, and the finishing or clearing of what a cut restore left there.
#pragma once

#include "uUnitAnswer.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TNavRAPIImpl;
struct TRestoreMark;

// Not "<name>.tmp": the unit's firmware takes a lone .tmp of its own files as the file itself.
QString RestoreTemporaryName(const QString &devicePath);
// Deletes the temporary names of the device files (device paths) where the unit has them; false
// when the unit went before all were looked at.
bool RemoveRestoreLeftovers(TNavRAPIImpl &session, const QStringList &devicePaths);
// The whole temporary of a device file takes its place. Yes: it did (also when only the answer was
// lost); No: the unit refused while it answered; None: it did not answer.
TUnitAnswer MoveIntoPlace(TNavRAPIImpl &session, const QString &devicePath, qint64 size);

enum class TRestoreSettle {
    Clear,      // no earlier restore is left on the unit
    OtherWorks, // another program's restore works there now: its files are left alone
    NoAnswer,   // the unit did not answer: looked at again at the next connection
    Stuck,      // an earlier restore's file the unit does not let take its place
};
// What an earlier restore left under the device prefix (its mark names it): one cut while its
// files took their places is finished, never undone, so no group stays half old and half new;
// one cut while it sent has its temporaries removed. Where its temporaries were gone or cut short
// it is finished as far as the whole ones go, and a notice says which files are the backup's,
// which the unit's own, and where the backup is (TakeRestoreNotices).
TRestoreSettle SettleEarlierRestore(TNavRAPIImpl &session, const QString &prefix);
// The files this program's restore has moved into place so far (none once its mark is moving):
// finishing that restore later needs no fetch of them to tell them from the unit's own.
void NoteOwnMoves(const TRestoreMark &mark, const QStringList &devicePaths);
// The notices of earlier restores settled since the last call, for the window to show.
QStringList TakeRestoreNotices();
// The same for every file of the user's catalogue (else the shipped one) under the product's
// prefix: what the main window does when a unit connects, and when it finds the unit of a cut
// restore answering again.
void RemoveRestoreLeftovers(TNavRAPIImpl &session, const QString &userFolder, const QString &programFolder);
// A temporary another command (a software update) left where the unit went: removed with the
// restore's when the window next finds the unit.
void NoteUnitLeftover(const QString &temporary, uint8_t area);
// The files of a restore cut while they took their places that a settling put in place since
// the last call: the window says so.
QStringList TakeFinishedRestore();
// The files of such a restore's groups its backup held no copy of, with the backup's name (empty
// in an earlier version's mark): taken with the files above.
struct TFinishedRestoreAbsent {
    QString BackupName;
    QStringList Files;
};
TFinishedRestoreAbsent TakeFinishedRestoreAbsent();
// The message of a restore whose files wait on the unit for the next connection, while the user may
// still have it open: the confirmation that they took their places replaces it.
void NoteRestoreWaitMessage(const QString &text);
QString TakeRestoreWaitMessage();
// Set when a restore lost its unit with temporaries on it, cleared once they are removed.
void NoteRestoreCut();
bool RestoreCutPending();
