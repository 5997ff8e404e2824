// Removing zones from the media: the delete question, the zones chosen on the globe removed
// from every medium that holds them, then the lines chosen in a medium list.
#include "ufrmMapDownloader.h"

#include "Commons.h"
#include "Orb4.h"
#include "platform.h"
#include "uFormat.h"
#include "uLabelButton.h"
#include "uLanguageTransform.h"
#include "uBackupOutcome.h"
#include "uMapDownload.h"
#include "uMapRemove.h"
#include "uZoneImage.h"
#include "uNavRAPIImpl.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace {

QString mediumDisplayName(int tag)
{
    static const char *const keys[] = {"DestNameWyv4100", "DestNameWyv4100SD", "DestNamePCSD"};
    static const char *const defaults[] = {"Wyv Main Memory", "Wyv SD", "PC SD"};
    return TLanguageTransformManager::TransformManager().TransformSingleString(
        QStringLiteral("TMapRemoveProgressAction"), QStringLiteral("ProgressDialog"), QLatin1String(keys[tag - 1]),
        QLatin1String(defaults[tag - 1]));
}

} // namespace

void TfrmMapDownloader::connectRemoveCommands()
{
    connect(mDelete, &QAction::triggered, this, [this] { mDeleteClick(); });
    connect(pDelete, &QAction::triggered, this, [this] { mDeleteClick(); });
    if (auto *yes = findChild<TClickLabel *>(QStringLiteral("DELQYes")))
        connect(yes, &TClickLabel::Click, this, [this] { DELQYesClick(); });
}

void TfrmMapDownloader::mDeleteClick()
{
    timConnected->stop();
    recovering([this] {
        // the question names what goes: the areas chosen on the globe, or the chosen list lines
        QStringList names;
        for (TOrbObject *o : selectedGlobeObjects()) {
            // the catalogue's name of the area, else its code
            const QString code = GetObjectDCA(o);
            const TZoneInfo *zone = MapZoneImage->FindZoneByCode(code);
            const QString shown = zone && !zone->Name.isEmpty() ? zone->Name : code;
            if (!shown.isEmpty() && !names.contains(shown)) names << shown;
        }
        for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM})
            if (list->currentRow() != -1)
                for (const QString &line : SelectedItems(list)) names << line.mid(line.indexOf(QStringLiteral(") ")) + 2);
        findChild<QLabel *>(QStringLiteral("DELQComment"))->setText(FormatText(
            LangText(QStringLiteral("frmMapDownloader"), QStringLiteral("DELQComment"), QStringLiteral("Caption"),
                     QStringLiteral("These maps are deleted from the unit or the card that holds them: %s. You can "
                                    "install them again from the map CD. Delete them now?")),
            names.join(QStringLiteral(", "))));
        ShowDELQPage();
    });
    timConnected->start();
}

QList<TOrbObject *> TfrmMapDownloader::selectedGlobeObjects() const
{
    QList<TOrbObject *> chosen;
    TOrbLayerStore &layers = *Globe->LayerStore();
    for (int l = 0; l < layers.Count(); ++l) {
        TOrbObjectSource *source = layers.GetLayer(l)->GetObjectSource();
        for (int32_t i = 0; i < source->Count(); ++i)
            if (source->GetObjectState(i) & osSelected)
                if (TOrbObject *o = source->GetObject(i)) chosen << o;
    }
    return chosen;
}

QStringList TfrmMapDownloader::SelectedItems(QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            items << list->item(i)->text();
    return items;
}

bool TfrmMapDownloader::AnyCodeLoadedOn(const QStringList &codes, const QString &listName) const
{
    for (const QString &code : codes)
        if (!LoadedDCAs->findItems(code + QStringLiteral(" *") + listName, Qt::MatchExactly).isEmpty())
            return true;
    return false;
}

