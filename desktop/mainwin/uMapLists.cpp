// The map lists of a medium and the CD's catalogue as texts: the comma lists, the zone's
// sections of curmaps.ini and DCA.ini, the tracker, and the zone read from MapInfo.ini.
#include "uMapLists.h"

#include "uFormat.h"
#include "uIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace {

// Turns what the CD's catalogue and folders say about a zone into the texts a medium's lists hold,
// and back. ReadDownloadZone fills a TDownloadZone from the catalogue, and WriteCurmapsSection and
// WriteDCASection put it into the two ini files under the zone's code. File names travel as comma
// texts, one per category, so CommaText and FromCommaText must stay in step. Names, letters and
// list keys share the index order of TDownloadCategory, and a change to that order has to reach
// all of them.
const char *const kNames[dcCount] = {"Arcs", "Polys", "POIs", "Maps", "Sounds", "Topo"};
// Parallel to kNames: the position of a letter is its category, so "R" at index 3 means Maps.
const char kLetters[dcCount + 1] = "APIRST";

} // namespace

// A file counts when it lies in its category's folder, begins with the code (case-sensitive) and
// carries that category's letter. A missing folder lists no files and adds nothing.
int64_t ZoneSizeOnCD(const QString &cdDataFolder, const QString &code, const std::array<bool, dcCount> &copied)
{
    int64_t size = 0;
    for (int c = 0; c < dcCount; ++c) {
        if (!copied[size_t(c)])
            continue;
        const QDir folder(cdDataFolder + QLatin1Char('/') + DownloadCategoryName(c));
        for (const QFileInfo &f : folder.entryInfoList(QDir::Files, QDir::Name))
            if (f.fileName().startsWith(code) && DownloadCategoryOf(f.fileName()) == c)
                size += f.size();
    }
    return size;
}

QString DownloadCategoryName(int category) { return QString::fromLatin1(kNames[category]); }

int DownloadCategoryOf(const QString &fileName)
{
    if (fileName.size() < 5)
        return -1;
    // strchr also finds the terminating zero, which a character outside Latin-1 turns into; the
    // test of *at below makes that -1 instead of dcCount.
    const char *at = std::strchr(kLetters, fileName[4].toLatin1());
    return at && *at ? int(at - kLetters) : -1;
}

// Without the area's section the zone is left untouched. With one, the fields are filled even when
// the result is false for an empty code. Size and Files are not set here.
bool ReadDownloadZone(const QString &catalogue, int id, TDownloadZone &zone)
{
    const TIniFile ini(catalogue);
    const QString section = QStringLiteral("area%1").arg(id);
    if (!ini.SectionExists(section))
        return false;
    zone.ID = id;
    zone.Code = ini.ReadString(section, QStringLiteral("Files"), QString());
    zone.Name = ini.ReadString(section, QStringLiteral("Description.UK"), QString());
    zone.LongDescription = ini.ReadString(section, QStringLiteral("LongDescription.UK"), QString());
    zone.Points = ini.ReadString(section, QStringLiteral("points"), QString());
    zone.Prefix = ini.ReadString(QStringLiteral("control"), QStringLiteral("prefix"), QStringLiteral("map"));
    // Index i of keys, defaults and Projection belong together, and WriteDCASection writes the
    // same index under its short key: index 5 is read as ZoneProjAlgLCCPXScale, default "719", and
    // written as XScl.
    static const char *const keys[17] = {"ZoneProjAlg", "ZoneProjAlgLCCPLat0", "ZoneProjAlgLCCPLat1", "ZoneProjAlgLCCPLat2",
                                         "ZoneProjAlgLCCPLong", "ZoneProjAlgLCCPXScale", "ZoneProjAlgLCCPYScale",
                                         "ZoneProjAlgLCCPXOffset", "ZoneProjAlgLCCPYOffset", "SDeltaX", "SDeltaY", "SMidX",
                                         "SMidY", "GDeltaX", "GDeltaY", "GMidX", "GMidY"};
    static const char *const defaults[17] = {"LCCP", "0", "90", "17", "-91", "719", "605", "30", "-510",
                                             "1",    "1", "1",  "1",  "1",   "1",   "1",   "1"};
    for (size_t i = 0; i < 17; ++i)
        zone.Projection[i] = ini.ReadString(QStringLiteral("ZoneProj"), QString::fromLatin1(keys[i]), QString::fromLatin1(defaults[i]));
    return !zone.Code.isEmpty();
}

QString CommaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        bool quote = false;
        // The items a and b c give a,"b c", and x"y gives "x""y". Without quotes the blank would
        // split the item when it is read back.
        for (const QChar c : item)
            quote = quote || c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"');
        out << (quote ? QLatin1Char('"') + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"') : item);
    }
    return out.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto separator = [](QChar c) { return c == QLatin1Char(',') || c.unicode() <= 32; };
    // Each round reads one item and at most one comma after it, so a,,b gives a, an empty item and
    // b, while a trailing comma adds nothing.
    while (i < n) {
        while (i < n && text[i].unicode() <= 32 && text[i] != QLatin1Char(','))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (text[i] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one in the item; a single one closes it. A
                    // quote that is never closed takes the rest of the text.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    item += text[i];
                }
            }
        } else {
            while (i < n && !separator(text[i]))
                item += text[i++];
        }
        items << item;
        // Blanks around a comma belong to that one separator; blanks alone end an item too, so a b
        // gives two items.
        while (i < n && text[i].unicode() <= 32 && text[i] != QLatin1Char(','))
            ++i;
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
    return items;
}

