// Chains of points in global units and lists of chains: bounds and centroids that stay right
// across the 180-degree seam, with point-on-line and point-in-polygon tests.
#include "OrbPointStore.h"
#include "OrbConsts.h"

#include <cmath>
#include <limits>

namespace {
// The quarter of a longitude: negative at or west of 90 W, positive at or east of 90 E.
int Quarter(int32_t lon) { return lon / OrbQuarterCircle; }

// Computes a * b / c rounded to the nearest integer, with halves going away from zero: 7 * 1 / 2
// gives 4 and -7 * 1 / 2 gives -4. The value c must not be 0.
int64_t RoundedMulDiv(int64_t a, int64_t b, int64_t c)
{
    const Extended q = Extended(a) * Extended(b) / Extended(c);
    return int64_t(q < 0 ? std::ceil(q - 0.5L) : std::floor(q + 0.5L));
}
} // namespace

TPointStore::~TPointStore() = default;

void TPointStore::SetCount(int32_t n)
{
    // The check comes before the cast to size_t, which would turn a negative count into a huge
    // one.
    if (n < 0)
        throw EOrbException(OrbText::PointIndexOutOfRange().arg(n));
    DropCartesianCache();
    // The count is scaled by the stride, so 5 points with heights take 15 integers. Points added
    // by growing are all zeros, and shrinking cuts off the tail.
    FPoints.resize(size_t(n) * size_t(Stride()));
}

void TPointStore::CheckIndex(int32_t i) const
{
    if (i < 0 || i >= GetCount())
        throw EOrbException(OrbText::PointIndexOutOfRange().arg(i));
}

TOrbPoint TPointStore::GetPoint(int32_t i) const
{
    CheckIndex(i);
    const int32_t *v = Item(i);
    return {v[0], v[1], StoreHeight() ? v[2] : 0};
}

void TPointStore::SetPoint(int32_t i, const TOrbPoint &p)
{
    CheckIndex(i);
    DropCartesianCache();
    int32_t *v = Item(i);
    v[0] = p.Longitude;
    v[1] = p.Latitude;
    if (StoreHeight())
        v[2] = p.Height;
}

int32_t TPointStore::Add(const TOrbPoint &p)
{
    const int32_t i = GetCount();
    SetCount(i + 1);
    SetPoint(i, p);
    return i;
}

// An index out of range is ignored here, while GetPoint and SetPoint throw for it.
void TPointStore::Delete(int32_t i)
{
    if (i < 0 || i >= GetCount())
        return;
    DropCartesianCache();
    // Whole points are removed: with heights stored, deleting point 2 erases integers 6 to 8.
    const auto first = FPoints.begin() + ptrdiff_t(i) * Stride();
    FPoints.erase(first, first + Stride());
}

// Changes the number of integers per point, so the whole array is repacked. Switching heights off
// loses them, and switching them on gives each existing point height 0.
void TPointStore::SetStoreHeight(bool on)
{
    if (on == StoreHeight())
        return;
    const int32_t n = GetCount();
    std::vector<TOrbPoint> aside;
    aside.reserve(size_t(n));
    // The points must be read out before the flag changes, because Item and GetCount derive their
    // stride from it and would split the old array at the wrong places.
    for (int32_t i = 0; i < n; ++i)
        aside.push_back(GetPoint(i));
    FFormat = uint8_t(on ? (FFormat | pfStoreHeight) : (FFormat & ~pfStoreHeight));
    FPoints.clear();
    SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        SetPoint(i, aside[size_t(i)]);
}

// The caller owns the copy. The cartesian cache is not copied, so the clone builds its own when
// asked.
TPointStore *TPointStore::Clone() const
{
    auto *c = new TPointStore;
    c->FFormat = FFormat;
    c->FPoints = FPoints;
    return c;
}

void TPointStore::Translate(int32_t dLon, int32_t dLat, int32_t dHeight)
{
    DropCartesianCache();
    for (int32_t i = 0; i < GetCount(); ++i) {
        int32_t *v = Item(i);
        // No wrapping: the chain moves as a whole, seam or not.
        v[0] = int32_t(uint32_t(v[0]) + uint32_t(dLon));
        // Adding as unsigned lets an overflow wrap modulo 2^32, where a signed sum would be
        // undefined behaviour.
        v[1] = int32_t(uint32_t(v[1]) + uint32_t(dLat));
        if (StoreHeight())
            v[2] = int32_t(uint32_t(v[2]) + uint32_t(dHeight));
    }
}

