// The globe's drawing canvas: unit conversion, colour adjustment, clipping, chain stores cut
// at the antimeridian with the pole connector, great-circle arcs and texture mapping.

#include "OrbCanvas.h"
#include "OrbConsts.h"
#include "OrbProjections.h"
#include "OrbScreenBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// The platform's MulDiv in 64 bits: rounded half away from zero, saturated to 32 bits.
int32_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    // The product is formed in floating point, so two large 64-bit factors cannot overflow an
    // integer. A quotient of 3.5 becomes 4 and -3.5 becomes -4.
    const Extended q = Extended(a) * Extended(b) / Extended(c);
    return OrbSaturate32(int64_t(q < 0 ? std::ceil(q - 0.5L) : std::floor(q + 0.5L)));
}

// One Sutherland-Hodgman pass against one edge: 0 top, 1 right, 2 bottom, 3 left.
int32_t ClipPass(const QPoint *in, int32_t n, bool closed, QPoint *out, int edge, int32_t w, int32_t h, int margin)
{
    // Membership is tested against the bare canvas edge, while crossings are placed on the line
    // moved out by the margin. The side that clipping adds to a polygon then lies outside the
    // view. With w = 150 and margin 5, the edge from (140,0) to (160,20) leaves through (155,15).
    auto inside = [&](const QPoint &p) {
        switch (edge) {
        case 0: return p.y() >= 0;
        case 1: return p.x() <= w;
        case 2: return p.y() <= h;
        default: return p.x() >= 0;
        }
    };
    const int64_t e = edge == 0 ? -int64_t(margin) : edge == 1 ? int64_t(w) + margin : edge == 2 ? int64_t(h) + margin : -int64_t(margin);
    int32_t k = 0;
    for (int32_t j = 0; j < n; ++j) {
        const QPoint a = in[j];
        // A closed list pairs its last point with the first. An open one pairs the last point with
        // itself, which yields no crossing.
        const QPoint b = j + 1 < n ? in[j + 1] : (closed ? in[0] : in[n - 1]);
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out[k++] = a;
        // Points on opposite sides of an edge differ in the coordinate used as divisor below, so
        // the division by zero case of MulDiv64 cannot arise here.
        if (ia != ib) {
            if (edge == 0 || edge == 2)
                out[k++] = QPoint(OrbSaturate32(b.x() + MulDiv64(e - b.y(), int64_t(a.x()) - b.x(), int64_t(a.y()) - b.y())), int32_t(e));
            else
                out[k++] = QPoint(int32_t(e), OrbSaturate32(b.y() + MulDiv64(e - b.x(), int64_t(a.y()) - b.y(), int64_t(a.x()) - b.x())));
        }
    }
    return k;
}

uint32_t ToRgb(TColor c) { return c & 0xFFFFFF; }

} // namespace