bool TfrmMapDownloader::removeFrom(QListWidget *list, const QStringList &maps, bool byCode)
{
    const int tag = list->property("Tag").toInt();
    const uint8_t area = uint8_t(tag - 1);
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    if (area == 2)
        session->SetPCCardDrive(cmbRMType->currentText().left(2));
    const TDownloadTarget target = mediumTarget(tag, mediumDisplayName(tag));
    bool unfinished = false, unread = false, committed = false;
    QString failure;
    QStringList left;
    // true when the run ended in the device link's error
    const auto runOnce = [&] {
        auto action = std::make_unique<TMapRemoveProgressAction>(session, maps, byCode, target,
                                                                 TempFolder3Path + target.DestinationName);
        // the result is read before the runner frees the action
        action->OnFinished = [&, tag](const TMapRemoveProgressAction &a) {
            unfinished = a.Unfinished;
            unread = a.ListsUnread;
            failure = a.Failure;
            committed = a.Committed;
            left = a.Left;
            if (a.Committed)
                CommittedRemovals[size_t(tag - 1)] << a.Removed;
        };
        try {
            TfrmProgressDialog::RunProgressAction(std::move(action));
        } catch (const ENavRAPIException &) {
            return true;
        }
        return false;
    };
    bool failed = runOnce();
    // asked once for both: a unit back between two asks was told "a change failed"
    bool gone = (failed || unread) && UnitGone(session, area);
    // a gap in the unit's answers longer than the retries stopped the removal before its lists
    // changed: with the unit back it goes again once, as the user would choose Delete again
    if ((failed || unread) && !committed && !gone) {
        failed = runOnce();
        gone = (failed || unread) && UnitGone(session, area);
    }
    if (failed) {
        // the library's text, cut to fit the report, said neither what failed nor what is installed;
        // a medium that answers again after a second try refused the change as far as the user can tell
        // whether it is back is said as asked now, at the end of the run
        const QString now = committed || gone ? QLatin1Char(' ') + AnswersNowText(QString(), !gone) : QString();
        ShowMessageBox(FormatText(committed ? MessageText(QStringLiteral("MapsDeleteUnfinished"),
                                                          QStringLiteral("The maps are no longer listed on %s, but it "
                                                                         "did not answer for a while as their files "
                                                                         "were deleted: what is left of them goes at "
                                                                         "the next look at it."))
                                  : gone    ? MessageText(QStringLiteral("MapsNotDeleted"),
                                                          QStringLiteral("The maps were not deleted from %s: it did not "
                                                                         "answer for a while. They are still installed; "
                                                                         "choose Delete again once it answers."))
                                            : MessageText(QStringLiteral("MapsNotDeletedRefused"),
                                                          QStringLiteral("The maps were not deleted from %s: a change "
                                                                         "to it failed. They are still installed; choose "
                                                                         "Delete again.")),
                                  target.DestinationName) +
                           now,
                       QMessageBox::Ok);
        return false;
    }
    if (unread)
        ShowMessageBox(
            FormatText(MessageText(QStringLiteral("MapListsUnread"),
                                   QStringLiteral("The maps were not deleted from %s: its list of maps could "
                                                  "not be read, and nothing on it was changed. Choose Delete "
                                                  "again once the unit answers.")),
                       target.DestinationName),
            QMessageBox::Ok);
    if (unfinished && failure.isEmpty()) {
        // named as the medium has them now: "unable to remove all" was said of maps that were gone
        QStringList still;
        for (const QString &path : left)
            if (UnitHasFile(*session, path, area) != TUnitAnswer::No) still << path;
        if (!still.isEmpty())
            ShowMessageBox(FormatTwo(MessageText(QStringLiteral("MapFilesLeft"),
                                                 QStringLiteral("The maps are no longer listed on %s, but these of "
                                                                "their files are still there: %s. They are deleted "
                                                                "the next time the program reads it.")),
                                     target.DestinationName, still.join(QStringLiteral(", "))),
                           QMessageBox::Ok);
    }
    return failure.isEmpty() && !unfinished;
}

