// Tests of the main window: product and language from the command line, per-product menus and
// panels, debug timing, Settings.ini, start-up recovery, pages, translated texts and screenshots.
#include "Commons.h"
#include "OrbSysUtils.h"
#include "kx_test_support.h"
#include "mainwin_fixture.h"
#include "uException.h"
#include "uExceptions.h"
#include "uFolderNames.h"
#include "uLanguageTransform.h"
#include "PelladorWrapper.h"
#include "uNavRAPIImpl.h"
#include "uShowMessage.h"
#include "ufrmMapDownloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

// The product code falls back to WYV while the type stays 0, unlike an explicit WYV, which gives
// type 3. Type 0 is what leaves the menus and panels as the form defines them, and ProductSwitch
// relies on that for its baseline.
TEST_F(MainWindow, StartWithoutArgumentsIsTheUnknownProduct)
{
    TfrmMapDownloader &w = open({});
    EXPECT_EQ(w.languageCode(), "");
    EXPECT_EQ(w.productCode(), "WYV");
    EXPECT_EQ(GetProductType(), 0);
    EXPECT_EQ(w.deviceBinFolder(), "WyvBin");
    EXPECT_TRUE(w.ComponentShown("mBackup")); // no product-specific changes
    EXPECT_TRUE(w.ComponentShown("mNMEA_LogFiles"));
    EXPECT_FALSE(w.ComponentShown("mDebug"));
    EXPECT_FALSE(w.ComponentShown("mToolTests"));
    EXPECT_FALSE(w.ComponentShown("mSetDesktopLang")); // the form keeps the language menu hidden
    EXPECT_TRUE(w.refreshOnConnect());
    EXPECT_EQ(w.detectTick(), 4);
    EXPECT_EQ(w.refreshCount(), 1); // the start's refresh
    EXPECT_FALSE(w.deviceTimerActive()); // detection starts when the window is shown
    ASSERT_FALSE(w.comPorts().isEmpty());
    EXPECT_EQ(w.comPorts().first(), "(none)");
    EXPECT_TRUE(w.comPorts().contains("COM7")); // mapped to a file of the test
    EXPECT_FALSE(w.comPorts().contains("COM8")); // mapped to nothing
    EXPECT_EQ(part<QListWidget>(w, "cbComPortList")->count(), w.comPorts().size());
    EXPECT_FALSE(part<QAction>(w, "mDelete")->isEnabled());
    EXPECT_TRUE(part<QAction>(w, "mRefresh")->isEnabled());
    // nothing is selected and no unit answers: nothing can be added anywhere yet
    for (const char *add : {"mAddWYV", "mAddSD", "mAddPCSD", "pAddWYV", "pAddSD", "pAddPCSD"})
        EXPECT_FALSE(part<QAction>(w, add)->isEnabled()) << add;
    EXPECT_FALSE(part<QPushButton>(w, "sbAddWYV")->isEnabled());
    EXPECT_EQ(w.mapActionType(), -1);
    EXPECT_TRUE(w.MenuItem("mSelectMaps")->isVisible());
}