// A null globe is refused at once, because GetProjection and the colour and text height getters
// dereference it unchecked. The target density starts equal to the screen density, so pixel sizes
// pass unchanged until SetSize gives another.
TOrbCanvas::TOrbCanvas(TOrbBase *globe, int32_t screenDpi) : FGlobe(globe), FTargetDpi(screenDpi), FScreenDpi(screenDpi)
{
    if (!globe)
        throw EOrbException(OrbText::CanvasNilParent());
    FPen.Init(0, TPenStyle::psSolid, 1, TOrbUnitTypes::Pixel);
    FBrush.Init(0xFFFFFF, bsSolid);
    FBrush.SetBrushBkColor(0xFFFFFF);
    FSymbolFont.Init(QStringLiteral("WingDings"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
    FTextFont.Init(QStringLiteral("Arial"), 0, 9, TOrbUnitTypes::Pixel, 0, 0);
    // The tool state gets a face and height of its own, so text drawn before the first
    // RefreshTools has a font to use.
    FTools.Font.FaceName = QStringLiteral("Arial");
    FTools.Font.Height = -12;
    FBack = QImage(FWidth, FHeight, QImage::Format_RGB888);
}

TOrbCanvas::~TOrbCanvas()
{
    // The tools hand their handles back to this canvas while it still exists.
    FPen.ReleaseHandle(TOrbStockObject::Default);
    FBrush.ReleaseHandle(TOrbStockObject::Default);
    FSymbolFont.ReleaseHandle(TOrbStockObject::Default);
    FTextFont.ReleaseHandle(TOrbStockObject::Default);
}

// The size is copied straight into the fields, not through Resize, because Resize would also
// rescale and move the projection of this canvas's globe. The globe, the backend and the colour
// adjustment stay as they were.
void TOrbCanvas::Assign(const TOrbCanvas &other)
{
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FPen.Assign(other.FPen);
    FBrush.Assign(other.FBrush);
    FSymbolFont.Assign(other.FSymbolFont);
    FTextFont.Assign(other.FTextFont);
    FTargetDpi = other.FTargetDpi;
    FScreenDpi = other.FScreenDpi;
    FBack = QImage(std::max(1, FWidth), std::max(1, FHeight), QImage::Format_RGB888);
}

// The clone starts without a backend, so its primitives go nowhere until SetBackend is called.
std::unique_ptr<TOrbCanvas> TOrbCanvas::Clone() const
{
    auto c = std::make_unique<TOrbCanvas>(FGlobe, FScreenDpi);
    c->Assign(*this);
    return c;
}

bool TOrbCanvas::SetSize(int32_t w, int32_t h, int32_t dpi)
{
    // Resize comes first, so a refused size leaves the density and the back buffer untouched.
    if (!Resize(w, h))
        return false;
    FTargetDpi = dpi > 0 ? dpi : FScreenDpi;
    FBack = QImage(w, h, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so it must be filled before the texture is drawn with
    // gaps in it.
    FBack.fill(Qt::black);
    return true;
}

// Changes the size and fits the projection to it: first the scale, then the origin. The back
// buffer is left alone; SetSize remakes it. Without a projection only the two fields change.
bool TOrbCanvas::Resize(int32_t w, int32_t h)
{
    if (w < 1 || h < 1)
        return false;
    TOrbProjection *p = GetProjection();
    if (p && FWidth > 0 && FHeight > 0) {
        const int32_t W = FWidth, H = FHeight;
        TOrbPoint centre;
        // The geographic centre has to be read before the scale or origin changes, as it is found
        // through the old ones.
        const bool known = p->ScreenToGeo(W / 2, H / 2, centre);
        // The scale follows the diagonal: going from 300 x 400 to 600 x 800 takes it from 500 to
        // 1000, a ratio of 2.
        const Extended ratio = Hypotenuse(h, w) / Hypotenuse(H, W);
        int32_t x = OrbMulDiv(p->XOrigin(), w, W), y = OrbMulDiv(p->YOrigin(), h, H);
        const uint32_t options = FGlobe->OrbOptions();
        if (!(options & goConstantScaleOnResize) && p->ScaleFactor() > 0) {
            Extended s = p->ScaleFactor() * ratio;
            if (s > 3)
                s = 3;
            // The view measured in globe units must fit 32 bits, so a scale too small for that is
            // raised to the least one that does.
            if (std::max(w, h) / s > 2147483647.0L)
                s = std::max(w, h) / 2147483647.0L;
            const Extended old = p->ScaleFactor();
            // The origin keeps its offset from the middle of the view, stretched by the scale
            // change. With W = 200, origin 120 and the scale doubled at w = 400, it becomes (120 -
            // 100) * 2 + 200 = 240.
            x = OrbRound32((p->XOrigin() - W / 2.0L) / old * s + w / 2.0L);
            y = OrbRound32((p->YOrigin() - H / 2.0L) / old * s + h / 2.0L);
            FGlobe->SetViewRect(QRect(0, 0, OrbRound32(w / s), OrbRound32(h / s)));
            p->StoreZoom(s, x, y);
        }
        if (!(options & goFixedCenterXYOnResize)) {
            QPoint at;
            // Origin minus projected centre is the distance from the old centre point to the
            // origin; added to the new middle, it brings that point back to the middle. If the
            // centre was off the globe or cannot be projected, the origin worked out above stands.
            if (known && p->PointToScreen(centre, at)) {
                x = w / 2 + p->XOrigin() - at.x();
                y = h / 2 + p->YOrigin() - at.y();
            }
        }
        // The size is stored before SetOrigin, so anything that reads the canvas during that call
        // sees the new one.
        FWidth = w;
        FHeight = h;
        p->SetOrigin(QPoint(x, y));
        return true;
    }
    FWidth = w;
    FHeight = h;
    return true;
}

uint8_t *TOrbCanvas::PixelAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= FBack.width() || y >= FBack.height())
        return nullptr;
    // QImage pads its rows to 32 bits, so the pointer may be stepped by 3 within a row, but
    // another row needs another call.
    return FBack.scanLine(y) + size_t(x) * 3;
}

void TOrbCanvas::BeginBuffered(IOrbCanvasBackend *bufferBackend)
{
    FTargetBackend = FBackend;
    FBackend = bufferBackend;
    FBuffered = true;
}

// The caller names the backend that takes over; it need not be the one in use before
// BeginBuffered.
void TOrbCanvas::EndBuffered(IOrbCanvasBackend *target)
{
    FBackend = target;
    FTargetBackend = nullptr;
    FBuffered = false;
}

// The symbol font is left out because the tool state holds a single font, and the text font is the
// one to be in force between drawings.
void TOrbCanvas::RefreshTools()
{
    FPen.Apply(this, false);
    FBrush.Apply(this, false);
    FTextFont.Apply(this, false);
}

void TOrbCanvas::SetColorAdjustPercent(int32_t p)
{
    // The count read through ToolGeneration rises only on a real change, so setting the same
    // percentage again does not make existing tools look outdated.
    if (p != FAdjustPercent) {
        FAdjustPercent = p;
        ++FGeneration;
    }
}

void TOrbCanvas::SetColorAdjustTarget(TColor c)
{
    if (c != FAdjustTarget) {
        FAdjustTarget = c;
        ++FGeneration;
    }
}

// Moves each colour byte the given percentage of the way to the target. At 50 percent, black and
// the target 0xC0C0C0 give (192 - 0) * 50 / 100 + 0 = 96 per byte, or 0x606060. Percentages below
// 0 or above 100 overshoot, hence the clamp. At 0 the colour returns whole; otherwise its top byte
// is dropped.
TColor TOrbCanvas::AdjustColor(TColor colour) const
{
    if (FAdjustPercent == 0)
        return colour;
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int(colour >> shift & 0xFF), t = int(FAdjustTarget >> shift & 0xFF);
        const int v = std::clamp(int(OrbRound((t - c) * Extended(FAdjustPercent) / 100 + c)), 0, 255);
        out |= TColor(v) << shift;
    }
    return out;
}

