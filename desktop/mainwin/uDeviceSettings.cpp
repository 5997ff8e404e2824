#include "uDeviceSettings.h"

#include "uIniFile.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uTimeZones.h"
#include "uTrace.h"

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

TConfigText::TConfigText(const QByteArray &bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        const qsizetype endLength = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back({bytes.mid(start), {}});
}

std::optional<QByteArray> TConfigText::sectionName(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

std::optional<QByteArray> TConfigText::keyName(const QByteArray &text)
{
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0 || sectionName(text)) return std::nullopt;
    return text.left(equals).trimmed();
}

static bool sameName(const QByteArray &a, const QByteArray &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::optional<QByteArray> TConfigText::Value(const QByteArray &section, const QByteArray &key) const
{
    std::optional<QByteArray> value;
    bool inSection = false;
    for (const Line &line : lines) {
        if (const auto name = sectionName(line.Text)) {
            inSection = sameName(*name, section);
            continue;
        }
        const auto name = keyName(line.Text);
        if (inSection && name && sameName(*name, key)) value = line.Text.mid(line.Text.indexOf('=') + 1).trimmed();
    }
    return value;
}

void TConfigText::Write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const QByteArray text = key + '=' + value;
    bool inSection = false, written = false;
    qsizetype firstHeader = -1;
    for (size_t i = 0; i < lines.size();) {
        if (const auto name = sectionName(lines[i].Text)) {
            inSection = sameName(*name, section);
            if (inSection && firstHeader < 0) firstHeader = qsizetype(i);
        } else if (const auto name = keyName(lines[i].Text); inSection && name && sameName(*name, key)) {
            if (written) {
                lines.erase(lines.begin() + qsizetype(i)); // a later duplicate would win on the unit
                continue;
            }
            lines[i].Text = text;
            written = true;
        }
        ++i;
    }
    if (written) return;
    const QByteArray crlf("\r\n");
    if (!lines.empty() && lines.back().End.isEmpty()) lines.back().End = crlf;
    if (firstHeader < 0) {
        lines.push_back({'[' + section + ']', crlf});
        lines.push_back({text, crlf});
        return;
    }
    // after the section's last non-blank line, before the blank lines that part it from the next
    qsizetype at = firstHeader + 1;
    for (qsizetype i = firstHeader + 1; i < qsizetype(lines.size()) && !sectionName(lines[size_t(i)].Text); ++i)
        if (!lines[size_t(i)].Text.trimmed().isEmpty()) at = i + 1;
    lines.insert(lines.begin() + at, {text, crlf});
}

QByteArray TConfigText::Bytes() const
{
    QByteArray out;
    for (const Line &line : lines) out += line.Text + line.End;
    return out;
}

