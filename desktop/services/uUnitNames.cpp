// The unit's names and the names of their copies on the PC, with the record of the safe names.
#include "uUnitNames.h"

#include "uWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Gives each part of a unit path a name that a PC folder can hold, and keeps the changed names in
// a text record inside that folder. The constructor loads the record; PcPath walks a path from the
// top, reads each PC folder from disk at its first use and adds entries for new names. FindPcPath
// and UnitPath only look names up. Entries are grouped by the PC path of their parent, so both
// directions descend by PC names. New pairs outlive the object only through Save, which belongs
// after the last PcPath.
const QString TUnitNames::RecordName = QStringLiteral("UnitNames.txt");

namespace {

// The characters of Windows-1252 between 0x80 and 0x9F; the rest of its upper half is Latin-1.
constexpr char16_t kAnsiHighCharacters[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                            0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                            0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// Accepts what Windows-1252 can show, less control characters and those Windows forbids in file
// names. The euro sign (0x20AC) passes through the table, while 0x0141 and the controls 0x80 to
// 0x9F are refused.
bool pcHoldsCharacter(char16_t c)
{
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x7F) return !QStringLiteral("\\/:*?\"<>|").contains(QChar(c));
    if (c >= 0xA0 && c <= 0xFF) return true;
    return std::find(std::begin(kAnsiHighCharacters), std::end(kAnsiHighCharacters), c) !=
           std::end(kAnsiHighCharacters);
}

// Windows reserves these names whatever extension follows, so only the text before the first dot
// counts, without trailing spaces and in any case: "nul.tar.gz" and "com1 .log" match, "COM10" and
// "COM0" do not.
bool deviceName(const QString &name)
{
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' '))) stem.chop(1);
    stem = stem.toUpper();
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                        QStringLiteral("NUL"),    QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(stem)) return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

// A name of the unit's that ends like the PC's partial copies ("<name>.tmp") would be taken for one.
bool partialLike(const QString &name) { return name.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive); }

QStringList unitParts(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// True for a path that could lead out of the PC folder or names nothing: an empty one, one with a
// leading separator or a drive colon, or one with a "." or ".." part. Callers then return false
// and leave their output untouched.
bool climbs(const QString &unitPath, const QStringList &parts)
{
    if (parts.isEmpty() || unitPath.startsWith(QLatin1Char('\\')) || unitPath.startsWith(QLatin1Char('/')) ||
        (unitPath.size() >= 2 && unitPath[1] == QLatin1Char(':')))
        return true;
    for (const QString &p : parts)
        if (p == QLatin1String(".") || p == QLatin1String("..")) return true;
    return false;
}

QString joined(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
}

} // namespace

// Windows drops a closing dot or space from a name, so such a name would come back changed and is
// refused here.
bool PcHoldsName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name)
        if (!pcHoldsCharacter(c.unicode())) return false;
    return !deviceName(name);
}

// Replaces character by character, so the result still resembles the original: "a:b." becomes
// "a_b_" and "CON.txt" becomes "_CON.txt". Different names can end up alike ("a:b" and "a?b");
// PcPath tells them apart.
QString PcSafeName(const QString &name)
{
    QString safe;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // a character beyond 16 bits is one "_", not two
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) ++i;
        safe += pcHoldsCharacter(c) ? QChar(c) : QLatin1Char('_');
    }
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe[i] == QLatin1Char('.') || safe[i] == QLatin1Char(' ')); --i)
        safe[i] = QLatin1Char('_');
    if (safe.isEmpty()) return QStringLiteral("_");
    if (deviceName(safe)) safe.prepend(QLatin1Char('_'));
    return safe.left(255);
}

// An exact match wins. Otherwise a name differing only in case is accepted, unless listed holds
// that very spelling: then it stands for a file of its own and must not be matched to this path.
// Returns -1 when nothing fits.
qsizetype IndexOfUnitPath(const QStringList &names, const QString &path, const QSet<QString> &listed)
{
    if (const qsizetype exact = names.indexOf(path); exact >= 0) return exact;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(path, Qt::CaseInsensitive) == 0 && !listed.contains(names[i])) return i;
    return -1;
}

