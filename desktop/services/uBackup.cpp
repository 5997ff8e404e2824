// The backup form: lists the backups of the catalogue and starts a new backup, a restore
// of chosen groups or the deletion of a backup.
#include "uBackup.h"

#include "Commons.h"
#include "uBackupActions.h"
#include "uBackupAs.h"
#include "uBackupOnUnit.h"
#include "uBackupRecord.h"
#include "uException.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uOldBackups.h"
#include "uRestoreSelection.h"
#include "uNavRAPIImpl.h"
#include "uShowMessage.h"
#include "uUnitAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// A backup put onto a unit it was not made from replaces that unit's own files: the user says so
// first, told which unit it goes to (with two plugged in, the one the program keeps to). Backups
// that do not know their unit ask nothing; a unit that does not say which it is gets nothing.
enum class TOntoUnit { Go, Declined, NoAnswer };

// A unit without a name shows its number alone; with one, the name Car and the number 12 give
// "Car, 12".
QString unitText(const TBackupUnit &unit)
{
    return unit.Name.isEmpty() ? QString::number(unit.Id) : unit.Name + QStringLiteral(", ") + QString::number(unit.Id);
}

// Compares the unit recorded in the backup's folder with the connected one by Id. btnRestoreClick
// asks this before it builds the restore action, so Declined and NoAnswer end the restore before
// it starts.
TOntoUnit restoreOntoThisUnit(const QString &name, const QString &backupFolder)
{
    const TBackupUnit made = ReadBackupUnit(backupFolder);
    // An Id of 0 means the backup carries no record of its unit, so there is nothing to compare
    // and the session is not touched.
    if (made.Id == 0) return TOntoUnit::Go;
    TBackupUnit here;
    try {
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        if (!session || !UnitAnswers(*session)) return TOntoUnit::Go; // no unit: the restore says so itself
        // Asked only after UnitAnswers has succeeded, which keeps two cases apart: an absent unit
        // goes on to the restore, while one that answers but cannot be identified stops it.
        if (!ConnectedUnit(*session, here)) return TOntoUnit::NoAnswer;
    } catch (const ENavRAPIException &) {
        return TOntoUnit::Go;
    }
    if (here.Id == made.Id) return TOntoUnit::Go;
    // The values follow the order of the placeholders: backup name, unit it was made from, unit
    // connected now. A reworded text has to keep that order.
    const QString text = FormatTexts(BackupFormText("OtherUnit", "The backup \"%s\" was made from another Wyv (%s). "
                                                                 "Restore it to the Wyv connected now (%s) all the same?"),
                                     {name, unitText(made), unitText(here)});
    return TfrmBackup::ConfirmOtherUnit(text) ? TOntoUnit::Go : TOntoUnit::Declined;
}

} // namespace

