#include "ufrmMapDownloader.h"

#include "Commons.h"
#include "platform.h"
#include "uBackup.h"
#include "uException.h"
#include "uExceptions.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmCustomDialog.h"
#include "ufrmLoading.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMapDownloader *frmMapDownloader = nullptr;

namespace {

const QString kMainWindow = QStringLiteral("TfrmMapDownloader");

template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QWidget *tab(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *page = named(new QWidget, name);
    tabs->addTab(page, QString::fromLatin1(caption));
    return page;
}

QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    return named(new QLabel(QString::fromLatin1(caption), parent), name);
}

// Whether a file matching a wildcard exists in a folder, its name compared without regard to case.
bool fileMatches(const QString &folder, const QString &pattern)
{
    return !QDir(folder).entryList({pattern}, QDir::Files).isEmpty();
}

} // namespace

TfrmMapDownloader::TfrmMapDownloader(const TStartup &s, QWidget *parent) : QMainWindow(parent), startup(s)
{
    setObjectName(QStringLiteral("frmMapDownloader"));
    setWindowTitle(QStringLiteral("Wyv Desktop"));
    frmMapDownloader = this;

    timConnected = named(new QTimer(this), "timConnected");
    timConnected->setInterval(2000);
    tInstallingAcrobat = named(new QTimer(this), "tInstallingAcrobat");
    tInstallingAcrobat->setInterval(5000);
    NMEAReadTimer = named(new QTimer(this), "NMEAReadTimer");
    BaudRateFindTimer = named(new QTimer(this), "BaudRateFindTimer");
    LabelButton1 = named(new TLabelButton(this), "LabelButton1");
    PatchTasks = named(new TPatchTasks(this), "PatchTasks");

    buildMenus();
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    buildLeftArea();
    buildMainArea();
    buildBottomArea();
    top->addWidget(Panel1);
    top->addWidget(Panel3, 1);
    outer->addLayout(top, 1);
    outer->addWidget(Panel2);
    setCentralWidget(central);
    buildMessagePages();

    // the form is loaded: translate it, then create
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
    FormCreate(this);
}

TfrmMapDownloader::~TfrmMapDownloader()
{
    FormDestroy(this);
    if (frmMapDownloader == this)
        frmMapDownloader = nullptr;
}

void TfrmMapDownloader::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto sub = [](auto *parent, const char *name, const char *caption) {
        QMenu *m = parent->addMenu(QString::fromLatin1(caption));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [](QMenu *menu, const char *name, const char *caption, bool checkable = false) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    QMenu *file = sub(bar, "mFile", "File");
    connect(item(file, "mBackup", "Backup"), &QAction::triggered, this, [this] { ShowBackupForm(this, true); });
    connect(item(file, "mRestore", "Restore"), &QAction::triggered, this, [this] { ShowBackupForm(this, false); });
    file->addSeparator();
    QAction *exit = item(file, "mExitPlotvane", "Exit");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *tools = sub(bar, "mMapTools", "Map Tools");
    QMenu *addTo = sub(tools, "mAddto", "Add to");
    item(addTo, "mSelectMaps", "Select a Map first.")->setEnabled(false);
    item(addTo, "mAddWYV", "Wyv Main Memory");
    item(addTo, "mAddSD", "Wyv SD Card");
    item(addTo, "mAddPCSD", "PC SD Card");
    item(tools, "mDelete", "Delete");
    item(tools, "mFindCity", "Find City");
    item(tools, "mEditPOIs", "Edit POIs");
    item(tools, "mBaseMaps", "Base Maps");
    item(tools, "mEditFavourites", "Edit Favourites")->setVisible(false);
    QMenu *logs = sub(tools, "mNMEA_LogFiles", "GPS Log Files");
    item(logs, "mGet_NMEA_LogFileFromDevice", "Get GPS Log Files from Device");

    QMenu *view = sub(bar, "mView", "View");
    item(view, "mRefresh", "Refresh");
    item(view, "mShowWorkArea", "Show Work Area", true);
    view->addSeparator();
    item(view, "mMercatorPrj", "Mercator Projection", true);
    item(view, "mShowDayNight", "Show Day and Night", true);
    item(view, "mShowTransparent", "Transparent Globe", true);

    QMenu *speech = sub(bar, "mSpeech", "Speech");
    item(speech, "mChangeLanguages", "Change Languages");
    item(speech, "mVoiceEditor", "Voice Editor");

    QMenu *setup = sub(bar, "mSetup", "Setup");
    item(setup, "mSetupDevice", "Device Settings");
    QMenu *desktop = sub(setup, "mSetupDesktop", "Desktop");
    QMenu *languages = sub(desktop, "mSetDesktopLang", "Choose Desktop Language");
    for (auto [name, caption] : {std::pair{"mLangDeu", "German"}, {"mLangEsn", "Spanish"}, {"mLangFra", "French"},
                                 {"mLangIta", "Italian"}, {"mLangNld", "Dutch"}, {"mLangUK", "UK English"},
                                 {"mLangUS", "US English"}, {"mLangSwe", "Swedish"}, {"mLangDan", "Danish"},
                                 {"mLangAus", "AUS English"}})
        item(languages, name, caption, true);
    item(desktop, "mSelectColors", "Colours");
    item(desktop, "mSelectLayers", "Map Layers");
    desktop->addSeparator();
    item(desktop, "mShowAreaName", "Show Area Name", true);
    item(desktop, "mShowLatitudeandLongitude", "Show Latitude and Longitude", true);
    item(desktop, "mShowDataLocation", "Show Data Location", true);
    item(desktop, "mShowTechnicalInfo", "Show Technical Information", true);
    item(desktop, "mShowGMTOffset", "Show GMT Offset", true);
    item(desktop, "mShowMyMapLayers", "Show My Map Layers", true);
    QMenu *update = sub(setup, "mUpdateSoftware", "Update Software");
    item(update, "mCheckForUpdatesOnTheWeb", "Check for Updates on the Web");
    item(update, "mUpdateSoftwareonDevice", "Update Software on Device");
    item(setup, "mSelectDevice", "Select Device");

    QMenu *toolsMenu = sub(bar, "mTools", "Tools");
    item(toolsMenu, "mFormatSDcard", "Erase Memory Card");
    item(toolsMenu, "mBMPFiles", "Screen Captures");
    item(toolsMenu, "mToolTests", "Tests");
    item(toolsMenu, "mRecoverLostMemory", "Recover Lost Memory");

    QMenu *help = sub(bar, "mHelp", "Help");
    item(help, "mOnlineSupport", "Online Support");
    item(help, "mReadUserManual", "Read the User Manual");
    item(help, "mReadQuickStartGuide", "Read the Quick Start Guide");
    item(help, "mInstallAcrobat", "Install the PDF Reader");
    item(help, "mAbout", "About");
    sub(help, "mDebug", "Debug");

    OrbPopupMenu1 = named(new QMenu(this), "OrbPopupMenu1");
    QMenu *pAddTo = sub(OrbPopupMenu1, "pAddTo", "Add to");
    item(pAddTo, "pSelectMaps", "Select a Map first.")->setEnabled(false);
    item(pAddTo, "pAddWYV", "Wyv Main Memory");
    item(pAddTo, "pAddSD", "Wyv SD Card");
    item(pAddTo, "pAddPCSD", "PC SD Card");
    item(OrbPopupMenu1, "pDelete", "Delete");
    item(OrbPopupMenu1, "pBaseMaps", "Base Maps");
    item(OrbPopupMenu1, "pFindCity", "Find City");
    item(OrbPopupMenu1, "pRefresh", "Refresh");
}