TEST_F(MainWindow, LanguageMenuMarksTheCodeOfTheCommandLine)
{
    // Codes match whatever their case, as DEU shows, and a null checked means that no item is
    // marked: eng and the empty code have none. The list of marks is compared as a whole, so a
    // second item left marked would fail too.
    struct Case {
        const char *code, *checked;
    } cases[] = {{"us", "mLangUS"}, {"DEU", "mLangDeu"}, {"aus", "mLangAus"}, {"eng", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        TfrmMapDownloader &w = open({c.code, "WYV"});
        QStringList checked;
        for (const char *name : {"mLangDeu", "mLangEsn", "mLangFra", "mLangIta", "mLangNld", "mLangUK", "mLangUS", "mLangSwe",
                                 "mLangDan", "mLangAus"})
            if (part<QAction>(w, name)->isChecked())
                checked << name;
        EXPECT_EQ(checked, c.checked ? QStringList{c.checked} : QStringList{}) << c.code;
    }
}

// The product switch: per product type 1..6, '1' shown, '0' hidden, '-' as without a product.
struct TSwitchRow {
    // One character per product type, read at index type - 1, so each string needs exactly six of
    // them.
    const char *states;
    std::vector<const char *> names;
};
// Read 00--0- for mVoiceEditor as hidden for types 1, 2 and 5, and left as the form has it for
// types 3, 4 and 6.
const TSwitchRow kSwitchRows[] = {
    {"001111", {"mBackup", "mRestore"}},
    {"111101", {"mAddWYV", "pAddWYV", "sbAddWYV"}},
    {"101110", {"mAddSD", "pAddSD", "sbAddSD", "mAddPCSD", "pAddPCSD", "sbAddPCSD"}},
    {"111111", {"mFindCity", "pFindCity", "mEditPOIs", "mRefresh", "pRefresh", "mDelete", "pDelete"}},
    {"000000", {"mNMEA_LogFiles", "mBMPFiles"}},
    {"001101", {"mSpeech"}},
    {"001001", {"mChangeLanguages"}},
    {"00--0-", {"mVoiceEditor"}},
    {"001100", {"mFormatSDcard"}},
    {"111110", {"mUpdateSoftwareonDevice"}},
    {"100010", {"cmbIntSDType"}},
    {"1-1-01", {"Panel4"}},
    {"101110", {"Panel8", "Panel7"}},
    {"-----1", {"mTools"}},
    {"-----0", {"mGet_NMEA_LogFileFromDevice", "mBaseMaps", "mOnlineSupport"}},
};

struct TProductCase {
    const char *code;
    int type;
};

// Google Test finds this through argument-dependent lookup, so it has to stay in the namespace of
// TProductCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const TProductCase &c, std::ostream *os) { *os << c.code; }

// WithParamInterface adds GetParam to the ordinary fixture, so each product gets a fresh temporary
// folder and language manager from SetUp.
class ProductSwitch : public MainWindow, public ::testing::WithParamInterface<TProductCase> {};

TEST_P(ProductSwitch, EveryRowOfTheTable)
{
    const TProductCase &c = GetParam();
    // Baseline for the '-' entries: what a window without a product shows. The block below ends
    // the scope of the reference none before the next open, which destroys that window.
    std::map<std::string, bool> unchanged;
    {
        TfrmMapDownloader &none = open({});
        for (const TSwitchRow &row : kSwitchRows)
            for (const char *name : row.names)
                unchanged[name] = none.ComponentShown(name);
    }
    TfrmMapDownloader &w = open({"eng", c.code});
    EXPECT_EQ(GetProductType(), c.type);
    EXPECT_EQ(w.productCode(), QString(c.code).toUpper());
    EXPECT_EQ(w.deviceBinFolder(), c.type == 6 ? "RDQBin" : "WyvBin");
    for (const TSwitchRow &row : kSwitchRows) {
        const char state = row.states[c.type - 1];
        for (const char *name : row.names) {
            if (c.type == 6 && std::string(name) == "mNMEA_LogFiles") {
                EXPECT_EQ(w.MenuItem(name), nullptr); // flattened away
                continue;
            }
            // For type 4 and the row 00--0- the character at index 3 is '-', so the baseline
            // decides; for type 4 and 001111 it is '1', so the component must be shown.
            const bool expected = state == '-' ? unchanged[name] : state == '1';
            EXPECT_EQ(w.ComponentShown(name), expected) << name << " row " << row.states;
        }
    }
    // showing the window looks up the flattened menus too
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.deviceTimerActive());
}

// The last argument names each instance by its code instead of a running number, so the codes have
// to be unique and alphanumeric. The lower-case trp also exercises the upper-casing that
// productCode is checked for.
INSTANTIATE_TEST_SUITE_P(Products, ProductSwitch,
                         ::testing::Values(TProductCase{"trp", 1}, TProductCase{"PLM", 2}, TProductCase{"WYV", 3},
                                           TProductCase{"MRW", 4}, TProductCase{"SAB", 5}, TProductCase{"RDQ", 6}),
                         [](const auto &info) { return std::string(info.param.code); });

// Being type 2, PLM reads '0' for Panel8 and Panel7 and '-' for Panel4. The two hidden panels also
// have their height limit cut to 1, while the untouched one keeps Qt's default limit.
TEST_F(MainWindow, PalmCollapsesTheCardPanels)
{
    TfrmMapDownloader &w = open({"eng", "PLM"});
    EXPECT_EQ(part(w, "Panel8")->maximumHeight(), 1);
    EXPECT_EQ(part(w, "Panel7")->maximumHeight(), 1);
    EXPECT_EQ(part(w, "Panel4")->maximumHeight(), QWIDGETSIZE_MAX);
}

