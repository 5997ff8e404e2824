/*
 * Stands in for the widget and its drawing surface. Code under test draws through the orb's
 * canvas, which appends its tool changes and draw calls to a log, and the test reads that log
 * afterwards. Points do not arrive as arguments: they are taken from the shared ScreenPointBuffer,
 * which the orb acquires when built and releases when destroyed, so an orb must be alive while
 * points are drawn. Line, triangle and redraw requests bypass the canvas and are kept or counted
 * on the orb itself.
 */
#pragma once
// A globe host and a recording canvas for tests that need no window.

#include "OrbCanvasIntf.h"
#include "OrbBase.h"
#include "OrbProjections.h"

#include <memory>
#include <vector>

class TRecordingCanvas : public IOrbCanvas {
public:
    // Arguments a call does not have stay 0: a "select" entry fills only A, a "pen" entry holds
    // style, width and colour.
    struct TCall {
        QString What;
        int64_t A = 0, B = 0, C = 0;
    };
    std::vector<TCall> Calls;
    std::vector<std::vector<QPoint>> Drawn; // points of each DrawPoints
    int32_t Generation = 0;
    int32_t AltitudeValue = 1000;
    int32_t MinText = 0, MaxText = 0;
    int32_t PixelsPerUnit = 1; // SizeToPixels of a non-pixel unit: value * factor * this
    TOrbHandle NextHandle = 100;
    // Handles made but not yet deleted, so a test can see a leaked tool as a leftover entry here.
    std::vector<TOrbHandle> Live;

    int32_t ToolGeneration() const override { return Generation; }
    // Pixel sizes pass through untouched. Other units are divided by 1000 in extended precision
    // and rounded once, at the end.
    int32_t SizeToPixels(int32_t value, TOrbUnitTypes unit) const override
    {
        return unit == TOrbUnitTypes::Pixel ? value : OrbRound32(value * OrbUnitFactor(unit) * PixelsPerUnit / 1000.0L);
    }
    int32_t UnitSizeToPixels(int32_t value, TOrbUnitTypes unit) const override { return SizeToPixels(value, unit); }
    // A nonzero Generation also inverts colours, so 0x0000FF becomes 0xFFFF00 and a tool rebuilt
    // after the change can be told from the old one.
    TColor AdjustColor(TColor c) const override { return Generation ? (c ^ 0x00FFFFFFu) : c; }
    int32_t Altitude() const override { return AltitudeValue; }
    int32_t MinTextHeight() const override { return MinText; }
    int32_t MaxTextHeight() const override { return MaxText; }
    TOrbHandle SelectedPen() const override { return 7; }
    TColor SelectedPenColor() const override { return 0x0000FF; }
    TOrbHandle SelectedBrush() const override { return 8; }

    // Handles count up from 100 and are not reused after a delete, which keeps them apart from the
    // fixed selected pen 7 and brush 8.
    TOrbHandle Make(const QString &what, int64_t a, int64_t b, int64_t c)
    {
        Calls.push_back({what, a, b, c});
        Live.push_back(NextHandle);
        return NextHandle++;
    }
    TOrbHandle CreatePen(TPenStyle style, int32_t width, TColor colour) override
    {
        return Make(QStringLiteral("pen"), int(style), width, colour);
    }
    TOrbHandle CreateBrush(TOrbBrushKind kind, int hatch, TColor colour) override
    {
        return Make(QStringLiteral("brush"), int(kind), hatch, colour);
    }
    TOrbHandle CreatePatternBrush(const QImage &pattern) override
    {
        LastPattern = pattern;
        return Make(QStringLiteral("pattern"), pattern.width(), pattern.height(), 0);
    }
    TOrbHandle CreateFont(const TOrbLogFont &font) override
    {
        LastFont = font;
        return Make(QStringLiteral("font"), font.Height, font.Weight, font.Escapement);
    }
    void SelectObject(TOrbHandle h) override { Calls.push_back({QStringLiteral("select"), int64_t(h)}); }
    void SelectStockObject(TOrbStockObject s) override { Calls.push_back({QStringLiteral("stock"), int(s)}); }
    void DeleteObject(TOrbHandle h) override
    {
        Calls.push_back({QStringLiteral("delete"), int64_t(h)});
        std::erase(Live, h);
    }
    void SetBkModeTransparent(bool t) override { Calls.push_back({QStringLiteral("bkmode"), t}); }
    void SetBkColor(TColor c) override { Calls.push_back({QStringLiteral("bkcolor"), c}); }
    void SetTextColor(TColor c) override { Calls.push_back({QStringLiteral("textcolor"), c}); }
    void SetTextAlign(int a) override { Calls.push_back({QStringLiteral("align"), a}); }
    void DrawPoints(int n, int flags, int margin) override
    {
        Calls.push_back({QStringLiteral("draw"), n, flags, margin});
        // Copied at once, because the next draw overwrites the shared buffer; n must not exceed
        // its size.
        Drawn.emplace_back(ScreenPointBuffer.begin(), ScreenPointBuffer.begin() + n);
    }

    int Count(const QString &what) const
    {
        int n = 0;
        for (const TCall &c : Calls)
            n += c.What == what;
        return n;
    }
    QImage LastPattern;
    TOrbLogFont LastFont;
};

class TTestOrb : public TOrbBase {
public:
    // The projection is built in the body, when the size, options and canvas members already exist
    // for any call it makes back to its host.
    explicit TTestOrb(int w = 800, int h = 600) : W(w), H(h)
    {
        OrbAcquirePointBuffers();
        FProjection = std::make_unique<TOrbProjection>(this);
    }
    ~TTestOrb() override
    {
        // Reset by hand: left to member destruction, the projection would outlive the point
        // buffers.
        FProjection.reset();
        OrbReleasePointBuffers();
    }
    int CanvasWidth() const override { return W; }
    int CanvasHeight() const override { return H; }
    TOrbProjection *Projection() const override { return FProjection.get(); }
    IOrbCanvas *Canvas() const override { return &FCanvas; }
    uint32_t OrbOptions() const override { return Options; }
    void Redraw() override { ++Redraws; }
    void DrawLineSteps(const TOrbPoint &a, const TOrbPoint &b, int steps) override { Lines.push_back({a, b, steps}); }
    void RenderTextureTriangle(const TOrbPoint (&)[3]) override { ++Triangles; }
    bool HasSurfaceTexture() const override { return Texture; }

    TRecordingCanvas &Recorder() const { return FCanvas; }
    TOrbProjection &P() const { return *FProjection; }

    int W, H;
    uint32_t Options = goCache3DPoints | goDoubleBuffered;
    int Redraws = 0;
    int Triangles = 0;
    bool Texture = false;
    struct TLine {
        TOrbPoint A, B;
        int Steps;
    };
    std::vector<TLine> Lines;

private:
    // Mutable, since the const accessors hand out a canvas that records into itself.
    mutable TRecordingCanvas FCanvas;
    std::unique_ptr<TOrbProjection> FProjection;
};
