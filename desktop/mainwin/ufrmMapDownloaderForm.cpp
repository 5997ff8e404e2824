// The main window's components: menus, the side panels, the globe area and the message
// pages, built once by the constructor with the names the rest of the program knows.
#include "ufrmMapDownloader.h"
#include "uNamed.h"
#include "uZoneImage.h"

#include "Orb4.h"
#include "uException.h"
#include "uUserFolder.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page is made without a parent because addTab puts it into the tab widget, which owns it from
// then on. The caller gets the still empty page back and must give it a layout or place the
// children itself. Captions pass through fromLatin1, so text outside Latin-1 in these literals
// would come out garbled.
QWidget *tab(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *page = named(new QWidget, name);
    tabs->addTab(page, QString::fromLatin1(caption));
    return page;
}

// The name given here matters beyond lookup: callers put the same string into a style sheet
// selector of the form QFrame#name, so the two have to stay equal for the colours to apply.
QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// What the page that asks for the unit tells the user to do.
const char *const kConnectHelp = "Connect the Wyv to this PC with its USB cable and switch it on. "
                                 "Its maps and memory cards then appear on the \"On Device\" tab.";

// The caption is the starting text. Several callers pass an empty one and keep the returned
// pointer in a member, so that the text can be set once there is something to show.
QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    return named(new QLabel(QString::fromLatin1(caption), parent), name);
}

} // namespace