// Flattening takes a submenu out and moves its items to the parent, so MenuItem gives null for the
// submenu while its former items turn up one level higher: pAddWYV becomes the popup's first
// action once pAddTo is gone.
TEST_F(MainWindow, PartnerProductFlattensTheMenus)
{
    TfrmMapDownloader &w = open({"eng", "RDQ"});
    for (const char *gone : {"pAddTo", "mAddto", "mUpdateSoftware", "mNMEA_LogFiles"})
        EXPECT_EQ(w.MenuItem(gone), nullptr) << gone;
    auto *popup = part<QMenu>(w, "OrbPopupMenu1");
    // For an empty menu value(0) gives null, so the comparison fails instead of reading past the
    // list.
    EXPECT_EQ(popup->actions().value(0), w.MenuItem("pAddWYV")); // in pAddTo's place
    const QMenu *tools = w.MenuItem("mMapTools")->menu();
    EXPECT_EQ(tools->actions().value(0), w.MenuItem("mAddWYV"));
    EXPECT_EQ(tools->actions().last(), w.MenuItem("mGet_NMEA_LogFileFromDevice"));
    EXPECT_TRUE(w.MenuItem("mSetup")->menu()->actions().contains(w.MenuItem("mCheckForUpdatesOnTheWeb")));
    EXPECT_EQ(part(w, "sbAddWYV")->y(), 27);
    // No Settings.ini exists in this test, so both addresses come from the partner's default.
    EXPECT_EQ(w.updatesURL(), kDefaultPartnerURL);
    EXPECT_EQ(w.supportURL(), kDefaultPartnerURL);
    // a second set-up (the device-choice menu) meets the flattened menus without harm
    w.InitApp(&w, "WYV");
    // Panel8 tells that the second set-up took effect: its row has '0' for type 6 and '1' for type
    // 3.
    EXPECT_TRUE(w.ComponentShown("Panel8"));
}

TEST_F(MainWindow, DebugFileSwitchesTimingLinesOn)
{
    // Presence alone counts: debug.txt is empty and still turns the timing lines and mDebug on.
    // Likewise the manual's menu item appears because its file is there, and that of the quick
    // start guide stays hidden for lack of one.
    writeFile("debug.txt", "");
    writeFile("docs/UserManual_eng.pdf", "");
    // Capture has to begin before open, as the lines are written while the window is constructed.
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
    // These two lines come without a debug file as well. They prove that the capture works, so the
    // empty search below means no timing lines rather than no lines at all.
    EXPECT_FALSE(capture.lines().filter("[TfrmMapDownloader.FormCreate] BEGIN").isEmpty());
    EXPECT_FALSE(capture.lines().filter("[TfrmMapDownloader.InitApp - read in shape files] END").isEmpty());
    EXPECT_TRUE(capture.lines().filter("[PVDS]").isEmpty());
}