void TfrmMapDownloader::buildLeftArea()
{
    Panel1 = named(new QWidget, "Panel1");
    Panel1->setFixedWidth(270);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    PageControl2 = named(new QTabWidget(Panel1), "PageControl2");
    layout->addWidget(PageControl2);
    tsPC = tab(PageControl2, "tsPC", "PC");
    tsOnDevice = tab(PageControl2, "tsOnDevice", "On Device");

    auto *pcLayout = new QVBoxLayout(tsPC);
    pcLayout->setContentsMargins(0, 0, 0, 0);
    PageControl5 = named(new QTabWidget(tsPC), "PageControl5");
    pcLayout->addWidget(PageControl5);
    tsPCMaps = tab(PageControl5, "tsPCMaps", "Maps");
    tsPCSettings = tab(PageControl5, "tsPCSettings", "Settings");

    auto *maps = new QVBoxLayout(tsPCMaps);
    sgdDesciption = named(new QTableWidget(0, 2, tsPCMaps), "sgdDesciption");
    sgdDesciption->setHorizontalHeaderLabels({QString(), QString()});
    sgdDesciption->horizontalHeader()->setStretchLastSection(true);
    sgdDesciption->verticalHeader()->hide();
    lblTotal = label(tsPCMaps, "lblTotal", "Total: 0.0 MB");
    reCopyHelp = named(new QTextEdit(tsPCMaps), "reCopyHelp");
    reCopyHelp->setReadOnly(true); // typing changes nothing
    reCopyHelp->setPlainText(QStringLiteral("Select the maps to install on the globe, then choose where to add them."));
    pSBAddPanel = named(new QWidget(tsPCMaps), "pSBAddPanel");
    pSBAddPanel->setFixedHeight(78);
    sbAddPCSD = named(new QPushButton(QStringLiteral("Add to PC SD Card"), pSBAddPanel), "sbAddPCSD");
    sbAddSD = named(new QPushButton(QStringLiteral("Add to Wyv SD Card"), pSBAddPanel), "sbAddSD");
    sbAddWYV = named(new QPushButton(QStringLiteral("Add to Wyv Main Memory"), pSBAddPanel), "sbAddWYV");
    // fixed places, as in the form: the product switch moves sbAddWYV up
    sbAddPCSD->setGeometry(4, 3, 228, 22);
    sbAddSD->setGeometry(4, 27, 228, 22);
    sbAddWYV->setGeometry(4, 51, 228, 22);
    maps->addWidget(sgdDesciption, 1);
    maps->addWidget(lblTotal);
    maps->addWidget(reCopyHelp);
    maps->addWidget(pSBAddPanel);

    auto *settings = new QVBoxLayout(tsPCSettings);
    settings->setContentsMargins(0, 0, 0, 0);
    PageControl6 = named(new QTabWidget(tsPCSettings), "PageControl6");
    settings->addWidget(PageControl6);
    tsSettingsColors = tab(PageControl6, "tsSettingsColors", "Colours");
    tsSettingsLayers = tab(PageControl6, "tsSettingsLayers", "Layers");
    tsGPSComms = tab(PageControl6, "tsGPSComms", "GPS");
    auto *colours = new QVBoxLayout(tsSettingsColors);
    for (const char *group : {"gbColorInstalled", "gbColorSelected", "gbColorAvailable", "gbColorUnavailable", "gbColorBase"})
        colours->addWidget(named(new QGroupBox(tsSettingsColors), group));
    colours->addStretch();
    qobject_cast<QGroupBox *>(tsSettingsColors->findChild<QGroupBox *>("gbColorInstalled"))->setTitle(QStringLiteral("Installed maps"));
    tsSettingsColors->findChild<QGroupBox *>("gbColorSelected")->setTitle(QStringLiteral("Selected maps"));
    tsSettingsColors->findChild<QGroupBox *>("gbColorAvailable")->setTitle(QStringLiteral("Maps on the CD"));
    tsSettingsColors->findChild<QGroupBox *>("gbColorUnavailable")->setTitle(QStringLiteral("Maps not on the CD"));
    tsSettingsColors->findChild<QGroupBox *>("gbColorBase")->setTitle(QStringLiteral("Base maps"));
    auto *layers = new QGridLayout(tsSettingsLayers);
    auto layerRow = [&](int row, QCheckBox *&box, const char *name, const char *caption, QLabel *&on, const char *onName,
                        QLabel *&off, const char *offName) {
        box = named(new QCheckBox(QString::fromLatin1(caption), tsSettingsLayers), name);
        on = named(new QLabel(tsSettingsLayers), onName);
        off = named(new QLabel(tsSettingsLayers), offName);
        layers->addWidget(box, row, 0);
        layers->addWidget(on, row, 1);
        layers->addWidget(off, row, 2);
    };
    layerRow(0, POICheckBox, "POICheckBox", "Points of interest", POIbitmap1, "POIbitmap1", POIbitmap2, "POIbitmap2");
    layerRow(1, RoadCheckBox, "RoadCheckBox", "Roads", ROADBitmap1, "ROADBitmap1", ROADBitmap2, "ROADBitmap2");
    layerRow(2, WaterCheckBox, "WaterCheckBox", "Water and parks", WATERBitmap1, "WATERBitmap1", WATERBitmap2, "WATERBitmap2");
    layerRow(3, TopoCheckBox, "TopoCheckBox", "Contours", TOPOBitmap1, "TOPOBitmap1", TOPOBitmap2, "TOPOBitmap2");
    RoadCheckBox->setEnabled(false);
    layers->setRowStretch(4, 1);

    auto *device = new QVBoxLayout(tsOnDevice);
    device->setContentsMargins(0, 0, 0, 0);
    PageControl7 = named(new QTabWidget(tsOnDevice), "PageControl7");
    device->addWidget(PageControl7);
    tsDevMaps = tab(PageControl7, "tsDevMaps", "Maps");
    tsTargetDevSettings = tab(PageControl7, "tsTargetDevSettings", "Settings");
    buildDevicePanels(tsDevMaps);
    auto *devSettings = new QVBoxLayout(tsTargetDevSettings);
    PageControl4 = named(new QTabWidget(tsTargetDevSettings), "PageControl4");
    tsRoute = tab(PageControl4, "tsRoute", "Route");
    tsGuidance = tab(PageControl4, "tsGuidance", "Guidance");
    tsLogging = tab(PageControl4, "tsLogging", "Logging");
    tsGPS = tab(PageControl4, "tsGPS", "GPS");
    tsDisplay = tab(PageControl4, "tsDisplay", "Display");
    tsStartup = tab(PageControl4, "tsStartup", "Startup");
    Orb41 = named(new QWidget(tsGPS), "Orb41"); // the time-zone globe
    (new QVBoxLayout(tsGPS))->addWidget(Orb41);
    bUpdateDeviceSettings = named(new QPushButton(QStringLiteral("Update Device Settings"), tsTargetDevSettings), "bUpdateDeviceSettings");
    devSettings->addWidget(PageControl4, 1);
    devSettings->addWidget(bUpdateDeviceSettings);
}