// The menu creates and owns the action; the returned pointer is just a reference to it. Nothing is
// connected here, so an entry does nothing until someone connects its triggered signal. A
// checkable entry starts unticked and flips its own tick before triggered is emitted, so a handler
// sees the new state.
QAction *TfrmMapDownloader::addItem(QMenu *menu, const char *name, const char *caption, bool checkable)
{
    QAction *a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

// Works for both levels of menu: the parent must be a QMenuBar or a QMenu. The bar is tested with
// qobject_cast and everything else is cast to QMenu unchecked, so any other widget would be
// undefined behaviour.
QMenu *TfrmMapDownloader::addSubMenu(QWidget *parent, const char *name, const char *caption, QAction *&action)
{
    QMenu *m = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        m = bar->addMenu(QString::fromLatin1(caption));
    else
        m = static_cast<QMenu *>(parent)->addMenu(QString::fromLatin1(caption));
    // The entry that opens a menu is an action of its own, and it is this action, not the QMenu,
    // that gets the name. Enabling or hiding the whole submenu goes through it, as done below for
    // mSetDesktopLang and mSelectDevice.
    action = m->menuAction();
    action->setObjectName(QString::fromLatin1(name));
    return m;
}

// Builds the menu bar from top to bottom, then the globe's popup menu. The order of the calls is
// the order on screen. Apart from Exit, the languages and the devices, the entries are just
// created and stored here, without a handler.
void TfrmMapDownloader::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // A scratch variable that receives the title action of several submenus in turn. Its value has
    // to be copied to the member before the next addSubMenu call that uses it, or the member would
    // point at the wrong submenu.
    QAction *sub = nullptr;
    QMenu *file = addSubMenu(bar, "mFile", "File", mFile);
    mBackup = addItem(file, "mBackup", "Backup");
    mRestore = addItem(file, "mRestore", "Restore");
    file->addSeparator();
    mExitPlotvane = addItem(file, "mExitPlotvane", "Exit");
    // Exit goes through QWidget::close, the same path as the window's close button, so a close
    // event is sent and can still be refused. Quitting the application directly would bypass that.
    connect(mExitPlotvane, &QAction::triggered, this, &QWidget::close);

    QMenu *tools = addSubMenu(bar, "mMapTools", "Map Tools", mMapTools);
    QMenu *addTo = addSubMenu(tools, "mAddto", "Add to", sub);
    mAddto = sub;
    // A disabled entry that serves as a hint inside the submenu: it can be read but not chosen.
    // The three targets below it are created enabled.
    mSelectMaps = addItem(addTo, "mSelectMaps", "Select a Map first.");
    mSelectMaps->setEnabled(false);
    mAddWYV = addItem(addTo, "mAddWYV", "Wyv Main Memory");
    mAddSD = addItem(addTo, "mAddSD", "Wyv SD Card");
    mAddPCSD = addItem(addTo, "mAddPCSD", "PC SD Card");
    mDelete = addItem(tools, "mDelete", "Delete");
    mFindCity = addItem(tools, "mFindCity", "Find City");
    mEditPOIs = addItem(tools, "mEditPOIs", "Edit POIs");
    mBaseMaps = addItem(tools, "mBaseMaps", "Base Maps");
    mEditFavourites = addItem(tools, "mEditFavourites", "Edit Favourites");
    mEditFavourites->setVisible(false);
    // Here sub is used a second time; mAddto already holds its own copy from above, so overwriting
    // it does no harm.
    QMenu *logs = addSubMenu(tools, "mNMEA_LogFiles", "GPS Log Files", sub);
    mNMEA_LogFiles = sub;
    mGet_NMEA_LogFileFromDevice = addItem(logs, "mGet_NMEA_LogFileFromDevice", "Get GPS Log Files from Device");

    QMenu *view = addSubMenu(bar, "mView", "View", mView);
    mRefresh = addItem(view, "mRefresh", "Refresh");
    mShowWorkArea = addItem(view, "mShowWorkArea", "Show Work Area", true);
    view->addSeparator();
    mMercatorPrj = addItem(view, "mMercatorPrj", "Mercator Projection", true);
    mShowDayNight = addItem(view, "mShowDayNight", "Show Day and Night", true);
    mShowTransparent = addItem(view, "mShowTransparent", "Transparent Globe", true);

    QMenu *speech = addSubMenu(bar, "mSpeech", "Speech", mSpeech);
    mChangeLanguages = addItem(speech, "mChangeLanguages", "Change Languages");
    mVoiceEditor = addItem(speech, "mVoiceEditor", "Voice Editor");

    QMenu *setup = addSubMenu(bar, "mSetup", "Setup", mSetup);
    mSetupDevice = addItem(setup, "mSetupDevice", "Device Settings");
    QMenu *desktop = addSubMenu(setup, "mSetupDesktop", "Desktop", mSetupDesktop);
    QMenu *languages = addSubMenu(desktop, "mSetDesktopLang", "Choose Desktop Language", mSetDesktopLang);
    mSetDesktopLang->setVisible(false); // the form keeps it hidden; nothing shows it
    // in the menu's order; LanguageItems holds them in the order of the code list
    const struct {
        const char *name, *caption, *code;
        int index;
    } languageItems[] = {
        {"mLangDeu", "German", "deu", 1},     {"mLangEsn", "Spanish", "esn", 3},   {"mLangFra", "French", "fra", 6},
        {"mLangIta", "Italian", "ita", 2},    {"mLangNld", "Dutch", "nld", 7},     {"mLangUK", "UK English", "uk", 0},
        {"mLangUS", "US English", "us", 5},   {"mLangSwe", "Swedish", "swe", 8},   {"mLangDan", "Danish", "dan", 4},
        {"mLangAus", "AUS English", "aus", 9},
    };
    // The table runs in menu order while index gives the place in LanguageItems. German is the
    // first entry but goes to LanguageItems[1]; UK English is sixth and goes to LanguageItems[0].
    // The indices 0 to 9 occur once each, so every slot is filled; a new language needs a free
    // index and an array with room for it.
    for (const auto &l : languageItems) {
        QAction *a = addItem(languages, l.name, l.caption, true);
        LanguageItems[size_t(l.index)] = a;
        // Turned into a QString before the lambda so that the lambda can hold its own copy; a
        // reference to a variable of the loop body would dangle by the time the user clicks.
        const QString code = QString::fromLatin1(l.code);
        // Uses triggered, which follows a user's choice and is not emitted by setChecked. Ticks
        // can therefore be set from code without calling setLanguageItem again.
        connect(a, &QAction::triggered, this, [this, code] { setLanguageItem(code); });
    }
    mSelectColors = addItem(desktop, "mSelectColors", "Colours");
    mSelectLayers = addItem(desktop, "mSelectLayers", "Map Layers");
    desktop->addSeparator();
    mShowAreaName = addItem(desktop, "mShowAreaName", "Show Area Name", true);
    mShowLatitudeandLongitude = addItem(desktop, "mShowLatitudeandLongitude", "Show Latitude and Longitude", true);
    mShowDataLocation = addItem(desktop, "mShowDataLocation", "Show Data Location", true);
    mShowTechnicalInfo = addItem(desktop, "mShowTechnicalInfo", "Show Technical Information", true);
    mShowGMTOffset = addItem(desktop, "mShowGMTOffset", "Show GMT Offset", true);
    mShowMyMapLayers = addItem(desktop, "mShowMyMapLayers", "Show My Map Layers", true);
    QMenu *update = addSubMenu(setup, "mUpdateSoftware", "Update Software", sub);
    mUpdateSoftware = sub;
    mCheckForUpdatesOnTheWeb = addItem(update, "mCheckForUpdatesOnTheWeb", "Check for Updates on the Web");
    mUpdateSoftwareonDevice = addItem(update, "mUpdateSoftwareonDevice", "Update Software on Device");
    QMenu *device = addSubMenu(setup, "mSelectDevice", "Select Device", mSelectDevice);
    mSelectDevice->setVisible(false); // the form keeps it hidden; nothing shows it
    // Pairs of action name and product code. The visible captions are not in this table but chosen
    // by name inside the loop, so an added device needs a change in both places.
    const std::pair<const char *, const char *> devices[] = {{"mWyv320", "wyv"}, {"mPocketPC", "trp"}, {"mPalm", "plm"}};
    for (const auto &[name, code] : devices) {
        // The string_view comparison compares the characters; comparing the pointers would depend
        // on whether equal literals share an address. For mPocketPC the first test fails and the
        // second gives "Pocket PC"; any name that matches neither test becomes "Palm".
        QAction *a = addItem(device, name, name == std::string_view("mWyv320") ? "Wyv 320" : name == std::string_view("mPocketPC") ? "Pocket PC" : "Palm");
        // A named copy for the lambda below. The structured binding itself cannot be captured
        // before C++20, and the copy also outlives the loop.
        const QString product = QString::fromLatin1(code);
        connect(a, &QAction::triggered, this, [this, product] { SelectDeviceClick(product); });
    }

    QMenu *toolsMenu = addSubMenu(bar, "mTools", "Tools", mTools);
    mFormatSDcard = addItem(toolsMenu, "mFormatSDcard", "Erase Memory Card");
    mBMPFiles = addItem(toolsMenu, "mBMPFiles", "Screen Captures");
    mToolTests = addItem(toolsMenu, "mToolTests", "Tests");
    mRecoverLostMemory = addItem(toolsMenu, "mRecoverLostMemory", "Recover Lost Memory");

    QMenu *help = addSubMenu(bar, "mHelp", "Help", mHelp);
    mOnlineSupport = addItem(help, "mOnlineSupport", "Online Support");
    mReadUserManual = addItem(help, "mReadUserManual", "Read the User Manual");
    mReadQuickStartGuide = addItem(help, "mReadQuickStartGuide", "Read the Quick Start Guide");
    mInstallAcrobat = addItem(help, "mInstallAcrobat", "Install the PDF Reader");
    mAbout = addItem(help, "mAbout", "About");
    QMenu *debug = addSubMenu(help, "mDebug", "Debug", mDebug);
    mForceSBLupdate = addItem(debug, "mForceSBLupdate", "Force Boot Loader Update", true);
    mLogNAVRAPI = addItem(debug, "mLogNAVRAPI", "Log NAVRAPI Status", true);

    // A separate menu owned by the window and not attached to the bar. Its entries are their own
    // QAction objects, not shared with the Map Tools menu, so enabling or disabling mAddSD, for
    // example, leaves pAddSD as it was; both have to be updated to stay in step.
    OrbPopupMenu1 = named(new QMenu(this), "OrbPopupMenu1");
    QMenu *popupAddTo = addSubMenu(OrbPopupMenu1, "pAddTo", "Add to", sub);
    pAddTo = sub;
    pSelectMaps = addItem(popupAddTo, "pSelectMaps", "Select a Map first.");
    pSelectMaps->setEnabled(false);
    pAddWYV = addItem(popupAddTo, "pAddWYV", "Wyv Main Memory");
    pAddSD = addItem(popupAddTo, "pAddSD", "Wyv SD Card");
    pAddPCSD = addItem(popupAddTo, "pAddPCSD", "PC SD Card");
    pDelete = addItem(OrbPopupMenu1, "pDelete", "Delete");
    pBaseMaps = addItem(OrbPopupMenu1, "pBaseMaps", "Base Maps");
    pFindCity = addItem(OrbPopupMenu1, "pFindCity", "Find City");
    pRefresh = addItem(OrbPopupMenu1, "pRefresh", "Refresh");
}

