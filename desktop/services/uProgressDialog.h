// Long work on the unit or a card as a progress action: four steps that one runner
// executes inside an always-on-top dialog with a time estimate and a cooperative Cancel.
#pragma once

#include "uExceptions.h"
#include "uLabelButton.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QProgressBar;
class TLanguageTransform;
class TfrmProgressDialog;

// Raised by CheckCancel once the user pressed Cancel.
class EProgressCancelledException : public Exception {
public:
    EProgressCancelledException() : Exception(QStringLiteral("Cancelled")) {}
    QString ClassName() const override { return QStringLiteral("EProgressCancelledException"); }
};

class TProgressAction {
public:
    virtual ~TProgressAction() = default;

    QString ItemName() const { return itemName; }
    void SetItemName(const QString &name) { itemName = name; }
    QString ItemFolder() const { return itemFolder; }
    void SetItemFolder(const QString &folder) { itemFolder = folder; }

    // The dialog that runs the action; null outside the run and during CloseDown.
    TfrmProgressDialog *Dialog = nullptr;

    virtual void Initialize(); // hides Cancel
    virtual void Execute() = 0;
    virtual void CloseDown() = 0;
    virtual void CheckCancel(); // raises EProgressCancelledException after Cancel

private:
    QString itemName;
    QString itemFolder;
};

class TfrmProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressDialog(QWidget *owner = nullptr);

    // The only way to run an action: the runner owns it and frees it, and the dialog is
    // gone before any exception of the steps reaches the caller.
    static void RunProgressAction(std::unique_ptr<TProgressAction> Action);

    // The time source of the estimate; tests set their own (nullptr: the system clock).
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    void SetCaptionText(const QString &text);
    void SetMajorTitle(const QString &text);
    void SetMinorTitle(const QString &text);
    void SetStatusText(const QString &text);
    void SetProgress(int position);
    void StepProgress(int delta);
    int GetProgress() const;
    void SetCancelVisible(bool value);
    void SetCancelHighlight(bool value);
    void StartTiming();
    void ArrangeControls();
    void UpdateTimeEstimate(int position);

    bool CancelVisible = false;
    bool Cancelled = false;
    QDateTime StartTime;

    TShape *Shape1;
    QLabel *lblMajorTitle;
    QLabel *lblMinorTitle;
    QFrame *pnlProgressBar;
    QProgressBar *pbProgress;
    QFrame *pnlStatusArea;
    QLabel *lblStatusArea;
    TShape *shpCancel;
    TClickLabel *lblCancel;
    TLabelButton *LabelButton1;
    TLanguageTransform *ltProgress;

public slots:
    void CancelClick();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setPosition(int position); // clamped to the bar's range
    void repaintNow();
    int position = 0;
};
