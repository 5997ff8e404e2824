// The main window's device maintenance: the device-settings sheet filled from the unit's
// config.ini and sent back, the software update run, and the About box.
#include "ufrmMapDownloader.h"

#include "Commons.h"
#include "uAbout.h"
#include "uAboutText.h"
#include "uBackupCatalog.h"
#include "uBackupOnUnit.h"
#include "uBackupOutcome.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uDeviceSettings.h"
#include "uEventHook.h"
#include "uInstallProgressAction.h"
#include "uLabelButton.h"
#include "uLanguageTransform.h"
#include "uTrace.h"
#include "uLogsAndCaptures.h"
#include "uMapDownload.h"
#include "uSpeechChoice.h"
#include "uSpeechLanguages.h"
#include "uSpeechUnit.h"
#include "uNavRAPIImpl.h"
#include "uRestoreMark.h"
#include "uUnitAnswer.h"
#include "platform.h"
#include "uTempFolder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextEdit>
#include <QLabel>
#include <QProgressBar>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// The window's session once detection made one, else the shared one.
TNavRAPIImpl &unitSession(TNavRAPIImpl *session) { return session ? *session : *TNavRAPIManager::GetInstance(); }

// A language's name as the page lists it.
QString speechLanguageName(int index)
{
    // Entry i is the fallback name for kSpeechLanguages[i], so the two tables must keep the same
    // order. A language added or moved in one alone would pair a section with another language's
    // name.
    static const char *const names[kSpeechLanguageCount] = {"English (UK)", "German", "Italian", "Spanish", "Danish",
                                                            "English (US)", "French", "Dutch",   "Swedish"};
    // The lookup key is "SpeechLanguage" followed by the table's Section. A changed Section
    // therefore also changes which translated caption is looked up here, and the English name is
    // handed over as the text to fall back on.
    return LangText(QStringLiteral("frmMapDownloader"),
                    QStringLiteral("SpeechLanguage") + QLatin1String(kSpeechLanguages[size_t(index)].Section),
                    QStringLiteral("Caption"), QLatin1String(names[index]));
}

// Where another login's update keeps files of the unit, in the words of every message that says it.
QString putBackElsewhereText(const QString &host, const QString &folder)
{
    // The two %s stand for the host first and the folder second; a translated text has to keep
    // that order or the PC and the path change places.
    return FormatTexts(MessageText(QStringLiteral("PutBackElsewhere"),
                                   QStringLiteral("Files of this unit that a software update kept wait on the PC %s in "
                                                  "%s: they go back onto the unit when the program that kept them next "
                                                  "finds it, run by the login that ran the update.")),
                       {host, folder});
}

} // namespace

// Connects the maintenance menu items, labels and lists to their handlers and creates the settings
// page and the capture picture. The form's own controls must exist before it runs: they are looked
// up by object name, and the three lists are used without a null check. It is meant to run once,
// since a second run would connect each handler twice and add a second picture label.
void TfrmMapDownloader::buildDeviceMaintenance()
{
    DeviceSettings = new TDeviceSettingsPage(tsTargetDevSettings);
    DeviceSettings->Arrange(tsStartup, tsDisplay, tsGuidance, tsLogging, tsGPS, tsRoute);
    DeviceSettings->UseTimeZonePicker(tzScrollBar, Panel99);
    connect(bUpdateDeviceSettings, &QPushButton::clicked, this,
            [this] { recovering([this] { bUpdateDeviceSettingsClick(); }); });
    connect(mUpdateSoftwareonDevice, &QAction::triggered, this,
            [this] { recovering([this] { mUpdateSoftwareonDeviceClick(); }); });
    // AboutClick runs outside recovering(): its query of the unit sits in a try block of its own,
    // which puts a placeholder version in the box when the unit fails to answer.
    connect(mAbout, &QAction::triggered, this, [this] { AboutClick(); });
    connect(mChangeLanguages, &QAction::triggered, this, [this] { ShowChngLang(); });
    // The click labels are found by their object names. A label renamed in the form still
    // compiles; findChild then returns null and connect only warns at run time, leaving the label
    // dead.
    connect(findChild<TClickLabel *>(QStringLiteral("lblSelLang")), &TClickLabel::Click, this,
            [this] { recovering([this] { lblSelLangClick(); }); });
    connect(findChild<TClickLabel *>(QStringLiteral("lblSelLangCancel")), &TClickLabel::Click, this,
            [this] { recovering([this] { lblSelLangCancelClick(); }); });
    connect(findChild<TClickLabel *>(QStringLiteral("EraseSpeechFiles")), &TClickLabel::Click, this,
            [this] { recovering([this] { EraseSpeechFilesClick(); }); });
    connect(mGet_NMEA_LogFileFromDevice, &QAction::triggered, this, [this] { recovering([this] { DnldGPS(); }); });
    connect(mBMPFiles, &QAction::triggered, this, [this] { recovering([this] { mBMPFilesClick(); }); });
    connect(mFormatSDcard, &QAction::triggered, this, [this] { ShowPFSDPage(); });
    connect(mSetupDevice, &QAction::triggered, this, [this] { mSetupDeviceClick(); });
    // a page's commands act on a chosen line: they are on exactly while one is chosen
    auto *logs = findChild<QListWidget *>(QStringLiteral("GPSLogList"));
    // A click on the line that is already selected changes no selection, so itemSelectionChanged
    // stays silent for it. This connection covers that case and switches the log buttons on all
    // the same.
    connect(logs, &QListWidget::itemClicked, this, [this] { GPSLogListClick(); });
    // This is also how the buttons go off after a deletion: removeLine clears the selection model,
    // the signal arrives with no selected items, and both labels are greyed.
    connect(logs, &QListWidget::itemSelectionChanged, this,
            [this, logs] { setGPSLogButtonsHighlight(!logs->selectedItems().isEmpty()); });
    auto *languages = findChild<QListWidget *>(QStringLiteral("SoundFileListView"));
    // itemChanged comes from program changes as well as from the user's clicks. ShowChngLang
    // therefore sets off SoundFileListViewClick while it is still filling the list, which is why
    // that handler bounds its loop by the list's present count.
    connect(languages, &QListWidget::itemChanged, this, [this] { recovering([this] { SoundFileListViewClick(); }); });
    // a click on a language's name ticks it too; one on its box the list has ticked already
    auto pressedState = std::make_shared<Qt::CheckState>(Qt::Unchecked);
    // the press on a box never reaches the list's pressed signal: the state is taken before it
    languages->viewport()->installEventFilter(
        new TEventHook(languages->viewport(), [languages, pressedState](QEvent *event) {
            // Other events of the viewport are of no interest here; only the tick as it stood when
            // the button went down is wanted.
            if (event->type() != QEvent::MouseButtonPress) return;
            // The event was sent to the viewport, so its position is already in the coordinates
            // itemAt expects. A press on the empty area below the lines finds no item and leaves
            // the remembered state alone.
            if (QListWidgetItem *item = languages->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
                *pressedState = item->checkState();
        }));
    // Tells a click on the name from a click on the box by comparing the tick now with the tick at
    // the press. Take an unticked line: a click on its box has made it Checked, which differs from
    // the remembered Unchecked, so nothing more is done. A click on its name leaves it Unchecked,
    // equal to the remembered state, so it is toggled here. Without the comparison a click on the
    // box would be undone at once.
    connect(languages, &QListWidget::itemClicked, this, [this, pressedState](QListWidgetItem *item) {
        if (item->checkState() == *pressedState) SoundFileListViewSelectItem(item);
    });
    // Pairs each label's object name with the member function its click runs. Going through one
    // loop gives all five the same recovering() wrapper; a further label needs only a line here.
    const std::pair<const char *, void (TfrmMapDownloader::*)()> clicks[] = {
        {"lblDnldLog", &TfrmMapDownloader::lblDnldLogClick},
        {"lblDelLog", &TfrmMapDownloader::lblDelLogClick},
        {"lblDnldBMP", &TfrmMapDownloader::lblDnldBMPClick},
        {"lblDelBMP", &TfrmMapDownloader::lblDelBMPClick},
        {"lblFormatSD", &TfrmMapDownloader::lblFormatSDClick}};
    // handler = handler: clang 14 (the fuzz build) cannot capture a structured binding itself.
    for (const auto &[name, handler] : clicks)
        connect(findChild<TClickLabel *>(QLatin1String(name)), &TClickLabel::Click, this,
                [this, handler = handler] { recovering([this, handler] { (this->*handler)(); }); });
    // the fetched capture is shown under the list
    auto *captures = findChild<QListWidget *>(QStringLiteral("BMPList"));
    // The label is created here and parented to the list's page, which then owns it. showCapture
    // and mBMPFilesClick look it up under the name Image2 and use it unchecked, so it has to be
    // built before either runs.
    auto *image = new QLabel(captures->parentWidget());
    image->setObjectName(QStringLiteral("Image2"));
    image->setAlignment(Qt::AlignCenter);
    // the picture takes the room the page gives it, never more: it is scaled down to fit
    image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // With the Ignored policy the picture's own size has no say in the layout. This minimum is
    // what keeps a box for it when the page is small.
    image->setMinimumSize(160, 120);
    // The label goes into the layout directly after the list, with a stretch of 1. On a page whose
    // layout is not a box layout the label remains a plain child that no layout places.
    if (auto *layout = qobject_cast<QBoxLayout *>(captures->parentWidget()->layout()))
        layout->insertWidget(layout->indexOf(captures) + 1, image, 1);
    // Follows the selection in both directions, so clearing the list or removing a line also greys
    // the two capture labels.
    connect(captures, &QListWidget::itemSelectionChanged, this,
            [this, captures] { setCaptureButtonsEnabled(!captures->selectedItems().isEmpty()); });
    // a chosen capture is shown at once, before any download
    connect(captures, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list is cleared or has no current line, so the bounds check
        // covers more than a stale list. WorkFolder is tested as well because the preview is
        // written into it. The fetch runs inside recovering() like the other commands that use the
        // unit.
        recovering([this, row] {
            if (row < 0 || row >= CaptureFileList.size() || !WorkFolder) return;
            const TDeviceFileChoice c = CaptureDownload(CaptureFileList[row]);
            // One file name serves every preview. The previous file is removed before the fetch,
            // so a picture found there afterwards belongs to this row.
            const QString preview = WorkFolder->filePath(QStringLiteral("preview.bmp"));
            QFile::remove(preview);
            // Status 0 and status 1 both count as a file fetched, here and in the two download
            // handlers. On another status the preview stays as it was and no message appears,
            // since the user has only chosen a line.
            const int status = GetFileFromDevice(&unitSession(NavRAPIImpl), c.DevicePath, {}, c.Area, preview, {});
            if (status == 0 || status == 1) showCapture(preview);
        });
    });
}