TOrbCartesianPoints TPointStore::GetCartesianPoints(bool keep)
{
    // A request without keep also releases an array cached by an earlier call.
    if (!keep)
        DropCartesianCache();
    if (keep && FCache)
        return FCache;
    const int32_t n = GetCount();
    auto a = std::make_shared<std::vector<TOrbCartesian>>();
    a->reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        a->push_back(PointToCartesian(GetPoint(i)));
    if (keep)
        FCache = a;
    return a;
}

void TPointStore::DropCartesianCache() { FCache.reset(); }

int64_t TPointStore::MemorySize() const
{
    return int64_t(sizeof(TPointStore)) + int64_t(GetCount()) * 4 * (StoreHeight() ? 3 : 2) +
           (FCache ? int64_t(GetCount()) * 12 : 0);
}

// Counts a step when it goes directly between a quarter index above 0 and one below 0. Longitudes
// within 90 degrees of the zero meridian have index 0, so passing through them is no crossing. The
// chain 170 E, 170 W, 175 W crosses twice, once on the closing step; the chain 0, 120 E, 120 W
// crosses once and so goes round a pole.
int TPointStore::SeamCrossings() const
{
    const int32_t n = GetCount();
    if (n == 0)
        return 0;
    int crossings = 0;
    // Starting from the last point brings the closing step into the count.
    int prev = Quarter(GetPoint(n - 1).Longitude);
    for (int32_t i = 0; i < n; ++i) {
        const int q = Quarter(GetPoint(i).Longitude);
        if ((prev > 0 && q < 0) || (prev < 0 && q > 0))
            ++crossings;
        prev = q;
    }
    return crossings;
}

// Picks one of three boxes by the number of seam crossings: odd means round a pole, even but not
// zero means across the seam, and zero means a plain minimum and maximum. An empty chain gives a
// default box.
TOrbRect TPointStore::GetBounds() const
{
    const int32_t n = GetCount();
    if (n == 0)
        return {};
    const int crossings = SeamCrossings();
    int32_t minLon = std::numeric_limits<int32_t>::max(), maxLon = std::numeric_limits<int32_t>::min();
    int32_t minLat = minLon, maxLat = maxLon;
    int32_t smallestEast = std::numeric_limits<int32_t>::max(), largestWest = std::numeric_limits<int32_t>::min();
    for (int32_t i = 0; i < n; ++i) {
        const TOrbPoint p = GetPoint(i);
        minLon = std::min(minLon, p.Longitude);
        maxLon = std::max(maxLon, p.Longitude);
        minLat = std::min(minLat, p.Latitude);
        maxLat = std::max(maxLat, p.Latitude);
        // Kept apart by hemisphere for the seam case, where the box starts at the smallest eastern
        // longitude and ends at the largest western one. Longitude 0 counts as east.
        if (p.Longitude >= 0)
            smallestEast = std::min(smallestEast, p.Longitude);
        else
            largestWest = std::max(largestWest, p.Longitude);
    }
    // Latitudes far outside the globe (damaged records) wrap as the stored 32-bit sums did.
    const int32_t height = int32_t(int64_t(maxLat) - minLat);
    // The longitude extent is fixed here, whatever the vertices are; only the latitudes come from
    // the chain.
    if (crossings % 2 == 1) // the chain goes round a pole
        return {-971999999, minLat, 1943999998, height};
    // The width is the part up to the seam plus the part beyond it. For 170 E to 170 W that is
    // (180 - 170) + (-170 + 180) = 20 degrees, so Left + Width passes 180. The sums are made in 64
    // bits so that they cannot overflow on the way.
    if (crossings > 0)
        return {smallestEast, minLat, int32_t((int64_t(OrbHalfCircle) - smallestEast) + (int64_t(largestWest) + OrbHalfCircle)),
                height};
    return {minLon, minLat, int32_t(int64_t(maxLon) - minLon), height};
}

