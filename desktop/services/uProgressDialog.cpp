// The progress action runner, its dialog (titles, bar, status line with the time
// estimate, Cancel) and the cancel check that the actions call between small steps.
#include "uProgressDialog.h"

#include "uFormat.h"
#include "uLanguageTransform.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <cmath>
#include <exception>

namespace {

constexpr int kFormWidth = 420;
constexpr int kTitleTop = 8;
constexpr int kLineHeight = 20;
constexpr int kLongTitleHeight = 40;
// Counted in characters, not measured: a title of 55 keeps the one-line height, one of 56 gets the
// two-line height, whatever its width in the font.
constexpr int kLongTitleLength = 55;
constexpr int kPanelHeight = 30;
constexpr int kCancelGap = 10;

// One clock for the whole program, kept inside the function so that it exists at first use. An
// empty function stands for the system clock, which Now() tests before each call.
std::function<QDateTime()> &progressClock()
{
    static std::function<QDateTime()> current;
    return current;
}

QString estimateWord(const char *key, const char *def)
{
    return LangText(QStringLiteral("uProgressDialog"), QStringLiteral("TimeRemaining"), QString::fromLatin1(key),
                    QString::fromLatin1(def));
}

// " <n> <word>": the singular key for exactly one.
QString estimatePart(qint64 n, const char *one, const char *oneDef, const char *many, const char *manyDef)
{
    // Zero takes the plural: 1 gives " 1 minute,", 0 gives " 0 minutes,". The punctuation belongs
    // to the looked-up word, so a translation has to bring its own.
    return QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ')
        + (n == 1 ? estimateWord(one, oneDef) : estimateWord(many, manyDef));
}

// The form that waits under a running action takes no clicks, keys or close: a person could
// otherwise delete the backup being restored, start a second run or close the form under it.
class TOwnerHeld : public QObject {
public:
    explicit TOwnerHeld(QWidget *owner)
    {
        if (!owner) return;
        for (QWidget *w : owner->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && w->isEnabled()) {
                // A child that was already disabled is not recorded, so the destructor does not
                // enable what the form itself had switched off.
                w->setEnabled(false);
                held << w;
            }
        owner->installEventFilter(this);
    }
    ~TOwnerHeld() override
    {
        // A child deleted during the run has left a null pointer here and is skipped.
        for (const QPointer<QWidget> &w : held)
            if (w) w->setEnabled(true);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Disabled children do not stop Escape or a close sent to the form itself, so the filter
        // swallows these two. Everything else, painting included, passes through, as the form
        // stays on screen.
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape;
        if (e->type() != QEvent::Close && !escape) return false;
        e->ignore();
        return true;
    }

private:
    QList<QPointer<QWidget>> held;
};

} // namespace

void TProgressAction::Initialize()
{
    if (Dialog)
        Dialog->SetCancelVisible(false);
}

void TProgressAction::CheckCancel()
{
    // The flag is read before the events are handled: a click delivered by the call below raises
    // at the next CheckCancel. Long steps therefore need to call this often, and an action that
    // never calls it runs to its end.
    if (Dialog && Dialog->Cancelled)
        throw EProgressCancelledException();
    QCoreApplication::processEvents();
}

