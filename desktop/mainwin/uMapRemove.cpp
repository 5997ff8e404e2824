// The removal of zones from a medium: the tracker naming the zones' files, the lists without
// them, then the files of all six kinds; a list that cannot be read or written stops it with
// the medium as it was.
#include "uMapRemove.h"

#include "platform.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"
#include "ufrmMapDownloader.h"

#include <QDir>
#include <QFile>

namespace {

QString removalText(const QString &key, const QString &def)
{
    return LangText(QStringLiteral("TMapRemoveProgressAction"), QStringLiteral("ProgressDialog"), key, def);
}

// Deletes a file the medium has; whether it is still there after a failed call is asked again,
// and the deletion made again while it is: a slipped cable loses the answer as often as the
// deletion. No once it is gone.
TUnitAnswer deleteAsked(TNavRAPIImpl &session, const QString &path, uint8_t area)
{
    TUnitAnswer there = TUnitAnswer::Yes;
    for (int tries = 0; there == TUnitAnswer::Yes && tries < kUnitAskTries; ++tries)
        there = session.DeleteFile(path, area) ? TUnitAnswer::No : UnitHasFile(session, path, area);
    return there;
}

} // namespace

TMapRemoveProgressAction::TMapRemoveProgressAction(TNavRAPIImpl *session, QStringList maps, bool byCode, TDownloadTarget target,
                                                   QString workFolder)
    : Session(session), MapList(std::move(maps)), RemoveByCode(byCode), Target(std::move(target)), WorkFolder(std::move(workFolder))
{
}

void TMapRemoveProgressAction::Initialize()
{
    TProgressAction::Initialize(); // a removal cannot be cancelled
    Dialog->SetCaptionText(removalText(QStringLiteral("Title"), QStringLiteral("Map Removal")));
    Dialog->SetMajorTitle(removalText(QStringLiteral("MajorTitle"), QStringLiteral("Please wait...")));
    Dialog->SetMinorTitle(FormatTwo(removalText(QStringLiteral("MinorTitle"), QStringLiteral("%s is being removed from your %s")),
                                    removalText(QStringLiteral("MultiMap"), QStringLiteral("Map data")), Target.DestinationName));
    Dialog->SetStatusText(QString());
}

void TMapRemoveProgressAction::Execute()
{
    const bool removed = Run();
    if (OnFinished)
        OnFinished(*this);
    if (!removed && !Failure.isEmpty() && !ListsUnread) // the window says what an unread list means
        throw ENavRAPITransferFileException(Failure);
}

