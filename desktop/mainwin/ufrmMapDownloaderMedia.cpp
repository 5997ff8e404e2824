// The three media of the "On Device" tab (device memory, its card, a PC card) with their
// space and installed maps, the map CD, and the clean-up of an interrupted download.
#include "ufrmMapDownloader.h"

#include "uSpeechLanguages.h"
#include "uZoneImage.h"

#include "uCardUpgrade.h"

#include <algorithm>

#include "Commons.h"
#include "platform.h"
#include "uIniFile.h"
#include "uLanguageTransform.h"
#include "uMapLists.h"
#include "uNavRAPIImpl.h"
#include "ufrmLoading.h"
#include "winpath.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSet>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>

namespace {

// The categories whose files an interrupted download may have left, as download.ini names them.
const std::pair<const char *, TMapCategory> kDownloadCategories[] = {
    {"Arcs", mcArcs}, {"Maps", mcMaps}, {"Polys", mcPolys}, {"POIs", mcPOIs}, {"Sounds", mcSounds}, {"Topo", mcTopo}};

// Every file the medium's map list names, lower-cased. A tracker can outlive the replaced list
// (the cable pulled just before it was deleted): the zone is then listed and keeps its files.
QSet<QString> listedMapFiles(const TIniFile &curmaps)
{
    // Names go in lower-cased because CheckIncompleteDownload looks them up with toLower(): a
    // section with Maps=A.DAT,b.dat puts a.dat and b.dat into the set.
    QSet<QString> names;
    for (const QString &section : curmaps.ReadSections())
        for (const auto &[category, c] : kDownloadCategories)
            for (const QString &name : FromCommaText(curmaps.ReadString(section, QString::fromLatin1(category), QString())))
                names.insert(name.trimmed().toLower());
    return names;
}

// Looks up a caption of the main window in the program's language. The default text doubles as the
// fallback, so a failed lookup still gives ShowAvailMem a text with its %s places.
QString spaceText(const char *key, const char *def)
{
    try {
        return TLanguageTransformManager::TransformManager().TransformSingleString(
            QStringLiteral("frmMapDownloader"), QString::fromLatin1(key), QStringLiteral("Caption"), QString::fromLatin1(def));
    } catch (const std::exception &) {
        // The leading "x " marks a text whose lookup threw, so it can be told apart on screen from
        // a translated one.
        return QStringLiteral("x ") + QString::fromLatin1(def);
    }
}

// Turns a null session into the connection exception, so callers handle "no session" in the same
// catch blocks as a unit that stops answering.
TNavRAPIImpl &sessionOf(TNavRAPIImpl *session)
{
    if (!session)
        throw ENavRAPIConnectionException(QStringLiteral("No device session"));
    return *session;
}

// The list may mix menu actions and buttons, which share no setEnabled below QObject, hence the
// two casts. A null entry, or an object of another kind, fails both casts and is passed over.
void enableAll(std::initializer_list<QObject *> items, bool on)
{
    for (QObject *c : items) {
        if (auto *a = qobject_cast<QAction *>(c))
            a->setEnabled(on);
        else if (auto *w = qobject_cast<QWidget *>(c))
            w->setEnabled(on);
    }
}

} // namespace

// Scales by powers of 1024 and leaves the digits to SizeText. A negative amount falls into the
// first branch and is shown in KB.
QString FormatMemSize(int64_t bytes)
{
    // the program's language decides the decimal point, as in the lists below the headers
    if (bytes < 1048576)
        return SizeText(double(bytes) / 1024.0) + QStringLiteral("KB");
    // The limits are exclusive: 1048576 bytes is the first value shown in MB (as 1), and
    // 1073741824 the first shown in GB.
    if (bytes < 1073741824)
        return SizeText(double(bytes) / 1048576.0) + QStringLiteral("MB");
    return SizeText(double(bytes) / 1073741824.0) + QStringLiteral("GB");
}

// Accepts a bare name only, so that a folder path plus the name stays inside that folder. "a..b"
// passes, while "..", "x\y" and "C:x" do not. Blanks are not trimmed here; the caller does that
// first.
bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