TEST_F(MainWindow, SettingsDefaultsAndTheFileWrittenAtClose)
{
    // Byte 80 is the euro sign in Windows code page 1252. It has to be read as € and come back as
    // the same byte at close; a rewrite in UTF-8 would turn it into three bytes and fail the
    // comparison below.
    writeFile("Settings.ini", "[Config]\r\nLastSD=Karte \x80\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    EXPECT_TRUE(part<QCheckBox>(w, "POICheckBox")->isChecked());
    EXPECT_TRUE(w.MenuItem("mShowAreaName")->isChecked());
    EXPECT_TRUE(w.MenuItem("mShowDataLocation")->isChecked());
    EXPECT_FALSE(w.MenuItem("mShowTechnicalInfo")->isChecked());
    EXPECT_FALSE(w.MenuItem("mMercatorPrj")->isChecked());
    EXPECT_EQ(w.globeSettings().ProjectionClass, "TSphericalPrj");
    EXPECT_EQ(w.updatesURL(), kDefaultUpdatesURL);
    EXPECT_EQ(w.lastSD(), QString::fromUtf8("Karte €"));

    // while a detection is pending nothing is written
    w.MenuItem("mShowDayNight")->trigger();
    EXPECT_TRUE(w.globeSettings().DayNight);
    EXPECT_EQ(readFile("Settings.ini"), "[Config]\r\nLastSD=Karte \x80\r\n");

    part<QCheckBox>(w, "WaterCheckBox")->setChecked(false);
    w.close();
    const QByteArray ini = readFile("Settings.ini");
    // LastSD heads the list to show that an entry already in the file survives the rewrite.
    // Water=0 and DayNight=1 are the two changes made above, while POI=1 and ShowTechInfo=0 are
    // defaults written out.
    for (const char *line : {"[Config]\r\nLastSD=Karte \x80\r\n", "Water=0\r\n", "POI=1\r\n", "DayNight=1\r\n",
                             "ShowTechInfo=0\r\n", "[positions]\r\nPC_top="})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.toStdString();
    const QByteArray presenters = readFile("Presenters.ini");
    // With no Presenters.ini to start from, these are the default values, and the rotation pair
    // and the centre pair are written together whichever projection is active.
    EXPECT_TRUE(presenters.contains("[Globe]\r\nScale=1e-06\r\nXRot=56\r\nYRot=-50\r\nCLat=0\r\nCLon=0\r\n"))
        << presenters.toStdString();
}

// Closing with one projection active keeps the other projection's saved view.
TEST_F(MainWindow, ClosingKeepsTheInactiveProjectionsView)
{
    // Each row is one value for Mercator. XRot and YRot hold the spherical view, CLat and CLon the
    // Mercator one, so with Mercator=1 the pair 10, 20 must survive and with 0 the pair 30, 40.
    struct Case {
        const char *mercator;
    } cases[] = {{"0"}, {"1"}};
    for (const Case &c : cases) {
        // Both files are written afresh per case, since the close in the case before has rewritten
        // them.
        writeFile("Settings.ini", QByteArray("[Projection]\r\nMercator=") + c.mercator + "\r\n");
        writeFile("Presenters.ini", "[Globe]\r\nScale=2e-06\r\nXRot=10\r\nYRot=20\r\nCLat=30\r\nCLon=40\r\n");
        TfrmMapDownloader &w = open({"eng", "WYV"});
        w.show();
        w.close();
        // the active projection's values come back from the globe, the other's as they were
        const QByteArray kept = c.mercator[0] == '1' ? "XRot=10\r\nYRot=20\r\n" : "CLat=30\r\nCLon=40\r\n";
        const QByteArray written = readFile("Presenters.ini");
        EXPECT_TRUE(written.contains(kept)) << "Mercator=" << c.mercator << "\n" << written.toStdString();
        EXPECT_TRUE(written.startsWith("[Globe]\r\nScale=")) << written.toStdString();
    }
}

// An unwritable Settings.ini is reported through the exception dialog instead of leaving
// the close handler; the globe view is still written.
TEST_F(MainWindow, UnwritableSettingsAreReportedAndTheViewIsKept)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Settings.ini"))); // a folder: no file can be written there
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    const int refreshes = w.refreshCount();
    // Has to exist before the close: the report is modal and holds w.close() until something
    // dismisses it, which the closer's timer does from inside the dialog's event loop.
    TDialogCloser closer;
    w.close();
    // Stops the test here when no report came, because seen[0] below would then index an empty
    // list.
    ASSERT_EQ(closer.seen.size(), 1);
    // The path of the temporary folder stands between the two compared ends and differs from run
    // to run.
    EXPECT_TRUE(closer.seen[0].startsWith("Unexpected Error|Error Description::Cannot write ")) << closer.seen[0].toStdString();
    EXPECT_TRUE(closer.seen[0].endsWith("Settings.ini: the one there is kept as it was")) << closer.seen[0].toStdString();
    EXPECT_EQ(w.refreshCount(), refreshes + 1); // the recovery refreshes
    EXPECT_TRUE(readFile("Presenters.ini").contains("[Globe]"));
}

// A window whose globe layers fail to load with one exception root or the other.
class TFailingGlobe : public TfrmMapDownloader {
public:
    using TfrmMapDownloader::TfrmMapDownloader;
    // Empty until a test sets it. While the base constructor runs, the override is not yet in
    // force, so the window's first set-up is undisturbed and the failure appears with a later
    // InitApp.
    std::function<void()> fail;

protected:
    void InitAppGlobeLayers() override
    {
        // Calling an empty std::function would throw an exception of its own and blur what the
        // test looks at.
        if (fail)
            fail();
    }
};

TEST_F(MainWindow, EitherExceptionRootInTheSetUpReachesTheRecovery)
{
    // Built directly, since open makes a plain TfrmMapDownloader. The window serves both cases, so
    // the second failure meets one that has already recovered once.
    TFailingGlobe w(TStartup{{"eng", "WYV"}, dir.path() + "/"});
    // The report's caption tells the two roots apart: an EOrbException comes as Unexpected Error,
    // a connection exception as Device Communication Error. Both have to be caught inside InitApp,
    // or the exception would end the test.
    struct Case {
        std::function<void()> fail;
        const char *report;
    } cases[] = {
        {[] { throw EOrbException("Cannot read world.shp"); }, "Unexpected Error|Error Description::Cannot read world.shp"},
        {[] { throw ENavRAPIConnectionException("No unit"); }, "Device Communication Error|Error Description::No unit"},
    };
    for (const Case &c : cases) {
        w.fail = c.fail;
        const int refreshes = w.refreshCount();
        TDialogCloser closer;
        w.InitApp(&w, "WYV");
        EXPECT_EQ(closer.seen, QStringList{c.report});
        EXPECT_EQ(w.refreshCount(), refreshes + 1); // by the recovery, not by the skipped step
        EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone again
    }
}