void TfrmMapDownloader::buildDevicePanels(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto medium = [&](QFrame *&frame, const char *name, QFrame *&caption, const char *captionName, QLabel *&space,
                      const char *spaceName, QLabel *&target, const char *targetName, const char *targetCaption,
                      QListWidget *&list, const char *listName, int tag) {
        frame = panel(page, name);
        auto *v = new QVBoxLayout(frame);
        v->setContentsMargins(2, 2, 2, 2);
        caption = panel(frame, captionName);
        caption->setStyleSheet(QStringLiteral("QFrame#%1 { background: #2222AA; } QLabel { color: white; }").arg(QString::fromLatin1(captionName)));
        auto *h = new QHBoxLayout(caption);
        h->setContentsMargins(4, 2, 4, 2);
        target = label(caption, targetName, targetCaption);
        space = label(caption, spaceName, "");
        h->addWidget(target);
        h->addStretch();
        h->addWidget(space);
        list = named(new QListWidget(frame), listName);
        list->setProperty("Tag", tag);
        v->addWidget(caption);
        v->addWidget(list, 1);
        layout->addWidget(frame, 1);
    };
    medium(Panel4, "Panel4", Panel9, "Panel9", lblWYV4100MemorySpace, "lblWYV4100MemorySpace", lblWYV4100Target,
           "lblWYV4100Target", "Wyv Main Memory", lbMainMemory, "lbMainMemory", 1);
    medium(Panel8, "Panel8", Panel6, "Panel6", lblWYV4100SDMemorySpace, "lblWYV4100SDMemorySpace", lblWYV4100SD,
           "lblWYV4100SD", "Wyv SD Card", lbInternalSD, "lbInternalSD", 2);
    medium(Panel7, "Panel7", Panel5, "Panel5", lblPCSDMemorySpace, "lblPCSDMemorySpace", lblPCSDTarget,
           "lblPCSDTarget", "PC SD Card", lbPCRM, "lbPCRM", 3);
    cmbIntSDType = named(new QComboBox(Panel6), "cmbIntSDType");
    qobject_cast<QHBoxLayout *>(Panel6->layout())->insertWidget(1, cmbIntSDType);
    cmbRMType = named(new QComboBox(Panel5), "cmbRMType");
    qobject_cast<QHBoxLayout *>(Panel5->layout())->insertWidget(1, cmbRMType);
    reOnDeviceHelp = named(new QTextEdit(page), "reOnDeviceHelp");
    reOnDeviceHelp->setReadOnly(true);
    reOnDeviceHelp->setMaximumHeight(70);
    reOnDeviceHelp->setPlainText(QStringLiteral("The maps installed on your Wyv and its memory cards."));
    layout->addWidget(reOnDeviceHelp);
}

void TfrmMapDownloader::buildBottomArea()
{
    Panel2 = named(new QWidget, "Panel2");
    Panel2->setFixedHeight(86);
    auto *layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    Panel10 = named(new QWidget(Panel2), "Panel10"); // the colour legend
    Panel10->setFixedWidth(266);
    Panel12 = named(new QWidget(Panel2), "Panel12");
    auto *help = new QHBoxLayout(Panel12);
    help->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = named(new QTextEdit(Panel12), "WebBrowser1");
    WebBrowser1->setReadOnly(true);
    ActiveHelpMemo = named(new QPlainTextEdit(Panel12), "ActiveHelpMemo");
    ActiveHelpMemo->setReadOnly(true);
    help->addWidget(WebBrowser1, 1);
    help->addWidget(ActiveHelpMemo, 1);
    layout->addWidget(Panel10);
    layout->addWidget(Panel12, 1);
}