// Reads everything again in a fixed order: map CD, device memory, its card, then the PC card. The
// steps share RefreshInProgress, and the end object below undoes the busy state however the
// function is left.
void TfrmMapDownloader::RefreshAll()
{
    // RefreshDeviceMedia lets the event loop run for a moment, so a handler can ask for a refresh
    // while one is under way. That second request is dropped, not queued.
    if (RefreshInProgress)
        return;
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshAll"));
    ++RefreshCount;
    // Both lists hold entries of all three media. LoadMaps fills LoadedDCAs again, medium by
    // medium.
    LoadedDCAs->clear();
    DisplayedLoadedDCAs->clear();
    if (DeviceConnected && QFileInfo::exists(fileInstaller())) startFileInstaller(true);
    if (LoadingForm) {
        LoadingForm->show();
        LoadingForm->repaint();
    }
    // The connection timer rests while the media are read. It is started again at the end of this
    // function, unless a connection attempt or RefreshOnConnect stands against it.
    if (!ConnectingInProgress)
        timConnected->stop();
    RefreshInProgress = true;
    // The destructor does the closing work, so an exception from one of the steps below cannot
    // leave RefreshInProgress set, which would block every later refresh, or the loading window
    // open.
    struct TEnd {
        TfrmMapDownloader &w;
        ~TEnd()
        {
            w.ZoneMapMirroring = true;
            w.MapZoneImage->ClearSelection();
            w.ZoneMapMirroring = false;
            w.RefreshInProgress = false;
            // the globe and the grid let go of the install choice with the zone map: kept, they
            // would offer zones that no add command installs any more
            if (w.MapActionType == 1) {
                // Exceptions must not leave this block: a destructor is noexcept by default, so
                // one escaping here would end the program.
                try {
                    w.sgdRefresh();
                    w.SetMapActionType(-1);
                } catch (const std::exception &) {
                }
            }
            if (w.LoadingForm)
                w.LoadingForm->hide();
        }
    } end{*this};
    ReadVersionFileFromDevice();
    // Emptied before the unit is asked, so a unit that does not answer leaves empty lists and not
    // the maps of the last refresh. RefreshRM empties the PC card's list itself.
    lbInternalSD->clear();
    lbMainMemory->clear();
    const bool cd = checkCDDrives();
    lblNoCD->setVisible(!cd); // the request for a CD only while there is none
    if (cd) {
        setComponentEnabled(mFindCity, true);
        setComponentEnabled(pFindCity, true);
        // A CD alone does not bring up the zone image; the window must also be in zone map mode.
        MapZoneImage->setVisible(ZoneMapMode);
    } else {
        setComponentEnabled(mFindCity, false);
        setComponentEnabled(pFindCity, false);
        MapZoneImage->setVisible(false);
    }
    // Starts from the "no device" display. RefreshDeviceMedia then switches on what it finds, so
    // an unconnected unit needs no further handling.
    SetDeviceMediaNotAvailable();
    try {
        RefreshDeviceMedia();
    } catch (const std::exception &) {
    }
    OutputDebugString(QStringLiteral("*** RefreshAll RefreshRM *** "));
    // Stands outside the try block above because the PC card hangs on a drive of this computer and
    // is read even when the unit is absent or failed.
    RefreshRM();
    if (!ConnectingInProgress && !RefreshOnConnect)
        timConnected->start();
}

// Reads a single medium again: 1 is the device memory, 2 its card, 3 the PC card. Any other number
// only shows and hides the loading window.
void TfrmMapDownloader::RefreshMediaType(int type)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshMediaType"));
    LoadingForm->show();
    LoadingForm->repaint();
    switch (type) {
    case 1: RefreshInternalMemoryState(); break;
    case 2: RefreshInternalSDCardState(); break;
    case 3:
        // The PC card is read from the drive already chosen in cmbRMType; the drive letters are
        // not searched again as in RefreshRM.
        lbPCRM->clear();
        SetRMMemorySize();
        break;
    default: break;
    }
    LoadingForm->hide();
}

// Sets labels and add commands to the "no device" state, but leaves the map lists alone. The panel
// below is sized by the rows still in lbMainMemory, so a caller that wants it closed has to clear
// that list first.
void TfrmMapDownloader::SetDeviceMediaNotAvailable()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".SetDeviceMediaNotAvailable"));
    showInToolBar(imgDisconnected, true);
    showInToolBar(imgConnected, false);
    // A total of 0 makes ShowAvailMem write "Device not supported"; -1 would give the text for a
    // drive without a medium.
    ShowAvailMem(lblWYV4100MemorySpace, true, 0, 0);
    ShowAvailMem(lblWYV4100SDMemorySpace, false, 0, 0);
    enableAll({mAddWYV, pAddWYV, sbAddWYV, mAddSD, pAddSD, sbAddSD, mChangeLanguages}, false);
    DeviceCardAvailable = false;
    ResizeMainMem_Panel();
}

