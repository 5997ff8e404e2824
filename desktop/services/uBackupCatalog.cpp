// The backup catalogue: parsing the file groups and their colours, the DOS date-time
// folder names, the folder rules per product type and the guard against paths that
// leave the backup root.
#include "uBackupCatalog.h"

#include "uIniFile.h"
#include "uUnitNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TNamedColour {
    const char *name;
    unsigned bgr;
};

// The class library's standard colours, as $BBGGRR.
constexpr TNamedColour kColours[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080},
};

QColor fromBgr(unsigned v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace

bool ParseBackupGroup(const QString &value, TBackupGroup &group)
{
    const QStringList fields = value.split(QLatin1Char(','));
    bool ok = false;
    const int n = fields.value(0).trimmed().toInt(&ok);
    // N names, then caption and colour; the description may be missing
    if (!ok || n < 0 || n > fields.size() - 3)
        return false;
    group = TBackupGroup();
    // a name the catalogue cannot hold as it is (a trailing blank, a comma, letters beyond its code
    // page) is written as the update's record writes it; trimmed, it named another file or none
    for (int i = 1; i <= n; ++i) {
        group.Files << UnitNameFromText(fields[i].trimmed().toUtf8());
        QStringList spellings{group.Files.last()};
        // a blank typed at an end of a plain name may be the file's own: trimmed alone, the unit's
        // "notes\Entwurf " was left out of the backup without a word
        const QString asWritten = UnitNameFromText(fields[i].toUtf8());
        if (!spellings[0].isEmpty() && asWritten != spellings[0]) spellings << asWritten;
        group.Entries << spellings;
    }
    group.Caption = fields[n + 1].trimmed();
    group.Colour = fields[n + 2].trimmed();
    group.Description = fields.mid(n + 3).join(QLatin1Char(',')).left(kBackupDescriptionLength);
    return true;
}

QStringList TBackupGroup::Spellings() const
{
    QStringList all;
    for (const QStringList &entry : Entries) all << entry;
    return all;
}

QString CatalogueNameText(const QString &name)
{
    return QString::fromLatin1(UnitNameIniText(name).replace(',', "%002C"));
}

QList<TBackupGroup> ReadBackupGroups(const TIniFile &catalog)
{
    QList<TBackupGroup> groups;
    for (const QString &line : catalog.ReadSectionLines(QStringLiteral("BackupFiles"))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        TBackupGroup g;
        if (eq > 0 && !line.trimmed().startsWith(QLatin1Char(';')) && ParseBackupGroup(line.mid(eq + 1), g))
            groups << g;
    }
    return groups;
}

QColor BackupColour(const QString &text)
{
    const QString t = text.trimmed();
    for (const TNamedColour &c : kColours)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return fromBgr(c.bgr);
    bool ok = false;
    const unsigned v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    return ok && v <= 0xFFFFFF ? fromBgr(v) : QColor(Qt::black);
}

uint32_t DateTimeToFileDate(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return uint32_t(std::clamp(d.year() - 1980, 0, 127)) << 25 | uint32_t(d.month()) << 21 | uint32_t(d.day()) << 16
        | uint32_t(h.hour()) << 11 | uint32_t(h.minute()) << 5 | uint32_t(h.second() / 2);
}

TBackupLayout TBackupLayout::ForProductType(uint8_t type)
{
    if (type == 5)
        return {QStringLiteral("Wyv210Directory"), QStringLiteral("Wyv210"), QStringLiteral("My Flash Disk\\")};
    return {QStringLiteral("Directory"), QString(), QString()};
}

QString BackupIniPathFrom(const QString &folder) { return folder + QStringLiteral("/Backup/backup.ini"); }

QString ShippedGroupsPathFrom(const QString &programFolder) { return programFolder + QStringLiteral("/BackupGroups.ini"); }

QString BackupRootFrom(const QString &folder, const TBackupLayout &layout)
{
    QString root = folder + QStringLiteral("/Backup/");
    if (!layout.ModelFolder.isEmpty())
        root += layout.ModelFolder + QLatin1Char('/');
    return root;
}

bool PathInside(const QString &base, const QString &relative, QString &result)
{
    QString rel = relative.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || (rel.size() >= 2 && rel[1] == QLatin1Char(':'))
        || rel.contains(QChar(0)))
        return false;
    const QString cleanBase = QDir::cleanPath(base);
    const QString joined = QDir::cleanPath(cleanBase + QLatin1Char('/') + rel);
    if (!joined.startsWith(cleanBase + QLatin1Char('/')))
        return false;
    result = joined;
    return true;
}

QString FreeBackupFolder(const QString &backupRoot, const TIniFile &catalog, const QString &listSection,
                         uint32_t dosTime)
{
    QStringList listed;
    for (const QString &key : catalog.ReadSection(listSection))
        listed << catalog.ReadString(listSection, key, QString());
    for (uint32_t v = dosTime;; ++v) {
        const QString name = QString::number(v);
        if (!listed.contains(name) && !QFileInfo::exists(backupRoot + QLatin1Char('/') + name))
            return name;
    }
}

QString UniqueBackupName(const TIniFile &catalog, const QString &listSection, const QString &name)
{
    QString candidate = name;
    for (int n = 2; catalog.ValueExists(listSection, candidate); ++n)
        candidate = name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return candidate;
}
