/*
 * Builds the page of device settings and carries its values between the widgets, a PC copy of
 * config.ini and the unit. A read goes from GetWyvConfigFile to the local copy, then through
 * ReadDeviceSettings into Show. A write takes Settings back through WriteDeviceSettings into the
 * same copy, which PutWyvConfigFile sends by way of ReplaceFileOnDevice. The local copy has to
 * exist before a write, since the page's values are edited into its text. The chosen time zone is
 * held as an index into the list last given to Show, so Show must come before Settings.
 */
#include "uDeviceSettings.h"

#include "uIniFile.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uTimeZones.h"
#include "uTrace.h"
#include "uUnitAnswer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>
#include <cmath>

// Seconds divided by 36 are hundredths of an hour: 3600 s gives 100, 20700 s (5:45) gives 575 and
// -12600 s gives -350. The standard offset leaves daylight saving out, and an invalid system zone
// counts as GMT.
int GetPCTimeZoneDefault()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) return 0;
    return zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) / 36;
}

TDeviceSettingsPage::TDeviceSettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTargetDevSettings"));
    // The page is the parent at first; adding the check box to a group's layout later hands it to
    // that group.
    auto check = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Radio buttons exclude one another among the children of one parent, so each pair needs a box
    // of its own: under a shared parent, choosing Day would clear kilometers.
    auto radio = [](QWidget *group, const char *name, const QString &caption) {
        auto *b = new QRadioButton(caption, group);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // named boxes: the language tables translate their headings
    auto group = [this](const char *name, const QString &title) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    // Sets the two button members through the references a and b, and returns the box with its
    // vertical layout in place, so that callers can append further widgets below the pair.
    auto pair = [&](const char *name, const QString &title, QRadioButton *&a, const char *aName,
                    const QString &aCaption, QRadioButton *&b, const char *bName, const QString &bCaption) {
        auto *box = group(name, title);
        auto *l = new QVBoxLayout(box);
        l->addWidget(a = radio(box, aName, aCaption));
        l->addWidget(b = radio(box, bName, bCaption));
        return box;
    };
    cbTutorialScreen = check("cbTutorialScreen", tr("Tutorial Screen"));
    cbLanguageSelector = check("cbLanguageSelector", tr("Language Selection Screen"));
    cbAutoZoom = check("cbAutoZoom", tr("Auto Zoom"));
    cbVoiceEnabled = check("cbVoiceEnabled", tr("Enabled"));
    cbShowCompass = check("cbShowCompass", tr("Show Compass on Map"));
    cbAutoSim = check("cbAutoSim", tr("Auto Simulate"));
    cbRepeatSim = check("cbRepeatSim", tr("Repeat"));
    cbEnableLogging = check("cbEnableLogging", tr("Enable Recording"));
    cbAvoidTollRoads = check("cbAvoidTollRoads", tr("Avoid Toll Roads"));
    cbAvoidUrbanAreas = check("cbAvoidUrbanAreas", tr("Avoid Urban Areas"));
    cbAutoReroute = check("cbAutoReroute", tr("Automatic Rerouting"));

    auto *grid = new QGridLayout(this);
    auto *start = group("gbStartUp", tr("Start Up"));
    startBox = start;
    auto *sl = new QVBoxLayout(start);
    sl->addWidget(cbTutorialScreen);
    sl->addWidget(cbLanguageSelector);
    grid->addWidget(start, 0, 0);
    auto *display = pair("gbDisplay", tr("Display"), rbDay, "rbDay", tr("Day"), rbNight, "rbNight", tr("Night"));
    display->layout()->addWidget(cbAutoZoom);
    display->layout()->addWidget(cbShowCompass);
    grid->addWidget(display, 1, 0);
    displayBox = display;
    unitsBox = pair("gbUnits", tr("Units"), rbKm, "rbKm", tr("kilometers"), rbMiles, "rbMiles", tr("miles"));
    grid->addWidget(unitsBox, 2, 0);
    auto *voice = group("gbVoice", tr("Voice"));
    (new QVBoxLayout(voice))->addWidget(cbVoiceEnabled);
    grid->addWidget(voice, 3, 0);
    voiceBox = voice;
    auto *sim = group("gbSimulator", tr("Simulator"));
    auto *siml = new QVBoxLayout(sim);
    siml->addWidget(cbAutoSim);
    siml->addWidget(cbRepeatSim);
    grid->addWidget(sim, 0, 1);
    simBox = sim;
    auto *gps = pair("gbGPS", tr("GPS"), rbDecimalDegrees, "rbDecimalDegrees", tr("Decimal Degrees"), rbDegMinSec, "rbDegMinSec",
                     tr("Degrees, minutes, Seconds"));
    gps->layout()->addWidget(cbEnableLogging);
    grid->addWidget(gps, 1, 1);
    gpsBox = gps;
    auto *time = pair("gbTime", tr("Time"), rb12hour, "rb12hour", tr("12 hour"), rb24hour, "rb24hour", tr("24 hour"));
    lblTimeZone = new QLabel(time);
    lblTimeZone->setObjectName(QStringLiteral("lblTimeZone"));
    tzScrollBar = new QScrollBar(Qt::Horizontal, time);
    tzScrollBar->setObjectName(QStringLiteral("tzScrollBar"));
    time->layout()->addWidget(lblTimeZone);
    time->layout()->addWidget(tzScrollBar);
    grid->addWidget(time, 2, 1);
    timeBox = time;
    auto *route = pair("gbRoute", tr("Route"), rbQuickestTime, "rbQuickestTime", tr("Quickest Time"), rbShortestDistance,
                       "rbShortestDistance", tr("Shortest Distance"));
    for (QWidget *w : {static_cast<QWidget *>(cbAvoidTollRoads), static_cast<QWidget *>(cbAvoidUrbanAreas),
                       static_cast<QWidget *>(cbAutoReroute)})
        route->layout()->addWidget(w);
    grid->addWidget(route, 3, 1);
    routeBox = route;
    bUpdateDeviceSettings = new QPushButton(tr("Update Device Settings"), this);
    bUpdateDeviceSettings->setObjectName(QStringLiteral("bUpdateDeviceSettings"));
    grid->addWidget(bUpdateDeviceSettings, 4, 1, Qt::AlignRight);
    // The bar's value is the line's index in TimeZoneLines. With an empty list -1 marks that
    // nothing is chosen, where 0 would pass for a first line.
    connect(tzScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        TimeZoneLine = TimeZoneLines.isEmpty() ? -1 : v;
        showTimeZone();
    });
}