// Works in two stages with separate failure handling. If the question for the connection throws,
// DeviceConnected is dropped and the display reset. If the unit fails later, during reading,
// DeviceConnected stays and MediaUnread asks for another attempt.
void TfrmMapDownloader::RefreshDeviceMedia()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshDeviceMedia"));
    bool connected = false;
    try {
        connected = sessionOf(NavRAPIImpl).IsConnected();
    } catch (const std::exception &) {
        OutputDebugString(QStringLiteral("oops, No connection"));
        SetDeviceMediaNotAvailable();
        DeviceConnected = false;
    }
    OutputDebugString(QStringLiteral("checked for device present RefreshDeviceMedia"));
    if (connected) {
        // Must be cleared before the reading and not after it: LoadMaps sets it for a list the
        // unit did not answer for and swallows its own exception, so nothing else would report
        // that here.
        MediaUnread = false;
        try {
            showInToolBar(imgConnected, true);
            showInToolBar(imgDisconnected, false);
            const uint8_t type = GetProductType();
            if (type == 1 || type == 5) {
                QStringList processes;
                NavRAPIImpl->GetProcessList(processes);
                // Only the first seven letters count, in either case, so a process name with an
                // extension matches as well. The dialog comes up once per matching process.
                for (const QString &p : processes)
                    if (p.left(7).compare(QLatin1String("Trailon"), Qt::CaseInsensitive) == 0) {
                        QString text, caption, button;
                        GetTranslatedString(QStringLiteral("ufrmMapDownloader"), QStringLiteral("ErrorMsg"), QStringLiteral("Trailon Running"),
                                            QStringLiteral("Trailon is running on PocketPC. Please ensure Trailon is closed on your Pocket PC before continuing"), text);
                        GetTranslatedString(QStringLiteral("ufrmMapDownloader"), QStringLiteral("ErrorMsg"), QStringLiteral("Warning"),
                                            QStringLiteral("Warning"), caption);
                        GetTranslatedString(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ErrorDialog"),
                                            QStringLiteral("Errorbutton"), QStringLiteral("OK"), button);
                        ShowCustomDlg(text, caption, QStringLiteral("notvisible"), button, 2);
                    }
            }
            OutputDebugString(QStringLiteral("*** RefreshDeviceMedia NR.GetApplicationDirectory *** "));
            DeviceAppFolder = NavRAPIImpl->GetInstallFolder();
            // Has to precede the two refresh calls: the clean-up, the folder creation and LoadMaps
            // all build their device paths from DeviceMemoryPath. Card paths come straight from
            // FolderNames.SDFolder, without the install folder.
            for (int c = 0; c < mcCount; ++c)
                DeviceMemoryPath[size_t(c)] = DeviceAppFolder + FolderNames.NANDFolder[size_t(c)];
            RefreshInternalMemoryState();
            RefreshInternalSDCardState();
            CopyCutByUnitLoss = false; // both media were read again: a cut copy's files are gone
            if (type == 3 || type == 4 || type == 6) {
                OutputDebugString(QStringLiteral("*** RefreshDeviceMedia GetSoundFiles *** "));
                GetFiles(1, NavRAPIImpl);
                setComponentEnabled(mChangeLanguages, true);
            }
            if (type == 3 || type == 6) {
                // the same size the language page shows for the languages on the unit
                const int megabytes = SpeechMegabytes(SpeechBytesOnUnit);
                // the voices' line opens the memory list; a click on it offers the languages
                auto *line = new QListWidgetItem(QString(SpeechSizeCaption()).replace(QLatin1String("%d"), QString::number(megabytes)));
                line->setFlags(Qt::ItemIsEnabled); // never part of a removal choice
                // Comes after RefreshInternalMemoryState because LoadMaps clears this list. From
                // here on the maps start at row 1 of the list, while their entries in LoadedDCAs
                // do not move.
                lbMainMemory->insertItem(0, line);
                lbMainMemory->repaint();
                QApplication::processEvents();
            }
        } catch (const std::exception &) {
            OutputDebugString(QStringLiteral("oops, No connection"));
            showInToolBar(imgDisconnected, true);
            MediaUnread = true; // a unit that slipped away for a call is still there: read it again
        }
    }
    ResizeMainMem_Panel();
}

// Does not catch anything itself: a missing session or a failing call reaches the caller, and
// RefreshDeviceMedia turns it into MediaUnread.
void TfrmMapDownloader::RefreshInternalMemoryState()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshInternalMemoryState"));
    TNavRAPIImpl &session = sessionOf(NavRAPIImpl);
    session.RefreshStorageCards();
    // Runs before the memory status is asked, so the space won back from an interrupted download
    // is already in the figures shown.
    CheckIncompleteDownload(&session, 0);
    const TMemoryStatus status = session.GetMemoryStatus(0);
    ShowAvailMem(lblWYV4100MemorySpace, true, status.Free, status.Total);
    CreateDirectories(&session, 0);
    // Without a selected zone there is nothing to add, so the commands are left as they were.
    if (!SelectedZoneName.isEmpty())
        enableAll({mAddWYV, pAddWYV, sbAddWYV}, true);
    LoadMaps(lbMainMemory);
}

