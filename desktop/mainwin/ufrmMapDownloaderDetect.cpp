// Device detection: the device timer's tick, the connection-dependent commands, the device
// model, and the card and CD events of the media watcher (queued while a child program runs).

#include "Commons.h"
#include "USBEvents.h"
#include "uBackupOnUnit.h"
#include "platform.h"
#include "uFormat.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"
#include "ufrmFindCity.h"
#include "ufrmMapDownloader.h"
#include "winpath.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Handheld types must also give a nonzero identifier before they count as connected, and a waiting
// query that misses one ends the tick early.
bool handheld(uint8_t type) { return type == 1 || type == 5; }

// Holds the hourglass for the life of a step and gives the previous cursor back.
struct THourglass {
    // Qt stacks override cursors, so nested hourglasses are fine as long as each one set is also
    // restored once.
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The watcher is a child of the form, so it goes when the form goes and the captured this stays
// valid for its callbacks.
void TfrmMapDownloader::connectDeviceEvents()
{
    connect(timConnected, &QTimer::timeout, this, [this] { timConnectedTimer(timConnected); });
    USBEvents1 = new TUSBEvents(this);
    USBEvents1->setObjectName(QStringLiteral("USBEvents1"));
    USBEvents1->OnChange = [this](QObject *s) { USBEvents1Change(s); };
    USBEvents1->OnRemoveable_Drive_Arrive = [this](QObject *s, QChar d) { USBEvents1Removeable_Drive_Arrive(s, d); };
    USBEvents1->OnRemoveable_Drive_Remove = [this](QObject *s, QChar d) { USBEvents1Removeable_Drive_Remove(s, d); };
    USBEvents1->After_CD_Arrival = [this](QObject *s, QChar d) { USBEvents1After_CD_Arrival(s, d); };
    USBEvents1->After_CD_Remove = [this](QObject *s, QChar d) { USBEvents1After_CD_Remove(s, d); };
}

// The hook stands in for the wait when it is set. Otherwise the calling thread sleeps and the
// window handles no events for that time.
void TfrmMapDownloader::detectSleep(int ms)
{
    if (DetectHooks.Sleep)
        DetectHooks.Sleep(ms);
    else
        QThread::msleep(ms);
}

void TfrmMapDownloader::RemoveLoadedEntries(const QString &listName)
{
    // A loaded entry names its medium's list in its own text, such as " *lbPCRM", and that mark is
    // what ties it to the medium.
    const QString mark = QStringLiteral(" *") + listName;
    // Backwards, because taking a row out shifts the rows after it; going forwards would skip the
    // neighbour of each removed entry.
    for (int i = LoadedDCAs->count() - 1; i >= 0; --i)
        if (LoadedDCAs->item(i)->text().contains(mark)) {
            // takeItem hands the item over to the caller, so it has to be deleted here. The
            // displayed list is matched by row number and not by text, so both lists must keep the
            // same order; the bound covers a displayed list that is shorter.
            delete LoadedDCAs->takeItem(i);
            if (i < DisplayedLoadedDCAs->count())
                delete DisplayedLoadedDCAs->takeItem(i);
        }
}

// Empty text means no drive, an unmapped letter or a kind not listed here. checkPCCard relies on
// that: it only objects to a type that is known and is not "Removable".
QString TfrmMapDownloader::DriveTypeText(const QString &drive)
{
    if (drive.isEmpty())
        return {};
    const winpath::DriveEntry e = winpath::driveEntry(char(drive.at(0).toUpper().toLatin1()));
    if (!e.mapped)
        return {};
    if (e.kind == "removable")
        return QStringLiteral("Removable");
    if (e.kind == "cdrom")
        return QStringLiteral("CD-ROM");
    if (e.kind == "fixed")
        return QStringLiteral("Fixed");
    return {};
}

// Types 3, 4 and 6 need only be free of a required update, while 1, 2 and 5 must have the software
// on the unit as well. An unknown type is never fully installed, so a unit found then takes the
// installer path in queryWhileWaiting.
bool TfrmMapDownloader::IsTrailonFullyInstalled()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".IsTrailonFullyInstalled"));
    switch (GetProductType()) {
    case 3: case 4: case 6: return !IsUpdateRequired();
    case 1: case 2: case 5: return TrailonInstalled() && !IsUpdateRequired();
    default: return false;
    }
}

