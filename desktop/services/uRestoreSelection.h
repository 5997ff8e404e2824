// The restore choice: the backup's file groups it holds files of, checked,
// with the long description of the clicked group in its colour.
#pragma once

#include "uLabelButton.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QTextEdit;
class TLanguageTransform;

class TfrmRestoreSelection : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRestoreSelection(QWidget *owner = nullptr);

    QListWidget *cbxFileSelection; // each item carries its file count
    QTextEdit *memLongDescription;
    TClickLabel *lblOK;
    TClickLabel *lblCancel;
    TLanguageTransform *LanguageTransform1;

    QStringList Descriptions;  // colour, a comma, the description, per shown group
    QStringList AllFiles;      // the files of every shown group, group after group
    QStringList SelectedFiles; // the files of the checked groups
    // Per shown group, the files of it the backup holds no copy of, where that may be a file the
    // backup left out (no record of the backup says otherwise): named when it is restored.
    QList<QStringList> Absent;
    QStringList SelectedAbsent; // those of the checked groups
    QString BackupFolderPath;
    QString CatalogPath;

public slots:
    void FormShow();
    void DisplayLongDescription();
    void GetCurrentSelection();
    void AcceptSelection();
    void CloseForm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enableOK();
};
