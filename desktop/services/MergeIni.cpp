// The catalogue merge: version parsing of "(Vmajor.minor.build)" in a map's
// description, the comparison, and the section-by-section merge of two catalogues.
#include "MergeIni.h"

#include "uExceptions.h"
#include "uIniFile.h"

#include <QFile>
#include <algorithm>

namespace {

// Merges an old map catalogue into a new one, deciding section by section in memory and writing
// the three files after the last decision. Versions parsed from the two descriptions choose which
// copy stays in the new list; the losing copy goes to the removal list. A negative major number on
// either side stops the whole merge.
constexpr int kStopped = -5;
constexpr int kUnreadable = -1;
constexpr int kBadNumber = -2;

// One number of a version from pos: up to the next "." or ")"; pos moves past that mark
// only when the text converts.
int readVersionNumber(const QString &t, qsizetype &pos)
{
    // The previous number ended at ")", so the parts left out count as 0: "(V2.1)" reads as 2, 1,
    // 0.
    if (pos > 0 && pos <= t.size() && t[pos - 1] == QLatin1Char(')'))
        return 0;
    qsizetype end = pos;
    while (end < t.size() && t[end] != QLatin1Char('.') && t[end] != QLatin1Char(')'))
        ++end;
    const QString text = t.mid(pos, end - pos).trimmed();
    int value = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toInt(&ok, 10);
        if (!ok)
            return kBadNumber;
    }
    // Without a closing mark pos becomes size + 1, which the range test above rejects on the next
    // call; that call then finds empty text and gives 0.
    pos = std::min(end + 1, t.size() + 1);
    return value;
}

void writeOrRaise(const TIniFile &ini)
{
    if (!ini.UpdateFile())
        throw EInOutError(QStringLiteral("Cannot write ") + ini.FileName());
}

} // namespace

TMapVersion TMergeIni::ParseVersion(const QString &description)
{
    TMapVersion v;
    const QString t = description.trimmed().toUpper();
    if (t.isEmpty()) {
        v.Major = kUnreadable;
        return v;
    }
    const qsizetype at = t.indexOf(QLatin1String("(V"));
    // A description without "(V" is version 0.0.0, which is readable and so does not stop a merge.
    if (at < 0)
        return v;
    qsizetype pos = at + 2;
    // The three calls must stay in this order, as each moves pos on for the next.
    v.Major = readVersionNumber(t, pos);
    v.Minor = readVersionNumber(t, pos);
    v.Build = readVersionNumber(t, pos);
    return v;
}

int TMergeIni::CompareVersions(const QString &oldDescription, const QString &newDescription)
{
    const TMapVersion o = ParseVersion(oldDescription), n = ParseVersion(newDescription);
    if (o.Major < 0 || n.Major < 0)
        return kUnreadable;
    // Compared part by part as numbers, so 1.10.0 is newer than 1.9.5.
    const auto key = [](const TMapVersion &v) { return std::tuple(v.Major, v.Minor, v.Build); };
    if (key(o) == key(n))
        return 0;
    return key(o) < key(n) ? 2 : 1;
}

void TMergeIni::CopySection(const QString &section, const TIniFile &source, TIniFile &target)
{
    // the target's own keys of the section would mix two maps' files
    target.EraseSection(section);
    for (const QString &key : source.ReadSection(section))
        target.WriteString(section, key, source.ReadString(section, key, QStringLiteral("ERROR")));
}

int TMergeIni::Merge(const QString &oldListFile, const QString &newListFile, const QString &oldAreasFile,
                     const QString &newAreasFile, const QString &removalsFile)
{
    const TIniFile oldList(oldListFile), oldAreas(oldAreasFile);
    TIniFile newList(newListFile), newAreas(newAreasFile);
    TIniFile removals(removalsFile);
    for (const QString &section : removals.ReadSections())
        removals.EraseSection(section); // a removal list of an earlier merge would retire other maps
    QStringList sections = oldList.ReadSections();
    sections.removeDuplicates();
    std::sort(sections.begin(), sections.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const auto keepOld = [&](const QString &s) {
        CopySection(s, oldList, newList);
        if (oldAreas.SectionExists(s))
            CopySection(s, oldAreas, newAreas);
    };
    for (const QString &s : sections) {
        if (!newList.SectionExists(s)) {
            keepOld(s);
            continue;
        }
        // The two fallback texts differ but hold no version, so both read as 0.0.0 and compare as
        // equal.
        switch (CompareVersions(oldList.ReadString(s, QStringLiteral("Description"), QStringLiteral("OldDescription")),
                                newList.ReadString(s, QStringLiteral("Description"), QStringLiteral("NewDescription")))) {
        case 0:
            break;
        case 1:
            // The new copy must reach the removal list first, because keepOld then overwrites that
            // section of newList.
            CopySection(s, newList, removals);
            keepOld(s);
            break;
        case 2:
            CopySection(s, oldList, removals);
            break;
        default:
            return kStopped;
        }
    }
    // A failed write raises at once: files written before it keep their new content, and those
    // after it are not written.
    writeOrRaise(newList);
    writeOrRaise(newAreas);
    writeOrRaise(removals);
    return 0;
}
