// The main window: owner of all device, media and map state of the desktop program.
// The globe, the map lists and the commands plug into the components named here.
#pragma once

#include "OrbSysUtils.h"
#include "PatchTasks.h"
#include "uExceptions.h"
#include "uGPSReceiver.h"
#include "uMapDownload.h"
#include "uColourSwatch.h"
#include "uFolderNames.h"
#include "uLabelButton.h"
#include "uChildPrograms.h"
#include "uSetupIni.h"
#include "uUpgradeRules.h"
#include "uWebClient.h"
#include "uTrace.h"

#include <QColor>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <functional>
#include <array>
#include <exception>
#include <memory>
#include <vector>

// The main window's section of the language files.
inline const QString kMainWindow = QStringLiteral("TfrmMapDownloader");

class QAction;
class QPainter;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QBoxLayout;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QTabWidget;
class QTableWidget;
class QTemporaryDir;
struct TInstallContext;
class QTextEdit;
class QTimer;
class TQCCom32;
class QToolBar;
class QToolButton;
class TLanguageTransform;
class TIniFile;
class TDeviceComm;
class TNavRAPIImpl;
struct TLanguageSources;
class TDeviceSettingsPage;
class TfrmLoading;
class TOrb4;
class TOrbObject;
class TOrbLayer;
class TOrbPen;
class TOrbBrush;
class TUSBEvents;
class TZoneImage;

// The hourglass for as long as it lives.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// What the program entry hands over: the command line's arguments after the program
// name, and the program's folder (tests use their own).
struct TStartup {
    TStartup(QStringList arguments, QString programFolder, QString userFolder = {})
        : Arguments(std::move(arguments)), ProgramFolder(std::move(programFolder)), UserFolder(std::move(userFolder))
    {
    }
    QStringList Arguments;
    QString ProgramFolder; // with a trailing separator
    QString UserFolder;    // the user's own files; empty: the program folder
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

// One coverage area of the globe's coverage-area layer, indexed by object ID.
struct TDCA {
    QString Code;
    QString CheckFile; // the area's ".CHK" file on the CD, or empty
    QString Detail;
    int State = -1;    // see the presenter table of UpdateMapPresenters
    QString TimeZone;
    int64_t Size = 0;  // bytes of the area's files on the CD
};

// One colour group of the settings page: the presenter it edits and its controls.
struct TColourGroup {
    int PresenterID = 0;
    QGroupBox *Group = nullptr;
    TColourSwatch *Main = nullptr;
    std::vector<TColourSwatch *> Keys;             // in the legend below the globe
    std::array<TColourSwatch *, 3> Styles{};       // solid, clear, diagonal cross
    TClickLabel *Colour = nullptr; // its colour is the outline colour
    QLabel *Width = nullptr;       // the outline width as text
    QPushButton *Up = nullptr, *Down = nullptr;
    int BrushStyle = 1;
};

struct TDeviceFileChoice;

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
    TOrb4 *globe() const { return Globe; }
    int timeZoneLayerIndex() const { return TimeZoneLayerIndex; }
    int dcaLayerIndex() const { return DCALayerIndex; }
    int firstMapLayerIndex() const { return FirstMapLayerIndex; }
    int citiesLayerIndex() const { return CitiesLayerIndex; }
    const QString &dcaShapeBase() const { return DCAShapeBase; }
    const std::vector<TDCA> &dcaList() const { return DCAList; }
    int mapActionType() const { return MapActionType; }
    bool mapCDPresent() const { return MapCDPresent; }
    QChar mapCDDrive() const { return MapCDDrive; }
    const QString &mapCDDataFolder() const { return MapCDDataFolder; }
    const QString &zoneControlFile() const { return ZoneControlFile; }
    const QString &removableDrive() const { return RemovableDrive; }
    int pcCardFreeMB() const { return PCCardFreeMB; }
    int64_t pcCardTotalSize() const { return PCCardTotalSize; }
    bool deviceCardAvailable() const { return DeviceCardAvailable; }
    const QString &helpLanguage() const { return HelpLanguage; }
    const QString &manualLanguage() const { return ManualLanguage; }
    TOrbObject *cityMarker() const { return CityMarker; }
    const std::array<TOrbObject *, 13> &skyObjects() const { return SkyObjects; }
    QListWidget *loadedDCAs() const { return LoadedDCAs; }
    const std::array<TColourGroup, 5> &colourGroups() const { return ColourGroups; }
    TZoneImage *zoneMap() const { return MapZoneImage; }

    void InitApp(QObject *sender, const QString &productCode);
    void ResizeScreen();
    void ReadSetupINI();
    void WriteSetupINI();
    void SetLanguageMenu(const QString &code);
    void GetAllComPorts();

