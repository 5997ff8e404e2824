// The main window's life cycle: creation, the product-dependent set-up, showing,
// Settings.ini and the saved globe view, closing.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Commons.h"
#include "Orb4.h"
#include "OrbSysUtils.h"
#include "platform.h"
#include "uBackup.h"
#include "uComPorts.h"
#include "uDeviceComm.h"
#include "uExceptions.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "uShowMessage.h"
#include "ufrmLoading.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the main window, fills it from the settings files and saves it again at closing. The
// constructor creates the widgets, connects the commands, translates the texts and then runs
// FormCreate, which ends with InitApp for the product-dependent part. The first show event runs
// FormShow, which restores the choices and the globe view and starts the connection timer; the
// first close event runs FormClose, which writes both back. RefreshOnConnect, set early in
// FormCreate, holds back the writing of Settings.ini and the refresh after a language change,
// while shownOnce tells whether the globe has a view worth reading back.
TfrmMapDownloader *frmMapDownloader = nullptr;

// Qt keeps override cursors on a stack, so these objects may be nested. The destructor takes off
// one entry on each way out of the scope, exceptions included.
TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

namespace {

// Whether a file matching a wildcard exists in a folder, its name compared without regard to case.
bool fileMatches(const QString &folder, const QString &pattern)
{
    return !QDir(folder).entryList({pattern}, QDir::Files).isEmpty();
}

// Actions and widgets share no base class with setVisible, so each kind is cast for separately. An
// object that is neither is passed over.
void setShown(QObject *component, bool shown)
{
    if (auto *a = qobject_cast<QAction *>(component))
        a->setVisible(shown);
    else if (auto *w = qobject_cast<QWidget *>(component))
        w->setVisible(shown);
}

} // namespace

