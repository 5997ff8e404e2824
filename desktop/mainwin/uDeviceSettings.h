// The unit's config.ini as the device-settings page edits it: the page's keys read and
// written in the firmware's spelling, every other byte of the file kept; the page itself;
// the file's exchange with the unit (replaced whole through a temporary file).
#pragma once

#include "uDeviceSettingsFile.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QPushButton;
class TNavRAPIImpl;

// The PC's standard offset from GMT in hundredths of an hour.
int GetPCTimeZoneDefault();

// The device-settings tab sheet.
class TDeviceSettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit TDeviceSettingsPage(QWidget *parent = nullptr);
    // Moves the groups onto the main window's sheets (the page itself stays empty and hidden);
    // its own Update button goes, the window has one.
    void Arrange(QWidget *startup, QWidget *display, QWidget *guidance, QWidget *logging, QWidget *gps, QWidget *route);
    // tzLines: the time-zone list's lines; a value with no line selects none.
    void Show(const TDeviceSettings &settings, const QStringList &tzLines);
    // The window's time-zone picker takes the place of the page's own scroll bar and text:
    // what the user picks there is what the page writes.
    void UseTimeZonePicker(QScrollBar *bar, QLabel *text);
    TDeviceSettings Settings() const;

    QCheckBox *cbTutorialScreen, *cbLanguageSelector, *cbAutoZoom, *cbVoiceEnabled, *cbShowCompass, *cbAutoSim,
        *cbRepeatSim, *cbEnableLogging, *cbAvoidTollRoads, *cbAvoidUrbanAreas, *cbAutoReroute;
    QRadioButton *rbDay, *rbNight, *rbKm, *rbMiles, *rbDecimalDegrees, *rbDegMinSec, *rb12hour, *rb24hour,
        *rbQuickestTime, *rbShortestDistance;
    QScrollBar *tzScrollBar;
    QLabel *lblTimeZone;
    QPushButton *bUpdateDeviceSettings;
    int TimeZoneLine = -1; // the selected line of the list

  private:
    void showTimeZone();
    QStringList TimeZoneLines;
    QWidget *startBox, *displayBox, *unitsBox, *voiceBox, *simBox, *gpsBox, *timeBox, *routeBox;
};

// Local copy <-> page; false (nothing done) when the local copy does not exist.
bool ReadWyvUsersettings(TDeviceSettingsPage &page, const QString &localCopy, const QStringList &tzLines);
bool WriteWyvUsersettings(const TDeviceSettingsPage &page, const QString &localCopy);
// The unit's config.ini into the local copy, which it replaces once whole; true when the local copy
// is the unit's file now. A unit that answers it has none removes the local copy; one that does not
// answer leaves it as it was.
bool GetWyvConfigFile(TNavRAPIImpl *session, const QString &localCopy);
// The page into the local copy, sent to the unit; false when nothing reached the unit.
bool PutWyvConfigFile(TNavRAPIImpl *session, const TDeviceSettingsPage &page, const QString &localCopy);
// Sends a PC file as <device path>.tmp, checks its size there and moves it over the old
// file; the old file stays when any step fails. poll as for TransferToMedium.
bool ReplaceFileOnDevice(TNavRAPIImpl *session, const QString &localFile, const QString &devicePath, uint8_t area,
                         const std::function<void(int32_t fileBytes, int32_t doneBytes)> &poll = {});
// A folder of a storage area as the unit's file listing wants it: below the area's root.
QString areaFolder(TNavRAPIImpl *session, uint8_t area, const QString &folder);
// The countries entered state by state, from settingsIni (WyvConfigFix) into fileName.
void ConfigFix(const QString &fileName, const QString &settingsIni);