// Builds the side panel from the outside in: the PC and On Device tabs, then the tabs within them,
// then their contents. A page has to exist before anything is put on it, which fixes the order of
// the calls to buildColourGroups, buildGPSPage, buildDevicePanels and buildTimeZonePicker.
void TfrmMapDownloader::buildLeftArea()
{
    // Created without a parent, so the panel belongs to nobody until the window's layout takes it
    // in.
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
    // Starts with two columns and no rows. The last column stretches to the panel's fixed width,
    // so the first can be resized without leaving a gap at the right.
    sgdDesciption = named(new QTableWidget(0, 2, tsPCMaps), "sgdDesciption");
    sgdDesciption->setHorizontalHeaderLabels({QString(), QString()});
    sgdDesciption->horizontalHeader()->setStretchLastSection(true);
    sgdDesciption->verticalHeader()->hide();
    lblTotal = label(tsPCMaps, "lblTotal", "Total: 0.0 MB");
    lblTotal->setWordWrap(true); // a longer language's caption would push the size out of sight
    reCopyHelp = named(new QTextEdit(tsPCMaps), "reCopyHelp");
    reCopyHelp->setReadOnly(true); // typing changes nothing
    reCopyHelp->setPlainText(QStringLiteral("Select the maps to install on the globe, then choose where to add them."));
    pSBAddPanel = named(new QWidget(tsPCMaps), "pSBAddPanel");
    // The three buttons are placed by coordinates, so no layout works out the height. The lowest
    // one starts at 51 and is 22 high, ending at 73, and 78 leaves a small margin. Moving or
    // adding a button means adjusting this number too.
    pSBAddPanel->setFixedHeight(78);
    sbAddPCSD = named(new QPushButton(QStringLiteral("Add to PC SD Card"), pSBAddPanel), "sbAddPCSD");
    sbAddSD = named(new QPushButton(QStringLiteral("Add to Wyv SD Card"), pSBAddPanel), "sbAddSD");
    sbAddWYV = named(new QPushButton(QStringLiteral("Add to Wyv Main Memory"), pSBAddPanel), "sbAddWYV");
    // fixed places, as in the form: the product switch moves sbAddWYV up
    sbAddPCSD->setGeometry(4, 3, 228, 22);
    // The buttons stand 24 pixels apart, at 3, 27 and 51, each 22 high, which leaves a gap of 2
    // between them.
    sbAddSD->setGeometry(4, 27, 228, 22);
    sbAddWYV->setGeometry(4, 51, 228, 22);
    // The table has the only stretch factor in this column, so it takes the spare height while the
    // total, the help text and the buttons keep to what they need.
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
    // Needs tsSettingsColors, created just above, since it installs its layout on that page.
    buildColourGroups();
    auto *layers = new QGridLayout(tsSettingsLayers);
    // Makes one row of the layers page: a check box in column 0 and two labels for pictures in
    // columns 1 and 2. The members come in by reference and are assigned here. The labels get no
    // picture yet; they are just created and placed.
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
    // Has to follow layerRow, which creates the box. Disabled, it still shows its state, but the
    // user cannot switch the roads.
    RoadCheckBox->setEnabled(false);
    // The layer rows occupy 0 to 3, so the button goes in row 4. A fifth layer would have to move
    // it, and the stretch row below, one further down.
    layers->addWidget(named(new QPushButton(QStringLiteral("OK"), tsSettingsLayers), "lblLYRSOK"), 4, 0);
    // Row 5 is empty and takes the spare height, which keeps the check boxes together at the top
    // instead of spread over the page.
    layers->setRowStretch(5, 1);
    buildGPSPage(tsGPSComms);

    auto *device = new QVBoxLayout(tsOnDevice);
    device->setContentsMargins(0, 0, 0, 0);
    PageControl7 = named(new QTabWidget(tsOnDevice), "PageControl7");
    device->addWidget(PageControl7);
    tsDevMaps = tab(PageControl7, "tsDevMaps", "Maps");
    tsTargetDevSettings = tab(PageControl7, "tsTargetDevSettings", "Settings");
    buildDevicePanels(tsDevMaps);
    auto *devSettings = new QVBoxLayout(tsTargetDevSettings);
    // The tab widget is filled first and joins the layout at the end, together with the button. Of
    // these pages, tsGPS alone gets contents in this function.
    PageControl4 = named(new QTabWidget(tsTargetDevSettings), "PageControl4");
    tsRoute = tab(PageControl4, "tsRoute", "Route");
    tsGuidance = tab(PageControl4, "tsGuidance", "Guidance");
    tsLogging = tab(PageControl4, "tsLogging", "Logging");
    tsGPS = tab(PageControl4, "tsGPS", "GPS");
    tsDisplay = tab(PageControl4, "tsDisplay", "Display");
    tsStartup = tab(PageControl4, "tsStartup", "Startup");
    Orb41 = named(new TOrb4(tsGPS), "Orb41"); // the time-zone globe
    // This small globe gets the same program and cache folders as the main one built in
    // buildMainArea; if either path changes, both places need it.
    Orb41->SetDataDirectory(startup.ProgramFolder);
    Orb41->SetMetaDataDirectory(StandardCacheFolder());
    buildTimeZonePicker(tsGPS);
    bUpdateDeviceSettings = named(new QPushButton(QStringLiteral("Update Device Settings"), tsTargetDevSettings), "bUpdateDeviceSettings");
    devSettings->addWidget(PageControl4, 1);
    devSettings->addWidget(bUpdateDeviceSettings);
}