// Settles which card is the current one, then has SetInternalSDMemSize read it. Product types 1
// and 5 offer a choice of cards in cmbIntSDType; the others use index 0. Exceptions end here, so a
// card failure does not stop the caller's remaining steps.
void TfrmMapDownloader::RefreshInternalSDCardState()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshInternalSDCardState"));
    OutputDebugString(QStringLiteral("XXXstarting refresh of SD"));
    lbInternalSD->clear();
    try {
        TNavRAPIImpl &session = sessionOf(NavRAPIImpl);
        session.RefreshStorageCards();
        const uint8_t type = GetProductType();
        if (type != 1 && type != 5) {
            SelectedCardIndex = 0;
            if (type == 3 || type == 4 || type == 6) {
                GetFiles(0, &session);
                GetFiles(2, &session);
            }
        } else {
            // The index has to be taken before clear(), which resets the combo box to -1.
            SelectedCardIndex = cmbIntSDType->currentIndex();
            cmbIntSDType->clear();
            QString name;
            // The unit gives no count of its cards; the names are asked for by rising index until
            // one is refused.
            for (int i = 0; session.GetStorageCardName(i, name); ++i) {
                cmbIntSDType->addItem(name);
                session.SelectStorageCard(i);
                const bool oldLayout = NeedsCardUpgrade(session, 1);
                // With a connected unit an old layout is queued in UpgradeList. Otherwise it is
                // kept in CardNeedsUpgrade, which stays set once one card has raised it.
                if (DeviceConnected && oldLayout) {
                    // every refresh finds the card again; it is asked about once
                    if (std::none_of(UpgradeList.begin(), UpgradeList.end(), [i](const TUpgradeDeviceDirectoryRecord &r) {
                            return r.StorageArea == 1 && r.CardIndex == i;
                        }))
                        UpgradeList.push_back({1, i, {}});
                }
                else if (!CardNeedsUpgrade)
                    CardNeedsUpgrade = oldLayout;
                // The card's name outranks its old position: if index 0 was chosen and the card
                // called LastSD now comes third, SelectedCardIndex becomes 2.
                if (name == LastSD)
                    SelectedCardIndex = cmbIntSDType->count() - 1;
            }
            const int cards = cmbIntSDType->count();
            // An index can be out of range after cards were removed. With index 2 remembered and
            // two cards left, the first card is taken and LastSD follows it. With no card left the
            // index becomes -1, which SetInternalSDMemSize shows as unavailable.
            if (SelectedCardIndex != -1 && SelectedCardIndex < cards) {
                cmbIntSDType->setCurrentIndex(SelectedCardIndex);
            } else if (cards == 0) {
                SelectedCardIndex = -1;
                LastSD.clear();
            } else {
                cmbIntSDType->setCurrentIndex(0);
                SelectedCardIndex = 0;
                LastSD = cmbIntSDType->itemText(0);
            }
        }
        SetInternalSDMemSize();
    } catch (const std::exception &) {
        OutputDebugString(QStringLiteral("XXXThis should work with the real NAVRAPI - we cant get memory status with no device because it reports it there"));
        enableAll({mAddSD, pAddSD, sbAddSD}, false);
        ShowAvailMem(lblWYV4100SDMemorySpace, false, 0, 0);
        DeviceCardAvailable = false;
        CardFreeMB = -1; // a card the unit did not answer for is looked at again at the next query
    }
    // Outside the try block, so the panel also folds up when reading failed and the list stayed
    // empty.
    ResizeSD_Panel();
}

// Cleans up, measures and lists the card at SelectedCardIndex, and sets DeviceCardAvailable and
// CardFreeMB from the result. Exceptions go to the caller.
void TfrmMapDownloader::SetInternalSDMemSize()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".SetInternalSDMemSize"));
    TNavRAPIImpl &session = sessionOf(NavRAPIImpl);
    // Needed even if the choice did not change: the loop over the cards in
    // RefreshInternalSDCardState leaves the last one selected in the session.
    session.SelectStorageCard(SelectedCardIndex);
    CheckIncompleteDownload(&session, 1);
    OutputDebugString(QStringLiteral("XXX Incomplete Download check finished"));
    const TMemoryStatus status = session.GetMemoryStatus(1);
    OutputDebugString(QStringLiteral("XXX Retreved Memory status"));
    OutputDebugString(QStringLiteral("XXX Got Memory size"));
    CardFreeMB = int(status.Free / 1048576);
    const int64_t totalMB = status.Total / 1048576;
    // The division drops fractions, so a total below one megabyte, such as 1000000 bytes, gives 0
    // and counts as no card.
    if (totalMB != 0 && totalMB != -1 && SelectedCardIndex != -1) {
        ShowAvailMem(lblWYV4100SDMemorySpace, false, status.Free, status.Total);
        // Switched off first, because a command may still be enabled from an earlier zone choice;
        // only a zone selected now turns it on again.
        enableAll({mAddSD, pAddSD, sbAddSD}, false);
        DeviceCardAvailable = true;
        if (!SelectedZoneName.isEmpty())
            enableAll({mAddSD, pAddSD, sbAddSD}, true);
        CreateDirectories(&session, 1);
        OutputDebugString(QStringLiteral("XXXCalling Load Maps"));
        LoadMaps(lbInternalSD);
        // Opens the panel even for a card without maps. When the call came from
        // RefreshInternalSDCardState, ResizeSD_Panel then folds an empty one up again.
        ShowSD_Panel();
    } else {
        enableAll({mAddSD, pAddSD, sbAddSD}, false);
        ShowAvailMem(lblWYV4100SDMemorySpace, false, 0, 0);
        DeviceCardAvailable = false;
        OutputDebugString(QStringLiteral("XXXDevice not available due to dskSize"));
    }
    OutputDebugString(QStringLiteral("XXXend refresh of SD"));
}