// Puts the picture of a capture file into the label under the list. It serves both the preview and
// the saved download. A file that cannot be read as a picture gives a null pixmap, which empties
// the label.
void TfrmMapDownloader::showCapture(const QString &file)
{
    auto *image = findChild<QLabel *>(QStringLiteral("Image2"));
    QPixmap picture(file);
    // The scale is the smaller of the two ratios, so the proportions stay. A picture of 800 x 480
    // in a box of 320 x 240 has ratios 0.4 and 0.5 and is drawn at 320 x 192. A smaller picture is
    // left at its own size, and a box with no area yet skips the scaling.
    const QSize room = image->size();
    // the whole capture: a picture larger than its box would show only its middle
    if (!picture.isNull() && !room.isEmpty() && (picture.width() > room.width() || picture.height() > room.height()))
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(picture);
    // Lets the label repaint before control goes back to the caller. Other waiting events are
    // handled here too, so a caller must expect handlers to run during this call.
    QApplication::processEvents();
}

namespace {

// The list box and its string list keep the same lines: the selected one goes from both. The
// list keeps no choice afterwards: a second click on Delete must not take the next file.
void removeLine(QListWidget *list, QStringList &lines, int row)
{
    // The string list is bounds-checked because removeAt needs a valid index.
    if (row >= 0 && row < lines.size()) lines.removeAt(row);
    // takeItem hands the item over to the caller, so it has to be deleted here. For a row outside
    // the list it returns null, and deleting null does nothing.
    delete list->takeItem(row);
    // Clears the current line along with the selection. The handlers take their file from
    // currentRow(), so dropping the selection alone would still leave them a row to act on.
    list->selectionModel()->clear();
}

} // namespace

void TfrmMapDownloader::mSetupDeviceClick()
{
    revealSidePanel();
    PageControl2->setCurrentWidget(tsOnDevice);
    PageControl7->setCurrentWidget(tsTargetDevSettings);
}

// Reads one kind of data from the unit into the window. Kind 1 refreshes the settings sheet and
// the speech languages and returns early; kind 0 lists the GPS logs; any other value lists the
// screen captures. The two file kinds fill both the string list and the list box, because the
// commands later use the box's row as an index into the string list.
void TfrmMapDownloader::GetFiles(int kind, TNavRAPIImpl *session)
{
    TraceMethod(QStringLiteral("BEGIN %1").arg(kind), QStringLiteral("GetFiles"));
    if (kind == 1) {
        RefreshDeviceMaintenance(session);
        return;
    }
    const uint8_t type = GetProductType();
    auto *status = findChild<QLabel *>(QStringLiteral("lblDirListStatus"));
    // Shown before the unit is asked, as the listing may take a while. The text is replaced at the
    // end of the function, whether or not files were found.
    status->setText(MessageText(QStringLiteral("RetrievingFileList"), QStringLiteral("Retrieving File Listing...")));
    // the items stay hidden until the unit has a file for them
    const auto offer = [](std::initializer_list<QAction *> items, bool on) {
        // An entry may be null, as mNMEA_LogFiles is where that sub-menu does not exist; such
        // entries are passed over.
        for (QAction *item : items)
            if (item) {
                item->setVisible(on);
                setComponentEnabled(item, on);
            }
    };
    if (kind == 0) {
        // The refilled list has no chosen line, so the log commands go off before the old lines
        // disappear.
        setGPSLogButtonsHighlight(false);
        // The product type goes into the listing, as it does into LogDownload and LogDeletion
        // later. All three have to be given the same type for a listed name to lead back to its
        // file.
        GPSLogFileList = ListGPSLogs(session, type);
        auto *list = findChild<QListWidget *>(QStringLiteral("GPSLogList"));
        list->clear();
        list->addItems(GPSLogFileList);
        const bool any = !GPSLogFileList.isEmpty();
        // where the sub-menu stands its item goes with it; the partner's unit has the item alone
        offer({mNMEA_LogFiles.data(), mGet_NMEA_LogFileFromDevice}, any);
    } else {
        CaptureFileList = ListCaptures(session);
        auto *list = findChild<QListWidget *>(QStringLiteral("BMPList"));
        list->clear();
        list->addItems(CaptureFileList);
        offer({mBMPFiles}, !CaptureFileList.isEmpty());
    }
    status->setText(MessageText(QStringLiteral("FileListRetrieved"), QStringLiteral("Successfully Retrieved File Listing")));
}

// Opens the log page with the names from the last GetFiles(0); the unit is not asked again.
// Refilling the box drops any earlier choice, so the page opens with its commands greyed.
void TfrmMapDownloader::DnldGPS()
{
    auto *list = findChild<QListWidget *>(QStringLiteral("GPSLogList"));
    list->clear();
    list->addItems(GPSLogFileList);
    setGPSLogButtonsHighlight(false);
    ShowDLGPSPage();
}

// Drawing and behaviour are set together: SetHighlight is for the look and setEnabled decides
// whether the label takes clicks. Setting one alone would leave a label that looks ready and does
// nothing, or the reverse.
void TfrmMapDownloader::setGPSLogButtonsHighlight(bool on)
{
    for (const char *name : {"lblDelLog", "lblDnldLog"}) {
        auto *label = findChild<TClickLabel *>(QLatin1String(name));
        TLabelButton::SetHighlight(nullptr, label, on);
        label->setEnabled(on);
    }
}

void TfrmMapDownloader::setCaptureButtonsEnabled(bool on)
{
    // greyed as on the log page: switched off but drawn as ready, they invited a click
    for (const char *name : {"lblDelBMP", "lblDnldBMP"}) {
        auto *label = findChild<TClickLabel *>(QLatin1String(name));
        TLabelButton::SetHighlight(nullptr, label, on);
        label->setEnabled(on);
    }
}

// Asks the user, deletes one file on the unit and reports how it went. The result is true only
// when the unit confirmed the deletion; a refusal by the user, a failed deletion and an exception
// all give false. The callers take the line off their list on true alone. The name in shown is for
// the messages, while the path and area in c decide which file goes.
bool TfrmMapDownloader::deleteUnitFile(const TDeviceFileChoice &c, const QString &shown)
{
    // nothing brings a deleted log or capture back: asked first, as the other deletions are
    if (!ShowMessageBox(FormatText(MessageText(QStringLiteral("UnitFileDeleteAsk"),
                                               QStringLiteral("Delete %s from the unit? It cannot be brought back.")),
                                   shown),
                        QMessageBox::Yes | QMessageBox::No))
        return false;
    // Starts as false so that an exception from DeleteFile, swallowed below, ends in the same
    // message as a deletion the unit refused.
    bool deleted = false;
    try {
        deleted = unitSession(NavRAPIImpl).DeleteFile(c.DevicePath, c.Area);
    } catch (const std::exception &) {
    }
    // a file the unit kept stays listed: taken off the list, it looked deleted
    if (deleted)
        ShowDoneMessage(FormatText(MessageText(QStringLiteral("UnitFileDeleted"), QStringLiteral("%s is deleted from the unit.")), shown));
    else
        ShowMessageBox(FormatText(MessageText(QStringLiteral("UnitFileNotDeleted"),
                                              QStringLiteral("%s could not be deleted: the unit did not answer. It is still on the unit.")),
                                  shown),
                       QMessageBox::Ok);
    return deleted;
}

