// The QPainter backend of the globe canvas: pens, brushes (hatches and 8 x 8 patterns),
// fonts with Windows-style text alignment, and the primitives.

#include "OrbPainterBackend.h"

#include <QFontMetrics>
#include <QPen>

// Carries out canvas primitives on the caller's QPainter, taking colours with red in the lowest
// byte. Polygons, polylines, ellipses and rectangles first pass the tool state through Use, which
// sets pen and brush afresh, so they do not depend on what an earlier call left there. Text builds
// its font from the same tool state for drawing and for measuring, which keeps the two in
// agreement. Solid fills and images bypass the tool state.
QColor OrbQColor(TColor colour) { return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)); }

namespace {

QFont MakeFont(const TOrbLogFont &f)
{
    QFont font(f.FaceName.isEmpty() ? QStringLiteral("Arial") : f.FaceName);
    // The sign of Height is dropped, so -12 and 12 both give 12 pixels, and 0 is raised to 1
    // because Qt needs a positive pixel size.
    font.setPixelSize(std::max(1, std::abs(f.Height)));
    font.setWeight(f.Weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

} // namespace

void TOrbPainterBackend::Use(const TOrbToolState &t, bool fill)
{
    QPainter &p = *FPainter;
    p.setRenderHint(QPainter::Antialiasing, false);
    if (t.PenStyle == TPenStyle::psClear) {
        p.setPen(Qt::NoPen);
    } else {
        // Indexed by the value of TPenStyle, so the entries must stay in the order of that enum.
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
        QPen pen(OrbQColor(t.PenColor), std::max(1, t.PenWidth), styles[size_t(t.PenStyle)]);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
    }
    // The order of the tests sets the precedence: no fill or a null brush first, then a pattern
    // image, then a hatch, and a solid colour for the rest.
    if (!fill || t.BrushKind == TOrbBrushKind::Null) {
        p.setBrush(Qt::NoBrush);
    } else if (!t.BrushPattern.isNull()) {
        // Index 0 takes the text colour, index 1 the background (none when transparent).
        QImage pattern = t.BrushPattern.convertToFormat(QImage::Format_Indexed8);
        pattern.setColorCount(2);
        pattern.setColor(0, OrbQColor(t.TextColor).rgb());
        pattern.setColor(1, t.BkTransparent ? qRgba(0, 0, 0, 0) : OrbQColor(t.BkColor).rgb());
        // ARGB32 keeps the zero alpha of index 1, so what is already drawn shows through a
        // transparent pattern.
        p.setBrush(QBrush(pattern.convertToFormat(QImage::Format_ARGB32)));
    } else if (t.BrushKind == TOrbBrushKind::Hatched) {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The clamp keeps the index inside the table: a hatch of 9 becomes 5, the diagonal cross.
        p.setBrush(QBrush(OrbQColor(t.BrushColor), hatches[size_t(std::clamp(t.BrushHatch, 0, 5))]));
        p.setBackgroundMode(t.BkTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
        p.setBackground(OrbQColor(t.BkColor));
    } else {
        p.setBrush(OrbQColor(t.BrushColor));
    }
}

void TOrbPainterBackend::Polygon(const QPoint *points, int n, const TOrbToolState &tools)
{
    Use(tools, true);
    FPainter->drawPolygon(points, n, Qt::OddEvenFill);
}

void TOrbPainterBackend::Polyline(const QPoint *points, int n, const TOrbToolState &tools)
{
    Use(tools, false);
    FPainter->drawPolyline(points, n);
}

void TOrbPainterBackend::Ellipse(const QRect &box, const TOrbToolState &tools)
{
    Use(tools, true);
    FPainter->drawEllipse(box);
}

void TOrbPainterBackend::Rectangle(const QRect &box, const TOrbToolState &tools)
{
    Use(tools, true);
    FPainter->drawRect(box);
}

void TOrbPainterBackend::FillRect(const QRect &box, TColor colour) { FPainter->fillRect(box, OrbQColor(colour)); }

void TOrbPainterBackend::SetPixel(int x, int y, TColor colour)
{
    // Replaces the painter's pen without restoring it; Use sets its own before the next shape.
    FPainter->setPen(QPen(OrbQColor(colour), 1));
    FPainter->drawPoint(x, y);
}

void TOrbPainterBackend::TextOut(int x, int y, const QString &text, const TOrbToolState &tools)
{
    const QFont font = MakeFont(tools.Font);
    const QFontMetrics m(font);
    const int w = m.horizontalAdvance(text);
    // TA_ flags: horizontal 0 left, 2 right, 6 centre; vertical 0 top, 8 bottom, 24 baseline.
    const int h = tools.TextAlign & 6, v = tools.TextAlign & 24;
    const int dx = h == 6 ? -w / 2 : h == 2 ? -w : 0;
    // drawText takes y as the baseline, so top alignment moves down by the ascent and bottom
    // alignment up by the descent. For text 40 wide, dx is 0, -20 when centred or -40 when
    // right-aligned.
    const int dy = v == 24 ? 0 : v == 8 ? -m.descent() : m.ascent();
    FPainter->save();
    FPainter->setFont(font);
    // Moving the origin to the anchor before rotating makes the text and its background box turn
    // about (x, y).
    FPainter->translate(x, y);
    if (tools.Font.Escapement)
        FPainter->rotate(-tools.Font.Escapement / 10.0);
    if (!tools.BkTransparent)
        FPainter->fillRect(QRect(dx, dy - m.ascent(), w, m.height()), OrbQColor(tools.BkColor));
    FPainter->setPen(OrbQColor(tools.TextColor));
    FPainter->drawText(dx, dy, text);
    FPainter->restore();
}

// Measures the unrotated text; Escapement does not enter into the size.
QSize TOrbPainterBackend::TextExtent(const QString &text, const TOrbToolState &tools)
{
    const QFontMetrics m(MakeFont(tools.Font));
    return {m.horizontalAdvance(text), m.height()};
}

void TOrbPainterBackend::StretchDraw(const QRect &box, const QImage &image) { FPainter->drawImage(box, image); }
