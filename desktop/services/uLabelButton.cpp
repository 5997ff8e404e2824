// Flat buttons drawn as a shape under a clickable label, in a normal or highlighted look, and the
// helpers that build such a button and an OK and Cancel row.
#include "uLabelButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor &c)
{
    brush = c;
    update();
}

void TShape::SetPenColor(const QColor &c)
{
    pen = c;
    update();
}

void TShape::SetPenWidth(int w)
{
    penWidth = w;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setBrush(brush);
    p.setPen(QPen(pen, penWidth));
    const int inset = penWidth / 2;
    p.drawRect(rect().adjusted(inset, inset, -inset - (penWidth % 2 ? 1 : 0), -inset - (penWidth % 2 ? 1 : 0)));
}

TClickLabel::TClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

QColor TClickLabel::BackgroundColor() const { return palette().color(QPalette::Window); }

QColor TClickLabel::FontColor() const { return palette().color(QPalette::WindowText); }

// The disabled colours stay the style's, so a button with nothing to do looks switched off.
static void setEnabledColour(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
    w->setPalette(pal);
}

void TClickLabel::SetBackgroundColor(const QColor &c) { setEnabledColour(this, QPalette::Window, c); }

void TClickLabel::SetFontColor(const QColor &c) { setEnabledColour(this, QPalette::WindowText, c); }

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void TLabelButton::SetHighlight(TShape *shape, TClickLabel *label, bool highlighted)
{
    const QColor first(BgrColor(highlighted ? 0xFFFFBD : 0xC0C0C0));
    const QColor second(BgrColor(highlighted ? 0x9C3000 : 0x636363));
    if (!shape) {
        // a label that draws its own border: the look goes into its style sheet
        label->setStyleSheet(QStringLiteral("border: 1px solid %2; background: %1; color: %2;")
                                 .arg(first.name(), second.name()));
        return;
    }
    shape->SetBrushColor(first);
    shape->SetPenColor(second);
    label->SetBackgroundColor(first);
    label->SetFontColor(second);
}

TClickLabel *CreateLabelButton(QWidget *parent, const QString &name, const QString &caption, TShape **shape)
{
    auto *frame = new TShape(parent);
    frame->setObjectName(QStringLiteral("shp") + name);
    frame->SetPenWidth(2);
    frame->setFixedHeight(25);
    auto *label = new TClickLabel(caption, frame);
    label->setObjectName(QStringLiteral("lbl") + name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(71, 21);
    auto *layout = new QGridLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    // 75 pixels wide, wider when a translation needs it
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(label);
    TLabelButton::SetHighlight(frame, label, true);
    if (shape)
        *shape = frame;
    return label;
}

QHBoxLayout *CreateOKCancelRow(QWidget *parent, TClickLabel *&ok, TClickLabel *&cancel)
{
    ok = CreateLabelButton(parent, QStringLiteral("OK"), QStringLiteral("OK"));
    cancel = CreateLabelButton(parent, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok->parentWidget());
    row->addWidget(cancel->parentWidget());
    return row;
}
