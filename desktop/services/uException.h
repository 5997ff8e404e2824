// The program's exception report: device communication errors apart from all others,
// every text from the language library.
#pragma once

#include "uLabelButton.h"

#include <QDialog>
#include <exception>
#include <memory>

class TfrmException : public QDialog {
    Q_OBJECT
public:
    explicit TfrmException(QWidget *owner = nullptr);
    QLabel *lblMessage1;
    QLabel *lblMessage2;
    TShape *shpOK;
    TClickLabel *lblOK;

public slots:
    void lblOKClick();
};

// The report for E, ready to show (ShowExceptionDialog shows it modally).
std::unique_ptr<TfrmException> BuildExceptionDialog(const std::exception &E);
void ShowExceptionDialog(const std::exception &E);