// Fills the page with one framed list for each storage medium, with a coloured title strip above
// the list. The three are made by the same lambda, so a change to it alters them alike.
void TfrmMapDownloader::buildDevicePanels(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    lblSelected2 = label(page, "lblSelected2", "Selected: 0.0KB");
    layout->addWidget(lblSelected2);
    // Assigns the caller's members through its reference parameters. The outer frame and the title
    // strip are different panels with unrelated numbers: for the PC card, Panel7 is the frame and
    // Panel5 the strip inside it.
    auto medium = [&](QFrame *&frame, const char *name, QFrame *&caption, const char *captionName, QLabel *&space,
                      const char *spaceName, QLabel *&target, const char *targetName, const char *targetCaption,
                      QListWidget *&list, const char *listName, int tag) {
        frame = panel(page, name);
        auto *v = new QVBoxLayout(frame);
        v->setContentsMargins(2, 2, 2, 2);
        caption = panel(frame, captionName);
        // The background is tied to the strip's own name because QLabel derives from QFrame: a
        // plain QFrame rule would match the labels inside as well. The second rule turns those
        // labels white so they can be read on the blue.
        caption->setStyleSheet(QStringLiteral("QFrame#%1 { background: #2222AA; } QLabel { color: white; }").arg(QString::fromLatin1(captionName)));
        auto *h = new QHBoxLayout(caption);
        h->setContentsMargins(4, 2, 4, 2);
        target = label(caption, targetName, targetCaption);
        space = label(caption, spaceName, "");
        space->setWordWrap(true); // "... of ... available" takes a second line rather than being cut
        space->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(target);
        // The stretch pushes the target's name to the left edge and the free space to the right.
        // The strip then holds name, stretch and space at positions 0, 1 and 2, which the later
        // insertions rely on.
        h->addStretch();
        h->addWidget(space);
        list = named(new QListWidget(frame), listName);
        // A dynamic property, read back with property("Tag"), that tells the lists apart: 1 for
        // main memory, 2 for the SD card in the unit and 3 for the card in the PC. Code that
        // handles the lists alike can use it instead of comparing pointers.
        list->setProperty("Tag", tag);
        v->addWidget(caption);
        v->addWidget(list, 1);
        layout->addWidget(frame);
    };
    medium(Panel4, "Panel4", Panel9, "Panel9", lblWYV4100MemorySpace, "lblWYV4100MemorySpace", lblWYV4100Target,
           "lblWYV4100Target", "Wyv Main Memory", lbMainMemory, "lbMainMemory", 1);
    medium(Panel8, "Panel8", Panel6, "Panel6", lblWYV4100SDMemorySpace, "lblWYV4100SDMemorySpace", lblWYV4100SD,
           "lblWYV4100SD", "Wyv SD Card", lbInternalSD, "lbInternalSD", 2);
    medium(Panel7, "Panel7", Panel5, "Panel5", lblPCSDMemorySpace, "lblPCSDMemorySpace", lblPCSDTarget,
           "lblPCSDTarget", "PC SD Card", lbPCRM, "lbPCRM", 3);
    // The combo boxes belong to the title strips Panel6 and Panel5, not to the outer frames, and
    // main memory gets none. This must come after the medium calls, which create the strips.
    cmbIntSDType = named(new QComboBox(Panel6), "cmbIntSDType");
    // Position 1 lies directly behind the target's name and before the stretch, so the combo box
    // stays at the left. The cast depends on medium having given the strip a QHBoxLayout; with
    // another kind of layout it would yield null and the call would crash.
    qobject_cast<QHBoxLayout *>(Panel6->layout())->insertWidget(1, cmbIntSDType);
    cmbRMType = named(new QComboBox(Panel5), "cmbRMType");
    qobject_cast<QHBoxLayout *>(Panel5->layout())->insertWidget(1, cmbRMType);
    reOnDeviceHelp = named(new QTextEdit(page), "reOnDeviceHelp");
    reOnDeviceHelp->setReadOnly(true);
    reOnDeviceHelp->setMaximumHeight(70);
    reOnDeviceHelp->setPlainText(QStringLiteral("The maps installed on your Wyv and its memory cards."));
    // Takes up the spare height when the frames do not, for instance when they are hidden, so that
    // the help text stays at the bottom of the page.
    layout->addStretch();
    layout->addWidget(reOnDeviceHelp);
}

// Builds the strip below the globe, with the legend at a fixed width on the left and the help text
// taking the rest. Panel2 has no parent until the window places it.
void TfrmMapDownloader::buildBottomArea()
{
    Panel2 = named(new QWidget, "Panel2");
    Panel2->setFixedHeight(86);
    auto *layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(2, 2, 2, 2);
    Panel10 = named(new QWidget(Panel2), "Panel10"); // the colour legend
    Panel10->setFixedWidth(430); // room for the legend's two columns of captions
    // Must follow the creation of Panel10, because buildLegend installs its grid on that widget.
    buildLegend();
    Panel12 = named(new QWidget(Panel2), "Panel12");
    auto *help = new QHBoxLayout(Panel12);
    help->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = named(new QTextEdit(Panel12), "WebBrowser1");
    WebBrowser1->setReadOnly(true);
    WebBrowser1->setVisible(false); // it loads the help pages; ActiveHelpMemo shows them
    ActiveHelpMemo = named(new QTextEdit(Panel12), "ActiveHelpMemo");
    ActiveHelpMemo->setReadOnly(true);
    // Both text boxes have the same stretch, but a hidden widget takes no room in a layout, so
    // ActiveHelpMemo fills the whole panel for as long as WebBrowser1 is hidden.
    help->addWidget(WebBrowser1, 1);
    help->addWidget(ActiveHelpMemo, 1);
    layout->addWidget(Panel10);
    layout->addWidget(Panel12, 1);
}

