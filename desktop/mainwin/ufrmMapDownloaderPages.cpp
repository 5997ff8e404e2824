// The main window's message pages and dialogs, the common end of its exception handlers
// and the saved states of its commands.
#include "ufrmMapDownloader.h"

#include "uFormat.h"
#include "uZoneImage.h"

#include "uLanguageForms.h"

#include "uColourSwatch.h"
#include "uException.h"
#include "uExceptions.h"
#include "uLanguageTransform.h"
#include "ufrmCustomDialog.h"
#include "ufrmLoading.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLayout>
#include <algorithm>
#include <QApplication>
#include <QGroupBox>
#include <QToolButton>
#include "Orb4.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

// Measures the page's panel, then sizes panel, page and page control from that one size. Texts
// must be set before the call, since a later change is not measured. With a parent 400 wide the
// room is 390: a panel wanting 450 whose button row wants 420 gets its buttons stacked, and if it
// still wants 450 it is cut to 390 and made taller. The row is put back to left-to-right first, so
// stacking from an earlier showing does not stick.
void TfrmMapDownloader::showPage(TPageId id, bool reposition)
{
    const TMessagePage &p = Pages[id];
    PageControl1->setCurrentWidget(p.page);
    // a page never grows past the room beside it: its buttons stack when their row would not fit
    if (p.row) p.row->setDirection(QBoxLayout::LeftToRight);
    p.panel->adjustSize();
    // The size hint alone may fall below the panel's minimum size, so the larger of the two counts
    // in each direction.
    QSize size = p.panel->sizeHint().expandedTo(p.panel->minimumSize());
    // The 10 taken off here is the 10 added to the page control below, so a page at full room
    // fills the parent's width exactly. Without a parent the room is 0, which switches off both
    // width limits.
    const int room = PageControl1->parentWidget() ? PageControl1->parentWidget()->width() - 10 : 0;
    // Stacking helps only when the row itself is too wide. When just the text is, the buttons stay
    // side by side and the text is wrapped further down.
    if (p.row && room > 0 && size.width() > room && p.row->sizeHint().width() > room) {
        p.row->setDirection(QBoxLayout::TopToBottom);
        p.panel->adjustSize();
        size = p.panel->sizeHint().expandedTo(p.panel->minimumSize());
    }
    if (room > 0 && size.width() > room) {
        // a long text wraps within the room instead
        size.setWidth(std::max(room, p.panel->minimumWidth()));
        // A narrower panel needs more lines, so the height is asked for again at the new width. It
        // can only grow here, never shrink below the measured one.
        if (QLayout *layout = p.panel->layout(); layout && layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    }
    p.panel->resize(size);
    p.page->resize(size);
    PageControl1->resize(size + QSize(10, 10));
    PageControl1->setVisible(true);
    PageControl1->raise();
    p.panel->setVisible(true);
    if (reposition)
        AdjustPageControl1Position(); // where the user last left it, when that is above the globe
}

void TfrmMapDownloader::ShowPFSDPage() { showPage(pgPFSD); }
void TfrmMapDownloader::ShowNESPage() { showPage(pgNES); }
void TfrmMapDownloader::ShowSLPage() { showPage(pgSL); }
void TfrmMapDownloader::ShowDLGPSPage() { showPage(pgDLGPS); }
void TfrmMapDownloader::ShowDNDPage() { showPage(pgDND); }
void TfrmMapDownloader::ShowDLBMPPage() { showPage(pgDLBMP); }
void TfrmMapDownloader::ShowNoConnPage() { showPage(pgNoConn); }
void TfrmMapDownloader::ShowTRPRunsPage() { showPage(pgTRPRuns); }
void TfrmMapDownloader::ShowTRPNIPage() { showPage(pgTRPNI); }
void TfrmMapDownloader::ShowInDelModePage() { showPage(pgInDelMode); }
void TfrmMapDownloader::ShowDELQPage() { showPage(pgDELQ); }
// Both texts go in before showPage, which measures the panel with them.
void TfrmMapDownloader::ShowUAPage()
{
    Pages[pgUA].caption->setText(LangText(QStringLiteral("frmMapDownloader"), QStringLiteral("UACaption"),
                                          QStringLiteral("Caption"), QStringLiteral("Software update")));
    Pages[pgUA].comment->setText(UpdateQuestionText());
    showPage(pgUA);
}

// The timer stays stopped while this page is up; RefreshMessageAndTimer hides the page and starts
// it again.
void TfrmMapDownloader::ShowPPCNDPage()
{
    timConnected->stop();
    showPage(pgPPCND);
}

void TfrmMapDownloader::ShowDNLDPage()
{
    showPage(pgDNLD);
    FileProgress->setFixedHeight(TotalProgress->height());
    ActiveHelpMemo->clear();
}

// Passing false leaves the page control at its present position instead of adjusting it.
void TfrmMapDownloader::ShowPleaseWaitPage() { showPage(pgPleaseWait, false); }

void TfrmMapDownloader::ShowDoneMessage(const QString &text)
{
    // Work stopped by closing the window is not reported done on a box of its own.
    if (closed)
        return;
    // open() returns at once, so the box has to outlive this method: it is created on the heap and
    // deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("DoneMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QString translated;
    // The result has to be tested, because a failed lookup can leave the placeholder text in the
    // string. On failure the box keeps the main window's title.
    if (GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("MsgBoxCaption"), QString(), QString(),
                            translated))
        box->setWindowTitle(translated);
    if (GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("OKCaption"), QString(), QString(), translated))
        box->button(QMessageBox::Ok)->setText(translated);
    box->open();
}