// Fills cmbRMType with the removable drives B to Z and picks one. Without a session areaRoot stays
// empty and excludes no drive; with one, the drive that is the session's root for area 0 is left
// out.
void TfrmMapDownloader::RefreshRM()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".RefreshRM"));
    lbPCRM->clear();
    cmbRMType->clear();
    QString areaRoot;
    if (NavRAPIImpl)
        NavRAPIImpl->AreaRoot(0, areaRoot);
    bool chosenWithMedium = false;
    for (char letter = 'B'; letter <= 'Z'; ++letter) {
        const QString d = QChar::fromLatin1(letter) + QStringLiteral(":\\");
        if (winpath::driveEntry(letter).kind != "removable" || d.compare(areaRoot, Qt::CaseInsensitive) == 0)
            continue;
        cmbRMType->addItem(d);
        const int index = cmbRMType->count() - 1;
        // The first drive holding a medium is chosen, and an empty one only for as long as none
        // was found. With E empty and cards in F and G, E is set for the moment, F replaces it and
        // G changes nothing. If all are empty, the last one stays chosen.
        if ((d.compare(RemovableDrive, Qt::CaseInsensitive) == 0 || !chosenWithMedium) && DiskInDrive(QChar::fromLatin1(letter))) {
            cmbRMType->setCurrentIndex(index);
            if (!chosenWithMedium)
                RemovableDrive = d;
            chosenWithMedium = true;
        } else if (!chosenWithMedium) {
            cmbRMType->setCurrentIndex(index);
            RemovableDrive = d;
        }
    }
    ResizeRM_Panel();
    SetRMMemorySize();
}

// Reads the PC card in the chosen drive. PCCardFreeMB is -1 whenever there is no card to write to,
// and the add commands go off with it.
void TfrmMapDownloader::SetRMMemorySize()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".SetRMMemorySize"));
    const auto noCard = [this] {
        PCCardFreeMB = -1;
        enableAll({mAddPCSD, pAddPCSD, sbAddPCSD}, false);
        lbPCRM->clear();
    };
    // No drive or no session shows the text for a total of 0, while a drive without a medium
    // passes -1 further down, so the user can tell the two apart.
    if (cmbRMType->currentIndex() < 0 || !NavRAPIImpl) {
        ShowAvailMem(lblPCSDMemorySpace, false, 0, 0);
        noCard();
    } else {
        // Cuts "F:\" down to "F:". The same short form identifies the card in UpgradeList, so both
        // must be built alike.
        const QString root = cmbRMType->currentText().left(1) + QLatin1Char(':');
        NavRAPIImpl->SetPCCardDrive(root);
        const TMemoryStatus status = NavRAPIImpl->GetMemoryStatus(2);
        // The question is put only while no card has needed the upgrade yet, and only with a
        // medium in the drive.
        if (!PCCardNeedsUpgrade && status.Total != -1)
            PCCardNeedsUpgrade = NeedsCardUpgrade(*NavRAPIImpl, 2);
        // Refreshes come often; the comparison by root keeps each drive in the list once.
        if (DeviceConnected && PCCardNeedsUpgrade &&
            std::none_of(UpgradeList.begin(), UpgradeList.end(),
                         [&root](const TUpgradeDeviceDirectoryRecord &r) { return r.StorageArea == 2 && r.RootPath == root; }))
            UpgradeList.push_back({2, 0, root});
        PCCardTotalSize = status.Total;
        if (status.Total == -1) {
            ShowAvailMem(lblPCSDMemorySpace, false, 0, -1);
            noCard();
        } else {
            PCCardFreeMB = int(status.Free / 1048576);
            ShowAvailMem(lblPCSDMemorySpace, false, status.Free, status.Total);
            LoadMaps(lbPCRM);
            if (!SelectedZoneName.isEmpty())
                enableAll({mAddPCSD, pAddPCSD, sbAddPCSD}, true);
            CheckIncompleteDownload(NavRAPIImpl, 2);
        }
    }
    ResizeRM_Panel();
}

