// Writes the GPS search button's glyphs beside the program: looking.bmp (a lens),
// found.bmp (a tick) and NotFound.bmp (a cross), 16 by 16 on the button's grey; and the side
// panel's toggle: shrink.bmp (an arrow to the left) and expand.bmp (to the right).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

bool writeGlyph(const QString &file, const QColor &colour, const std::function<void(QPainter &)> &draw)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    draw(p);
    p.end();
    return image.save(file, "BMP");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool ok = writeGlyph(out.filePath("looking.bmp"), Qt::darkBlue,
                               [](QPainter &p) {
                                   p.drawEllipse(QRectF(2, 2, 8, 8));
                                   p.drawLine(QPointF(9, 9), QPointF(14, 14));
                               }) &&
                    writeGlyph(out.filePath("found.bmp"), Qt::darkGreen,
                               [](QPainter &p) { p.drawPolyline(QPolygonF({{2, 8}, {6, 12}, {14, 3}})); }) &&
                    writeGlyph(out.filePath("NotFound.bmp"), Qt::darkRed, [](QPainter &p) {
                        p.drawLine(QPointF(3, 3), QPointF(13, 13));
                        p.drawLine(QPointF(13, 3), QPointF(3, 13));
                    }) &&
                    writeGlyph(out.filePath("shrink.bmp"), Qt::black,
                               [](QPainter &p) { p.drawPolyline(QPolygonF({{10, 3}, {5, 8}, {10, 13}})); }) &&
                    writeGlyph(out.filePath("expand.bmp"), Qt::black,
                               [](QPainter &p) { p.drawPolyline(QPolygonF({{6, 3}, {11, 8}, {6, 13}})); });
    return ok ? 0 : 1;
}
