// A modal message with one button whose caption the caller sets; the button ends it with 2,
// closing or Escape with -1.
#include "ufrmCustomDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCustomDialog::TfrmCustomDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCustomDialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog { background: white; } * { font-family: Tahoma; }"));
    auto *layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(320);
    lblRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    lblRefresh->setObjectName(QStringLiteral("lblRefresh"));
    layout->addWidget(lblText, 1);
    layout->addWidget(lblRefresh, 0, Qt::AlignHCenter);
    connect(lblRefresh, &QPushButton::clicked, this, &TfrmCustomDialog::btnCustom2Click);
    // Puts the result at -1 before the dialog can be shown, so leaving it without having pressed
    // the button reports -1.
    FormCreate();
}

void TfrmCustomDialog::FormCreate()
{
    DialogKind = 1;
    DialogResult = -1;
}

void TfrmCustomDialog::FormShow()
{
    // The texts are copied at show time, so the caller can set the three fields after construction
    // and before showing the dialog.
    setWindowTitle(DialogCaption);
    lblText->setText(DialogText);
    lblRefresh->setText(ButtonCaption);
}

void TfrmCustomDialog::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmCustomDialog::btnCustom2Click()
{
    // Stored before done(), because closeEvent() and reject() end the dialog with this member too
    // and must pass on the same 2.
    DialogResult = 2;
    done(DialogResult);
}

void TfrmCustomDialog::closeEvent(QCloseEvent *event)
{
    done(DialogResult);
    event->accept();
}

// QDialog's own reject() would end with Rejected, which is 0; the callers are given the stored
// result instead.
void TfrmCustomDialog::reject() { done(DialogResult); }
