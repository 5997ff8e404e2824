// The main window: owner of all device, media and map state of the desktop program.
// The globe, the map lists and the commands plug into the components named here.
#pragma once

#include "PatchTasks.h"
#include "uLabelButton.h"
#include "uSetupIni.h"
#include "uTrace.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class TLanguageTransform;
class TNavRAPIImpl;
class TfrmLoading;

// What the program entry hands over: the command line's arguments after the program
// name, and the program's folder (tests use their own).
struct TStartup {
    QStringList Arguments;
    QString ProgramFolder; // with a trailing separator
};

// The globe view kept in Presenters.ini; the globe component reads and sets it.
struct TOrbView {
    double Scale = 1e-06;
    double XRot = 56.0;
    double YRot = -50.0;
    double CLat = 0.0;
    double CLon = 0.0;
};

class TfrmMapDownloader : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMapDownloader(const TStartup &startup, QWidget *parent = nullptr);
    ~TfrmMapDownloader() override;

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
    QTimer *timConnected, *tInstallingAcrobat, *NMEAReadTimer, *BaudRateFindTimer;
    TLanguageTransform *LanguageTransform1;
    TLabelButton *LabelButton1;
    TPatchTasks *PatchTasks;
    QMenu *OrbPopupMenu1;

    // Shared state of the window.
    QString ProgramFolder;
    QString TempFolderPath;
    QString TempFolder3Path;
    QString LanguageCode;
    QString ProductCode;
    QString DeviceBinFolder;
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
    bool InstallPathProblem = false;
    std::unique_ptr<TTraceTiming> TraceTiming; // TraceNames, TraceStarts and MessageText
    int LastClientWidth = -1;
    QString VersionFilePath;
    QString HelpFile;
    QStringList CaptureFileList, GPSLogFileList, SpeechFileList;
    TOrbView GlobeView;

    // The menu item (or sub-menu) of that name.
    QAction *MenuItem(const QString &name) const;
    // Whether a component of that name is shown: menu items by their own flag, widgets
    // by their own flag (not by whether their window is on screen).
    bool ComponentShown(const QString &name) const;

    void InitApp(QObject *sender, const QString &productCode);
    void ResizeScreen();
    void ReadSetupINI();
    void WriteSetupINI();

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
    void RecoverFromException(const std::exception &e);

public slots:
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormActivate(QObject *sender);
    void FormClose(QObject *sender);
    void FormDestroy(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildLeftArea();
    void buildDevicePanels(QWidget *page);
    void buildBottomArea();
    void buildMainArea();
    void buildMessagePages();
    void showPage(QWidget *page, QWidget *panel, bool reposition = true);
    void applyProductSwitch(uint8_t type);
    void setShown(const QString &name, bool shown);
    QString settingsFile() const;
    QString presentersFile() const;

    TStartup startup;
    bool shownOnce = false;
    bool closed = false;
};

// The main window of the running program (the form's global reference).
extern TfrmMapDownloader *frmMapDownloader;
