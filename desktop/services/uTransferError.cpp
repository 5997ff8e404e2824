// The transfer-error form: which file failed in which direction, the library's exit
// code, and whom to contact; its texts are set in code from the language tables.
#include "uTransferError.h"

#include "uFormat.h"

#include <QFrame>
#include <QGridLayout>

namespace {

// Shows a modal dialog naming one file that could not be moved to or from the device, with its
// error code. ShowTransferError drives it: the constructor lays out the labels and calls
// FormCreate for the fixed texts, then SetFileMessage and SetErrorCode fill in the case at hand. A
// hook held for the whole process can take the place of the modal wait.
const QString kSection = QStringLiteral("TfrmTransferError");
const QString kIdent = QStringLiteral("ErrorDialog");
TTransferErrorHook transferErrorHook = nullptr;

} // namespace

TfrmTransferError::TfrmTransferError(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTransferError"));
    setWindowTitle(QStringLiteral("File Transfer Failure"));
    setStyleSheet(QStringLiteral("QDialog { background: white; } QLabel { color: #636363; font-family: Tahoma; }"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lblError = new QLabel(Panel1);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblErrorCode = new QLabel(Panel1);
    lblErrorCode->setObjectName(QStringLiteral("lblErrorCode"));
    lblContact = new QLabel(Panel1);
    lblContact->setObjectName(QStringLiteral("lblContact"));
    lblContact->setWordWrap(true);
    // CreateLabelButton also fills shpOK, the shape that goes into the grid below; lblOK is the
    // label whose click closes the form.
    lblOK = CreateLabelButton(Panel1, QStringLiteral("OK"), QString(), &shpOK);
    auto *grid = new QGridLayout(Panel1);
    grid->addWidget(lblError, 0, 0);
    grid->addWidget(lblErrorCode, 1, 0);
    grid->addWidget(lblContact, 2, 0);
    grid->addWidget(shpOK, 3, 0, Qt::AlignRight);
    (new QGridLayout(this))->addWidget(Panel1);
    setMinimumWidth(420);
    connect(lblOK, &TClickLabel::Click, this, &TfrmTransferError::btnOKClick);
    // Must come after the widgets are made, since FormCreate writes to lblOK and lblContact at
    // once.
    FormCreate();
}

void TfrmTransferError::FormCreate()
{
    setWindowTitle(LangText(kSection, kIdent, QStringLiteral("Title"), QStringLiteral("File Transfer Failure")));
    lblOK->setText(LangText(QStringLiteral("ErrorHandler"), QStringLiteral("lblOK"), QStringLiteral("Caption"),
                            QStringLiteral("OK")));
    lblContact->setText(LangText(kSection, kIdent, QStringLiteral("Contact"),
                                 QStringLiteral("If the problem persists  please contact KORVEX for support")));
}

void TfrmTransferError::SetFileMessage(const QString &fileName, bool isPush)
{
    // Each direction has a whole sentence of its own in the language tables, so a translation can
    // put the file name where its grammar needs it; a replacement text has to keep the %s.
    const QString pattern = isPush
        ? LangText(kSection, kIdent, QStringLiteral("PushError"), QStringLiteral("Unable to place %s on the device"))
        : LangText(kSection, kIdent, QStringLiteral("PullError"), QStringLiteral("Unable to copy %s from the device"));
    lblError->setText(FormatText(pattern, fileName));
}

void TfrmTransferError::SetErrorCode(int code)
{
    lblErrorCode->setText(
        FormatNumber(LangText(kSection, kIdent, QStringLiteral("ErrorCode"), QStringLiteral("Error Code: %d")), code));
}

void TfrmTransferError::btnOKClick() { accept(); }

void SetTransferErrorHook(TTransferErrorHook hook) { transferErrorHook = hook; }

void ShowTransferError(const QString &fileName, bool isPush, int code)
{
    // The form lives on the stack, so a hook must be done with the reference when it returns.
    TfrmTransferError form;
    form.SetFileMessage(fileName, isPush);
    form.SetErrorCode(code);
    if (transferErrorHook)
        transferErrorHook(form);
    else
        form.exec();
}
