// The backup's and the progress dialog's texts in the language tables the program ships: the
// progress dialog's Cancel in the window's language and whole on its button, and the message of a
// backup the unit gave only in part worded properly.
#include "kx_test_support.h"
#include "uBackupOutcome.h"
#include "uLanguageTransform.h"
#include "uProgressDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

class ShippedTexts : public ::testing::Test {
protected:
    void use(const char *language)
    {
        TLanguageTransformManager::CreateManager(language);
        TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
        ASSERT_TRUE(TLanguageTransformManager::TransformManager().LibraryLoaded()) << language;
    }
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
};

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
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.lblCancel->text(), QString::fromUtf8(c.cancel));
        EXPECT_LE(dialog.lblCancel->fontMetrics().horizontalAdvance(dialog.lblCancel->text()),
                  dialog.lblCancel->contentsRect().width())
            << "the caption is cut";
        EXPECT_TRUE(dialog.shpCancel->geometry().contains(dialog.lblCancel->geometry()));
        EXPECT_TRUE(dialog.rect().contains(dialog.shpCancel->geometry()));

        TBackupOutcome part;
        part.Made = true;
        part.UnitName = "Wyv 340";
        part.Refused = QStringList{"FavVer4.dat"};
        EXPECT_EQ(BackupOutcomeText("Monday", part), QString::fromUtf8(c.partBackup));
    }
}

} // namespace