QString TfrmMapDownloader::GetWyvModel(TNavRAPIImpl *session, uint8_t productType)
{
    // the model picks the files copied to the unit: a name the unit did not say is no model
    QString name;
    // Without a session no question is asked, and the name is whatever a fresh TDeviceInformation
    // holds. With a session, a failed read ends in "none" at once.
    TDeviceInformation info;
    if (session && !UnitInformation(*session, info))
        return QStringLiteral("none");
    name = info.DeviceName;
    // The first model in this order that occurs anywhere in the name wins, so a new entry that
    // contains another one must stand before it.
    for (const char *model : {"301", "302", "320", "325", "340", "RDQ-71"}) {
        if (!name.contains(QLatin1String(model)))
            continue;
        // Product type 6 goes by its own model name: a unit name containing "340" gives "RDQ-71"
        // for type 6 and "340" for the other types.
        if (productType == 6 && QLatin1String(model) == QLatin1String("340"))
            return QStringLiteral("RDQ-71");
        return QString::fromLatin1(model);
    }
    return QStringLiteral("none");
}

// Reads the model from the unit's registry instead of its device name. "none" covers a key that
// does not open, a value that cannot be read and a text without "210".
QString TfrmMapDownloader::GetWyv2xxModel()
{
    TTraceScope trace(QStringLiteral("GetWyvModel()"));
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    // The answer is not used and an exception is swallowed; whether the model can be read is
    // decided by opening the key below.
    try {
        session->IsConnected();
    } catch (const std::exception &) {
    }
    constexpr uint32_t kLocalMachine = 0x80000002u;
    QString text;
    uint32_t key = 0;
    // These registry calls report success as 1, unlike the Windows functions of similar name,
    // where success is 0.
    if (session->DeviceRegOpenKey(kLocalMachine, QStringLiteral("korvex"), 0, 0, key) == 1) {
        detectSleep(100);
        uint8_t data[260] = {};
        uint32_t type = 0, size = sizeof data;
        // More than 3 bytes means at least two UTF-16 units, so an empty value or half a character
        // is not parsed.
        if (session->DeviceRegQueryValue(key, QStringLiteral("Hardware"), nullptr, type, data, size) == 1 && size > 3) {
            // The size comes back from the unit and may exceed the buffer, so it is cut to 260
            // bytes, which is at most 130 characters.
            const uint32_t chars = std::min<uint32_t>(size, sizeof data) / 2;
            for (uint32_t i = 0; i < chars; ++i) {
                // Two bytes make one character, the low byte first: 0x32 0x00 is '2'. The text
                // "210" with its terminator is 8 bytes, and the loop stops at the fourth, zero
                // character.
                const char16_t c = char16_t(data[2 * i] | data[2 * i + 1] << 8);
                if (c == 0)
                    break;
                text += QChar(c);
            }
        }
        // Closed whether or not the value could be read, but only when the key was opened.
        session->DeviceRegCloseKey(key);
    }
    return text.contains(QLatin1String("210")) ? QStringLiteral("210") : QStringLiteral("none");
}