TfrmMapDownloader::TfrmMapDownloader(const TStartup &s, QWidget *parent) : QMainWindow(parent), startup(s)
{
    setObjectName(QStringLiteral("frmMapDownloader"));
    setWindowTitle(QStringLiteral("Wyv Desktop"));
    // Set before any part is built, so code called from here on can already reach the window
    // through the global pointer.
    frmMapDownloader = this;

    // The timers are created stopped and belong to the window, which deletes them. The object name
    // lets findChild reach them.
    auto timer = [this](const char *name, int interval) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        return t;
    };
    timConnected = timer("timConnected", 2000);
    tInstallingAcrobat = timer("tInstallingAcrobat", 5000);
    NMEAReadTimer = timer("NMEAReadTimer", 1000);
    BaudRateFindTimer = timer("BaudRateFindTimer", 1000);
    LabelButton1 = new TLabelButton(this);
    LabelButton1->setObjectName(QStringLiteral("LabelButton1"));
    PatchTasks = new TPatchTasks(this);
    PatchTasks->setObjectName(QStringLiteral("PatchTasks"));

    // The menus, panels and message pages have to exist before the connect calls below, because
    // those take the actions and widgets as senders.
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
    // the side panel's toggle: a narrow strip with its arrow picture
    Image3 = new QLabel(central);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setFixedWidth(18);
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setCursor(Qt::PointingHandCursor);
    top->addWidget(Image3);
    top->addWidget(Panel3, 1);
    outer->addLayout(top, 1);
    outer->addWidget(Panel2);
    setCentralWidget(central);
    buildMessagePages();

    connectCommands();
    connectDeviceEvents();
    connectAddCommands();

    // the form is loaded: translate it, then create
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
    // what FormCreate raises reaches the framework's plain error box (a silent abort shows
    // nothing) and the window is created all the same
    try {
        FormCreate(this);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

TfrmMapDownloader::~TfrmMapDownloader()
{
    FormDestroy(this);
    // Cleared only while it still points here: the constructor of a second window would have
    // replaced it, and that window must stay reachable.
    if (frmMapDownloader == this)
        frmMapDownloader = nullptr;
}

void TfrmMapDownloader::connectCommands()
{
    // The commands whose work is done by what exists today; the others are connected by the
    // features that do their work.
    connectColourCommands();
    connect(mSelectLayers, &QAction::triggered, this, &TfrmMapDownloader::ShowLayersTab);
    buildDeviceMaintenance();
    buildUpdateCommands();
    // newBackup = newBackup: clang 14 (the fuzz build) cannot capture a structured binding itself.
    for (auto [item, newBackup] : {std::pair{mBackup, true}, std::pair{mRestore, false}})
        connect(item, &QAction::triggered, this,
                [this, newBackup = newBackup] { recovering([&] { ShowBackupForm(this, newBackup, ProgramFolder, UserFolder); }); });
    for (QAction *refresh : {mRefresh, pRefresh})
        connect(refresh, &QAction::triggered, this, [this] { RefreshMem(); });
    // a changed choice is kept at once (while no detection is pending)
    for (QAction *choice : {mShowAreaName, mShowLatitudeandLongitude, mShowDataLocation, mShowTechnicalInfo, mShowGMTOffset,
                            mShowDayNight, mShowTransparent})
        connect(choice, &QAction::triggered, this, [this] { viewChoiceChanged(); });
    connectGlobeCommands();
    connectMapLayerCommands();
}

// The order matters: the globe's position is read while the old projection is still in force, then
// the choices change, then the view is put back for the new projection. Before the first showing
// there is no view to carry over. WriteSetupINI comes last and does nothing while RefreshOnConnect
// is set.
void TfrmMapDownloader::viewChoiceChanged()
{
    recovering([this] {
        if (shownOnce)
            takeGlobeView(); // the view of the projection being left
        applyViewChoices();
        if (shownOnce)
            applyGlobeView();
        WriteSetupINI();
    });
}

// Copies the state of the menu items and check boxes into the globe's settings and the zone map's
// flags, then redraws. The projection class, Limits and Mercator all follow the one Mercator item,
// so they cannot disagree after this call.
void TfrmMapDownloader::applyViewChoices()
{
    const bool mercator = mMercatorPrj->isChecked();
    GlobeSettings.ProjectionClass = mercator ? QStringLiteral("TMercatorPrj") : QStringLiteral("TSphericalPrj");
    GlobeSettings.Limits = mercator;
    GlobeSettings.Mercator = mercator;
    GlobeSettings.RotateWithLeftButton = true;
    GlobeSettings.DayNight = mShowDayNight->isChecked();
    GlobeSettings.TransparentOrb = mShowTransparent->isChecked();
    // The flags are filled by position: POI, road, water, topography. A reordering here has to
    // match the order of the members.
    ZoneMapFlags = {POICheckBox->isChecked(), RoadCheckBox->isChecked(), WaterCheckBox->isChecked(), TopoCheckBox->isChecked()};
    ++GlobeSettings.Redraws;
    Globe->Redraw();
}

// Searches the window's whole object tree by object name, so it finds only actions whose name was
// set; an unknown name gives null.
QAction *TfrmMapDownloader::MenuItem(const QString &name) const { return findChild<QAction *>(name); }

// An action is looked for before a widget, so it wins if both carry the name. An unknown name
// counts as not shown.
bool TfrmMapDownloader::ComponentShown(const QString &name) const
{
    if (QAction *a = MenuItem(name))
        return a->isVisible();
    // isHidden and not isVisible: a widget that was not hidden itself counts as shown even while
    // the window, or the tab page around it, is not on the screen.
    if (auto *w = findChild<QWidget *>(name))
        return !w->isHidden();
    return false;
}

bool TfrmMapDownloader::deviceTimerActive() const { return timConnected->isActive(); }

// The file name is appended with no separator between, so UserFolder has to end with one. The same
// holds for presentersFile.
QString TfrmMapDownloader::settingsFile() const { return HostPath(UserFolder + QStringLiteral("Settings.ini")); }

QString TfrmMapDownloader::presentersFile() const { return HostPath(UserFolder + QStringLiteral("Presenters.ini")); }

// Sets the start state in an order that later steps rely on: folders first, then language and
// product from the arguments, then the settings, and the device link before InitApp. The first
// argument is the language and the second the product, both upper-cased, so "deu" becomes "DEU".
void TfrmMapDownloader::FormCreate(QObject *sender)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormCreate"));
    ProgramFolder = startup.ProgramFolder;
    UserFolder = startup.UserFolder.isEmpty() ? ProgramFolder : startup.UserFolder;
    TempFolderPath = QDir::tempPath() + QLatin1Char('/');
    // a folder of the window's own: two programs (or tests) at once never read each other's
    // copy of a medium's curmaps.ini
    WorkFolder = std::make_unique<QTemporaryDir>(TempFolderPath + QStringLiteral("TrailonDesktop-XXXXXX"));
    // If the private folder could not be made, the shared temporary folder serves instead and the
    // separation from other instances is lost. The private folder is deleted together with
    // WorkFolder, so nothing in it outlives the window.
    TempFolder3Path = WorkFolder->isValid() ? WorkFolder->path() + QLatin1Char('/') : TempFolderPath;
    InstallPathProblem = false;
    LoadingForm = std::make_unique<TfrmLoading>();
    const QStringList &args = startup.Arguments;
    LanguageCode = args.isEmpty() ? QString() : args[0].toUpper();

    const QString docs = HostPath(ProgramFolder + QStringLiteral("docs"));
    mReadQuickStartGuide->setVisible(fileMatches(docs, QStringLiteral("QuickStartGuide*.pdf")));
    mReadUserManual->setVisible(fileMatches(docs, QStringLiteral("UserManual*.pdf")));
    mToolTests->setVisible(QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("tests.exe"))));
    mRecoverLostMemory->setVisible(QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("Cleaner.exe"))));
    // The mere presence of debug.txt shows the debug menu and switches on trace timing; its
    // content is not read here. FormDestroy unhooks the timing object again.
    const bool debug = QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("debug.txt")));
    mDebug->setVisible(debug);
    if (debug) {
        TraceTiming = std::make_unique<TTraceTiming>();
        SetTraceTiming(TraceTiming.get());
    }
    ProductCode = args.size() < 2 ? QStringLiteral("WYV") : args[1].toUpper();
    HelpFile = ProgramFolder + QStringLiteral("\\docs\\USING THE KORVEX PLOTVANE.chm");

    // Has to be set before SetLanguageMenu below: with it set, that call only ticks the menu item
    // and does not refresh layers that are not loaded yet. It also keeps WriteSetupINI from
    // writing.
    RefreshOnConnect = true;
    FirstDetection = true;
    QueuedCardEvent = QueuedCDEvent = 0;
    QueuedCardDrive = QueuedCDDrive = QLatin1Char('C');
    MapCDPresent = false;

    SetLanguageMenu(LanguageCode);
    GetAllComPorts();
    InitProductIdentity(ProductCode);
    ReadSetupINI();

    PageControl2->setTabVisible(PageControl2->indexOf(tsOnDevice), false);
    PageControl7->setTabVisible(PageControl7->indexOf(tsTargetDevSettings), false);
    // the window's own folder: another instance's copy of another unit's file is never read
    VersionFilePath = TempFolder3Path + QStringLiteral("VersionFile.ini");

    // the globe fills its scroll box; its selection is drawn black on green
    ScrollBox1->setWidgetResizable(true);
    GlobeSettings.SelectionPen = Qt::black;
    GlobeSettings.SelectionPenWidth = 2;
    GlobeSettings.SelectionBrush = QColor(BgrColor(0x8000));
    ReadPresenters();
    CreateGPSMarkerPresenter();

    for (QObject *c : std::initializer_list<QObject *>{mAddWYV, pAddWYV, sbAddWYV, mAddSD, pAddSD, sbAddSD, mAddPCSD, sbAddPCSD,
                                                       pAddPCSD, mChangeLanguages, mAbout, mFindCity, pFindCity, mRefresh, pRefresh})
        setComponentEnabled(c, true);
    for (QObject *c : std::initializer_list<QObject *>{mDelete, pDelete, mBaseMaps, pBaseMaps})
        setComponentEnabled(c, false);
    SetMapActionType(-1);

    CaptureFileList.clear();
    GPSLogFileList.clear();
    try {
        NavRAPIImpl = TNavRAPIManager::GetInstance();
    } catch (const EAbort &) {
        // a device-link library that cannot be bound was reported once; the window still starts
        NavRAPIImpl = nullptr;
    }
    DeviceCommInstance = new TDeviceComm(this);
    DeviceCommInstance->setObjectName(QStringLiteral("DeviceCommInstance"));
    // May be null here, when the library could not be bound above; the device object is created
    // all the same.
    DeviceCommInstance->Session = NavRAPIImpl;
    UpgradeList.clear();
    // With fewer than two arguments an empty code is passed on, not the default that ProductCode
    // received above, so InitApp can tell a given product from an assumed one.
    InitApp(sender, args.size() >= 2 ? ProductCode : QString());
    SaveButtonStates();
}