// The handler is a plain function with no state of its own, so the count lives beside it and the
// test zeroes it before installing the handler.
int shownMessages = 0;
void countMessage(const QString &) { ++shownMessages; }

// A device-link library without all its entry points is reported once, and the start
// goes on without a further "Operation aborted" box.
TEST_F(MainWindow, BrokenDeviceLinkLibraryIsReportedOnceAndTheStartGoesOn)
{
    // A window opened earlier in the same process may have used up the single notice, so it is
    // reset before the count starts.
    TPelladorWrapper::ResetMissingEntryNotice();
    shownMessages = 0;
    const TShowMessageHandler previous = SetShowMessageHandler(countMessage);
    // Comes before open because the window's start is what tries the library. The message handler
    // goes back right after open, so that messages of later tests reach the previous one.
    TNavRAPIManager::SetSessionParameters("Trailon Desktop", "libostrabel_incomplete.so", 2000, 0, 0, "c:\\debugTRD.txt", false);
    TfrmMapDownloader &w = open({"eng", "WYV"});
    SetShowMessageHandler(previous);
    // A count of two would mean that an abort box followed the library's report.
    EXPECT_EQ(shownMessages, 1);
    EXPECT_EQ(w.refreshCount(), 1); // InitApp ran to its end
    EXPECT_TRUE(w.MenuItem("mRefresh")->isEnabled());
    EXPECT_EQ(part<QLabel>(w, "lblWYV4100MemorySpace")->text(), "Device not supported");
}

TEST(SetupIni, PagesPerProductType)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Settings.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is spelled config here and Config in other tests, and both must be read, so the
    // lookup has to ignore case.
    f.write("[config]\r\nkorvexppcurl=ppc\r\nKorvexPalmURL=palm\r\nKorvexWyvURL=wyv\r\nRDQURL=rdq\r\nRDQSupportURL=help\r\n");
    // Closing flushes the buffered text; without it the reader below could still find an empty
    // file.
    f.close();
    // Indexed by product type: 4 shares the page of 3, and 5 that of 1. Type 0 gets an empty page
    // from this file, and the support page is filled for type 6 alone.
    const char *updates[] = {"", "ppc", "palm", "wyv", "wyv", "ppc", "rdq"};
    for (uint8_t type = 0; type <= 6; ++type) {
        const TSetupValues v = ReadSetupValues(f.fileName(), type);
        // The cast makes the message show a number, as a uint8_t would be printed as a character.
        EXPECT_EQ(v.UpdatesURL, updates[type]) << int(type);
        EXPECT_EQ(v.SupportURL, type == 6 ? "help" : "") << int(type);
    }
    // A missing file is no error: the values checked here take their defaults, with the general
    // updates page for type 3, the road layer and the names on, and the technical and globe
    // options off.
    const TSetupValues none = ReadSetupValues(dir.filePath("missing.ini"), 3);
    EXPECT_EQ(none.UpdatesURL, kDefaultUpdatesURL);
    EXPECT_TRUE(none.LayerRoad && none.ShowName && none.ShowLatLon && none.ShowDataLoc);
    EXPECT_FALSE(none.ShowTechInfo || none.ShowGMTOffset || none.Mercator || none.DayNight || none.Transparent);
    EXPECT_EQ(none.PCTop, 0);
}