// The general message for a failed fetch. The callers reach it after canSave has passed a second
// time, so a folder that cannot be written or a full disk has already been ruled out as the reason
// to name.
void TfrmMapDownloader::reportNotFetched(const QString &shown, const QString &target)
{
    ShowMessageBox(FormatText(MessageText(QStringLiteral("UnitFileNotFetched"),
                                          QStringLiteral("%s could not be fetched from the unit: nothing was saved.")),
                              shown) +
                       KeptNote(target),
                   QMessageBox::Ok);
}

// Checks the target before and again after a failed fetch, and shows the reason itself, so a
// caller that gets false just stops. The folder is checked first, and the room only if the folder
// passed, so at most one message appears per call.
bool TfrmMapDownloader::canSave(const TDeviceFileChoice &c, const QString &target, const QString &shown)
{
    // asked again after a failed fetch: the disk may have filled, or the folder been protected,
    // while it was written
    QString refused = FolderNotWritable(target, shown);
    if (refused.isEmpty()) refused = NoRoomToSave(&unitSession(NavRAPIImpl), c, target, shown);
    if (!refused.isEmpty()) ShowMessageBox(refused + KeptNote(target), QMessageBox::Ok);
    return refused.isEmpty();
}

void TfrmMapDownloader::GPSLogListClick() { setGPSLogButtonsHighlight(true); }

// Opens the capture page with the names of the last listing, without asking the unit again.
void TfrmMapDownloader::mBMPFilesClick()
{
    auto *list = findChild<QListWidget *>(QStringLiteral("BMPList"));
    list->clear();
    list->addItems(CaptureFileList);
    setCaptureButtonsEnabled(false);
    // The picture of an earlier choice would otherwise stand beside a list in which nothing is
    // chosen.
    findChild<QLabel *>(QStringLiteral("Image2"))->clear();
    ShowDLBMPPage();
}

// Saves the chosen GPS log on the PC: the row gives the name, the name and product type give the
// unit's path and a proposed file name, the user picks the target, and the target is checked
// before the transfer begins.
void TfrmMapDownloader::lblDnldLogClick()
{
    const int row = findChild<QListWidget *>(QStringLiteral("GPSLogList"))->currentRow();
    // currentRow() is -1 when no line is current. The same row is valid for GPSLogFileList because
    // the box is filled from it and removeLine shortens both together.
    if (row < 0 || row >= GPSLogFileList.size()) return;
    const TDeviceFileChoice c = LogDownload(GPSLogFileList[row], GetProductType());
    const QString target = AskSaveFileName(c.Proposal, QStringLiteral("GPS"));
    // An empty name means that no target was chosen, so nothing is said. When canSave refuses, it
    // has already told the user why.
    if (target.isEmpty() || !canSave(c, target, GPSLogFileList[row])) return;
    const int status = GetFileFromDevice(&unitSession(NavRAPIImpl), c.DevicePath, {}, c.Area, target, {});
    // On failure the target is checked again. If that check now finds a reason, canSave has shown
    // it and the general message is skipped; otherwise reportNotFetched speaks. The user thus gets
    // one explanation, not two.
    if (status == 0 || status == 1)
        ShowDoneMessage(FormatText(MessageText(QStringLiteral("LogSaved"), QStringLiteral("The GPS log is saved as %s.")),
                                   QDir::toNativeSeparators(target)));
    else if (canSave(c, target, GPSLogFileList[row])) reportNotFetched(GPSLogFileList[row], target);
}

// Deletes the chosen log from the unit and then from the list. The line goes only after the unit
// confirmed, so the list keeps showing a file that may still be there.
void TfrmMapDownloader::lblDelLogClick()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblDelLogClick"));
    auto *list = findChild<QListWidget *>(QStringLiteral("GPSLogList"));
    const int row = list->currentRow();
    if (row < 0 || row >= GPSLogFileList.size()) return;
    // The file to delete is worked out by LogDeletion, not by the LogDownload used for saving; a
    // change to the paths for one kind of command has to be checked for the other.
    const TDeviceFileChoice c = LogDeletion(GPSLogFileList[row], GetProductType());
    if (deleteUnitFile(c, GPSLogFileList[row]))
        removeLine(list, GPSLogFileList, row);
}

// Saves the chosen capture, in the same steps as lblDnldLogClick, and on success also shows the
// saved file under the list.
void TfrmMapDownloader::lblDnldBMPClick()
{
    TTraceScope trace(QStringLiteral("lblDnldBMPClick"));
    const int row = findChild<QListWidget *>(QStringLiteral("BMPList"))->currentRow();
    if (row < 0 || row >= CaptureFileList.size()) return;
    const TDeviceFileChoice c = CaptureDownload(CaptureFileList[row]);
    const QString target = AskSaveFileName(c.Proposal, QStringLiteral("BMP"));
    if (target.isEmpty() || !canSave(c, target, CaptureFileList[row])) return;
    const int status = GetFileFromDevice(&unitSession(NavRAPIImpl), c.DevicePath, {}, c.Area, target, {});
    if (status == 0 || status == 1) {
        // The picture is put up before the message opens, so it can be seen behind it. It is read
        // from the saved file, not from the preview.
        showCapture(target);
        ShowDoneMessage(FormatText(
            MessageText(QStringLiteral("CaptureSaved"), QStringLiteral("The screen capture is saved as %s.")),
            QDir::toNativeSeparators(target)));
    } else if (canSave(c, target, CaptureFileList[row])) {
        reportNotFetched(CaptureFileList[row], target);
    }
}

// The counterpart of lblDelLogClick for captures. The product type plays no part in the choice of
// the file here.
void TfrmMapDownloader::lblDelBMPClick()
{
    TTraceScope trace(QStringLiteral("lblDelBMPClick"));
    auto *list = findChild<QListWidget *>(QStringLiteral("BMPList"));
    const int row = list->currentRow();
    if (row < 0 || row >= CaptureFileList.size()) return;
    const TDeviceFileChoice c = CaptureDeletion(CaptureFileList[row]);
    if (deleteUnitFile(c, CaptureFileList[row]))
        removeLine(list, CaptureFileList, row);
}

// Erases the unit's card and reads everything afresh. When the erasing call reports false, the
// user is asked to reset the unit by hand; the refresh follows in both cases, since the maps
// listed before no longer tell what the card holds.
void TfrmMapDownloader::lblFormatSDClick()
{
    timConnected->stop();
    // Override cursors form a stack, so each one set needs exactly one restore. The normal path
    // and the catch block below each do it once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!EraseDeviceCard(&unitSession(NavRAPIImpl))) {
        QString text;
        GetTranslatedString(QStringLiteral("frmResetUnit"), QStringLiteral("lblSuccessMessage"),
                            QStringLiteral("Caption"), QStringLiteral("Please reset your unit now, then press OK."),
                            text);
        ShowMessageBox(text, QMessageBox::Ok);
    }
    // A refresh that throws must not leave the wait cursor up and the connection check off. Both
    // are put right and the exception goes on to the recovering() that wraps the click.
    try {
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
        HidePageControl();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        timConnected->start();
        throw;
    }
    QApplication::restoreOverrideCursor();
    timConnected->start();
}