    // GPS receiver on a COM port (uGPSReceiver.cpp).
    static constexpr std::array<int, 13> kBaudRates{300, 600, 1200, 1800, 2400, 4800, 7200,
                                                    9600, 14400, 19200, 38400, 57600, 115200};
    TNMEAState NMEA;
    int BaudIndex = 0, PortIndex = 0;
    QString NMEAGlyph; // the file of the search button's glyph
    TQCCom32 *NMEAPort = nullptr;
    QPushButton *btnLookForNMEA = nullptr, *btnUpdatePortList = nullptr;
    QPushButton *lblSelectAllComPorts = nullptr, *lblDeselectAllCOMPorts = nullptr;
    void btnLookForNMEAClick();
    void btnUpdatePortListClick() { GetAllComPorts(); }
    void lblSelectAllComPortsClick();
    void lblDeselectAllCOMPortsClick();
    void LookForNMEAPort();
    void FindBaudRate(int port);
    void BaudRateFindTimerTimer();
    void NMEAReadTimerTimer();
    void ProcessNMEA(const QByteArray &sentence);
    void DrawSatCircle(int slot, const TOrbPoint &point);
    void DrawGPSPosition();

    // Time zones (uTimeZonesWindow.cpp).
    QListWidget *TimeZoneList = nullptr; // hidden: the "%5.2f" offset lines of the picker
    void InitTimeZoneList();
    // The picker, day/night, find city, cursor information, view commands and help pages
    // (uTimeZonesWindow.cpp, uFindCityGlobe.cpp, uCursorInfo.cpp, uGlobeCommands.cpp, uHelpPages.cpp).
    QScrollBar *tzScrollBar = nullptr;
    QLabel *Panel99 = nullptr;
    // An object of a shape file's record: not a sky object or the city marker, which share layers.
    bool IsShapeObject(const TOrbObject *object) const;
    void buildTimeZonePicker(QWidget *page);
    void ShowTimeZones();
    void Orb41MouseUp(int x, int y);
    void tzScrollBarScroll() { ShowTimeZones(); }
    QString ShowTimeZone(int x, int y) const;
    void OrbRender();
    void FindCity();
    void TurnGlobeTo(double latitude, double longitude);
    void ScaleCityBmp();
    void DrawCirclesOver(const TOrbPoint &city);
    TOrbPoint CityPoint{};
    int CircleRedraws = 0; // circles drawn so far, one redraw each
    void OrbMouseMove(const QPoint &at, bool buttonDown);
    QString GetObjectName(TOrbObject *object) const;
    QString ShowLatLon(int x, int y) const;
    QString DescribeDCA(TOrbObject *object) const;
    QString DescribeRegion(TOrbObject *object) const;
    QString DescribeFileSize(TOrbObject *object) const;
    QString SpeechSizeCaption() const;
    void ShowHotTip(TOrbObject *object);
    void WebBrowser1DocumentComplete();
    int LastHelpPresenter = -1;
    int HelpLoads = 0; // topics loaded so far
    void ZoomBy(double factor);
    void btnZoomInClick() { ZoomBy(1.5); }
    void btnZoomOutClick() { ZoomBy(1 / 1.5); }
    void btnZoomIn1Click() { ZoomBy(2); }
    void ScrollBox1MouseWheelUp() { ZoomBy(1.2); }
    void ScrollBox1MouseWheelDown() { ZoomBy(1 / 1.2); }
    void mMercatorPrjClick();
    void mShowTransparentClick();
    void mShowWorkAreaClick();
    void mClassicViewClick();
    void mOrbViewClick();
    // The side panel with its toggle picture (shrink.bmp / expand.bmp beside the program).
    void ShowPanel19();
    void HidePanel19();
    void Panel19Click();
    void Image3Click() { Panel19Click(); }
    QLabel *Image3 = nullptr;
    void setPanel19Picture();
    void revealSidePanel(); // the page a command opens lies on it
    // Frames the globe on the areas of the CD and the media.
    void AutoRotateOrb();
    // The CD's areas come in: framed when Rotate is down or the kept view was not made with this CD.
    void FrameCDAreasOnce();
    QString mapCDName() const; // the CD's volume label, else its data folder
    // The hidden "Select Device" items: the window set up again for that product.
    void SelectDeviceClick(const QString &productCode);
    // The removal of the first medium list's chosen lines, without the question.
    void DeleteSel();
    void lblDNDMouseDown(const QPoint &globalAt);
    void lblDNDMouseMove(const QPoint &globalAt);
    void lblDNDMouseUp();
    void AdjustPageControl1Position();
    void mShowMyMapLayersClick();
    void connectGlobeCommands();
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
    // A confirmation that does not hold the window: the user reads it and closes it.
    void ShowDoneMessage(const QString &text);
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