TfrmProgressDialog::TfrmProgressDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmProgressDialog"));
    setWindowTitle(QStringLiteral("Title"));
    setStyleSheet(QStringLiteral("QDialog { background: white; } QLabel { color: #636363; font-family: Tahoma; }"));
    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->SetPenColor(QColor(BgrColor(0x9C3000)));
    Shape1->SetPenWidth(2);
    lblMajorTitle = new QLabel(this);
    lblMajorTitle->setObjectName(QStringLiteral("lblMajorTitle"));
    lblMajorTitle->setWordWrap(true);
    lblMajorTitle->setIndent(10);
    QFont bold = lblMajorTitle->font();
    bold.setBold(true);
    lblMajorTitle->setFont(bold);
    lblMinorTitle = new QLabel(this);
    lblMinorTitle->setObjectName(QStringLiteral("lblMinorTitle"));
    lblMinorTitle->setIndent(9);
    pnlProgressBar = new QFrame(this);
    pnlProgressBar->setObjectName(QStringLiteral("pnlProgressBar"));
    pbProgress = new QProgressBar(pnlProgressBar);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    (new QGridLayout(pnlProgressBar))->addWidget(pbProgress);
    pnlStatusArea = new QFrame(this);
    pnlStatusArea->setObjectName(QStringLiteral("pnlStatusArea"));
    lblStatusArea = new QLabel(pnlStatusArea);
    lblStatusArea->setObjectName(QStringLiteral("lblStatusArea"));
    (new QGridLayout(pnlStatusArea))->addWidget(lblStatusArea);
    shpCancel = new TShape(this);
    shpCancel->setObjectName(QStringLiteral("shpCancel"));
    shpCancel->SetPenWidth(2);
    shpCancel->resize(75, 25);
    lblCancel = new TClickLabel(QStringLiteral("Cancel"), this);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setAlignment(Qt::AlignCenter);
    lblCancel->resize(71, 21);
    LabelButton1 = new TLabelButton(this);
    LabelButton1->setObjectName(QStringLiteral("LabelButton1"));
    SetCancelHighlight(true);
    shpCancel->hide();
    lblCancel->hide();
    // ArrangeControls stacks these three by their current heights, so the heights have to be fixed
    // before its first call.
    for (QWidget *w : {static_cast<QWidget *>(lblMinorTitle), static_cast<QWidget *>(pnlProgressBar),
                       static_cast<QWidget *>(pnlStatusArea)})
        w->setFixedHeight(w == lblMinorTitle ? kLineHeight : kPanelHeight);
    lblMajorTitle->setGeometry(0, kTitleTop, kFormWidth - 5, kLineHeight);
    resize(kFormWidth, 100);
    connect(lblCancel, &TClickLabel::Click, this, &TfrmProgressDialog::CancelClick);
    ltProgress = new TLanguageTransform(this);
    ltProgress->setObjectName(QStringLiteral("ltProgress"));
    ltProgress->Loaded();
    // as wide as its caption needs in the language shown
    lblCancel->resize(std::max(lblCancel->width(), lblCancel->sizeHint().width() + 10), lblCancel->height());
    // The outline stays 4 wider than the label, which ArrangeControls sets 2 inside it: a label
    // widened to 100 gets an outline of 104.
    shpCancel->resize(lblCancel->width() + 4, shpCancel->height());
    ArrangeControls();
}