// The total selects the text: -1 means no medium, 0 and other negative values an unsupported
// device, and a positive value shows the free and total sizes.
void TfrmMapDownloader::ShowAvailMem(QLabel *label, bool deviceMemory, int64_t free, int64_t total)
{
    // With 524288 bytes free this gives -524288, which FormatMemSize shows as minus 512 in KB.
    if (deviceMemory && total > 0)
        free -= 1048576; // the device keeps a megabyte for itself, shown without a floor
    QString text;
    if (total == -1)
        text = spaceText("lblNoMedia", "No media in drive");
    else if (total <= 0)
        text = spaceText("lblNotSupp", "Device not supported");
    else {
        text = spaceText("lblAvail", "%s of %s available");
        const QString f = FormatMemSize(free), t = FormatMemSize(total);
        // The places are filled one after the other, and the second search starts behind the text
        // just inserted. A translation with a single %s gets the free size only, and one with none
        // is shown unchanged.
        const qsizetype first = text.indexOf(QLatin1String("%s"));
        if (first >= 0) {
            text.replace(first, 2, f);
            const qsizetype second = text.indexOf(QLatin1String("%s"), first + f.size());
            if (second >= 0)
                text.replace(second, 2, t);
        }
    }
    label->setText(text);
}

// Area 0 takes the full device paths, the other areas the card folders. mcCurrentMaps is not among
// the folders created here.
void TfrmMapDownloader::CreateDirectories(TNavRAPIImpl *session, uint8_t area)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".CreateDirectories"));
    if (GetProductType() == 1)
        LoadFolderNames();
    TNavRAPIImpl &s = sessionOf(session);
    if (area == 0) {
        for (TMapCategory c : {mcArcs, mcPolys, mcPOIs, mcMaps, mcSounds, mcTopo})
            s.CreateDirectory(DeviceMemoryPath[c], 0);
    } else {
        for (TMapCategory c : {mcArcs, mcMaps, mcPolys, mcPOIs, mcSounds, mcTopo})
            s.CreateDirectory(FolderNames.SDFolder[c], area);
    }
}

// Copies the medium's curmaps.ini to a temporary file and turns its sections into rows. The list
// box itself names the medium through its "Tag" property: 1 is the device memory, 2 its card, and
// any other value, a missing property included, the PC card.
void TfrmMapDownloader::LoadMaps(QListWidget *listBox)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".LoadMaps"));
    listBox->clear();
    const QString temp = TempFolder3Path + QStringLiteral("curmaps.ini");
    try {
        TNavRAPIImpl &session = sessionOf(NavRAPIImpl);
        const int tag = listBox->property("Tag").toInt();
        QString folder;
        uint8_t area = 0;
        if (tag == 1) {
            folder = DeviceMemoryPath[mcCurrentMaps];
        } else if (tag == 2) {
            folder = FolderNames.SDFolder[mcCurrentMaps];
            area = 1;
        } else {
            folder = FolderNames.SDFolder[mcCurrentMaps];
            area = 2;
            session.SetPCCardDrive(cmbRMType->currentText().left(2));
        }
        // an absent list is an empty medium; one the unit did not answer for stops the listing
        // and is read again at the next query
        QDir().mkpath(TempFolder3Path);
        // The exception skips the removal below, so on a failed read LoadedDCAs keeps the entries
        // this medium had, although its list box is already empty.
        if (!ReadListFromMedium(&session, folder + QStringLiteral("curmaps.ini"), temp, area)) {
            MediaUnread = area < 2;
            throw ENavRAPITransferFileException(QStringLiteral("curmaps.ini cannot be read"));
        }
        // Entries of all media share LoadedDCAs, so each carries its list box's name, for example
        // " *lbInternalSD". That lets one medium be reloaded without touching the others.
        const QString mark = QStringLiteral(" *") + listBox->objectName();
        // Runs backwards because taking a row moves all later ones up. takeItem hands the item
        // over to the caller, hence the delete. DisplayedLoadedDCAs is matched by row and may be
        // shorter.
        for (int i = LoadedDCAs->count() - 1; i >= 0; --i)
            if (LoadedDCAs->item(i)->text().contains(mark)) {
                delete LoadedDCAs->takeItem(i);
                if (i < DisplayedLoadedDCAs->count())
                    delete DisplayedLoadedDCAs->takeItem(i);
            }
        const TIniFile maps(temp);
        for (const QString &section : maps.ReadSections()) {
            const QString description = maps.ReadString(section, QStringLiteral("Description"), QString());
            // Only sections with a four-character name and a description count as maps; the rest
            // of the file is passed over.
            if (section.size() != 4 || description.isEmpty())
                continue;
            const QString files = maps.ReadString(section, QStringLiteral("Files"), QString());
            const QString zone = maps.ReadString(section, QStringLiteral("Zone"), QString());
            // Cuts the leading part off the zone name: with the default of 3, "ABC123" becomes
            // "123". A zone no longer than the prefix gives an empty text.
            const int prefix = maps.ReadInteger(section, QStringLiteral("PrefixLength"), 3);
            const QString size = maps.ReadString(section, QStringLiteral("Size"), QString());
            listBox->addItem(MediumListEntry(size, zone.mid(prefix), description));
            LoadedDCAs->addItem(files + mark);
        }
    } catch (const std::exception &) {
        // the list stays as far as it was built
    }
    QFile::remove(temp);
}

