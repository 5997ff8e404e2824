// The backup form's messages after a run: made or not and why, restored or not and which files,
// never "restored" or "backed up" after a failure.
#include "uBackupOutcome.h"

#include "uFormat.h"

#include <QDir>

namespace {

// The fallback stands in the middle of a sentence, hence its small "your". AnswersNowText opens a
// sentence with the name and so has a text of its own, "YourUnitNow".
QString shownUnitName(const TBackupOutcome &o)
{
    return o.UnitName.isEmpty() ? BackupFormText("YourUnit", "your Wyv") : o.UnitName;
}

// An empty list gives an empty text, which would leave a sentence naming nothing, so a list is
// tested for content before its sentence is built.
QString joinedFiles(const QStringList &files) { return files.join(QStringLiteral(", ")); }

// Brings its own leading blank, to be appended to a finished sentence. The raw UnitName is handed
// on, not shownUnitName, so that an empty one gets the capitalised fallback.
QString answersNow(const TBackupOutcome &o) { return QLatin1Char(' ') + AnswersNowText(o.UnitName, o.AnswersNow); }

// After a restore that put files on the unit: the files of its groups it had no copy of.
QString absentFiles(const TBackupOutcome &o)
{
    // Without absent files there is no leading blank either, so callers can append the result
    // unconditionally.
    if (o.Absent.isEmpty()) return {};
    return QLatin1Char(' ') + FormatTexts(BackupFormText("RestoreAbsentFiles", "The backup holds no copy of %s. "
                                                                               "These files on the unit are as they were."),
                                          {joinedFiles(o.Absent)});
}

} // namespace

// Looks the text up under "frmBackup", with ident as the entry and def as the default. Several
// idents ("YourUnit", "RestoredFiles", "RestoreAbsentFiles", "RestoreDoneAbsent") are asked for in
// more than one place: a change to the default or to its placeholders has to be made in each of
// them.
QString BackupFormText(const char *ident, const char *def)
{
    return LangText(QStringLiteral("frmBackup"), QString::fromLatin1(ident), QStringLiteral("Caption"),
                    QString::fromUtf8(def));
}

QString AnswersNowText(const QString &unitName, bool answers)
{
    return FormatTexts(answers ? BackupFormText("AnswersAgain", "%s answers again now.")
                               : BackupFormText("AnswersNot", "%s does not answer now."),
                       {unitName.isEmpty() ? BackupFormText("YourUnitNow", "Your Wyv") : unitName});
}

// Fills the "%s" places from left to right, one text each. Only the pattern is searched, never the
// inserted texts, so a backup or file name that itself contains "%s" comes out unchanged and takes
// no other text's place. As the texts go in by position, a translated pattern must keep the order
// of its placeholders.
QString FormatTexts(const QString &pattern, const QStringList &texts)
{
    QString out;
    qsizetype from = 0;
    for (const QString &text : texts) {
        // For the pattern "%s in %s" with A and B: the first match is at 0, giving "A" and from =
        // 2; the second is at 6, adding " in B" and moving from to 8, the end.
        const qsizetype at = pattern.indexOf(QStringLiteral("%s"), from);
        // More texts than placeholders: the surplus is dropped, and the rest of the pattern still
        // follows below.
        if (at < 0) break;
        out += pattern.mid(from, at - from) + text;
        from = at + 2;
    }
    // The tail after the last filled place; a placeholder left without a text stays in it as "%s".
    return out + pattern.mid(from);
}

