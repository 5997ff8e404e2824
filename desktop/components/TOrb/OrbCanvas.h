#pragma once
// The drawing canvas of a globe: sizes in units of measure, colour adjustment, clipping of
// projected point lists, whole chain stores with the cut at the map's antimeridian, and the
// texture mapping of the surface. Finished primitives go to a backend (QPainter or a recorder).

#include "OrbAttributes.h"
#include "OrbBase.h"
#include "OrbObjects.h"
#include "OrbPointStore.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <unordered_map>

// The tools a primitive is drawn with.
struct TOrbToolState {
    TPenStyle PenStyle = TPenStyle::psSolid;
    int32_t PenWidth = 1;
    TColor PenColor = 0;
    TOrbBrushKind BrushKind = TOrbBrushKind::Solid;
    int BrushHatch = 0;
    TColor BrushColor = 0xFFFFFF;
    QImage BrushPattern; // set for pattern brushes
    TOrbLogFont Font;
    bool BkTransparent = false;
    TColor BkColor = 0xFFFFFF;
    TColor TextColor = 0;
    int TextAlign = 0; // the Windows TA_ flags: 2 right, 6 centre, 8 bottom, 24 baseline
};

// Where the canvas's primitives end up.
class IOrbCanvasBackend {
public:
    virtual ~IOrbCanvasBackend() = default;
    virtual void Polygon(const QPoint *points, int n, const TOrbToolState &tools) = 0;
    virtual void Polyline(const QPoint *points, int n, const TOrbToolState &tools) = 0;
    virtual void Ellipse(const QRect &box, const TOrbToolState &tools) = 0;
    virtual void Rectangle(const QRect &box, const TOrbToolState &tools) = 0;
    virtual void FillRect(const QRect &box, TColor colour) = 0;
    virtual void SetPixel(int x, int y, TColor colour) = 0;
    virtual void TextOut(int x, int y, const QString &text, const TOrbToolState &tools) = 0;
    virtual QSize TextExtent(const QString &text, const TOrbToolState &tools) = 0;
    virtual void StretchDraw(const QRect &box, const QImage &image) = 0;
};

class TOrbCanvas : public IOrbCanvas {
public:
    explicit TOrbCanvas(TOrbBase *globe, int32_t screenDpi = 96);
    ~TOrbCanvas() override;
    TOrbCanvas(const TOrbCanvas &) = delete;
    TOrbCanvas &operator=(const TOrbCanvas &) = delete;

    // Copies size, tools and densities of another canvas (the back buffer is made anew).
    void Assign(const TOrbCanvas &other);
    // A new canvas for the same globe with this one's size, tools and densities.
    std::unique_ptr<TOrbCanvas> Clone() const;
    TOrbBase *Globe() const { return FGlobe; }
    TOrbProjection *GetProjection() const { return FGlobe->Projection(); }

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t TargetDpi() const { return FTargetDpi; }
    int32_t ScreenDpi() const { return FScreenDpi; }
    // Resizes keeping the geographic centre and makes a back buffer of that size.
    bool SetSize(int32_t w, int32_t h, int32_t dpi);
    bool Resize(int32_t w, int32_t h);
    QImage &BackBuffer() { return FBack; }
    // RGB bytes of pixel (x, y), top-down; nullptr outside the buffer.
    uint8_t *PixelAt(int32_t x, int32_t y);

    // Primitives go to the backend given; Begin and End bracket a buffered frame.
    void SetBackend(IOrbCanvasBackend *backend) { FBackend = backend; }
    IOrbCanvasBackend *Backend() const { return FBackend; }
    void BeginBuffered(IOrbCanvasBackend *bufferBackend);
    void EndBuffered(IOrbCanvasBackend *target);
    bool Buffered() const { return FBuffered; }
    // Selects the canvas's own pen, brush and font again.
    void RefreshTools();

    int32_t ColorAdjustPercent() const { return FAdjustPercent; }
    TColor ColorAdjustTarget() const { return FAdjustTarget; }
    void SetColorAdjustPercent(int32_t p);
    void SetColorAdjustTarget(TColor c);

    int32_t UnitsToOrb(TOrbUnitTypes unit, int32_t value) const;