    // Media state and map lists (ufrmMapDownloaderMedia.cpp).
    void RefreshAll();
    void RefreshMediaType(int type);
    void RefreshDeviceMedia();
    void SetDeviceMediaNotAvailable();
    void RefreshInternalMemoryState();
    void RefreshInternalSDCardState();
    void SetInternalSDMemSize();
    void RefreshRM();
    void SetRMMemorySize();
    void ShowAvailMem(QLabel *label, bool deviceMemory, int64_t free, int64_t total);
    void CreateDirectories(TNavRAPIImpl *session, uint8_t area);
    void LoadMaps(QListWidget *listBox);
    void CheckIncompleteDownload(TNavRAPIImpl *session, uint8_t area);
    bool checkCDDrives();
    static bool DiskInDrive(QChar letter);
    void ResizeMainMem_Panel();
    void ResizeSD_Panel();
    void ResizeRM_Panel();
    void ShowMainMem_Panel();
    void ShowSD_Panel();
    void ShowRM_Panel();
    void EnableCDSensitiveButtons();
    void DisableCDSensitiveButtons();

    // Device detection and device events (ufrmMapDownloaderDetect.cpp).
    void timConnectedTimer(QObject *sender);
    void EnableConnectionSensitiveButtons();
    void DisableConnectionSensitiveButtons();
    bool IsTrailonFullyInstalled();
    static QString GetWyvModel(TNavRAPIImpl *session, uint8_t productType);
    QString GetWyv2xxModel();
    void ShowConnectionProblem();
    void ShowNotConnectedStep();
    void USBEvents1Change(QObject *sender);
    void USBEvents1Removeable_Drive_Arrive(QObject *sender, QChar firstDriveLetter);
    void USBEvents1Removeable_Drive_Remove(QObject *sender, QChar firstDriveLetter);
    void USBEvents1After_CD_Arrival(QObject *sender, QChar firstDriveLetter);
    void USBEvents1After_CD_Remove(QObject *sender, QChar firstDriveLetter);
    // Drops a medium's maps ("code *<list name>") from the loaded-map lists, by position.
    void RemoveLoadedEntries(const QString &listName);
    // "Removable", "Fixed", "CD-ROM" or empty for a drive such as "E:\".
    static QString DriveTypeText(const QString &drive);
    // What detection waits on and sounds; tests step a fake clock and script the storage answer.
    struct TDetectHooks {
        std::function<void(int ms)> Sleep;
        std::function<bool(TNavRAPIImpl &)> StorageAvailable;
        std::function<void()> Beep;
    } DetectHooks;
    bool deviceConnected() const { return DeviceConnected; }
    const QString &deviceModel() const { return DeviceModel; }
    int queuedCardEvent() const { return QueuedCardEvent; }
    int queuedCDEvent() const { return QueuedCDEvent; }
    // Set around child programs and long operations: device events wait for the next tick.
    void SetChildAppRunning(bool running) { ChildAppRunning = running; }

    // Whole-file transfers with a medium (ufrmMapDownloaderTransfer.cpp): the exit status, or
    // -1 when the file is missing (a pull) or no status was obtained.
    int SendFileToDevice(TNavRAPIImpl *session, const QString &fileName, const QString &localFolder,
                         const QString &destFileName, const QString &deviceFolder, uint8_t area);
    int GetFileFromDevice(TNavRAPIImpl *session, const QString &fileName, const QString &deviceFolder, uint8_t area,
                          const QString &localFileName, const QString &localFolder);

    // Device maintenance (ufrmMapDownloaderMaintenance.cpp): the device-settings sheet, the
    // software update and About.
    TDeviceSettingsPage *DeviceSettings = nullptr;
    void buildDeviceMaintenance();
    void RefreshDeviceMaintenance(TNavRAPIImpl *session); // the settings sheet and the languages on the unit
    void GetWyvConfigFile(TNavRAPIImpl *session); // and shows the sheet when the unit has the file
    void PutWyvConfigFile(TNavRAPIImpl *session);
    void bUpdateDeviceSettingsClick();
    QString WyvUserSettingsPath() const;
    void mUpdateSoftwareonDeviceClick();
    void AboutClick();

