// The backup name form: a name from the PC's date and time, the next free DOS date-time
// folder, and the backup itself when OK is pressed.
#include "uBackupAs.h"

#include "uBackup.h"
#include "uBackupActions.h"
#include "uException.h"
#include "uFormat.h"
#include "uShowMessage.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

TfrmBackupAs::TfrmBackupAs(TfrmBackup *owner) : QDialog(owner), backup(owner)
{
    setObjectName(QStringLiteral("frmBackupAs"));
    setWindowTitle(QStringLiteral("New Backup"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    editBackupAs = new QLineEdit(this);
    editBackupAs->setObjectName(QStringLiteral("editBackupAs"));
    editBackupAs->setEnabled(false);
    QHBoxLayout *buttons = CreateOKCancelRow(this, lblOK, lblCancel);
    auto *grid = new QGridLayout(this);
    grid->addWidget(editBackupAs, 0, 0);
    grid->addLayout(buttons, 1, 0);
    resize(360, 90);
    connect(lblOK, &TClickLabel::Click, this, &TfrmBackupAs::btnOKClick);
    connect(lblCancel, &TClickLabel::Click, this, &TfrmBackupAs::btnCancelClick);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
}

void TfrmBackupAs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmBackupAs::FormShow()
{
    const QDateTime now = TfrmProgressDialog::Now();
    const QLocale locale;
    const QString pattern = LangText(QStringLiteral("frmBackupAs"), QStringLiteral("editBackupAs"),
                                     QStringLiteral("text"), QStringLiteral("Backup from %s %s"));
    const QString name = FormatText(FormatText(pattern, locale.toString(now.date(), QLocale::ShortFormat)),
                                     locale.toString(now.time(), QLocale::LongFormat));
    const TIniFile catalog(CatalogPath);
    // a second backup within the same two seconds gets a folder and a name of its own
    editBackupAs->setText(UniqueBackupName(catalog, backup->ListSection, name));
    FolderName = FreeBackupFolder(backup->BackupRoot(), catalog, backup->ListSection, DateTimeToFileDate(now));
}

void TfrmBackupAs::btnOKClick()
{
    try {
        TBackupOutcome outcome;
        auto action = std::make_unique<TBackupProgressAction>(backup->MakeJob(this));
        action->BackupName = editBackupAs->text();
        action->FolderName = FolderName;
        action->CatalogPath = CatalogPath;
        action->ListSection = backup->ListSection;
        action->Outcome = &outcome;
        TfrmProgressDialog::RunProgressAction(std::move(action));
        backup->ListBackups();
        const QList<QListWidgetItem *> added = backup->lbxBackups->findItems(editBackupAs->text(), Qt::MatchExactly);
        if (!added.isEmpty())
            backup->lbxBackups->setCurrentItem(added.first());
        backup->lbxBackupsClick();
        ShowMessage(ConfirmationText(added.isEmpty(), outcome));
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
    close();
}

void TfrmBackupAs::btnCancelClick() { close(); }

// The run itself ends quietly without a unit, and a cancelled or partly failed backup stays
// listed: the user is told which of these it was, never that a part is the whole.
QString TfrmBackupAs::ConfirmationText(bool noUnit, const TBackupOutcome &outcome) const
{
    if (noUnit) return BackupFormText("NoUnit", "No Wyv is connected: nothing was backed up.");
    if (outcome.Cancelled)
        return FormatText(
            BackupFormText("BackupCancelled",
                           "The backup \"%s\" was cancelled: it holds only the files copied before that."),
            editBackupAs->text());
    if (outcome.FailedFiles > 0)
        return FormatText(BackupFormText("BackupIncomplete",
                                         "Your Wyv is backed up as \"%s\", but some of its files could not be copied."),
                          editBackupAs->text());
    return FormatText(BackupFormText("BackupDone", "Your Wyv is backed up as \"%s\"."), editBackupAs->text());
}
