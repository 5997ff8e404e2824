// The find-city window: a partial city name and the list of matching cities of the map CD.
// Created with the other forms at start; the search itself joins it with the city list.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;
class TLanguageTransform;

class TfrmFindCity : public QDialog {
    Q_OBJECT
public:
    // presentersFile: where the window keeps its position ([FindCity] Top and Left)
    TfrmFindCity(QWidget *owner, const QString &presentersFile);
    QWidget *Panel1, *Panel2;
    QLabel *Label1;
    QLineEdit *edtFindCity;
    QListWidget *lbFind;
    TLanguageTransform *LanguageTransform1;
    bool Shown = false;

public slots:
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString presenters;
};

extern TfrmFindCity *frmFindCity;
