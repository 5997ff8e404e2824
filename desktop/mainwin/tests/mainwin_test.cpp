#include "Commons.h"
#include "kx_test_support.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmMapDownloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit()); // the session's journal stays here
        TLanguageTransformManager::CreateManager("eng");
        TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
    }
    void TearDown() override
    {
        window.reset();
        TNavRAPIManager::FreeInstance();
        TLanguageTransformManager::FreeManager();
        qunsetenv("KX_DRIVES");
    }
    TfrmMapDownloader &open(const QStringList &args)
    {
        window = std::make_unique<TfrmMapDownloader>(TStartup{args, dir.path() + "/"});
        return *window;
    }
    void writeFile(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    std::unique_ptr<TfrmMapDownloader> window;
};

TEST_F(MainWindow, StartWithoutArgumentsIsTheUnknownProduct)
{
    TfrmMapDownloader &w = open({});
    EXPECT_EQ(w.LanguageCode, "");
    EXPECT_EQ(w.ProductCode, "WYV");
    EXPECT_EQ(GetProductType(), 0);
    EXPECT_EQ(w.DeviceBinFolder, "WyvBin");
    EXPECT_TRUE(w.ComponentShown("mBackup")); // no product-specific changes
    EXPECT_TRUE(w.ComponentShown("mNMEA_LogFiles"));
    EXPECT_FALSE(w.ComponentShown("mDebug"));
    EXPECT_FALSE(w.ComponentShown("mToolTests"));
    EXPECT_TRUE(w.RefreshOnConnect);
    EXPECT_EQ(w.DetectTick, 4);
    EXPECT_FALSE(w.timConnected->isActive()); // detection starts when the window is shown
}

struct TProductCase {
    const char *code;
    int type;
    const char *binFolder;
    bool memory, card, pcCard, cardChooser, backup, speech, flattened;
};

void PrintTo(const TProductCase &c, std::ostream *os) { *os << c.code; }

class ProductSwitch : public MainWindow, public ::testing::WithParamInterface<TProductCase> {};

