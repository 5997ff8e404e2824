#include "uCardUpgrade.h"

#include "MergeIni.h"
#include "platform.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "uMapLists.h"
#include "uNavRAPIImpl.h"

#include <QDir>
#include <QFile>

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

// The folder's entries; false when the folder cannot be listed, which never counts as empty.
bool listFolder(TNavRAPIImpl &session, const QString &folder, uint8_t area, TFileList &entries)
{
    entries.clear();
    if (!session.DirectoryExists(folder, area)) return false;
    if (!TNavRAPIImpl::IsDeviceArea(area)) {
        entries = session.GetFileList(folder, QStringLiteral("*"), area);
        return true;
    }
    QString root;
    session.AreaRoot(area, root);
    int32_t count = 0;
    const TOstrabelFileRecord *records = nullptr;
    if (!session.GetRawFileList(root + folder, QStringLiteral("*"), count, records)) return false;
    entries = session.GetFileList(root + folder, QStringLiteral("*"), area);
    return int32_t(entries.size()) == count;
}

void removeIfEmpty(TNavRAPIImpl &session, const QString &folder, uint8_t area)
{
    try {
        TFileList entries;
        if (listFolder(session, folder, area, entries) && entries.empty()) session.RemoveDirectory(folder, area);
    } catch (const std::exception &) {
    }
}

} // namespace

void MoveLayoutTree(TNavRAPIImpl &session, const QString &oldFolder, const QString &newFolder, uint8_t area,
                    TLayoutMove &result)
{
    TFileList entries;
    if (!listFolder(session, oldFolder, area, entries)) {
        result.Failed = true;
        return;
    }
    if (!session.DirectoryExists(newFolder, area)) session.CreateDirectory(newFolder, area);
    for (const TFileListItem &entry : entries) {
        const QString from = oldFolder + QLatin1Char('\\') + entry.Name;
        const QString to = newFolder + QLatin1Char('\\') + entry.Name;
        try {
            if (session.DirectoryExists(from, area)) {
                if (session.DirectoryExists(to, area))
                    MoveLayoutTree(session, from, to, area, result);
                else if (session.FileExists(to, area))
                    result.Conflicts << from;
                else if (!session.MoveDirectory(from, to, area))
                    result.Failed = true;
            } else if (session.FileExists(to, area) || session.DirectoryExists(to, area)) {
                result.Conflicts << from;
            } else if (!session.MoveFile(from, to, area)) {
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
    if (session.FileExists(kOldCard + QStringLiteral("\\curmaps.ini"), area)) return true;
    if (session.DirectoryExists(kOldCard, area)) {
        TLayoutMove ignored;
        MoveLayoutTree(session, kOldCard, kNewCard, area, ignored);
    }
    return false;
}

bool UpgradeCard(TNavRAPIImpl &session, uint8_t area, const QString &workFolder)
{
    if (!session.IsConnected() || !session.DirectoryExists(kOldCard, area)) return true;
    // two map lists are merged, whichever area lists are there: moving one over the other
    // would lose the maps it names
    if (session.FileExists(kOldCard + QStringLiteral("\\curmaps.ini"), area) &&
        session.FileExists(kNewCard + QStringLiteral("\\curmaps.ini"), area))
        return MergeCardMaps(session, kOldCard, area, kNewCard, workFolder);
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
        const int status = TransferFromMedium(&session, device, local, area);
        if (status == -1 && device.endsWith(QLatin1String("DCA.ini"))) {
            QFile(local).open(QIODevice::WriteOnly); // no area list: an empty one
            continue;
        }
        if (!TransferSucceeded(status)) return false;
    }
    QFile::remove(removals);
    if (TMergeIni().Merge(oldMaps, newMaps, oldDCA, newDCA, removals) != 0) return false;
    // the merged lists replace the card's through temporary files; the old lists then go
    for (const auto &[local, name] : {std::pair{newMaps, QStringLiteral("curmaps")}, std::pair{newDCA, QStringLiteral("DCA")}})
        if (!TransferSucceeded(TransferToMedium(&session, local, newFolder + QLatin1Char('\\') + name + QStringLiteral(".tmp"), area)))
            return false;
    for (const char *list : {"curmaps", "DCA"}) {
        const QString name = QLatin1String(list);
        if (!session.MoveFile(newFolder + QLatin1Char('\\') + name + QStringLiteral(".tmp"),
                              newFolder + QLatin1Char('\\') + name + QStringLiteral(".ini"), area))
            return false;
        const QString oldList = oldFolder + QLatin1Char('\\') + name + QStringLiteral(".ini");
        if (session.FileExists(oldList, area)) session.DeleteFile(oldList, area);
    }
    // the retired copies go first, so the kept old copies move in without meeting them
    DeleteMergedMaps(session, removals, area, oldMaps);
    TLayoutMove move;
    MoveLayoutTree(session, oldFolder, newFolder, area, move);
    for (const QString &c : move.Conflicts) OutputDebugString(QStringLiteral("left in the old layout: ") + c);
    return !move.Failed;
}

void DeleteMergedMaps(TNavRAPIImpl &session, const QString &deleteListFile, uint8_t area, const QString &oldList)
{
    if (!QFile::exists(deleteListFile)) return;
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
                const QString root = !oldList.isEmpty() && sameSection(list, old, section) ? kOldCard : kNewCard;
                const QString path = root + QLatin1Char('\\') + QLatin1String(folder) + QLatin1Char('\\') + name;
                try {
                    if (session.FileExists(path, area)) session.DeleteFile(path, area);
                } catch (const std::exception &) {
                    OutputDebugString(QStringLiteral("merged map not deleted: ") + path);
                }
            }
}

void UpgradeOldProgramFolder(TNavRAPIImpl &session, uint8_t area)
{
    const QString oldFolder = QStringLiteral("Program Files\\Korvex\\Trailon Pro");
    if (!session.IsConnected() || !session.DirectoryExists(oldFolder, area)) return;
    TLayoutMove move;
    MoveLayoutTree(session, oldFolder, QStringLiteral("Program Files\\Korvex"), area, move);
    for (const QString &c : move.Conflicts) OutputDebugString(QStringLiteral("left in the old layout: ") + c);
}