// Builds the centre of the window: the tool bar, the notice about the CD, and the globe with the
// zone map as its alternative. It has to run before buildMessagePages, which uses Panel3 as a
// parent.
void TfrmMapDownloader::buildMainArea()
{
    Panel3 = named(new QWidget, "Panel3");
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = named(new QToolBar(Panel3), "ToolBar1");
    imgConnected = label(ToolBar1, "imgConnected", "");
    // When the desktop's icon theme has no such icon, fromTheme gives an empty one and the label
    // stays blank; there is no fallback picture.
    imgConnected->setPixmap(QIcon::fromTheme(QStringLiteral("network-wired")).pixmap(16, 16));
    imgDisconnected = label(ToolBar1, "imgDisconnected", "");
    imgDisconnected->setPixmap(QIcon::fromTheme(QStringLiteral("network-offline")).pixmap(16, 16));
    ToolBar1->addWidget(imgConnected);
    ToolBar1->addWidget(imgDisconnected);
    // The window starts in the disconnected state. The call has to come after addWidget, since
    // that is what creates the action showInToolBar looks for.
    showInToolBar(imgConnected, false);
    // Creates the button, adds it to the bar and returns it for its member. The order of the calls
    // is the order on the bar. No click is connected here.
    auto toolButton = [this](const char *name, const char *caption) {
        auto *b = named(new QToolButton(ToolBar1), name);
        b->setText(QString::fromLatin1(caption));
        ToolBar1->addWidget(b);
        return b;
    };
    btnZoomIn = toolButton("btnZoomIn", "+");
    btnZoomOut = toolButton("btnZoomOut", "-");
    btnColors = toolButton("btnColors", "Colours");
    btnAutoRotate = named(new QToolButton(ToolBar1), "btnAutoRotate");
    btnAutoRotate->setText(QStringLiteral("Rotate"));
    btnAutoRotate->setCheckable(true);
    ToolBar1->addWidget(btnAutoRotate);
    // enabled only once the web client has connected; hidden throughout
    iNetButton = toolButton("iNetButton", "Internet");
    iNetButton->setEnabled(false);
    showInToolBar(iNetButton, false);
    BetaServer = label(ToolBar1, "BetaServer", "Beta server");
    ToolBar1->addWidget(BetaServer);
    lblNoCD = label(Panel3, "lblNoCD", "Please Insert a CD ");
    lblNoCD->setAlignment(Qt::AlignCenter);
    MapZoneImage = new TZoneImage(Panel3);
    MapZoneImage->setVisible(false);
    MapZoneImage->setMinimumSize(400, 300);
    MapZoneImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This is an assignment, not a signal connection, so there is one handler and assigning
    // another replaces it.
    MapZoneImage->OnSelectedZonesChange = [this] { recovering([this] { zoneMapChoiceChanged(); }); };
    ScrollBox1 = named(new QScrollArea(Panel3), "ScrollBox1");
    // Makes the scroll area resize the globe to its visible part. Without it the globe would keep
    // its own size while the window grows or shrinks.
    ScrollBox1->setWidgetResizable(true);
    // Made without a parent because setWidget further down hands it to the scroll area, which then
    // owns it.
    Globe = named(new TOrb4, "Globe");
    // a frame that cannot be drawn is reported like any failed command; the globe keeps its picture
    Globe->OnRenderError = [](const std::exception &e) { ShowExceptionDialog(e); };
    // Relative layer files are found in the program's folder (a test's own temporary folder); the
    // layers' caches go to the user's cache folder, as nothing is written beside the program.
    Globe->SetDataDirectory(startup.ProgramFolder);
    Globe->SetMetaDataDirectory(StandardCacheFolder());
    // The colour is written with blue in the high byte and red in the low one: 0x400000 is blue
    // 0x40 with no green or red. Read as the usual RGB it would be a dark red. In the same order,
    // 0xA06020 below is blue 0xA0, green 0x60 and red 0x20.
    Globe->Color = 0x400000; // dark blue around the globe
    Globe->SetSurfaceColor(0xA06020); // the sea, where no surface picture lies
    Globe->SetScrollBars(TScrollStyle::ssNone);
    // the window chooses areas itself and opens its menu with the right button
    Globe->MouseSelectButton = TOrbMouseButton::mzbNone;
    Globe->MouseZoomButton = TOrbMouseButton::mzbNone;
    // The window's eventFilter sees the globe's events before the globe does and can swallow them,
    // which is how it can take over the mouse.
    Globe->installEventFilter(this);
    ScrollBox1->setWidget(Globe);
    // Makes a list that serves as storage, not display: it is hidden and joins no layout, so it
    // takes no room. Panel3 owns it and deletes it.
    auto hiddenList = [this](const char *name) {
        auto *list = named(new QListWidget(Panel3), name);
        list->setVisible(false);
        return list;
    };
    // The returned pointer is dropped, so this list can be reached just by its object name.
    hiddenList("WheelMemo");
    LayerList = hiddenList("LayerList");
    ShapeFileList = hiddenList("ShapeFileList");
    DisplayedLoadedDCAs = hiddenList("DisplayedLoadedDCAs");
    LoadedDCAs = hiddenList("LoadedDCAs");
    layout->addWidget(ToolBar1);
    layout->addWidget(lblNoCD);
    layout->addWidget(MapZoneImage, 1); // shown in the globe's place
    // Same stretch as the zone map. The two share the place because one of them is hidden; showing
    // both at once would split the height between them, so a switch has to hide one and show the
    // other.
    layout->addWidget(ScrollBox1, 1);
}

// Hiding the widget itself does not work reliably in a QToolBar, hence the search for its action.
// A component that was never added to the bar matches no action, and the call then does nothing.
void TfrmMapDownloader::showInToolBar(QWidget *component, bool shown)
{
    // a tool bar shows its widgets through their actions
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == component)
            a->setVisible(shown);
}