void TfrmMapDownloader::buildMainArea()
{
    Panel3 = named(new QWidget, "Panel3");
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = named(new QToolBar(Panel3), "ToolBar1");
    imgConnected = label(ToolBar1, "imgConnected", "");
    imgConnected->setPixmap(QIcon::fromTheme(QStringLiteral("network-wired")).pixmap(16, 16));
    imgDisconnected = label(ToolBar1, "imgDisconnected", "");
    imgDisconnected->setPixmap(QIcon::fromTheme(QStringLiteral("network-offline")).pixmap(16, 16));
    imgConnected->setVisible(false);
    ToolBar1->addWidget(imgConnected);
    ToolBar1->addWidget(imgDisconnected);
    for (auto [name, caption] : {std::pair{"btnZoomIn", "+"}, {"btnZoomOut", "-"}, {"btnAutoRotate", "Rotate"}}) {
        auto *b = named(new QToolButton(ToolBar1), name);
        b->setText(QString::fromLatin1(caption));
        ToolBar1->addWidget(b);
    }
    btnAutoRotate = ToolBar1->findChild<QToolButton *>(QStringLiteral("btnAutoRotate"));
    btnAutoRotate->setCheckable(true);
    BetaServer = label(ToolBar1, "BetaServer", "Beta server");
    ToolBar1->addWidget(BetaServer);
    lblNoCD = label(Panel3, "lblNoCD", "Please Insert a CD ");
    lblNoCD->setAlignment(Qt::AlignCenter);
    MapZoneImage = label(Panel3, "MapZoneImage", "");
    MapZoneImage->setVisible(false);
    MapZoneImage->setFixedSize(400, 300);
    ScrollBox1 = named(new QScrollArea(Panel3), "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    Globe = named(new QWidget, "Globe"); // the globe component takes this place
    Globe->setAutoFillBackground(true);
    QPalette pal = Globe->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0x40));
    Globe->setPalette(pal);
    ScrollBox1->setWidget(Globe);
    for (const char *hidden : {"WheelMemo", "LayerList", "ShapeFileList", "DisplayedLoadedDCAs", "LoadedDCAs"}) {
        auto *list = named(new QListWidget(Panel3), hidden);
        list->setVisible(false);
    }
    layout->addWidget(ToolBar1);
    layout->addWidget(lblNoCD);
    layout->addWidget(MapZoneImage);
    layout->addWidget(ScrollBox1, 1);
}

void TfrmMapDownloader::buildMessagePages()
{
    PageControl1 = named(new QTabWidget(Panel3), "PageControl1");
    PageControl1->tabBar()->setVisible(false);
    PageControl1->setVisible(false);
    struct TClick {
        const char *name, *caption;
    };
    struct TPage {
        const char *page, *panelName, *captionName, *caption, *comment;
        std::vector<TClick> clicks;
    };
    const TPage pages[] = {
        {"MCDR", "Panel56", "lblMCDR", "Insert map CD", "lblMCDRComment", {{"lblMCDRNext", "Next >"}, {"lblMCDRCancel", "Cancel"}}},
        {"PFSD", "Panel26", "Label8", "Erase Memory Card", nullptr, {{"lblFormatSD", "Erase"}, {"lblNoDontFormat", "No Abort"}}},
        {"NES", "PanelFreeSpace", "Label17", "Not enough space", nullptr, {{"EraseSpeechFiles", "Remove"}, {"AbortFreeSpace", "No Abort"}}},
        {"SL", "Panel23", "Label10", "Select Languages", nullptr, {{"lblSelLang", "Update"}, {"lblSelLangCancel", "Cancel"}}},
        {"DLGPS", "Panel20", "lblDnldGPSLog", "Download GPS log files", nullptr,
         {{"lblDelLog", "Delete GPS Log"}, {"lblDnldLog", "Download GPS Log"}, {"lblDLGPSCancel", "Cancel"}}},
        {"DND", "Panel60", "lblDND", "Connect Wyv to PC", nullptr, {{"lblDNDCancel", "Cancel"}}},
        {"DLBMP", "Panel65", "lblDLBMP", "Download Bitmaps", nullptr,
         {{"lblDelBMP", "Delete Bitmap"}, {"lblDnldBMP", "Download Bitmap"}, {"lblBMPDnldClose", "Cancel"}}},
        {"NoConn", "Panel59", "lblNoConnCaption", "Unable to connect to device", nullptr, {{"lblNoConnNext", "Next >"}, {"lblNoConnCancel", "Cancel"}}},
        {"TRPRuns", "Panel69", "lblTRPRunsCaption", "Trailon running", nullptr, {{"lblTRPRunsNext", "Next >"}, {"lblTRPRunsCancel", "Cancel"}}},
        {"PPCND", "Panel72", "lblPPCNDCaption", "Connect Pocket PC to PC", nullptr, {{"lblPPCNDNext", "Next >"}, {"lblPPCNDCancel", "Cancel"}}},
        {"TRPNI", "Panel75", "lblTRPNICaption", "Trailon Not Installed", "lblTRPNIComment", {{"lblTRPNIYes", "Yes"}, {"lblTRPNINo", "No"}}},
        {"InDelMode", "Panel94", "lblIDMCaption", "Cannot select Map", "lblIDMComment", {{"lblIDMOK", "OK"}}},
        {"DELQ", "Panel100", "DELQCaption", "", "DELQComment", {{"DELQYes", "Yes"}, {"DELQNo", "No"}}},
        {"UA", "Panel103", "UACaption", "", "UAComment", {{"UAYes", "Yes"}, {"UANo", "No"}}},
        {"DNLD", "ProgressGroupBox1", "Label2", "Downloading Maps", nullptr, {{"lblCancel", "Cancel"}}},
        {"PleaseWait", "Panel119", "lblPleaseWait", "Please wait", nullptr, {}},
    };
    for (const TPage &p : pages) {
        auto *page = named(new QWidget, p.page);
        PageControl1->addTab(page, QString::fromLatin1(p.page));
        QFrame *frame = panel(page, p.panelName);
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #636363; }").arg(QString::fromLatin1(p.panelName)));
        auto *v = new QVBoxLayout(frame);
        v->setContentsMargins(0, 0, 0, 6);
        QLabel *caption = label(frame, p.captionName, p.caption);
        caption->setStyleSheet(QStringLiteral("background: #2222AA; color: white; font-weight: bold; padding: 4px;"));
        v->addWidget(caption);
        if (p.comment) {
            QLabel *comment = label(frame, p.comment, "");
            comment->setWordWrap(true);
            comment->setMargin(6);
            v->addWidget(comment);
        }
        const QString name = QString::fromLatin1(p.page);
        if (name == QLatin1String("NES"))
            v->addWidget(named(new QListWidget(frame), "WyvSpeechFiles"));
        if (name == QLatin1String("SL")) {
            v->addWidget(named(new QListWidget(frame), "SoundFileListView"));
            v->addWidget(named(new QProgressBar(frame), "LanguageProgress"));
        }
        if (name == QLatin1String("DLGPS")) {
            v->addWidget(named(new QListWidget(frame), "GPSLogList"));
            v->addWidget(label(frame, "lblDirListStatus", ""));
        }
        if (name == QLatin1String("DLBMP"))
            v->addWidget(named(new QListWidget(frame), "BMPList"));
        if (name == QLatin1String("DNLD")) {
            v->addWidget(named(new QProgressBar(frame), "TotalProgress"));
            v->addWidget(named(new QProgressBar(frame), "FileProgress"));
        }
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (const TClick &c : p.clicks) {
            auto *click = named(new TClickLabel(QString::fromLatin1(c.caption), frame), c.name);
            click->setMargin(4);
            // the normal look of a label button, drawn by the style sheet together with its border
            click->setStyleSheet(QStringLiteral("border: 1px solid #636363; background: #C0C0C0; color: #636363;"));
            row->addWidget(click);
        }
        if (name == QLatin1String("DNLD"))
            named(new TShape(frame), "shpCancel")->setVisible(false);
        v->addLayout(row);
        frame->setMinimumWidth(300);
    }
    PageControl1->resize(2, 2);
}