TEST_P(ProductSwitch, PanelsMenusAndFolders)
{
    const TProductCase &c = GetParam();
    TfrmMapDownloader &w = open({"eng", c.code});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the flattened sub-menus go away
    EXPECT_EQ(GetProductType(), c.type);
    EXPECT_EQ(w.ProductCode, QString(c.code).toUpper());
    EXPECT_EQ(w.DeviceBinFolder, c.binFolder);
    EXPECT_EQ(w.ComponentShown("Panel4"), c.memory);
    EXPECT_EQ(w.ComponentShown("Panel8"), c.card);
    EXPECT_EQ(w.ComponentShown("Panel7"), c.pcCard);
    EXPECT_EQ(w.ComponentShown("cmbIntSDType"), c.cardChooser);
    EXPECT_EQ(w.ComponentShown("mBackup"), c.backup);
    EXPECT_EQ(w.ComponentShown("mSpeech"), c.speech);
    EXPECT_FALSE(w.ComponentShown("mNMEA_LogFiles"));
    EXPECT_EQ(w.MenuItem("pAddTo") == nullptr, c.flattened);
    EXPECT_EQ(w.MenuItem("mUpdateSoftware") == nullptr, c.flattened);
    if (c.flattened) {
        EXPECT_TRUE(w.OrbPopupMenu1->actions().contains(w.MenuItem("pAddWYV")));
        EXPECT_EQ(w.sbAddWYV->y(), 27);
        EXPECT_EQ(w.UpdatesURL, kDefaultPartnerURL);
        EXPECT_EQ(w.SupportURL, kDefaultPartnerURL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Products, ProductSwitch,
    ::testing::Values(TProductCase{"WYV", 3, "WyvBin", true, true, true, false, true, true, false},
                      TProductCase{"trp", 1, "WyvBin", true, true, true, true, false, false, false},
                      TProductCase{"PLM", 2, "WyvBin", true, false, false, false, false, false, false},
                      TProductCase{"MRW", 4, "WyvBin", true, true, true, false, true, true, false},
                      TProductCase{"SAB", 5, "WyvBin", false, true, true, true, true, false, false},
                      TProductCase{"RDQ", 6, "RDQBin", true, false, false, false, true, true, true}),
    [](const auto &info) { return std::string(info.param.code); });

TEST_F(MainWindow, DebugFileSwitchesTimingLinesOn)
{
    writeFile("debug.txt", "");
    writeFile("docs/UserManual_eng.pdf", "");
    TDebugCapture capture;
    TfrmMapDownloader &w = open({"eng", "WYV"});
    EXPECT_TRUE(w.ComponentShown("mDebug"));
    EXPECT_TRUE(w.ComponentShown("mReadUserManual"));
    EXPECT_FALSE(w.ComponentShown("mReadQuickStartGuide"));
    EXPECT_FALSE(capture.lines().filter(",[PVDS],TfrmMapDownloader.InitApp,BEGIN").isEmpty());
    EXPECT_FALSE(capture.lines().filter(",[PVDT],TfrmMapDownloader.InitApp,END").isEmpty());
}

TEST_F(MainWindow, NoDebugFileNoTimingLines)
{
    TDebugCapture capture;
    open({"eng", "WYV"});
    EXPECT_FALSE(capture.lines().filter("[TfrmMapDownloader.FormCreate] BEGIN").isEmpty());
    EXPECT_TRUE(capture.lines().filter("[PVDS]").isEmpty());
}

TEST_F(MainWindow, SettingsDefaultsAndTheFileWrittenAtClose)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    EXPECT_TRUE(w.POICheckBox->isChecked());
    EXPECT_TRUE(w.MenuItem("mShowAreaName")->isChecked());
    EXPECT_TRUE(w.MenuItem("mShowDataLocation")->isChecked());
    EXPECT_FALSE(w.MenuItem("mShowTechnicalInfo")->isChecked());
    EXPECT_FALSE(w.MenuItem("mMercatorPrj")->isChecked());
    EXPECT_EQ(w.UpdatesURL, kDefaultUpdatesURL);

    // while a detection is pending nothing is written
    w.MenuItem("mShowDayNight")->setChecked(true);
    w.WriteSetupINI();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Settings.ini")));

    w.LastSD = "Card 1";
    w.WaterCheckBox->setChecked(false);
    w.close();
    const QByteArray ini = readFile("Settings.ini");
    for (const char *line : {"[Config]\r\nLastSD=Card 1\r\n", "Water=0\r\n", "POI=1\r\n", "DayNight=1\r\n", "ShowTechInfo=0\r\n",
                             "[positions]\r\nPC_top="})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();
    const QByteArray presenters = readFile("Presenters.ini");
    EXPECT_TRUE(presenters.contains("[Globe]\r\nScale=1e-06\r\nXRot=56\r\nYRot=-50\r\nCLat=0\r\nCLon=0\r\n"))
        << presenters.toStdString();
}

TEST(SetupIni, PagesPerProductType)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Settings.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[config]\r\nkorvexppcurl=ppc\r\nKorvexPalmURL=palm\r\nKorvexWyvURL=wyv\r\nRDQURL=rdq\r\nRDQSupportURL=help\r\n");
    f.close();
    const char *updates[] = {"", "ppc", "palm", "wyv", "wyv", "ppc", "rdq"};
    for (uint8_t type = 0; type <= 6; ++type) {
        const TSetupValues v = ReadSetupValues(f.fileName(), type);
        EXPECT_EQ(v.UpdatesURL, updates[type]) << int(type);
        EXPECT_EQ(v.SupportURL, type == 6 ? "help" : "") << int(type);
    }
    const TSetupValues none = ReadSetupValues(dir.filePath("missing.ini"), 3);
    EXPECT_EQ(none.UpdatesURL, kDefaultUpdatesURL);
    EXPECT_TRUE(none.LayerRoad && none.ShowName && none.ShowLatLon && none.ShowDataLoc);
    EXPECT_FALSE(none.ShowTechInfo || none.ShowGMTOffset || none.Mercator || none.DayNight || none.Transparent);
    EXPECT_EQ(none.PCTop, 0);
}

TEST_F(MainWindow, SettingsAreReadBack)
{
    writeFile("Settings.ini", "[Projection]\r\nMercator=1\r\nTransparent=yes\r\n[maplayers]\r\nTopo=0\r\n"
                              "[positions]\r\nPC_top=40\r\nPC_left=30\r\n[Config]\r\nKorvexWyvURL=http://updates.example/\r\n");
    TfrmMapDownloader &w = open({"eng", "wyv"});
    EXPECT_TRUE(w.MenuItem("mMercatorPrj")->isChecked());
    EXPECT_FALSE(w.MenuItem("mShowTransparent")->isChecked()); // not a number: the default
    EXPECT_FALSE(w.TopoCheckBox->isChecked());
    EXPECT_EQ(w.PageControl1->pos(), QPoint(30, 40));
    EXPECT_EQ(w.UpdatesURL, "http://updates.example/");
}