    // The update question pages, the per-product software update and the child programs
    // (ufrmMapDownloaderUpdate.cpp).
    struct TChildHooks {
        std::function<qint64()> NowMs;                      // monotonic
        std::function<void(int ms)> Sleep;
        std::function<int(const QString &document)> ShellOpen; // above 32 when it opened
    } ChildHooks;
    void buildUpdateCommands();
    // Runs the checks of the product type against the unit and keeps their flags.
    bool IsUpdateRequired();
    void UANoClick();
    void UAYesClick();
    void lblTRPNIYesClick();
    int GetDisplayClass();
    void FixDeviceConfigIni();
    void WaitStartStopApp(const QString &name, const QString &secondName);
    void mEditPOIsClick();
    void mBaseMapsClick();
    void mToolTestsClick();
    void launchAcrobat(const QString &name);
    void InstallAdobe();
    void SetAdobeInstalled();
    bool IsAdobeInstalled();
    void tInstallingAcrobatTimer();
    void mCheckForUpdatesOnTheWebClick();
    void mOnlineSupportClick();
    void openWebPage(const QString &url); // says so when nothing took it
    void mVoiceEditorClick();
    bool childProgramInstalled(const TChildProgram &p, const QString &key, const QString &def);
    void iNetButtonClick();
    void WebClientConnected();
    void useWebClient(std::unique_ptr<IWebClient> client); // its connect event comes to WebClientConnected
    void mLogNAVRAPIClick();
    void mRecoverLostMemoryClick();
    void RunParcelbay();
    void ReadVersionFileFromDevice();
    int displayClass() const { return DisplayClass; }
    bool updateDeclined() const { return UpdateDeclined; }
    bool updateAccepted() const { return UpdateAccepted; }
    int acrobatWaitTicks() const { return AcrobatWaitTicks; }
    const QString &pendingDocument() const { return PendingDocument; }
    QString UpdateQuestionText() const;
    // The handheld editions' application checks (ufrmMapDownloaderHandheld.cpp).
    void StartTimeoutCounter();
    bool IsTimeoutReached(int seconds);
    bool ActiveSyncOpen();
    bool TrailonInstalled();
    bool DoesNAVRAPIExists();
    bool DoesDeviceID_DAT_Exist();
    bool DoesTrailonExist();
    QString GetPathToTrailon();
    bool PathToTrailonFound();
    bool IsTrailonRunning();
    void lblPPCNDNextClick();
    bool CheckInstallPath(); // true: the user cancelled while the folder was missing
    bool installPathProblem() const { return InstallPathProblem; }
    bool TestDeviceConnection(); // false also when asking raises
    // Media in the old folder layout (ufrmMapDownloaderUpdate.cpp).
    void UpgradeDeviceDirectoryStructure();
    void UpgradeOldProgramFolder(uint8_t area);
    void ShowCardUpgradeFailed();
    const std::vector<TUpgradeDeviceDirectoryRecord> &upgradeList() const { return UpgradeList; }
    void ShowChngLang();
    void lblSelLangClick();
    void lblSelLangCancelClick(); // during an update: stops it; else closes the page
    // The voices on the unit, one checked line each on the not-enough-space page.
    const QStringList &speechFileList() const { return SpeechFileList; }
    qint64 getLoadedSoundFileSize() const; // the checked voices' bytes on the unit
    void EraseSpeechFilesClick();
    // Kind 0 the GPS logs, 1 the voices, 2 the screen captures: listed, their menu items shown
    // exactly when the unit has such files.
    void GetFiles(int kind, TNavRAPIImpl *session);
    void SoundFileListViewClick();
    void SoundFileListViewSelectItem(QListWidgetItem *item); // toggles its tick
    void GPSLogListClick();
    void setGPSLogButtonsHighlight(bool on); // on: a line is chosen, Delete and Download act on it
    void setCaptureButtonsEnabled(bool on);
    void mSetupDeviceClick();
    void DnldGPS();
    void mBMPFilesClick();
    void lblDnldLogClick();
    void lblDelLogClick();
    void lblDnldBMPClick();
    void showCapture(const QString &file); // the whole capture under the page's list
    bool OuterAreaOnUnit(const QString &code) const; // on the unit's memory or card
    void lblDelBMPClick();
    void lblFormatSDClick();

    // Coverage areas on the globe (ufrmMapDownloaderGlobe.cpp).
    void UpdateMapPresenters(int layerIndex);
    void ShowDCA_State(int objectIndex, int state);
    void UpdateLoadedDCALayer();
    int64_t TotalMapsSize(const QString &code) const;
    void LoadFileSizes(const QString &folder);
    QString GetObjectDCA(TOrbObject *object) const;
    QString GetObjectTimeZone(TOrbObject *object) const;
    int LayerIndexOf(const TOrbObject *object) const;
    bool IsDCALoaded(TOrbObject *object);
    void SetMapActionType(int type);
    void SetupMapAddMenuItems();
    // The map layers to add: the four boxes' legend pictures and the sizes of the choice.
    void connectMapLayerCommands();
    // The four layer boxes, each with its two legend pictures.
    std::vector<std::pair<QCheckBox *, std::pair<QLabel *, QLabel *>>> layerBoxes() const;
    void UpdateSelectedMapSize();
    void lblLYRSOKClick();
    void ShowInsertMapCDPage();
    void lblMCDRNextClick();