// Resets the device and card state, removes old copies of the media's files, applies the product's
// set-up and shows the work area; then loads the globe's layers and refreshes. The sender is not
// used. The wait cursor stays for the whole method.
void TfrmMapDownloader::InitApp(QObject *, const QString &productCode)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".InitApp"));
    const TBusyCursor busy;
    // one handler for the set-up, one for the globe's layers: a failure of the first still
    // lets the second run
    recovering([&] {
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
        // -1 makes the next ResizeScreen size the window whatever its present size is.
        LastClientWidth = -1;
        RefreshInProgress = false;
        LoadFolderNames();

        const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
        const QString section = QStringLiteral("TMapRemoveProgressAction"), ident = QStringLiteral("ProgressDialog");
        const QStringList media = {tm.TransformSingleString(section, ident, QStringLiteral("DestNameWyv4100SD"), QStringLiteral("Wyv SD")),
                                   tm.TransformSingleString(section, ident, QStringLiteral("DestNameWyv4100"), QStringLiteral("Wyv Main Memory")),
                                   tm.TransformSingleString(section, ident, QStringLiteral("DestNamePCSD"), QStringLiteral("PC SD"))};
        // Removes two files for each of three media, six in all. The medium's name stands directly
        // before the file name, as in "PC SDDCA.ini". The names come from the present translation,
        // so copies made under another language's names are not touched. A file that does not
        // exist is no error.
        for (const char *file : {"curmaps.ini", "DCA.ini"})
            for (const QString &medium : media)
                QFile::remove(TempFolder3Path + medium + QString::fromLatin1(file));

        DeviceBinFolder = GetProductType() == 6 ? QStringLiteral("RDQBin") : QStringLiteral("WyvBin");
        applyProductSwitch(GetProductType());

        SpeechFileList.clear();
        mShowWorkArea->setChecked(true);
        MapZoneImage->setVisible(false);
        ZoneMapMode = false;
        Panel1->setVisible(true);
        Globe->setVisible(true);
        ScrollBox1->setVisible(true);
        ToolBar1->setVisible(true);
    });
    recovering([&] {
        TTraceScope shapes(kMainWindow + QStringLiteral(".InitApp - read in shape files"));
        // The layers are loaded before RefreshAll. If loading them throws, the refresh is skipped
        // too, as both share this handler.
        InitAppGlobeLayers();
        RefreshAll();
    });
}