// Counterpart of showPage. The shrunken size does no harm, as showPage sets the size anew before
// the control is shown again. EnableButtons gives back what DisableButtons switched off.
void TfrmMapDownloader::HidePageControl()
{
    PageControl1->resize(2, 2);
    PageControl1->setVisible(false);
    LastHelpPresenter = -1;
    EnableButtons();
}

void TfrmMapDownloader::HideMessageAndRefresh()
{
    HidePageControl(); // which gives the commands back
}

void TfrmMapDownloader::RefreshMessageAndTimer()
{
    HideMessageAndRefresh();
    timConnected->start();
}

void TfrmMapDownloader::ShowSettingsColorsTab()
{
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCSettings);
    PageControl6->setCurrentWidget(tsSettingsColors);
    Globe->setEnabled(true);
}

void TfrmMapDownloader::ShowLayersTab()
{
    revealSidePanel();
    // Both pictures of a layer follow its check box, so they agree with the settings by the time
    // the tab is shown.
    for (const auto &[box, pictures] : layerBoxes()) {
        pictures.first->setVisible(box->isChecked());
        pictures.second->setVisible(box->isChecked());
    }
    PageControl2->setCurrentWidget(tsPC);
    PageControl5->setCurrentWidget(tsPCSettings);
    PageControl6->setCurrentWidget(tsSettingsLayers);
}

// Blocks until the dialog is closed and returns its exec() result. The third parameter is unnamed
// and has no effect.
int TfrmMapDownloader::ShowCustomDlg(const QString &text, const QString &caption, const QString &, const QString &buttonText,
                                     int kind)
{
    // released in every case; its result is read before
    std::unique_ptr<TfrmCustomDialog> dialog(new TfrmCustomDialog(this));
    dialog->DialogCaption = caption;
    dialog->DialogText = text;
    dialog->ButtonCaption = buttonText;
    dialog->DialogKind = kind;
    return dialog->exec();
}