// Pixels are divided by the scale, so at scale 0.5 a length of 10 pixels is 20 globe units.
// Without a projection, or at scale 0, the pixel value is returned as it is.
int32_t TOrbCanvas::UnitsToOrb(TOrbUnitTypes unit, int32_t value) const
{
    if (unit != TOrbUnitTypes::Pixel)
        return OrbRound32(value * OrbUnitFactor(unit));
    const TOrbProjection *p = GetProjection();
    if (!p || p->ScaleFactor() == 0)
        return value;
    return OrbRound32(value / p->ScaleFactor());
}

// Converts the whole value to globe units, rounds, then scales. Plain pixels depend only on the
// two densities: 10 pixels at target 192 and screen 96 become 20.
int32_t TOrbCanvas::SizeToPixels(int32_t value, TOrbUnitTypes unit) const
{
    if (unit == TOrbUnitTypes::Pixel)
        return OrbMulDiv(value, FTargetDpi, FScreenDpi);
    const TOrbProjection *p = GetProjection();
    return OrbRound32(UnitsToOrb(unit, value) * (p ? p->ScaleFactor() : 1));
}

// Differs from SizeToPixels in rounding the size of one unit before multiplying. With a unit
// factor of 1.4 and scale 1, a value of 10 gives 10 here and 14 there, so the two are not
// interchangeable.
int32_t TOrbCanvas::UnitSizeToPixels(int32_t value, TOrbUnitTypes unit) const
{
    if (unit == TOrbUnitTypes::Pixel)
        return OrbMulDiv(value, FTargetDpi, FScreenDpi);
    const TOrbProjection *p = GetProjection();
    return OrbRound32(Extended(value) * UnitsToOrb(unit, 1) * (p ? p->ScaleFactor() : 1));
}

int32_t TOrbCanvas::Altitude() const
{
    const TOrbProjection *p = GetProjection();
    return p ? p->Altitude() : 0;
}

// ---- tools

TOrbHandle TOrbCanvas::AddTool(const TTool &tool) const
{
    // Handles count up from 1, which leaves 0 to mean "not made yet" in SelectedPen and
    // SelectedBrush. The table is mutable because those two const getters add to it.
    const TOrbHandle h = FNextHandle++;
    FHandles.emplace(h, tool);
    return h;
}

TOrbHandle TOrbCanvas::CreatePen(TPenStyle style, int32_t width, TColor colour)
{
    TTool t{TTool::Pen, {}};
    t.State.PenStyle = style;
    t.State.PenWidth = width;
    t.State.PenColor = colour;
    return AddTool(t);
}

TOrbHandle TOrbCanvas::CreateBrush(TOrbBrushKind kind, int hatch, TColor colour)
{
    TTool t{TTool::Brush, {}};
    t.State.BrushKind = kind;
    t.State.BrushHatch = hatch;
    t.State.BrushColor = colour;
    return AddTool(t);
}

// A pattern brush is told apart by its non-null image, not by its kind. Code that selects a plain
// brush must therefore clear BrushPattern.
TOrbHandle TOrbCanvas::CreatePatternBrush(const QImage &pattern)
{
    TTool t{TTool::Brush, {}};
    t.State.BrushKind = TOrbBrushKind::Solid;
    t.State.BrushPattern = pattern;
    return AddTool(t);
}