// Deleting the old bar also ends its connection, so one bar drives TimeZoneLine. The new widgets
// keep their parents and must live as long as the page uses them. Neither is filled here: range,
// position and text come with the next Show. A second call would delete the widgets passed in the
// first.
void TDeviceSettingsPage::UseTimeZonePicker(QScrollBar *bar, QLabel *text)
{
    delete tzScrollBar;
    delete lblTimeZone;
    tzScrollBar = bar;
    lblTimeZone = text;
    connect(tzScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        TimeZoneLine = TimeZoneLines.isEmpty() ? -1 : v;
        showTimeZone();
    });
}

// The groups change parent but the member pointers stay valid, so Show and Settings work as before
// with the widgets spread over the sheets. Run it once: a second run would add another stretch to
// the sheets.
void TDeviceSettingsPage::Arrange(QWidget *startup, QWidget *display, QWidget *guidance, QWidget *logging, QWidget *gps,
                                  QWidget *route)
{
    auto place = [](QWidget *sheet, QWidget *group, bool first) {
        auto *layout = qobject_cast<QBoxLayout *>(sheet->layout());
        if (!layout) layout = new QVBoxLayout(sheet);
        group->setParent(sheet);
        if (first) layout->insertWidget(0, group);
        else layout->addWidget(group);
        // setParent hides a widget, so without this call the group would not appear on its sheet.
        group->show();
    };
    place(startup, startBox, false);
    place(startup, simBox, false);
    place(display, displayBox, false);
    place(guidance, unitsBox, false);
    place(guidance, voiceBox, false);
    place(logging, gpsBox, false);
    place(gps, timeBox, true);
    place(route, routeBox, false);
    // The stretch takes the spare height below the groups and keeps them at the top. The cast
    // relies on place having found or made a box layout on these sheets. The gps sheet gets no
    // stretch.
    for (QWidget *sheet : {startup, display, guidance, logging, route})
        static_cast<QBoxLayout *>(sheet->layout())->addStretch(1);
    delete bUpdateDeviceSettings;
    // Null from here on, so code that uses the button after Arrange has to check it first.
    bUpdateDeviceSettings = nullptr;
    hide();
}

// The line "20.75" becomes 575 and then 5.75 hours for the text. An index outside the list, -1
// included, clears the label.
void TDeviceSettingsPage::showTimeZone()
{
    lblTimeZone->setText(TimeZoneLine >= 0 && TimeZoneLine < TimeZoneLines.size()
                             ? TimeZoneOffsetText(TimeZoneOfLine(TimeZoneLines[TimeZoneLine]) / 100.0)
                             : QString());
}

