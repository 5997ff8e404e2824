// The program's exception report: device communication errors told apart from all others, with
// every text taken from the language library, shown as a modal dialog.
#include "uException.h"

#include "uExceptions.h"
#include "uLanguageTransform.h"

#include <QApplication>
#include <QGridLayout>

namespace {

// Device messages are cut to this many characters before they serve as a lookup key, so a table
// entry is found only if its key is cut the same way: of a 70-character message the first 50
// count, a shorter one is used whole.
constexpr int kDeviceMessageLength = 50;

QString text(const QString &section, const QString &ident, const QString &key, const QString &def)
{
    return TLanguageTransformManager::TransformManager().TransformSingleString(section, ident, key, def);
}

} // namespace

// Creates the widgets without any report text; BuildExceptionDialog fills in the labels and the
// title afterwards. Each widget has the dialog or its frame as parent, so Qt deletes them together
// with the dialog.
TfrmException::TfrmException(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmException"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    const QString grey = QStringLiteral("color: #636363; font-family: Tahoma;");
    lblMessage1 = new QLabel(this);
    lblMessage1->setObjectName(QStringLiteral("lblMessage1"));
    lblMessage1->setWordWrap(true);
    lblMessage1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMessage1->setStyleSheet(grey);
    lblMessage2 = new QLabel(this);
    lblMessage2->setObjectName(QStringLiteral("lblMessage2"));
    lblMessage2->setWordWrap(true);
    lblMessage2->setStyleSheet(grey);
    shpOK = new TShape(this);
    shpOK->setObjectName(QStringLiteral("shpOK"));
    shpOK->SetPenWidth(2);
    lblOK = new TClickLabel(QStringLiteral("OK"), shpOK);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setAlignment(Qt::AlignCenter);
    auto *okLayout = new QGridLayout(shpOK);
    // The margins equal the pen width of 2, which leaves the label 71 by 21 inside the fixed 75 by
    // 25 frame, with the outline uncovered.
    okLayout->setContentsMargins(2, 2, 2, 2);
    okLayout->addWidget(lblOK);
    shpOK->setFixedSize(75, 25);
    TLabelButton::SetHighlight(shpOK, lblOK, true);
    auto *layout = new QGridLayout(this);
    // The explanation spans both columns; below it the description shares a row with the button
    // and takes the extra width when the dialog grows.
    layout->addWidget(lblMessage1, 0, 0, 1, 2);
    layout->addWidget(lblMessage2, 1, 0);
    layout->addWidget(shpOK, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->setColumnStretch(0, 1);
    setMinimumSize(490, 97);
    connect(lblOK, &TClickLabel::Click, this, &TfrmException::lblOKClick);
}

void TfrmException::lblOKClick() { accept(); }

// Picks the texts by the exception's dynamic type and hands the unshown dialog to the caller, who
// owns it.
std::unique_ptr<TfrmException> BuildExceptionDialog(const std::exception &E)
{
    QString title, explanation, label, description;
    const auto *own = dynamic_cast<const Exception *>(&E);
    // The program's own exceptions carry their text as a QString; their what() is UTF-8, which the
    // local 8-bit conversion could garble, so only foreign exceptions go through it.
    const QString message = own ? own->Message : QString::fromLocal8Bit(E.what());
    // The cast also succeeds for classes derived from ENavRAPIException, such as
    // ENavRAPIStorageException, so these all get the device texts.
    if (const auto *device = dynamic_cast<const ENavRAPIException *>(&E)) {
        const QString dc = QStringLiteral("DeviceCommunicationError");
        title = text(dc, QStringLiteral("Device Communication Error"), QStringLiteral("Caption"),
                     QStringLiteral("Device Communication Error"));
        explanation = text(dc, QStringLiteral("lblExplanationtext"), QStringLiteral("Caption"),
                           QStringLiteral("A problem has occurred while communicating with th device. Please retry your "
                                          "last task. If the problem persists please contact KORVEX."));
        label = text(dc, QStringLiteral("Error Handler"), QStringLiteral("Caption"), QStringLiteral("Error Description"));
        const QString cut = message.left(kDeviceMessageLength);
        // ClassName() is virtual, so the lookup uses the name of the class actually thrown. The
        // cut message is both key and default: without a table entry the user sees at most 50
        // characters of it, whereas other errors show their message whole.
        description = text(QStringLiteral("ENavRAPIException"), device->ClassName(), cut, cut);
    } else {
        const QString eh = QStringLiteral("ErrorHandler");
        title = text(eh, QStringLiteral("Error Handler"), QStringLiteral("Caption"), QStringLiteral("Unexpected Error"));
        explanation = text(eh, QStringLiteral("lblExplanationtext"), QStringLiteral("Caption"),
                           QStringLiteral("An unexpected error has occurred. Please retry your last task. If the problem "
                                          "persists please contact KORVEX."));
        label = text(eh, QStringLiteral("Error Handler"), QStringLiteral("Caption"), QStringLiteral("Error Description"));
        description = message;
    }
    auto form = std::make_unique<TfrmException>();
    form->lblOK->setText(text(QStringLiteral("ErrorHandler"), QStringLiteral("lblOK"), QStringLiteral("Caption"),
                              QStringLiteral("OK")));
    form->setWindowTitle(title);
    form->lblMessage1->setText(explanation);
    form->lblMessage2->setText(label + QStringLiteral("::") + description);
    return form;
}

void ShowExceptionDialog(const std::exception &E)
{
    std::unique_ptr<TfrmException> form = BuildExceptionDialog(E);
    // activeWindow() is null while no window of the program is active; the dialog then keeps the
    // position Qt chooses.
    if (QWidget *main = QApplication::activeWindow())
        form->move(main->geometry().center() - form->rect().center());
    // Blocks until the dialog is closed; the unique_ptr then destroys it.
    form->exec();
}