TEST_F(MainWindow, SettingsAreReadIntoEveryStep)
{
    // Mercator and DayNight are set against their defaults, so the checks can tell a value that
    // was read from one left alone. The POI layer has no entry and so stays on.
    writeFile("Settings.ini", "[Projection]\r\nMercator=1\r\nDayNight=1\r\nTransparent=yes\r\n[maplayers]\r\nTopo=0\r\nWater=0\r\n"
                              "[positions]\r\nPC_top=40\r\nPC_left=30\r\n[Config]\r\nKorvexWyvURL=http://updates.example/\r\n");
    TfrmMapDownloader &w = open({"eng", "wyv"});
    EXPECT_TRUE(w.MenuItem("mMercatorPrj")->isChecked());
    EXPECT_EQ(w.globeSettings().ProjectionClass, "TMercatorPrj");
    EXPECT_TRUE(w.globeSettings().Limits);
    EXPECT_TRUE(w.globeSettings().Mercator);
    EXPECT_TRUE(w.globeSettings().DayNight);
    EXPECT_TRUE(w.MenuItem("mShowDayNight")->isChecked());
    EXPECT_FALSE(w.MenuItem("mShowTransparent")->isChecked()); // not a number: the default
    EXPECT_FALSE(w.globeSettings().TransparentOrb);
    EXPECT_FALSE(part<QCheckBox>(w, "TopoCheckBox")->isChecked());
    EXPECT_TRUE(w.zoneMapFlags().POIs);
    EXPECT_FALSE(w.zoneMapFlags().WaterAndParks);
    EXPECT_FALSE(w.zoneMapFlags().Contours);
    EXPECT_GE(w.globeSettings().Redraws, 1);
    // QPoint takes the horizontal value first, so PC_left=30 and PC_top=40 give (30, 40).
    EXPECT_EQ(part(w, "PageControl1")->pos(), QPoint(30, 40));
    EXPECT_EQ(w.updatesURL(), "http://updates.example/");
    EXPECT_EQ(w.globeSettings().SelectionBrush, QColor(0, 0x80, 0));
}

TEST(FolderNames, ProductConfigurationFile)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("wyvconfig.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each value ends in a single backslash, which has to come through as part of the folder name
    // and not as an escape or a line continuation. The topo folder has no entry and must read as
    // empty rather than fail.
    f.write("[NAND]\r\nMaps=korvex\\maps\\\r\nSounds=korvex\\sound\\\r\n[SD]\r\nCurrentMaps=korvex\\\r\n");
    f.close();
    const TFolderNames names = ReadFolderNames(f.fileName());
    EXPECT_EQ(names.NANDFolder[mcMaps], "korvex\\maps\\");
    EXPECT_EQ(names.NANDFolder[mcSounds], "korvex\\sound\\");
    EXPECT_EQ(names.NANDFolder[mcTopo], "");
    EXPECT_EQ(names.SDFolder[mcCurrentMaps], "korvex\\");
    // Indexed by product type: 1 and 2 have a file of their own, and the others share
    // wyvconfig.ini.
    const char *files[] = {"wyvconfig.ini", "ipaqconfig.ini", "PalmConfig.ini", "wyvconfig.ini", "wyvconfig.ini", "wyvconfig.ini", "wyvconfig.ini"};
    for (uint8_t type = 0; type <= 6; ++type)
        EXPECT_EQ(ProductConfigFileName(type), files[type]) << int(type);
}

TEST_F(MainWindow, OnePageAtATime)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    auto *pages = part<QTabWidget>(w, "PageControl1");
    w.ShowDNDPage();
    EXPECT_TRUE(pages->isVisible());
    EXPECT_EQ(pages->currentWidget()->objectName(), "DND");
    // The page control takes the size of Panel60 plus 10 each way, and HidePageControl later
    // shrinks it to 2 by 2 as well as hiding it.
    EXPECT_EQ(pages->size(), part(w, "Panel60")->size() + QSize(10, 10));
    w.ShowNoConnPage();
    EXPECT_EQ(pages->currentWidget()->objectName(), "NoConn");
    w.ShowPPCNDPage();
    EXPECT_FALSE(w.deviceTimerActive());
    w.HidePageControl();
    EXPECT_FALSE(pages->isVisible());
    EXPECT_EQ(pages->size(), QSize(2, 2));
    w.MenuItem("mSelectLayers")->trigger();
    EXPECT_EQ(part<QTabWidget>(w, "PageControl6")->currentWidget(), part(w, "tsSettingsLayers"));
    w.MenuItem("mSelectColors")->trigger();
    EXPECT_EQ(part<QTabWidget>(w, "PageControl6")->currentWidget(), part(w, "tsSettingsColors"));
    w.ShowLayersTab();
    // isHidden reads the widget's own flag, whereas isVisible would also be false when a parent or
    // its tab is not shown.
    EXPECT_EQ(part(w, "POIbitmap1")->isHidden(), !part<QCheckBox>(w, "POICheckBox")->isChecked());
}

