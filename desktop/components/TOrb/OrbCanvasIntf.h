#pragma once
// What the model needs of a drawing surface. The globe control implements it with Qt
// (QPainter over a QImage back buffer); tests implement it with a recording fake.

#include "OrbSysUtils.h"

#include <QImage>
#include <QString>
#include <cstdint>

// A colour as the records store it: $00BBGGRR.
using TColor = uint32_t;
// A platform drawing tool made by the canvas; 0 is none.
using TOrbHandle = uintptr_t;

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// What a released tool puts back into the surface before its handle goes.
enum class TOrbStockObject { Default, BlackPen, WhiteBrush, SystemFont };

enum class TOrbBrushKind { Solid, Null, Hatched };

struct TOrbLogFont {
    int32_t Height = 0; // negative: character height in pixels
    int32_t Escapement = 0; // tenths of a degree, counter-clockwise
    int32_t Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    QString FaceName;
};

class IOrbCanvas {
public:
    virtual ~IOrbCanvas() = default;

    // Changes whenever the colour adjustment changes: tools made for another generation are re-made.
    virtual int32_t ToolGeneration() const = 0;
    virtual int32_t SizeToPixels(int32_t value, TOrbUnitTypes unit) const = 0;
    virtual int32_t UnitSizeToPixels(int32_t value, TOrbUnitTypes unit) const = 0;
    virtual TColor AdjustColor(TColor colour) const = 0;
    // The projection's altitude; sizes in ground units are re-made when it changes.
    virtual int32_t Altitude() const = 0;
    virtual int32_t MinTextHeight() const = 0;
    virtual int32_t MaxTextHeight() const = 0;
    virtual TOrbHandle SelectedPen() const = 0;
    virtual TColor SelectedPenColor() const = 0;
    virtual TOrbHandle SelectedBrush() const = 0;

    virtual TOrbHandle CreatePen(TPenStyle style, int32_t width, TColor colour) = 0;
    virtual TOrbHandle CreateBrush(TOrbBrushKind kind, int hatch, TColor colour) = 0;
    // An 8 x 8 one-bit pattern: index 0 takes the text colour, 1 the background.
    virtual TOrbHandle CreatePatternBrush(const QImage &pattern) = 0;
    virtual TOrbHandle CreateFont(const TOrbLogFont &font) = 0;
    virtual void SelectObject(TOrbHandle handle) = 0;
    virtual void SelectStockObject(TOrbStockObject stock) = 0;
    virtual void DeleteObject(TOrbHandle handle) = 0;
    virtual void SetBkModeTransparent(bool transparent) = 0;
    virtual void SetBkColor(TColor colour) = 0;
    virtual void SetTextColor(TColor colour) = 0;
    virtual void SetTextAlign(int align) = 0;

    // Draws ScreenPointBuffer[0..n-1] as a polygon ($0002 in flags) or a polyline, clipped
    // at the edges named by the flags' $3C00 bits with the given margin.
    virtual void DrawPoints(int n, int flags, int margin) = 0;
};
