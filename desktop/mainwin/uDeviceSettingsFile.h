// The unit's config.ini as the device-settings page reads and writes it: the page's keys in
// the firmware's spelling, every other byte of the file kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// An INI text edited line by line: sections and keys found without regard to case, the
// last of duplicate keys is the one read (as the unit reads them), lines not written stay
// byte for byte, whatever their line ends or bytes.
class TConfigText {
  public:
    explicit TConfigText(const QByteArray &bytes);
    std::optional<QByteArray> Value(const QByteArray &section, const QByteArray &key) const;
    // Replaces the first line of the key (later duplicates go), else appends it to the
    // first such section, else appends the section.
    void Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    QByteArray Bytes() const;

  private:
    struct Line {
        QByteArray Text, End;
    };
    static std::optional<QByteArray> sectionName(const QByteArray &text);
    static std::optional<QByteArray> keyName(const QByteArray &text);
    std::vector<Line> lines;
};

// The values the page edits; the defaults are those of a missing key.
struct TDeviceSettings {
    bool Tutorial = true, LanguageSelection = true;
    bool Night = false; // DayNight 2
    bool AutoZoom = true;
    bool Miles = false;
    bool VoiceEnabled = true, Compass = true;
    bool AutoSim = false, RepeatSim = false;
    bool Logging = false;
    bool DecimalDegrees = false; // LatLongStyle "D.DDDDD", else "DMS.D"
    bool Hour12 = true;
    int TimeZone = 0; // hundredths of an hour
    bool AvoidTolls = false, AvoidUrban = false, AutoReroute = true;
    bool Shortest = false; // Route Type 1
    bool operator==(const TDeviceSettings &) const = default;
};

TDeviceSettings ReadDeviceSettings(const QByteArray &config, int timeZoneDefault);
QByteArray WriteDeviceSettings(const QByteArray &config, const TDeviceSettings &settings);

// The time-zone picker's "%5.2f" line (offset + 15) of a value in hundredths, and back.
QString TimeZoneLineOf(int hundredths);
int TimeZoneOfLine(const QString &line);