// The first matching case wins, so the order of the tests decides what is said when several flags
// are set: a cancelled run that also lost its unit is reported as cancelled. The failures all come
// before the texts that say "backed up", which need Made set and WriteFailed clear.
QString BackupOutcomeText(const QString &name, const TBackupOutcome &o)
{
    if (o.NoUnit) return BackupFormText("NoUnit", "No Wyv is connected: nothing was backed up.");
    if (o.Cancelled)
        return FormatTexts(BackupFormText("BackupCancelled", "The backup \"%s\" was cancelled: no backup was made."),
                           {name});
    // Native separators are for display only; the outcome keeps its own spelling of the folder.
    const QString folder = QDir::toNativeSeparators(o.Folder);
    if (o.NoRoom)
        return FormatTexts(
            BackupFormText("BackupNoRoom", "The backup \"%s\" was not made: there is no room for it in %s."),
            {name, folder});
    // With no LostAt there is no file to name, so the sentence does without one; the next case
    // names the file being copied.
    if (o.UnitLost && o.LostAt.isEmpty())
        return FormatTexts(BackupFormText("BackupLost", "The backup \"%s\" was not made: %s did not answer for a while."),
                           {name, shownUnitName(o)}) +
               answersNow(o);
    if (o.UnitLost)
        return FormatTexts(BackupFormText("BackupStopped",
                                          "The backup \"%s\" was not made: %s did not answer for a while as %s was copied."),
                           {name, shownUnitName(o), o.LostAt}) +
               answersNow(o);
    // Also catches a run that was not made and gave none of the reasons above: it is reported as a
    // write failure, not as a success.
    if (!o.Made || o.WriteFailed)
        return FormatTexts(
            BackupFormText("BackupNotWritten", "The backup \"%s\" was not made: its files could not be written to %s."),
            {name, folder});
    // The backup was made but is incomplete. Refused holds what the unit would not give, Unheld
    // the catalogue names no backup can hold; either one is enough to rule out the plain success
    // text.
    if (!o.Refused.isEmpty() || !o.Unheld.isEmpty()) {
        QString text =
            o.Refused.isEmpty()
                ? FormatTexts(BackupFormText("BackupDoneUnheld",
                                             "Your Wyv is backed up as \"%s\", without what the backup catalogue names "
                                             "as no backup can hold it: %s. Restoring it offers only the groups it holds "
                                             "whole."),
                              {name, joinedFiles(o.Unheld)})
                : FormatTexts(BackupFormText("BackupDoneRefused",
                                             "Your Wyv is backed up as \"%s\", without what %s would not give: %s. "
                                             "Restoring it offers only the groups it holds whole."),
                              {name, shownUnitName(o), joinedFiles(o.Refused)});
        // Only when both lists have entries: the opening sentence then named the refused files
        // alone. With Refused = {a} and Unheld = {b}, a stands in the first sentence and b in this
        // one; with Unheld alone, b has already been named.
        if (!o.Refused.isEmpty() && !o.Unheld.isEmpty())
            text += QLatin1Char(' ') +
                    FormatTexts(BackupFormText("BackupUnheld", "Nor does it hold what the backup catalogue names as no "
                                                               "backup can hold it: %s."),
                                {joinedFiles(o.Unheld)});
        // The wording "with them" refers back to the files named above, so LeftOut is reported
        // only inside this branch.
        if (!o.LeftOut.isEmpty())
            text += QLatin1Char(' ') +
                    FormatTexts(BackupFormText("BackupLeftOut", "Left out with them, as their groups restore only "
                                                                "whole: %s. These stay on the unit as they are."),
                                {joinedFiles(o.LeftOut)});
        return text;
    }
    return FormatTexts(BackupFormText("BackupDone", "Your Wyv is backed up as \"%s\"."), {name});
}