// Runs on finding a usable unit and again on each query that still sees it, so it must be harmless
// to repeat. That repetition is also what brings the update page back after the user declined it.
void TfrmMapDownloader::EnableConnectionSensitiveButtons()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".EnableConnectionSensitiveButtons"));
    imgConnected->setVisible(true);
    imgDisconnected->setVisible(false);
    for (QObject *c : std::initializer_list<QObject *>{mBackup, mRestore, mEditFavourites, mEditPOIs, mChangeLanguages,
                                                       mVoiceEditor, mUpdateSoftwareonDevice, mFormatSDcard, pBaseMaps, mBaseMaps})
        setComponentEnabled(c, true);
    PageControl2->setTabVisible(PageControl2->indexOf(tsOnDevice), true);
    // A declined update is left alone for 300 seconds: declined at 10:00:00, the page stays away
    // at 10:04:59 and returns at 10:05:00. secsTo an earlier time is negative, hence the absolute
    // value.
    if (UpdateRequired
        && (!UpdateDeclined || std::abs(QTime::currentTime().secsTo(UpdateDeclinedAt)) >= 300))
        ShowUAPage();
}

void TfrmMapDownloader::DisableConnectionSensitiveButtons()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".DisableConnectionSensitiveButtons"));
    // Forgetting the refusal lets the next connection offer a required update at once instead of
    // after the waiting time.
    UpdateDeclined = false;
    imgConnected->setVisible(false);
    imgDisconnected->setVisible(true);
    // This list is longer than the one switched on at connection: mDelete and mSetupDevice go off
    // here, but EnableConnectionSensitiveButtons does not bring them back.
    for (QObject *c : std::initializer_list<QObject *>{mBackup, mRestore, mEditFavourites, mEditPOIs, mDelete,
                                                       mChangeLanguages, mVoiceEditor, mSetupDevice, mUpdateSoftwareonDevice,
                                                       mFormatSDcard, pBaseMaps, mBaseMaps})
        setComponentEnabled(c, false);
    PageControl2->setTabVisible(PageControl2->indexOf(tsOnDevice), false);
}

void TfrmMapDownloader::ShowConnectionProblem()
{
    // A required update takes precedence over the page for missing software, so only one of the
    // two is shown.
    if (IsUpdateRequired()) {
        timConnected->stop();
        ShowUAPage();
        return;
    }
    const uint8_t type = GetProductType();
    if (type == 1 || type == 2 || type == 5)
        lblPPCNDNextClick();
}

void TfrmMapDownloader::ShowNotConnectedStep()
{
    switch (GetProductType()) {
    case 1: case 5: ShowPPCNDPage(); break; // stops the timer itself
    // Type 2 gets no page of its own here: Parcelbay is run and everything is read again
    // afterwards.
    case 2:
        RunParcelbay();
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
        break;
    case 3: case 4: case 6: ShowDNDPage(); break;
    default: break;
    }
}

// The steps after a device answered: commands, map states and pending upgrades.
void TfrmMapDownloader::connectedAndUsable(TNavRAPIImpl *session, bool runInstaller)
{
    session->Connect();
    // Leftovers of a cut restore go before the installer runs and before the commands come on, so
    // neither the user nor the installer meets them.
    RemoveRestoreLeftovers(*session, UserFolder, ProgramFolder);
    HidePageControl();
    // False when the caller has just run the installer itself; otherwise it would run twice for
    // one connection.
    if (runInstaller)
        runFileInstaller();
    EnableConnectionSensitiveButtons();
    UpdateMapPresenters(DCALayerIndex);
    // Directory upgrades concern type 1 only. UpgradeList is tested after both refreshes, so it is
    // judged as they leave it.
    if (GetProductType() == 1) {
        if (CardNeedsUpgrade)
            RefreshInternalSDCardState();
        if (PCCardNeedsUpgrade)
            RefreshRM();
        if (!UpgradeList.empty())
            UpgradeDeviceDirectoryStructure();
    }
}

QString TfrmMapDownloader::fileInstaller() const { return HostPath(ProgramFolder + QStringLiteral("Parcelbay.exe")); }

// Started from the program's folder whatever the current one: it writes its result file there.
void TfrmMapDownloader::startFileInstaller(bool wait, const QString &extra)
{
    // The quotes keep a program path with spaces in one piece. extra is appended as it is, so it
    // has to bring its own leading space, as " none" does.
    PatchTasks->RunProgramInFolder(QLatin1Char('"') + fileInstaller() + QStringLiteral("\" ") + Convert_ParamStr1(13) +
                                       QLatin1Char(' ') + ProductCode + extra,
                                   ProgramFolder, 0, wait);
}

