// Drawing helpers of the globe control for the host's handlers: polygons, lines in steps,
// circles and great circles on the sphere, text at a point, and day-night shading.

#include "Orb4.h"

#include <QDate>
#include <cmath>

namespace {

// Turns shapes given in globe coordinates into point chains, vector arcs, text or shaded pixels on
// FCanvas. Polygons and polylines share this helper, which copies points 0 to lastIndex inclusive,
// so lastIndex is an index and not a count. Lines in steps interpolate longitude and latitude,
// while circles and great circles turn a start vector by a fixed rotation per step. Text and
// day-night shading go through the projection model, which leaves its result in the shared
// ScreenPointBuffer[0]; read that entry before the next conversion.
void FillChain(TChainStore &chains, const TOrbPoint *points, int lastIndex)
{
    chains.SetStoreHeight(true);
    TPointStore &chain = *chains.GetChain(0);
    for (int i = 0; i <= lastIndex; ++i)
        chain.Add(points[i]);
}

} // namespace

void TOrb4::DrawPolygon(const TOrbPoint *points, int lastIndex)
{
    TChainStore chains;
    FillChain(chains, points, lastIndex);
    FCanvas->RenderChainStore(chains, 0x3C02, FCanvas->Tools().PenWidth);
}

void TOrb4::DrawPolyline(const TOrbPoint *points, int lastIndex)
{
    TChainStore chains;
    FillChain(chains, points, lastIndex);
    FCanvas->RenderChainStore(chains, 0x3C00, FCanvas->Tools().PenWidth);
}

// Interpolates longitude and latitude linearly, so the path is not a great circle. With the steps
// raised to at least 1, both ends are included and the chain holds steps + 1 points.
void TOrb4::DrawLineSteps(const TOrbPoint &p1, const TOrbPoint &p2, int steps)
{
    steps = std::max(steps, 1);
    const int64_t dLat = int64_t(p2.Latitude) - p1.Latitude;
    int64_t dLon = int64_t(p2.Longitude) - p1.Longitude;
    const int q = p1.Longitude / OrbQuarterCircle;
    // Opposite outer quarters: the short way crosses the 180-degree meridian.
    if (q != 0 && p2.Longitude / OrbQuarterCircle == -q)
        dLon = (OrbFullCircle - std::llabs(dLon)) * q;
    TChainStore chains;
    chains.SetStoreHeight(p1.Height != 0 || p2.Height != 0);
    TPointStore &chain = *chains.GetChain(0);
    for (int k = 0; k <= steps; ++k) {
        const int64_t lon = p1.Longitude + OrbRound(Extended(dLon) * k / steps);
        const int64_t lat = p1.Latitude + OrbRound(Extended(dLat) * k / steps);
        chain.Add(MakePointH(WrapLongitude(lon), OrbSaturate32(lat), p1.Height));
    }
    uint16_t state = 0x30;
    if (FProjection->Model()->TestBounds(chains.GetBounds(), state))
        FCanvas->RenderChainStore(chains, state, FCanvas->Tools().PenWidth);
}

// The circle is traced by turning a point, lying radius north of the centre, about the axis
// through the centre. A segment count outside 3 to 360 becomes 36, which is 10 degrees a turn.
void TOrb4::DrawCircle(const TOrbPoint &centre, int32_t radius, int segments)
{
    if (segments < 3 || segments > 360)
        segments = 36;
    const TMatrix3 rotation = QuaternionToMatrix(AxisAngleToQuaternion(PointToUnitVector(centre), 2 * OrbPi / segments));
    const TVector3 start = PointToUnitVector(MakePointH(centre.Longitude, OrbSaturate32(int64_t(centre.Latitude) + radius), centre.Height));
    FCanvas->DrawVectorArc(start, rotation, segments, centre.Height);
}

void TOrb4::DrawGreatCircle(const TOrbPoint &p1, const TOrbPoint &p2, int mode)
{
    // Mode 0 draws the short arc between the points, mode 1 the rest of the full circle starting
    // from p2, and other values half a circle starting from p1.
    const TVector3 p = PointToUnitVector(p1), q = PointToUnitVector(p2);
    Extended angle = SafeArcCos(DotProduct(p, q));
    if (mode == 1)
        angle = 2 * OrbPi - angle;
    else if (mode != 0)
        angle = OrbPi;
    const int steps = OrbTrunc32(angle * 180 / OrbPi);
    // One step per whole degree, so points 0.5 degrees apart give 0 steps. The plain line covers
    // that case and keeps the division by steps below from dividing by zero.
    if (steps < 1) {
        DrawLineSteps(p1, p2, 1);
        return;
    }
    const TMatrix3 rotation = QuaternionToMatrix(AxisAngleToQuaternion(VectorCross(p, q), -angle / steps));
    FCanvas->DrawVectorArc(mode == 1 ? q : p, rotation, steps, 0);
}