// As for backups, the first matching case wins. The texts claiming that the unit's files are as
// they were must not be reached once a file has taken its place, which is why several cases also
// test that Restored is empty.
QString RestoreOutcomeText(const QString &name, const TBackupOutcome &o)
{
    if (o.NoUnit) return BackupFormText("NoUnitRestore", "No Wyv is connected: nothing was restored.");
    if (o.OtherRestore)
        return FormatTexts(BackupFormText("RestoreOther", "\"%s\" was not restored: another program is restoring "
                                                          "files to %s now. The files on the unit are as they were."),
                           {name, shownUnitName(o)});
    // A cancelled run that had already restored files falls through to the later cases, which list
    // them.
    if (o.Cancelled && o.Restored.isEmpty())
        return FormatTexts(BackupFormText("RestoreCancelled",
                                          "Cancelled: \"%s\" was not restored. The files on the unit are as they were."),
                           {name});
    // One damaged file is enough to refuse the whole restore; the list names those found changed.
    if (!o.NotWhole.isEmpty())
        return FormatTexts(BackupFormText("RestoreDamaged",
                                          "\"%s\" cannot be restored: some of its files are no "
                                          "longer as they were backed up (%s). Nothing was put on %s."),
                           {name, joinedFiles(o.NotWhole), shownUnitName(o)});
    if (o.NoRoom)
        return FormatTexts(BackupFormText("RestoreNoRoom", "\"%s\" was not restored: %s has no room for its files. "
                                                           "The files on the unit are as they were."),
                           {name, shownUnitName(o)});
    // Must come before the lost-unit case: with files pending and none restored yet, that one
    // would say nothing was put back, although whole files wait on the unit to be moved by a later
    // SettleEarlierRestore.
    if (!o.Pending.isEmpty()) {
        QString text = FormatTexts(
            o.UnitLost ? BackupFormText("RestoreWaiting", "\"%s\" is not restored whole yet: %s did not answer for a "
                                                          "while as its files took their places.")
                       : BackupFormText("RestoreWaitingRefused", "\"%s\" is not restored whole yet: %s did not let "
                                                                 "every file take its place."),
            {name, shownUnitName(o)});
        if (!o.Restored.isEmpty())
            text += QLatin1Char(' ') +
                    FormatTexts(BackupFormText("RestoredFiles", "Restored: %s."), {joinedFiles(o.Restored)});
        text += QLatin1Char(' ') +
                FormatTexts(BackupFormText("PendingFiles", "On the unit whole and taking their places when it is "
                                                           "next found: %s."),
                            {joinedFiles(o.Pending)});
        // Whether the unit answers now matters only if it was lost; after a refusal it was
        // answering.
        return (o.UnitLost ? text + answersNow(o) : text) + absentFiles(o);
    }
    // nothing was put back: every file went over before the first one would take its place
    if (o.UnitLost && o.Restored.isEmpty())
        return FormatTexts(BackupFormText("RestoreLost", "\"%s\" was not restored: %s did not answer for a while. "
                                                         "Nothing was put back: the files on the unit are as they were."),
                           {name, shownUnitName(o)}) +
               answersNow(o);
    // Nothing took its place, so the refused files can be named as the reason. If some files were
    // restored, the closing text lists both kinds instead.
    if (!o.Refused.isEmpty() && o.Restored.isEmpty() && !o.UnitLost)
        return FormatTexts(BackupFormText("RestoreNotTaken", "\"%s\" was not restored: %s did not take %s. "
                                                             "The files on the unit are as they were."),
                           {name, shownUnitName(o), joinedFiles(o.Refused)});
    // a group the backup does not hold whole is not called restored
    if (o.NotRestored.isEmpty() && !o.Absent.isEmpty())
        return FormatTexts(BackupFormText("RestoreDoneAbsent", "\"%s\" was not restored whole: the backup holds no "
                                                               "copy of %s. These files on the unit are as they were."),
                           {name, joinedFiles(o.Absent)}) +
               (o.Restored.isEmpty()
                    ? QString()
                    : QLatin1Char(' ') + FormatTexts(BackupFormText("RestoredFiles", "Restored: %s."),
                                                     {joinedFiles(o.Restored)}));
    // Full success: no file failed, and the case above has already taken the outcomes with absent
    // files.
    if (o.NotRestored.isEmpty())
        return FormatTexts(BackupFormText("RestoreDone", "\"%s\" is restored to your Wyv."), {name});
    // From here on NotRestored has entries. The opening gives the cause, then come the restored
    // files, if there are any, and those that were not.
    QString text =
        o.UnitLost
            ? FormatTexts(BackupFormText("RestoreStopped", "\"%s\" was not restored whole: %s did not answer for a while."),
                          {name, shownUnitName(o)}) + answersNow(o)
            : FormatTexts(
                  BackupFormText("RestoreRefused", "\"%s\" was not restored whole: %s did not take every file."),
                  {name, shownUnitName(o)});
    if (!o.Restored.isEmpty())
        text +=
            QLatin1Char(' ') + FormatTexts(BackupFormText("RestoredFiles", "Restored: %s."), {joinedFiles(o.Restored)});
    // Absent files are added only if something was restored; otherwise the sentence on the files
    // not restored ends the message.
    return text + QLatin1Char(' ') +
           FormatTexts(
               BackupFormText("NotRestoredFiles", "Not restored: %s. These files on the unit are as they were."),
               {joinedFiles(o.NotRestored)}) +
           (o.Restored.isEmpty() ? QString() : absentFiles(o));
}