// Brings the window in line with the unit: the settings sheet, the state of each speech language,
// and the list of voices. The order counts. Leftovers and languages the user took off are removed
// before the languages are read, so the states describe the unit after the cleaning. None of that
// removal happens while a language update runs.
void TfrmMapDownloader::RefreshDeviceMaintenance(TNavRAPIImpl *session)
{
    GetWyvConfigFile(session);
    // a language is there when all its files are whole on the unit; the voices are listed for
    // the not-enough-space page
    // a cut update's temporary files serve nothing; while an update runs they are its own
    // the choice of an Update cut short tells a language it took off from one still arriving
    QString choiceUnit;
    TLanguageChoice pending{};
    // The tests stand in this order on purpose. The unit's key for the choice is worked out only
    // when no update runs and some choice is saved at all, so the usual case costs no extra query.
    // choiceUnit is filled inside the last call and is meaningful only when hasChoice is true,
    // which is how the lines below use it.
    const bool hasChoice = !SpeechUpdateRunning && AnySpeechChoice(settingsFile()) &&
                           ReadSpeechChoice(settingsFile(), choiceUnit = SpeechChoiceUnit(*session), pending);
    if (!SpeechUpdateRunning) RemoveSpeechLeftovers(session, languageSources());
    // hasChoice implies that no update is running, so this cannot take away files that an update
    // is just copying.
    if (hasChoice) RemoveLanguagesTakenOff(session, languageSources(), pending);
    const TUnitLanguages languages = ReadUnitLanguages(session, languageSources());
    if (hasChoice && SpeechChoiceReached(languages.States, pending, languageSources().SoundFilesIni))
        WriteSpeechChoice(settingsFile(), choiceUnit, nullptr); // done: nothing more is the choice's to remove
    SpeechBytesOnUnit = languages.InstalledBytes;
    SpeechTextFiles = languages.TextFiles;
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        // A language is marked present or unfinished, not both; one in another state has both
        // marks false. ShowChngLang ticks it in either case and adds "not finished" when it is not
        // present.
        SpeechLanguagePresent[size_t(i)] = languages.States[size_t(i)] == TLanguageState::Installed;
        SpeechLanguageUnfinished[size_t(i)] = languages.States[size_t(i)] == TLanguageState::Unfinished;
    }
    // SpeechFileList holds the names as shown and SpeechFileSizes the file names with their sizes.
    // Both are filled in the same loop, so row i of the voice list is entry i of each; sorting or
    // filtering one alone would make the erase command delete the wrong voice.
    SpeechFileList.clear();
    SpeechFileSizes.clear();
    QString sounds = FolderNames.NANDFolder[mcSounds];
    // The listing is given the folder without its final backslash. EraseSpeechFilesClick does the
    // opposite and adds one, as it joins the folder to a file name.
    if (sounds.endsWith(QLatin1Char('\\'))) sounds.chop(1);
    if (!sounds.isEmpty()) {
        const TIniFile names(ProgramFolder + DeviceBinFolder + QStringLiteral("/SpeechFiles.ini"));
        for (const TFileListItem &f : session->GetFileList(areaFolder(session, 0, sounds), QStringLiteral("*.DAT"), 0)) {
            // A voice with no entry in SpeechFiles.ini is shown under its file name, which is
            // passed as the default.
            SpeechFileList << names.ReadString(QStringLiteral("SpeechText"), f.Name, f.Name);
            // Going through uint32_t before widening keeps a size with its top bit set positive:
            // 0x80000000 is counted as 2147483648, not as a negative number that would shrink the
            // total.
            SpeechFileSizes.emplace_back(f.Name, qint64(uint32_t(f.Size)));
        }
    }
    // the not-enough-space page keeps every voice until the user unticks one
    auto *list = findChild<QListWidget *>(QStringLiteral("WyvSpeechFiles"));
    list->setToolTip(
        MessageText(QStringLiteral("UntickVoicesHint"), QStringLiteral("Untick the voices to remove from the unit")));
    list->clear();
    for (const QString &name : SpeechFileList) {
        // Constructing the item with the list as parent appends it and gives it to the list, so it
        // is not deleted here and the next clear() takes it away.
        auto *item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
}

// Adds up the sizes of the voices still ticked, that is, the ones to be kept. With voices of 5, 7
// and 3 MB and the second one unticked it returns 8 MB. The loop stops at the shorter of the list
// box and the size table.
qint64 TfrmMapDownloader::getLoadedSoundFileSize() const
{
    const auto *list = findChild<QListWidget *>(QStringLiteral("WyvSpeechFiles"));
    qint64 total = 0;
    for (int i = 0; i < list->count() && size_t(i) < SpeechFileSizes.size(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            total += SpeechFileSizes[size_t(i)].second;
    return total;
}

// Removes the unticked voices from the unit. The ticked ones decide the new language list, which
// is written before any voice is deleted. Afterwards the window is refreshed, and only then is a
// failure reported, so the message stands over an up-to-date page.
void TfrmMapDownloader::EraseSpeechFilesClick()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.EraseSpeechFilesClick"));
    auto *list = findChild<QListWidget *>(QStringLiteral("WyvSpeechFiles"));
    // Rows and size entries are used in pairs below, so the shorter of the two sets the limit.
    const int count = std::min(list->count(), int(SpeechFileSizes.size()));
    if (count == 0) {
        HideMessageAndRefresh();
        return;
    }
    // the unit keeps one voice at least: the last female one, else the first
    bool anyKept = false;
    for (int i = 0; i < count; ++i)
        anyKept = anyKept || list->item(i)->checkState() == Qt::Checked;
    if (!anyKept) {
        // Starts at the first voice, and each match moves it on, so the last one wins. For the
        // files A, BFEM, CFEM and D it ends at 2, which is CFEM; with no match it stays 0. The
        // name is upper-cased first, so the case on the unit does not matter.
        int keep = 0;
        for (int i = 0; i < count; ++i)
            if (SpeechFileSizes[size_t(i)].first.toUpper().contains(QLatin1String("FEM")))
                keep = i;
        // Ticking the line is enough to save the voice: the loop below reads the tick again and
        // sorts it among the kept ones.
        list->item(keep)->setCheckState(Qt::Checked);
    }
    QString sounds = FolderNames.NANDFolder[mcSounds];
    if (!sounds.endsWith(QLatin1Char('\\'))) sounds += QLatin1Char('\\');
    // The list starts empty and is built from the kept voices alone. It is not merged with the
    // list on the unit, so a language whose voices all go is no longer named.
    QString listText;
    QStringList doomed;
    for (int i = 0; i < count; ++i) {
        const QString &name = SpeechFileSizes[size_t(i)].first;
        if (list->item(i)->checkState() == Qt::Checked) {
            // a kept voice lists its language only when the language's text is on the unit too
            const int language = VoiceLanguage(name);
            // A negative index is a voice that belongs to none of the known languages: it stays on
            // the unit but adds no line to the list. Where the name of the language's text file
            // was read from the unit, that name is listed; otherwise the language's index supplies
            // the entry.
            if (language >= 0 && SpeechLanguagePresent[size_t(language)])
                listText = SpeechTextFiles[size_t(language)].isEmpty()
                               ? AddToStringsINI(listText, language)
                               : AddNameToStringsINI(listText, SpeechTextFiles[size_t(language)]);
        } else {
            doomed << sounds + name;
        }
    }
    bool listed = false;
    QStringList failed;
    {
        // The block with its small guard object ends before the messages, so the wait cursor is
        // gone when they open. The guard also restores the cursor when the refresh below throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TEnd {
            ~TEnd() { QApplication::restoreOverrideCursor(); }
        } end;
        TNavRAPIImpl &session = unitSession(NavRAPIImpl);
        // the list goes first: a unit whose list names a removed voice would speak none
        listed = CopyStringsINI(&session, languageSources(), listText);
        // When the list could not be written the loop runs over an empty list, so no voice is
        // deleted while the old list may still name it.
        for (const QString &file : listed ? doomed : QStringList()) {
            // Each file has its own try block, so one that fails is noted and the others are still
            // attempted.
            try {
                // a voice the unit did not answer for may be there still: said as not removed
                const TUnitAnswer there = UnitHasFile(session, file, 0);
                // There are three answers to tell apart. No means the voice is gone already and
                // counts as done; Yes leads to the deletion, whose refusal is a failure; None, no
                // answer, is a failure without an attempt.
                if (there == TUnitAnswer::None || (there == TUnitAnswer::Yes && !session.DeleteFile(file, 0)))
                    failed << file;
            } catch (const std::exception &) {
                failed << file;
            }
        }
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
    }
    HideMessageAndRefresh();
    // The two messages exclude each other: with the list not written no deletion was tried, so
    // failed is empty.
    if (!listed)
        ShowMessageBox(
            MessageText(QStringLiteral("VoiceListNotWritten"),
                        QStringLiteral("The unit's language list could not be written; no voice was removed.")),
            QMessageBox::Ok);
    else if (!failed.isEmpty())
        ShowMessageBox(MessageText(QStringLiteral("VoicesNotRemoved"),
                                   QStringLiteral("Some voices could not be removed from the unit: %1."))
                           .arg(failed.join(QStringLiteral(", "))),
                       QMessageBox::Ok);
}