void TfrmMapDownloader::LoadFolderNames()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".LoadFolderNames"));
    FolderNames = ReadFolderNames(HostPath(ProgramFolder + ProductConfigFileName(GetProductType())));
}

// Shows and hides commands and panels from a table with one column per product, then makes the
// extra changes of products 2 and 6. It may be called again: menus already flattened are
// recognised by their null pointers.
void TfrmMapDownloader::applyProductSwitch(uint8_t type)
{
    if (type < 1 || type > 6)
        return; // unknown product: nothing changes
    // per product 1..6: '1' shown, '0' hidden, '-' as it is
    struct TRow {
        const char *states;
        std::vector<QObject *> components;
    };
    // Each string needs exactly six characters, one per product. The table holds plain pointers,
    // copied from the guarded ones on entry, so the menus may be flattened only after the loop
    // below: otherwise an entry could point to a deleted action.
    const TRow rows[] = {
        {"001111", {mBackup, mRestore}},
        {"111101", {mAddWYV, pAddWYV, sbAddWYV}},
        {"101110", {mAddSD, pAddSD, sbAddSD, mAddPCSD, pAddPCSD, sbAddPCSD}},
        {"111111", {mFindCity, pFindCity, mEditPOIs, mRefresh, pRefresh, mDelete, pDelete}},
        {"000000", {mNMEA_LogFiles, mBMPFiles}},
        {"001101", {mSpeech}},
        {"001001", {mChangeLanguages}},
        {"00--0-", {mVoiceEditor}},
        {"001100", {mFormatSDcard}},
        {"111110", {mUpdateSoftwareonDevice}},
        {"100010", {cmbIntSDType}},
        {"1-1-01", {Panel4}},
        {"101110", {Panel8, Panel7}},
        {"-----1", {mTools}},
        {"-----0", {mGet_NMEA_LogFileFromDevice, mBaseMaps, mOnlineSupport}},
    };
    for (const TRow &row : rows) {
        // Products count from 1 and the string from 0. For product 2 the row "101110" gives index
        // 1, '0', and hides its components; for product 3 the row "00--0-" gives index 2, '-', and
        // leaves them alone.
        const char state = row.states[type - 1];
        if (state == '-')
            continue;
        for (QObject *c : row.components)
            if (c) // a sub-menu flattened by an earlier set-up is gone
                setShown(c, state == '1');
    }
    if (type == 2) {
        // the two card panels collapse to nothing
        Panel8->setFixedHeight(1);
        Panel7->setFixedHeight(1);
        // Takes off the panel's minimum and maximum size, so that the layout alone decides how
        // large it is.
        Panel4->setMinimumSize(0, 0);
        Panel4->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Each of these sub-menus is replaced by one of its items. An item keeps its own visibility
    // when it moves: the log file command, hidden by the table's last row for this product, stays
    // hidden in its new place.
    if (type == 6) {
        flattenMenu(pAddTo, pAddWYV);
        flattenMenu(mAddto, mAddWYV);
        flattenMenu(mUpdateSoftware, mCheckForUpdatesOnTheWeb);
        flattenMenu(mNMEA_LogFiles, mGet_NMEA_LogFileFromDevice);
        sbAddWYV->move(sbAddWYV->x(), 27);
    }
}

// Puts one item of a sub-menu in the place of the sub-menu itself and deletes the sub-menu. The
// pointer is taken by reference to the guarded one, which turns null at the deletion, so a second
// call returns at the first test.
void TfrmMapDownloader::flattenMenu(QPointer<QAction> &subMenu, QAction *item)
{
    if (!subMenu || !subMenu->menu())
        return;
    QMenu *sub = subMenu->menu();
    // A copy of the list, since the loop changes which menus hold the action. Holders that are not
    // a QMenu, such as a menu bar, are passed over.
    const QList<QObject *> holders = subMenu->associatedObjects();
    for (QObject *o : holders) {
        // the item takes the sub-menu's place in the menu that holds it
        if (auto *parentMenu = qobject_cast<QMenu *>(o); parentMenu && parentMenu != sub) {
            sub->removeAction(item);
            // The item must leave the sub-menu's ownership, or it would be deleted with it below.
            // It is inserted before the sub-menu's action while that is still there to mark the
            // position.
            item->setParent(parentMenu);
            parentMenu->insertAction(subMenu, item);
            parentMenu->removeAction(subMenu);
        }
    }
    // the sub-menu's other items stay as detached objects, so that nothing points into
    // the deleted menu; its own action goes with it and the guarded pointer reads null
    for (QAction *other : sub->actions()) {
        sub->removeAction(other);
        if (other->parent() == sub)
            other->setParent(this);
    }
    delete sub;
}

// Reads Settings.ini into the menu items, check boxes and the page control's position. FormCreate
// calls it, and FormShow once more. WriteSetupINI is its counterpart: a new choice has to be added
// to both, or it will not survive a restart.
void TfrmMapDownloader::ReadSetupINI()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".ReadSetupINI"));
    const TSetupValues v = ReadSetupValues(settingsFile(), GetProductType());
    // With product type 0 both addresses stay as they were, and only product 6 takes over a
    // support address.
    if (GetProductType() != 0) {
        UpdatesURL = v.UpdatesURL;
        if (GetProductType() == 6)
            SupportURL = v.SupportURL;
    }
    // with no page to open the shell would open the program's folder instead
    mCheckForUpdatesOnTheWeb->setEnabled(!UpdatesURL.isEmpty());
    mOnlineSupport->setEnabled(!SupportURL.isEmpty());
    LastSD = v.LastSD;
    PageControl1->move(v.PCLeft, v.PCTop);
    POICheckBox->setChecked(v.LayerPOI);
    RoadCheckBox->setChecked(v.LayerRoad);
    WaterCheckBox->setChecked(v.LayerWater);
    TopoCheckBox->setChecked(v.LayerTopo);
    mShowAreaName->setChecked(v.ShowName);
    mShowLatitudeandLongitude->setChecked(v.ShowLatLon);
    mShowDataLocation->setChecked(v.ShowDataLoc);
    mShowTechnicalInfo->setChecked(v.ShowTechInfo);
    mShowGMTOffset->setChecked(v.ShowGMTOffset);
    mMercatorPrj->setChecked(v.Mercator);
    mShowDayNight->setChecked(v.DayNight);
    mShowTransparent->setChecked(v.Transparent);
    // setChecked does not emit triggered, so viewChoiceChanged does not run for the items set
    // above and the globe has to be told here.
    applyViewChoices();
}