QAction *TfrmMapDownloader::MenuItem(const QString &name) const { return findChild<QAction *>(name); }

bool TfrmMapDownloader::ComponentShown(const QString &name) const
{
    if (QAction *a = MenuItem(name))
        return a->isVisible();
    if (auto *w = findChild<QWidget *>(name))
        return !w->isHidden();
    return false;
}

void TfrmMapDownloader::setShown(const QString &name, bool shown)
{
    if (QAction *a = MenuItem(name))
        a->setVisible(shown);
    else if (auto *w = findChild<QWidget *>(name))
        w->setVisible(shown);
}

QString TfrmMapDownloader::settingsFile() const { return HostPath(ProgramFolder + QStringLiteral("Settings.ini")); }

QString TfrmMapDownloader::presentersFile() const { return HostPath(ProgramFolder + QStringLiteral("Presenters.ini")); }

void TfrmMapDownloader::FormCreate(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormCreate"));
    ProgramFolder = startup.ProgramFolder;
    TempFolderPath = QDir::tempPath() + QLatin1Char('/');
    TempFolder3Path = TempFolderPath;
    InstallPathProblem = false;
    LoadingForm = std::make_unique<TfrmLoading>();
    const QStringList &args = startup.Arguments;
    LanguageCode = args.isEmpty() ? QString() : args[0].toUpper();

    const QString docs = HostPath(ProgramFolder + QStringLiteral("docs"));
    setShown(QStringLiteral("mReadQuickStartGuide"), fileMatches(docs, QStringLiteral("QuickStartGuide*.pdf")));
    setShown(QStringLiteral("mReadUserManual"), fileMatches(docs, QStringLiteral("UserManual*.pdf")));
    setShown(QStringLiteral("mToolTests"), QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("tests.exe"))));
    setShown(QStringLiteral("mRecoverLostMemory"), QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("Cleaner.exe"))));
    const bool debug = QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("debug.txt")));
    setShown(QStringLiteral("mDebug"), debug);
    if (debug) {
        TraceTiming = std::make_unique<TTraceTiming>();
        SetTraceTiming(TraceTiming.get());
    }
    ProductCode = args.size() < 2 ? QStringLiteral("WYV") : args[1].toUpper();
    HelpFile = ProgramFolder + QStringLiteral("\\docs\\USING THE KORVEX PLOTVANE.chm");

    RefreshOnConnect = true;
    FirstDetection = true;
    QueuedCardEvent = QueuedCDEvent = 0;
    QueuedCardDrive = QueuedCDDrive = QLatin1Char('C');
    MapCDPresent = false;

    InitProductIdentity(ProductCode);
    ReadSetupINI();

    PageControl2->setTabVisible(PageControl2->indexOf(tsOnDevice), false);
    PageControl7->setTabVisible(PageControl7->indexOf(tsTargetDevSettings), false);
    const QString temp = QDir::tempPath();
    VersionFilePath = (temp.isEmpty() ? QStringLiteral("c:\\") : temp + QLatin1Char('/')) + QStringLiteral("VersionFile.ini");

    for (const char *enabled : {"mAddWYV", "pAddWYV", "sbAddWYV", "mAddSD", "pAddSD", "sbAddSD", "mAddPCSD", "sbAddPCSD",
                                "pAddPCSD", "mChangeLanguages", "mAbout", "mFindCity", "pFindCity", "mRefresh", "pRefresh"}) {
        if (QAction *a = MenuItem(QString::fromLatin1(enabled)))
            a->setEnabled(true);
        else if (auto *w = findChild<QWidget *>(QString::fromLatin1(enabled)))
            w->setEnabled(true);
    }
    for (const char *disabled : {"mDelete", "pDelete", "mBaseMaps", "pBaseMaps"})
        MenuItem(QString::fromLatin1(disabled))->setEnabled(false);

    CaptureFileList.clear();
    GPSLogFileList.clear();
    NavRAPIImpl = TNavRAPIManager::GetInstance();
    InitApp(this, args.size() >= 2 ? ProductCode : QString());
}

