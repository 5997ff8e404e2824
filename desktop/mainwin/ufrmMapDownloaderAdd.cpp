// Adding the chosen zones to a medium: the add commands and drops on the medium lists, the
// space and duplicate checks before anything moves, and the batch of one download per zone
// with the download page's progress and Cancel.
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include "Commons.h"
#include "Orb4.h"
#include "platform.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uBackupOutcome.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

namespace {

QString errorText(const char *key, const char *def)
{
    return LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ErrorDialog"), QLatin1String(key),
                    QLatin1String(def))
        .trimmed();
}

QString mediumName(int tag)
{
    static const char *const keys[] = {"DestNameWyv4100", "DestNameWyv4100SD", "DestNamePCSD"};
    static const char *const defaults[] = {"Wyv Main Memory", "Wyv SD", "PC SD"};
    return TLanguageTransformManager::TransformManager().TransformSingleString(
        QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ProgressDialog"), QLatin1String(keys[tag - 1]),
        QLatin1String(defaults[tag - 1]));
}

// A pulled unit's session raises instead of answering false: either way nothing goes to it.
bool unitAnswers(TNavRAPIImpl &session)
{
    try {
        return session.IsConnected();
    } catch (const std::exception &) {
        return false;
    }
}


} // namespace

TDownloadTarget TfrmMapDownloader::mediumTarget(int tag, const QString &name) const
{
    // the memory's folders for the unit's memory, the card folders for both cards
    const std::array<QString, mcCount> &folders = tag == 1 ? DeviceMemoryPath : FolderNames.SDFolder;
    TDownloadTarget t;
    t.Area = uint8_t(tag - 1);
    t.DestinationName = name;
    t.RootFolder = folders[mcCurrentMaps];
    const TMapCategory order[dcCount] = {mcArcs, mcPolys, mcPOIs, mcMaps, mcSounds, mcTopo};
    for (int c = 0; c < dcCount; ++c)
        t.Folders[size_t(c)] = folders[order[c]];
    return t;
}

std::array<bool, dcCount> TfrmMapDownloader::copiedCategories() const
{
    // the layer check boxes: water and parks bring arcs and areas; sounds always go
    return {ZoneMapFlags.WaterAndParks, ZoneMapFlags.WaterAndParks, ZoneMapFlags.POIs,
            ZoneMapFlags.Roads,         true,                       ZoneMapFlags.Contours};
}

bool TfrmMapDownloader::readSelectedZone(int id, TDownloadZone &zone, bool &outer) const
{
    const QString catalogue = HostPath(ZoneControlFile);
    if (!ReadDownloadZone(catalogue, id, zone))
        return false;
    const TIniFile control(catalogue);
    const QString section = QStringLiteral("area%1").arg(id);
    if (!control.ReadBool(section, QStringLiteral("IsOnCD"), true))
        return false; // the catalogue names it, the CD does not carry it
    outer = control.ReadString(section, QStringLiteral("MapType"), QString()).compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0;
    // the name in the user's language where the area has one, per area
    const QString own = control.ReadString(section, QStringLiteral("Description.") + Convert_ParamStr1(2), QString());
    if (!own.isEmpty())
        zone.Name = own;
    zone.Size = ZoneSizeOnCD(HostPath(MapCDDataFolder), zone.Code, copiedCategories());
    return true;
}

QString TfrmMapDownloader::MediumEntry(const TDownloadZone &zone)
{
    return MediumListEntry(ZoneSizeText(zone.Size), QString::number(zone.ID), zone.Name);
}

void TfrmMapDownloader::connectAddCommands()
{
    const auto add = [this](std::initializer_list<QObject *> items, void (TfrmMapDownloader::*command)()) {
        for (QObject *item : items) {
            if (auto *a = qobject_cast<QAction *>(item))
                connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
            else if (auto *b = qobject_cast<QPushButton *>(item))
                connect(b, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
        }
    };
    add({mAddWYV, pAddWYV, sbAddWYV}, &TfrmMapDownloader::AddToWYV);
    add({mAddSD, pAddSD, sbAddSD}, &TfrmMapDownloader::AddToInternal);
    add({mAddPCSD, pAddPCSD, sbAddPCSD}, &TfrmMapDownloader::AddToRM);
    if (auto *cancel = findChild<TClickLabel *>(QStringLiteral("lblCancel")))
        connect(cancel, &TClickLabel::Click, this, [this] { lblCancelClick(); });
    connectGridCommands();
    connectRemoveCommands();
    for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM}) {
        list->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
}

bool TfrmMapDownloader::mediumDropEvent(QObject *watched, QEvent *event)
{
    for (QListWidget *list : {lbMainMemory, lbInternalSD, lbPCRM}) {
        if (watched != list->viewport())
            continue;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasFormat(QLatin1String(kZoneMime)) && AcceptDragOver(list))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            MemoryDragDrop(list);
            return true;
        }
    }
    return false;
}