// Deletes the files that download.ini names and curmaps.ini does not, then download.ini itself.
// Whenever something could not be read or deleted, download.ini stays, and the next refresh
// repeats the work.
void TfrmMapDownloader::CheckIncompleteDownload(TNavRAPIImpl *session, uint8_t area)
{
    TTraceScope trace(kMainWindow + QStringLiteral(".CheckIncompleteDownload"));
    TNavRAPIImpl &s = sessionOf(session);
    QString folder;
    if (area == 0) {
        folder = DeviceMemoryPath[mcCurrentMaps];
        OutputDebugString(QStringLiteral("XXXchecking incomplet download on device"));
    } else {
        folder = FolderNames.SDFolder[mcCurrentMaps];
        OutputDebugString(QStringLiteral("XXXchecking incomplete download on SD"));
    }
    RemoveLeftoverLists(s, folder, area);
    const QString tracker = folder + QStringLiteral("download.ini");
    if (s.FileExists(tracker, area)) {
        OutputDebugString(QStringLiteral("XXXDownload file exists"));
        const QString temp = TempFolder3Path + QStringLiteral("download.ini");
        const int status = GetFileFromDevice(&s, QStringLiteral("download.ini"), folder, area, QStringLiteral("download.ini"),
                                             TempFolder3Path);
        if (status != 0 && status != 1)
            return; // unread: the clean-up is tried again at the next refresh
        const TIniFile download(temp);
        const QString listTemp = TempFolder3Path + QStringLiteral("curmaps.ini");
        // a list the unit did not answer for is no empty list: its zones' files would go
        if (!ReadListFromMedium(&s, folder + QStringLiteral("curmaps.ini"), listTemp, area)) {
            QFile::remove(temp);
            return; // which files are listed is unknown: tried again at the next refresh
        }
        // If the tracker names a.dat and b.dat and the list holds A.DAT, a.dat belongs to an
        // installed map and stays, while b.dat is deleted.
        const QSet<QString> listed = listedMapFiles(TIniFile(listTemp));
        QFile::remove(listTemp);
        bool complete = true;
        for (const auto &[category, c] : kDownloadCategories) {
            const QStringList names = download.ReadString(QStringLiteral("CurrentMap"), QString::fromLatin1(category), QString())
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString name : names) {
                name = name.trimmed();
                // only plain names: the tracker never reaches outside its category folder
                if (!IsPlainFileName(name) || listed.contains(name.toLower()))
                    continue;
                const QString path = (area == 0 ? DeviceMemoryPath[c] : FolderNames.SDFolder[c]) + name;
                // Three outcomes: Yes leads to the deletion, None means no answer and keeps the
                // tracker, and a file known to be absent needs nothing, so it does not stand in
                // the way of completion.
                const TUnitAnswer there = UnitHasFile(s, path, area);
                if (there == TUnitAnswer::None)
                    complete = false; // the tracker stays for a file that may be there
                if (there != TUnitAnswer::Yes)
                    continue;
                bool deleted = false;
                // A throwing deletion counts like a refused one, so the remaining files still get
                // their turn.
                try {
                    deleted = s.DeleteFile(path, area);
                } catch (const std::exception &) {
                }
                if (!deleted)
                    complete = false;
                if (area < 2)
                    QThread::msleep(3 * TransferPollMs);
            }
        }
        OutputDebugString(QStringLiteral("XXXfinished deleting files"));
        // The tracker goes last: if the connection breaks during the loop, it is still there to
        // name the files that remain. Files already deleted are then found absent and skipped.
        if (complete) {
            OutputDebugString(QStringLiteral("XXXdeleting download.ini"));
            s.DeleteFile(tracker, area);
            OutputDebugString(QStringLiteral("XXXfinished deleting download.ini"));
        }
        QFile::remove(temp);
    }
    OutputDebugString(QStringLiteral("XXXchecking finished"));
}

// A drive letter alone is not enough: the drive must be mapped and its root must open as a folder,
// which tells a drive with a medium from an empty one.
bool TfrmMapDownloader::DiskInDrive(QChar letter)
{
    const winpath::DriveEntry e = winpath::driveEntry(char(letter.toUpper().toLatin1()));
    return e.mapped && QFileInfo(QString::fromStdString(e.root)).isDir();
}

