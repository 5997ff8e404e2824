// The About form (also the start-up splash) and the software-update result forms.
// Their texts are translated by their language-transform components when built.
#include "uAbout.h"

#include "uJpeg.h"

#include "Commons.h"
#include "uLabelButton.h"
#include "uLanguageTransform.h"
#include "uNamed.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

// Builds three dialogs in code, with widgets parented so that Qt frees them along with their form.
// Each constructor creates its widgets, connects the closing button and runs the language
// transform last. The About and failure forms also fill in text when shown: Qt calls showEvent,
// which calls FormShow, so whatever FormShow reads must be set before the form appears. The global
// pointers start null and the constructors do not assign them, so building a form does not make it
// reachable through them.
TfrmAbout *frmAbout = nullptr;
TfrmSoftwareUpdateSuccess *frmSoftwareUpdateSuccess = nullptr;
TfrmSoftwareUpdateFail *frmSoftwareUpdateFail = nullptr;

namespace {

// The flat OK button of the small forms, in its highlighted look.
TClickLabel *okButton(QDialog *form, QVBoxLayout *layout)
{
    // The form owns the shape and the shape owns the label, so the returned pointer is valid only
    // as long as the form. The caller connects the label's Click itself.
    auto *shape = named(new TShape(form), "Shape1");
    auto *ok = named(new TClickLabel(QStringLiteral("OK"), shape), "lblOK");
    ok->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(shape))->addWidget(ok);
    shape->setFixedSize(75, 25);
    TLabelButton::SetHighlight(shape, ok, true);
    layout->addWidget(shape, 0, Qt::AlignRight);
    return ok;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About current map"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    imgAboutPicture = named(new QLabel(this), "imgAboutPicture");
    lblTrailonVer = named(new QLabel(QStringLiteral("Trailon Desktop 2005"), this), "lblTrailonVer");
    redtAboutText = named(new QTextEdit(this), "redtAboutText");
    redtAboutText->setReadOnly(true);
    lblClose = named(new QPushButton(QStringLiteral("Close"), this), "lblClose");
    // the form's picture, beside the program
    const QImage picture = ReadJpegFile(QCoreApplication::applicationDirPath() + QStringLiteral("/about.jpg"));
    // A null image means the picture could not be read; the label then stays without a pixmap and
    // the form still works.
    if (!picture.isNull()) imgAboutPicture->setPixmap(QPixmap::fromImage(picture));
    layout->addWidget(imgAboutPicture);
    layout->addWidget(lblTrailonVer);
    layout->addWidget(redtAboutText, 1);
    layout->addWidget(lblClose, 0, Qt::AlignRight);
    setMinimumSize(360, 120);
    connect(lblClose, &QPushButton::clicked, this, &TfrmAbout::lblCloseClick);
    // Created after the widgets above, so that the finished form is there to translate.
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
}

// Lines up name and version columns by measuring the text before each line's first tab and placing
// the tab stop beyond the widest. If the widest name measures 80.3 pixels, it rounds up to 81 and
// the stop lands at 97. Lines without a tab do not count, and empty text gives a stop of 16.
void TfrmAbout::SetVersionText(const QString &text)
{
    // the tab counts were made for one font's widths; a single stop past the longest name
    // lines the versions up in any
    QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    const QFontMetricsF metrics(redtAboutText->document()->defaultFont());
    for (QString &line : lines) {
        // A run of tabs must become one, since each extra tab would jump to a further stop and
        // push that version out of its column.
        line.replace(QRegularExpression(QStringLiteral("\t+")), QStringLiteral("\t"));
        if (const qsizetype tab = line.indexOf(QLatin1Char('\t')); tab >= 0)
            widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(line.left(tab)))));
    }
    redtAboutText->setTabStopDistance(widest + 16);
    redtAboutText->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmAbout::SetSplashMode(bool splash)
{
    splashMode = splash;
    redtAboutText->setVisible(!splash);
    lblClose->setVisible(!splash);
    // Changing a window flag makes Qt hide a window that is already visible, so call this before
    // showing the form, or show it again afterwards.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    if (splash)
        setWindowTitle(QString());
    imgAboutPicture->setVisible(false);
    lblTrailonVer->setVisible(false);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAbout::FormShow()
{
    // Set at each show, so this replaces whatever text the label had from construction or
    // translation. Only product type 6 shows its own title.
    lblTrailonVer->setText(GetProductType() == 6 ? GetProductTitle() : QStringLiteral("Trailon Desktop 2005"));
}

void TfrmAbout::lblCloseClick()
{
    // the box the button sits on: the About command may show an instance of its own
    close();
}

TfrmSoftwareUpdateSuccess::TfrmSoftwareUpdateSuccess(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSoftwareUpdateSuccess"));
    setWindowTitle(QStringLiteral("Wyv - Software Update"));
    auto *layout = new QVBoxLayout(this);
    lblSuccessMessage = named(new QLabel(QStringLiteral("The unit's software is updated."), this), "lblSuccessMessage");
    lblSuccessMessage->setWordWrap(true);
    layout->addWidget(lblSuccessMessage);
    lblOK = okButton(this, layout);
    connect(lblOK, &TClickLabel::Click, this, &TfrmSoftwareUpdateSuccess::OKClick);
    LanguageTransform = new TLanguageTransform(this);
    LanguageTransform->Loaded();
}

// Closing only hides the form, as nothing here sets delete-on-close; the owner still holds it and
// can show it again.
void TfrmSoftwareUpdateSuccess::OKClick() { close(); }

TfrmSoftwareUpdateFail::TfrmSoftwareUpdateFail(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSoftwareUpdateFail"));
    setWindowTitle(QStringLiteral("Wyv - Software Update"));
    auto *layout = new QVBoxLayout(this);
    lblFailMessage = named(new QLabel(QStringLiteral("The software update failed."), this), "lblFailMessage");
    memReasons = named(new QPlainTextEdit(QStringLiteral("#show reasons and solutions#"), this), "memReasons");
    memReasons->setReadOnly(true);
    layout->addWidget(lblFailMessage);
    layout->addWidget(memReasons, 1);
    lblOK = okButton(this, layout);
    connect(lblOK, &TClickLabel::Click, this, &TfrmSoftwareUpdateFail::OKClick);
    LanguageTransform1 = new TLanguageTransform(this);
    LanguageTransform1->Loaded();
}

void TfrmSoftwareUpdateFail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Copies Reasons over the placeholder at each show. A change to Reasons while the form is open
// does not appear until it is shown again.
void TfrmSoftwareUpdateFail::FormShow() { memReasons->setPlainText(Reasons); }

void TfrmSoftwareUpdateFail::OKClick() { close(); }
