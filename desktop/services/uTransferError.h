// The form that reports a file that could not be moved to or from the device.
#pragma once

#include "uLabelButton.h"

#include <QDialog>

class QFrame;

class TfrmTransferError : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransferError(QWidget *owner = nullptr);

    void SetFileMessage(const QString &fileName, bool isPush);
    void SetErrorCode(int code);

    QFrame *Panel1;
    QLabel *lblError;
    QLabel *lblErrorCode;
    QLabel *lblContact;
    TShape *shpOK;
    TClickLabel *lblOK;

public slots:
    void FormCreate();
    void btnOKClick();
};

// The progress actions' report of one failed file: the form, shown modally. Tests replace
// the showing (nullptr restores it) to see the form without waiting for a click.
void ShowTransferError(const QString &fileName, bool isPush, int code);
using TTransferErrorHook = void (*)(TfrmTransferError &form);
void SetTransferErrorHook(TTransferErrorHook hook);
