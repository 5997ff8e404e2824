// The find-city window's form and its place on the screen, kept in Presenters.ini between
// runs.
#include "ufrmFindCity.h"

#include "uIniFile.h"
#include "uLanguageTransform.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

TfrmFindCity *frmFindCity = nullptr;

TfrmFindCity::TfrmFindCity(QWidget *owner, const QString &presentersFile) : QDialog(owner), presenters(presentersFile)
{
    setObjectName(QStringLiteral("frmFindCity"));
    setWindowTitle(QStringLiteral("Find City"));
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("City Name (partial match ok)"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtFindCity = new QLineEdit(Panel1);
    edtFindCity->setObjectName(QStringLiteral("edtFindCity"));
    top->addWidget(Label1);
    top->addWidget(edtFindCity);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QVBoxLayout(Panel2);
    lbFind = new QListWidget(Panel2);
    lbFind->setObjectName(QStringLiteral("lbFind"));
    bottom->addWidget(lbFind);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
    frmFindCity = this;
}

void TfrmFindCity::FormShow()
{
    const TIniFile ini(presenters);
    move(ini.ReadInteger(QStringLiteral("FindCity"), QStringLiteral("Left"), 0),
         ini.ReadInteger(QStringLiteral("FindCity"), QStringLiteral("Top"), 0));
    Shown = true;
}

void TfrmFindCity::FormClose()
{
    TIniFile ini(presenters);
    ini.WriteInteger(QStringLiteral("FindCity"), QStringLiteral("Top"), y());
    ini.WriteInteger(QStringLiteral("FindCity"), QStringLiteral("Left"), x());
    ini.UpdateFile(); // a position that cannot be kept is not worth a report
    Shown = false;
}

void TfrmFindCity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmFindCity::hideEvent(QHideEvent *event)
{
    FormClose();
    QDialog::hideEvent(event);
}