TOrbHandle TOrbCanvas::CreateFont(const TOrbLogFont &font)
{
    TTool t{TTool::Font, {}};
    t.State.Font = font;
    return AddTool(t);
}

TOrbHandle TOrbCanvas::SelectedPen() const
{
    // The globe's colour is compared on each call, so a change there yields a new tool the next
    // time the pen is asked for.
    if (!FSelectedPen || FSelectedPenColour != FGlobe->SelectedPenColor()) {
        FSelectedPenColour = FGlobe->SelectedPenColor();
        TTool t{TTool::Pen, {}};
        t.State.PenColor = FSelectedPenColour;
        t.State.PenWidth = 1;
        FSelectedPen = AddTool(t);
    }
    return FSelectedPen;
}

TOrbHandle TOrbCanvas::SelectedBrush() const
{
    if (!FSelectedBrush || FSelectedBrushColour != FGlobe->SelectedBrushColor()) {
        FSelectedBrushColour = FGlobe->SelectedBrushColor();
        TTool t{TTool::Brush, {}};
        t.State.BrushColor = FSelectedBrushColour;
        FSelectedBrush = AddTool(t);
    }
    return FSelectedBrush;
}

// Copies only the fields of the tool's own kind, so selecting a pen leaves brush, font and
// background settings alone. The pattern is copied even when null, which removes that of the brush
// before.
void TOrbCanvas::ApplyTool(const TTool &tool)
{
    const TOrbToolState &s = tool.State;
    switch (tool.Kind) {
    case TTool::Pen:
        FTools.PenStyle = s.PenStyle;
        FTools.PenWidth = s.PenWidth;
        FTools.PenColor = s.PenColor;
        break;
    case TTool::Brush:
        FTools.BrushKind = s.BrushKind;
        FTools.BrushHatch = s.BrushHatch;
        FTools.BrushColor = s.BrushColor;
        FTools.BrushPattern = s.BrushPattern;
        break;
    case TTool::Font: FTools.Font = s.Font; break;
    }
}

// An unknown handle leaves the current tools in force. Selection copies the values, so a tool may
// be deleted while it is selected and drawing goes on with it.
void TOrbCanvas::SelectObject(TOrbHandle handle)
{
    const auto it = FHandles.find(handle);
    if (it != FHandles.end())
        ApplyTool(it->second);
}

void TOrbCanvas::SelectStockObject(TOrbStockObject stock)
{
    switch (stock) {
    case TOrbStockObject::BlackPen:
        FTools.PenStyle = TPenStyle::psSolid;
        FTools.PenWidth = 1;
        FTools.PenColor = 0;
        break;
    case TOrbStockObject::WhiteBrush:
        FTools.BrushKind = TOrbBrushKind::Solid;
        FTools.BrushColor = 0xFFFFFF;
        FTools.BrushPattern = QImage();
        break;
    // Other stock objects, Default among them, change nothing.
    default: break;
    }
}

void TOrbCanvas::DeleteObject(TOrbHandle handle)
{
    // The two shared selection tools are kept, since SelectedPen and SelectedBrush would otherwise
    // go on returning a cached handle that SelectObject no longer finds.
    if (handle != FSelectedPen && handle != FSelectedBrush)
        FHandles.erase(handle);
}

// Overwrites pen and brush without saving them; they stay in force until other tools are selected,
// for instance by RefreshTools.
void TOrbCanvas::SelectFarSideTools()
{
    FTools.PenStyle = TPenStyle::psSolid;
    FTools.PenWidth = 1;
    FTools.PenColor = AdjustColor(FGlobe->TransparentPenColor());
    FTools.BrushKind = TOrbBrushKind::Solid;
    FTools.BrushColor = AdjustColor(FGlobe->TransparentBrushColor());
    FTools.BrushPattern = QImage();
}

// ---- primitives

void TOrbCanvas::Ellipse(const QRect &box)
{
    if (FBackend)
        FBackend->Ellipse(box, FTools);
}

void TOrbCanvas::Rectangle(const QRect &box)
{
    if (FBackend)
        FBackend->Rectangle(box, FTools);
}

void TOrbCanvas::FillRect(const QRect &box, TColor colour)
{
    if (FBackend)
        FBackend->FillRect(box, colour);
}

void TOrbCanvas::SetPixel(int x, int y, TColor colour)
{
    if (FBackend)
        FBackend->SetPixel(x, y, ToRgb(colour));
}

void TOrbCanvas::TextOut(int x, int y, const QString &text)
{
    if (FBackend)
        FBackend->TextOut(x, y, text, FTools);
}