// False means only that the installer is not there. True means it was run and waited for, not that
// it succeeded, so callers check IsTrailonFullyInstalled again.
bool TfrmMapDownloader::runFileInstaller()
{
    if (!QFileInfo::exists(fileInstaller())) return false;
    startFileInstaller(true, QStringLiteral(" none"));
    RefreshAll();
    return true;
}

// Steps taken when a handheld answers only with a zero identifier.
static bool handheldIdentified(TNavRAPIImpl *session)
{
    session->Connect();
    // Starts out zeroed, so a call that fills nothing in counts as not identified.
    TOstrabelDeviceId id{};
    session->GetDeviceID(id);
    return id.deviceId != 0;
}

// The session's unit, else the first other one that answers: a unit plugged in alone where
// another used to be is the one the user means.
bool TfrmMapDownloader::connectAnyUnit(TNavRAPIImpl *&session)
{
    // Only an exception leads on to the other units; a plain true or false from the session is
    // returned as the answer.
    try {
        return session->IsConnected();
    } catch (const std::exception &) {
    }
    const std::vector<TOtherDevice> others = session->OtherDevices();
    if (others.empty())
        return false;
    // The index is set before the old session is unloaded, so that the one fetched next is for the
    // other unit. session is a reference: the caller's pointer and NavRAPIImpl are both replaced,
    // and neither keeps naming the unloaded session.
    TNavRAPIManager::Parameters().DeviceIndex = others.front().DeviceIndex;
    TNavRAPIManager::UnloadSession();
    session = TNavRAPIManager::GetInstance();
    NavRAPIImpl = session;
    // Outside the try on purpose of the flow: an exception here reaches queryWhileWaiting, which
    // treats it as no unit found.
    return session->IsConnected();
}

// More than one unit plugged in: the user hears which one the program works with, once for
// each change of the others.
void TfrmMapDownloader::tellOtherUnits(TNavRAPIImpl *session)
{
    QStringList others;
    for (const TOtherDevice &d : session->OtherDevices())
        others << d.DeviceName;
    // The names are compared as an ordered list. An empty list is remembered too, so a second unit
    // that is unplugged and plugged in again is announced again.
    const bool told = others == OtherUnitsTold;
    OtherUnitsTold = others;
    if (told || others.isEmpty())
        return;
    QString name;
    // A unit that fails to give its name leaves the name empty; the message about the others still
    // appears.
    try {
        name = session->GetDeviceInformation().DeviceName;
    } catch (const std::exception &) {
    }
    // The inner call fills the first %s with the unit in use, and the outer one fills the
    // remaining %s with the others.
    ShowDoneMessage(FormatText(
        FormatText(MessageText(QStringLiteral("OtherUnitsConnected"),
                               QStringLiteral("More than one unit is connected. This program works with %s only "
                                              "and leaves %s alone; to work with another unit, connect it by itself.")),
                   name),
        others.join(QStringLiteral(", "))));
}