    // Choosing areas on the globe (ufrmMapDownloaderSelect.cpp).
    void OrbMouseDown(const QMouseEvent &event);
    void OrbMouseUp(const QMouseEvent &event);
    std::vector<std::pair<int, TOrbObject *>> OrbGetLoadedObjectsAtXY(int x, int y);
    // Takes the topmost of the areas the last click found under the cursor.
    void lblSDCAOkClick();
    void Remap_MapPresenters(TOrbObject *object);
    void SelectOrbObject(TOrbObject *object);
    void DeselectOrbObject(TOrbObject *object);
    void SelectDCA(TOrbObject *object);
    bool AnyDCASelected();
    void DeselectAllDCAs();

    // The map CD's shape-file sets (ufrmMapDownloaderShapeSets.cpp).
    void LoadMapDataSHPFile();
    static bool MapInfoDateAfterV3(const QString &path);
    bool ShapeFilesOKOnHDD(const QString &name) const;
    QStringList DoesSameFileAlreadyExist(const QString &extension, const QString &cdFile) const;
    QString DoesShapeFileSetExist(const QString &regionShapeFile) const;
    // The name the set was copied under (a fresh one when the label's name is taken), or
    // empty when the set could not be copied whole.
    QString CopyShapeFilesToHDD(const QString &regionShapeFile, TIniFile &versions, const QString &label);

    // Presenters.ini and the colour groups (ufrmMapDownloaderPresenters.cpp).
    void ReadPresenters();
    void ReadPresenterINI(int id);
    void WritePresenterINI(int id);
    void UpdatePresenters();
    int CreatePresenter(int id, const TOrbBrush &brush, const TOrbPen &pen);
    void UpDownClick(int group, bool up);
    void StyleSwatchClick(int group, int style);
    void MainSwatchClick(int group);
    void ColourLabelClick(int group);
    // The tool bar's Colours button, its menu item and the legend open the colours page.
    void connectColourCommands();
    void btnColorsClick();
    void MDOD2MouseUp();

    // Adding the chosen zones to a medium (ufrmMapDownloaderAdd.cpp). A medium is named by its
    // list box: lbMainMemory, lbInternalSD or lbPCRM.
    void AddToWYV();
    void AddToInternal();
    void AddToRM();
    bool AcceptDragOver(QListWidget *target) const;
    void MemoryDragDrop(QListWidget *target);
    void SendCurrentTo(QListWidget *target);
    void RefreshMem();
    void lblCancelClick() { Batch.CancelRequested = true; }
    // The grid of chosen zones and the medium lists (ufrmMapDownloaderGrid.cpp).
    QList<TOrbObject *> selectedGlobeObjects() const; // on every layer
    void sgdRefresh();
    void sgdResize();
    void sgdDesciptionDrawCell(QPainter &painter, int column, int row, const QRect &rect); // no selection or focus look
    void FormResize();
    // Mouse over a medium's captions (and the PC card chooser): its list opens, and closes
    // again on leaving when it is empty.
    void ShowMainMemPanel();
    void ResizeMainMemPanel();
    void lblWYV4100SDMouseEnter();
    void lblWYV4100SDMouseLeave();
    void ShowRMPanel();
    void ResizeRMPanel();
    void lbMainMemoryClick(int row); // the clicked line
    void lbInternalSDClick();
    void lbPCRMClick();
    void cmbRMTypeChange();
    void cmbIntSDTypeChange();
    // Removing zones from the media (ufrmMapDownloaderRemove.cpp).
    void mDeleteClick();
    void DELQYesClick();
    std::array<QStringList, 3> mediaLines() const; // the lines of the three medium lists
    // The message that says which maps went from which medium, like the one an install gives.
    void confirmRemoved(const std::array<QStringList, 3> &before);
    // the lines of the zones each removal took out of its medium's lists, for the confirmation
    // when the unit went before they were read back
    std::array<QStringList, 3> CommittedRemovals;
    static QStringList SelectedItems(QListWidget *list);
    bool AnyCodeLoadedOn(const QStringList &codes, const QString &listName) const;
    bool RemoveByCode = false;
    // "(1.5MB) 12-Name", as the medium lists show a zone
    static QString MediumEntry(const TDownloadZone &zone);
    TDownloadBatch Batch;