// Creates the message pages from one table: a row gives the names and texts, the loop builds the
// common frame, and the switch adds what a particular page needs beyond that. The results go into
// Pages under the page's id.
void TfrmMapDownloader::buildMessagePages()
{
    // The tab widget is a child of Panel3 but not part of its layout. It is kept hidden and holds
    // the pages.
    PageControl1 = named(new QTabWidget(Panel3), "PageControl1");
    PageControl1->tabBar()->setVisible(false);
    PageControl1->setVisible(false);
    using THandler = void (TfrmMapDownloader::*)();
    struct TClick {
        const char *name, *caption;
        THandler handler; // none: the Part that owns the page's action connects it
    };
    // A row of the table. A null comment means the page gets no text below its caption, and an
    // empty clicks list gives a page without buttons, as with PleaseWait, which the user cannot
    // dismiss from the page.
    struct TPage {
        TPageId id;
        const char *page, *panelName, *captionName, *caption, *comment;
        std::vector<TClick> clicks;
    };
    // The two ways a page is left. Which one a Cancel uses is part of the table: NoConn, TRPRuns,
    // PPCND, TRPNI and UA go through the refresh variant, while the other connected ones just use
    // hide.
    const THandler hide = &TfrmMapDownloader::HideMessageAndRefresh;
    const THandler refresh = &TfrmMapDownloader::RefreshMessageAndTimer;
    const TPage pages[] = {
        {pgMCDR, "MCDR", "Panel56", "lblMCDR", "Insert map CD", "lblMCDRComment",
         {{"lblMCDRNext", "Next >", nullptr}, {"lblMCDRCancel", "Cancel", hide}}},
        {pgPFSD, "PFSD", "Panel26", "Label8", "Erase Memory Card", "lblPFSDComment",
         {{"lblFormatSD", "Erase", nullptr}, {"lblNoDontFormat", "No, Abort", hide}}},
        {pgNES, "NES", "PanelFreeSpace", "Label17", "Not enough space", nullptr,
         {{"EraseSpeechFiles", "Remove", nullptr}, {"AbortFreeSpace", "No, Abort", hide}}},
        {pgSL, "SL", "Panel23", "Label10", "Select Languages", nullptr,
         {{"lblSelLang", "Update", nullptr}, {"lblSelLangCancel", "Cancel", nullptr}}},
        {pgDLGPS, "DLGPS", "Panel20", "lblDnldGPSLog", "Download GPS log files", nullptr,
         {{"lblDelLog", "Delete GPS Log", nullptr}, {"lblDnldLog", "Download GPS Log", nullptr}, {"lblDLGPSCancel", "Cancel", hide}}},
        {pgDND, "DND", "Panel60", "lblDND", "Connect Wyv to PC", "lblDNDComment", {{"lblDNDCancel", "Cancel", hide}}},
        {pgDLBMP, "DLBMP", "Panel65", "lblDLBMP", "Download Bitmaps", nullptr,
         {{"lblDelBMP", "Delete Bitmap", nullptr}, {"lblDnldBMP", "Download Bitmap", nullptr}, {"lblBMPDnldClose", "Cancel", hide}}},
        {pgNoConn, "NoConn", "Panel59", "lblNoConnCaption", "Unable to connect to device", "lblNoConnComment",
         {{"lblNoConnNext", "Next >", nullptr}, {"lblNoConnCancel", "Cancel", refresh}}},
        {pgTRPRuns, "TRPRuns", "Panel69", "lblTRPRunsCaption", "Trailon running", "lblTRPRunsComment",
         {{"lblTRPRunsNext", "Next >", nullptr}, {"lblTRPRunsCancel", "Cancel", refresh}}},
        {pgPPCND, "PPCND", "Panel72", "lblPPCNDCaption", "Connect Pocket PC to PC", nullptr,
         {{"lblPPCNDNext", "Next >", nullptr}, {"lblPPCNDCancel", "Cancel", refresh}}},
        {pgTRPNI, "TRPNI", "Panel75", "lblTRPNICaption", "Trailon Not Installed", "lblTRPNIComment",
         {{"lblTRPNIYes", "Yes", nullptr}, {"lblTRPNINo", "No", refresh}}},
        {pgInDelMode, "InDelMode", "Panel94", "lblIDMCaption", "Cannot select Map", "lblIDMComment", {{"lblIDMOK", "OK", hide}}},
        {pgDELQ, "DELQ", "Panel100", "DELQCaption", "Delete Maps", "DELQComment", {{"DELQYes", "Yes", nullptr}, {"DELQNo", "No", hide}}},
        {pgUA, "UA", "Panel103", "UACaption", "", "UAComment", {{"UAYes", "Yes", nullptr}, {"UANo", "No", refresh}}},
        {pgDNLD, "DNLD", "ProgressGroupBox1", "Label2", "Downloading Maps", nullptr, {{"lblCancel", "Cancel", nullptr}}},
        {pgPleaseWait, "PleaseWait", "Panel119", "lblPleaseWait", "Please wait", nullptr, {}},
    };
    for (const TPage &p : pages) {
        // A reference, so the assignments below fill the stored entry itself and not a copy.
        TMessagePage &m = Pages[p.id];
        m.page = named(new QWidget, p.page);
        // The internal name doubles as the tab's text. That is harmless for the user, since the
        // tab bar is hidden.
        PageControl1->addTab(m.page, QString::fromLatin1(p.page));
        // The page is the panel's parent but has no layout, so nothing here positions the panel;
        // apart from the minimum width set at the end, its geometry is up to the code that shows
        // it.
        m.panel = panel(m.page, p.panelName);
        // Selected by name for the reason given for the title strips: a general QFrame rule would
        // draw the grey border around the labels in the panel too.
        m.panel->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #636363; }").arg(QString::fromLatin1(p.panelName)));
        auto *v = new QVBoxLayout(m.panel);
        v->setContentsMargins(0, 0, 0, 6);
        m.caption = label(m.panel, p.captionName, p.caption);
        m.caption->setStyleSheet(QStringLiteral("background: #2222AA; color: white; font-weight: bold; padding: 4px;"));
        v->addWidget(m.caption);
        // Pages without a comment name leave m.comment untouched, so code that sets a page's text
        // must know that the page has one.
        if (p.comment) {
            // what the handheld pages ask of the user; the others' texts come with their page
            const char *text = p.id == pgDND ? kConnectHelp
                               : p.id == pgNoConn
                                   ? "The handheld does not answer. Check that it is in its cradle and synchronised "
                                     "with this PC, then press Next."
                               : p.id == pgTRPRuns
                                   ? "The navigation software is running on the handheld. Close it there, then press Next."
                               : p.id == pgTRPNI
                                   ? "The navigation software is not installed on the handheld. Install it now?"
                               : p.id == pgPFSD
                                   ? "Erasing deletes everything on the memory card in the unit: its maps, GPS logs and "
                                     "screen captures. They cannot be brought back. Erase the card now?"
                               : p.id == pgDELQ
                                   ? "The chosen maps are deleted from the unit or the card that holds them. You can "
                                     "install them again from the map CD. Delete them now?"
                                   : "";
            m.comment = label(m.panel, p.comment, text);
            // Without wrapping, the label would ask for the width of the whole text on a single
            // row and stretch the panel with it.
            m.comment->setWordWrap(true);
            m.comment->setMargin(6);
            v->addWidget(m.comment);
        }
        // Adds the page's own widgets between the comment and the row of buttons. The lists and
        // the language progress bar are not kept in members here; their object names are the
        // handle to them. The download page's widgets do go into members.
        switch (p.id) {
        case pgNES: v->addWidget(named(new QListWidget(m.panel), "WyvSpeechFiles")); break;
        case pgSL:
            v->addWidget(named(new QListWidget(m.panel), "SoundFileListView"));
            v->addWidget(label(m.panel, "pnlSpeechSize", ""));
            v->addWidget(named(new QProgressBar(m.panel), "LanguageProgress"));
            break;
        case pgDLGPS:
            v->addWidget(named(new QListWidget(m.panel), "GPSLogList"));
            v->addWidget(label(m.panel, "lblDirListStatus", ""));
            break;
        case pgDLBMP: v->addWidget(named(new QListWidget(m.panel), "BMPList")); break;
        case pgDNLD:
            TotalProgress = named(new QProgressBar(m.panel), "TotalProgress");
            FileProgress = named(new QProgressBar(m.panel), "FileProgress");
            // The bars show no number of their own because separate percent labels stand beside
            // them.
            TotalProgress->setTextVisible(false);
            FileProgress->setTextVisible(false);
            Label3 = label(m.panel, "Label3", "Please wait...");
            Label5 = label(m.panel, "Label5", "");
            Label5->setWordWrap(true);
            DispPcnt = label(m.panel, "DispPcnt", "0%");
            MapProgPcnt = label(m.panel, "MapProgPcnt", "0%");
            for (QLabel *l : {Label3, Label5})
                l->setMargin(4);
            v->addWidget(Label3);
            v->addWidget(Label5);
            // Pairs a bar with its label: TotalProgress with DispPcnt and FileProgress with
            // MapProgPcnt. Whoever updates a bar has to set the matching label as well, as nothing
            // connects the two.
            for (auto [bar, percent] : {std::pair{TotalProgress, DispPcnt}, std::pair{FileProgress, MapProgPcnt}}) {
                auto *line = new QHBoxLayout;
                line->setContentsMargins(4, 0, 4, 0);
                line->addWidget(bar, 1);
                // A fixed width keeps the bar's length steady while the text grows from "0%" to
                // "100%".
                percent->setFixedWidth(40);
                percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                line->addWidget(percent);
                v->addLayout(line);
            }
            // Hidden and left out of the layout; it exists as a member and a named child of the
            // panel.
            shpCancel = named(new TShape(m.panel), "shpCancel");
            shpCancel->setVisible(false);
            break;
        default: break;
        }
        auto *row = new QHBoxLayout;
        // The leading stretch pushes the buttons to the right edge, in the order of the table.
        row->addStretch();
        for (const TClick &c : p.clicks) {
            auto *click = named(new TClickLabel(QString::fromLatin1(c.caption), m.panel), c.name);
            click->setMargin(4);
            // a command waits for a choice in the normal look, which reads as switched off; the others
            // are ready at once
            const bool waitsForAChoice = p.id == pgDLGPS && c.handler == nullptr;
            // On the GPS log page this passes false for Delete and Download, which have no handler
            // in the table, and true for Cancel, which has one.
            TLabelButton::SetHighlight(nullptr, click, !waitsForAChoice);
            if (c.handler)
                connect(click, &TClickLabel::Click, this, c.handler);
            row->addWidget(click, 0, Qt::AlignRight);
            // Keeps the table's order, so positions carry meaning: on the MCDR page, clicks[0] is
            // Next and clicks[1] is Cancel. Reordering a row in the table changes what an index
            // refers to.
            m.clicks.push_back(click);
        }
        v->addLayout(row);
        // Kept so that the row can be reached later; the panel's layout owns it since addLayout.
        m.row = row;
        m.panel->setMinimumWidth(300);
    }
    PageControl1->resize(2, 2);
}