void TfrmMapDownloader::addTo(QListWidget *target)
{
    DisableButtons();
    Batch.CancelRequested = false;
    QStringList before;
    for (int i = 0; i < target->count(); ++i) before << target->item(i)->text();
    Batch.Arrived.clear();
    recovering([&] { SendCurrentTo(target); });
    EnableButtons();
    sgdRefresh(); // the refresh after the copy ended the choice
    SetupMapAddMenuItems();
    // the medium's list as read back from it says what arrived
    QStringList arrived;
    for (int i = 0; i < target->count(); ++i)
        if (!before.contains(target->item(i)->text())) arrived << target->item(i)->text();
    // a zone whose lists went over is there even when the unit went before its list was read
    for (const QString &entry : Batch.Arrived)
        if (!arrived.contains(entry) && !before.contains(entry)) arrived << entry;
    if (!arrived.isEmpty())
        ShowDoneMessage(
            FormatText(MessageText(QStringLiteral("MapsInstalled"), QStringLiteral("These maps are now on %s:")),
                       mediumName(target->property("Tag").toInt())) +
            QLatin1Char('\n') + arrived.join(QLatin1Char('\n')));
}

void TfrmMapDownloader::AddToWYV() { addTo(lbMainMemory); }
void TfrmMapDownloader::AddToInternal() { addTo(lbInternalSD); }
void TfrmMapDownloader::AddToRM() { addTo(lbPCRM); }

bool TfrmMapDownloader::AcceptDragOver(QListWidget *target) const
{
    switch (target->property("Tag").toInt()) {
    case 1: return DeviceConnected;
    case 2: return DeviceCardAvailable;
    case 3: return cmbRMType->currentIndex() >= 0 && PCCardFreeMB != -1;
    default: return true;
    }
}

void TfrmMapDownloader::MemoryDragDrop(QListWidget *target)
{
    // like the add commands: the other commands stay off while the zones copy
    addTo(target);
}

void TfrmMapDownloader::copyErrorDialog(const QString &text)
{
    ShowCustomDlg(text, errorText("Errortitle", "Copy Error"), QStringLiteral("notvisible"), errorText("Errorbutton", "OK"), 2);
}

void TfrmMapDownloader::showDownloadProgress(int64_t zoneDone, int64_t zoneSize)
{
    const int zone = zoneSize > 0 ? int(std::lround(double(zoneDone) / double(zoneSize) * 100)) : 0;
    const int total = Batch.BatchTotalBytes > 0
        ? int(std::lround(double(Batch.BatchDoneBytes + zoneDone) / double(Batch.BatchTotalBytes) * 100))
        : 0;
    // the numbers first: a bar's change is what others listen to
    DispPcnt->setText(QString::number(std::clamp(total, 0, 100)) + QLatin1Char('%'));
    MapProgPcnt->setText(QString::number(std::clamp(zone, 0, 100)) + QLatin1Char('%'));
    TotalProgress->setValue(std::clamp(total, 0, 100));
    FileProgress->setValue(std::clamp(zone, 0, 100));
}

