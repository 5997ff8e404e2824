// The program's texts in both language tables, and a German window at the size the program
// gives itself: its message pages fit beside the globe with every button whole, and the About
// box, the language page, the device settings' headings, the file-list status and the
// find-city window speak German.
#include "mainwin_fixture.h"

#include "uLabelButton.h"
#include "ufrmFindCity.h"
#include "unitlayout.h"

#include <QGroupBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextStream>

namespace {

// "section/ident.key" of every line of a table, sections and keys without regard to case as
// the language library reads them.
QSet<QString> tableKeys(const QString &file)
{
    QSet<QString> keys;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QTextStream in(&f);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) section = line.mid(1, line.size() - 2).toLower();
        else keys << section + '/' + line.section('=', 0, 0).toLower();
    }
    return keys;
}

// Every text has an entry in both tables: an English window never falls back to a built-in
// text where the German one has its own.
TEST(LanguageTables, EveryTextIsInBothTables)
{
    const QSet<QString> english = tableKeys(KX_DESKTOP_BIN_DIR "/eng.txt");
    const QSet<QString> german = tableKeys(KX_DESKTOP_BIN_DIR "/deu.txt");
    // The English window keeps the program's own texts here (see eng.txt): one entry names the
    // error window and its label at once, and the other's closing blank a table cannot keep.
    const QSet<QString> programsOwn = {"errorhandler/error handler.caption", "uprogressdialog/timeremaining.estimate"};
    QStringList onlyGerman = QStringList((german - english - programsOwn).values());
    QStringList onlyEnglish = QStringList((english - german).values());
    onlyGerman.sort();
    onlyEnglish.sort();
    EXPECT_EQ(onlyGerman.join('\n').toStdString(), "");
    EXPECT_EQ(onlyEnglish.join('\n').toStdString(), "");
}

class GermanWindow : public UnitWindow {};

TEST_F(GermanWindow, PagesFitAndEveryTextIsGerman)
{
    ASSERT_TRUE(unitCreate(units.toStdString(), {}));
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    writeFile("units/unit0/a/LOG0001.log", "$GPGGA\r\n");
    writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM");
    writeFile("units/unit0/a/config.ini", "[Guide]\r\nUnits=0\r\n");
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TDeviceTimerMuffler muffler;
    TfrmMapDownloader &w = open({"deu", "WYV"});
    w.show(); // at the size the program gives itself
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());

    QWidget *pages = part(w, "PageControl1");
    const struct {
        const char *item, *panel, *picture;
    } opened[] = {{"mGet_NMEA_LogFileFromDevice", "Panel20", "fit-gpslog-deu.png"},
                  {"mBMPFiles", "Panel65", "fit-captures-deu.png"},
                  {"mChangeLanguages", "Panel23", "fit-languages-deu.png"},
                  {"mFormatSDcard", "Panel26", "fit-erase-deu.png"},
                  {"mDelete", "Panel100", "fit-delete-deu.png"}};
    for (const auto &o : opened) {
        SCOPED_TRACE(o.item);
        w.MenuItem(o.item)->setEnabled(true);
        w.MenuItem(o.item)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(pages->isVisible());
        EXPECT_TRUE(w.grab().save(screenshotFile(o.picture)));
        const QRect room = pages->parentWidget()->rect();
        EXPECT_TRUE(room.contains(pages->geometry())) << "page " << pages->width() << " wide, room " << room.width();
        auto *panel = part<QWidget>(w, o.panel);
        for (TClickLabel *button : panel->findChildren<TClickLabel *>()) {
            const QRect at(button->mapTo(pages->parentWidget(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(room.contains(at)) << button->objectName().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
        w.HidePageControl();
    }
    EXPECT_EQ(part<QLabel>(w, "lblDirListStatus")->text(), "Dateiliste gelesen");

    w.MenuItem("mChangeLanguages")->trigger();
    auto *languages = part<QListWidget>(w, "SoundFileListView");
    QStringList names;
    for (int i = 0; i < languages->count(); ++i) names << languages->item(i)->text();
    EXPECT_EQ(names.join(',').toStdString(), "Englisch (GB),Deutsch,Italienisch,Spanisch,D\xC3\xA4nisch,Englisch (US),"
                                             "Franz\xC3\xB6sisch,Niederl\xC3\xA4ndisch,Schwedisch");
    w.HidePageControl();

    const struct {
        const char *box, *heading;
    } headings[] = {{"gbStartUp", "Start"}, {"gbDisplay", "Anzeige"}, {"gbUnits", "Einheiten"},
                    {"gbVoice", "Sprachausgabe"}, {"gbSimulator", "Simulator"}, {"gbTime", "Zeit"}};
    for (const auto &h : headings)
        if (auto *box = part<QGroupBox>(w, h.box)) {
            EXPECT_EQ(box->title(), QString::fromUtf8(h.heading));
        }

    QString close, title;
    OnNextModal<TfrmAbout>([&](TfrmAbout *about) {
        close = about->lblClose->text();
        title = about->windowTitle();
        ClickWithMouse(about->lblClose);
    });
    w.MenuItem("mAbout")->trigger();
    EXPECT_EQ(close, QString::fromUtf8("Schlie\xC3\x9F" "en"));
    EXPECT_EQ(title, QString::fromUtf8("\xC3\x9C" "ber die aktuelle Karte"));

    TfrmFindCity finder(&w, dir.filePath("user/Presenters.ini"));
    EXPECT_EQ(finder.findChild<QLabel *>("Label1")->text(), QString::fromUtf8("Ortsname (Anfang gen\xC3\xBCgt)"));
    EXPECT_EQ(finder.windowTitle(), "Ort suchen");
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join('\n').toStdString(), "");
}

} // namespace