bool TMapRemoveProgressAction::Run()
{
    Failure.clear();
    Unfinished = false;
    Committed = false;
    ListsUnread = false;
    Removed.clear();
    Left.clear();
    QDir().mkpath(WorkFolder);
    const QString localDCA = WorkFolder + QStringLiteral("/DCA.ini"), localMaps = WorkFolder + QStringLiteral("/curmaps.ini");
    // only an absent list is empty: one that cannot be read stops the removal before it writes
    for (const auto &[name, local] : {std::pair{QStringLiteral("DCA.ini"), localDCA}, std::pair{QStringLiteral("curmaps.ini"), localMaps}}) {
        if (!ReadListFromMedium(Session, Target.RootFolder + name, local, Target.Area)) {
            Failure = QStringLiteral("Cannot read %1 of the medium").arg(name);
            ListsUnread = true;
            return false;
        }
    }
    TIniFile dca(localDCA), maps(localMaps);
    std::array<QStringList, dcCount> doomed;
    QString description;
    for (const QString &section : maps.ReadSections()) {
        const QString zone = maps.ReadString(section, QStringLiteral("Zone"), QString());
        const QString name = maps.ReadString(section, QStringLiteral("Description"), QString());
        const int prefix = maps.ReadInteger(section, QStringLiteral("PrefixLength"), 3);
        const bool match = RemoveByCode
            ? MapList.contains(section)
            : MapList.contains(MediumListEntry(maps.ReadString(section, QStringLiteral("Size"), QString()), zone.mid(prefix), name));
        if (!match)
            continue;
        description = name;
        Removed << MediumListEntry(maps.ReadString(section, QStringLiteral("Size"), QString()), zone.mid(prefix), name);
        for (int c = 0; c < dcCount; ++c)
            doomed[size_t(c)] << FromCommaText(maps.ReadString(section, DownloadCategoryName(c), QString()));
        maps.EraseSection(section);
        dca.EraseSection(section);
    }
    // a file another installed zone lists too stays for that zone
    for (const QString &section : maps.ReadSections())
        for (int c = 0; c < dcCount; ++c)
            for (const QString &kept : FromCommaText(maps.ReadString(section, DownloadCategoryName(c), QString())))
                doomed[size_t(c)].removeIf([&](const QString &name) { return name.compare(kept, Qt::CaseInsensitive) == 0; });
    if (Dialog && RemoveByCode && MapList.size() <= 1 && !description.isEmpty())
        Dialog->SetMinorTitle(FormatTwo(removalText(QStringLiteral("MinorTitle"), QStringLiteral("%s is being removed from your %s")),
                                        description, Target.DestinationName));

    // the tracker names every file first, so an interrupted removal is finished at the next refresh
    const QString localTracker = WorkFolder + QStringLiteral("/download.ini");
    QFile::remove(localTracker);
    {
        TIniFile tracker(localTracker);
        WriteDownloadTracker(tracker, doomed);
        if (!tracker.UpdateFile()) {
            Failure = QStringLiteral("Cannot write ") + localTracker;
            return false;
        }
    }
    const int sent = TransferToMedium(Session, localTracker, Target.RootFolder + QStringLiteral("download.ini"), Target.Area);
    QFile::remove(localTracker);
    if (!TransferSucceeded(sent)) {
        Failure = QStringLiteral("Cannot write download.ini of the medium: %1").arg(sent);
        return false;
    }

    // the lists go first, through temporary files (or deleted with their last zone): a failure
    // here takes the tracker back, so no refresh deletes the files of a zone still listed
    const bool empty = maps.ReadSections().isEmpty();
    const auto giveUp = [&](const QString &why) {
        Failure = why;
        for (const char *name : {"DCA.tmp", "curmaps.tmp", "download.ini"})
            try {
                if (Session->FileExists(Target.RootFolder + QLatin1String(name), Target.Area))
                    Session->DeleteFile(Target.RootFolder + QLatin1String(name), Target.Area);
            } catch (const std::exception &) {
            }
        return false;
    };
    for (TIniFile *ini : {&dca, &maps}) {
        const QString name = QFileInfo(ini->FileName()).fileName();
        const QString onMedium = Target.RootFolder + name;
        if (empty) {
            // a list the unit did not say it lacks would stay, naming the zone whose files go
            const TUnitAnswer there = UnitHasFile(*Session, onMedium, Target.Area);
            if (there == TUnitAnswer::None ||
                (there == TUnitAnswer::Yes && deleteAsked(*Session, onMedium, Target.Area) != TUnitAnswer::No))
                return giveUp(QStringLiteral("Cannot delete %1 of the medium").arg(name));
            continue;
        }
        if (!ini->UpdateFile())
            return giveUp(QStringLiteral("Cannot write ") + ini->FileName());
        const QString temporary = Target.RootFolder + QFileInfo(name).completeBaseName() + QStringLiteral(".tmp");
        const int status = TransferToMedium(Session, ini->FileName(), temporary, Target.Area);
        if (!TransferSucceeded(status) || !Session->MoveFile(temporary, onMedium, Target.Area))
            return giveUp(QStringLiteral("Cannot write %1 of the medium: %2").arg(name).arg(status));
    }

    Committed = true;
    bool allDeleted = true;
    int count = 0;
    for (const QStringList &l : doomed)
        count += int(l.size());
    if (Dialog)
        Dialog->SetProgress(0);
    try {
        int done = 0;
        for (int c = 0; c < dcCount; ++c)
            for (const QString &name : doomed[size_t(c)]) {
                if (!IsPlainFileName(name))
                    continue; // a list never names a file outside its folder
                const QString path = Target.Folders[size_t(c)] + name;
                const TUnitAnswer there = UnitHasFile(*Session, path, Target.Area);
                // a file the unit did not answer for may be there: the tracker stays for it
                if (there == TUnitAnswer::None ||
                    (there == TUnitAnswer::Yes && deleteAsked(*Session, path, Target.Area) != TUnitAnswer::No)) {
                    allDeleted = false;
                    Left << path;
                }
                if (there == TUnitAnswer::Yes) {
                    ++done;
                    if (Dialog && count > 0)
                        Dialog->SetProgress(done * 100 / count);
                }
            }
    } catch (const std::exception &e) {
        // the tracker stays: the next refresh deletes what is left
        Failure = QString::fromUtf8(e.what());
        Unfinished = true;
        return false;
    }

    QFile::remove(localDCA);
    QFile::remove(localMaps);
    if (!allDeleted) {
        Unfinished = true;
        return false;
    }
    const QString tracker = Target.RootFolder + QStringLiteral("download.ini");
    if (Session->FileExists(tracker, Target.Area))
        Session->DeleteFile(tracker, Target.Area);
    return true;
}