// Only OK counts as consent: Cancel, Escape and closing the box all return false.
std::function<bool(const QString &)> TfrmBackup::ConfirmDelete = [](const QString &text) {
    return QMessageBox::warning(nullptr, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
};

std::function<bool(const QString &)> TfrmBackup::ConfirmOtherUnit = [](const QString &text) {
    return QMessageBox::question(nullptr, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
};

// ProgramFolder starts as the application's own directory; ShowBackupForm replaces it before the
// form is shown.
TfrmBackup::TfrmBackup(QWidget *owner)
    : QDialog(owner), ProgramFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'))
{
    // btnDeleteClick passes this object name to LangText when it looks up its question, so
    // renaming the form changes that lookup too.
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    lbxBackups = new QListWidget(this);
    lbxBackups->setObjectName(QStringLiteral("lbxBackups"));
    lblNew = CreateLabelButton(this, QStringLiteral("New"), QStringLiteral("New Backup"));
    lblRestore = CreateLabelButton(this, QStringLiteral("Restore"), QStringLiteral("Restore"));
    lblDelete = CreateLabelButton(this, QStringLiteral("Delete"), QStringLiteral("Delete"));
    lblClose = CreateLabelButton(this, QStringLiteral("Close"), QStringLiteral("Close"));
    auto *buttons = new QVBoxLayout;
    // The layout takes each label's parent, not the label, so hiding or disabling a button
    // elsewhere in this form has to act on the parent as well.
    for (TClickLabel *l : {lblNew, lblRestore, lblDelete}) buttons->addWidget(l->parentWidget());
    buttons->addStretch();
    buttons->addWidget(lblClose->parentWidget()); // the window has a way out besides its title bar
    auto *grid = new QGridLayout(this);
    grid->addWidget(lbxBackups, 0, 0);
    grid->addLayout(buttons, 0, 1);
    resize(420, 240);
    // Both forms are children of this one and are reused: the click handlers set their paths again
    // before every exec.
    frmBackupAs = new TfrmBackupAs(this);
    frmRestoreSelection = new TfrmRestoreSelection(this);
    connect(lbxBackups, &QListWidget::itemSelectionChanged, this, &TfrmBackup::lbxBackupsClick);
    connect(lblNew, &TClickLabel::Click, this, &TfrmBackup::btnNewClick);
    connect(lblRestore, &TClickLabel::Click, this, &TfrmBackup::btnRestoreClick);
    connect(lblDelete, &TClickLabel::Click, this, &TfrmBackup::btnDeleteClick);
    connect(lblClose, &TClickLabel::Click, this, &QDialog::close);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
    // Fills the layout fields at once, so BackupRoot and MakeJob have values even before the form
    // is first shown.
    FormCreate();
}

// Only assigns fields, so it can be run again whenever the product type may have changed.
void TfrmBackup::FormCreate()
{
    const TBackupLayout layout = TBackupLayout::ForProductType(GetProductType());
    ListSection = layout.ListSection;
    ModelFolder = layout.ModelFolder;
    DevicePrefix = layout.DevicePrefix;
}

// cleanPath also drops a trailing slash, so "/opt/app/" becomes "/opt/app".
QString TfrmBackup::ownFolder() const { return QDir::cleanPath(UserFolder.isEmpty() ? ProgramFolder : UserFolder); }

// Although const, this can write to the disk: the first call may create the user's catalogue. The
// returned path may still name no file, if there is no shipped one or the copy failed.
QString TfrmBackup::BackupIniPath() const
{
    const QString shipped = ShippedGroupsPathFrom(QDir::cleanPath(ProgramFolder));
    const QString own = BackupIniPathFrom(ownFolder());
    // the catalogue lists the user's backups too: the user's copy starts as the shipped groups,
    // under a name of its own until it is whole
    if (!QFileInfo::exists(own) && QFileInfo::exists(shipped)) {
        QDir().mkpath(QFileInfo(own).path());
        const QString partial = own + QStringLiteral(".new");
        QFile::remove(partial);
        // The rename runs only after a complete copy. If either step fails the partial file is
        // removed and the user's catalogue stays absent, so the next call tries again.
        if (!CopyFileWritable(shipped, partial) || !QFile::rename(partial, own)) QFile::remove(partial);
    }
    return own;
}

QString TfrmBackup::BackupRoot() const
{
    // Filled by position, so these values must follow the member order of TBackupLayout.
    TBackupLayout layout{ListSection, ModelFolder, DevicePrefix};
    return BackupRootFrom(ownFolder(), layout);
}

// The job takes FileList as it stands at the call, so a narrowed selection must be stored there
// first. The backup's name and folder are not part of it; they are set on the action.
TBackupJob TfrmBackup::MakeJob(QDialog *nameForm) const
{
    TBackupJob job;
    job.BackupRoot = BackupRoot();
    job.DevicePrefix = DevicePrefix;
    job.FileList = FileList;
    job.NameForm = nameForm;
    return job;
}

// Looks at the selection and not at the current row, because a list widget can have a current row
// that is not selected. Returns -1 when nothing is selected.
int TfrmBackup::SelectedIndex() const
{
    for (int i = 0; i < lbxBackups->count(); ++i)
        if (lbxBackups->item(i)->isSelected()) return i;
    return -1;
}

void TfrmBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The order matters: FormCreate sets ListSection, which ListBackups reads. Errors are shown here
// because an exception must not travel out through Qt's event handling.
void TfrmBackup::FormShow()
{
    try {
        FormCreate(); // the product type is final by the time the form is shown
        LoadFileNames();
        ListBackups();
        if (lbxBackups->count() > 0) selectRow(0);
        // Called directly because ListBackups keeps the list's signals quiet: with an empty list
        // no selection signal would come to disable Restore and Delete.
        lbxBackupsClick();
        lblNew->parentWidget()->setVisible(NewBackupMode);
        lblRestore->parentWidget()->setVisible(!NewBackupMode);
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
}

// Rebuilds the full list from all groups of the catalogue, undoing the narrowing to chosen files
// that an earlier restore left in FileList.
void TfrmBackup::LoadFileNames()
{
    FileList.clear();
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(BackupIniPath()))) FileList << g.Spellings();
}

// The keys of the section are the backup names shown; their values are the folders. With signals
// blocked, callers have to update the buttons themselves through lbxBackupsClick.
void TfrmBackup::ListBackups()
{
    const QSignalBlocker quiet(lbxBackups);
    lbxBackups->clear();
    lbxBackups->addItems(TIniFile(BackupIniPath()).ReadSection(ListSection));
}

// The row must exist, since item() returns null outside the list; both callers check that the list
// is not empty.
void TfrmBackup::selectRow(int row)
{
    lbxBackups->setCurrentRow(row);
    lbxBackups->item(row)->setSelected(true);
}

void TfrmBackup::lbxBackupsClick()
{
    const bool selected = SelectedIndex() >= 0;
    for (TClickLabel *l : {lblRestore, lblDelete}) {
        l->setEnabled(selected);
        l->parentWidget()->setEnabled(selected);
    }
}

void TfrmBackup::btnNewClick()
{
    // Fetching the path here also creates the user's catalogue, if it can, before the naming form
    // opens.
    frmBackupAs->CatalogPath = BackupIniPath();
    frmBackupAs->exec();
}

// The checks run from cheap to costly for the user: listing, folder, completeness of the files,
// choice of groups, then the unit. Each can end the restore, and the progress action starts only
// when all have passed.
void TfrmBackup::btnRestoreClick()
{
    try {
        const int index = SelectedIndex();
        if (index < 0) return;
        const QString name = lbxBackups->item(index)->text();
        const QString catalogPath = BackupIniPath();
        const QString folder = TIniFile(catalogPath).ReadString(ListSection, name, QString());
        QString backupFolder;
        // a hand-edited or damaged listing is the user's to mend, not an unexpected error
        if (!PathInside(BackupRoot(), folder, backupFolder)) {
            ShowMessage(FormatTexts(BackupFormText("BadListing", "The backup \"%s\" cannot be restored: its entry in "
                                                                 "the catalogue, \"%s\", names no folder inside %s."),
                                    {name, folder, QDir::toNativeSeparators(QDir::cleanPath(BackupRoot()))}));
            return;
        }
        // without its folder a listed backup has nothing to offer: the user is told why
        if (!QFileInfo(backupFolder).isDir()) {
            ShowMessage(FormatText(
                FormatText(BackupFormText("BackupFolderMissing",
                                          "The files of the backup \"%s\" are missing: there is no folder %s."),
                           name),
                QDir::toNativeSeparators(backupFolder)));
            return;
        }
        // The completeness check needs every file name, not the ones chosen in a previous restore.
        LoadFileNames();
        TBackupOutcome outcome;
        outcome.NotWhole = UnwholeBackupFiles(backupFolder, FileList);
        if (!outcome.NotWhole.isEmpty()) { // refused before anything is chosen
            ShowMessage(RestoreOutcomeText(name, outcome));
            return;
        }
        frmRestoreSelection->BackupFolderPath = backupFolder;
        frmRestoreSelection->CatalogPath = catalogPath;
        if (frmRestoreSelection->exec() != QDialog::Accepted) return;
        // Must come before MakeJob, which hands this narrowed list to the restore action.
        FileList = frmRestoreSelection->SelectedFiles;
        outcome.Absent = frmRestoreSelection->SelectedAbsent;
        switch (restoreOntoThisUnit(name, backupFolder)) {
        case TOntoUnit::Declined: return;
        case TOntoUnit::NoAnswer:
            outcome.UnitLost = true;
            // Nothing has been restored at this point, so all the chosen files are reported as
            // such, through the same text as a finished run.
            outcome.NotRestored = FileList;
            ShowMessage(RestoreOutcomeText(name, outcome));
            return;
        case TOntoUnit::Go: break;
        }
        auto action = std::make_unique<TRestoreProgressAction>(MakeJob(nullptr));
        action->SetItemName(name);
        action->SetItemFolder(folder);
        // The action writes into this local variable, which is read once RunProgressAction has
        // returned.
        action->Outcome = &outcome;
        TfrmProgressDialog::RunProgressAction(std::move(action));
        // an earlier restore it finished first, as far as the unit still held it
        for (const QString &notice : TakeRestoreNotices()) ShowMessage(notice);
        if (const QString text = RestoreOutcomeText(name, outcome); !text.isEmpty()) {
            // The text is noted only while files are still pending; otherwise an empty one is
            // passed.
            NoteRestoreWaitMessage(outcome.Pending.isEmpty() ? QString() : text);
            ShowMessage(text);
        }
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
}

void TfrmBackup::btnDeleteClick()
{
    try {
        const int index = SelectedIndex();
        if (index < 0) return;
        const QString name = lbxBackups->item(index)->text();
        // the question names the backup that goes
        if (!ConfirmDelete(FormatText(LangText(objectName(), QStringLiteral("lblDeleteBackup"),
                                               QStringLiteral("Caption"), QStringLiteral("Delete the backup \"%s\"?")),
                                      name)))
            return;
        const QString catalogPath = BackupIniPath();
        const QString folder = TIniFile(catalogPath).ReadString(ListSection, name, QString());
        QString inside;
        if (PathInside(BackupRoot(), folder, inside)) { // a listing outside the root names nothing to remove
            auto action = std::make_unique<TDeleteProgressAction>(MakeJob(nullptr));
            action->SetItemName(name);
            action->SetItemFolder(folder);
            // A cancel or an error leaves this call as an exception and skips the key's removal
            // below, so the backup stays listed.
            TfrmProgressDialog::RunProgressAction(std::move(action));
        }
        // the key goes only once its folder is gone, so no folder is left unlisted
        TIniFile catalog(catalogPath);
        catalog.DeleteKey(ListSection, name);
        // On a failed write the exception also skips the refresh, so the list on the form stays as
        // it was.
        if (!catalog.UpdateFile()) throw EInOutError(QStringLiteral("Cannot write ") + catalogPath);
        ListBackups();
        // Keeps the selection near the deleted row: after deleting row 2 of three, two remain and
        // min(2, 1) selects row 1, the new last one.
        if (lbxBackups->count() > 0) selectRow(std::min(index, lbxBackups->count() - 1));
        lbxBackupsClick();
    } catch (const std::exception &e) {
        ShowExceptionDialog(e);
    }
}

void ShowBackupForm(QWidget *owner, bool newBackupMode, const QString &programFolder, const QString &userFolder)
{
    // Only direct children are searched, so a backup form belonging to a nested window is not
    // picked up.
    auto *form = owner ? owner->findChild<TfrmBackup *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!form) form = new TfrmBackup(owner);
    // The mode and folders are set before exec, because showing the form runs FormShow, which
    // reads them; a reused form would otherwise keep those of its last use.
    form->NewBackupMode = newBackupMode;
    form->ProgramFolder = programFolder;
    form->UserFolder = userFolder;
    form->exec();
}