    // The legend captions and hints, the language forms of LanguageCode (11.132, 11.120).
    void CopyLegendCaptions();
    void SetTranslatedHints();
    QString Convert_ParamStr1(int kind) const;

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
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Set by device detection; tests of the selection set it themselves.
    bool DeviceConnected = false;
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
        QBoxLayout *row = nullptr; // the buttons
        std::vector<TClickLabel *> clicks;
    };

    // Building the form (ufrmMapDownloaderForm.cpp).
    void buildMenus();
    void buildLeftArea();
    void buildGPSPage(QWidget *page);
    void CreateGPSMarkerPresenter();
    void setNMEAGlyph(const QString &file);
    bool NMEAWaitCursor = false;
    void buildDevicePanels(QWidget *page);
    void buildBottomArea();
    void buildMainArea();
    void buildMessagePages();
    void buildColourGroups();
    void buildLegend();
    QAction *addItem(QMenu *menu, const char *name, const char *caption, bool checkable = false);
    QMenu *addSubMenu(QWidget *parent, const char *name, const char *caption, QAction *&action);

    void connectCommands();
    void connectDeviceEvents();
    void connectAddCommands();
    void connectGridCommands();
    void connectRemoveCommands();
    bool removeFrom(QListWidget *list, const QStringList &maps, bool byCode);
    void mediumListClick(QListWidget *clicked);
    bool mediumDropEvent(QObject *watched, QEvent *event);
    void addTo(QListWidget *target);
    void copyErrorDialog(const QString &text);
    // A log's or capture's deletion, asked first and said in a message; false when the file stays.
    bool deleteUnitFile(const TDeviceFileChoice &c, const QString &shown);
    void reportNotFetched(const QString &shown, const QString &target);
    // Whether the PC folder takes the unit's file; told to the user when it does not.
    bool canSave(const TDeviceFileChoice &c, const QString &target, const QString &shown);
    void reportUnitLost(const QString &zones, const QString &destination, uint8_t area);
    void showDownloadProgress(int64_t zoneDone, int64_t zoneSize);
    std::array<bool, dcCount> copiedCategories() const;
    TDownloadTarget mediumTarget(int tag, const QString &name) const; // tag of the medium's list box
    bool readSelectedZone(int id, TDownloadZone &zone, bool &outer) const;
    void detectSleep(int ms);
    bool queryWhileWaiting(TNavRAPIImpl *&session, bool &mediaChecks);
    bool connectAnyUnit(TNavRAPIImpl *&session);
    void tellOtherUnits(TNavRAPIImpl *session);
    void queryWhileConnected(TNavRAPIImpl *&session, bool &mediaChecks);
    void connectedAndUsable(TNavRAPIImpl *session, bool runInstaller);
    bool runFileInstaller();
    QString fileInstaller() const; // Parcelbay.exe beside the program
    void startFileInstaller(bool wait, const QString &extra = {});
    void checkDeviceCard(TNavRAPIImpl *session);
    void checkPCCard(TNavRAPIImpl *session);
    template <typename F> void deviceEvent(const char *name, F &&work);
    bool queuedWhilePaused(int &event, QChar &drive, int kind, QChar letter) const;
    void viewChoiceChanged();
    void applyViewChoices(); // the view and layer choices to the globe and the zone map
    void showPage(TPageId id, bool reposition = true);
    void showInToolBar(QWidget *component, bool shown);
    std::vector<QObject *> buttonControls() const;
    static void setComponentEnabled(QObject *component, bool enabled); // menu item or widget
    void applyProductSwitch(uint8_t type);
    void flattenMenu(QPointer<QAction> &subMenu, QAction *item);
    void setLanguageItem(const QString &code);
    void readGlobeView();
    void applyGlobeView(); // the saved view and the view choices to the globe's projection
    void takeGlobeView();  // the active projection's view back from the globe
    void writeGlobeView();
    void deselectArea(TOrbObject *object);
    // The globe's choice mirrored on the zone map (with the outer areas), and back.
    void selectZone(const QString &code);
    void deselectZone(const QString &code);
    void zoneMapChoiceChanged();
    bool ZoneMapMirroring = false; // the window itself changes the zone map's choice
    void showCannotSelect(const char *key); // the "Cannot select Map" page with that text
    // [Globe] of Presenters.ini into the file, which is then saved; raises when it cannot be
    void writeGlobeKeys(TIniFile &presenters) const;
    // Runs a step; an exception of either root goes to RecoverFromException. True when it ran through.
    template <typename F> bool recovering(F &&step);
    QString settingsFile() const;
    QString shapeFilesFolder() const;      // the sets shipped beside the program ("world")
    QString userShapeFilesFolder() const;  // the map CDs' sets copied for this user, and their record
    QString shapeSetBase(const QString &name) const; // the whole set's path without extension, or empty
    QString presentersFile() const;

    // Components (names as the other parts of the program know them).
    QWidget *Panel1, *Panel2, *Panel3, *Panel10, *Panel12, *pSBAddPanel;
    QTabWidget *PageControl2, *PageControl5, *PageControl6, *PageControl7, *PageControl4, *PageControl1;
    QWidget *tsPC, *tsOnDevice, *tsPCMaps, *tsPCSettings, *tsSettingsColors, *tsSettingsLayers, *tsGPSComms;
    QWidget *tsDevMaps, *tsTargetDevSettings, *tsRoute, *tsGuidance, *tsLogging, *tsGPS, *tsDisplay, *tsStartup;
    QTableWidget *sgdDesciption;
    QLabel *lblTotal, *lblSelected2;
    QTextEdit *reCopyHelp, *reOnDeviceHelp;
    QPushButton *sbAddPCSD, *sbAddSD, *sbAddWYV, *bUpdateDeviceSettings;
    QCheckBox *POICheckBox, *RoadCheckBox, *WaterCheckBox, *TopoCheckBox;
    QLabel *POIbitmap1, *POIbitmap2, *ROADBitmap1, *ROADBitmap2, *WATERBitmap1, *WATERBitmap2, *TOPOBitmap1, *TOPOBitmap2;
    QListWidget *cbComPortList;
    TOrb4 *Orb41;
    QFrame *Panel4, *Panel8, *Panel7, *Panel9, *Panel6, *Panel5;
    QLabel *lblWYV4100MemorySpace, *lblWYV4100Target, *lblWYV4100SDMemorySpace, *lblWYV4100SD, *lblPCSDMemorySpace,
        *lblPCSDTarget;
    QComboBox *cmbIntSDType, *cmbRMType;
    QListWidget *lbMainMemory, *lbInternalSD, *lbPCRM;
    QTextEdit *WebBrowser1;
    QTextEdit *ActiveHelpMemo;
    QLabel *lblNoCD;
    TZoneImage *MapZoneImage;
    QScrollArea *ScrollBox1;
    TOrb4 *Globe;
    QCheckBox *ShowSurface;
    std::array<TColourGroup, 5> ColourGroups; // 20, 21, 22, 23, 24
    QLabel *Label21, *Label34, *Label23, *Label25, *Label28, *Label30;
    QToolButton *btnZoomIn, *btnZoomOut, *btnColors;
    QToolBar *ToolBar1;
    QLabel *imgConnected, *imgDisconnected, *BetaServer;
    QToolButton *btnAutoRotate, *iNetButton;
    std::unique_ptr<IWebClient> WebClient;
    QListWidget *LayerList, *ShapeFileList, *DisplayedLoadedDCAs, *LoadedDCAs;
    QTimer *timConnected, *tInstallingAcrobat, *NMEAReadTimer, *BaudRateFindTimer;
    TLanguageTransform *LanguageTransform1;
    TLabelButton *LabelButton1;
    TPatchTasks *PatchTasks;
    QMenu *OrbPopupMenu1;
    std::array<TMessagePage, pgCount> Pages;
    QProgressBar *TotalProgress, *FileProgress;
    QLabel *Label3 = nullptr, *Label5 = nullptr, *DispPcnt = nullptr, *MapProgPcnt = nullptr; // the download page's texts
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
    QAction *mForceSBLupdate, *mLogNAVRAPI = nullptr;
    QAction *pSelectMaps, *pAddWYV, *pAddSD, *pAddPCSD, *pDelete, *pBaseMaps, *pFindCity, *pRefresh;
    // The ten desktop languages in the order of their codes "UK,DEU,ITA,ESN,DAN,US,FRA,NLD,SWE,AUS".
    std::array<QAction *, 10> LanguageItems{};

    // Shared state of the window.
    QString ProgramFolder;
    QString UserFolder; // Settings.ini, Presenters.ini, the unit's fetched settings
    QString TempFolderPath;
    QString TempFolder3Path; // the window's own working copies of the media's lists
    std::unique_ptr<QTemporaryDir> WorkFolder;
    QString LanguageCode;
    QString ProductCode;
    QString DeviceBinFolder;
    TFolderNames FolderNames; // NANDFolder and SDFolder per category
    QString RemovableDrive;
    int DetectTick = 4;
    bool RefreshOnConnect = true;
    bool FirstDetection = true;
    bool CopyCutByUnitLoss = false; // a zone's start may be left on the unit
    bool MediaUnread = false;       // the last refresh could not read the unit's media whole
    bool DevicesChanged = false;    // a unit came or went since the last query
    QStringList OtherUnitsTold;     // the other units the user was last told about

    bool InDeviceTimer = false, RefreshInProgress = false, ConnectingInProgress = false, ChildAppRunning = false;
    int QueuedCardEvent = 0, QueuedCDEvent = 0;
    QChar QueuedCardDrive = QLatin1Char('C'), QueuedCDDrive = QLatin1Char('C');
    QString DeviceModel;
    TUSBEvents *USBEvents1 = nullptr;
    bool UpdateRequired = false, UpdateDeclined = false, UpdateAccepted = false, SoftwareUpdateRunning = false;
    bool FirmwareUpgradeNeeded = false, GPSFirmwareUpgradeNeeded = false, AppUpgradeNeeded = false;
    TVersion InstalledAppVersion, RequiredAppVersion;
    QTime UpdateDeclinedAt;
    int DisplayClass = 0;
    qint64 TimeoutMark = 0;
    QString PendingDocument;
    int AcrobatWaitTicks = 0;
    void installInProcess();
    void fillInstallContext(TInstallContext &context);
    // An update that failed after its reset (its format, its put-back) kept the user's files on
    // this PC: those the unit lacks go back once each time it is found, and the user is told.
    void finishPutBack(TNavRAPIImpl *session);
    // Another login's (or PC's) update keeps this unit's files: where they wait is said.
    void tellOtherPutBack(TNavRAPIImpl &session, const QString &backupFolder);
    bool PutBackTried = false;
    // A restore cut while its files took their places, finished now: the user is told.
    void confirmFinishedRestore();
    void showUpdateResult(bool succeeded, const QString &reasons);
    TChildContext childContext() const;
    void startChild(const TChildProgram &p); // disconnects first
    void childSleep(int ms);
    qint64 childNow() const;
    int SelectedCardIndex = -1;
    QString SelectedZoneName;
    int PCCardFreeMB = -1;
    int64_t PCCardTotalSize = 0; // in full: a card of 2 GiB or more compares right
    int CardFreeMB = 0;
    bool CardNeedsUpgrade = false, PCCardNeedsUpgrade = false;
    QString DeviceAppFolder;
    std::array<QString, mcCount> DeviceMemoryPath;
    QStringList UpdatedParts; // what the last software update put on the unit
    QString OtherPutBack;     // ... and where another login's files wait for it, if they do
    // That login's PC and folder as the window last read them on the unit (empty: none).
    QString OtherPutBackHost, OtherPutBackFolder;
    std::array<bool, 9> SpeechLanguagePresent{};
    std::array<bool, 9> SpeechLanguageUnfinished{}; // some of its files on the unit, not all
    qint64 SpeechBytesOnUnit = 0;                    // the installed languages' files
    std::array<QString, 9> SpeechTextFiles;          // the string file the unit reads for each language
    bool SpeechUpdateRunning = false, SpeechUpdateCancelled = false;
    QChar MapCDDrive;
    QString MapCDDataFolder;
    QString ZoneControlFile; // the zone map's control file: the CD's MapInfo.ini
    QString HelpLanguage, ManualLanguage;
    // coverage areas
    std::vector<TDCA> DCAList;
    QString DCAShapeBase;
    int MapActionType = -1;
    bool FileSizesLoaded = false;
    std::vector<std::pair<QString, int64_t>> FileSizes;
    TOrbObject *CityMarker = nullptr;
    std::array<TOrbObject *, 13> SkyObjects{};
    bool ReadingPresenters = false;
    bool OrbButtonDown = false, OrbDragged = false;
    std::vector<std::pair<int, TOrbObject *>> LoadedObjects; // the last click's areas, only while it is handled
    QPoint OrbPressPoint;
    QPoint DragStart, DragPageStart; // a message page dragged by its caption
    bool DraggingPage = false;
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
    TLanguageSources languageSources() const; // where the unit's language files come from
    std::vector<std::pair<QString, qint64>> SpeechFileSizes; // voice file name on the unit, bytes; as SpeechFileList
    std::vector<TUpgradeDeviceDirectoryRecord> UpgradeList;
    QStringList ComPorts;
    TOrbView GlobeView;
    bool GlobeViewSaved = false; // a view of an earlier start; without one the CD's areas are framed
    // The CD the kept view was made with (empty: none); not known for a view an earlier version kept.
    bool GlobeViewCDKnown = false;
    QString GlobeViewCD;
    QString SessionCD; // the CD whose areas this session showed, kept with the view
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

// "%.1fKB", "%.1fMB" or "%.1fGB" by the size, with the locale's decimal separator.
QString FormatMemSize(int64_t bytes);
// A volume label as a file name of the program's ShapeFiles folder.
QString SanitisedSetName(const QString &label);
// A name from a medium's or the CD's lists that may be copied or deleted: no separator, no
// drive, not "." or "..", not empty.
bool IsPlainFileName(const QString &name);

template <typename F> bool TfrmMapDownloader::recovering(F &&step)
{
    try {
        step();
        return true;
    } catch (const Exception &e) {
        RecoverFromException(e);
    } catch (const EOrbException &e) {
        RecoverFromException(e);
    }
    return false;
}

// The main window of the running program (the form's global reference).
extern TfrmMapDownloader *frmMapDownloader;