// The Cancel, No and OK labels of the pages dismiss them and give the commands back;
// those of the connection pages also restart device detection.
TEST_F(MainWindow, PagesAreDismissedByTheirLabels)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    // The label is the object name of a TClickLabel, and restartsDetection the timer state
    // expected after its click. One window serves the whole table, so each dismissal has to leave
    // it ready for the next page.
    struct Case {
        void (TfrmMapDownloader::*show)();
        const char *label;
        bool restartsDetection;
    } cases[] = {
        {&TfrmMapDownloader::ShowDNDPage, "lblDNDCancel", false},
        {&TfrmMapDownloader::ShowNESPage, "AbortFreeSpace", false},
        {&TfrmMapDownloader::ShowInDelModePage, "lblIDMOK", false},
        {&TfrmMapDownloader::ShowDELQPage, "DELQNo", false},
        {&TfrmMapDownloader::ShowPFSDPage, "lblNoDontFormat", false},
        {&TfrmMapDownloader::ShowDLGPSPage, "lblDLGPSCancel", false},
        {&TfrmMapDownloader::ShowDLBMPPage, "lblBMPDnldClose", false},
        {&TfrmMapDownloader::ShowSLPage, "lblSelLangCancel", false},
        {&TfrmMapDownloader::ShowNoConnPage, "lblNoConnCancel", true},
        {&TfrmMapDownloader::ShowTRPRunsPage, "lblTRPRunsCancel", true},
        {&TfrmMapDownloader::ShowPPCNDPage, "lblPPCNDCancel", true},
        {&TfrmMapDownloader::ShowTRPNIPage, "lblTRPNINo", true},
        {&TfrmMapDownloader::ShowUAPage, "UANo", true},
    };
    auto *pages = part<QTabWidget>(w, "PageControl1");
    QAction *add = w.MenuItem("mRefresh"); // enabled when the states were saved
    for (const Case &c : cases) {
        // The order matters: DisableButtons saves the states that the label must restore,
        // ShowPPCNDPage stops the timer, and then the page under test takes its place. With the
        // timer still running, a label that restarts nothing would look the same as one that does.
        w.DisableButtons();
        ASSERT_FALSE(add->isEnabled());
        w.ShowPPCNDPage(); // stops the device timer
        (w.*c.show)();
        ASSERT_TRUE(pages->isVisible()) << c.label;
        // Raises the label's signal directly, so the page's layout and the mouse handling play no
        // part.
        emit part<TClickLabel>(w, c.label)->Click();
        EXPECT_FALSE(pages->isVisible()) << c.label;
        EXPECT_TRUE(add->isEnabled()) << c.label;
        EXPECT_FALSE(w.MenuItem("mDelete")->isEnabled()) << c.label; // comes back as it was saved
        EXPECT_EQ(w.deviceTimerActive(), c.restartsDetection) << c.label;
    }
}

TEST_F(MainWindow, LeavingTheGlobeClearsTheCursorHelp)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *memo = part<QTextEdit>(w, "ActiveHelpMemo");
    // Both texts are planted by hand, so the clearing can be seen without moving a mouse over the
    // globe.
    memo->setPlainText("Germany");
    w.setToolTip("Germany");
    w.OrbMouseLeave();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(w.toolTip().isEmpty());
}

TEST_F(MainWindow, TranslatedStringsAndTheMessageBox)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    QString text;
    // An empty section is refused with false and a fixed text, whereas a section without an entry
    // but with a default counts as success and gives that default.
    EXPECT_FALSE(w.GetTranslatedString("", "x", "k", "d", text));
    EXPECT_EQ(text, "NOT AVAILABLE");
    EXPECT_TRUE(w.GetTranslatedString("Sec", "Id", "Key", "Default", text));
    EXPECT_EQ(text, "Default");

    struct Case {
        QMessageBox::StandardButton press;
        bool answer;
    } cases[] = {{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}};
    for (const Case &c : cases) {
        // Queued before the box opens, because ShowMessageBox blocks; the shot fires inside the
        // box's own event loop. Capturing by reference holds, since the call returns within the
        // same pass of the loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Wyv Desktop Message"); // from the English table
            box->button(c.press)->click();
        });
        EXPECT_EQ(w.ShowMessageBox("Go on?", QMessageBox::Ok | QMessageBox::Cancel), c.answer);
    }
    // Dismissing the box without pressing a button has to count as Cancel.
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
    // The click on lblRefresh answers 2, and closing the dialog without a button answers -1, so a
    // caller can tell the two apart.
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
        // Separators are left out, since they carry no text to translate. Objects of a kind not
        // tried in this chain leave the caption empty and are skipped below.
        if (auto *a = qobject_cast<QAction *>(c); a && !a->isSeparator() && !name.isEmpty())
            caption = a->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            caption = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            caption = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            caption = g->title();
        // The table is looked up by object name, so unnamed parts cannot be checked; names that
        // start with qt_ belong to Qt's own inner widgets.
        if (name.isEmpty() || caption.isEmpty() || name.startsWith("qt_"))
            continue;
        QString text;
        // Misses are gathered rather than failed one by one, each in the form name.Caption=text,
        // so a single run lists them all.
        if (!tm.TransformCaption("frmMapDownloader", name, text))
            missing << name + ".Caption=" + caption;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