void TfrmMapDownloader::WriteSetupINI()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".WriteSetupINI"));
    // While RefreshOnConnect is set the call does nothing and reports nothing, so callers cannot
    // take a return as proof of writing. FormClose clears the flag first for this reason.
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
    v.ShowName = mShowAreaName->isChecked();
    v.ShowLatLon = mShowLatitudeandLongitude->isChecked();
    v.ShowDataLoc = mShowDataLocation->isChecked();
    v.ShowTechInfo = mShowTechnicalInfo->isChecked();
    v.ShowGMTOffset = mShowGMTOffset->isChecked();
    v.Mercator = mMercatorPrj->isChecked();
    v.DayNight = mShowDayNight->isChecked();
    v.Transparent = mShowTransparent->isChecked();
    // A failed write is reported by an exception, so callers run this inside recovering.
    if (!WriteSetupValues(settingsFile(), v))
        throw Exception(QStringLiteral("Cannot write ") + settingsFile() + QStringLiteral(": the one there is kept as it was"));
}

void TfrmMapDownloader::SetLanguageMenu(const QString &code)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".SetLanguageMenu"));
    // The position in this list is the index of the menu item, so LanguageItems must keep the same
    // order: "deu" gives 1 and ticks the second item. An unknown or empty code gives -1 and leaves
    // all items unticked.
    const int index = QStringLiteral("UK,DEU,ITA,ESN,DAN,US,FRA,NLD,SWE,AUS").split(QLatin1Char(',')).indexOf(code.toUpper());
    for (size_t i = 0; i < LanguageItems.size(); ++i)
        LanguageItems[i]->setChecked(int(i) == index);
    // During creation only the tick is wanted. Later calls go on to reload what contains
    // translated text, including the port list with its "(none)" line.
    if (RefreshOnConnect)
        return;
    ReadPresenters();
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
    GetAllComPorts();
}