void TfrmMapDownloader::InitApp(QObject *, const QString &productCode)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".InitApp"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RemovableDrive = TIniFile(presentersFile()).ReadString(QStringLiteral("Drive"), QStringLiteral("Removeable"), QString());
        InitProductIdentity(productCode);
        TNavRAPIManager::CreateInstance();
        TNavRAPIManager::SetSessionParameters(QStringLiteral("Trailon Desktop"), QStringLiteral("ostrabel.dll"), 2000, 0, 0,
                                              QStringLiteral("c:\\debugTRD.txt"), false);
        DetectTick = 4;
        DeviceConnected = false;
        DeviceCardAvailable = false;
        PCCardFreeMB = -1;
        SelectedCardIndex = -1;
        SelectedZoneName.clear();
        LastClientWidth = -1;
        RefreshInProgress = false;

        const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
        const QString section = QStringLiteral("TMapRemoveProgressAction"), ident = QStringLiteral("ProgressDialog");
        const QStringList media = {tm.TransformSingleString(section, ident, QStringLiteral("DestNameWyv4100SD"), QStringLiteral("Wyv SD")),
                                   tm.TransformSingleString(section, ident, QStringLiteral("DestNameWyv4100"), QStringLiteral("Wyv Main Memory")),
                                   tm.TransformSingleString(section, ident, QStringLiteral("DestNamePCSD"), QStringLiteral("PC SD"))};
        for (const char *file : {"curmaps.ini", "DCA.ini"})
            for (const QString &medium : media)
                QFile::remove(TempFolder3Path + medium + QString::fromLatin1(file));

        DeviceBinFolder = GetProductType() == 6 ? QStringLiteral("RDQBin") : QStringLiteral("WyvBin");
        applyProductSwitch(GetProductType());

        SpeechFileList.clear();
        MenuItem(QStringLiteral("mShowWorkArea"))->setChecked(true);
        MapZoneImage->setVisible(false);
        ZoneMapMode = false;
        Panel1->setVisible(true);
        Globe->setVisible(true);
        ScrollBox1->setVisible(true);
        ToolBar1->setVisible(true);
    } catch (const Exception &e) {
        QApplication::restoreOverrideCursor();
        RecoverFromException(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmMapDownloader::applyProductSwitch(uint8_t type)
{
    if (type < 1 || type > 6)
        return; // unknown product: nothing changes
    // per product 1..6: '1' shown, '0' hidden, '-' as it is
    struct TRow {
        const char *states;
        std::vector<const char *> names;
    };
    const TRow rows[] = {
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
    for (const TRow &row : rows) {
        const char state = row.states[type - 1];
        if (state == '-')
            continue;
        for (const char *name : row.names)
            setShown(QString::fromLatin1(name), state == '1');
    }
    if (type == 2) {
        // the two card panels collapse to nothing
        Panel8->setFixedHeight(1);
        Panel7->setFixedHeight(1);
        Panel4->setMinimumSize(0, 0);
        Panel4->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (type == 6) {
        // single entries take the place of their one-item sub-menus
        auto flatten = [this](const char *itemName, const char *subName) {
            QAction *item = MenuItem(QString::fromLatin1(itemName));
            QAction *subAction = MenuItem(QString::fromLatin1(subName));
            if (!item || !subAction || !subAction->menu())
                return;
            QMenu *sub = subAction->menu();
            const QList<QObject *> holders = subAction->associatedObjects();
            for (QObject *o : holders) {
                if (auto *parentMenu = qobject_cast<QMenu *>(o); parentMenu && parentMenu != sub) {
                    sub->removeAction(item);
                    item->setParent(parentMenu); // it outlives the sub-menu it came from
                    parentMenu->insertAction(subAction, item);
                    parentMenu->removeAction(subAction);
                }
            }
            sub->deleteLater();
        };
        flatten("pAddWYV", "pAddTo");
        flatten("mAddWYV", "mAddto");
        flatten("mCheckForUpdatesOnTheWeb", "mUpdateSoftware");
        flatten("mGet_NMEA_LogFileFromDevice", "mNMEA_LogFiles");
        sbAddWYV->move(sbAddWYV->x(), 27);
    }
}

void TfrmMapDownloader::ReadSetupINI()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".ReadSetupINI"));
    const TSetupValues v = ReadSetupValues(settingsFile(), GetProductType());
    if (GetProductType() != 0) {
        UpdatesURL = v.UpdatesURL;
        if (GetProductType() == 6)
            SupportURL = v.SupportURL;
    }
    LastSD = v.LastSD;
    PageControl1->move(v.PCLeft, v.PCTop);
    POICheckBox->setChecked(v.LayerPOI);
    RoadCheckBox->setChecked(v.LayerRoad);
    WaterCheckBox->setChecked(v.LayerWater);
    TopoCheckBox->setChecked(v.LayerTopo);
    MenuItem(QStringLiteral("mShowAreaName"))->setChecked(v.ShowName);
    MenuItem(QStringLiteral("mShowLatitudeandLongitude"))->setChecked(v.ShowLatLon);
    MenuItem(QStringLiteral("mShowDataLocation"))->setChecked(v.ShowDataLoc);
    MenuItem(QStringLiteral("mShowTechnicalInfo"))->setChecked(v.ShowTechInfo);
    MenuItem(QStringLiteral("mShowGMTOffset"))->setChecked(v.ShowGMTOffset);
    MenuItem(QStringLiteral("mMercatorPrj"))->setChecked(v.Mercator);
    MenuItem(QStringLiteral("mShowDayNight"))->setChecked(v.DayNight);
    MenuItem(QStringLiteral("mShowTransparent"))->setChecked(v.Transparent);
}

void TfrmMapDownloader::WriteSetupINI()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".WriteSetupINI"));
    if (RefreshOnConnect)
        return;
    TSetupValues v;
    v.LastSD = LastSD;
    v.PCTop = PageControl1->y();
    v.PCLeft = PageControl1->x();
    v.LayerPOI = POICheckBox->isChecked();
    v.LayerRoad = RoadCheckBox->isChecked();
    v.LayerWater = WaterCheckBox->isChecked();
    v.LayerTopo = TopoCheckBox->isChecked();
    v.ShowName = MenuItem(QStringLiteral("mShowAreaName"))->isChecked();
    v.ShowLatLon = MenuItem(QStringLiteral("mShowLatitudeandLongitude"))->isChecked();
    v.ShowDataLoc = MenuItem(QStringLiteral("mShowDataLocation"))->isChecked();
    v.ShowTechInfo = MenuItem(QStringLiteral("mShowTechnicalInfo"))->isChecked();
    v.ShowGMTOffset = MenuItem(QStringLiteral("mShowGMTOffset"))->isChecked();
    v.Mercator = MenuItem(QStringLiteral("mMercatorPrj"))->isChecked();
    v.DayNight = MenuItem(QStringLiteral("mShowDayNight"))->isChecked();
    v.Transparent = MenuItem(QStringLiteral("mShowTransparent"))->isChecked();
    if (!WriteSetupValues(settingsFile(), v))
        throw Exception(QStringLiteral("Cannot write ") + settingsFile());
}

