/*
 * Edits INI text without disturbing what it does not change, and maps the page's settings to and
 * from that text. TConfigText splits the bytes into lines that keep their own line ends; Value and
 * Write search those lines, and Bytes joins them again. ReadDeviceSettings and WriteDeviceSettings
 * go through the same table of keys, so both sides agree on where a setting lives. The last two
 * functions convert a time zone to and from the picker's line.
 */
#include "uDeviceSettingsFile.h"

#include <algorithm>
#include <cmath>

TConfigText::TConfigText(const QByteArray &bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        // A "\r\n" pair is one line end, a lone "\r" or "\n" is one too. In "A=1\r\n\nB" the pair
        // at 3 ends the first line, the "\n" at 5 makes an empty line, and "B" is stored after the
        // loop with an empty End.
        const qsizetype endLength = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back({bytes.mid(start), {}});
}

// Blanks around the header and inside the brackets are dropped and text after the bracket is
// ignored: " [ Gps ] x" gives "Gps". Without a closing bracket the line is no header.
std::optional<QByteArray> TConfigText::sectionName(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// A line with no "=" or with "=" as its first character has no key. Headers are ruled out first,
// so "[a=b]" is not taken for a key.
std::optional<QByteArray> TConfigText::keyName(const QByteArray &text)
{
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0 || sectionName(text)) return std::nullopt;
    return text.left(equals).trimmed();
}

static bool sameName(const QByteArray &a, const QByteArray &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The search runs to the end on purpose, because a later match replaces an earlier one, even from
// a repeated section: "Units=0" followed by "Units=1" gives "1". A missing key gives nullopt,
// while "Units=" gives an empty value.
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
                // The next line moves into place i, so the loop continues without raising i;
                // otherwise that line would be skipped.
                lines.erase(lines.begin() + qsizetype(i)); // a later duplicate would win on the unit
                continue;
            }
            // End is left alone, so the line keeps its own line end. The key takes the spelling
            // passed in.
            lines[i].Text = text;
            written = true;
        }
        ++i;
    }
    if (written) return;
    const QByteArray crlf("\r\n");
    // Without a line end here, text appended next would run on from the last line, as in
    // "Auto=1[Gps]".
    if (!lines.empty() && lines.back().End.isEmpty()) lines.back().End = crlf;
    if (firstHeader < 0) {
        lines.push_back({'[' + section + ']', crlf});
        lines.push_back({text, crlf});
        return;
    }
    // after the section's last non-blank line, before the blank lines that part it from the next
    qsizetype at = firstHeader + 1;
    // With [Gps] at 0, TimeZone=0 at 1, a blank at 2 and [Route] at 3, at becomes 2 and the new
    // line lands before the blank. In an empty section it goes right below the header.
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

// Text that is not a whole number, such as "yes" or "1.5", counts as missing, so callers fall back
// to their default.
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
    // Exactly 2 means night; a missing or different number means day. Units and Type below differ:
    // there any number but 0 sets the flag.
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
    // The bounds come before the cast because converting an infinite or too large double to int is
    // undefined. A fraction is cut toward zero: "-350.7" gives -350.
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

// Writes each of the page's keys whether it changed or not, so missing ones are added. Values are
// brought to one form: a file with Units=3 reads as miles and is written back as 1.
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

// Adding 15 keeps the lines positive for zones west of GMT: 575 gives "20.75" and -1200 gives "
// 3.00", padded to five characters.
QString TimeZoneLineOf(int hundredths) { return QString::asprintf("%5.2f", hundredths / 100.0 + 15); }

int TimeZoneOfLine(const QString &line)
{
    // Trimming removes the padding: " 3.00" gives -12 hours and so -1200. Text that is no number
    // reads as 0 and ends as -1500.
    const double hours = line.trimmed().toDouble() - 15;
    // the lines hold quarter hours; the nudge keeps 5.75 from truncating to 574
    return int(std::trunc(hours * 100 + (hours < 0 ? -1e-6 : 1e-6)));
}
