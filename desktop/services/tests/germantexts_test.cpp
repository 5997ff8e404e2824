// The backup's and the progress dialog's texts in the language tables the program ships: the
// progress dialog's Cancel in the window's language and whole on its button, the message of a
// backup the unit gave only in part worded properly, and that of a restore finished only in part.
#include "kx_test_support.h"
#include "uBackupOutcome.h"
#include "uLanguageTransform.h"
#include "uProgressDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// Builds the messages from the English and German tables and compares them word for word with the
// expected sentences. Each case first calls use(), which creates the one shared manager for a
// language and points it at the built libraries, and only then builds the dialog or asks for a
// text, because the words come through that manager. TearDown frees the manager, so a language
// chosen in one test does not reach the next. The backup and restore cases fill an outcome
// structure by hand, so no unit or real backup is needed.
class ShippedTexts : public ::testing::Test {
protected:
    void use(const char *language)
    {
        TLanguageTransformManager::CreateManager(language);
        TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
        // With the folder alone nothing loads; the library is found only once the prefix is known
        // too, so the check below has to come last.
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
        ASSERT_TRUE(TLanguageTransformManager::TransformManager().LibraryLoaded()) << language;
    }
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
};

// The same steps run for each language, and a failure names the language through SCOPED_TRACE.
TEST_F(ShippedTexts, ProgressCancelAndAPartBackupInEachLanguage)
{
    const struct {
        const char *language, *cancel, *partBackup;
    } cases[] = {
        {"eng", "Cancel",
         "Your Wyv is backed up as \"Monday\", without what Wyv 340 would not give: FavVer4.dat. Restoring it "
         "offers only the groups it holds whole."},
        {"deu", "Abbrechen",
         "Ihr Wyv ist als \"Monday\" gesichert, jedoch ohne die Dateien, die Wyv 340 nicht übertragen hat: "
         "FavVer4.dat. Beim Wiederherstellen werden nur die Gruppen angeboten, die diese Sicherung vollständig "
         "enthält."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        use(c.language);
        TfrmProgressDialog dialog;
        dialog.SetCancelVisible(true);
        // The dialog is shown and its events are processed before anything is measured, so that
        // the sizes compared below are those of the laid-out window.
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.lblCancel->text(), QString::fromUtf8(c.cancel));
        // "Abbrechen" has nine letters against six in "Cancel", so a label sized for the English
        // word could cut the German one.
        EXPECT_LE(dialog.lblCancel->fontMetrics().horizontalAdvance(dialog.lblCancel->text()),
                  dialog.lblCancel->contentsRect().width())
            << "the caption is cut";
        // geometry() is relative to the parent widget, so this comparison holds only while the
        // label and the shape have the same parent.
        EXPECT_TRUE(dialog.shpCancel->geometry().contains(dialog.lblCancel->geometry()));
        EXPECT_TRUE(dialog.rect().contains(dialog.shpCancel->geometry()));

        TBackupOutcome part;
        // A backup that was made but has refused files is the partial case; the file and unit
        // names must appear unchanged in both languages.
        part.Made = true;
        part.UnitName = "Wyv 340";
        part.Refused = QStringList{"FavVer4.dat"};
        EXPECT_EQ(BackupOutcomeText("Monday", part), QString::fromUtf8(c.partBackup));
    }
}

// A restore another program finished only in part, told in the window's language: from the tables
// the program ships, each of its three endings (the backup on this PC, on another, not named).
TEST_F(ShippedTexts, ARestoreFinishedInPartInEachLanguage)
{
    TRestoreSplit split;
    split.UnitName = "Wyv 340";
    split.Restored = QStringList{"FavVer4.dat"};
    // Two names here show the list joined by a comma and a blank, while Restored shows a single
    // name without one.
    split.NotRestored = QStringList{"Recent.dat", "route.dat"};
    const struct {
        const char *language, *head, *here, *there, *unknown;
    } cases[] = {
        {"eng",
         "A restore to Wyv 340 that was cut off could not be finished whole: some of the files it had left there to "
         "take their places were gone or cut short. Restored: FavVer4.dat. Not restored: Recent.dat, route.dat. These "
         "are the unit's own files, not the backup's. ",
         "The backup \"Monday\" on this PC holds them whole, in C:\\Backup\\1: restore it again to put them all on "
         "the unit.",
         "The backup \"Monday\" on the PC office holds them whole, in C:\\Backup\\1: restore it again there to put "
         "them all on the unit.",
         "The backup they came from holds them whole: restore it again to put them all on the unit."},
        {"deu",
         "Eine abgebrochene Wiederherstellung auf Wyv 340 konnte nicht vollständig abgeschlossen werden: Einige der "
         "Dateien, die sie dort hinterlassen hatte, um an ihre Stelle zu kommen, fehlten oder waren unvollständig. "
         "Wiederhergestellt: FavVer4.dat. Nicht wiederhergestellt: Recent.dat, route.dat. Dies sind die eigenen "
         "Dateien des Geräts, nicht die der Sicherung. ",
         "Die Sicherung \"Monday\" auf diesem PC enthält sie vollständig, in C:\\Backup\\1: Stellen Sie sie erneut "
         "wieder her, um alle auf das Gerät zu bringen.",
         "Die Sicherung \"Monday\" auf dem PC office enthält sie vollständig, in C:\\Backup\\1: Stellen Sie sie dort "
         "erneut wieder her, um alle auf das Gerät zu bringen.",
         "Die Sicherung, aus der sie stammen, enthält sie vollständig: Stellen Sie sie erneut wieder her, um alle auf "
         "das Gerät zu bringen."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        use(c.language);
        // Set again on each pass, because the pass before ended with the name and folder cleared.
        split.BackupName = "Monday";
        split.BackupFolder = "C:\\Backup\\1";
        // An empty host selects the ending for a backup on this PC.
        split.Host.clear();
        EXPECT_EQ(RestoreSplitText(split), QString::fromUtf8(c.head) + QString::fromUtf8(c.here));
        split.Host = "office";
        EXPECT_EQ(RestoreSplitText(split), QString::fromUtf8(c.head) + QString::fromUtf8(c.there));
        // Host still says "office" here, so it is the missing name and folder that select the
        // ending without a place.
        split.BackupName.clear();
        split.BackupFolder.clear();
        EXPECT_EQ(RestoreSplitText(split), QString::fromUtf8(c.head) + QString::fromUtf8(c.unknown));
        // The next pass creates its own manager. After the last pass TearDown calls FreeManager
        // once more, with no manager left.
        TLanguageTransformManager::FreeManager();
    }
}

} // namespace