// The query while nothing is connected; false ends the tick (a handheld that did not answer).
bool TfrmMapDownloader::queryWhileWaiting(TNavRAPIImpl *&session, bool &mediaChecks)
{
    const uint8_t type = GetProductType();
    DevicesChanged = false; // a unit found now is read whole anyway
    try {
        DeviceConnected = false;
        {
            THourglass hourglass;
            DeviceConnected = connectAnyUnit(session);
            if (type == 6 && DeviceConnected) {
                bool storage = false;
                // A type 6 unit can answer before its storage does. Ten tries with 200 ms after
                // each failure give it about two seconds plus the calls themselves; without
                // storage it counts as not connected, and a later query tries again.
                for (int attempt = 0; attempt < 10 && !storage; ++attempt) {
                    storage = DetectHooks.StorageAvailable ? DetectHooks.StorageAvailable(*session) : session->StorageAvailable();
                    if (!storage)
                        detectSleep(200);
                }
                DeviceConnected = storage;
            }
        }
        if (handheld(type) && DeviceConnected)
            DeviceConnected = handheldIdentified(session);
        if (DeviceConnected) {
            THourglass hourglass;
            OutputDebugString(QStringLiteral("No device detected ---> device detected..."));
            OutputDebugString(QStringLiteral("refreshing WITH device..."));
            HidePageControl();
            // An earlier miss sets RefreshOnConnect, so a unit that turns up after waiting is
            // always read. The refresh is left out only while FirstDetection still holds and
            // nothing has asked for one.
            if (RefreshOnConnect || !FirstDetection) {
                RefreshAll();
                RefreshOnConnect = false;
            }
            FirstDetection = false;
            // The model must be known before the installer and upgrade steps below. Type 0 matches
            // no branch and leaves DeviceModel as it was.
            if (type == 1 || type == 2)
                DeviceModel = QStringLiteral("notWyv");
            else if (type == 5)
                DeviceModel = GetWyv2xxModel();
            else if (type != 0)
                DeviceModel = GetWyvModel(session, type);
            imgConnected->setVisible(true);
            imgDisconnected->setVisible(false);
            PutBackTried = false; // found anew: what a cut update kept on the PC goes back now
            finishPutBack(session);
            if (IsTrailonFullyInstalled()) {
                connectedAndUsable(session, true);
            } else {
                // a software update cut after the format left its temporaries on a unit like this
                RemoveRestoreLeftovers(*session, UserFolder, ProgramFolder);
                // The installer gets one chance to complete the unit. If it is missing, or the
                // software is still incomplete after it ran, the pending card upgrade is dropped.
                if (runFileInstaller()) {
                    UpdateMapPresenters(DCALayerIndex);
                    if (IsTrailonFullyInstalled())
                        connectedAndUsable(session, false);
                    else
                        CardNeedsUpgrade = false;
                } else {
                    CardNeedsUpgrade = false;
                }
                ShowConnectionProblem();
                // The card checks are left out for the rest of this tick, as the user has just
                // been given a page to act on.
                mediaChecks = false;
            }
            confirmFinishedRestore();
            tellOtherUnits(session);
            return true;
        }
    } catch (const std::exception &) {
    }
    // Both a plain no and an exception from the steps above end up here, since the handler is
    // empty; whatever was set halfway is put back to not connected.
    OutputDebugString(QStringLiteral("device not detected A..."));
    ShowNotConnectedStep();
    RefreshOnConnect = true;
    FirstDetection = false;
    OutputDebugString(QStringLiteral("device not detected B..."));
    DeviceConnected = false;
    DisableConnectionSensitiveButtons();
    // For handhelds the tick ends here. For the other types it goes on, so that a card in the PC's
    // reader is still noticed without a unit.
    return !handheld(type);
}

