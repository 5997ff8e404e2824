// Reads of the unit believed only from calls that succeeded, asked again across a slipped cable.
#include "uUnitAnswer.h"

#include "uNavRAPIImpl.h"

namespace {

QStringList pathParts(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Device folders are listed from the area's root; the PC card's listing adds its root itself.
QString listingRoot(TNavRAPIImpl &session, TStorageArea area)
{
    QString root;
    if (TNavRAPIImpl::IsDeviceArea(area)) session.AreaRoot(area, root);
    return root;
}

// The entry of that very name first: a unit may hold names that differ only in case, and the
// first of them listed was taken for each (its size, its being a folder).
const TFileListItem *entryNamed(const TFileList &list, const QString &name)
{
    for (const TFileListItem &item : list)
        if (item.Name == name) return &item;
    for (const TFileListItem &item : list)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

// Where the path stands by the deepest listing that succeeded: Yes with its entry, No when a
// listing lacks it or one of its folders, None when the listings that answered show every folder
// there (a deeper one failed) or none answered.
TUnitAnswer locate(TNavRAPIImpl &session, TStorageArea area, const QStringList &parts, TFileListItem &entry)
{
    const QString root = listingRoot(session, area);
    for (qsizetype depth = parts.size() - 1; depth >= 0; --depth) {
        TFileList list;
        if (!session.ReadFileList(root + parts.mid(0, depth).join(QLatin1Char('\\')), parts[depth], area, list))
            continue; // a missing folder lists nothing: its parent says whether it is there
        const TFileListItem *found = entryNamed(list, parts[depth]);
        if (depth == parts.size() - 1) {
            if (!found) return TUnitAnswer::No;
            entry = *found;
            return TUnitAnswer::Yes;
        }
        return found && (found->Attributes & kUnitFolderAttribute) ? TUnitAnswer::None : TUnitAnswer::No;
    }
    return TUnitAnswer::None;
}

} // namespace

bool UnitAnswers(TNavRAPIImpl &session)
{
    bool answers = false;
    try {
        answers = session.IsConnected();
    } catch (const std::exception &) {
    }
    if (!answers) ++session.UnansweredConnects;
    return answers;
}

bool UnitConnects(TNavRAPIImpl &session)
{
    for (int attempt = 0; attempt < kUnitAskTries; ++attempt)
        if (UnitAnswers(session)) return true;
    return false;
}

bool AskUnit(TNavRAPIImpl &session, const std::function<bool()> &ask)
{
    for (int attempt = 0; attempt < kUnitAskTries; ++attempt) {
        try {
            if (ask()) return true;
        } catch (const std::exception &) {
        }
        if (!UnitAnswers(session)) return false; // gone: the caller stops, nothing is guessed
    }
    return false;
}

bool AskArea(TNavRAPIImpl &session, TStorageArea area, const std::function<bool()> &ask)
{
    return TNavRAPIImpl::IsDeviceArea(area) ? AskUnit(session, ask) : ask();
}

TUnitAnswer UnitHasFile(TNavRAPIImpl &session, const QString &path, TStorageArea area, qint64 *size)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty()) return TUnitAnswer::No;
    TUnitAnswer answer = TUnitAnswer::None;
    TFileListItem entry;
    const auto ask = [&] {
        // the unit's "yes" is an answer; its failure is none: a listing that succeeds says "no"
        if (TNavRAPIImpl::IsDeviceArea(area) && session.FileExists(path, area) && !size) {
            answer = TUnitAnswer::Yes;
            return true;
        }
        answer = locate(session, area, parts, entry);
        // listed in another case only: the unit's own lookup says whether it finds the file by this
        // name (one that tells names apart by case holds another file)
        if (answer == TUnitAnswer::Yes && entry.Name != parts.last() && TNavRAPIImpl::IsDeviceArea(area) &&
            !session.FileExists(path, area))
            answer = UnitAnswers(session) ? TUnitAnswer::No : TUnitAnswer::None;
        return answer != TUnitAnswer::None;
    };
    if (!AskArea(session, area, ask)) return TUnitAnswer::None;
    if (answer == TUnitAnswer::Yes && (entry.Attributes & kUnitFolderAttribute) && TNavRAPIImpl::IsDeviceArea(area))
        answer = TUnitAnswer::No; // a folder of that name is no file
    if (answer == TUnitAnswer::Yes && size) *size = entry.Size;
    return answer;
}

qint64 UnitFileSize(TNavRAPIImpl &session, const QString &path, TStorageArea area)
{
    qint64 size = -1;
    return UnitHasFile(session, path, area, &size) == TUnitAnswer::Yes ? size : -1;
}

TUnitAnswer UnitHasFolder(TNavRAPIImpl &session, const QString &path, TStorageArea area)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty()) return TUnitAnswer::Yes; // the area's root
    // the PC's card reader is no unit: its answer is the file system's
    if (!TNavRAPIImpl::IsDeviceArea(area))
        return session.DirectoryExists(path, area) ? TUnitAnswer::Yes : TUnitAnswer::No;
    TUnitAnswer answer = TUnitAnswer::None;
    AskUnit(session, [&] {
        TFileListItem entry;
        answer = locate(session, area, parts, entry);
        if (answer == TUnitAnswer::Yes && !(entry.Attributes & kUnitFolderAttribute)) answer = TUnitAnswer::No;
        return answer != TUnitAnswer::None;
    });
    return answer;
}

bool UnitFolderList(TNavRAPIImpl &session, const QString &folder, const QString &mask, TStorageArea area,
                    TFileList &list)
{
    const QString root = listingRoot(session, area);
    const QStringList parts = pathParts(folder);
    const auto ask = [&] {
        if (session.ReadFileList(root + parts.join(QLatin1Char('\\')), mask, area, list)) return true;
        TFileListItem entry;
        if (parts.isEmpty() || locate(session, area, parts, entry) != TUnitAnswer::No) return false;
        list.clear(); // the unit has no such folder: nothing in it
        return true;
    };
    return AskArea(session, area, ask);
}

bool UnitMemoryStatus(TNavRAPIImpl &session, TStorageArea area, TMemoryStatus &status)
{
    return AskUnit(session, [&] {
        status = session.GetMemoryStatus(area);
        return true;
    });
}

bool UnitInformation(TNavRAPIImpl &session, TDeviceInformation &info)
{
    return AskUnit(session, [&] {
        info = session.GetDeviceInformation();
        return !info.DeviceName.isEmpty();
    });
}

bool UnitId(TNavRAPIImpl &session, uint32_t &id)
{
    return AskUnit(session, [&] {
        TOstrabelDeviceId record{};
        if (session.GetDeviceID(record) != 1) return false;
        id = record.deviceId;
        return true;
    });
}

bool UnitGpsVersion(TNavRAPIImpl &session, TOstrabelGpsVersion &version)
{
    return AskUnit(session, [&] { return session.GetGpsDeviceVersion(version) == 1; });
}
