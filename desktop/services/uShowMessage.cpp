// A plain message to the user through a replaceable handler, so that tests and windowless runs
// can install their own sink.
#include "uShowMessage.h"

#include "platform.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void defaultHandler(const QString &text)
{
    OutputDebugString(text);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

TShowMessageHandler handler = defaultHandler;

} // namespace

void ShowMessage(const QString &text) { handler(text); }

TShowMessageHandler SetShowMessageHandler(TShowMessageHandler h)
{
    TShowMessageHandler old = handler;
    handler = h ? h : defaultHandler;
    return old;
}