void TfrmMapDownloader::queryWhileConnected(TNavRAPIImpl *&session, bool &mediaChecks)
{
    bool failed = false;
    // Taken and cleared before the unit is asked, so a change reported while the query runs is
    // kept for the next one.
    const bool replugged = std::exchange(DevicesChanged, false);
    try {
        FirstDetection = false;
        DeviceConnected = session->IsConnected();
        if (handheld(GetProductType()) && DeviceConnected)
            DeviceConnected = handheldIdentified(session);
    } catch (const std::exception &) {
        // When the question raises, DeviceConnected keeps its earlier true, so the failure needs a
        // flag of its own.
        failed = true;
        OutputDebugString(QStringLiteral("error Device detected ---> No device detected..."));
    }
    if (!failed && DeviceConnected) {
        EnableConnectionSensitiveButtons();
        OutputDebugString(QStringLiteral("device detected A..."));
        RefreshOnConnect = false;
        if (replugged)
            tellOtherUnits(session);
        if (RestoreCutPending()) // back before a query saw it gone
            RemoveRestoreLeftovers(*session, UserFolder, ProgramFolder);
        confirmFinishedRestore();
        finishPutBack(session);
        if (CopyCutByUnitLoss || MediaUnread || replugged) {
            // back before a query missed it: the refresh clears the cut zone's files now, and
            // lists what the unit made while it was away (a screen capture)
            THourglass hourglass;
            RefreshAll();
            UpdateMapPresenters(DCALayerIndex);
        }
        return;
    }
    if (!failed) {
        OutputDebugString(QStringLiteral("Device detected ---> No device detected..."));
        OutputDebugString(QStringLiteral("refreshing with no device..."));
    }
    // A session whose unit is gone is not used again: a new one takes its place for the caller as
    // well, through the reference.
    TNavRAPIManager::UnloadSession();
    session = TNavRAPIManager::GetInstance();
    NavRAPIImpl = session;
    THourglass hourglass;
    // Cleared before the refresh, which has to read the media as they are without a unit.
    DeviceConnected = false;
    // Forgotten so that the other units are announced again once a unit is back.
    OtherUnitsTold.clear();
    DisableConnectionSensitiveButtons();
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
    ShowNotConnectedStep();
    mediaChecks = false;
}

void TfrmMapDownloader::checkDeviceCard(TNavRAPIImpl *session)
{
    try {
        const TMemoryStatus status = session->GetMemoryStatus(1);
        // Compared in whole mebibytes: 524288000 bytes free is 500. A change that stays within the
        // same mebibyte is not noticed and costs no refresh.
        if (int(status.Free / 1048576) == CardFreeMB)
            return;
        THourglass hourglass;
        RemoveLoadedEntries(QStringLiteral("lbInternalSD"));
        RefreshInternalSDCardState();
        // With upgrades pending, the PC card is read as well before the upgrade starts; otherwise
        // a full refresh is enough.
        if (!UpgradeList.empty()) {
            RefreshRM();
            UpgradeDeviceDirectoryStructure();
        } else {
            RefreshAll();
        }
        UpdateMapPresenters(DCALayerIndex);
    } catch (const std::exception &) {
        // A card already known as absent or full is left alone, so a unit without a card does not
        // cause a refresh on every query.
        if (CardFreeMB <= 0)
            return;
        RemoveLoadedEntries(QStringLiteral("lbInternalSD"));
        // Set to zero first, so that the refreshes start from a card without room and not from the
        // old figure.
        CardFreeMB = 0;
        RefreshAll();
        RefreshInternalSDCardState();
        UpdateMapPresenters(DCALayerIndex);
    }
}

void TfrmMapDownloader::checkPCCard(TNavRAPIImpl *session)
{
    const QString type = DriveTypeText(cmbRMType->currentText());
    // The chosen letter now belongs to another kind of drive, for instance "Fixed". An unknown
    // kind gives empty text and passes.
    if (!type.isEmpty() && type != QLatin1String("Removable")) {
        if (DetectHooks.Beep)
            DetectHooks.Beep();
        else
            QApplication::beep();
        RemoveLoadedEntries(QStringLiteral("lbPCRM"));
        RefreshRM();
        UpdateMapPresenters(DCALayerIndex);
    }
    // Read again, because RefreshRM above may have changed the choice.
    if (cmbRMType->currentText().isEmpty())
        return;
    // The session takes the drive without its backslash: "E:\" becomes "E:".
    session->SetPCCardDrive(cmbRMType->currentText().left(2));
    // the full size: a card of 2 GiB or more looked changed on every tick when cut to 32 bits
    if (session->GetMemoryStatus(2).Total == PCCardTotalSize)
        return;
    RemoveLoadedEntries(QStringLiteral("lbPCRM"));
    SetRMMemorySize();
    // The unit's card state is brought up to date before the upgrade.
    if (!UpgradeList.empty()) {
        RefreshInternalSDCardState();
        UpgradeDeviceDirectoryStructure();
    }
    UpdateMapPresenters(DCALayerIndex);
}