// Escapes as %XXXX whatever would upset a line of text: control characters (tab and line ends
// among them), ";" and "%" itself. A tab can thus separate two names and a leading ";" can mark a
// comment. With asciiOnly everything above 0x7F is escaped too.
QByteArray UnitNameText(const QString &name, bool asciiOnly)
{
    QByteArray text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        // Each half of the pair gets its own escape, U+1F600 giving %D83D%DE00; a surrogate always
        // has four hex digits, so no padding is needed.
        if (pair && asciiOnly) {
            text += '%' + QByteArray::number(c, 16).toUpper() + '%' +
                    QByteArray::number(name[i + 1].unicode(), 16).toUpper();
            ++i;
        } else if (pair) {
            text += name.mid(i, 2).toUtf8();
            // An unpaired surrogate has no UTF-8 form and would be lost unless escaped.
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == u'%' || c == u';' || QChar::isSurrogate(c) || (asciiOnly && c > 0x7F)) {
            text += '%' + QByteArray::number(c, 16).rightJustified(4, '0').toUpper();
        } else {
            text += QString(QChar(c)).toUtf8();
        }
    }
    return text;
}

// Spaces at either end are escaped as well, so that trimming of the value cannot shorten the name:
// " a " becomes "%0020a%0020". A name of spaces alone is wholly escaped by the first loop, leaving
// the second nothing to do.
QByteArray UnitNameIniText(const QString &name)
{
    QByteArray text = UnitNameText(name, true);
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == ' ') ++lead;
    QByteArray head;
    for (qsizetype i = 0; i < lead; ++i) head += "%0020";
    text = head + text.mid(lead);
    qsizetype trail = 0;
    while (trail < text.size() && text[text.size() - 1 - trail] == ' ') ++trail;
    text.chop(trail);
    for (qsizetype i = 0; i < trail; ++i) text += "%0020";
    return text;
}

// Undoes UnitNameText. Text between escapes is decoded in whole runs, because cutting a multi-byte
// UTF-8 sequence would spoil it. In "a%003Bb" the escape at 1 yields ";", i moves to 5 and the
// next run starts at 6. A "%" without four hex digits after it stays as it is.
QString UnitNameFromText(const QByteArray &text)
{
    QString name;
    qsizetype plain = 0; // where the UTF-8 run since the last escape began
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 4 >= text.size()) continue;
        bool ok = false;
        const uint code = text.mid(i + 1, 4).toUInt(&ok, 16);
        if (!ok) continue;
        name += QString::fromUtf8(text.mid(plain, i - plain));
        name += QChar(char16_t(code));
        i += 4;
        plain = i + 1;
    }
    return name + QString::fromUtf8(text.mid(plain));
}

TUnitNames::TUnitNames(const QString &pcFolder, const QStringList &reservedNames) : folder(QDir::cleanPath(pcFolder))
{
    // Reserved names are stored case-folded and apply only at the top of the folder; the record's
    // own name is always among them, so no unit file can be given it.
    for (const QString &r : reservedNames) reserved << r.toCaseFolded();
    reserved << RecordName.toCaseFolded();
    QFile record(folder + QLatin1Char('/') + RecordName);
    if (!record.open(QIODevice::ReadOnly)) return;
    for (const QByteArray &line : record.readAll().split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype tab = l.indexOf('\t');
        if (l.isEmpty() || l.startsWith(';') || tab <= 0) continue;
        const QString pc = UnitNameFromText(l.left(tab));
        const QString unit = UnitNameFromText(l.mid(tab + 1));
        const qsizetype slash = pc.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : pc.left(slash);
        // An entry stands for one part of a path, so a unit name holding a separator is ignored.
        if (unit.isEmpty() || unit.contains(QLatin1Char('\\')) || unit.contains(QLatin1Char('/'))) continue;
        entries[parent].append({pc.mid(slash + 1), unit, true});
    }
}

// The disk is read once per folder and its names join the entries from the record. Those found
// only on disk count as the unit's own names and are not recorded.
QList<TUnitNames::TEntry> &TUnitNames::entriesOf(const QString &pcParent)
{
    QList<TEntry> &list = entries[pcParent];
    if (scanned.contains(pcParent)) return list;
    scanned << pcParent;
    // a copy an earlier run left keeps its name, and a name that differs from it only in case is another's
    const QDir here(joined(folder, pcParent));
    for (const QString &name : here.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (pcParent.isEmpty() && reserved.contains(name.toCaseFolded())) continue;
        if (std::none_of(list.begin(), list.end(), [&name](const TEntry &e) { return e.pc == name; }))
            list.append({name, name, false});
    }
    return list;
}