void TfrmMapDownloader::SendCurrentTo(QListWidget *target)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".SendCurrentTo"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TEnd {
        TfrmMapDownloader &w;
        bool keepPage = false; // the offer to remove voices stays for the user to answer
        ~TEnd()
        {
            w.RefreshInProgress = false;
            QApplication::restoreOverrideCursor();
            if (!keepPage)
                w.HidePageControl();
        }
    } end{*this};
    if (GetProductType() == 1)
        LoadFolderNames();
    Batch.RefreshAfterTransfer = true;
    RefreshInProgress = true;
    bool ready = false;
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    const int tag = target->property("Tag").toInt();
    uint8_t area = 0;
    bool unitLost = false;
    if (tag == 3) {
        CreateDirectories(session, 2);
        area = 2;
        session->SetPCCardDrive(cmbRMType->currentText().left(2));
        ready = true;
    } else if (unitAnswers(*session)) {
        area = tag == 2 ? 1 : 0;
        ready = true;
    } else {
        unitLost = DeviceConnected; // with no unit seen the commands are off, and nothing is said
        area = tag == 2 ? 1 : 0;
    }
    const QString destination = mediumName(tag == 3 ? 3 : area + 1);

    // the zones as they are now: the selection may change while messages run
    std::vector<std::pair<TDownloadZone, bool>> zones;
    int64_t batchTotal = 0;
    for (int id : QList<int>(MapZoneImage->SelectedZones)) {
        TDownloadZone zone;
        bool outer = false;
        // an outer area the unit holds already serves the new zones too
        if (readSelectedZone(id, zone, outer) && !(outer && tag != 3 && OuterAreaOnUnit(zone.Code))) {
            batchTotal += zone.Size;
            zones.emplace_back(std::move(zone), outer);
        }
    }
    if (zones.empty())
        ready = false;
    Batch.BatchTotalBytes = batchTotal;
    Batch.BatchDoneBytes = 0;
    showDownloadProgress(0, 0);
    if (unitLost && !zones.empty()) {
        // a command that does nothing would leave the user waiting for maps that never come
        QStringList names;
        for (const auto &[zone, outer] : zones)
            names << zone.Name;
        reportUnitLost(names.join(QStringLiteral(", ")), destination, area);
        return;
    }
    if (!ready)
        return;

    // the room asked again across a slipped cable; unsaid, no zone is copied on a guess
    TMemoryStatus room;
    if (!UnitMemoryStatus(*session, area, room)) {
        QStringList names;
        for (const auto &[zone, outer] : zones)
            names << zone.Name;
        reportUnitLost(names.join(QStringLiteral(", ")), destination, area);
        return;
    }
    int64_t free = room.Free;
    if (area == 0)
        free -= 1048576; // kept back for the unit's own files
    if (batchTotal > free) {
        // removing voices the unit does not need may make room
        if (SpeechFileList.size() >= 2 && area == 0 && batchTotal < free + getLoadedSoundFileSize() - 2097152) {
            ShowNESPage();
            end.keepPage = true;
            return;
        }
        copyErrorDialog(errorText("Errortext3", "Maps are too large to fit on") + QLatin1Char(' ') + destination);
        return;
    }
    ShowDNLDPage();
    QDir().mkpath(TempFolder3Path + destination);
    for (auto &[zone, outer] : zones) {
        if (Batch.CancelRequested)
            break;
        SelectedZoneName = zone.Name;
        const QString entry = MediumEntry(zone);
        bool present = false;
        for (int i = 0; i < target->count() && !present; ++i)
            present = target->item(i)->text() == entry;
        if (present && !outer) {
            copyErrorDialog(zone.Name + QLatin1Char(' ') + errorText("Errortext", " map already exists on ") + QLatin1Char(' ') + destination);
            continue;
        }
        if (!UnitMemoryStatus(*session, area, room)) {
            reportUnitLost(zone.Name, destination, area);
            break;
        }
        if (zone.Size > room.Free) {
            copyErrorDialog(zone.Name + QLatin1Char(' ') + errorText("Errortext2", " is to large to fit on ") + QLatin1Char(' ') + destination);
            continue;
        }
        // the page tells which zone goes where
        Pages[pgDNLD].caption->setText(LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ProgressDialog"),
                                                QStringLiteral("Title"), QStringLiteral("Map Downloading")));
        Label3->setText(LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ProgressDialog"),
                                 QStringLiteral("MajorTitle"), QStringLiteral("Please wait...")));
        Label5->setText(DownloadMinorTitle(zone.Name, destination));
        showDownloadProgress(0, zone.Size);
        Batch.Progress = [this](int64_t done, int64_t size) { showDownloadProgress(done, size); };
        Batch.Refused = false;
        auto action = std::make_unique<TMapDownloadProgressAction>(session, zone, mediumTarget(tag, destination),
                                                                   HostPath(MapCDDataFolder), copiedCategories(), Batch,
                                                                   TempFolder3Path + destination);
        TfrmProgressDialog::RunProgressAction(std::move(action));
        Batch.Progress = nullptr;
        if (Batch.Committed)
            Batch.Arrived << entry;
        if (Batch.Refused)
            copyErrorDialog(Batch.Failure);
        if (Batch.UnitLost) {
            // the copy stopped without a transfer error to show; the zones after it cannot go
            reportUnitLost(zone.Name, destination, area);
            break;
        }
    }
    Batch.CancelRequested = false;
    if (Batch.RefreshAfterTransfer) {
        RefreshInProgress = false;
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
    }
}

void TfrmMapDownloader::reportUnitLost(const QString &zones, const QString &destination, uint8_t area)
{
    // asked now, at the end: a unit back after a long slip has not "stopped answering"
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    const bool answers = !UnitGone(session, area);
    QString unitName;
    try {
        if (answers) unitName = session->GetDeviceInformation().DeviceName;
    } catch (const std::exception &) {
    }
    copyErrorDialog(FormatText(FormatText(MessageText(QStringLiteral("UnitLostDuringCopy"),
                                                      QStringLiteral("The unit did not answer for a while: %s is not "
                                                                     "installed on %s.")),
                                          zones),
                               destination) +
                    QLatin1Char(' ') + AnswersNowText(unitName, answers));
    CopyCutByUnitLoss = true;
    DeselectAllDCAs(); // the message said what did not arrive; the choice starts afresh
}

void TfrmMapDownloader::RefreshMem()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    recovering([&] {
        RefreshAll();
        DeselectAllDCAs();
        UpdateMapPresenters(DCALayerIndex);
    });
    QApplication::restoreOverrideCursor();
}