TEST_F(MainWindow, OnePageAtATime)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.ShowDNDPage();
    EXPECT_TRUE(w.PageControl1->isVisible());
    EXPECT_EQ(w.PageControl1->currentWidget()->objectName(), "DND");
    const QSize panel = w.PageControl1->findChild<QWidget *>("Panel60")->size();
    EXPECT_EQ(w.PageControl1->size(), panel + QSize(10, 10));
    w.ShowNoConnPage();
    EXPECT_EQ(w.PageControl1->currentWidget()->objectName(), "NoConn");
    w.ShowPPCNDPage();
    EXPECT_FALSE(w.timConnected->isActive());
    w.HidePageControl();
    EXPECT_FALSE(w.PageControl1->isVisible());
    EXPECT_EQ(w.PageControl1->size(), QSize(2, 2));
    w.ShowLayersTab();
    EXPECT_EQ(w.PageControl6->currentWidget(), w.tsSettingsLayers);
    EXPECT_EQ(w.POIbitmap1->isHidden(), !w.POICheckBox->isChecked());
}

TEST_F(MainWindow, TranslatedStringsAndTheMessageBox)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    QString text;
    EXPECT_FALSE(w.GetTranslatedString("", "x", "k", "d", text));
    EXPECT_EQ(text, "NOT AVAILABLE");
    EXPECT_TRUE(w.GetTranslatedString("Sec", "Id", "Key", "Default", text));
    EXPECT_EQ(text, "Default");

    struct Case {
        QMessageBox::StandardButton press;
        bool answer;
    } cases[] = {{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}};
    for (const Case &c : cases) {
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Wyv Desktop Message"); // from the English table
            box->button(c.press)->click();
        });
        EXPECT_EQ(w.ShowMessageBox("Go on?", QMessageBox::Ok | QMessageBox::Cancel), c.answer);
    }
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(w.ShowMessageBox("Go on?", QMessageBox::Ok | QMessageBox::Cancel));
}

TEST_F(MainWindow, CustomDialogAnswers)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    QTimer::singleShot(0, [] {
        auto *button = QApplication::activeModalWidget()->findChild<QPushButton *>("lblRefresh");
        EXPECT_EQ(button->text(), "Try again");
        button->click();
    });
    EXPECT_EQ(w.ShowCustomDlg("Text", "Caption", "notvisible", "Try again", 2), 2);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(w.ShowCustomDlg("Text", "Caption", "notvisible", "Try again", 2), -1);
    EXPECT_TRUE(w.findChildren<QDialog *>().isEmpty()); // released both times
}

// Every caption of the window has its English entry, so that other languages can follow it.
TEST_F(MainWindow, EnglishTableCoversTheWindow)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
    QStringList missing;
    for (QObject *c : w.findChildren<QObject *>()) {
        const QString name = c->objectName();
        QString caption;
        if (auto *a = qobject_cast<QAction *>(c); a && !a->isSeparator() && !name.isEmpty())
            caption = a->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            caption = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            caption = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            caption = g->title();
        if (name.isEmpty() || caption.isEmpty() || name.startsWith("qt_"))
            continue;
        QString text;
        if (!tm.TransformCaption("frmMapDownloader", name, text))
            missing << name + ".Caption=" + caption;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

TEST_F(MainWindow, GermanWindow)
{
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TfrmMapDownloader &w = open({"deu", "WYV"});
    EXPECT_EQ(w.LanguageCode, "DEU");
    EXPECT_EQ(w.MenuItem("mFile")->text(), "Datei");
    EXPECT_EQ(w.PageControl2->tabText(1), "Im Gerät");
    EXPECT_EQ(w.lblNoCD->text(), "Bitte legen Sie eine Karten-CD ein");
    w.resize(1000, 700);
    w.show();
    w.ShowDNDPage();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QStringLiteral(KX_SCREENSHOT_DIR "/mainwin-deu.png")));
}

TEST_F(MainWindow, Screenshot)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    w.ShowDNDPage();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 600);
    EXPECT_TRUE(shot.save(QStringLiteral(KX_SCREENSHOT_DIR "/mainwin.png")));
}

} // namespace