void TfrmMapDownloader::timConnectedTimer(QObject *)
{
    // The steps below open pages and messages, during which another tick could arrive; it must not
    // start a second pass over the same session.
    if (InDeviceTimer)
        return;
    TTraceScope trace(kMainWindow + QStringLiteral(".timConnectedTimer"));
    InDeviceTimer = true;
    timConnected->stop();
    // The destructor restarts the timer on every way out, early returns and exceptions included;
    // without it one failed tick would end detection.
    struct TEnd {
        TfrmMapDownloader &w;
        ~TEnd()
        {
            w.timConnected->start();
            w.InDeviceTimer = false;
        }
    } end{*this};
    if (ChildAppRunning) {
        OutputDebugString(QStringLiteral("END ") + kMainWindow + QStringLiteral(".ChildAppRunning"));
        return;
    }
    try {
        // Replayed only now that no child program runs, so the handlers do their work instead of
        // queueing the event again.
        if (QueuedCardEvent == 1 || QueuedCardEvent == 2) {
            if (QueuedCardEvent == 1)
                USBEvents1Removeable_Drive_Arrive(USBEvents1, QueuedCardDrive);
            else
                USBEvents1Removeable_Drive_Remove(USBEvents1, QueuedCardDrive);
            QueuedCardEvent = 0;
            // Makes the next query take the waiting path, which reads the unit from the start.
            DeviceConnected = false;
        }
        if (QueuedCDEvent == 1 || QueuedCDEvent == 2) {
            // The codes run the other way round from the card's: for the CD, 1 is the removal and
            // 2 the arrival.
            if (QueuedCDEvent == 1)
                USBEvents1After_CD_Remove(USBEvents1, QueuedCDDrive);
            else
                USBEvents1After_CD_Arrival(USBEvents1, QueuedCDDrive);
            QueuedCDEvent = 0;
            DeviceConnected = false;
        }
        // A copy or refresh in progress uses the same session, so the tick asks nothing now;
        // replayed events were already dealt with above.
        if (RefreshInProgress)
            return;
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        NavRAPIImpl = session;
        bool mediaChecks = true;
        // The unit is asked on every fifth tick: four ticks count from 0 to 4, and the fifth
        // queries and starts again at 0.
        if (DetectTick <= 3) {
            ++DetectTick;
        } else {
            DetectTick = 0;
            if (!DeviceConnected) {
                // A false answer leaves the whole tick, so the card checks, the notices and
                // FormActivate below are skipped too.
                if (!queryWhileWaiting(session, mediaChecks))
                    return;
            } else {
                queryWhileConnected(session, mediaChecks);
            }
            // The unit's card is looked at only on query ticks and only with a unit, while the
            // PC's card below is looked at on the counting ticks as well.
            if (DeviceConnected && mediaChecks)
                checkDeviceCard(session);
        }
        if (mediaChecks)
            checkPCCard(session);
    } catch (const std::exception &e) {
        RecoverFromException(e);
    }
    // an earlier restore finished only in part when the unit was found, or before an update
    for (const QString &notice : TakeRestoreNotices())
        ShowDoneMessage(notice);
    FormActivate(this);
}

// While a child program runs the event only waits for the next tick; a later one of its kind replaces it.
bool TfrmMapDownloader::queuedWhilePaused(int &event, QChar &drive, int kind, QChar letter) const
{
    // True tells the handler to return at once. The references are the caller's own slot, so card
    // and CD events do not overwrite each other.
    if (!ChildAppRunning)
        return false;
    event = kind;
    drive = letter;
    return true;
}

void TfrmMapDownloader::USBEvents1Change(QObject *)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".USBEvents1Change"));
    THourglass hourglass;
    // A unit pulled and put back within the queries' ten seconds looks connected all along: the
    // next tick asks at once, and reads the media again when the unit is there.
    DevicesChanged = true;
    // Any value above 3 makes the next tick a query instead of a count.
    DetectTick = 4;
}