// Without a backend the result is an invalid QSize, whose width and height are -1.
QSize TOrbCanvas::TextExtent(const QString &text) { return FBackend ? FBackend->TextExtent(text, FTools) : QSize(); }

void TOrbCanvas::StretchDraw(const QRect &box, const QImage &image)
{
    if (FBackend)
        FBackend->StretchDraw(box, image);
}

// ---- clipping and chains

int32_t TOrbCanvas::ClipPoints(int32_t n, int flags, int margin)
{
    // These four bits choose the edges to clip at; with none set the list stays as it is.
    if (!(flags & 0x3C00))
        return n;
    const bool closed = flags & osClosed;
    // Each pair holds the flag of an edge and its number in ClipPass. Each pass works on the
    // output of the one before, so the order runs top, right, bottom, left.
    static constexpr int order[4][2] = {{0x0800, 0}, {0x1000, 1}, {0x2000, 2}, {0x0400, 3}};
    bool inClip = false;
    for (const auto &pass : order) {
        if (n <= 1)
            break;
        if (!(flags & pass[0]))
            continue;
        // A pass adds at most one crossing per edge of the list.
        OrbEnsurePointBuffers(2 * int64_t(n) + 2);
        // The two buffers swap roles after each pass. Their data pointers are taken only after the
        // buffers have been grown, as growing may move the storage.
        std::vector<QPoint> &from = inClip ? ClipPointBuffer : ScreenPointBuffer;
        std::vector<QPoint> &to = inClip ? ScreenPointBuffer : ClipPointBuffer;
        n = ClipPass(from.data(), n, closed, to.data(), pass[1], FWidth, FHeight, margin);
        inClip = !inClip;
    }
    // DrawPoints reads ScreenPointBuffer, so after an odd number of passes the result has to be
    // copied back. After all four it is already there.
    if (inClip)
        std::copy_n(ClipPointBuffer.begin(), n, ScreenPointBuffer.begin());
    return n;
}

// Draws the first n points of ScreenPointBuffer. Clipping rewrites that buffer, so the points must
// be projected again before another call. The count is tested twice because clipping can leave
// fewer than two points.
void TOrbCanvas::DrawPoints(int n, int flags, int margin)
{
    if (n <= 1)
        return;
    n = ClipPoints(n, flags, margin);
    if (n <= 1 || !FBackend)
        return;
    if (flags & osClosed)
        FBackend->Polygon(ScreenPointBuffer.data(), n, FTools);
    else
        FBackend->Polyline(ScreenPointBuffer.data(), n, FTools);
}

void TOrbCanvas::RenderChainStore(TChainStore &chains, int flags, int margin)
{
    TOrbProjection *p = GetProjection();
    if (!p || !p->Model())
        return;
    if (p->FarSidePass)
        SelectFarSideTools();
    TCustomProjectionModel *model = p->Model();
    const bool closed = flags & osClosed;
    // Here the model projects the closed chain in one go, so no antimeridian cut is made. Clipping
    // at all four edges is forced, whatever the caller's flags say.
    if ((p->ModelFlags & mfProjectWhole) && closed) {
        for (int32_t c = 0; c < chains.GetCount(); ++c) {
            const int32_t n = model->ProjectPointStore(*chains.GetChain(c), 0, true);
            DrawPoints(n, flags | 0x3C00, margin);
        }
        return;
    }
    const int32_t cm = OrbRound32(p->CentralMeridian() * OrbUnitsPerDegree);
    const int32_t anti = WrapLongitude(int64_t(cm) + OrbHalfCircle);
    // Integer division truncates toward zero, so everything within 90 degrees of the central
    // meridian gives 0, and beyond that the sign tells the side. A step from 10 E to 10 W over a
    // central meridian of 0 is therefore not a crossing, but one from 170 E to 170 W goes from 1
    // to -1 and is cut.
    auto quarter = [cm](int32_t lon) { return WrapLongitude(int64_t(lon) - cm) / OrbQuarterCircle; };
    for (int32_t c = 0; c < chains.GetCount(); ++c) {
        TPointStore &chain = *chains.GetChain(c);
        const int32_t m = chain.GetCount();
        if (m < 2)
            continue;
        std::vector<std::vector<TOrbPoint>> pieces(1);
        // A closed chain starts from its last point, so the closing edge is checked for a crossing
        // too. An open one starts from its first point, which cannot cross against itself.
        TOrbPoint pp = chain.GetPoint(closed ? m - 1 : 0);
        int qPrev = quarter(pp.Longitude);
        for (int32_t i = 0; i < m; ++i) {
            const TOrbPoint pt = chain.GetPoint(i);
            const int q = quarter(pt.Longitude);
            if ((q < 0 && 0 < qPrev) || (q > 0 && 0 > qPrev)) {
                // The latitude at the cut is interpolated by longitude. From 170 E, 10 N to 170 W,
                // 20 N with the cut at 180, the share is 10 / 20, so the latitude is 20 + 0.5 *
                // (10 - 20) = 15.
                const Extended share = Extended(LongitudeDistance(anti, pt.Longitude)) / LongitudeDistance(pp.Longitude, pt.Longitude);
                const int32_t lat = OrbSaturate32(pt.Latitude + OrbRound(share * (Extended(pp.Latitude) - pt.Latitude)));
                // The cut points lie a little to either side of the antimeridian, the first on the
                // side being left, the second on the side being entered. A point exactly on it
                // could belong to either edge of the map.
                pieces.back().push_back({WrapLongitude(int64_t(anti) - 2 * qPrev), lat, pt.Height});
                pieces.push_back({{WrapLongitude(int64_t(anti) + 2 * qPrev), lat, pt.Height}});
            }
            pieces.back().push_back(pt);
            pp = pt;
            qPrev = q;
        }
        DrawPieces(pieces, closed, chains.StoreHeight(), flags, margin);
    }
}

