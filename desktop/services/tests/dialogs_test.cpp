// Tests of the dialogs: the exception report cuts device errors and keeps others whole, takes its
// texts from the language library and is modal; the custom dialog's answers; label button looks.
#include "uException.h"
#include "uExceptions.h"
#include "uLabelButton.h"
#include "uLanguageTransform.h"
#include "ufrmCustomDialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds and runs the dialogs and compares their texts, result codes and colours with fixed
// values. The exception report tests share a fixture that creates the language manager with "none"
// before each test and frees it afterwards, so a language set by one test doesn't reach the next.
// Tests that run a modal dialog queue a zero-delay timer first, and its callback inspects and
// closes the dialog from inside the dialog's own event loop. The custom dialog and label button
// tests use no language manager.
class ExceptionReport : public ::testing::Test {
protected:
    void SetUp() override { TLanguageTransformManager::CreateManager("none"); }
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
};

// The exception's type decides the cut, not the length alone: the 66-character device text ends at
// "No device co" after 50 characters, while the same text doubled to 132 characters stays whole in
// a plain Exception.
TEST_F(ExceptionReport, DeviceErrorsAreCutOthersAreWhole)
{
    const QString deviceText = "Error pulling a file from the device: No device connected (unit 0)";
    struct Case {
        // Held as a function so that each dialog is built inside the loop and destroyed before the
        // next one.
        std::function<std::unique_ptr<TfrmException>()> build;
        const char *title;
        QString description;
        const char *explanationStart;
    } cases[] = {
        {[&] { return BuildExceptionDialog(ENavRAPITransferFileException(deviceText)); }, "Device Communication Error",
         deviceText.left(50), "A problem has occurred while communicating with th device."},
        {[] { return BuildExceptionDialog(ENavRAPIStorageException("No storage available on device")); },
         "Device Communication Error", "No storage available on device", "A problem has occurred"},
        {[&] { return BuildExceptionDialog(Exception(deviceText + deviceText)); }, "Unexpected Error",
         deviceText + deviceText, "An unexpected error has occurred."},
        {[] { return BuildExceptionDialog(std::runtime_error("plain")); }, "Unexpected Error", "plain", "An unexpected"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TfrmException> form = c.build();
        EXPECT_EQ(form->windowTitle(), c.title);
        // The 50-character limit applies to the description alone; the heading and the two colons
        // come on top of it.
        EXPECT_EQ(form->lblMessage2->text(), "Error Description::" + c.description);
        EXPECT_TRUE(form->lblMessage1->text().startsWith(c.explanationStart)) << form->lblMessage1->text().toStdString();
        EXPECT_EQ(form->lblOK->text(), "OK");
    }
}

TEST_F(ExceptionReport, TextsComeFromTheLanguageLibrary)
{
    QTemporaryDir dir;
    // The copy's name joins the prefix "mi" and the language "tst" set below, and the table beside
    // it is named after the language.
    ASSERT_TRUE(QFile::copy(KX_DESKTOP_BIN_DIR "/mieng.so", dir.filePath("mitst.so")));
    QFile table(dir.filePath("tst.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // Device messages are looked up by exception class name, a dot and the English text, so
    // changing that text in the code also loses its translation.
    table.write("[ErrorHandler]\nError Handler.Caption=Oops\nlblOK.Caption=Close\n"
                "[ENavRAPIException]\nENavRAPIConnectionException.Failed to get storage areas=Keine Speicherbereiche\n");
    // Closing flushes the buffered text to disk before the table is needed.
    table.close();
    TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
    tm.SetLibraryFolder(dir.path());
    tm.SetLanguage("tst");
    tm.SetLibraryPrefix("mi");
    std::unique_ptr<TfrmException> other = BuildExceptionDialog(Exception("boom"));
    EXPECT_EQ(other->windowTitle(), "Oops");
    EXPECT_EQ(other->lblMessage2->text(), "Oops::boom"); // the same entry names the label
    EXPECT_EQ(other->lblOK->text(), "Close");
    // The table has no entry for the device heading, so "Error Description" stays in English
    // beside the translated description.
    std::unique_ptr<TfrmException> device = BuildExceptionDialog(ENavRAPIConnectionException("Failed to get storage areas"));
    EXPECT_EQ(device->lblMessage2->text(), "Error Description::Keine Speicherbereiche");
    EXPECT_EQ(device->lblOK->text(), "Close");
}

TEST_F(ExceptionReport, ShownModallyUntilOk)
{
    // Must be queued before the call below, which blocks until the dialog is closed.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TfrmException *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lblMessage2->text(), "Error Description::Error moving a file on the device");
        emit form->lblOK->Click();
    });
    ShowExceptionDialog(ENavRAPITransferFileException("Error moving a file on the device"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(CustomDialog, ButtonGivesTwoCloseGivesMinusOne)
{
    QWidget owner;
    // Each pass needs its own dialog, as a pass ends with it closed.
    for (bool press : {true, false}) {
        TfrmCustomDialog dialog(&owner);
        dialog.DialogCaption = "Caption";
        dialog.DialogText = "Text";
        dialog.ButtonCaption = "Refresh now";
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(dialog.windowTitle(), "Caption");
            EXPECT_EQ(dialog.lblText->text(), "Text");
            EXPECT_EQ(dialog.lblRefresh->text(), "Refresh now");
            if (press)
                dialog.lblRefresh->click();
            else
                dialog.close();
        });
        // Neither value is a QDialog default: Accepted is 1, and a plain close would give
        // Rejected, 0.
        EXPECT_EQ(dialog.exec(), press ? 2 : -1);
    }
}

TEST(LabelButton, TwoLooks)
{
    TShape shape;
    TClickLabel label;
    TLabelButton::SetHighlight(&shape, &label, true);
    EXPECT_EQ(shape.BrushColor(), QColor(0xBD, 0xFF, 0xFF));
    EXPECT_EQ(shape.PenColor(), QColor(0x00, 0x30, 0x9C));
    EXPECT_EQ(label.BackgroundColor(), QColor(0xBD, 0xFF, 0xFF));
    EXPECT_EQ(label.FontColor(), QColor(0x00, 0x30, 0x9C));
    // The same two objects are used again, so this also shows that the plain look replaces all
    // four highlight colours.
    TLabelButton::SetHighlight(&shape, &label, false);
    EXPECT_EQ(shape.BrushColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(shape.PenColor(), QColor(0x63, 0x63, 0x63));
    EXPECT_EQ(label.BackgroundColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(label.FontColor(), QColor(0x63, 0x63, 0x63));
}

} // namespace