// Builds one row of controls per colour group on the Colours page. The position in the table is
// the group's index throughout: the click handlers receive it and buildLegend uses it to find the
// group.
void TfrmMapDownloader::buildColourGroups()
{
    // presenter, group, swatch prefix, caption, colour label, width label, up-down
    const struct {
        int id;
        const char *group, *swatch, *caption, *colour, *width, *upDown;
    } groups[] = {
        {20, "GroupBox3", "MDNA", "Map not available", "Label20", "Label22", "UpDown3"},
        {21, "GroupBox2", "MDA", "Map available from Korvex", "Label6", "Label14", "UpDown1"},
        {22, "GroupBox5", "MRR", "Ready to install", "Label27", "Label29", "UpDown5"},
        {23, "GroupBox4", "MDOD", "Map on device", "Label24", "Label26", "UpDown4"},
        {24, "GroupBox1", "MCD", "Map on current CD", "Label16", "Label19", "UpDown2"},
    };
    auto *colours = new QVBoxLayout(tsSettingsColors);
    // Runs over ColourGroups but reads the table by the same index, so the array must not have
    // more entries than the table's five rows. The numbers in the widget names do not follow the
    // index: index 0 is GroupBox3 and UpDown3.
    for (size_t i = 0; i < ColourGroups.size(); ++i) {
        const auto &g = groups[i];
        TColourGroup &c = ColourGroups[i];
        // Differs from the index: group 0 has presenter 20 and group 4 has presenter 24. The
        // handlers below are given the index, not this number.
        c.PresenterID = g.id;
        c.Group = named(new QGroupBox(QString::fromLatin1(g.caption), tsSettingsColors), g.group);
        auto *row = new QHBoxLayout(c.Group);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(2); // the side panel's width leaves no more room for the outline caption
        const QString prefix = QString::fromLatin1(g.swatch);
        c.Main = new TColourSwatch(c.Group);
        c.Main->setObjectName(prefix);
        c.Main->setFixedSize(40, 20);
        row->addWidget(c.Main);
        const char *styleSuffix[] = {"s", "c", "h"};
        // The style number passed to SetFill for the three small swatches. For the third, k is 2
        // and the style is 7; StyleSwatchClick is handed k, so it has to do its own translation
        // from position to style.
        const int styleOf[] = {0, 1, 7};
        for (int k = 0; k < 3; ++k) {
            c.Styles[size_t(k)] = new TColourSwatch(c.Group);
            // The suffix makes the names distinct within a group: for MDNA the small swatches are
            // MDNAs, MDNAc and MDNAh, next to the main one named plain MDNA.
            c.Styles[size_t(k)]->setObjectName(prefix + QLatin1String(styleSuffix[k]));
            c.Styles[size_t(k)]->SetFill(0, styleOf[k]);
            row->addWidget(c.Styles[size_t(k)]);
            // Both i and k are captured by value. They are loop variables, and references to them
            // would dangle once the loop has moved on, long before a click arrives.
            connect(c.Styles[size_t(k)], &TColourSwatch::Clicked, this, [this, i, k] { StyleSwatchClick(int(i), k); });
        }
        c.Colour = named(new TClickLabel(QStringLiteral("Outline"), c.Group), g.colour);
        connect(c.Colour, &TClickLabel::Click, this, [this, i] { ColourLabelClick(int(i)); });
        connect(c.Main, &TColourSwatch::Clicked, this, [this, i] { MainSwatchClick(int(i)); });
        row->addWidget(c.Colour);
        // Hidden and not added to the row, so it takes no space; it holds the outline width as
        // text, starting at 1.
        c.Width = label(c.Group, g.width, "1");
        c.Width->setVisible(false);
        // The joined name, such as UpDown3Down, is a temporary string that lives until the end of
        // this statement. That suffices for naming the button, but the pointer must not be kept
        // beyond it.
        c.Down = named(new QPushButton(QStringLiteral("<"), c.Group), (std::string(g.upDown) + "Down").c_str());
        c.Up = named(new QPushButton(QStringLiteral(">"), c.Group), (std::string(g.upDown) + "Up").c_str());
        for (QPushButton *b : {c.Down, c.Up}) {
            b->setFixedWidth(22);
            row->addWidget(b);
        }
        row->addStretch();
        // One handler serves both buttons; the flag tells them apart, true for the ">" button and
        // false for "<".
        connect(c.Up, &QPushButton::clicked, this, [this, i] { UpDownClick(int(i), true); });
        connect(c.Down, &QPushButton::clicked, this, [this, i] { UpDownClick(int(i), false); });
        colours->addWidget(c.Group);
    }
    ShowSurface = named(new QCheckBox(QStringLiteral("Show surface picture"), tsSettingsColors), "ShowSurface");
    ShowSurface->setChecked(true);
    // Listens to clicked and not to toggled, so that setting the box from code, as just above,
    // does not trigger an update of the presenters.
    connect(ShowSurface, &QCheckBox::clicked, this, [this] { recovering([this] { UpdatePresenters(); }); });
    colours->addWidget(ShowSurface);
    colours->addStretch();
}