// The name may be empty, as in an earlier version's mark; the sentence then speaks of "the
// backup". RestoreSplitText passes an empty name on purpose, since it names the backup in a
// sentence of its own.
QString RestoreAbsentText(const QString &name, const QStringList &absent)
{
    if (absent.isEmpty()) return {};
    if (name.isEmpty())
        return FormatTexts(BackupFormText("RestoreAbsentFiles", "The backup holds no copy of %s. "
                                                                "These files on the unit are as they were."),
                           {joinedFiles(absent)});
    return FormatTexts(BackupFormText("RestoreDoneAbsent", "\"%s\" was not restored whole: the backup holds no "
                                                           "copy of %s. These files on the unit are as they were."),
                       {name, joinedFiles(absent)});
}

// Built in a fixed order: what happened, which files are the backup's, which are the unit's own,
// where to find the backup, and last what it held no copy of.
QString RestoreSplitText(const TRestoreSplit &s)
{
    QString text = FormatTexts(BackupFormText("SplitRestore", "A restore to %s that was cut off could not be finished "
                                                              "whole: some of the files it had left there to take "
                                                              "their places were gone or cut short."),
                               {s.UnitName.isEmpty() ? BackupFormText("YourUnit", "your Wyv") : s.UnitName});
    if (!s.Restored.isEmpty())
        text += QLatin1Char(' ') + FormatTexts(BackupFormText("RestoredFiles", "Restored: %s."), {joinedFiles(s.Restored)});
    // Added without a test: SettleEarlierRestore asks for this notice only when NotRestored has
    // entries.
    text += QLatin1Char(' ') + FormatTexts(BackupFormText("SplitNotRestored", "Not restored: %s. These are the "
                                                                             "unit's own files, not the backup's."),
                                           {joinedFiles(s.NotRestored)});
    // the cut run named what its backup held no copy of: the notice that ends it names it again
    const QString absent = s.Absent.isEmpty() ? QString() : QLatin1Char(' ') + RestoreAbsentText({}, s.Absent);
    // Without a name the folder and PC are not mentioned either, even if the mark holds them.
    if (s.BackupName.isEmpty())
        return text + QLatin1Char(' ') +
               BackupFormText("SplitBackupUnknown", "The backup they came from holds them whole: restore it again to "
                                                    "put them all on the unit.") +
               absent;
    // SettleEarlierRestore fills Host only when it differs from this machine's name, so an empty
    // one means the backup is on this PC.
    if (s.Host.isEmpty())
        return text + QLatin1Char(' ') +
               FormatTexts(BackupFormText("SplitBackupHere", "The backup \"%s\" on this PC holds them whole, in %s: "
                                                             "restore it again to put them all on the unit."),
                           {s.BackupName, s.BackupFolder}) +
               absent;
    // The folder is a path on the other PC, so it is shown together with that PC's name.
    return text + QLatin1Char(' ') +
           FormatTexts(BackupFormText("SplitBackupThere", "The backup \"%s\" on the PC %s holds them whole, in %s: "
                                                          "restore it again there to put them all on the unit."),
                       {s.BackupName, s.Host, s.BackupFolder}) +
           absent;
}