// Uses the shoelace formula on longitude and latitude as flat coordinates in radians. The area is
// signed by the direction of the chain, and it stays 0 for chains of up to two points and for
// chains round a pole.
TOrbPoint TPointStore::GetCentroid(Extended &area) const
{
    const int32_t n = GetCount();
    area = 0;
    if (n == 0)
        return {};
    if (n == 1) {
        const TOrbPoint p = GetPoint(0);
        return {p.Longitude, p.Latitude, 0};
    }
    if (n == 2) {
        const TOrbPoint a = GetPoint(0), b = GetPoint(1);
        return {int32_t((int64_t(a.Longitude) + b.Longitude) / 2), int32_t((int64_t(a.Latitude) + b.Latitude) / 2), 0};
    }
    if (SeamCrossings() % 2 == 1)
        return PolarCentroid();
    const TOrbRect bounds = GetBounds();
    // Only the seam box can be recognised this way, as chains round a pole have already left: Left
    // 170 with Width 20 ends at 190, beyond 180.
    const bool acrossSeam = int64_t(bounds.Left) + bounds.Width > OrbHalfCircle;
    auto radians = [&](int32_t i, Extended &x, Extended &y) {
        const TOrbPoint p = GetPoint(i);
        x = p.Longitude * OrbUnitsToRadians;
        y = p.Latitude * OrbUnitsToRadians;
        // Western vertices move up by a full turn, so 170 W becomes 190 and the outline has no
        // jump at the seam.
        if (acrossSeam && x <= -OrbPi / 2)
            x += 2 * OrbPi;
    };
    Extended a = 0, cx = 0, cy = 0;
    for (int32_t i = 0; i < n; ++i) {
        Extended xi, yi, xj, yj;
        radians(i, xi, yi);
        // The point after the last is the first, which closes the outline.
        radians(i + 1 == n ? 0 : i + 1, xj, yj);
        const Extended c = xi * yj - xj * yi;
        a += c;
        cx += c * (xi + xj);
        cy += c * (yi + yj);
    }
    area = a / 2;
    if (a != 0) {
        // Here a is twice the area, so 3 * a is the usual divisor of six areas. Its sign cancels
        // that of the sums, so the direction of the chain does not move the centroid.
        cx /= 3 * a;
        // Brings a centroid found beyond the seam back into range: 185 degrees becomes -175.
        if (cx >= OrbPi)
            cx -= 2 * OrbPi;
        cy /= 3 * a;
        if (cy < -OrbPi / 2)
            cy += OrbPi / 2;
    }
    return {OrbRound32(cx * OrbRadiansToUnits), OrbRound32(cy * OrbRadiansToUnits), 0};
}

TOrbPoint TPointStore::PolarCentroid() const
{
    // Round a pole the flat formula sees a line of zero area and answers (0, 0); the mean
    // of the edges on the sphere, each weighted by its length, lies inside the cap.
    TVector3 sum;
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const TVector3 a = PointToUnitVector(GetPoint(i)), b = PointToUnitVector(GetPoint(i + 1 == n ? 0 : i + 1));
        const Extended length = SafeArcCos(DotProduct(a, b));
        // The sum of the two end vectors points at the middle of the edge, and the edge's arc
        // length is its weight.
        sum.X += (a.X + b.X) * length;
        sum.Y += (a.Y + b.Y) * length;
        sum.Z += (a.Z + b.Z) * length;
    }
    TOrbPoint p{0, 0, 0};
    UnitVectorToPoint(NormalizeVector(sum), p);
    return p;
}

// Tests the segments between neighbouring points only, without a closing one. A chain of fewer
// than two points has none and gives false.
bool TPointStore::PointOnPolyline(int32_t lon, int32_t lat, Extended tolerance) const
{
    const TOrbPoint p{lon, lat, 0};
    for (int32_t i = 0; i + 1 < GetCount(); ++i)
        if (PointOnSegment(p, GetPoint(i), GetPoint(i + 1), tolerance))
            return true;
    return false;
}

// Counts the edges that lie east of the point at its latitude; an odd number means inside. The
// chain is treated as closed, starting with the edge from the last point to the first.
bool TPointStore::PointInPolygon(int32_t lon, int32_t lat, int part) const
{
    // Parts 1 and 2 are hits west and east of the seam in a box that crosses it. The
    // vertices on the far side of the seam are carried round the circle to the near side
    // instead of being dropped: a polygon round Fiji keeps the edges that cross 180, and
    // one rule (a vertex at 0 counts as east) serves the starting vertex and the walk alike.
    auto unwrapped = [part](int32_t v) -> int64_t {
        // For part 1 a vertex at 170 E becomes -190, next to the western vertices; for part 2
        // below, 170 W becomes 190.
        if (part == 1 && v >= 0)
            return int64_t(v) - OrbFullCircle;
        if (part == 2 && v < 0)
            return int64_t(v) + OrbFullCircle;
        return v;
    };
    const int32_t n = GetCount();
    if (n == 0)
        return false;
    TOrbPoint last = GetPoint(n - 1);
    int64_t prevLon = unwrapped(last.Longitude), prevLat = last.Latitude;
    bool inside = false;
    for (int32_t i = 0; i < n; ++i) {
        const TOrbPoint p = GetPoint(i);
        const int64_t pLon = unwrapped(p.Longitude), pLat = p.Latitude;
        // Each edge includes its lower latitude and excludes its upper one, so a vertex exactly at
        // lat is not counted twice. A horizontal edge never spans, which keeps the divisor in the
        // next step from being 0.
        const bool spans = (prevLat <= lat && lat < pLat) || (pLat <= lat && lat < prevLat);
        // Interpolates the longitude of the edge at lat. For an edge from (10, 10) to (0, 0) and
        // lat 5 it is 0 + 10 * 5 / 10 = 5, so a point at longitude 4 flips the state and one at 5
        // does not.
        if (spans && int64_t(lon) < pLon + RoundedMulDiv(prevLon - pLon, int64_t(lat) - pLat, prevLat - pLat))
            inside = !inside;
        prevLon = pLon;
        prevLat = pLat;
    }
    return inside;
}

