// The main window: owner of all device, media and map state of the desktop program.
// The globe, the map lists and the commands plug into the components named here.
#pragma once

#include "PatchTasks.h"
#include "uFolderNames.h"
#include "uLabelButton.h"
#include "uSetupIni.h"
#include "uTrace.h"

#include <QColor>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <array>
#include <exception>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class TLanguageTransform;
class TDeviceComm;
class TNavRAPIImpl;
class TfrmLoading;

// What the program entry hands over: the command line's arguments after the program
// name, and the program's folder (tests use their own).
struct TStartup {
    QStringList Arguments;
    QString ProgramFolder; // with a trailing separator
};

// The globe view kept in Presenters.ini. Both projections' values are kept, so that
// closing with one of them active leaves the other's saved view as it was.
struct TOrbView {
    double Scale = 1e-06;
    double XRot = 56.0;
    double YRot = -50.0;
    double CLat = 0.0;
    double CLon = 0.0;
};

// What Settings.ini asks of the globe; the globe component applies it when it is built.
struct TGlobeSettings {
    QString ProjectionClass = QStringLiteral("TSphericalPrj");
    bool Limits = false;        // the Mercator projection's minimum and maximum in force
    bool Mercator = false;      // the view commands' Mercator flag
    bool DayNight = false;      // day and night shading
    bool TransparentOrb = false;
    bool RotateWithLeftButton = true;
    QColor SelectionPen = Qt::black;
    int SelectionPenWidth = 2;
    QColor SelectionBrush = QColor(0, 0x80, 0); // green, 0x8000 as the forms write it
    int Redraws = 0;            // redraw requests so far
};

// The zone map's four map categories, copied from the layer check boxes.
struct TZoneMapFlags {
    bool POIs = true, Roads = true, WaterAndParks = true, Contours = true;
};

// A media refresh that needs the folder-structure upgrade (area 1: card in the device, 2: PC card).
struct TUpgradeDeviceDirectoryRecord {
    uint8_t StorageArea = 0;
    int CardIndex = 0;
    QString RootPath;
};

class TfrmMapDownloader : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMapDownloader(const TStartup &startup, QWidget *parent = nullptr);
    ~TfrmMapDownloader() override;

    // Lookups by the names the rest of the program knows (the device-choice menu, tests).
    QAction *MenuItem(const QString &name) const;
    // Whether a component is shown by its own flag, not by whether its window is on screen.
    bool ComponentShown(const QString &name) const;

    // Read access to the shared state.
    const QString &languageCode() const { return LanguageCode; }
    const QString &productCode() const { return ProductCode; }
    const QString &deviceBinFolder() const { return DeviceBinFolder; }
    const QString &updatesURL() const { return UpdatesURL; }
    const QString &supportURL() const { return SupportURL; }
    const QString &lastSD() const { return LastSD; }
    const TFolderNames &folderNames() const { return FolderNames; }
    const TOrbView &globeView() const { return GlobeView; }
    const TGlobeSettings &globeSettings() const { return GlobeSettings; }
    const TZoneMapFlags &zoneMapFlags() const { return ZoneMapFlags; }
    const QStringList &comPorts() const { return ComPorts; }
    bool refreshOnConnect() const { return RefreshOnConnect; }
    int detectTick() const { return DetectTick; }
    bool deviceTimerActive() const;
    int refreshCount() const { return RefreshCount; }

    void InitApp(QObject *sender, const QString &productCode);
    void ResizeScreen();
    void ReadSetupINI();
    void WriteSetupINI();
    void SetLanguageMenu(const QString &code);
    void GetAllComPorts();
    void LoadFolderNames();

    // Message pages and dialogs.
    void ShowPFSDPage();
    void ShowNESPage();
    void ShowSLPage();
    void ShowDLGPSPage();
    void ShowDNDPage();
    void ShowDLBMPPage();
    void ShowNoConnPage();
    void ShowTRPRunsPage();
    void ShowPPCNDPage();
    void ShowTRPNIPage();
    void ShowInDelModePage();
    void ShowDELQPage();
    void ShowUAPage();
    void ShowDNLDPage();
    void ShowPleaseWaitPage();
    void HidePageControl();
    void ShowSettingsColorsTab();
    void ShowLayersTab();
    int ShowCustomDlg(const QString &text, const QString &caption, const QString &secondButton,
                      const QString &buttonText, int kind);
    bool ShowMessageBox(const QString &text, QMessageBox::StandardButtons buttons);
    // Text := "NOT AVAILABLE" unless a translation is found; true when one was.
    bool GetTranslatedString(const QString &section, const QString &identifier, const QString &key,
                             const QString &def, QString &text) const;
    // The common end of the window's exception handlers; never raises.
    void RecoverFromException(const std::exception &e);

    // Commands' enabled states, saved and restored around long operations.
    void SaveButtonStates();
    void DisableButtons();
    void EnableButtons();

    // Media and globe refreshes; see the comments in the .cpp for what they do today.
    void RefreshAll();
    void UpdateMapPresenters(int layerIndex);