// Fills Panel10 with six pairs of swatch and caption. It touches ColourGroups just to append to
// Keys, and the captions start empty, to be filled in when the texts are set.
void TfrmMapDownloader::buildLegend()
{
    // the second key shows the colour of the areas chosen on the globe, not a colour group
    constexpr size_t kChosenKey = ~size_t(0);
    // key swatch and caption, two columns: what each colour of the globe means
    auto *grid = new QGridLayout(Panel10);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setVerticalSpacing(0);
    const struct {
        // Index into ColourGroups, hence tied to the row order in buildColourGroups: 3 is the map
        // on the device, 2 ready to install, 4 the current CD, 1 available and 0 not available.
        size_t group;
        const char *swatch, *caption;
        QLabel **label;
    } keys[] = {
        {3, "MDOD2", "Label21", &Label21}, {kChosenKey, "MDOD3", "Label34", &Label34}, {2, "MRR3", "Label23", &Label23},
        {4, "MCD3", "Label25", &Label25},  {1, "MDA3", "Label28", &Label28},  {0, "MDNA3", "Label30", &Label30},
    };
    int n = 0;
    for (const auto &k : keys) {
        auto *swatch = new TColourSwatch(Panel10);
        swatch->setObjectName(QString::fromLatin1(k.swatch));
        // The test is needed because the marker would index far outside the array. A swatch added
        // to Keys can be reached through its group; the chosen-areas key, named MDOD3 although it
        // belongs to no group, has to be coloured on its own.
        if (k.group != kChosenKey)
            ColourGroups[k.group].Keys.push_back(swatch);
        *k.label = label(Panel10, k.caption, "");
        // Fills the grid downwards, three keys to a column pair. For the fifth key, n is 4: row 4
        // % 3 = 1 and column (4 / 3) * 2 = 2, with its caption in column 3. A seventh key would
        // start a third pair at column 4 and need more than the panel's fixed width allows for.
        grid->addWidget(swatch, n % 3, (n / 3) * 2);
        grid->addWidget(*k.label, n % 3, (n / 3) * 2 + 1);
        ++n;
    }
}