void TfrmMapDownloader::setLanguageItem(const QString &code)
{
    recovering([&] {
        // The manager has to switch languages before the window's texts are translated, and
        // SetLanguageMenu comes last because its refresh builds further texts.
        TLanguageTransformManager::TransformManager().SetLanguage(code);
        LanguageTransform1->TranslateOwner();
        SetLanguageMenu(code);
    });
}

// Fills ComPorts and the list widget in step, so a row number is also an index into ComPorts, with
// row 0 for "(none)". All rows start unticked, so a repeated call drops the ticks the user had
// set.
void TfrmMapDownloader::GetAllComPorts()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".GetAllComPorts"));
    ComPorts = QStringList{QStringLiteral("(none)")} + ListComPorts();
    cbComPortList->clear();
    for (const QString &port : ComPorts) {
        auto *item = new QListWidgetItem(port, cbComPortList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmMapDownloader::readGlobeView()
{
    // all five values are kept: the inactive projection's view is written back unchanged
    try {
        const TIniFile presenters(presentersFile());
        const QString g = QStringLiteral("Globe");
        GlobeViewSaved = presenters.ValueExists(g, QStringLiteral("Scale"));
        // False only for a saved view without a MapCD entry; with no saved view there is nothing
        // in doubt and it is true.
        GlobeViewCDKnown = !GlobeViewSaved || presenters.ValueExists(g, QStringLiteral("MapCD"));
        GlobeViewCD = presenters.ReadString(g, QStringLiteral("MapCD"), QString());
        GlobeView.Scale = presenters.ReadFloat(g, QStringLiteral("Scale"), 1e-06);
        GlobeView.CLat = presenters.ReadFloat(g, QStringLiteral("CLat"), 0.0);
        GlobeView.CLon = presenters.ReadFloat(g, QStringLiteral("CLon"), 0.0);
        GlobeView.XRot = presenters.ReadFloat(g, QStringLiteral("XRot"), 56.0);
        GlobeView.YRot = presenters.ReadFloat(g, QStringLiteral("YRot"), -50.0);
    } catch (const std::exception &) {
        // If one value fails to read, those read before it are dropped as well, so the view is not
        // a mixture of saved and default values.
        GlobeView = TOrbView{};
        GlobeView.YRot = 0.0;
    }
}

void TfrmMapDownloader::writeGlobeView()
{
    TIniFile presenters(presentersFile());
    writeGlobeKeys(presenters);
}

// Writes into a file object of the caller's and then updates the file, so changes the caller made
// to that object before go out with these. The MapCD entry gets the CD of this session, not the
// one read at the start.
void TfrmMapDownloader::writeGlobeKeys(TIniFile &presenters) const
{
    const QString g = QStringLiteral("Globe");
    presenters.WriteFloat(g, QStringLiteral("Scale"), GlobeView.Scale);
    presenters.WriteFloat(g, QStringLiteral("XRot"), GlobeView.XRot);
    presenters.WriteFloat(g, QStringLiteral("YRot"), GlobeView.YRot);
    presenters.WriteFloat(g, QStringLiteral("CLat"), GlobeView.CLat);
    presenters.WriteFloat(g, QStringLiteral("CLon"), GlobeView.CLon);
    presenters.WriteString(g, QStringLiteral("MapCD"), SessionCD);
    if (!presenters.UpdateFile())
        throw Exception(QStringLiteral("Cannot write ") + presentersFile() + QStringLiteral(": the one there is kept as it was"));
}

void TfrmMapDownloader::FormShow(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormShow"));
    mBMPFiles->setEnabled(true);
    if (mNMEA_LogFiles)
        mNMEA_LogFiles->setEnabled(true);
    // The settings and the saved view are both read before applyGlobeView below, because the
    // projection chosen in the settings decides which of the saved values are used.
    ReadSetupINI();
    readGlobeView();
    PageControl1->tabBar()->setVisible(false);
    showInToolBar(BetaServer, QFileInfo::exists(HostPath(ProgramFolder + QStringLiteral("Korvex.beta"))));
    mForceSBLupdate->setChecked(false);
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCMaps);
    PageControl7->setCurrentWidget(tsDevMaps);
    PageControl4->setCurrentWidget(tsGPS);
    PageControl6->setCurrentWidget(tsSettingsColors);
    PageControl6->setTabVisible(PageControl6->indexOf(tsGPSComms), false);
    GlobeSettings.RotateWithLeftButton = true;
    Globe->MouseRotateButton = TOrbMouseButton::mzbLeft;
    applyGlobeView();
    if (MapCDPresent) {
        // The CD was present when it was detected but may have been taken out since, so the drive
        // is asked again before its files are read.
        if (DiskInDrive(MapCDDrive)) {
            EnableCDSensitiveButtons();
            LoadFileSizes(MapCDDataFolder);
        } else {
            DisableCDSensitiveButtons();
        }
    }
    CopyLegendCaptions();
    ResizeScreen();
    UpdateMapPresenters(TimeZoneLayerIndex);
    UpdateMapPresenters(DCALayerIndex);
    SetTranslatedHints();
    HelpLanguage = Convert_ParamStr1(10);
    ManualLanguage = Convert_ParamStr1(8);
    // Started last, so the timer does not run over a window only half set up. If a step above
    // throws, this line is not reached and the timer stays stopped.
    timConnected->start();
}

// Sizes the window so that the side panel's buttons and the zone map fit. It acts the first time
// after InitApp, and later only when the client area is too small in both width and height.
void TfrmMapDownloader::ResizeScreen()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".ResizeScreen"));
    recovering([&] {
        QPushButton *reference = !sbAddPCSD->isHidden() ? sbAddPCSD : sbAddWYV;
        // Measured from the lower edge of the reference button: at y 200 with height 30 it needs
        // 200 + 30 + 67 = 297, unless the zone map's minimum height is larger.
        const int neededHeight = std::max(reference->y() + reference->height() + 67, MapZoneImage->minimumHeight());
        // The wider of button and panel counts, plus the toggle strip: a button of 120 gives 137,
        // a panel of 150 wins, and with the strip's 18 the result is 168.
        const int neededWidth = std::max(sbAddWYV->width() + 17, Panel1->width()) + Image3->width();
        const QSize client = centralWidget()->size();
        if (LastClientWidth == -1
            || (client.width() < neededWidth + MapZoneImage->minimumWidth() && client.height() < neededHeight + Panel2->height())) {
            // The sizes compared above are those of the central widget, but resize applies to the
            // whole window, so the menu bar's height is added.
            const QSize target(neededWidth + MapZoneImage->minimumWidth(), neededHeight + Panel2->height() + menuBar()->sizeHint().height());
            resize(target.expandedTo(minimumSizeHint()));
            LastClientWidth = centralWidget()->width();
        }
    });
    // Outside the handler, so the page control is placed even when the sizing failed.
    AdjustPageControl1Position();
}