// Takes the first CD drive, from A upwards, that holds a mapinfo.ini; setting MapCDPresent ends
// the loop. Without such a CD the path members keep their earlier values, so MapCDPresent has to
// be asked before they are used.
bool TfrmMapDownloader::checkCDDrives()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".CheckCD"));
    MapCDPresent = false;
    for (char letter = 'A'; letter <= 'Z' && !MapCDPresent; ++letter) {
        if (winpath::driveEntry(letter).kind != "cdrom" || !DiskInDrive(QChar::fromLatin1(letter)))
            continue;
        const QString root = QChar::fromLatin1(letter) + QStringLiteral(":\\");
        // HostPath is applied just for access to the file; ZoneControlFile and MapCDDataFolder
        // keep the drive-letter form.
        if (!QFileInfo(HostPath(root + QStringLiteral("mapinfo.ini"))).isFile())
            continue;
        ZoneControlFile = root + QStringLiteral("mapinfo.ini");
        MapCDDrive = QChar::fromLatin1(letter);
        MapZoneImage->POIs = POICheckBox->isChecked();
        MapZoneImage->Roads = RoadCheckBox->isChecked();
        MapZoneImage->WaterAndParks = WaterCheckBox->isChecked();
        MapZoneImage->Contours = TopoCheckBox->isChecked();
        MapZoneImage->SetControlFile(ZoneControlFile);
        const QString path = TIniFile(HostPath(ZoneControlFile)).ReadString(QStringLiteral("Control"), QStringLiteral("Path"), QString());
        // No separator is added, so Path has to bring its own on both sides: "\Maps\" on drive D
        // gives "D:\Maps\Data\".
        MapCDDataFolder = QChar::fromLatin1(letter) + QLatin1Char(':') + path + QStringLiteral("Data\\");
        MapCDPresent = true;
        ResizeScreen();
    }
    return MapCDPresent;
}

void TfrmMapDownloader::EnableCDSensitiveButtons()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".EnableCDSensitiveButtons"));
    setComponentEnabled(mFindCity, true);
    setComponentEnabled(pFindCity, true);
    MapZoneImage->setVisible(ZoneMapMode);
    // Takes over the four layer check boxes before the map data is loaded again, in the order
    // POIs, roads, water and parks, contours.
    ZoneMapFlags = {POICheckBox->isChecked(), RoadCheckBox->isChecked(), WaterCheckBox->isChecked(), TopoCheckBox->isChecked()};
    LoadMapDataSHPFile();
    FrameCDAreasOnce();
}

void TfrmMapDownloader::DisableCDSensitiveButtons()
{
    TTraceScope trace(kMainWindow + QStringLiteral(".DisableCDSensitiveButtons"));
    setComponentEnabled(mFindCity, false);
    setComponentEnabled(pFindCity, false);
    MapZoneImage->setVisible(false);
    // Only the install choice depends on the CD, so it is dropped here as at the end of
    // RefreshAll; other map actions go on.
    if (MapActionType == 1) {
        ZoneMapMirroring = true;
        MapZoneImage->ClearSelection();
        ZoneMapMirroring = false;
        SetMapActionType(-1);
    }
    LoadMapDataSHPFile();
}

namespace {

// A medium panel's height is its caption's alone, or 103 pixels with the list below it. The
// list takes the difference, so that the panel keeps its own constraints (the handheld
// edition collapses two panels to nothing through them).
void setPanelHeight(QFrame *caption, QListWidget *list, bool open)
{
    // With a caption 25 pixels high the list gets 72. A caption of more than 97 would give a
    // negative height, which the limit below turns into 0.
    const int listHeight = 103 - caption->sizeHint().height() - 6;
    list->setVisible(open);
    list->setFixedHeight(std::max(listHeight, 0));
}

} // namespace

// Open only while the list has rows. The voices' line counts as one, so a unit without maps can
// still show an open panel.
void TfrmMapDownloader::ResizeMainMem_Panel()
{
    setPanelHeight(Panel9, lbMainMemory, lbMainMemory->count() > 0);
    reOnDeviceHelp->update();
}

void TfrmMapDownloader::ResizeSD_Panel()
{
    setPanelHeight(Panel6, lbInternalSD, lbInternalSD->count() > 0);
    reOnDeviceHelp->update();
}

void TfrmMapDownloader::ResizeRM_Panel() { setPanelHeight(Panel5, lbPCRM, lbPCRM->count() > 0); }

// The Show functions open a panel whatever its list holds, unlike the Resize functions, which go
// by the number of rows.
void TfrmMapDownloader::ShowMainMem_Panel() { setPanelHeight(Panel9, lbMainMemory, true); }

void TfrmMapDownloader::ShowSD_Panel() { setPanelHeight(Panel6, lbInternalSD, true); }

void TfrmMapDownloader::ShowRM_Panel() { setPanelHeight(Panel5, lbPCRM, true); }