// Blocks until answered and returns true only for OK or Yes. Another button, or an Exception
// raised while the box is built or run, counts as a no.
bool TfrmMapDownloader::ShowMessageBox(const QString &text, QMessageBox::StandardButtons buttons)
{
    std::unique_ptr<QMessageBox> box(new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, buttons, this,
                                                     Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint));
    static const std::pair<QMessageBox::StandardButton, const char *> kinds[] = {
        {QMessageBox::Ok, "OK"},       {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "Yes"},
        {QMessageBox::No, "No"},       {QMessageBox::Abort, "Abort"},   {QMessageBox::Retry, "Retry"},
        {QMessageBox::Ignore, "Ignore"},
    };
    bool answer = false;
    try {
        QString translated;
        if (GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("MsgBoxCaption"), QString(), QString(), translated))
            box->setWindowTitle(translated);
        box->setStyleSheet(QStringLiteral("QMessageBox { background: white; }"));
        const QList<QAbstractButton *> list = box->buttons();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            // A button missing from the table keeps the name Help. The name also forms the
            // translation key: Yes is looked up as YesCaption, and the button keeps its standard
            // text when that lookup fails.
            QString kindName = QStringLiteral("Help");
            for (const auto &[which, name] : kinds)
                if (box->standardButton(list[i]) == which)
                    kindName = QString::fromLatin1(name);
            list[i]->setObjectName(kindName);
            if (GetTranslatedString(QStringLiteral("Messages"), kindName + QStringLiteral("Caption"), QString(), QString(), translated))
                list[i]->setText(translated);
        }
        const int result = box->exec();
        answer = result == QMessageBox::Ok || result == QMessageBox::Yes;
    } catch (const Exception &) {
        answer = false;
    }
    // The box is destroyed before pending events are handled, so the window can repaint where it
    // stood before the caller goes on.
    box.reset();
    QApplication::processEvents();
    return answer;
}

// With an empty key the return value tells whether a caption was found. With a key it is true
// whatever the lookup gave, and only then is def used. An empty section or identifier returns
// false and leaves the placeholder in text.
bool TfrmMapDownloader::GetTranslatedString(const QString &section, const QString &identifier, const QString &key,
                                            const QString &def, QString &text) const
{
    text = QStringLiteral("NOT AVAILABLE");
    if (section.isEmpty() || identifier.isEmpty())
        return false;
    const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
    if (key.isEmpty())
        return tm.TransformCaption(section, identifier, text);
    text = tm.TransformSingleString(section, identifier, key, def);
    return true;
}

void TfrmMapDownloader::RecoverFromException(const std::exception &e)
{
    // the report and the refresh failing must not take the window down
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    try {
        ShowExceptionDialog(e);
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
    // A separate try block, so the refresh still runs when the report has failed.
    try {
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
    } catch (...) {
    }
}

void TfrmMapDownloader::OrbMouseLeave()
{
    // Clearing the tooltip stops new ones from appearing; one already on screen has to be hidden
    // separately.
    setToolTip(QString());
    QToolTip::hideText();
    ActiveHelpMemo->clear();
    // the object under the cursor is forgotten by the globe's cursor information once it exists
}

namespace {

// QAction is not a QWidget, so each needs its own cast. A null pointer fails both casts and reads
// as disabled.
bool enabledOf(const QObject *c)
{
    if (auto *a = qobject_cast<const QAction *>(c))
        return a->isEnabled();
    if (auto *w = qobject_cast<const QWidget *>(c))
        return w->isEnabled();
    return false;
}

} // namespace

// Null entries and objects of other types are passed over silently, which lets the control list
// hold null.
void TfrmMapDownloader::setComponentEnabled(QObject *component, bool enabled)
{
    if (auto *a = qobject_cast<QAction *>(component))
        a->setEnabled(enabled);
    else if (auto *w = qobject_cast<QWidget *>(component))
        w->setEnabled(enabled);
}

// SavedButtonStates is matched to this list by index, so the order and length must be the same at
// saving and at restoring. mNMEA_LogFiles stands at indexes 6 and 19; all states are saved before
// anything is disabled, so both entries hold the same value.
std::vector<QObject *> TfrmMapDownloader::buttonControls() const
{
    // in their saved order; a flattened sub-menu stands as null
    return {mAddWYV, mAddSD, mAddPCSD, mFindCity, mRefresh, mAbout, mNMEA_LogFiles.data(), mFormatSDcard, mChangeLanguages,
            mDelete, pAddWYV, pAddSD, pAddPCSD, pFindCity, pRefresh, Globe, sbAddWYV, sbAddSD, sbAddPCSD,
            mNMEA_LogFiles.data(), lbMainMemory, lbInternalSD, lbPCRM, cmbRMType, pDelete, mBMPFiles, mBaseMaps, pBaseMaps};
}

void TfrmMapDownloader::SaveButtonStates()
{
    SavedButtonStates.clear();
    for (QObject *c : buttonControls())
        SavedButtonStates.push_back(enabledOf(c));
}

void TfrmMapDownloader::DisableButtons()
{
    // Only the first of several calls in a row saves. A second save would record the controls as
    // already disabled, and EnableButtons could then not bring them back.
    if (ButtonsEnabled)
        SaveButtonStates();
    ButtonsEnabled = false;
    const std::vector<QObject *> controls = buttonControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        // the delete commands come back disabled
        if ((controls[i] == mDelete || controls[i] == pDelete) && i < SavedButtonStates.size())
            SavedButtonStates[i] = false;
        setComponentEnabled(controls[i], false);
    }
    MapZoneImage->DisableMouseClick();
}