namespace {

// The firmware's sections; a file's own spelling of a section is kept.
struct TKey {
    const char *Section, *Key;
};
constexpr TKey kTutorial{"User", "Tutorial"}, kLanguageSelection{"Guide", "LanguageSelection"},
    kDayNight{"Display", "DayNight"}, kAutoZoom{"Display", "AutoZoom"}, kUnits{"Guide", "Units"},
    kVoiceEnabled{"Guide", "VoiceEnabled"}, kCompass{"Guide", "Compass"}, kAuto{"Simulator", "Auto"},
    kRepeat{"Simulator", "Repeat"}, kLogging{"Gps", "LoggingEnabled"}, kLatLong{"Gps", "LatLongStyle"},
    k12Hour{"Gps", "12HourTimeFormat"}, kTimeZone{"Gps", "TimeZone"}, kAvoidTolls{"Route", "AvoidTolls"},
    kAvoidUrban{"Route", "AvoidUrban"}, kAutoReroute{"Route", "AutoReroute"}, kType{"Route", "Type"};

std::optional<int> readInt(const TConfigText &ini, const TKey &k)
{
    const auto v = ini.Value(k.Section, k.Key);
    if (!v) return std::nullopt;
    bool ok = false;
    const int n = v->toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool readBool(const TConfigText &ini, const TKey &k, bool def) { return readInt(ini, k).value_or(def ? 1 : 0) != 0; }

void writeInt(TConfigText &ini, const TKey &k, int value) { ini.Write(k.Section, k.Key, QByteArray::number(value)); }
void writeBool(TConfigText &ini, const TKey &k, bool value) { writeInt(ini, k, value ? 1 : 0); }

} // namespace

TDeviceSettings ReadDeviceSettings(const QByteArray &config, int timeZoneDefault)
{
    const TConfigText ini(config);
    TDeviceSettings s;
    s.Tutorial = readBool(ini, kTutorial, true);
    s.LanguageSelection = readBool(ini, kLanguageSelection, true);
    s.Night = readInt(ini, kDayNight).value_or(1) == 2;
    s.AutoZoom = readBool(ini, kAutoZoom, true);
    s.Miles = readInt(ini, kUnits).value_or(0) != 0;
    s.VoiceEnabled = readBool(ini, kVoiceEnabled, true);
    s.Compass = readBool(ini, kCompass, true);
    s.AutoSim = readBool(ini, kAuto, false);
    s.RepeatSim = readBool(ini, kRepeat, false);
    const auto zone = ini.Value(kTimeZone.Section, kTimeZone.Key);
    bool ok = false;
    const double hundredths = zone ? zone->toDouble(&ok) : 0.0;
    s.TimeZone = ok && std::isfinite(hundredths) && std::fabs(hundredths) < 1e6 ? int(hundredths) : timeZoneDefault;
    s.Logging = readBool(ini, kLogging, false);
    s.DecimalDegrees = ini.Value(kLatLong.Section, kLatLong.Key).value_or(QByteArray()) == "D.DDDDD";
    s.Hour12 = readInt(ini, k12Hour).value_or(1) == 1;
    s.AvoidTolls = readBool(ini, kAvoidTolls, false);
    s.AvoidUrban = readBool(ini, kAvoidUrban, false);
    s.AutoReroute = readBool(ini, kAutoReroute, true);
    s.Shortest = readInt(ini, kType).value_or(0) != 0;
    return s;
}

QByteArray WriteDeviceSettings(const QByteArray &config, const TDeviceSettings &s)
{
    TConfigText ini(config);
    writeBool(ini, kTutorial, s.Tutorial);
    writeBool(ini, kLanguageSelection, s.LanguageSelection);
    writeInt(ini, kDayNight, s.Night ? 2 : 1);
    writeBool(ini, kAutoZoom, s.AutoZoom);
    writeInt(ini, kUnits, s.Miles ? 1 : 0);
    writeBool(ini, kVoiceEnabled, s.VoiceEnabled);
    writeBool(ini, kCompass, s.Compass);
    writeBool(ini, kAuto, s.AutoSim);
    writeBool(ini, kRepeat, s.RepeatSim);
    writeBool(ini, kLogging, s.Logging);
    // the unit's own default style; an empty text would read as no style at all there
    ini.Write(kLatLong.Section, kLatLong.Key, s.DecimalDegrees ? "D.DDDDD" : "DMS.D");
    writeInt(ini, k12Hour, s.Hour12 ? 1 : 0);
    writeInt(ini, kTimeZone, s.TimeZone);
    writeBool(ini, kAvoidTolls, s.AvoidTolls);
    writeBool(ini, kAvoidUrban, s.AvoidUrban);
    writeBool(ini, kAutoReroute, s.AutoReroute); // the unit ignores it
    writeInt(ini, kType, s.Shortest ? 1 : 0);
    return ini.Bytes();
}

QString TimeZoneLineOf(int hundredths) { return QString::asprintf("%5.2f", hundredths / 100.0 + 15); }

int TimeZoneOfLine(const QString &line)
{
    const double hours = line.trimmed().toDouble() - 15;
    // the lines hold quarter hours; the nudge keeps 5.75 from truncating to 574
    return int(std::trunc(hours * 100 + (hours < 0 ? -1e-6 : 1e-6)));
}

int GetPCTimeZoneDefault()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) return 0;
    return zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) / 36;
}

TDeviceSettingsPage::TDeviceSettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTargetDevSettings"));
    auto check = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto radio = [](QWidget *group, const char *name, const QString &caption) {
        auto *b = new QRadioButton(caption, group);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto pair = [&](const QString &title, QRadioButton *&a, const char *aName, const QString &aCaption,
                    QRadioButton *&b, const char *bName, const QString &bCaption) {
        auto *box = new QGroupBox(title, this);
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
    auto *start = new QGroupBox(tr("Start Up"), this);
    startBox = start;
    auto *sl = new QVBoxLayout(start);
    sl->addWidget(cbTutorialScreen);
    sl->addWidget(cbLanguageSelector);
    grid->addWidget(start, 0, 0);
    auto *display = pair(tr("Display"), rbDay, "rbDay", tr("Day"), rbNight, "rbNight", tr("Night"));
    display->layout()->addWidget(cbAutoZoom);
    display->layout()->addWidget(cbShowCompass);
    grid->addWidget(display, 1, 0);
    displayBox = display;
    unitsBox = pair(tr("Units"), rbKm, "rbKm", tr("kilometers"), rbMiles, "rbMiles", tr("miles"));
    grid->addWidget(unitsBox, 2, 0);
    auto *voice = new QGroupBox(tr("Voice"), this);
    (new QVBoxLayout(voice))->addWidget(cbVoiceEnabled);
    grid->addWidget(voice, 3, 0);
    voiceBox = voice;
    auto *sim = new QGroupBox(tr("Simulator"), this);
    auto *siml = new QVBoxLayout(sim);
    siml->addWidget(cbAutoSim);
    siml->addWidget(cbRepeatSim);
    grid->addWidget(sim, 0, 1);
    simBox = sim;
    auto *gps = pair(tr("GPS"), rbDecimalDegrees, "rbDecimalDegrees", tr("Decimal Degrees"), rbDegMinSec, "rbDegMinSec",
                     tr("Degrees, minutes, Seconds"));
    gps->layout()->addWidget(cbEnableLogging);
    grid->addWidget(gps, 1, 1);
    gpsBox = gps;
    auto *time = pair(tr("Time"), rb12hour, "rb12hour", tr("12 hour"), rb24hour, "rb24hour", tr("24 hour"));
    lblTimeZone = new QLabel(time);
    lblTimeZone->setObjectName(QStringLiteral("lblTimeZone"));
    tzScrollBar = new QScrollBar(Qt::Horizontal, time);
    tzScrollBar->setObjectName(QStringLiteral("tzScrollBar"));
    time->layout()->addWidget(lblTimeZone);
    time->layout()->addWidget(tzScrollBar);
    grid->addWidget(time, 2, 1);
    timeBox = time;
    auto *route = pair(tr("Route"), rbQuickestTime, "rbQuickestTime", tr("Quickest Time"), rbShortestDistance,
                       "rbShortestDistance", tr("Shortest Distance"));
    for (QWidget *w : {static_cast<QWidget *>(cbAvoidTollRoads), static_cast<QWidget *>(cbAvoidUrbanAreas),
                       static_cast<QWidget *>(cbAutoReroute)})
        route->layout()->addWidget(w);
    grid->addWidget(route, 3, 1);
    routeBox = route;
    bUpdateDeviceSettings = new QPushButton(tr("Update Device Settings"), this);
    bUpdateDeviceSettings->setObjectName(QStringLiteral("bUpdateDeviceSettings"));
    grid->addWidget(bUpdateDeviceSettings, 4, 1, Qt::AlignRight);
    connect(tzScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        TimeZoneLine = TimeZoneLines.isEmpty() ? -1 : v;
        showTimeZone();
    });
}