void TDeviceSettingsPage::Show(const TDeviceSettings &s, const QStringList &tzLines)
{
    cbTutorialScreen->setChecked(s.Tutorial);
    cbLanguageSelector->setChecked(s.LanguageSelection);
    (s.Night ? rbNight : rbDay)->setChecked(true);
    cbAutoZoom->setChecked(s.AutoZoom);
    (s.Miles ? rbMiles : rbKm)->setChecked(true);
    cbVoiceEnabled->setChecked(s.VoiceEnabled);
    cbShowCompass->setChecked(s.Compass);
    cbAutoSim->setChecked(s.AutoSim);
    cbRepeatSim->setChecked(s.RepeatSim);
    TimeZoneLines = tzLines;
    // The match is by exact text: -350 looks for "11.50", and -1200 for " 3.00" with its leading
    // space. A value without a line gives -1.
    const int line = int(tzLines.indexOf(TimeZoneLineOf(s.TimeZone)));
    // Unblocked, a change of range or value would run the valueChanged handler, which could set
    // TimeZoneLine to 0 although no line matched.
    QSignalBlocker block(tzScrollBar);
    tzScrollBar->setRange(0, std::max(0, int(tzLines.size()) - 1));
    tzScrollBar->setValue(std::max(line, 0));
    // Set by hand because the handler is blocked. It keeps -1 while the bar stands at 0, and
    // Settings then reports zone 0.
    TimeZoneLine = line;
    showTimeZone();
    cbEnableLogging->setChecked(s.Logging);
    (s.DecimalDegrees ? rbDecimalDegrees : rbDegMinSec)->setChecked(true);
    (s.Hour12 ? rb12hour : rb24hour)->setChecked(true);
    cbAvoidTollRoads->setChecked(s.AvoidTolls);
    cbAvoidUrbanAreas->setChecked(s.AvoidUrban);
    cbAutoReroute->setChecked(s.AutoReroute);
    (s.Shortest ? rbShortestDistance : rbQuickestTime)->setChecked(true);
}

// Call it after Show: until then no radio button is checked, and Night, Miles and Shortest would
// read true while DecimalDegrees and Hour12 read false.
TDeviceSettings TDeviceSettingsPage::Settings() const
{
    TDeviceSettings s;
    s.Tutorial = cbTutorialScreen->isChecked();
    s.LanguageSelection = cbLanguageSelector->isChecked();
    s.Night = !rbDay->isChecked();
    s.AutoZoom = cbAutoZoom->isChecked();
    s.Miles = !rbKm->isChecked();
    s.VoiceEnabled = cbVoiceEnabled->isChecked();
    s.Compass = cbShowCompass->isChecked();
    s.AutoSim = cbAutoSim->isChecked();
    s.RepeatSim = cbRepeatSim->isChecked();
    s.Logging = cbEnableLogging->isChecked();
    s.DecimalDegrees = rbDecimalDegrees->isChecked();
    s.Hour12 = rb12hour->isChecked();
    // with no line chosen the zone is GMT, as the list's own 15.00 line would give
    s.TimeZone =
        TimeZoneLine >= 0 && TimeZoneLine < TimeZoneLines.size() ? TimeZoneOfLine(TimeZoneLines[TimeZoneLine]) : 0;
    s.AvoidTolls = cbAvoidTollRoads->isChecked();
    s.AvoidUrban = cbAvoidUrbanAreas->isChecked();
    s.AutoReroute = cbAutoReroute->isChecked();
    s.Shortest = !rbQuickestTime->isChecked();
    return s;
}

// When the file cannot be opened, bytes keeps what it held.
static bool readBytes(const QString &file, QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return true;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed open, a short
// write or a failed commit leaves the old file as it was.
static bool writeBytes(const QString &file, const QByteArray &bytes)
{
    QSaveFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

bool ReadWyvUsersettings(TDeviceSettingsPage &page, const QString &localCopy, const QStringList &tzLines)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.ReadWyvUsersettings"));
    QByteArray bytes;
    if (!QFileInfo(localCopy).isFile() || !readBytes(localCopy, bytes)) return false;
    // The PC's offset stands in when the file has no usable TimeZone value; the other defaults
    // come from ReadDeviceSettings.
    page.Show(ReadDeviceSettings(bytes, GetPCTimeZoneDefault()), tzLines);
    return true;
}

// The copy is read anew before each write because WriteDeviceSettings edits existing text: keys
// the page does not know come through unchanged.
bool WriteWyvUsersettings(const TDeviceSettingsPage &page, const QString &localCopy)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.WriteWyvUsersettings"));
    QByteArray bytes;
    if (!QFileInfo(localCopy).isFile() || !readBytes(localCopy, bytes)) return false;
    return writeBytes(localCopy, WriteDeviceSettings(bytes, page.Settings()));
}

