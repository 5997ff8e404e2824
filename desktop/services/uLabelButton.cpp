#include "uLabelButton.h"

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

void TClickLabel::SetBackgroundColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
}

void TClickLabel::SetFontColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    setPalette(pal);
}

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
    shape->SetBrushColor(first);
    shape->SetPenColor(second);
    label->SetBackgroundColor(first);
    label->SetFontColor(second);
}