void TDeviceSettingsPage::Arrange(QWidget *startup, QWidget *display, QWidget *guidance, QWidget *logging, QWidget *gps,
                                  QWidget *route)
{
    auto place = [](QWidget *sheet, QWidget *group, bool first) {
        auto *layout = qobject_cast<QBoxLayout *>(sheet->layout());
        if (!layout) layout = new QVBoxLayout(sheet);
        group->setParent(sheet);
        if (first) layout->insertWidget(0, group);
        else layout->addWidget(group);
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
    for (QWidget *sheet : {startup, display, guidance, logging, route})
        static_cast<QBoxLayout *>(sheet->layout())->addStretch(1);
    delete bUpdateDeviceSettings;
    bUpdateDeviceSettings = nullptr;
    hide();
}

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
    const int line = int(tzLines.indexOf(TimeZoneLineOf(s.TimeZone)));
    QSignalBlocker block(tzScrollBar);
    tzScrollBar->setRange(0, std::max(0, int(tzLines.size()) - 1));
    tzScrollBar->setValue(std::max(line, 0));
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

static bool readBytes(const QString &file, QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    return true;
}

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
    page.Show(ReadDeviceSettings(bytes, GetPCTimeZoneDefault()), tzLines);
    return true;
}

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
    QFile::remove(localCopy);
    const int r = TransferFromMedium(session, QStringLiteral("config.ini"), localCopy, 0);
    return (r == 0 || r == 1) && QFileInfo(localCopy).isFile();
}

bool PutWyvConfigFile(TNavRAPIImpl *session, const TDeviceSettingsPage &page, const QString &localCopy)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.PutWyvConfigFile"));
    if (!WriteWyvUsersettings(page, localCopy)) return false;
    return ReplaceFileOnDevice(session, localCopy, QStringLiteral("config.ini"), 0);
}

bool ReplaceFileOnDevice(TNavRAPIImpl *session, const QString &localFile, const QString &devicePath, uint8_t area)
{
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    const QString temporary = (dot > slash ? devicePath.left(dot) : devicePath) + QStringLiteral(".tmp");
    const QString folder = slash >= 0 ? devicePath.left(slash + 1) : QString();
    const QString tempName = temporary.mid(slash + 1);
    const int sent = TransferToMedium(session, localFile, temporary, area);
    try {
        bool whole = false;
        if (sent == 0 || sent == 1)
            for (const TFileListItem &item : session->GetFileList(areaFolder(session, area, folder), tempName, area))
                whole = whole || (item.Name.compare(tempName, Qt::CaseInsensitive) == 0 &&
                                  item.Size == QFileInfo(localFile).size());
        if (whole && session->MoveFile(temporary, devicePath, area)) return true;
        if (session->FileExists(temporary, area)) session->DeleteFile(temporary, area);
    } catch (const std::exception &e) {
        Trace(QStringLiteral("Cannot replace %1: %2").arg(devicePath, QString::fromUtf8(e.what())));
    }
    return false;
}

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
    QByteArray bytes;
    readBytes(fileName, bytes);
    TConfigText ini(bytes);
    ini.Write("DestWizard", "ForcedStateCountries", countries.toLatin1());
    if (!writeBytes(fileName, ini.Bytes())) throw EInOutError(QStringLiteral("Cannot write ") + fileName);
}