// Runs everything on the calling thread. A failure in Initialize skips Execute, but CloseDown runs
// in either case, and the first exception caught is the one the caller gets, a cancel included.
void TfrmProgressDialog::RunProgressAction(std::unique_ptr<TProgressAction> Action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A window of its own, shown while a modal form waits (the backup forms), would be blocked
    // with the rest of the program and Cancel never clicked: it is that form's child window.
    QWidget *owner = QApplication::activeModalWidget();
    // Lives until the function returns or throws, so the form below stays locked through CloseDown
    // as well.
    const TOwnerHeld held(owner);
    // The form below owns the dialog too; if it is destroyed during the run, this pointer turns
    // null and the deletion further down is skipped.
    QPointer<TfrmProgressDialog> dialog = new TfrmProgressDialog(owner);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->StartTiming();
    // Set before Initialize, which reaches the Cancel button through it.
    Action->Dialog = dialog;
    std::exception_ptr failure;
    try {
        Action->Initialize();
        dialog->show();
        QCoreApplication::processEvents();
        // Replaces the cursor set at the start instead of stacking another, so the single restore
        // at the end is enough.
        if (dialog->CancelVisible)
            QApplication::changeOverrideCursor(Qt::BusyCursor); // Cancel must stay clickable
        Action->Execute();
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog goes first, so CloseDown never reaches a freed one.
    Action->Dialog = nullptr;
    if (dialog) {
        dialog->hide();
        delete dialog;
    }
    try {
        Action->CloseDown();
    } catch (...) {
        // A failure of the clean-up is reported only when the steps before it had none, so it
        // cannot hide the original cause.
        if (!failure)
            failure = std::current_exception();
    }
    Action.reset();
    QApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmProgressDialog::SetClock(std::function<QDateTime()> c) { progressClock() = std::move(c); }

QDateTime TfrmProgressDialog::Now() { return progressClock() ? progressClock()() : QDateTime::currentDateTime(); }

// Handles all waiting events, not just painting: a text setter called from Execute can therefore
// deliver a Cancel click.
void TfrmProgressDialog::repaintNow() { QCoreApplication::processEvents(); }

void TfrmProgressDialog::SetCaptionText(const QString &text)
{
    setWindowTitle(text);
    repaintNow();
}

void TfrmProgressDialog::SetMajorTitle(const QString &text)
{
    lblMajorTitle->setText(text);
    lblMajorTitle->resize(lblMajorTitle->width(), text.size() > kLongTitleLength ? kLongTitleHeight : kLineHeight);
    ArrangeControls();
    repaintNow();
}

void TfrmProgressDialog::SetMinorTitle(const QString &text)
{
    lblMinorTitle->setText(text);
    repaintNow();
}

void TfrmProgressDialog::SetStatusText(const QString &text)
{
    lblStatusArea->setText(text);
    repaintNow();
}

void TfrmProgressDialog::setPosition(int value)
{
    position = std::clamp(value, 0, pbProgress->maximum());
    pbProgress->setValue(position);
}

void TfrmProgressDialog::SetProgress(int value)
{
    setPosition(value);
    UpdateTimeEstimate(position);
}

void TfrmProgressDialog::StepProgress(int delta)
{
    // Added in 64 bits, as a large delta could overflow an int: 50 plus the largest int ends at
    // 100, and a negative delta stops at 0.
    setPosition(int(std::clamp<qint64>(qint64(position) + delta, 0, pbProgress->maximum())));
    UpdateTimeEstimate(position);
}

int TfrmProgressDialog::GetProgress() const { return position; }

void TfrmProgressDialog::SetCancelVisible(bool value)
{
    // Set first, because ArrangeControls reads it to decide whether the dialog needs the 35 extra
    // pixels.
    CancelVisible = value;
    shpCancel->setVisible(value);
    lblCancel->setVisible(value);
    ArrangeControls();
}

void TfrmProgressDialog::SetCancelHighlight(bool value) { TLabelButton::SetHighlight(shpCancel, lblCancel, value); }

void TfrmProgressDialog::StartTiming() { StartTime = Now(); }

// Only leaves a note; the action stops when its next CheckCancel reads it. It is not reset, since
// each run has a new dialog.
void TfrmProgressDialog::CancelClick() { Cancelled = true; }

// Escape and the close box ask what Cancel asks; the dialog itself stays until the run is over,
// whether or not the action can stop.
void TfrmProgressDialog::reject()
{
    if (CancelVisible) CancelClick();
}

void TfrmProgressDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    reject();
}

// Stacks the rows from the title down and fits the height to them. With a short title the rows
// start at 28 and end at 108, so the dialog is 118 high, or 153 with Cancel.
void TfrmProgressDialog::ArrangeControls()
{
    int y = lblMajorTitle->geometry().bottom() + 1;
    for (QWidget *w : {static_cast<QWidget *>(lblMinorTitle), static_cast<QWidget *>(pnlProgressBar),
                       static_cast<QWidget *>(pnlStatusArea)}) {
        w->setGeometry(5, y, width() - 10, w->height());
        y += w->height();
    }
    if (CancelVisible) {
        shpCancel->move((width() - shpCancel->width()) / 2, y + kCancelGap);
        lblCancel->move(shpCancel->x() + 2, shpCancel->y() + 2);
        y += shpCancel->height() + kCancelGap;
    }
    resize(width(), y + 10);
    lblMajorTitle->resize(width() - 5, lblMajorTitle->height());
}

void TfrmProgressDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Shape1->setGeometry(rect());
    // The frame covers the whole dialog and has to lie beneath the other controls.
    Shape1->lower();
}

// Assumes a steady pace. At 25 of 100 after 1250 seconds, 100 * 1250 / 25 - 1250 leaves 3750,
// shown as 1 hour, 2 minutes, 30 seconds.
void TfrmProgressDialog::UpdateTimeEstimate(int at)
{
    // Position 0 tells no pace and would divide by zero.
    if (at <= 0)
        return;
    const qint64 elapsed = StartTime.secsTo(Now());
    // floating point, halves to the even neighbour (the default rounding mode)
    qint64 remaining = qint64(std::nearbyint(double(pbProgress->maximum()) * double(elapsed) / at - double(elapsed)));
    QString parts;
    if (remaining >= 60) {
        if (remaining >= 3600) {
            parts += estimatePart(remaining / 3600, "Hour", "hour,", "Hours", "hours,") + QLatin1Char(' ');
            remaining %= 3600;
        }
        // Also reached after an hour part with few seconds left: 3605 reads 1 hour, 0 minutes, 5
        // seconds.
        parts += estimatePart(remaining / 60, "Minute", "minute,", "Minutes", "minutes,") + QLatin1Char(' ');
        remaining %= 60;
    }
    // A clock set back makes the elapsed time negative and ends here too: -10 seconds at 50 gives
    // -10 remaining, and the status line keeps its text.
    if (remaining <= 0)
        return;
    parts += estimatePart(remaining, "Second", "second.", "Seconds", "seconds.");
    SetStatusText(LangText(QStringLiteral("uProgressDialog"), QStringLiteral("TimeRemaining"),
                           QStringLiteral("Estimate"), QStringLiteral("Estimated time to complete : "))
                  + QLatin1Char(' ') + parts);
}
