#include "uCardUpgrade.h"

#include "MergeIni.h"
#include "platform.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "uMapLists.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <functional>

namespace {

const QString kOldCard = QStringLiteral("Korvex\\Trailon Pro");
const QString kNewCard = QStringLiteral("Korvex");

bool plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':'));
}

bool sameSection(const TIniFile &a, const TIniFile &b, const QString &section)
{
    return b.SectionExists(section) && a.ReadSectionLines(section) == b.ReadSectionLines(section);
}

// Whether a listed entry is a folder: the unit's listing says so; the PC's card reader, the file system.
bool isFolder(TNavRAPIImpl &session, const QString &path, const TFileListItem &entry, uint8_t area)
{
    return TNavRAPIImpl::IsDeviceArea(area) ? (entry.Attributes & kUnitFolderAttribute) != 0
                                            : session.DirectoryExists(path, area);
}

// A change of the card, made again while the unit answers a connect: a cable that slipped is
// back. A change that raised counts as not made.
bool madeWhileAnswered(TNavRAPIImpl &session, uint8_t area, const std::function<bool()> &change)
{
    return AskArea(session, area, [&] {
        try {
            return change();
        } catch (const std::exception &) {
            return false;
        }
    });
}

void removeIfEmpty(TNavRAPIImpl &session, const QString &folder, uint8_t area)
{
    try {
        // a listing the unit did not answer is never taken for an empty folder
        TFileList entries;
        if (UnitFolderList(session, folder, QStringLiteral("*"), area, entries) && entries.empty())
            madeWhileAnswered(session, area, [&] { return session.RemoveDirectory(folder, area); });
    } catch (const std::exception &) {
    }
}

// The file names (lower case) a map list gives a category in any of its sections.
QStringList oldNames(const TIniFile &list, const QString &key)
{
    QStringList names;
    for (const QString &section : list.ReadSections())
        for (const QString &name : FromCommaText(list.ReadString(section, key, QString()))) names << name.toLower();
    return names;
}