namespace {

// The language's decimal point: the lists keep "." in the files, the window shows this.
QString sizeDecimalPoint()
{
    QString point;
    try {
        point = MessageText(QStringLiteral("SizeDecimalPoint"), QStringLiteral("."));
    } catch (const std::exception &) {
        // no language loaded: the files' own point
    }
    // One character at most, so a longer message text cannot widen the number.
    return point.isEmpty() ? QStringLiteral(".") : point.left(1);
}

} // namespace

QString SizeText(double value)
{
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), sizeDecimalPoint());
}

QString MediumListEntry(const QString &zoneSize, const QString &zone, const QString &name)
{
    // Size 1.5, zone 12 and name North give "(1.5MB) 12-North" where the point is ".".
    // TMapRemoveProgressAction rebuilds this line and compares it as a whole, so any change of
    // format must reach both sides.
    return QLatin1Char('(') + QString(zoneSize).replace(QLatin1Char('.'), sizeDecimalPoint()) + QStringLiteral("MB) ") +
           zone + QLatin1Char('-') + name;
}

QString ZoneSizeText(int64_t bytes)
{
    const double mb = double(bytes) / 1048576.0;
    if (mb >= 10000.0) {
        // four significant digits in exponent form, as the class library writes them
        const int exponent = int(std::floor(std::log10(mb)));
        // 20480 MB has exponent 4 and gives "2.048E+004".
        return QString::number(mb / std::pow(10.0, exponent), 'f', 3) + QStringLiteral("E+") +
               QStringLiteral("%1").arg(exponent, 3, 10, QLatin1Char('0'));
    }
    // rounded to four significant digits first, then shown with one decimal
    const int digits = mb >= 1 ? int(std::floor(std::log10(mb))) + 1 : 0;
    const double scale = std::pow(10.0, 4 - std::max(digits, 1));
    return QString::number(std::round(mb * scale) / scale, 'f', 1);
}

// Erasing first leaves no key of an earlier installation behind. Size and Files must be filled
// before the call, and UpdateFile is left to the caller.
void WriteCurmapsSection(TIniFile &curmaps, const TDownloadZone &zone)
{
    const QString s = zone.Code;
    curmaps.EraseSection(s);
    curmaps.WriteString(s, QStringLiteral("Description"), zone.Name);
    curmaps.WriteString(s, QStringLiteral("LongDescription"), zone.LongDescription);
    curmaps.WriteString(s, QStringLiteral("Size"), ZoneSizeText(zone.Size));
    curmaps.WriteString(s, QStringLiteral("Zone"), zone.Prefix + QString::number(zone.ID));
    // Lets a reader cut the prefix off Zone again: "map12" with length 3 gives "12", as the
    // removal does.
    curmaps.WriteInteger(s, QStringLiteral("PrefixLength"), int(zone.Prefix.size()));
    curmaps.WriteString(s, QStringLiteral("Enabled"), QStringLiteral("1"));
    curmaps.WriteString(s, QStringLiteral("Files"), zone.Code);
    // An empty category is written as an empty text, which reads back as no items.
    for (int c = 0; c < dcCount; ++c)
        curmaps.WriteString(s, DownloadCategoryName(c), CommaText(zone.Files[size_t(c)]));
}

void WriteDCASection(TIniFile &dca, const TDownloadZone &zone)
{
    // Same order as the keys in ReadDownloadZone; moving one entry here alone would store a value
    // under the wrong name.
    static const char *const keys[17] = {"Alg", "L0", "L1", "L2", "Lon", "XScl", "YScl", "XOff", "YOff",
                                         "SDeltaX", "SDeltaY", "SMidX", "SMidY", "GDeltaX", "GDeltaY", "GMidX", "GMidY"};
    dca.EraseSection(zone.Code);
    dca.WriteString(zone.Code, QStringLiteral("Points"), zone.Points);
    for (size_t i = 0; i < 17; ++i)
        dca.WriteString(zone.Code, QString::fromLatin1(keys[i]), zone.Projection[i]);
}

// All six keys are written on each call, empty ones too, so no names from an earlier tracker
// survive in them.
void WriteDownloadTracker(TIniFile &tracker, const std::array<QStringList, dcCount> &lists)
{
    for (int c = 0; c < dcCount; ++c)
        tracker.WriteString(QStringLiteral("CurrentMap"), DownloadCategoryName(c), CommaText(lists[size_t(c)]));
}

int CategoryTooLongForUnit(const TDownloadZone &, const std::array<QStringList, dcCount> &names)
{
    for (int c = 0; c < dcCount; ++c) {
        QStringList loaded;
        for (const QString &n : names[size_t(c)])
            if (QFileInfo(n).completeBaseName().endsWith(QLatin1Char('P'), Qt::CaseInsensitive))
                loaded << n;
        // The commas count as well: nine names of 12 characters make 9 * 12 + 8 = 116 and fit, ten
        // make 129 and do not. Exactly 127 still fits.
        if (CommaText(loaded).size() > 127)
            return c;
    }
    return -1;
}

