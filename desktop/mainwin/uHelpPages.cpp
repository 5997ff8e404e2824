// The help page beside the globe: the topic of the state of the area under the cursor, from
// the help pages of the desktop language, shown with its first line bold.
#include "ufrmMapDownloader.h"

#include "OrbObjects.h"
#include "platform.h"
#include "uLanguageTransform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

namespace {

// The help topic of a coverage-area presenter, or 0 for none.
int helpTopic(int presenter)
{
    switch (presenter) {
    case 20: return 528;
    case 21: return 527;
    case 22: return 525;
    case 23: return 524;
    case 24: return 526;
    default: return 0;
    }
}

} // namespace

void TfrmMapDownloader::ShowHotTip(TOrbObject *object)
{
    if (!object || object->PresenterID == LastHelpPresenter) return;
    LastHelpPresenter = object->PresenterID;
    const int topic = helpTopic(LastHelpPresenter);
    const QString folder = ProgramFolder + QStringLiteral("docs\\Map Help_") + HelpLanguage;
    if (topic == 0 || !QFileInfo(HostPath(folder)).isDir()) return;
    QFile page(HostPath(folder + QStringLiteral("\\") + QString::number(topic) + QStringLiteral(".htm")));
    if (!page.open(QIODevice::ReadOnly)) {
        QApplication::beep();
        return;
    }
    WebBrowser1->setHtml(QString::fromUtf8(page.readAll()));
    ++HelpLoads;
    WebBrowser1DocumentComplete();
}

void TfrmMapDownloader::WebBrowser1DocumentComplete()
{
    ActiveHelpMemo->clear();
    QString list;
    const QStringList lines = WebBrowser1->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        line.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (i == 0) line = QStringLiteral("<b>") + line + QStringLiteral("</b>");
        list += QLatin1Char('"') + line + QStringLiteral("\"|");
    }
    list += QStringLiteral("\"\"");
    FillRichEditFromList(ActiveHelpMemo, list);
}