// Expects pieces that change sides of the antimeridian at each cut, as RenderChainStore builds
// them. Even pieces thus share one side and odd pieces the other.
void TOrbCanvas::DrawPieces(std::vector<std::vector<TOrbPoint>> &pieces, bool closed, bool heights, int flags, int margin)
{
    TOrbProjection *p = GetProjection();
    TCustomProjectionModel *model = p->Model();
    if (!closed) {
        for (const auto &piece : pieces) {
            OrbEnsurePointBuffers(int64_t(piece.size()) + 1);
            int32_t run = 0;
            for (const TOrbPoint &pt : piece) {
                // The run length is also the buffer slot written next. A point the model rejects
                // ends the line, so two visible points, a hidden one and two more give two
                // separate lines.
                if (model->PointLLToXY(pt, run)) {
                    ++run;
                } else {
                    DrawPoints(run, flags, margin);
                    run = 0;
                }
            }
            DrawPoints(run, flags, margin);
        }
        return;
    }
    auto toStore = [heights](const std::vector<TOrbPoint> &points) {
        auto s = std::make_unique<TPointStore>();
        // Height storage is switched on before the points go in, so that the store can keep their
        // heights.
        s->SetStoreHeight(heights);
        s->SetCount(int32_t(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            s->SetPoint(int32_t(i), points[i]);
        return s;
    };
    const int32_t anti = WrapLongitude(int64_t(OrbRound32(p->CentralMeridian() * OrbUnitsPerDegree)) + OrbHalfCircle);
    int32_t n = 0;
    for (size_t i = 0; i < pieces.size(); i += 2) {
        // Each call appends at slot n and returns the new count, which joins the pieces into one
        // outline.
        n = model->ProjectPointStore(*toStore(pieces[i]), n, true);
    }
    // An odd number of pieces means an even number of cuts, so the ring closes on each side by
    // itself. Two cuts give pieces 0, 1 and 2: the first and last form one polygon, the middle one
    // another. An odd number of cuts means the ring goes round a pole.
    if (pieces.size() % 2 == 1) {
        DrawPoints(n, flags, margin);
        n = 0;
    } else {
        // Round a pole: the even and the odd pieces join through the south edge of the map.
        const TOrbPoint last = pieces[pieces.size() - 2].back();
        std::vector<TOrbPoint> link;
        int32_t lat = last.Latitude;
        // The connector is laid in steps of one minute, so that it follows the map's edge where
        // the projection bends it. It goes down at the longitude of the last cut point and comes
        // up beside the antimeridian.
        while (lat >= -485999999) {
            lat -= OrbUnitsPerMinute;
            link.push_back({last.Longitude, lat, 0});
        }
        link.push_back({last.Longitude, -485999999, 0});
        const int32_t lon = WrapLongitude(int64_t(anti) + 2);
        lat = -485999999;
        while (lat < last.Latitude) {
            lat += OrbUnitsPerMinute;
            link.push_back({lon, lat, 0});
        }
        link.push_back({lon, last.Latitude, 0});
        n = model->ProjectPointStore(*toStore(link), n, true);
    }
    for (size_t i = 1; i < pieces.size(); i += 2) {
        n = model->ProjectPointStore(*toStore(pieces[i]), n, true);
    }
    DrawPoints(n, flags, margin);
}

// Turns the start vector by the same rotation again and again, giving steps + 1 points: nine steps
// of 10 degrees make ten points over 90 degrees. With zero steps the single point is skipped by
// RenderChainStore.
void TOrbCanvas::DrawVectorArc(const TVector3 &start, const TMatrix3 &rotation, int steps, int32_t height)
{
    if (steps < 0)
        return;
    TChainStore chain;
    chain.SetStoreHeight(height > 0);
    TPointStore &points = *chain.GetChain(0);
    TVector3 v = start;
    for (int i = 0; i <= steps; ++i) {
        TOrbPoint pt;
        UnitVectorToPoint(v, pt);
        pt.Height = height > 0 ? height : 0;
        points.Add(pt);
        v = MatrixTimesVector(rotation, v);
    }
    OrbEnsurePointBuffers(int64_t(steps) + 2);
    // The pen width serves as clipping margin, so that cuts fall outside the view by the width of
    // the stroke.
    RenderChainStore(chain, 0x3C30, FTools.PenWidth);
}

// ---- texture

void TOrbCanvas::RenderTexture(const TTextureData &texture)
{
    if (!texture.HasData())
        return;
    const TOrbPoint a = texture.PixelToGeo(0, 0);
    const TOrbPoint b = texture.PixelToGeo(texture.Width() - 1, texture.Height() - 1);
    // Splits the picture into quarters until half a side is below one degree, then draws two
    // triangles that share the diagonal. A cell of 20 x 10 degrees is halved three times, to about
    // 2.5 x 1.25. Small cells keep the straight-edged triangles close to the curved map. The
    // lambda receives itself as an argument in order to recurse.
    auto cell = [&](auto &&self, const TOrbPoint &A, const TOrbPoint &B) -> void {
        // A cell whose east edge has the smaller longitude runs over 180 degrees: from 170 E to
        // 170 W it is 20 degrees wide, not -340.
        const int64_t east = B.Longitude < A.Longitude ? int64_t(B.Longitude) - A.Longitude + OrbFullCircle : int64_t(B.Longitude) - A.Longitude;
        const int64_t e = east / 2;
        const int64_t f = std::llabs(int64_t(B.Latitude) - A.Latitude) / 2;
        if (e <= 0 || f <= 0)
            return;
        if (e < OrbUnitsPerDegree || f < OrbUnitsPerDegree) {
            const TOrbPoint t1[3] = {A, MakePoint(B.Longitude, A.Latitude), B};
            const TOrbPoint t2[3] = {A, MakePoint(A.Longitude, B.Latitude), B};
            RenderTextureTriangle(t1, texture);
            RenderTextureTriangle(t2, texture);
            return;
        }
        // Latitudes run from A (north) down to B (south).
        const int32_t midLon = WrapLongitude(int64_t(A.Longitude) + e);
        const int32_t sign = B.Latitude < A.Latitude ? -1 : 1;
        const int32_t midLat = int32_t(A.Latitude + sign * f);
        self(self, A, MakePoint(midLon, midLat));
        // Neighbouring quarters start one unit past the middle, so they do not cover the same line
        // twice.
        self(self, MakePoint(WrapLongitude(int64_t(midLon) + 1), A.Latitude), MakePoint(B.Longitude, midLat));
        self(self, MakePoint(A.Longitude, midLat + sign), MakePoint(midLon, B.Latitude));
        self(self, MakePoint(WrapLongitude(int64_t(midLon) + 1), midLat + sign), B);
    };
    cell(cell, a, b);
}

void TOrbCanvas::RenderTextureTriangle(const TOrbPoint (&points)[3], const TTextureData &texture)
{
    TOrbProjection *p = GetProjection();
    if (!p || !p->Model() || !texture.HasData() || FBack.isNull())
        return;
    if (!(p->ModelFlags & mfProjectWhole)) {
        const int32_t anti = WrapLongitude(int64_t(OrbTrunc32(p->CentralMeridian() * OrbUnitsPerDegree)) + OrbHalfCircle);
        const int s0 = SignOf(Extended(points[0].Longitude) - anti);
        // Unequal signs show a triangle across the antimeridian when that lies inside the number
        // range. With the central meridian at 180 it is at 0, and a triangle from 1 W to 1 E is
        // dropped here.
        if (s0 != SignOf(Extended(points[1].Longitude) - anti) || s0 != SignOf(Extended(points[2].Longitude) - anti))
            return;
        // With the antimeridian at +180 every longitude lies below it, so the test above
        // lets a triangle from 170 E to 170 W through: on the map it would run the long way
        // across the whole width. Such a triangle spans more than half the map.
        const int32_t cm = int32_t(WrapLongitude(int64_t(anti) + OrbHalfCircle));
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (const TOrbPoint &pt : points) {
            const int64_t d = WrapLongitude(int64_t(pt.Longitude) - cm);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // Measured from the centre, 170 E and 170 W are 170 and -170, a spread of 340 degrees, so
        // the triangle is left out.
        if (hi - lo > OrbHalfCircle)
            return;
    }
    struct TVertex {
        Extended X, Y, Row, Col;
    };
    TVertex v[3];
    OrbEnsurePointBuffers(3);
    for (int i = 0; i < 3; ++i) {
        const QPoint t = texture.GeoToPixel(points[i]);
        // The model writes the screen position into slot i of the shared buffer, overwriting what
        // was there. One vertex that cannot be projected drops the whole triangle.
        if (!p->Model()->PointLLToXY(points[i], i))
            return;
        v[i] = {Extended(ScreenPointBuffer[size_t(i)].x()), Extended(ScreenPointBuffer[size_t(i)].y()), Extended(t.y()), Extended(t.x())};
    }
    const Extended minX = std::min({v[0].X, v[1].X, v[2].X}), maxX = std::max({v[0].X, v[1].X, v[2].X});
    const Extended minY = std::min({v[0].Y, v[1].Y, v[2].Y}), maxY = std::max({v[0].Y, v[1].Y, v[2].Y});
    if (maxX < 0 || maxY < 0 || minX > FWidth || minY > FHeight)
        return;
    const int32_t texRows = texture.Height(), texCols = texture.Width();
    const int transparent = texture.TransparentIndex;
    auto span = [&](int32_t y, Extended x1, Extended r1, Extended c1, Extended x2, Extended r2, Extended c2) {
        // The two edges may arrive in either order, so the ends are swapped together with their
        // texel coordinates.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        const Extended dx = x2 - x1;
        if (dx <= 0 || x2 < 0 || x1 > FWidth)
            return;
        const Extended dr = (r2 - r1) / dx, dc = (c2 - c1) / dx;
        // The right end is left out, so triangles that meet on an edge do not both paint its
        // column. A row from 10.2 to 14.6 fills 10 to 14, and its neighbour starts at 15.
        const int32_t from = std::max<int32_t>(OrbRound32(x1), 0), to = std::min<int32_t>(OrbRound32(x2), FWidth) - 1;
        // The texel position is advanced to the first pixel drawn. When x1 is -20 and drawing
        // starts at 0, 20 steps are added, so the picture is cut at the border and not shifted.
        Extended r = r1 + (from - x1) * dr, c = c1 + (from - x1) * dc;
        uint8_t *line = PixelAt(0, y);
        for (int32_t x = from; x <= to && line; ++x, r += dr, c += dc) {
            // Both texel coordinates stay inside the picture, whatever the rounding at its edges.
            const int32_t row = std::clamp<int32_t>(OrbRound32(r), 0, texRows - 1);
            const int32_t col = std::clamp<int32_t>(OrbRound32(c), 0, texCols - 1);
            const int index = texture.Pixel(row, col);
            // Skipped texels leave the buffer as it is, so what was drawn earlier shows through.
            if (index < 0 || index == transparent)
                continue;
            const uint32_t bgr = texture.PaletteColor(index); // $00BBGGRR
            uint8_t *px = line + size_t(x) * 3;
            // The lowest byte of the palette colour is red, which is also the first byte of an
            // RGB888 pixel.
            px[0] = uint8_t(bgr & 0xFF);
            px[1] = uint8_t(bgr >> 8 & 0xFF);
            px[2] = uint8_t(bgr >> 16 & 0xFF);
        }
    };
    // Scan conversion from the top vertex down both edges.
    std::sort(std::begin(v), std::end(v), [](const TVertex &a, const TVertex &b) { return a.Y < b.Y; });
    auto edgeAt = [](const TVertex &a, const TVertex &b, Extended y, Extended &x, Extended &r, Extended &c) {
        const Extended h = b.Y - a.Y;
        // A flat edge has no height to divide by and yields its first vertex.
        const Extended t = h > 0 ? (y - a.Y) / h : 0;
        x = a.X + (b.X - a.X) * t;
        r = a.Row + (b.Row - a.Row) * t;
        c = a.Col + (b.Col - a.Col) * t;
    };
    const int32_t yTop = std::max<int32_t>(OrbRound32(v[0].Y), 0);
    const int32_t yBottom = std::min<int32_t>(OrbRound32(v[2].Y), FHeight - 1);
    for (int32_t y = yTop; y <= yBottom; ++y) {
        Extended xa, ra, ca, xb, rb, cb;
        edgeAt(v[0], v[2], y, xa, ra, ca);
        // The edge from top to bottom vertex bounds every row, while the other side changes at the
        // middle vertex. With heights 10, 14 and 20, rows 10 to 13 use the upper short edge and 14
        // to 20 the lower one.
        if (y < v[1].Y)
            edgeAt(v[0], v[1], y, xb, rb, cb);
        else
            edgeAt(v[1], v[2], y, xb, rb, cb);
        span(y, xa, ra, ca, xb, rb, cb);
    }
}
