// A modal message with one button whose caption the caller sets.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmCustomDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomDialog(QWidget *owner);

    QString DialogCaption;
    QString DialogText;
    QString ButtonCaption;
    int DialogKind = 1; // kept for the callers; every kind shows the one button

    QLabel *lblText;
    QPushButton *lblRefresh;

public slots:
    void FormCreate();
    void FormShow();
    void btnCustom2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // the caption bar's close and Escape

private:
    int DialogResult = -1; // 2 after the button, -1 otherwise
};