void TfrmMapDownloader::FormActivate(QObject *)
{
    // the user cancelled while the handheld's application folder was still missing
    if (InstallPathProblem && CheckInstallPath())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfrmMapDownloader::FormClose(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".FormClose"));
    RefreshOnConnect = false;
    // each file is written on its own: an unwritable Settings.ini does not cost the globe view
    recovering([&] { WriteSetupINI(); });
    recovering([&] {
        if (shownOnce)
            takeGlobeView();
        writeGlobeView();
    });
}

void TfrmMapDownloader::FormDestroy(QObject *)
{
    LoadingForm.reset();
    if (TraceTiming) {
        // The tracing code still holds the plain pointer, so it is taken back before the object is
        // deleted; the other order would leave it pointing to freed memory.
        SetTraceTiming(nullptr);
        TraceTiming.reset();
    }
}

void TfrmMapDownloader::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce) {
        // Set before the call, so a show event during FormShow, or a later showing after a
        // failure, does not run it again.
        shownOnce = true;
        recovering([this] { FormShow(this); });
    }
}

void TfrmMapDownloader::closeEvent(QCloseEvent *event)
{
    // A window can receive more than one close event; the settings are saved and the copying
    // stopped at the first only. Each event is accepted, so closing is not refused here.
    if (!closed) {
        closed = true;
        // Maps still being copied stop with the window: their page and its Cancel go with it.
        Batch.CancelRequested = true;
        FormClose(this);
    }
    event->accept();
}

void TfrmMapDownloader::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // This event comes both when the window gains and when it loses activation; the second test
    // keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate(this);
}