public slots:
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormActivate(QObject *sender);
    void FormClose(QObject *sender);
    void FormDestroy(QObject *sender);
    void HideMessageAndRefresh();
    void RefreshMessageAndTimer();
    void OrbMouseLeave();

protected:
    // Step 10 of InitApp: the globe's layers, presenter 31 with the city marker, the sky
    // objects and the surface texture, filled in by the globe component.
    virtual void InitAppGlobeLayers();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One message page of PageControl1.
    enum TPageId {
        pgMCDR, pgPFSD, pgNES, pgSL, pgDLGPS, pgDND, pgDLBMP, pgNoConn, pgTRPRuns, pgPPCND, pgTRPNI, pgInDelMode,
        pgDELQ, pgUA, pgDNLD, pgPleaseWait, pgCount
    };
    struct TMessagePage {
        QWidget *page = nullptr;
        QFrame *panel = nullptr;
        QLabel *caption = nullptr;
        QLabel *comment = nullptr;
        std::vector<TClickLabel *> clicks;
    };

    // Building the form (ufrmMapDownloaderForm.cpp).
    void buildMenus();
    void buildLeftArea();
    void buildDevicePanels(QWidget *page);
    void buildBottomArea();
    void buildMainArea();
    void buildMessagePages();
    QAction *addItem(QMenu *menu, const char *name, const char *caption, bool checkable = false);
    QMenu *addSubMenu(QWidget *parent, const char *name, const char *caption, QAction *&action);

    void connectCommands();
    void viewChoiceChanged();
    void applyViewChoices(); // the view and layer choices to the globe and the zone map
    void showPage(TPageId id, bool reposition = true);
    void showInToolBar(QWidget *component, bool shown);
    std::vector<QObject *> buttonControls() const;
    static void setComponentEnabled(QObject *component, bool enabled); // menu item or widget
    void applyProductSwitch(uint8_t type);
    void flattenMenu(QPointer<QAction> &subMenu, QAction *item);
    void setLanguageItem(const QString &code);
    // The presenters of Presenters.ini: filled in with the globe's presenter store.
    void ReadPresenters();
    void readGlobeView();
    void writeGlobeView();
    bool CheckInstallPath();
    // Runs a step; an exception of either root goes to RecoverFromException. True when it ran through.
    template <typename F> bool recovering(F &&step);
    QString settingsFile() const;
    QString presentersFile() const;

    // Components (names as the other parts of the program know them).
    QWidget *Panel1, *Panel2, *Panel3, *Panel10, *Panel12, *pSBAddPanel;
    QTabWidget *PageControl2, *PageControl5, *PageControl6, *PageControl7, *PageControl4, *PageControl1;
    QWidget *tsPC, *tsOnDevice, *tsPCMaps, *tsPCSettings, *tsSettingsColors, *tsSettingsLayers, *tsGPSComms;
    QWidget *tsDevMaps, *tsTargetDevSettings, *tsRoute, *tsGuidance, *tsLogging, *tsGPS, *tsDisplay, *tsStartup;
    QTableWidget *sgdDesciption;
    QLabel *lblTotal;
    QTextEdit *reCopyHelp, *reOnDeviceHelp;
    QPushButton *sbAddPCSD, *sbAddSD, *sbAddWYV, *bUpdateDeviceSettings;
    QCheckBox *POICheckBox, *RoadCheckBox, *WaterCheckBox, *TopoCheckBox;
    QLabel *POIbitmap1, *POIbitmap2, *ROADBitmap1, *ROADBitmap2, *WATERBitmap1, *WATERBitmap2, *TOPOBitmap1, *TOPOBitmap2;
    QListWidget *cbComPortList;
    QWidget *Orb41;
    QFrame *Panel4, *Panel8, *Panel7, *Panel9, *Panel6, *Panel5;
    QLabel *lblWYV4100MemorySpace, *lblWYV4100Target, *lblWYV4100SDMemorySpace, *lblWYV4100SD, *lblPCSDMemorySpace,
        *lblPCSDTarget;
    QComboBox *cmbIntSDType, *cmbRMType;
    QListWidget *lbMainMemory, *lbInternalSD, *lbPCRM;
    QTextEdit *WebBrowser1;
    QPlainTextEdit *ActiveHelpMemo;
    QLabel *lblNoCD, *MapZoneImage;
    QScrollArea *ScrollBox1;
    QWidget *Globe;
    QToolBar *ToolBar1;
    QLabel *imgConnected, *imgDisconnected, *BetaServer;
    QToolButton *btnAutoRotate;
    QListWidget *LayerList, *ShapeFileList, *DisplayedLoadedDCAs, *LoadedDCAs;
    QTimer *timConnected, *tInstallingAcrobat, *NMEAReadTimer, *BaudRateFindTimer;
    TLanguageTransform *LanguageTransform1;
    TLabelButton *LabelButton1;
    TPatchTasks *PatchTasks;
    QMenu *OrbPopupMenu1;
    std::array<TMessagePage, pgCount> Pages;
    QProgressBar *TotalProgress, *FileProgress;
    TShape *shpCancel;

    // Menu items. The four sub-menus that product type 6 flattens go away with their
    // menus; the guarded pointers then read null.
    QAction *mFile, *mBackup, *mRestore, *mExitPlotvane;
    QAction *mMapTools, *mSelectMaps, *mAddWYV, *mAddSD, *mAddPCSD, *mDelete, *mFindCity, *mEditPOIs, *mBaseMaps,
        *mEditFavourites, *mGet_NMEA_LogFileFromDevice;
    QPointer<QAction> mAddto, mNMEA_LogFiles, mUpdateSoftware, pAddTo;
    QAction *mView, *mRefresh, *mShowWorkArea, *mMercatorPrj, *mShowDayNight, *mShowTransparent;
    QAction *mSpeech, *mChangeLanguages, *mVoiceEditor;
    QAction *mSetup, *mSetupDevice, *mSetupDesktop, *mSetDesktopLang, *mSelectColors, *mSelectLayers, *mShowAreaName,
        *mShowLatitudeandLongitude, *mShowDataLocation, *mShowTechnicalInfo, *mShowGMTOffset, *mShowMyMapLayers,
        *mCheckForUpdatesOnTheWeb, *mUpdateSoftwareonDevice, *mSelectDevice;
    QAction *mTools, *mFormatSDcard, *mBMPFiles, *mToolTests, *mRecoverLostMemory;
    QAction *mHelp, *mOnlineSupport, *mReadUserManual, *mReadQuickStartGuide, *mInstallAcrobat, *mAbout, *mDebug;
    QAction *mForceSBLupdate;
    QAction *pSelectMaps, *pAddWYV, *pAddSD, *pAddPCSD, *pDelete, *pBaseMaps, *pFindCity, *pRefresh;
    // The ten desktop languages in the order of their codes "UK,DEU,ITA,ESN,DAN,US,FRA,NLD,SWE,AUS".
    std::array<QAction *, 10> LanguageItems{};

    // Shared state of the window.
    QString ProgramFolder;
    QString TempFolderPath;
    QString TempFolder3Path;
    QString LanguageCode;
    QString ProductCode;
    QString DeviceBinFolder;
    TFolderNames FolderNames; // NANDFolder and SDFolder per category
    QString RemovableDrive;
    bool DeviceConnected = false;
    int DetectTick = 4;
    bool RefreshOnConnect = true;
    bool FirstDetection = true;
    bool InDeviceTimer = false, RefreshInProgress = false, ConnectingInProgress = false, ChildAppRunning = false;
    int QueuedCardEvent = 0, QueuedCDEvent = 0;
    QChar QueuedCardDrive = QLatin1Char('C'), QueuedCDDrive = QLatin1Char('C');
    QString DeviceModel;
    int SelectedCardIndex = -1;
    QString SelectedZoneName;
    int PCCardFreeMB = -1;
    int PCCardTotalSize = 0, CardFreeMB = 0;
    bool DeviceCardAvailable = false;
    bool MapCDPresent = false;
    bool ZoneMapMode = false;
    QString LastSD;
    QString UpdatesURL, SupportURL;
    std::unique_ptr<TfrmLoading> LoadingForm;
    TNavRAPIImpl *NavRAPIImpl = nullptr;
    TDeviceComm *DeviceCommInstance = nullptr; // owned by the window; its session is the shared one
    bool InstallPathProblem = false;
    std::unique_ptr<TTraceTiming> TraceTiming; // TraceNames, TraceStarts and MessageText
    int LastClientWidth = -1;
    QString VersionFilePath;
    QString HelpFile;
    QStringList CaptureFileList, GPSLogFileList, SpeechFileList;
    std::vector<TUpgradeDeviceDirectoryRecord> UpgradeList;
    QStringList ComPorts;
    TOrbView GlobeView;
    int TimeZoneLayerIndex = -1, FirstMapLayerIndex = -1, DCALayerIndex = -1, CitiesLayerIndex = -1;
    TGlobeSettings GlobeSettings;
    TZoneMapFlags ZoneMapFlags;
    bool ButtonsEnabled = true;
    std::vector<bool> SavedButtonStates;
    int RefreshCount = 0;

    TStartup startup;
    bool shownOnce = false;
    bool closed = false;
};

// The main window of the running program (the form's global reference).
extern TfrmMapDownloader *frmMapDownloader;