bool GetWyvConfigFile(TNavRAPIImpl *session, const QString &localCopy)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.GetWyvConfigFile"));
    // a send cut before its move leaves the new settings half there: the unit's own file stands
    try {
        // This is the name ReplaceFileOnDevice derives from config.ini. An exception during this
        // cleanup is swallowed, so it does not stop the fetch below.
        if (UnitHasFile(*session, QStringLiteral("config.tmp"), 0) == TUnitAnswer::Yes)
            session->DeleteFile(QStringLiteral("config.tmp"), 0);
    } catch (const std::exception &) {
    }
    switch (UnitHasFile(*session, QStringLiteral("config.ini"), 0)) {
    case TUnitAnswer::No: QFile::remove(localCopy); return false; // the unit has no settings to show
    case TUnitAnswer::None: return false; // not told: an older copy is neither shown nor sent as the unit's
    case TUnitAnswer::Yes: break;
    }
    return PullWhileAnswered(session, QStringLiteral("config.ini"), localCopy, 0) && QFileInfo(localCopy).isFile();
}

// The local copy is changed once, before the first attempt, and keeps the new settings even when
// the send fails.
bool PutWyvConfigFile(TNavRAPIImpl *session, const TDeviceSettingsPage &page, const QString &localCopy)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.PutWyvConfigFile"));
    if (!WriteWyvUsersettings(page, localCopy)) return false;
    // a send cut by a cable that slipped goes again while the unit answers
    for (int attempt = 0; attempt < kUnitAskTries; ++attempt) {
        // Each attempt sends the whole file again. The loop ends early once UnitGone reports true.
        if (ReplaceFileOnDevice(session, localCopy, QStringLiteral("config.ini"), 0)) return true;
        if (UnitGone(session, 0)) break;
    }
    return false;
}

bool ReplaceFileOnDevice(TNavRAPIImpl *session, const QString &localFile, const QString &devicePath, uint8_t area,
                         const std::function<void(int32_t fileBytes, int32_t doneBytes)> &poll)
{
    // A dot counts as an extension only after the last backslash: "config.ini" gives "config.tmp",
    // while "Maps.1\config" gives "Maps.1\config.tmp". A devicePath ending in ".tmp" must not be
    // passed, as temporary and target would then be one file.
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    const QString temporary = (dot > slash ? devicePath.left(dot) : devicePath) + QStringLiteral(".tmp");
    const int sent = TransferToMedium(session, localFile, temporary, area, poll);
    try {
        // Starts at -1, which equals no file size, so a size that was not filled in cannot pass
        // the comparison below.
        qint64 size = -1;
        const TUnitAnswer has = UnitHasFile(*session, temporary, area, &size);
        if ((sent == 0 || sent == 1) && has == TUnitAnswer::Yes && size == QFileInfo(localFile).size() &&
            session->MoveFile(temporary, devicePath, area))
            return true;
        // Reached when the result code, the size or the move was not right. Without a Yes nothing
        // is deleted; a config.tmp left that way is looked for again by GetWyvConfigFile.
        if (has == TUnitAnswer::Yes) session->DeleteFile(temporary, area);
    } catch (const std::exception &e) {
        // The exception ends here as a plain false, which lets PutWyvConfigFile go on to its next
        // attempt.
        Trace(QStringLiteral("Cannot replace %1: %2").arg(devicePath, QString::fromUtf8(e.what())));
    }
    return false;
}

// Root and folder are joined as they are, with no separator added, so one of them has to bring it.
QString areaFolder(TNavRAPIImpl *session, uint8_t area, const QString &folder)
{
    QString root;
    session->AreaRoot(area, root);
    return root + folder;
}

void ConfigFix(const QString &fileName, const QString &settingsIni)
{
    TTraceScope trace(QStringLiteral("ConfigFix"));
    const QString countries =
        QFileInfo(settingsIni).isFile()
            ? TIniFile(settingsIni).ReadString("WyvConfigFix", "ForcedStateCountries", "USA,CANADA,AUSTRALIA")
            : QStringLiteral("USA,CANADA,AUSTRALIA");
    // A file that does not exist leaves bytes empty, and the result is then a new file with just
    // the DestWizard section and its one key.
    QByteArray bytes;
    readBytes(fileName, bytes);
    TConfigText ini(bytes);
    ini.Write("DestWizard", "ForcedStateCountries", countries.toLatin1());
    // Failure to write is thrown here, not returned as false as in the functions above, so callers
    // must be ready to catch it.
    if (!writeBytes(fileName, ini.Bytes())) throw EInOutError(QStringLiteral("Cannot write ") + fileName);
}