void TfrmMapDownloader::EnableButtons()
{
    // the states were given back already: put back again, they would undo what a refresh
    // since then switched (a unit's capture and log items after it is plugged in)
    if (ButtonsEnabled && !SavedButtonStates.empty()) {
        MapZoneImage->EnableMouseClick();
        return;
    }
    ButtonsEnabled = true;
    const std::vector<QObject *> controls = buttonControls();
    // A control without a saved state is disabled, so with nothing saved yet the whole list goes
    // off.
    for (size_t i = 0; i < controls.size(); ++i)
        setComponentEnabled(controls[i], i < SavedButtonStates.size() && SavedButtonStates[i]);
    MapZoneImage->EnableMouseClick();
}

void TfrmMapDownloader::CopyLegendCaptions()
{
    // the legend below the globe says in the groups' words what each colour means
    const auto caption = [this](int presenter) {
        for (const TColourGroup &g : ColourGroups)
            if (g.PresenterID == presenter)
                return g.Group->title();
        return QString();
    };
    Label21->setText(caption(23));
    Label34->setText(LangText(QStringLiteral("frmMapDownloader"), QStringLiteral("Label34"), QStringLiteral("Caption"),
                              QStringLiteral("Chosen to install or delete")));
    // The swatch is looked up by object name and skipped when the window has none. Its colours
    // come from the selection settings, not from a colour group.
    if (auto *chosen = findChild<TColourSwatch *>(QStringLiteral("MDOD3"))) {
        chosen->SetFill(ColourToBgr(GlobeSettings.SelectionBrush), 0);
        chosen->SetOutline(ColourToBgr(GlobeSettings.SelectionPen), GlobeSettings.SelectionPenWidth);
    }
    Label23->setText(caption(22));
    Label25->setText(caption(24));
    Label28->setText(caption(21));
    Label30->setText(caption(20));
}

void TfrmMapDownloader::SetTranslatedHints()
{
    const std::pair<QWidget *, const char *> hints[] = {
        {imgDisconnected, "DisconnectedHint"}, {imgConnected, "ConnectedHint"}, {btnZoomIn, "ZoomIn"},
        {btnZoomOut, "ZoomOut"},               {btnColors, "MapColourHint"},   {btnAutoRotate, "AutoRotateHint"},
    };
    const TLanguageTransformManager &tm = TLanguageTransformManager::TransformManager();
    for (const auto &[widget, key] : hints)
        widget->setToolTip(tm.TransformSingleString(QStringLiteral("Messages"), QString::fromLatin1(key), QStringLiteral("Caption"), QString()));
}

// Only the exact upper-case code ENG is replaced, and LanguageCode itself stays as it is. With ENG
// the form is looked up for UK; any other code is passed on unchanged.
QString TfrmMapDownloader::Convert_ParamStr1(int kind) const
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.Convert_ParamStr1"));
    // the generic English window ("eng") has no forms of its own: it reads as UK English, whose
    // help pages, manuals and area names it shows
    return LanguageCodeForm(kind, LanguageCode == QLatin1String("ENG") ? QStringLiteral("UK") : LanguageCode);
}