    int32_t ClipPoints(int32_t n, int flags, int margin);
    void RenderChainStore(TChainStore &chains, int flags, int margin);
    void DrawVectorArc(const TVector3 &start, const TMatrix3 &rotation, int steps, int32_t height);
    void RenderTexture(const TTextureData &texture);
    void RenderTextureTriangle(const TOrbPoint (&points)[3], const TTextureData &texture);

    // Plain primitives with the selected tools.
    void Ellipse(const QRect &box);
    void Rectangle(const QRect &box);
    void FillRect(const QRect &box, TColor colour);
    void SetPixel(int x, int y, TColor colour);
    void TextOut(int x, int y, const QString &text);
    QSize TextExtent(const QString &text);
    void StretchDraw(const QRect &box, const QImage &image);
    // The current tools (pen width for margins, colours for tests).
    const TOrbToolState &Tools() const { return FTools; }

    TOrbPen &Pen() { return FPen; }
    TOrbBrush &Brush() { return FBrush; }
    TOrbFont &SymbolFont() { return FSymbolFont; }
    TOrbFont &TextFont() { return FTextFont; }

    // IOrbCanvas
    int32_t ToolGeneration() const override { return FGeneration; }
    int32_t SizeToPixels(int32_t value, TOrbUnitTypes unit) const override;
    int32_t UnitSizeToPixels(int32_t value, TOrbUnitTypes unit) const override;
    TColor AdjustColor(TColor colour) const override;
    int32_t Altitude() const override;
    int32_t MinTextHeight() const override { return FGlobe->MinTextHeight(); }
    int32_t MaxTextHeight() const override { return FGlobe->MaxTextHeight(); }
    TOrbHandle SelectedPen() const override;
    TColor SelectedPenColor() const override { return FGlobe->SelectedPenColor(); }
    TOrbHandle SelectedBrush() const override;
    TOrbHandle CreatePen(TPenStyle style, int32_t width, TColor colour) override;
    TOrbHandle CreateBrush(TOrbBrushKind kind, int hatch, TColor colour) override;
    TOrbHandle CreatePatternBrush(const QImage &pattern) override;
    TOrbHandle CreateFont(const TOrbLogFont &font) override;
    void SelectObject(TOrbHandle handle) override;
    void SelectStockObject(TOrbStockObject stock) override;
    void DeleteObject(TOrbHandle handle) override;
    void SetBkModeTransparent(bool transparent) override { FTools.BkTransparent = transparent; }
    void SetBkColor(TColor colour) override { FTools.BkColor = colour; }
    void SetTextColor(TColor colour) override { FTools.TextColor = colour; }
    void SetTextAlign(int align) override { FTools.TextAlign = align; }
    void DrawPoints(int n, int flags, int margin) override;

private:
    struct TTool {
        enum { Pen, Brush, Font } Kind;
        TOrbToolState State; // only the part of the kind is used
    };
    void ApplyTool(const TTool &tool);
    TOrbHandle AddTool(const TTool &tool) const;
    // Selects the globe's transparent tools during the far-side pass.
    void SelectFarSideTools();
    void DrawPieces(std::vector<std::vector<TOrbPoint>> &pieces, bool closed, bool heights, int flags, int margin);

    TOrbBase *FGlobe;
    IOrbCanvasBackend *FBackend = nullptr;
    IOrbCanvasBackend *FTargetBackend = nullptr;
    bool FBuffered = false;
    int32_t FWidth = 150, FHeight = 150;
    int32_t FTargetDpi, FScreenDpi;
    TOrbPen FPen;
    TOrbBrush FBrush;
    TOrbFont FSymbolFont, FTextFont;
    QImage FBack;
    int32_t FGeneration = 0;
    int32_t FAdjustPercent = 0;
    TColor FAdjustTarget = 0xC0C0C0;
    TOrbToolState FTools;
    mutable std::unordered_map<TOrbHandle, TTool> FHandles;
    mutable TOrbHandle FNextHandle = 1;
    mutable TOrbHandle FSelectedPen = 0, FSelectedBrush = 0;
    mutable TColor FSelectedPenColour = 0, FSelectedBrushColour = 0;
};