// ---- chain store

TChainStore::~TChainStore() = default;

void TChainStore::SetCount(int32_t n)
{
    if (n < 0)
        throw EOrbException(OrbText::ChainIndexOutOfRange().arg(n));
    // Growing adds empty slots, and shrinking frees the chains cut off. Chains that stay keep
    // their address, because the vector holds pointers to them.
    FChains.resize(size_t(n));
}

TPointStore *TChainStore::GetChain(int32_t i)
{
    if (i < 0)
        throw EOrbException(OrbText::ChainIndexOutOfRange().arg(i));
    if (i >= GetCount())
        SetCount(i + 1);
    TPointStore *c = Existing(i);
    if (!c) {
        c = new TPointStore;
        // A chain created on demand follows the list's height setting, as SetStoreHeight could
        // only convert chains that existed when it ran.
        c->SetStoreHeight(FStoreHeight);
        FChains[size_t(i)].reset(c);
    }
    return c;
}

// A negative index throws before ownership passes, so the caller still owns store then. Passing
// nullptr leaves the slot empty. The pointer must not be the chain already held at i, since the
// reset would free it.
void TChainStore::SetChain(int32_t i, TPointStore *store)
{
    if (i < 0)
        throw EOrbException(OrbText::ChainIndexOutOfRange().arg(i));
    if (i >= GetCount())
        SetCount(i + 1);
    FChains[size_t(i)].reset(store);
}

void TChainStore::SetStoreHeight(bool on)
{
    FStoreHeight = on;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (TPointStore *c = Existing(i))
            c->SetStoreHeight(on);
}

TChainStore *TChainStore::Clone() const
{
    auto *c = new TChainStore;
    c->FStoreHeight = FStoreHeight;
    c->SetCount(GetCount());
    // Missing chains stay missing in the copy.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (TPointStore *chain = Existing(i))
            c->SetChain(i, chain->Clone());
    return c;
}

// Weights the centroid of each chain by its area. A single chain answers for itself.
TOrbPoint TChainStore::GetCentroid() const
{
    const int32_t n = GetCount();
    if (n == 0)
        return {};
    Extended area = 0;
    if (n == 1)
        return Existing(0) ? Existing(0)->GetCentroid(area) : TOrbPoint{};
    Extended sumLon = 0, sumLat = 0, sumArea = 0, plainLon = 0, plainLat = 0;
    int counted = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TPointStore *c = Existing(i);
        if (!c)
            continue;
        const TOrbPoint p = c->GetCentroid(area);
        // The areas are signed, so a hole wound the other way is subtracted: area 4 at longitude
        // 10 with a hole of area -1 at 12 gives (40 - 12) / 3, about 9.33.
        sumLon += Extended(p.Longitude) * area;
        sumLat += Extended(p.Latitude) * area;
        sumArea += area;
        plainLon += p.Longitude;
        plainLat += p.Latitude;
        ++counted;
    }
    if (sumArea == 0) {
        // Lines enclose no area: the plain mean instead of a division by zero.
        if (counted == 0)
            return {};
        return {OrbRound32(plainLon / counted), OrbRound32(plainLat / counted), 0};
    }
    return {OrbRound32(sumLon / sumArea), OrbRound32(sumLat / sumArea), 0};
}

TOrbRect TChainStore::GetBounds() const
{
    if (GetCount() == 0 || !Existing(0))
        return {};
    TOrbRect r = Existing(0)->GetBounds();
    // A later chain without points has no extent, so its default box is kept out of the union.
    for (int32_t i = 1; i < GetCount(); ++i)
        if (const TPointStore *c = Existing(i); c && c->GetCount() > 0)
            r = UnionOrbRect(r, c->GetBounds());
    return r;
}

int64_t TChainStore::MemorySize() const
{
    int64_t size = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (const TPointStore *c = Existing(i))
            size += c->MemorySize();
    return size;
}

// Walks the list through Existing and not GetChain, which would create the missing chains on the
// way.
void TChainStore::Translate(int32_t dLon, int32_t dLat, int32_t dHeight)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (TPointStore *c = Existing(i))
            c->Translate(dLon, dLat, dHeight);
}

void TChainStore::DropCartesianCaches()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (TPointStore *c = Existing(i))
            c->DropCartesianCache();
}