// The colour of a pixel of the window's picture at the centre of a component.
QColor pixelAt(const QImage &shot, const QWidget &window, const QWidget *component)
{
    const QPoint p = component->mapTo(&window, component->rect().center());
    // Positions are in logical pixels and the picture in device pixels: at a ratio of 2 the point
    // (100, 50) is read at (200, 100).
    return shot.pixelColor(p * shot.devicePixelRatio());
}

TEST_F(MainWindow, GermanWindow)
{
    // The fixture starts the language manager in eng, so it is switched before open, while the
    // captions are still to be translated.
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TfrmMapDownloader &w = open({"deu", "WYV"});
    EXPECT_EQ(w.languageCode(), "DEU");
    EXPECT_EQ(w.MenuItem("mFile")->text(), "Datei");
    EXPECT_EQ(part<QTabWidget>(w, "PageControl2")->tabText(1), "Im Gerät");
    EXPECT_EQ(part<QLabel>(w, "lblNoCD")->text(), "Bitte legen Sie eine Karten-CD ein");
    EXPECT_TRUE(w.MenuItem("mLangDeu")->isChecked());
    w.resize(1000, 700);
    w.show();
    w.ShowDNDPage();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("mainwin-deu.png")));
    // the longer German total still shows the size at its end
    auto *total = part<QLabel>(w, "lblTotal");
    EXPECT_TRUE(total->text().endsWith("0,0KB")) << total->text().toStdString(); // the German decimal comma
    const QRect room = total->contentsRect();
    // Lays the text out in the label's width with a height of 10000 that does not limit it, so the
    // result is the room the text wants. A word too long to wrap shows as excess width, too many
    // lines as excess height.
    const QRect needed = total->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                           total->wordWrap() ? int(Qt::TextWordWrap) : 0, total->text());
    EXPECT_LE(needed.width(), room.width()) << total->text().toStdString();
    EXPECT_LE(needed.height(), room.height()) << total->text().toStdString();
}

// What the picture shows: the globe's dark blue area, and the message page with its blue
// caption bar and white panel over it.
TEST_F(MainWindow, ScreenshotShowsTheGlobeAreaAndThePage)
{
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.ShowDNDPage();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(pixelAt(shot, w, part(w, "lblDND")).rgb(), QColor(0x22, 0x22, 0xAA).rgb());
    const QWidget *globe = part(w, "Globe");
    // Five pixels in from the bottom right corner, a spot expected to show the area's background
    // and not the globe or the page.
    const QPoint corner = globe->mapTo(&w, QPoint(globe->width() - 5, globe->height() - 5));
    EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()).rgb(), QColor(0, 0, 0x40).rgb());
    EXPECT_EQ(part<QLabel>(w, "lblDND")->text(), "Connect Wyv to PC");
    EXPECT_TRUE(part(w, "lblDND")->isVisible());
    EXPECT_FALSE(part(w, "BetaServer")->isVisible()); // no "Korvex.beta" beside the program
    // No unit answers in this fixture, so the disconnected picture has to be the one shown.
    EXPECT_FALSE(part(w, "imgConnected")->isVisible());
    EXPECT_TRUE(part(w, "imgDisconnected")->isVisible());
    EXPECT_TRUE(shot.save(screenshotFile("mainwin.png")));
}

} // namespace

// The hidden "Select Device" items set the window up for another product, in the window's
// language still.
TEST_F(MainWindow, HiddenDeviceChoiceSetsUpAnotherProduct)
{
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TfrmMapDownloader &w = open({"deu", "WYV"});
    EXPECT_FALSE(w.MenuItem("mSelectDevice")->isVisible());
    const struct {
        const char *item;
        const char *code;
    } cases[] = {{"mPocketPC", "TRP"}, {"mPalm", "PLM"}, {"mWyv320", "WYV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // Learns the type that belongs to the code and then clears the identity, so that the
        // comparison after the trigger cannot pass on a value left over from here.
        InitProductIdentity(c.code);
        const uint8_t expected = GetProductType();
        InitProductIdentity("");
        w.MenuItem(c.item)->trigger();
        EXPECT_EQ(GetProductType(), expected);
        // Info is the German caption, so a set-up that fell back to the English table would show
        // here.
        EXPECT_EQ(w.MenuItem("mAbout")->text(), "Info");
    }
}
