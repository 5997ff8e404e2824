// The backup form of the File menu: the list of backups made, with New Backup (backup
// mode) or Restore and Delete (restore mode).
#pragma once

#include "uBackupCatalog.h"
#include "uLabelButton.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;
class TLanguageTransform;
class TfrmBackupAs;
class TfrmRestoreSelection;
struct TBackupJob;

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *owner = nullptr);

    QListWidget *lbxBackups;
    TClickLabel *lblNew;
    TClickLabel *lblRestore;
    TClickLabel *lblDelete;
    TClickLabel *lblClose;
    TLanguageTransform *LanguageTransform1;
    TfrmBackupAs *frmBackupAs;
    TfrmRestoreSelection *frmRestoreSelection;

    bool NewBackupMode = false;
    // The shipped catalogue lies below the program's folder, the user's copy and the backups
    // below the user's folder (empty: the program's folder too).
    QString ProgramFolder;
    QString UserFolder;
    QString ModelFolder;
    QString ListSection;
    QString DevicePrefix;
    QStringList FileList;

    QString BackupIniPath() const; // the user's catalogue, first copied from the shipped one
    QString BackupRoot() const;
    int SelectedIndex() const;
    TBackupJob MakeJob(QDialog *nameForm) const;

    void FormCreate();
    void LoadFileNames();
    void ListBackups();

    // The delete confirmation and the question before a restore onto another unit (OK/Cancel);
    // tests answer them themselves.
    static std::function<bool(const QString &text)> ConfirmDelete;
    static std::function<bool(const QString &text)> ConfirmOtherUnit;

public slots:
    void FormShow();
    void lbxBackupsClick();
    void btnNewClick();
    void btnRestoreClick();
    void btnDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectRow(int row);
    QString ownFolder() const;
};

// The File menu's Backup and Restore: the one backup form of the owner, shown modally.
void ShowBackupForm(QWidget *owner, bool newBackupMode, const QString &programFolder, const QString &userFolder);
