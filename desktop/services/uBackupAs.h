// The backup name form: proposes a name and a folder for a new backup and runs it.
#pragma once

#include "uLabelButton.h"

#include <QDialog>

class QLineEdit;
class TLanguageTransform;
class TfrmBackup;

class TfrmBackupAs : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmBackupAs(TfrmBackup *backup);

    QLineEdit *editBackupAs; // disabled: the proposed name is used as it is
    TClickLabel *lblOK;
    TClickLabel *lblCancel;
    TLanguageTransform *LanguageTransform1;
    QString FolderName;
    QString CatalogPath;

  public slots:
    void FormShow();
    void btnOKClick();
    void btnCancelClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    TfrmBackup *backup;
};
