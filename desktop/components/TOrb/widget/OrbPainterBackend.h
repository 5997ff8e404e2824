#pragma once
// The canvas backend that draws with QPainter: no antialiasing, odd-even fill.

#include "OrbCanvas.h"

#include <QPainter>

QColor OrbQColor(TColor colour);

class TOrbPainterBackend : public IOrbCanvasBackend {
public:
    // The painter stays the caller's and must be active.
    explicit TOrbPainterBackend(QPainter *painter) : FPainter(painter) {}
    void Polygon(const QPoint *points, int n, const TOrbToolState &tools) override;
    void Polyline(const QPoint *points, int n, const TOrbToolState &tools) override;
    void Ellipse(const QRect &box, const TOrbToolState &tools) override;
    void Rectangle(const QRect &box, const TOrbToolState &tools) override;
    void FillRect(const QRect &box, TColor colour) override;
    void SetPixel(int x, int y, TColor colour) override;
    void TextOut(int x, int y, const QString &text, const TOrbToolState &tools) override;
    QSize TextExtent(const QString &text, const TOrbToolState &tools) override;
    void StretchDraw(const QRect &box, const QImage &image) override;

private:
    void Use(const TOrbToolState &tools, bool fill);
    QPainter *FPainter;
};