// A device event's frame: hourglass and a stopped timer while it works.
template <typename F> void TfrmMapDownloader::deviceEvent(const char *name, F &&work)
{
    TTraceScope trace(kMainWindow + QLatin1Char('.') + QLatin1String(name));
    THourglass hourglass;
    timConnected->stop();
    try {
        work();
    } catch (const std::exception &e) {
        // Handled here and not passed on, so the timer below is started again even after a failed
        // event.
        RecoverFromException(e);
    }
    if (!InDeviceTimer) // a replay from the tick: the tick starts the timer at its end
        timConnected->start();
}

void TfrmMapDownloader::USBEvents1Removeable_Drive_Arrive(QObject *, QChar letter)
{
    if (queuedWhilePaused(QueuedCardEvent, QueuedCardDrive, 1, letter))
        return;
    deviceEvent("USBEvents1Removeable_Drive_Arrive", [&] {
        const QString d = letter + QStringLiteral(":\\");
        // A letter already on the list is not added twice when the drive reports itself again.
        if (cmbRMType->findText(d) < 0)
            cmbRMType->addItem(d);
        // An empty reader only gets its letter listed; with a card in it, the drive becomes the
        // chosen and remembered one.
        if (DiskInDrive(letter)) {
            cmbRMType->setCurrentIndex(cmbRMType->findText(d));
            RemovableDrive = d;
            RemoveLoadedEntries(QStringLiteral("lbPCRM"));
            SetRMMemorySize();
            UpdateMapPresenters(DCALayerIndex);
        }
        // With nothing chosen and nothing remembered, the first drive is taken. Otherwise the
        // remembered drive is chosen again, and if it is not on the list, findText gives -1 and
        // the choice is cleared.
        if (cmbRMType->currentIndex() < 0 && cmbRMType->count() > 0 && RemovableDrive.isEmpty())
            cmbRMType->setCurrentIndex(0);
        else
            cmbRMType->setCurrentIndex(cmbRMType->findText(RemovableDrive));
        ResizeRM_Panel();
    });
}

void TfrmMapDownloader::USBEvents1Removeable_Drive_Remove(QObject *, QChar letter)
{
    if (queuedWhilePaused(QueuedCardEvent, QueuedCardDrive, 2, letter))
        return;
    deviceEvent("USBEvents1Removeable_Drive_Remove", [&] {
        // A drive that was never on the list has no entries to clear, so only the panel is laid
        // out again.
        if (cmbRMType->findText(letter + QStringLiteral(":\\")) >= 0) {
            RemoveLoadedEntries(QStringLiteral("lbPCRM"));
            RefreshRM();
            UpdateMapPresenters(DCALayerIndex);
        }
        ResizeRM_Panel();
    });
}

void TfrmMapDownloader::USBEvents1After_CD_Arrival(QObject *, QChar letter)
{
    if (queuedWhilePaused(QueuedCDEvent, QueuedCDDrive, 2, letter))
        return;
    deviceEvent("USBEvents1After_CD_Arrival", [&] {
        // The drives are searched anew whatever letter was reported, so a disc that is not the map
        // CD changes nothing here.
        if (checkCDDrives()) {
            EnableCDSensitiveButtons();
            LoadFileSizes(MapCDDataFolder);
            UpdateMapPresenters(DCALayerIndex);
        }
    });
}

void TfrmMapDownloader::USBEvents1After_CD_Remove(QObject *, QChar letter)
{
    if (queuedWhilePaused(QueuedCDEvent, QueuedCDDrive, 1, letter))
        return;
    deviceEvent("USBEvents1After_CD_Remove", [&] {
        checkCDDrives(); // the areas must stop showing as on the CD
        DisableCDSensitiveButtons();
        // The city search window may not have been created yet. Its Shown flag is cleared along
        // with hiding it, so that the two agree.
        if (frmFindCity) {
            frmFindCity->hide();
            frmFindCity->Shown = false;
        }
        UpdateMapPresenters(DCALayerIndex);
    });
}
