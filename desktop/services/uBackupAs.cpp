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

// Offers a name for a new backup and runs the backup when OK is pressed. Showing the form computes
// the name and the folder from the clock and the catalogue; OK passes both, with a job from the
// owning form, to a TBackupProgressAction. The owning form's list is then refreshed and the
// outcome told. OK relies on what the last showing stored.
TfrmBackupAs::TfrmBackupAs(TfrmBackup *owner) : QDialog(owner), backup(owner)
{
    setObjectName(QStringLiteral("frmBackupAs"));
    setWindowTitle(QStringLiteral("New Backup"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    editBackupAs = new QLineEdit(this);
    editBackupAs->setObjectName(QStringLiteral("editBackupAs"));
    // Not editable, so the text stays the one made unique against the catalogue.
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
    // Read once, so the name and the folder stand for the same moment.
    const QDateTime now = TfrmProgressDialog::Now();
    const QLocale locale;
    const QString pattern = LangText(QStringLiteral("frmBackupAs"), QStringLiteral("editBackupAs"),
                                     QStringLiteral("text"), QStringLiteral("Backup from %s %s"));
    // The inner call fills the first %s with the date, the outer one the second with the time; a
    // translated pattern must keep that order.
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
        // The action is moved away below, so its results are written to this local, which must
        // outlive the run.
        action->Outcome = &outcome;
        TfrmProgressDialog::RunProgressAction(std::move(action));
        backup->ListBackups();
        // A finished backup is found by the name it was catalogued under, hence only after the
        // list is refreshed.
        const QList<QListWidgetItem *> added = backup->lbxBackups->findItems(editBackupAs->text(), Qt::MatchExactly);
        if (outcome.Made && !added.isEmpty()) backup->lbxBackups->setCurrentItem(added.first());
        // Selecting a row from code sends no click, so the handler is called directly.
        backup->lbxBackupsClick();
        ShowMessage(BackupOutcomeText(editBackupAs->text(), outcome));
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
    close();
}

void TfrmBackupAs::btnCancelClick() { close(); }