void TfrmMapDownloader::DELQYesClick()
{
    if (GetProductType() == 1)
        LoadFolderNames();
    QStringList codes;
    for (TOrbObject *o : selectedGlobeObjects())
        if (!codes.contains(GetObjectDCA(o))) codes << GetObjectDCA(o);
    HidePageControl();
    DisableButtons();
    const std::array<QStringList, 3> before = mediaLines();
    CommittedRemovals = {};
    recovering([&] {
        struct TEnd {
            TfrmMapDownloader &w;
            ~TEnd() { w.RemoveByCode = false; }
        } end{*this};
        RemoveByCode = true;
        for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM}) {
            if (!AnyCodeLoadedOn(codes, list->objectName()))
                continue;
            if (list == lbPCRM && (RemovableDrive.isEmpty() || !DiskInDrive(RemovableDrive.at(0))))
                continue;
            removeFrom(list, codes, true);
        }
        RemoveByCode = false;
        for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM})
            if (list->currentRow() != -1 && !SelectedItems(list).isEmpty()) {
                removeFrom(list, SelectedItems(list), false);
                break;
            }
    });
    for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM}) {
        list->clearSelection();
        list->setCurrentRow(-1);
    }
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
    DeselectAllDCAs();
    EnableButtons();
    confirmRemoved(before);
}

std::array<QStringList, 3> TfrmMapDownloader::mediaLines() const
{
    std::array<QStringList, 3> lines;
    const QListWidget *lists[] = {lbMainMemory, lbInternalSD, lbPCRM};
    for (size_t m = 0; m < lines.size(); ++m)
        for (int i = 0; i < lists[m]->count(); ++i) lines[m] << lists[m]->item(i)->text();
    return lines;
}

void TfrmMapDownloader::confirmRemoved(const std::array<QStringList, 3> &before)
{
    // the PC card's lists as read back from it say what went; the unit's, what the removal took
    // off them: a unit gone, or one whose lists a slipped cable kept from the refresh, shows
    // empty lists without a map leaving it
    const std::array<QStringList, 3> after = mediaLines();
    QStringList parts;
    for (size_t m = 0; m < before.size(); ++m) {
        QStringList gone;
        for (const QString &line : before[m])
            if (m == 2 ? !after[m].contains(line) : CommittedRemovals[m].contains(line)) gone << line;
        if (!gone.isEmpty())
            parts << FormatText(MessageText(QStringLiteral("MapsDeleted"), QStringLiteral("These maps are no longer on %s:")),
                                mediumDisplayName(int(m) + 1)) +
                         QLatin1Char('\n') + gone.join(QLatin1Char('\n'));
    }
    if (!parts.isEmpty()) ShowDoneMessage(parts.join(QStringLiteral("\n\n")));
}

void TfrmMapDownloader::DeleteSel()
{
    if (!mDelete->isEnabled() && !pDelete->isEnabled() && !RemoveByCode)
        return;
    RefreshInProgress = true;
    struct TEnd {
        TfrmMapDownloader &w;
        ~TEnd() { w.RefreshInProgress = false; }
    } end{*this};
    const std::array<QStringList, 3> before = mediaLines();
    CommittedRemovals = {};
    recovering([&] {
        for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM}) {
            if (list->currentRow() == -1 || SelectedItems(list).isEmpty())
                continue;
            removeFrom(list, SelectedItems(list), false);
            // the commands and their saved states: nothing is chosen for removal any more
            const std::vector<QObject *> controls = buttonControls();
            for (size_t i = 0; i < controls.size(); ++i)
                if (controls[i] == mDelete || controls[i] == pDelete) {
                    setComponentEnabled(controls[i], false);
                    if (i < SavedButtonStates.size())
                        SavedButtonStates[i] = false;
                }
            RefreshMediaType(list->property("Tag").toInt());
            DeselectAllDCAs();
            UpdateMapPresenters(DCALayerIndex);
            break;
        }
    });
    confirmRemoved(before);
}
