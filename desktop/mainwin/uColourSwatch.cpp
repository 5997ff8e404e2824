// The colour swatch of the settings page and the legend, painted as the globe's presenter
// would fill an area: colour, clear or diagonal cross, with its outline.
#include "uColourSwatch.h"

#include <QMouseEvent>
#include <QPainter>

QColor BgrToColour(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

uint32_t ColourToBgr(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

TColourSwatch::TColourSwatch(QWidget *parent) : QWidget(parent) { setFixedSize(24, 16); }

void TColourSwatch::SetFill(uint32_t colour, int style)
{
    FillColour = colour;
    FillStyle = style;
    update();
}

void TColourSwatch::SetOutline(uint32_t colour, int width)
{
    PenColour = colour;
    PenWidth = width;
    update();
}

void TColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const Qt::BrushStyle style = FillStyle == 0 ? Qt::SolidPattern : FillStyle == 7 ? Qt::DiagCrossPattern : Qt::NoBrush;
    p.setBrush(QBrush(BgrToColour(FillColour), style));
    p.setPen(QPen(BgrToColour(PenColour), PenWidth));
    const int inset = (PenWidth + 1) / 2;
    p.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void TColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}