void TfrmMapDownloader::FormShow(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormShow"));
    MenuItem(QStringLiteral("mBMPFiles"))->setEnabled(true);
    MenuItem(QStringLiteral("mNMEA_LogFiles"))->setEnabled(true);
    ReadSetupINI();
    const TIniFile presenters(presentersFile());
    const QString g = QStringLiteral("Globe");
    GlobeView.Scale = presenters.ReadFloat(g, QStringLiteral("Scale"), 1e-06);
    if (MenuItem(QStringLiteral("mMercatorPrj"))->isChecked()) {
        GlobeView.CLat = presenters.ReadFloat(g, QStringLiteral("CLat"), 0.0);
        GlobeView.CLon = presenters.ReadFloat(g, QStringLiteral("CLon"), 0.0);
    } else {
        GlobeView.XRot = presenters.ReadFloat(g, QStringLiteral("XRot"), 56.0);
        GlobeView.YRot = presenters.ReadFloat(g, QStringLiteral("YRot"), -50.0);
    }
    PageControl1->tabBar()->setVisible(false);
    BetaServer->setVisible(QFileInfo::exists(QStringLiteral("Korvex.beta")));
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCMaps);
    PageControl7->setCurrentWidget(tsDevMaps);
    PageControl4->setCurrentWidget(tsGPS);
    PageControl6->setCurrentWidget(tsSettingsColors);
    PageControl6->setTabVisible(PageControl6->indexOf(tsGPSComms), false);
    ResizeScreen();
    timConnected->start();
}

void TfrmMapDownloader::ResizeScreen()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".ResizeScreen"));
    try {
        QPushButton *reference = !sbAddPCSD->isHidden() ? sbAddPCSD : sbAddWYV;
        const int neededHeight = std::max(reference->y() + reference->height() + 67, MapZoneImage->height());
        const int neededWidth = std::max(sbAddWYV->width() + 17, Panel1->width());
        const QSize client = centralWidget()->size();
        if (LastClientWidth == -1
            || (client.width() < neededWidth + MapZoneImage->width() && client.height() < neededHeight + Panel2->height())) {
            const QSize target(neededWidth + MapZoneImage->width(), neededHeight + Panel2->height() + menuBar()->sizeHint().height());
            resize(target.expandedTo(minimumSizeHint()));
            LastClientWidth = centralWidget()->width();
        }
    } catch (const Exception &e) {
        RecoverFromException(e);
    }
}

void TfrmMapDownloader::FormActivate(QObject *) {}

void TfrmMapDownloader::FormClose(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormClose"));
    RefreshOnConnect = false;
    WriteSetupINI();
    TIniFile presenters(presentersFile());
    const QString g = QStringLiteral("Globe");
    presenters.WriteFloat(g, QStringLiteral("Scale"), GlobeView.Scale);
    presenters.WriteFloat(g, QStringLiteral("XRot"), GlobeView.XRot);
    presenters.WriteFloat(g, QStringLiteral("YRot"), GlobeView.YRot);
    presenters.WriteFloat(g, QStringLiteral("CLat"), GlobeView.CLat);
    presenters.WriteFloat(g, QStringLiteral("CLon"), GlobeView.CLon);
    if (!presenters.UpdateFile())
        throw Exception(QStringLiteral("Cannot write ") + presentersFile());
}

void TfrmMapDownloader::FormDestroy(QObject *)
{
    LoadingForm.reset();
    if (TraceTiming) {
        SetTraceTiming(nullptr);
        TraceTiming.reset();
    }
}

void TfrmMapDownloader::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce) {
        shownOnce = true;
        FormShow(this);
    }
}

void TfrmMapDownloader::closeEvent(QCloseEvent *event)
{
    if (!closed) {
        closed = true;
        FormClose(this);
    }
    event->accept();
}

void TfrmMapDownloader::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate(this);
}

void TfrmMapDownloader::showPage(QWidget *page, QWidget *panelWidget, bool reposition)
{
    PageControl1->setCurrentWidget(page);
    panelWidget->adjustSize();
    const QSize size = panelWidget->sizeHint().expandedTo(panelWidget->minimumSize());
    panelWidget->resize(size);
    page->resize(size);
    PageControl1->resize(size + QSize(10, 10));
    PageControl1->setVisible(true);
    PageControl1->raise();
    panelWidget->setVisible(true);
    if (reposition) {
        // kept inside the main area, where the user last left it
        const QRect area = Panel3->rect();
        const int x = std::clamp(PageControl1->x(), 0, std::max(0, area.width() - PageControl1->width()));
        const int y = std::clamp(PageControl1->y(), 0, std::max(0, area.height() - PageControl1->height()));
        PageControl1->move(x, y);
    }
}

#define KX_PAGE(Show, Page, Panel)                                                    \
    void TfrmMapDownloader::Show()                                                     \
    {                                                                                  \
        showPage(PageControl1->findChild<QWidget *>(QStringLiteral(Page)),             \
                 PageControl1->findChild<QWidget *>(QStringLiteral(Panel)));           \
    }