void TOrb4::DrawTextAt(int32_t longitude, int32_t latitude, TOrbUnitTypes sizeUnit, const QString &text)
{
    // A point the model cannot project gets no text; otherwise its pixel position is in
    // ScreenPointBuffer[0].
    if (!FProjection->Model()->LLToXY(longitude, latitude, 0))
        return;
    const QPoint at = ScreenPointBuffer[0];
    const TOrbFont &font = FCanvas->TextFont();
    FTextFont.Init(font.FontName(), font.FontColor(), font.FontSize(), sizeUnit, 0, 0);
    FTextFont.Apply(FCanvas.get(), false);
    // The font has to be applied first, as the limit is checked on its size in pixels; smaller
    // text is left out.
    if (FCanvas->UnitSizeToPixels(FTextFont.FontSize(), sizeUnit) >= FMinText) {
        FCanvas->SetBkModeTransparent(true);
        FCanvas->TextOut(at.x(), at.y(), text);
    }
}

void TOrb4::RenderDayNight(uint32_t nightColour, uint32_t twilightColour, TOrbPoint &sunPoint, int cellSize, double dateTime)
{
    // Days since the winter solstice of the year before.
    const QDate epoch(1899, 12, 30);
    const int64_t whole = int64_t(std::floor(dateTime));
    const QDate date = epoch.addDays(whole);
    // Day 45292 is 1 January 2024 and 21 December 2023 is day 45281, so days is 11.
    const int64_t days = whole - epoch.daysTo(QDate(date.year() - 1, 12, 21));
    // At days = 0 this gives about +23.4 degrees; the sign is turned when sunPoint is set, putting
    // the sun south of the equator.
    const Extended declination = std::atan(0.4333823L * std::cos(2 * OrbPi * days / 365.24225L)) * 180 / OrbPi;
    const int64_t seconds = OrbRound((dateTime - std::floor(dateTime)) * 86400);
    // Four seconds of time are one minute of arc. 06:00 is 21600 s, so 5400 - 10800 = -5400, and
    // the sun stands at 90 degrees east. The remainder folls a time rounded up to midnight back to
    // 0.
    const int64_t minutes = (OrbRound(seconds * 0.25L) % 21600) - 10800;
    sunPoint = MakePoint(OrbSaturate32(-minutes * OrbUnitsPerMinute), -OrbRound32(declination * OrbUnitsPerDegree));
    const TOrbCartesian sc = PointToCartesian(sunPoint);
    constexpr Extended k = 6.464181983788284e-9L;
    const Extended sx = sc.X * k, sy = sc.Y * k, sz = sc.Z * k;
    cellSize = std::max(cellSize, 1);
    const int w = FCanvas->Width(), h = FCanvas->Height();
    TCustomProjectionModel *model = FProjection->Model();
    // Returns 0 off the globe, 1 for day, 2 for night and 3 for twilight, from the dot product of
    // the surface point with the scaled sun vector.
    auto classify = [&](int x, int y) {
        int cls = 0;
        if (model->XYToPointLL(x, y, 0)) {
            const QPoint g = ScreenPointBuffer[0];
            const TOrbCartesian c = PointToCartesian(MakePoint(g.x(), g.y()));
            const Extended d = c.X * sx + c.Y * sy + c.Z * sz;
            cls = d > 0 ? 1 : d >= -64800000 ? 3 : 2;
        }
        return cls;
    };
    auto shade = [&](int x, int y, int cls) {
        // Negative x occurs at the first sample of a row, where the fill to the left has no cells
        // yet.
        if (x < 0 || (cls != 2 && cls != 3))
            return;
        uint8_t *px = FCanvas->PixelAt(x, y);
        if (!px)
            return;
        const uint32_t colour = cls == 2 ? nightColour : twilightColour;
        const int n = cls == 2 ? 2 : 4;
        // The buffer holds red, green, blue; the colour is $00BBGGRR.
        for (int i = 0; i < 3; ++i) {
            const int target = int(colour >> (8 * i) & 0xFF);
            // Moves the channel half way to the night colour or a quarter of the way to twilight:
            // 200 towards 0 becomes 100 or 150.
            px[i] = uint8_t(px[i] + OrbMulDiv(1, target - px[i], n));
        }
    };
    auto classifyAndShade = [&](int x, int y) {
        const int cls = classify(x, y);
        shade(x, y, cls);
        return cls;
    };
    int row = 0;
    for (int y = 0; y < h; y += cellSize, ++row) {
        // Odd rows start half a cell in, which staggers the single pixels shaded per cell.
        const int first = row % 2 ? cellSize / 2 : 0;
        int previous = classifyAndShade(first, y); // so the first cell is shaded twice
        int x = first;
        // Samples every 16th cell to save projections. If the class matches the previous sample,
        // the 15 cells between take it over unchecked; if not, each is classified itself.
        for (; x < w; x += 16 * cellSize) {
            const int cls = classifyAndShade(x, y);
            if (cls != previous) {
                previous = cls;
                for (int k = 1; k <= 15; ++k)
                    classifyAndShade(x - k * cellSize, y);
            } else if (cls == 2 || cls == 3) {
                for (int k = 1; k <= 15; ++k)
                    shade(x - k * cellSize, y, cls);
            }
        }
        // Steps back to the cell after the last sample. With w = 100 and cellSize = 4, an even row
        // samples 0 and 64 and stops at 128, so this covers 68 to 96.
        for (x -= 15 * cellSize; x < w; x += cellSize)
            classifyAndShade(x, y);
    }
}