// Toggles the line's tick. The change itself raises itemChanged, and that is what brings the size
// label up to date, so no call for it is needed here.
void TfrmMapDownloader::SoundFileListViewSelectItem(QListWidgetItem *item)
{
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Shows how much room the ticked languages take. It gathers the files of each ticked language,
// adds up their sizes and writes the megabytes into the caption.
void TfrmMapDownloader::SoundFileListViewClick()
{
    const auto *list = findChild<QListWidget *>(QStringLiteral("SoundFileListView"));
    const TLanguageSources sources = languageSources();
    QList<TLanguageFile> files;
    // The list may be shorter than the table of languages, because this also runs while
    // ShowChngLang adds lines one at a time.
    for (int i = 0; i < kSpeechLanguageCount && i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            files += GetLangFileStrings(sources.SoundFilesIni, i);
    const int megabytes = SpeechMegabytes(GetTotalSoundFileSize(sources, files));
    // The caption carries %d as a mark, and the number is put in by plain text replacement. With
    // 12 megabytes the default text becomes "xSpeech File Size = 12 Mb"; a translation without the
    // mark is shown unchanged, without a number.
    const QString caption = TLanguageTransformManager::TransformManager().TransformSingleString(
        QStringLiteral("frmMapDownloader"), QStringLiteral("pnlSpeechSize"), QStringLiteral("Caption"),
        QStringLiteral("xSpeech File Size = %d Mb"));
    // the library's text is data, never a format of its own
    findChild<QLabel *>(QStringLiteral("pnlSpeechSize"))
        ->setText(QString(caption).replace(QLatin1String("%d"), QString::number(megabytes)));
}

// Gathers the folders the speech functions work with. It is built anew at each call because
// ProgramFolder, DeviceBinFolder and DeviceModel are members that may differ once another unit is
// connected.
TLanguageSources TfrmMapDownloader::languageSources() const
{
    TLanguageSources sources;
    // The parts are joined without a separator, so ProgramFolder has to end with one already.
    sources.BinFolder = ProgramFolder + DeviceBinFolder;
    sources.SoundFilesIni = sources.BinFolder + QStringLiteral("/SoundFiles.ini");
    // The model is part of the folder's name: a DeviceModel of "100" would give "Wyv100Bin" below
    // the program's folder.
    sources.ModelFolder = ProgramFolder + QStringLiteral("Wyv") + DeviceModel + QStringLiteral("Bin");
    QString temp;
    TTempFolder::GetTempFolderPath(temp);
    sources.TempFolder = temp;
    return sources;
}

// Fills the language page and opens it. The ticks come from the saved choice of an update not yet
// finished, if there is one for this unit, and otherwise from what the last
// RefreshDeviceMaintenance found.
void TfrmMapDownloader::ShowChngLang()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.ShowChngLang"));
    findChild<QWidget *>(QStringLiteral("lblSelLangCancel"))->setEnabled(true);
    auto *progress = findChild<QProgressBar *>(QStringLiteral("LanguageProgress"));
    progress->hide();
    auto *list = findChild<QListWidget *>(QStringLiteral("SoundFileListView"));
    list->clear();
    // the choice of an Update not finished yet stands until the unit has it, across new starts
    TLanguageChoice chosen{};
    if (!ReadSpeechChoice(settingsFile(), SpeechChoiceUnit(unitSession(NavRAPIImpl)), chosen))
        for (int i = 0; i < kSpeechLanguageCount; ++i) // an unfinished language stays chosen: Update finishes it
            chosen[size_t(i)] = SpeechLanguagePresent[size_t(i)] || SpeechLanguageUnfinished[size_t(i)];
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        // A ticked language that is not whole on the unit is named "not finished". That covers one
        // whose files are there in part as well as one from the saved choice that never arrived.
        const bool unfinished = chosen[size_t(i)] && !SpeechLanguagePresent[size_t(i)];
        auto *item = new QListWidgetItem(
            unfinished ? FormatText(MessageText(QStringLiteral("LanguageUnfinished"), QStringLiteral("%s (not finished)")),
                                    speechLanguageName(i))
                       : speechLanguageName(i),
            list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(chosen[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    SoundFileListViewClick();
    ShowSLPage();
}

// One label with two meanings. During an update it only raises a flag, which the copy asks for
// through its callback, and the page stays until the update ends by itself. At other times it
// closes the page.
void TfrmMapDownloader::lblSelLangCancelClick()
{
    if (SpeechUpdateRunning) SpeechUpdateCancelled = true;
    else HideMessageAndRefresh();
}

// Carries out the language update from the ticks on the page. The choice is saved first, then the
// copy runs with progress and Cancel active, then the saved choice is settled by the outcome and
// the user is told. The window is refreshed after every outcome, because even an update that
// stopped early may have changed the unit.
void TfrmMapDownloader::lblSelLangClick()
{
    // The progress callback processes events, so a second click can arrive while the copy runs. It
    // must not start another update inside the first.
    if (SpeechUpdateRunning) return;
    auto *list = findChild<QListWidget *>(QStringLiteral("SoundFileListView"));
    auto *progress = findChild<QProgressBar *>(QStringLiteral("LanguageProgress"));
    TLanguageChoice chosen{};
    for (int i = 0; i < kSpeechLanguageCount && i < list->count(); ++i)
        chosen[size_t(i)] = list->item(i)->checkState() == Qt::Checked;
    const TLanguageSources sources = languageSources();
    TNavRAPIImpl &session = unitSession(NavRAPIImpl);
    // the unit's name for the message when it goes away halfway
    QString unitName;
    // The name only serves the messages, so a unit that fails to give it does not stop the update.
    // The name then stays empty and the messages say "Wyv" in its place.
    try {
        unitName = session.GetDeviceInformation().DeviceName;
    } catch (const std::exception &) {
    }
    // kept before anything changes: a cut, or the program ended meanwhile, leaves the choice
    const QString choiceUnit = SpeechChoiceUnit(session);
    // Kept so that it can be put back. When the update ends before changing anything, the earlier
    // unfinished choice, or the absence of one, has to stand again as if Update had not been
    // pressed.
    TLanguageChoice previous{};
    const bool hadChoice = ReadSpeechChoice(settingsFile(), choiceUnit, previous);
    // Only languages that are whole on the unit are marked here. The others, unfinished ones
    // included, stay at the state's initial value.
    TLanguageStates states{};
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (SpeechLanguagePresent[size_t(i)]) states[size_t(i)] = TLanguageState::Installed;
    const TLanguageChoice aim = ChosenOrKept(states, chosen);
    // What is saved is the aim worked out from the ticks and the installed languages, while the
    // copy below gets the plain ticks. Done forgets the saved choice, and the three endings that
    // changed nothing put the previous one back. After the other endings it stays: the next
    // RefreshDeviceMaintenance clears up by it, and ShowChngLang ticks its lines by it.
    WriteSpeechChoice(settingsFile(), choiceUnit, &aim);
    timConnected->stop();
    progress->setValue(0);
    progress->show();
    // Cancel stays ready: it stops the copy after the file in hand
    SpeechUpdateRunning = true;
    // Reset for each run; a Cancel left over from an earlier one would stop this update at its
    // first check.
    SpeechUpdateCancelled = false;
    // The update runs in a lambda called on the spot so that its guards end with it. The busy
    // cursor is gone and SpeechUpdateRunning is false before the first message opens, and also
    // when the update throws.
    const TLanguageUpdateResult r = [&] {
        const TBusyCursor busy;
        struct TEnd {
            bool &running;
            ~TEnd() { running = false; }
        } end{SpeechUpdateRunning};
        return UpdateSpeechLanguages(
            &session, sources, chosen,
            [progress](int percent) {
                // Processing events here does two jobs: it redraws the bar, and it delivers a
                // click on Cancel, which sets the flag that the last callback returns.
                progress->setValue(percent);
                QApplication::processEvents();
            },
            [this] { return SpeechUpdateCancelled; });
    }();
    HidePageControl();
    // files of languages taken off that the unit did not answer for go at its next look, by the choice
    if (r.Result == TLanguageUpdate::Done)
        WriteSpeechChoice(settingsFile(), choiceUnit, nullptr);
    else if (r.Result == TLanguageUpdate::TooLarge || r.Result == TLanguageUpdate::NoLanguageLeft ||
             r.Result == TLanguageUpdate::Unread)
        WriteSpeechChoice(settingsFile(), choiceUnit, hadChoice ? &previous : nullptr); // nothing was changed
    const auto names = [](const QList<int> &languages) {
        QStringList n;
        for (int i : languages) n << speechLanguageName(i);
        return n.join(QStringLiteral(", "));
    };
    // what went to make room is said with every ending that is not the whole update
    const QString removed =
        r.Removed.isEmpty() ? QString()
                            : QLatin1Char(' ') + FormatText(MessageText(QStringLiteral("LanguagesRemovedForRoom"),
                                                                        QStringLiteral("Removed to make room: %s.")),
                                                            names(r.Removed));
    // The text in removed begins with a blank, or is empty when no language had to go, so each
    // case can append it without a test of its own.
    switch (r.Result) {
    case TLanguageUpdate::TooLarge:
        ShowMessageBox(MessageText(QStringLiteral("SoundFilesTooLarge"),
                                   QStringLiteral("Sound Files are too large to fit on Wyv")),
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::NoLanguageLeft:
        ShowMessageBox(MessageText(QStringLiteral("LanguagesNeedTheLastOne"),
                                   QStringLiteral("The chosen languages fit on the unit only in the room of the last "
                                                  "language it has, and it would be left without one. Nothing was "
                                                  "changed; choose fewer languages or make room on the unit.")),
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::Unread:
        ShowMessageBox(FormatText(MessageText(QStringLiteral("LanguagesUnread"),
                                              QStringLiteral("The unit %s did not answer while its languages were "
                                                             "read. Nothing was changed; choose Update again once it "
                                                             "answers.")),
                                  unitName.isEmpty() ? QStringLiteral("Wyv") : unitName),
                       QMessageBox::Ok);
        break;
    // This ending needs no mention of room made: the chosen languages arrived. The saved choice is
    // left standing, and by it the remaining files are removed when the unit is next read.
    case TLanguageUpdate::NotRemoved:
        ShowMessageBox(MessageText(QStringLiteral("LanguageFilesNotRemoved"),
                                   QStringLiteral("The chosen languages are on the unit, but it did not answer while "
                                                  "these files of the others were removed: %1. They are removed once "
                                                  "it answers again."))
                           .arg(r.NotRemoved.join(QStringLiteral(", "))),
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::UnitLost:
        // The inner FormatText fills the first %s with the unit's name and the outer one the
        // second with the unfinished languages, so a translation has to keep that order. Whether
        // the unit answers again is asked while the message is put together, not taken from the
        // update's result.
        ShowMessageBox(FormatText(FormatText(MessageText(QStringLiteral("LanguageUpdateUnitLost"),
                                                         QStringLiteral("The unit %s did not answer for a while during "
                                                                        "the language update. Not finished: %s. Choose "
                                                                        "Update to finish them once it answers.")),
                                             unitName.isEmpty() ? QStringLiteral("Wyv") : unitName),
                                  names(r.Unfinished)) +
                           QLatin1Char(' ') + AnswersNowText(unitName, !UnitGone(&session, 0)) + removed,
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::Cancelled:
        // There are two texts because "keeps the languages it had" holds only when nothing was
        // removed to make room. With removals the shorter text is used and the removed languages
        // are named after it.
        ShowMessageBox(FormatText(r.Removed.isEmpty()
                                      ? MessageText(QStringLiteral("LanguageUpdateCancelled"),
                                                    QStringLiteral("The language update was cancelled. Not finished: "
                                                                   "%s. The unit keeps the languages it had; Update "
                                                                   "finishes the others."))
                                      : MessageText(QStringLiteral("LanguageUpdateCancelledRoom"),
                                                    QStringLiteral("The language update was cancelled. Not finished: "
                                                                   "%s. Update finishes them.")),
                                  names(r.Unfinished)) +
                           removed,
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::CopyFailed:
        // The same distinction as for a cancelled update: the promise that the old languages are
        // still there is made only when r.Removed is empty.
        ShowMessageBox((r.Removed.isEmpty()
                            ? MessageText(QStringLiteral("LanguageFilesNotCopied"),
                                          QStringLiteral("Some language files could not be copied to the unit: %1. "
                                                         "The unit keeps the languages it had."))
                            : MessageText(QStringLiteral("LanguageFilesNotCopiedRoom"),
                                          QStringLiteral("Some language files could not be copied to the unit: %1.")))
                               .arg(r.Failed.join(QStringLiteral(", "))) +
                           removed,
                       QMessageBox::Ok);
        break;
    case TLanguageUpdate::ListFailed:
        ShowMessageBox(
            MessageText(QStringLiteral("LanguageListNotWritten"),
                        QStringLiteral("The unit's language list could not be written; it keeps its old list.")) +
                removed,
            QMessageBox::Ok);
        break;
    case TLanguageUpdate::Done:
        ShowDoneMessage(MessageText(QStringLiteral("LanguagesUpdated"),
                                    QStringLiteral("The unit's speech languages are updated.")));
        break;
    }
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
    // The connection check starts again last, after the message is closed and the window
    // refreshed, so it does not query the unit in between.
    timConnected->start();
}

// The PC's copy of the unit's settings file. Reading and sending both go through this path, so
// what is sent starts from what was fetched. UserFolder must end with a separator.
QString TfrmMapDownloader::WyvUserSettingsPath() const
{
    return UserFolder + QStringLiteral("Wyv_User_Settings.ini");
}

// Fetches the unit's settings into the PC's copy and fills the sheets from it. The :: is needed:
// without it the name would mean this member function and not the free function that does the
// transfer.
void TfrmMapDownloader::GetWyvConfigFile(TNavRAPIImpl *session)
{
    // only the unit's own settings are shown: "Update Device Settings" sends what the sheets show
    const bool fetched = ::GetWyvConfigFile(session, WyvUserSettingsPath());
    // The time zone list has to be filled before its texts are gathered, as the settings are read
    // against these lines to find the unit's zone.
    InitTimeZoneList();
    QStringList lines;
    for (int i = 0; i < TimeZoneList->count(); ++i) lines << TimeZoneList->item(i)->text();
    // A failed fetch skips the reading, so a copy left on the PC by an earlier connection is not
    // shown as this unit's settings.
    const bool shown = fetched && ReadWyvUsersettings(*DeviceSettings, WyvUserSettingsPath(), lines);
    if (shown && DeviceSettings->TimeZoneLine >= 0)
        ShowTimeZones(); // the unit's offset highlighted on the picker's globe
    // The tab is hidden when the settings could not be fetched or read. The button on it sends
    // what the sheets hold, and sheets not filled from this unit must not reach it.
    PageControl7->setTabVisible(PageControl7->indexOf(tsTargetDevSettings), shown);
}

void TfrmMapDownloader::bUpdateDeviceSettingsClick()
{
    const TBusyCursor busy;
    // The device check stays off while the settings go: its query amid the transfer failed it.
    timConnected->stop();
    // The timer is started again by a destructor, so the check comes back after an exception too.
    // Since the sending function shows its messages itself, the check stays off until the user has
    // closed them.
    struct TRestart {
        QTimer *timer;
        ~TRestart() { timer->start(); }
    } restart{timConnected};
    PutWyvConfigFile(&unitSession(NavRAPIImpl));
}

// Sends the sheets through the free function of the same name and tells the user the result. A
// failure is reported here only when the PC's copy exists.
void TfrmMapDownloader::PutWyvConfigFile(TNavRAPIImpl *session)
{
    if (::PutWyvConfigFile(session, *DeviceSettings, WyvUserSettingsPath()))
        ShowDoneMessage(
            MessageText(QStringLiteral("SettingsSent"), QStringLiteral("The settings are on the unit now.")));
    else if (QFileInfo::exists(WyvUserSettingsPath()))
        ShowMessageBox(
            MessageText(QStringLiteral("SettingsNotSent"),
                        QStringLiteral("The settings could not be sent to the unit; its own settings are unchanged.")),
            QMessageBox::Ok);
}

// Fills the fields that an update and a later put-back have in common. Both must get them from
// here: the put-back looks for the kept files in the folder where the update left them.
void TfrmMapDownloader::fillInstallContext(TInstallContext &context)
{
    context.ProductCode = ProductCode;
    context.LanguageCode = LanguageCode;
    context.DeviceModel = DeviceModel;
    // cleanPath drops the trailing separator, so "C:/App/" becomes "C:/App". Code that adds a file
    // name to CurrentFolder has to supply the separator.
    context.CurrentFolder = QDir::cleanPath(ProgramFolder); // the files that ship beside the program
    context.SettingsIni = settingsFile();
    QString temp;
    TTempFolder::GetTempFolderPath(temp);
    // The temporary folder's path is joined directly, so it must end with a separator.
    // finishPutBack and installInProcess both use this same folder.
    context.BackupFolder = temp + QStringLiteral("Installation");
}

// Puts files that an interrupted update kept on this PC back onto the unit. It is called when the
// unit is queried and leaves early if there is nothing to do or another window is busy. With no
// files waiting here it looks for a mark on the unit instead, which tells of files kept elsewhere.
// After a run the result is read from the context.
void TfrmMapDownloader::finishPutBack(TNavRAPIImpl *session)
{
    const uint8_t type = GetProductType();
    // Only product types 3 and 6 take part. PutBackTried is not set by the early returns that
    // follow, so a look put off because of an open window is made again at a later query.
    if ((type != 3 && type != 6) || PutBackTried || !session) return;
    TInstallContext context;
    fillInstallContext(context);
    // not under another command's window: the next query looks again
    if (QApplication::activeModalWidget()) return;
    // A progress window need not be modal, so visible ones are looked for separately from the
    // modal check above.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmProgressDialog *>(top) && top->isVisible()) return;
    if (!PutBackPending(context.BackupFolder)) {
        tellOtherPutBack(*session, context.BackupFolder);
        return;
    }
    PutBackTried = true; // once each time the unit is found: one that refuses is not asked at every query
    context.PutBackOnly = true;
    // The action reports through this context: PutBack, Failed and the other results are read from
    // it after the run. The context therefore has to outlive the action, which is handed over and
    // gone by then.
    auto action = std::make_unique<TInstallProgressAction>(session, context);
    ChildAppRunning = true; // device events wait meanwhile
    // Clears ChildAppRunning at every return below and on an exception. It ends with the function,
    // so device events are held back while the closing message is open as well.
    struct TEnd {
        bool &running;
        ~TEnd() { running = false; }
    } end{ChildAppRunning};
    TfrmProgressDialog::RunProgressAction(std::move(action));
    if (context.PutBack < 0) return; // none waited for this unit
    if (!context.Failed && context.NothingLeft) {
        // the copies of a run that never reached the format: the unit held its files all along
        OutputDebugString(QStringLiteral("finishPutBack: nothing left the unit; its copies are gone"));
        return;
    }
    if (!context.Failed) {
        // The refresh comes before the message, so the maps are listed again by the time the user
        // reads that the files are back.
        RefreshAll(); // the maps in memory are back
        UpdateMapPresenters(DCALayerIndex);
        const QString text =
            MessageText(QStringLiteral("PutBackDone"),
                        QStringLiteral("The files the software update kept on this PC are all on the unit again."));
        OutputDebugString(QStringLiteral("finishPutBack: ") + text);
        ShowDoneMessage(text);
        return;
    }
    // Two endings are told apart: files that are lost for good and files that are merely not back
    // yet. The note on whether the unit answers now belongs to the second text alone, because +
    // binds tighter than the conditional.
    const QString text =
        context.PutBackLost
            ? FormatText(MessageText(QStringLiteral("PutBackLost"),
                                     QStringLiteral("Not every file the software update kept on this PC is on the unit "
                                                    "again (%s).")),
                         context.Failure)
            : FormatText(MessageText(QStringLiteral("PutBackNotDone"),
                               QStringLiteral("The files the software update kept on this PC are not all back on the "
                                              "unit yet (%s).")),
                   context.Failure) +
        (context.UnitWentQuiet ? QLatin1Char(' ') + AnswersNowText(QString(), !UnitGone(session, 0)) : QString());
    OutputDebugString(QStringLiteral("finishPutBack: ") + text);
    ShowMessageBox(text, QMessageBox::Ok);
}

// Reads the mark that an update leaves on the unit about files it kept, and tells the user when
// they wait on another PC or under another login. The three answers differ: No forgets what was
// remembered, no answer leaves it as it was, and Yes goes on. The first two do not set
// PutBackTried, so a later query looks again.
void TfrmMapDownloader::tellOtherPutBack(TNavRAPIImpl &session, const QString &backupFolder)
{
    TPutBackMark mark;
    // The place of the mark depends on the product type through this prefix; the reading and the
    // deleting below must use the same one.
    const QString prefix = TBackupLayout::ForProductType(GetProductType()).DevicePrefix;
    const TUnitAnswer read = ReadPutBackMark(session, prefix, mark);
    if (read == TUnitAnswer::No) OtherPutBackHost.clear(), OtherPutBackFolder.clear();
    if (read != TUnitAnswer::Yes) return;
    PutBackTried = true;
    OtherPutBackHost.clear(), OtherPutBackFolder.clear();
    uint32_t id = 0;
    // Builds the folder name that this login would have written, to compare it as text with the
    // mark. With unit number 42 it ends in "Installation/Unit42", in the platform's separators. A
    // unit whose number cannot be read counts as 0.
    const QString own = QDir::toNativeSeparators(backupFolder + QStringLiteral("/Unit") +
                                                 QString::number(UnitId(session, id) ? id : 0));
    if ((mark.Host == QSysInfo::machineHostName() && mark.Folder == own) || mark.Host.isEmpty() ||
        mark.Folder.isEmpty()) {
        // this program's own, left by a put-back that finished with the unit away, or one a cut
        // left empty, which tells nobody anything
        DeleteUnitFile(session, PutBackMarkPath(prefix));
        return;
    }
    // the files are not this login's to put back: the user is told where they are
    const QString text = putBackElsewhereText(mark.Host, mark.Folder);
    OtherPutBackHost = mark.Host, OtherPutBackFolder = mark.Folder; // an update's messages say it too
    OutputDebugString(QStringLiteral("finishPutBack: ") + text);
    ShowDoneMessage(text);
}

// Tells the user that a restore cut short earlier has now been completed. The older message that
// may still be open is found by comparing its text with the one TakeRestoreWaitMessage returns, so
// the box must have been opened with exactly that text.
void TfrmMapDownloader::confirmFinishedRestore()
{
    const QStringList files = TakeFinishedRestore();
    const TFinishedRestoreAbsent absent = TakeFinishedRestoreAbsent();
    // With no finished files there is nothing to announce, and a waiting message is left open.
    if (files.isEmpty()) return;
    // the restore's own message, still open, says the unit does not answer: this one replaces it
    if (const QString waiting = TakeRestoreWaitMessage(); !waiting.isEmpty())
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && box->text() == waiting)
                box->done(QMessageBox::Ok);
    // The file names are joined with commas into the one %s. Files the backup had no copy of are
    // added as a further sentence, so the user does not take the restore for complete.
    const QString text = FormatText(
        MessageText(QStringLiteral("RestoreFinished"),
                    QStringLiteral("The restore that was cut short while its files took their places is finished: "
                                   "%s are on the unit now.")),
        files.join(QStringLiteral(", "))) +
        // the cut run named the files its backup held no copy of: "finished" alone dropped them
        (absent.Files.isEmpty() ? QString() : QLatin1Char(' ') + RestoreAbsentText(absent.BackupName, absent.Files));
    OutputDebugString(QStringLiteral("confirmFinishedRestore: ") + text);
    ShowDoneMessage(text);
}

// The in-car units' update: one progress run in this process.
void TfrmMapDownloader::installInProcess()
{
    // The run is prepared in steps that depend on each other: the context is filled, the GPS
    // version compared, the update files located in the program's folder or on the CD, and the
    // boot loader compared with the files found. Then the action runs, and its results go from the
    // context back to the window before the closing form is shown.
    const uint8_t type = GetProductType();
    TInstallContext context;
    fillInstallContext(context);
    // The menu item may not exist, in which case the boot loader is not forced.
    context.ForceSBLUpdate = mForceSBLupdate && mForceSBLupdate->isChecked();
    TVersionSources sources{type, context.CurrentFolder, DeviceModel, LanguageCode, ProgramFolder, VersionFilePath};
    // a version the unit did not say is no version older than any: nothing is loaded on a guess
    try {
        // Types other than 3 and 6 take the empty branch and are not asked for a GPS version. For
        // the others, a unit that gives no version sets VersionsAnswered to false and the upgrade
        // is not marked as needed. An exception likewise leaves the upgrade unmarked.
        TOstrabelGpsVersion gps{};
        if (type != 3 && type != 6) {
        } else if (!UnitGpsVersion(unitSession(NavRAPIImpl), gps)) {
            context.VersionsAnswered = false;
        } else {
            context.GPSFirmwareUpgradeNeeded =
                IsGreaterVersion(GetRequiredGPSVersion(sources), {gps.major, gps.minor, gps.build}, 0);
        }
    } catch (const std::exception &) {
    }
    // Goes in with what the window knows and is copied back after the run, which may change it.
    context.UpdateRequired = UpdateRequired;
    // what the window read when it found the unit stands where the run cannot read the unit
    context.OtherPutBackHost = OtherPutBackHost;
    context.OtherPutBackFolder = OtherPutBackFolder;
    // The two callbacks let the running action ask the user without knowing this window. They
    // capture this, which is valid throughout, as the action runs to its end inside this function.
    context.ShowResetUnitMessage = [this] {
        QString text;
        GetTranslatedString(QStringLiteral("frmResetUnit"), QStringLiteral("lblSuccessMessage"),
                            QStringLiteral("Caption"), QStringLiteral("Please reset your unit now, then press OK."),
                            text);
        return ShowMessageBox(text, QMessageBox::Ok | QMessageBox::Cancel);
    };
    // The answer is given back to the run, which must have a Yes before it formats. The files are
    // kept on the PC first, so the question comes with that already done.
    context.ConfirmFormat = [this] {
        return ShowMessageBox(
            MessageText(QStringLiteral("UpdateFormatsMemory"),
                        QStringLiteral("The update formats the unit's memory. Everything on it, your maps and your own "
                                       "files too, is now kept on this PC and is put back after the format. Go on?")),
            QMessageBox::Yes | QMessageBox::No);
    };
    TInstallFiles files = VerifyInstallDir(context, type, ProgramFolder);
    // The CD is tried only when the program's folder has no application file, so files beside the
    // program take precedence over those on the disc.
    if (files.AppIniFile.isEmpty() && MapCDPresent && DiskInDrive(MapCDDrive)) {
        // the map CD carries the unit's software when the program's folder has none
        TInstallContext onCD = context;
        // The drive letter becomes a root path, so D gives "D:\", and HostPath turns that into a
        // path the platform can open. The search uses a copy of the context, so a fruitless look
        // at the CD leaves the real one untouched.
        onCD.CurrentFolder = HostPath(QString(MapCDDrive) + QStringLiteral(":\\"));
        const TInstallFiles cdFiles = VerifyInstallDir(onCD, type, ProgramFolder);
        if (!cdFiles.AppIniFile.isEmpty()) {
            // The files and the folder are exchanged together. The run works with both, and files
            // from the CD with the program's folder, or the reverse, would not match.
            files = cdFiles;
            context.CurrentFolder = onCD.CurrentFolder;
        }
    }
    // One of the two is enough to go on: the application file, or a GPS image that is really
    // there. GPSFirmwareImage may hold a path without a file behind it, so the file itself is
    // tested.
    if (files.AppIniFile.isEmpty() && !QFileInfo(files.GPSFirmwareImage).isFile()) {
        // the run would end at once: the user is told what the program looked for
        QStringList missing;
        // Without firmware.ini only that file is named for the application part; with it, the
        // application's own file is the missing one. For a ProductCode P and a LanguageCode L this
        // is "PBin\PApp_L.ini".
        if (files.FirmwareIniFile.isEmpty()) missing << QStringLiteral("firmware\\firmware.ini");
        else
            missing << ProductCode + QStringLiteral("Bin\\") + ProductCode + QStringLiteral("App_") + LanguageCode +
                           QStringLiteral(".ini");
        // The GPS image is named in each case, since this branch is entered only when it is absent
        // too.
        missing << QStringLiteral("RCV1500Firmware\\") + QFileInfo(files.GPSFirmwareImage).fileName();
        // Starts from what the window read when the unit was found. If the unit does not answer
        // now, or the query throws, that knowledge still stands.
        TPutBackMark mark{context.OtherPutBackHost, context.OtherPutBackFolder};
        TUnitAnswer other = TUnitAnswer::None;
        try {
            other = ReadOtherPutBack(unitSession(NavRAPIImpl), context.BackupFolder, mark);
        } catch (const std::exception &) {
        }
        // An answer of No, or a mark without a folder, means there is nothing to tell.
        // showUpdateResult adds this text to its form, so it must be set before the call below.
        OtherPutBack = other == TUnitAnswer::No || mark.Folder.isEmpty() ? QString()
                                                                         : putBackElsewhereText(mark.Host, mark.Folder);
        showUpdateResult(false,
                         LangText(QStringLiteral("frmSoftwareUpdateFail"), QStringLiteral("NoUpdateFiles"),
                                  QStringLiteral("Caption"),
                                  QStringLiteral("The files to update the unit with are not beside this program. "
                                                 "The unit was not changed. Missing:")) +
                             QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
        return;
    }
    // the boot loader that will be installed decides, wherever it was found
    try {
        // Compared after the CD search on purpose, because files may have been replaced there. A
        // unit that does not answer clears VersionsAnswered, and an upgrade is not marked as
        // needed on its account.
        TDeviceInformation unit;
        if (!UnitInformation(unitSession(NavRAPIImpl), unit)) context.VersionsAnswered = false;
        else
            context.FirmwareUpgradeNeeded =
                BootLoaderUpdateNeeded(files, {unit.VersionMajor, unit.VersionMinor, unit.VersionBuild});
    } catch (const std::exception &) {
    }
    // The files must be set on the action before it is handed over below; after the move the
    // pointer here is empty.
    auto action = std::make_unique<TInstallProgressAction>(&unitSession(NavRAPIImpl), context);
    action->FirmwareImage = files.FirmwareImage;
    action->FirmwareIniFile = files.FirmwareIniFile;
    action->AppIniFile = files.AppIniFile;
    action->GPSFirmwareImage = files.GPSFirmwareImage;
    action->FirmwareDescription = files.FirmwareDescription;
    action->GPSFirmwareDescription = files.GPSFirmwareDescription;
    timConnected->stop();
    ChildAppRunning = true;
    // Holds ChildAppRunning until the function ends, the closing form included, and clears it on
    // an exception as well.
    struct TEnd {
        bool &running;
        ~TEnd() { running = false; }
    } end{ChildAppRunning};
    TfrmProgressDialog::RunProgressAction(std::move(action));
    // Results come back through the context the action was given. UpdatedParts has to be set here
    // because the success form lists it.
    UpdateRequired = context.UpdateRequired;
    UpdatedParts = context.Updated;
    // another login's files still wait for the unit: "Updated" alone left them unsaid
    OtherPutBackHost = context.OtherPutBackHost, OtherPutBackFolder = context.OtherPutBackFolder;
    OtherPutBack = context.OtherPutBackFolder.isEmpty()
                       ? QString()
                       : putBackElsewhereText(context.OtherPutBackHost, context.OtherPutBackFolder);
    // a run cut after the boot loader went has changed the unit: "not updated" would be untrue.
    // The cable is named only where the unit went quiet: no room, a busy unit or a declined format
    // have causes of their own, which the reason in brackets names.
    const bool quiet = context.UnitWentQuiet || context.Failure.isEmpty();
    // One of four openings is chosen by two questions: did anything reach the unit, and is a quiet
    // unit the likely cause. The list of parts is added only to the openings for an unfinished
    // update; with two parts a and b it ends in "\n- a\n- b". The text is built after a successful
    // run too, but showUpdateResult does not use it then.
    const QString lead =
        context.Updated.isEmpty()
            ? (quiet ? LangText(QStringLiteral("frmSoftwareUpdateFail"), QStringLiteral("Reasons"), QStringLiteral("Caption"),
                                QStringLiteral("The unit was not updated. Check that it is connected and switched on, "
                                               "then choose Update Software on Device again."))
                     : LangText(QStringLiteral("frmSoftwareUpdateFail"), QStringLiteral("ReasonsCause"),
                                QStringLiteral("Caption"), QStringLiteral("The unit was not updated.")))
            : (quiet ? LangText(QStringLiteral("frmSoftwareUpdateFail"), QStringLiteral("ReasonsPartly"),
                                QStringLiteral("Caption"),
                                QStringLiteral("The update did not finish. Check that the unit is connected and "
                                               "switched on, then choose Update Software on Device again to finish "
                                               "it. Already on the unit:"))
                     : LangText(QStringLiteral("frmSoftwareUpdateFail"), QStringLiteral("ReasonsPartlyCause"),
                                QStringLiteral("Caption"),
                                QStringLiteral("The update did not finish; choose Update Software on Device again to "
                                               "finish it once the cause below is dealt with. Already on the unit:"))) +
                  QStringLiteral("\n- ") + context.Updated.join(QStringLiteral("\n- "));
    // whether a unit that went quiet is back is asked now, at the end of the run
    const QString now = context.Failed && context.UnitWentQuiet
                            ? QLatin1Char(' ') + AnswersNowText(QString(), !UnitGone(&unitSession(NavRAPIImpl), 0))
                            : QString();
    // The cause stands in brackets on a line of its own, followed by the note on whether the unit
    // answers again. Without a recorded cause the opening stands alone.
    showUpdateResult(!context.Failed, lead + (context.Failure.isEmpty() ? QString()
                                                                        : QStringLiteral("\n(") + context.Failure +
                                                                              QLatin1Char(')') + now));
}

// The update's end: the success form, or the failure form with its reasons.
void TfrmMapDownloader::showUpdateResult(bool succeeded, const QString &reasons)
{
    // Takes part of its content from the members UpdatedParts and OtherPutBack, so the caller must
    // set these first; the reasons are used for a failure only. When a successful run lists no
    // parts, the form keeps its own text.
    if (succeeded) {
        TfrmSoftwareUpdateSuccess success(this);
        // only what the run put on the unit
        if (!UpdatedParts.isEmpty())
            success.lblSuccessMessage->setText(LangText(QStringLiteral("frmSoftwareUpdateSuccess"),
                                                        QStringLiteral("Updated"), QStringLiteral("Caption"),
                                                        QStringLiteral("Updated on the unit:")) +
                                               QStringLiteral("\n- ") + UpdatedParts.join(QStringLiteral("\n- ")));
        if (!OtherPutBack.isEmpty())
            success.lblSuccessMessage->setText(success.lblSuccessMessage->text() + QStringLiteral("\n\n") + OtherPutBack);
        success.exec();
        return;
    }
    // The reasons are put into the form before exec(), which returns once the user has closed it.
    TfrmSoftwareUpdateFail fail(this);
    // another login's files wait for the unit whatever became of this run
    fail.Reasons = OtherPutBack.isEmpty() ? reasons : reasons + QStringLiteral("\n\n") + OtherPutBack;
    fail.exec();
}

void TfrmMapDownloader::AboutClick()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.About"));
    TAboutInfo info;
    info.ProductType = GetProductType();
    info.DeviceModel = DeviceModel;
    const QString settings = settingsFile();
    // Each line of the section has the form key=text, and the part after the first equals sign is
    // kept: "1=Some text" gives "Some text". A line without the sign is taken whole, since indexOf
    // returns -1 and the cut then starts at 0.
    if (QFileInfo::exists(settings))
        for (const QString &line : TIniFile(settings).ReadSectionLines(QStringLiteral("CopyRight")))
            info.CopyRight << line.mid(line.indexOf(QLatin1Char('=')) + 1);
    info.ProgramFolder = ProgramFolder;
    info.ProgramFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    GetTranslatedString(QStringLiteral("frmMapDownloader"), QStringLiteral("TranslationDllVer"),
                        QStringLiteral("Caption"), QStringLiteral("Unknown"), info.LanguageVersion);
    GetTranslatedString(QStringLiteral("frmAbout"), QStringLiteral("UnknownVersion"), QStringLiteral("Caption"),
                        QStringLiteral("vUnknown"), info.UnknownVersion);
    const uint8_t type = GetProductType();
    if (DeviceConnected) {
        try {
            TVersionSources sources{type,         QDir::cleanPath(ProgramFolder), DeviceModel,
                                    LanguageCode, ProgramFolder,       VersionFilePath};
            // Read before the unit is queried, so a failure of that query leaves the application
            // version in place and costs only the boot loader's.
            info.InstalledAppVersion = GetInstalledAppVersion(sources);
            info.BootLoaderVersion = SecBLVersionText(unitSession(NavRAPIImpl).GetDeviceInformation());
        } catch (const std::exception &) {
            // A connected unit whose query failed shows 0.0.0, while no connected unit shows
            // 00.00.0000, so the two cases can be told apart in the box.
            info.BootLoaderVersion = QStringLiteral("0.0.0");
        }
    } else {
        info.BootLoaderVersion = QStringLiteral("00.00.0000");
    }
    TfrmAbout about(this);
    about.SetVersionText(AboutText(info));
    about.exec();
}
