// The loading window the main window shows while it loads the maps: a title bar and a
// word-wrapped status line, with texts from the language library.
#include "ufrmLoading.h"

#include "uLanguageTransform.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmLoading::TfrmLoading(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmLoading"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Wyv Desktop"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    lblTitle = new QLabel(QStringLiteral("Korvex Map Downloader"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("background: #2222AA; color: white; font-family: Tahoma; font-weight: bold; padding: 8px;"));
    lblStatus = new QLabel(QStringLiteral("Please wait loading maps"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    layout->addWidget(lblTitle);
    layout->addWidget(lblStatus, 1);
    setMinimumSize(300, 110);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
}