// Compares without case, as Windows does, but skips entries of the same unit name, which may keep
// its own place.
bool TUnitNames::taken(const QList<TEntry> &list, const QString &pcParent, const QString &candidate,
                       const QString &unitName) const
{
    if (pcParent.isEmpty() && reserved.contains(candidate.toCaseFolded())) return true;
    return std::any_of(list.begin(), list.end(), [&](const TEntry &e) {
        return e.unit != unitName && e.pc.compare(candidate, Qt::CaseInsensitive) == 0;
    });
}

// Returns the same PC name for a unit name each time, adding an entry when there is none. With
// "Map.txt" present, the unit's "map.txt" is taken, so it becomes "map~2.txt" and is marked for
// the record.
bool TUnitNames::PcPath(const QString &unitPath, QString &pcPath)
{
    const QStringList parts = unitParts(unitPath);
    if (climbs(unitPath, parts)) return false;
    QString parent;
    for (const QString &name : parts) {
        QList<TEntry> &list = entriesOf(parent);
        // The match is case-sensitive, so unit names differing only in case get separate copies.
        const auto own = std::find_if(list.begin(), list.end(), [&name](const TEntry &e) { return e.unit == name; });
        QString pc;
        if (own != list.end()) {
            pc = own->pc;
        } else if (PcHoldsName(name) && !partialLike(name) && !taken(list, parent, name, name)) {
            pc = name;
            list.append({pc, name, false});
        } else {
            QString safe = PcSafeName(name);
            // "a.tmp" becomes "a.tmp_", so it no longer looks like a partial copy.
            if (partialLike(safe)) safe += QLatin1Char('_');
            const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
            const QString stem = dot > 0 ? safe.left(dot) : safe, extension = dot > 0 ? safe.mid(dot) : QString();
            for (int n = 2; taken(list, parent, safe, name); ++n)
                safe = stem + QLatin1Char('~') + QString::number(n) + extension;
            pc = safe;
            list.append({pc, name, true});
        }
        parent = joined(parent, pc);
    }
    pcPath = folder + QLatin1Char('/') + parent;
    return true;
}

// Neither scans the disk nor adds entries. A name without an entry passes through unchanged, so
// success says nothing of whether the file exists.
bool TUnitNames::FindPcPath(const QString &unitPath, QString &pcPath) const
{
    const QStringList parts = unitParts(unitPath);
    if (climbs(unitPath, parts)) return false;
    QString parent;
    for (const QString &name : parts) {
        QString pc = name;
        for (const TEntry &e : entries.value(parent))
            if (e.unit == name) {
                pc = e.pc;
                break;
            }
        parent = joined(parent, pc);
    }
    pcPath = folder + QLatin1Char('/') + parent;
    return true;
}

QString TUnitNames::relativeOf(const QString &pcPath) const
{
    const QString clean = QDir::cleanPath(pcPath);
    return clean.startsWith(folder + QLatin1Char('/')) ? clean.mid(folder.size() + 1) : clean;
}

QString TUnitNames::UnitPath(const QString &pcPath) const
{
    QStringList unit;
    QString parent;
    for (const QString &name : relativeOf(pcPath).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString own = name;
        for (const TEntry &e : entries.value(parent))
            if (e.pc == name && e.recorded) {
                own = e.unit;
                break;
            }
        unit << own;
        // Descends by the PC name, not the unit's, because the entries are keyed by PC parents.
        parent = joined(parent, name);
    }
    return unit.join(QLatin1Char('\\'));
}

bool TUnitNames::IsRecord(const QString &pcPath) const
{
    return relativeOf(pcPath).compare(RecordName, Qt::CaseInsensitive) == 0;
}

bool TUnitNames::Save() const
{
    QByteArray text;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        for (const TEntry &e : it.value())
            if (e.recorded) text += UnitNameText(joined(it.key(), e.pc)) + '\t' + UnitNameText(e.unit) + "\r\n";
    const QString path = folder + QLatin1Char('/') + RecordName;
    // With no changed names there is nothing to record, and a leftover record would give outdated
    // pairs, so it is removed.
    if (text.isEmpty()) return !QFileInfo::exists(path) || QFile::remove(path);
    text.prepend("; The unit's names of the files kept here under other names: the name here, a tab, the "
                 "unit's own (%XXXX: a character by its code)\r\n");
    QDir().mkpath(folder);
    const QString partial = PartialNameFor(path);
    QFile out(partial);
    // Written in full under the partial name first; a failed write deletes only that and leaves
    // the previous record in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() || !out.flush()) {
        out.remove();
        return false;
    }
    out.close();
    return ReplaceWithWhole(partial, path);
}