// Deletes a file the unit lists; false when it did not answer or kept the file.
bool deleteListed(TNavRAPIImpl &session, const QString &path, uint8_t area)
{
    try {
        const TUnitAnswer there = UnitHasFile(session, path, area);
        return there == TUnitAnswer::No ||
               (there == TUnitAnswer::Yes && madeWhileAnswered(session, area, [&] { return session.DeleteFile(path, area); }));
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

void MoveLayoutTree(TNavRAPIImpl &session, const QString &oldFolder, const QString &newFolder, uint8_t area,
                    TLayoutMove &result)
{
    // what is there on both sides, from listings the unit answered: a name it did not answer for
    // is no free name, and a move over it would take the new layout's file
    TFileList entries, there;
    if (!UnitFolderList(session, oldFolder, QStringLiteral("*"), area, entries) ||
        !UnitFolderList(session, newFolder, QStringLiteral("*"), area, there)) {
        result.Failed = true;
        return;
    }
    if (there.empty()) session.CreateDirectory(newFolder, area); // fails harmlessly when it is there, empty
    QHash<QString, bool> taken; // the new folder's names (lower case): a folder?
    for (const TFileListItem &e : there)
        taken.insert(e.Name.toLower(), isFolder(session, newFolder + QLatin1Char('\\') + e.Name, e, area));
    for (const TFileListItem &entry : entries) {
        const QString from = oldFolder + QLatin1Char('\\') + entry.Name;
        const QString to = newFolder + QLatin1Char('\\') + entry.Name;
        const auto name = taken.constFind(entry.Name.toLower());
        try {
            if (isFolder(session, from, entry, area)) {
                if (name == taken.constEnd()) {
                    if (!madeWhileAnswered(session, area, [&] { return session.MoveDirectory(from, to, area); }))
                        result.Failed = true;
                } else if (*name) {
                    MoveLayoutTree(session, from, to, area, result);
                } else {
                    result.Conflicts << from;
                }
            } else if (name != taken.constEnd()) {
                result.Conflicts << from;
            } else if (!madeWhileAnswered(session, area, [&] { return session.MoveFile(from, to, area); })) {
                result.Failed = true;
            }
        } catch (const std::exception &e) {
            OutputDebugString(QStringLiteral("layout move failed: ") + from + QStringLiteral(": ") +
                              QString::fromLocal8Bit(e.what()));
            result.Failed = true;
        }
    }
    removeIfEmpty(session, oldFolder, area);
}

bool NeedsCardUpgrade(TNavRAPIImpl &session, uint8_t area)
{
    switch (UnitHasFile(session, kOldCard + QStringLiteral("\\curmaps.ini"), area)) {
    case TUnitAnswer::Yes: return true;
    case TUnitAnswer::None: return false; // unanswered: nothing moves, the next refresh looks again
    case TUnitAnswer::No: break;
    }
    if (UnitHasFolder(session, kOldCard, area) == TUnitAnswer::Yes) {
        TLayoutMove ignored;
        MoveLayoutTree(session, kOldCard, kNewCard, area, ignored);
    }
    return false;
}

bool UpgradeCard(TNavRAPIImpl &session, uint8_t area, const QString &workFolder)
{
    // a unit that does not answer, or a look it did not answer, is no card already upgraded
    if (!UnitConnects(session)) return false;
    switch (UnitHasFolder(session, kOldCard, area)) {
    case TUnitAnswer::None: return false;
    case TUnitAnswer::No: return true;
    case TUnitAnswer::Yes: break;
    }
    // two map lists are merged, whichever area lists are there: moving one over the other
    // would lose the maps it names
    const TUnitAnswer oldList = UnitHasFile(session, kOldCard + QStringLiteral("\\curmaps.ini"), area);
    const TUnitAnswer newList = oldList == TUnitAnswer::Yes
                                    ? UnitHasFile(session, kNewCard + QStringLiteral("\\curmaps.ini"), area)
                                    : TUnitAnswer::No;
    if (oldList == TUnitAnswer::None || newList == TUnitAnswer::None) return false;
    if (newList == TUnitAnswer::Yes) return MergeCardMaps(session, kOldCard, area, kNewCard, workFolder);
    TLayoutMove move;
    MoveLayoutTree(session, kOldCard, kNewCard, area, move);
    for (const QString &c : move.Conflicts) OutputDebugString(QStringLiteral("left in the old layout: ") + c);
    return !move.Failed && move.Conflicts.isEmpty();
}

bool MergeCardMaps(TNavRAPIImpl &session, const QString &oldFolder, uint8_t area, const QString &newFolder,
                   const QString &workFolder)
{
    QDir().mkpath(workFolder);
    const QString oldMaps = workFolder + QStringLiteral("/oldCurMaps.ini"), newMaps = workFolder + QStringLiteral("/newCurMaps.ini");
    const QString oldDCA = workFolder + QStringLiteral("/oldDCA.ini"), newDCA = workFolder + QStringLiteral("/newDCA.ini");
    const QString removals = workFolder + QStringLiteral("/deleteMpas.ini");
    const std::pair<QString, QString> pulls[] = {{oldFolder + QStringLiteral("\\curmaps.ini"), oldMaps},
                                                 {newFolder + QStringLiteral("\\curmaps.ini"), newMaps},
                                                 {oldFolder + QStringLiteral("\\DCA.ini"), oldDCA},
                                                 {newFolder + QStringLiteral("\\DCA.ini"), newDCA}};
    for (const auto &[device, local] : pulls) {
        // a list the unit did not answer for, or would not give, is no empty list: nothing changes
        if (!ReadListFromMedium(&session, device, local, area)) return false;
        if (QFile::exists(local)) continue;
        if (!device.endsWith(QLatin1String("DCA.ini"))) return false;
        QFile(local).open(QIODevice::WriteOnly); // no area list: an empty one
    }
    QFile::remove(removals);
    if (TMergeIni().Merge(oldMaps, newMaps, oldDCA, newDCA, removals) != 0) return false;
    // the files first, the card's lists last: until they change, a merge cut short is made again
    // the same. The retired copies go before a kept one moves into their place.
    if (!DeleteMergedMaps(session, removals, area, oldMaps)) return false;
    TLayoutMove move; // the old lists stay behind it: the new layout has its own
    MoveLayoutTree(session, oldFolder, newFolder, area, move);
    if (move.Failed) return false;
    // the merged lists replace the card's through temporary files
    for (const auto &list : {std::pair{newMaps, QStringLiteral("curmaps")}, std::pair{newDCA, QStringLiteral("DCA")}})
        if (!madeWhileAnswered(session, area, [&] {
                return TransferSucceeded(TransferToMedium(
                    &session, list.first, newFolder + QLatin1Char('\\') + list.second + QStringLiteral(".tmp"), area));
            }))
            return false;
    // the areas before the maps: a merge made again with the merged map list would keep the new
    // layout's areas of every zone it names
    for (const char *list : {"DCA", "curmaps"}) {
        const QString name = QLatin1String(list);
        if (!madeWhileAnswered(session, area, [&] {
                return session.MoveFile(newFolder + QLatin1Char('\\') + name + QStringLiteral(".tmp"),
                                        newFolder + QLatin1Char('\\') + name + QStringLiteral(".ini"), area);
            }))
            return false;
    }
    // then the old lists, the map list last: while it is there the card asks to be upgraded again
    for (const char *list : {"DCA", "curmaps"})
        if (!deleteListed(session, oldFolder + QLatin1Char('\\') + QLatin1String(list) + QStringLiteral(".ini"), area))
            return false;
    removeIfEmpty(session, oldFolder, area);
    for (const QString &c : move.Conflicts) OutputDebugString(QStringLiteral("left in the old layout: ") + c);
    return true;
}

bool DeleteMergedMaps(TNavRAPIImpl &session, const QString &deleteListFile, uint8_t area, const QString &oldList)
{
    if (!QFile::exists(deleteListFile)) return true;
    bool all = true;
    const TIniFile list(deleteListFile);
    const TIniFile old(oldList.isEmpty() ? deleteListFile + QStringLiteral(".none") : oldList);
    QStringList sections = list.ReadSections();
    sections.sort();
    static const std::pair<const char *, const char *> kFolders[] = {
        {"Arcs", "Arcs"}, {"Maps", "Maps"}, {"POIs", "POIs"}, {"Polys", "Polys"}, {"Sounds", "Sound"}, {"Topo", "Topo"}};
    for (const QString &section : sections)
        for (const auto &[key, folder] : kFolders)
            for (const QString &name : FromCommaText(list.ReadString(section, QLatin1String(key), QString()))) {
                if (!plainName(name)) continue;
                const bool fromOld = !oldList.isEmpty() && sameSection(list, old, section);
                const QString path = (fromOld ? kOldCard : kNewCard) + QLatin1Char('\\') + QLatin1String(folder) +
                                     QLatin1Char('\\') + name;
                if (!oldList.isEmpty() && !fromOld && oldNames(old, QLatin1String(key)).contains(name.toLower())) {
                    // the new layout's copy goes only while the old list's copy of that name waits in the old
                    // folder: once that one moved in (a merge cut short, made again), the name is the kept copy's
                    const TUnitAnswer waiting = UnitHasFile(
                        session, kOldCard + QLatin1Char('\\') + QLatin1String(folder) + QLatin1Char('\\') + name, area);
                    if (waiting == TUnitAnswer::No) continue;
                    if (waiting == TUnitAnswer::None) {
                        all = false;
                        continue;
                    }
                }
                if (!deleteListed(session, path, area)) {
                    OutputDebugString(QStringLiteral("merged map not deleted: ") + path);
                    all = false;
                }
            }
    return all;
}

void UpgradeOldProgramFolder(TNavRAPIImpl &session, uint8_t area)
{
    const QString oldFolder = QStringLiteral("Program Files\\Korvex\\Trailon Pro");
    if (!UnitConnects(session) || UnitHasFolder(session, oldFolder, area) != TUnitAnswer::Yes) return;
    TLayoutMove move;
    MoveLayoutTree(session, oldFolder, QStringLiteral("Program Files\\Korvex"), area, move);
    for (const QString &c : move.Conflicts) OutputDebugString(QStringLiteral("left in the old layout: ") + c);
}