KX_PAGE(ShowPFSDPage, "PFSD", "Panel26")
KX_PAGE(ShowNESPage, "NES", "PanelFreeSpace")
KX_PAGE(ShowSLPage, "SL", "Panel23")
KX_PAGE(ShowDLGPSPage, "DLGPS", "Panel20")
KX_PAGE(ShowDNDPage, "DND", "Panel60")
KX_PAGE(ShowDLBMPPage, "DLBMP", "Panel65")
KX_PAGE(ShowNoConnPage, "NoConn", "Panel59")
KX_PAGE(ShowTRPRunsPage, "TRPRuns", "Panel69")
KX_PAGE(ShowTRPNIPage, "TRPNI", "Panel75")
KX_PAGE(ShowInDelModePage, "InDelMode", "Panel94")
KX_PAGE(ShowDELQPage, "DELQ", "Panel100")
KX_PAGE(ShowUAPage, "UA", "Panel103")
#undef KX_PAGE

void TfrmMapDownloader::ShowPPCNDPage()
{
    timConnected->stop();
    showPage(PageControl1->findChild<QWidget *>(QStringLiteral("PPCND")), PageControl1->findChild<QWidget *>(QStringLiteral("Panel72")));
}

void TfrmMapDownloader::ShowDNLDPage()
{
    QWidget *panelWidget = PageControl1->findChild<QWidget *>(QStringLiteral("ProgressGroupBox1"));
    showPage(PageControl1->findChild<QWidget *>(QStringLiteral("DNLD")), panelWidget);
    auto *total = panelWidget->findChild<QProgressBar *>(QStringLiteral("TotalProgress"));
    auto *fileProgress = panelWidget->findChild<QProgressBar *>(QStringLiteral("FileProgress"));
    fileProgress->setFixedHeight(total->height());
    ActiveHelpMemo->clear();
}

void TfrmMapDownloader::ShowPleaseWaitPage()
{
    showPage(PageControl1->findChild<QWidget *>(QStringLiteral("PleaseWait")),
             PageControl1->findChild<QWidget *>(QStringLiteral("Panel119")), false);
}

void TfrmMapDownloader::HidePageControl()
{
    PageControl1->resize(2, 2);
    PageControl1->setVisible(false);
}

void TfrmMapDownloader::ShowSettingsColorsTab()
{
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCSettings);
    PageControl6->setCurrentWidget(tsSettingsColors);
    Globe->setEnabled(true);
}

void TfrmMapDownloader::ShowLayersTab()
{
    const std::pair<QCheckBox *, std::pair<QLabel *, QLabel *>> pairs[] = {
        {POICheckBox, {POIbitmap1, POIbitmap2}},
        {RoadCheckBox, {ROADBitmap1, ROADBitmap2}},
        {WaterCheckBox, {WATERBitmap1, WATERBitmap2}},
        {TopoCheckBox, {TOPOBitmap1, TOPOBitmap2}},
    };
    for (const auto &[box, pictures] : pairs) {
        pictures.first->setVisible(box->isChecked());
        pictures.second->setVisible(box->isChecked());
    }
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCSettings);
    PageControl6->setCurrentWidget(tsSettingsLayers);
}

int TfrmMapDownloader::ShowCustomDlg(const QString &text, const QString &caption, const QString &, const QString &buttonText,
                                     int kind)
{
    // released in every case; its result is read before
    std::unique_ptr<TfrmCustomDialog> dialog(new TfrmCustomDialog(this));
    dialog->DialogCaption = caption;
    dialog->DialogText = text;
    dialog->ButtonCaption = buttonText;
    dialog->DialogKind = kind;
    return dialog->exec();
}

bool TfrmMapDownloader::ShowMessageBox(const QString &text, QMessageBox::StandardButtons buttons)
{
    std::unique_ptr<QMessageBox> box(new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, buttons, this,
                                                     Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint));
    bool answer = false;
    try {
        QString translated;
        if (GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("MsgBoxCaption"), QString(), QString(), translated))
            box->setWindowTitle(translated);
        box->setStyleSheet(QStringLiteral("QMessageBox { background: white; }"));
        const QList<QAbstractButton *> list = box->buttons();
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            const QMessageBox::StandardButton which = box->standardButton(list[i]);
            QString kindName;
            switch (which) {
            case QMessageBox::Ok: kindName = QStringLiteral("OK"); break;
            case QMessageBox::Cancel: kindName = QStringLiteral("Cancel"); break;
            case QMessageBox::Yes: kindName = QStringLiteral("Yes"); break;
            case QMessageBox::No: kindName = QStringLiteral("No"); break;
            case QMessageBox::Abort: kindName = QStringLiteral("Abort"); break;
            case QMessageBox::Retry: kindName = QStringLiteral("Retry"); break;
            case QMessageBox::Ignore: kindName = QStringLiteral("Ignore"); break;
            default: kindName = QStringLiteral("Help"); break;
            }
            list[i]->setObjectName(kindName);
            if (GetTranslatedString(QStringLiteral("Messages"), kindName + QStringLiteral("Caption"), QString(), QString(), translated))
                list[i]->setText(translated);
        }
        const int result = box->exec();
        answer = result == QMessageBox::Ok || result == QMessageBox::Yes;
    } catch (const Exception &) {
        answer = false;
    }
    box.reset();
    QApplication::processEvents();
    return answer;
}

bool TfrmMapDownloader::GetTranslatedString(const QString &section, const QString &identifier, const QString &key,
                                            const QString &def, QString &text) const
{
    text = QStringLiteral("NOT AVAILABLE");
    if (section.isEmpty() || identifier.isEmpty())
        return false;
    const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
    if (key.isEmpty())
        return tm.TransformCaption(section, identifier, text);
    text = tm.TransformSingleString(section, identifier, key, def);
    return true;
}

void TfrmMapDownloader::RecoverFromException(const std::exception &e)
{
    try {
        ShowExceptionDialog(e);
    } catch (...) {
        // the report itself failing must not take the window down
    }
}
