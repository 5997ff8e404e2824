// What the globe shows: the light per-object record a source keeps, full objects made of point
// chains or a bitmap laid on the globe, and their compact stream record with delta coding.
#include "OrbObjects.h"
#include "OrbConsts.h"

#include "OrbBase.h"
#include "OrbCanvas.h"
#include "OrbProjections.h"
#include "OrbXML.h"

#include <QBuffer>
#include <QFile>
#include <cstdint>
#include <cstring>

namespace {
// Implements the objects a layer draws, hit-tests, saves and loads, and the bitmap texture one
// kind of them carries. Property setters end in Changed, which marks the object modified and
// notifies the source's layers; presenter, closed and selected changes are also copied into the
// source's light record. Geometry and bounds are worked out on demand and kept until a state bit
// or marker height says they are stale. WriteToStream and ReadFromStream handle the common fields
// and hand the rest to WritePart and ReadPart, whose field orders must match exactly. Point chains
// are written in the smaller of a plain or delta form, chosen per chain by ChainFlags.
constexpr uint16_t kBitmapType = 19778; // "BM"

// Whether every value fits a delta below the limit.
bool FitsDelta(const int64_t *d, int n, int64_t limit)
{
    // Both ends are excluded, so with a limit of 127 the accepted steps run from -126 to 126. That
    // keeps 127 itself free for WriteChain to use as the marker for a point written in full.
    for (int i = 0; i < n; ++i)
        if (d[i] <= -limit || d[i] >= limit)
            return false;
    return true;
}
} // namespace

// ---- TOrbObjectData

void TOrbObjectData::Assign(const TOrbObjectData &source)
{
    State = source.State;
    StreamFlags = source.StreamFlags;
    UserValue = source.UserValue;
    Index = source.Index;
    // Asks the source for its box instead of copying the field, because a full object computes its
    // bounds lazily and the field may be stale. The call may update that cache, hence the
    // const_cast.
    Bounds = const_cast<TOrbObjectData &>(source).GetBoundsRect();
    PresenterID = source.PresenterID;
    Value = source.Value;
}

// ---- TOrbObject

TOrbObject::~TOrbObject()
{
    if (FSource)
        FSource->RemoveObject(this);
    // Cleared before deselecting, so SelectionChanged returns at once and Changed sets only a bit:
    // no layer is notified about an object that is being destroyed.
    FSource = nullptr;
    if (Selected())
        SetSelected(false);
}

TOrbRoot *TOrbObject::NewInstance(TOrbRoot *owner) { return CreateIn<TOrbObject>(static_cast<TOrbObjectSource *>(owner)); }

TOrbBase *TOrbObject::Globe() const { return FSource ? FSource->Globe() : nullptr; }

// Leaves the old source while FSource still names it, and joins the new one with FSource already
// set. Passing the current source does nothing, so an object is not added twice; nullptr only
// detaches.
void TOrbObject::SetSource(TOrbObjectSource *source)
{
    if (source == FSource)
        return;
    if (FSource)
        FSource->RemoveObject(this);
    FSource = source;
    if (source)
        source->AddObject(this);
}

void TOrbObject::Assign(const TOrbObjectData &source)
{
    auto *o = dynamic_cast<TOrbObject *>(const_cast<TOrbObjectData *>(&source));
    // A plain record is copied field by field, including its Index and State. A full object
    // instead goes through the setters below, so layers hear of differences, and this object keeps
    // its own Index and its place in its source.
    if (!o) {
        TOrbObjectData::Assign(source);
        return;
    }
    o->State &= uint16_t(~osBoundsValid);
    SetPresenterID(o->PresenterID);
    Title = o->Title;
    ID = o->ID;
    Centroid = o->GetCentroid();
    ZoomMin = o->ZoomMin;
    ZoomMax = o->ZoomMax;
    SetClosed(o->Closed());
    SetSelected(o->Selected());
}

TOrbObject *TOrbObject::Clone()
{
    // The class is looked up by run-time name and Assign is virtual, so a descendant gets a clone
    // of its own kind without overriding this method. The clone is created with the same source as
    // owner.
    auto *c = static_cast<TOrbObject *>(FindOrbClass(ClassName()).Create(FSource));
    c->Assign(*this);
    return c;
}

int64_t TOrbObject::GetObjectSize() const { return int64_t(sizeof(*this)) + Title.size(); }

TOrbRect TOrbObject::GetBoundsRect()
{
    State |= osBoundsValid;
    return {Centroid.Longitude, Centroid.Latitude, 0, 0};
}

// A centroid whose height is OrbNoCentroid has not been computed, so there is no old position to
// compare pixels with and the full path runs: store, drop the bounds, notify.
void TOrbObject::SetCentroid(const TOrbPoint &p)
{
    TOrbBase *g = Globe();
    TOrbProjection *proj = g ? g->Projection() : nullptr;
    // A move that stays on the same pixel needs no redraw.
    if (proj && Centroid.Height != OrbNoCentroid && proj->SameScreenPoint(p, Centroid)) {
        Centroid = p;
        return;
    }
    Centroid = p;
    State &= uint16_t(~osBoundsValid);
    Changed();
}

void TOrbObject::MirrorState(uint16_t bit)
{
    if (!FSource || Index < 0)
        return;
    TOrbObjectData *rec = FSource->GetObjectData(Index);
    // The slot may hold this very object, and then there is nothing to copy. Otherwise only the
    // given bit is replaced: a record state of 0x0042 with osSelected (0x0040) cleared in the
    // object becomes 0x0002, keeping osClosed.
    if (rec != this)
        rec->State = uint16_t((rec->State & ~bit) | (State & bit));
}

void TOrbObject::SetPresenterID(int32_t id)
{
    if (id == PresenterID)
        return;
    PresenterID = id;
    if (FSource && Index >= 0) {
        TOrbObjectData *rec = FSource->GetObjectData(Index);
        if (rec != this)
            rec->SetPresenterID(id);
    }
    Changed();
}

void TOrbObject::SetClosed(bool on)
{
    if (on == Closed())
        return;
    State = uint16_t(on ? State | osClosed : State & ~osClosed);
    MirrorState(osClosed);
    Changed();
}

void TOrbObject::SetHidden(bool on)
{
    if (on == Hidden())
        return;
    State = uint16_t((on ? State | osHidden : State & ~osHidden) | osModified);
    Changed();
}

// Layers get two notices, 5 from SelectionChanged and then 4 from Changed. The record in the
// source is updated before either, so a layer that reads the state from there already finds the
// new bit.
void TOrbObject::SetSelected(bool on)
{
    if (on == Selected())
        return;
    State = uint16_t(on ? State | osSelected : State & ~osSelected);
    SelectionChanged();
    Changed();
}

void TOrbObject::Changed()
{
    State |= osModified;
    if (FSource)
        FSource->NotifyLayers(4, this);
}

void TOrbObject::SelectionChanged()
{
    if (!FSource)
        return;
    MirrorState(osSelected);
    FSource->NotifyLayers(5, this);
}

// Low edges are inclusive and high edges exclusive, and the sums are made in 64 bits so that a box
// near the coordinate limits cannot overflow. For a box from 170° that is 20° wide, with no
// tolerance, the end is 190°, beyond the half circle: longitude 175° gives 2, -175° lies below the
// wrapped end of -170° and gives 1, and 0° gives 0.
int TOrbObject::BoundsHitTest(const TOrbPoint &p, int32_t tolerance)
{
    if (Hidden())
        return 0;
    const TOrbRect b = GetBoundsRect();
    if (int64_t(p.Latitude) < int64_t(b.Top) - tolerance || int64_t(p.Latitude) >= int64_t(b.Top) + b.Height + tolerance)
        return 0;
    const int64_t e = int64_t(b.Left) + b.Width + tolerance;
    if (e > OrbHalfCircle) {
        if (int64_t(p.Longitude) >= int64_t(b.Left) - tolerance && p.Longitude < OrbHalfCircle)
            return 2;
        if (p.Longitude >= -OrbHalfCircle && p.Longitude < WrapLongitude(e))
            return 1;
        return 0;
    }
    return (int64_t(p.Longitude) >= int64_t(b.Left) - tolerance && p.Longitude < e) ? 3 : 0;
}

void TOrbObject::WriteToStream(TOrbStreamWriter &w)
{
    // Optional fields are written only when their flag is set, and the flag word goes first so the
    // reader knows which follow. Equal zoom limits, such as the default 0 and 0, are not stored.
    // The order of the writes below is the record format and must stay in step with
    // ReadFromStream.
    if (!Title.isEmpty())
        StreamFlags |= sfTitle;
    if (ID != 0)
        StreamFlags |= sfID;
    if (!GUID.isEmpty())
        StreamFlags |= sfGUID;
    if (ZoomMin != ZoomMax)
        StreamFlags |= sfZoom;
    if (Closed())
        StreamFlags |= sfClosed;
    w.WriteWord(StreamFlags);
    if (StreamFlags & sfTitle)
        w.WriteShortString(Title);
    if (StreamFlags & sfID)
        w.WriteInteger(ID);
    if (StreamFlags & sfGUID)
        w.WriteShortString(GUID);
    if (StreamFlags & sfZoom) {
        w.WriteInteger(ZoomMin);
        w.WriteInteger(ZoomMax);
    }
    w.WriteSmallInt(int16_t(PresenterID));
    WritePart(w);
}

// A field whose flag is absent keeps the value it had, so defaults are restored only when reading
// into a fresh object.
void TOrbObject::ReadFromStream(TOrbStreamReader &r)
{
    StreamFlags = r.ReadWord();
    if (StreamFlags & sfTitle)
        Title = r.ReadShortString();
    if (StreamFlags & sfID)
        ID = r.ReadInteger();
    if (StreamFlags & sfGUID)
        GUID = r.ReadShortString();
    if (StreamFlags & sfZoom) {
        ZoomMin = r.ReadInteger();
        ZoomMax = r.ReadInteger();
    }
    // Assigned directly, as is osClosed below: the setters would notify the layers while the
    // geometry in ReadPart is still unread.
    PresenterID = r.ReadSmallInt();
    if (StreamFlags & sfClosed)
        State |= osClosed;
    ReadPart(r);
}

// ---- TGeoDataObject

TGeoDataObject::TGeoDataObject() : FChains(new TChainStore) {}

TGeoDataObject::~TGeoDataObject()
{
    // Leave the source while the chains still exist: it may ask for the object's size.
    if (Source())
        SetSource(nullptr);
    delete FChains;
    FChains = nullptr;
}

TOrbRoot *TGeoDataObject::NewInstance(TOrbRoot *owner)
{
    return CreateIn<TGeoDataObject>(static_cast<TOrbObjectSource *>(owner));
}

// Only the first chain is looked at. When it is absent or empty, the object is drawn, bounded and
// written by its centroid alone.
bool TGeoDataObject::IsPointObject() const
{
    return FChains->GetCount() == 0 || const_cast<TChainStore *>(FChains)->GetChain(0)->GetCount() == 0;
}

void TGeoDataObject::Assign(const TOrbObjectData &source)
{
    TOrbObject::Assign(source);
    if (auto *g = dynamic_cast<const TGeoDataObject *>(&source)) {
        delete FChains;
        // Each object deletes its own chain store, so the copy has to be a clone; a shared pointer
        // would be deleted twice.
        FChains = g->FChains->Clone();
    }
}

int64_t TGeoDataObject::GetObjectSize() const { return TOrbObject::GetObjectSize() + FChains->MemorySize(); }

TOrbPoint TGeoDataObject::GetCentroid()
{
    // Computed on first use after ReadPart has left the OrbNoCentroid marker. A point object has
    // no chains to compute from and returns the stored field.
    if (Centroid.Height == OrbNoCentroid && !IsPointObject())
        Centroid = FChains->GetCentroid();
    return Centroid;
}

void TGeoDataObject::SetCentroid(const TOrbPoint &p)
{
    // The old centroid must be taken before the chains move, since it may be computed from them
    // here. Moving from longitude 100 to 130 shifts every chain by 30.
    const TOrbPoint old = GetCentroid();
    FChains->Translate(int32_t(int64_t(p.Longitude) - old.Longitude), int32_t(int64_t(p.Latitude) - old.Latitude), 0);
    TOrbObject::SetCentroid(p);
}

TOrbRect TGeoDataObject::GetBoundsRect()
{
    if (!(State & osBoundsValid)) {
        State |= osBoundsValid;
        if (IsPointObject()) {
            const TOrbPoint c = GetCentroid();
            Bounds = {c.Longitude, c.Latitude, 0, 0};
        } else {
            Bounds = FChains->GetBounds();
        }
    }
    return Bounds;
}

// GetBoundsRect returns its cached box while osBoundsValid is set, so code that edits the points
// through Chains() has to call this afterwards.
void TGeoDataObject::Changed()
{
    TOrbObject::Changed();
    State &= uint16_t(~osBoundsValid);
    FChains->DropCartesianCaches();
}

void TGeoDataObject::Render(TOrbBase *globe, uint16_t state)
{
    auto *c = dynamic_cast<TOrbCanvas *>(globe->Canvas());
    if (!c)
        return;
    const bool selected = state & osSelected;
    c->Pen().Apply(c, selected);
    if (Closed())
        c->Brush().Apply(c, selected);
    if (!IsPointObject()) {
        // The object's own closed bit replaces whatever osClosed the caller's state carries, so an
        // open line is not passed on as a polygon.
        const uint16_t flags = Closed() ? uint16_t(state | osClosed) : uint16_t(state & ~osClosed);
        c->RenderChainStore(Chains(), flags, c->SizeToPixels(c->Pen().PenWidth(), c->Pen().PenUnit()));
        return;
    }
    // a point: a small ellipse round it, on the visible side only
    QPoint s;
    if (c->GetProjection()->PointToScreen(GetCentroid(), s))
        c->Ellipse(QRect(s.x() - 2, s.y() - 2, 4, 4));
}

bool TGeoDataObject::HitTest(const TOrbPoint &p, int32_t tolerance)
{
    // The cheap box test comes first, and its result tells PointInPolygon which side of the seam
    // the point is on. An object without chains has only its box, so a point is hit anywhere
    // within the tolerance.
    const int part = BoundsHitTest(p, tolerance);
    if (part == 0)
        return false;
    if (FChains->GetCount() == 0)
        return true;
    for (int32_t i = 0; i < FChains->GetCount(); ++i) {
        const TPointStore *c = FChains->GetChain(i);
        if (Closed() ? c->PointInPolygon(p.Longitude, p.Latitude, part) : c->PointOnPolyline(p.Longitude, p.Latitude, tolerance))
            return true;
    }
    return false;
}

uint16_t ChainFlags(TPointStore &chain)
{
    uint16_t flags = sfMinutes;
    // Runs backwards so that deleting a point does not shift the ones still to be visited. The
    // deletion changes the stored chain, not only the record: A, B, C, C becomes A, B, C. Points 0
    // and 1 are kept even when equal.
    for (int32_t i = chain.GetCount() - 1; i >= 0; --i) {
        const TOrbPoint p = chain.GetPoint(i);
        if (p.Height != 0)
            flags |= sfHeights;
        // Heights too: minutes would cut a height that is not a whole minute.
        if (p.Longitude % OrbUnitsPerMinute || p.Latitude % OrbUnitsPerMinute || p.Height % OrbUnitsPerMinute)
            flags &= uint16_t(~sfMinutes);
        if (i >= 2 && i + 1 < chain.GetCount() && p == chain.GetPoint(i + 1))
            chain.Delete(i);
    }
    const bool heights = flags & sfHeights, minutes = flags & sfMinutes;
    const int64_t unit = minutes ? OrbUnitsPerMinute : 1, limit = minutes ? 127 : 32767;
    // Sizes are counted in full-unit bytes: 8 for a point, 4 for a pair of 16-bit steps, 10 for a
    // marker followed by a full point, or 12, 6 and 14 with heights. Three points with small steps
    // give 8 + 4 + 4 = 16 against 24 plain, so delta is chosen; if both steps are too large, 8 +
    // 10 + 10 = 28 and the chain stays plain.
    int64_t estimate = heights ? 12 : 8;
    for (int32_t i = 1; i < chain.GetCount(); ++i) {
        const TOrbPoint p = chain.GetPoint(i), q = chain.GetPoint(i - 1);
        const int64_t d[3] = {(int64_t(p.Longitude) - q.Longitude) / unit, (int64_t(p.Latitude) - q.Latitude) / unit,
                              (int64_t(p.Height) - q.Height) / unit};
        estimate += FitsDelta(d, heights ? 3 : 2, limit) ? (heights ? 6 : 4) : (heights ? 14 : 10);
    }
    if (int64_t(chain.GetCount()) * (heights ? 12 : 8) > estimate)
        flags |= sfDelta;
    // A Word holds at most 65,535.
    if (chain.GetCount() > 65535)
        flags |= sfIntCount;
    return flags;
}

namespace {

void WriteChain(TOrbStreamWriter &w, const TPointStore &chain, uint16_t f)
{
    const int32_t n = chain.GetCount();
    if (f & sfIntCount)
        w.WriteInteger(n);
    else
        w.WriteWord(uint16_t(n));
    if (n == 0)
        return;
    const bool heights = f & sfHeights, minutes = f & sfMinutes, delta = f & sfDelta;
    const int64_t unit = minutes ? OrbUnitsPerMinute : 1, limit = minutes ? 127 : 32767;
    TOrbPoint prev = chain.GetPoint(0);
    w.WritePoint(prev, heights, minutes);
    for (int32_t i = 1; i < n; ++i) {
        const TOrbPoint p = chain.GetPoint(i);
        if (!delta) {
            w.WritePoint(p, heights, minutes);
        } else {
            // The division is exact: sfMinutes is set only when every coordinate is a whole number
            // of minutes. Differences are taken in 64 bits because two 32-bit coordinates can lie
            // further apart than 32 bits hold.
            const int64_t d[3] = {(int64_t(p.Longitude) - prev.Longitude) / unit, (int64_t(p.Latitude) - prev.Latitude) / unit,
                                  (int64_t(p.Height) - prev.Height) / unit};
            const int count = heights ? 3 : 2;
            if (FitsDelta(d, count, limit)) {
                for (int k = 0; k < count; ++k)
                    minutes ? w.WriteShortInt(int8_t(d[k])) : w.WriteSmallInt(int16_t(d[k]));
            } else {
                // The marker stands where the first step would be, and FitsDelta never lets a real
                // step reach it, so the reader can tell the two apart from that one value.
                minutes ? w.WriteShortInt(int8_t(limit)) : w.WriteSmallInt(int16_t(limit));
                w.WritePoint(p, heights, minutes);
            }
        }
        // The next step is measured from this point whether it was written as a delta or in full;
        // ReadChain advances its previous point the same way, and any difference would displace
        // the rest of the chain.
        prev = p;
    }
}

// One delta-coded coordinate, summed in 64 bits: a crafted record whose steps lead outside a
// 32-bit coordinate is damaged, never a wrapped point.
int32_t DeltaStep(int32_t previous, int32_t step, int32_t unit)
{
    // With a unit of 1, a previous value of 2147483640 and a step of 10 add up to 2147483650,
    // which is above INT32_MAX and raises the read error.
    const int64_t v = int64_t(previous) + int64_t(step) * unit;
    if (v < INT32_MIN || v > INT32_MAX)
        throw EOrbException(OrbText::StreamReadError());
    return int32_t(v);
}

void ReadChain(TOrbStreamReader &r, TPointStore &chain, uint16_t f)
{
    const bool heights = f & sfHeights, minutes = f & sfMinutes, delta = f & sfDelta;
    chain.SetStoreHeight(heights);
    chain.SetFormatFlags(uint8_t((minutes ? pfMinutes : 0) | (delta ? pfDelta : 0) | ((f & sfIntCount) ? pfIntCount : 0)));
    const int32_t n = (f & sfIntCount) ? r.ReadInteger() : r.ReadWord();
    if (n < 0)
        throw EOrbException(OrbText::StreamReadError());
    // Each point takes at least two bytes: a count beyond what is left is a damaged record.
    if (int64_t(n) * 2 > r.Stream()->Size() - r.Stream()->Position)
        throw EOrbException(OrbText::StreamReadError());
    chain.SetCount(n);
    if (n == 0)
        return;
    const int32_t unit = minutes ? OrbUnitsPerMinute : 1;
    TOrbPoint prev = r.ReadPoint(heights, minutes);
    chain.SetPoint(0, prev);
    for (int32_t i = 1; i < n; ++i) {
        TOrbPoint p;
        if (!delta) {
            p = r.ReadPoint(heights, minutes);
        } else {
            const int32_t first = minutes ? r.ReadShortInt() : r.ReadSmallInt();
            // Must use the same marker values as WriteChain. Only the first value is tested, since
            // the marker is written once and a full point follows it.
            if (first == (minutes ? 127 : 32767)) {
                p = r.ReadPoint(heights, minutes);
            } else {
                const int32_t second = minutes ? r.ReadShortInt() : r.ReadSmallInt();
                const int32_t third = heights ? (minutes ? r.ReadShortInt() : r.ReadSmallInt()) : 0;
                p = {DeltaStep(prev.Longitude, first, unit), DeltaStep(prev.Latitude, second, unit),
                     DeltaStep(prev.Height, third, unit)};
            }
        }
        chain.SetPoint(i, p);
        prev = p;
    }
}

} // namespace

void TGeoDataObject::WriteToStream(TOrbStreamWriter &w)
{
    // All chain flags are settled before anything is written, because those of the first chain go
    // into the object's leading flag word. Assigning StreamFlags here also drops flags left from
    // an earlier write or read; the inherited method then adds title, ID and the rest.
    FPendingFlags.clear();
    if (IsPointObject()) {
        StreamFlags = sfPoint;
    } else {
        for (int32_t i = 0; i < FChains->GetCount(); ++i)
            FPendingFlags.push_back(ChainFlags(*FChains->GetChain(i)));
        StreamFlags = uint16_t(FPendingFlags[0] | (FChains->GetCount() > 1 ? sfChains : 0));
    }
    TOrbObject::WriteToStream(w);
}

void TGeoDataObject::WritePart(TOrbStreamWriter &w)
{
    if (StreamFlags & sfPoint) {
        w.WritePoint(GetCentroid(), false, false);
        return;
    }
    const int32_t n = FChains->GetCount();
    if (StreamFlags & sfChains)
        w.WriteWord(uint16_t(n));
    // The first chain's flags are already in the object's flag word, so each later chain is
    // preceded by its own. Two chains give: the count 2, chain 0, flags of chain 1, chain 1. A
    // single chain has no count.
    for (int32_t i = 0; i < n; ++i) {
        WriteChain(w, *FChains->GetChain(i), FPendingFlags[size_t(i)]);
        if (i + 1 < n)
            w.WriteWord(FPendingFlags[size_t(i + 1)]);
    }
}

void TGeoDataObject::ReadPart(TOrbStreamReader &r)
{
    State &= uint16_t(~osBoundsValid);
    if (StreamFlags & sfPoint) {
        FChains->SetCount(0);
        Centroid = r.ReadPoint(StreamFlags & sfHeights, StreamFlags & sfMinutes);
        return;
    }
    const int32_t n = (StreamFlags & sfChains) ? r.ReadWord() : 1;
    FChains->SetCount(0);
    uint16_t f = StreamFlags;
    for (int32_t i = 0; i < n; ++i) {
        ReadChain(r, *FChains->GetChain(i), f);
        if (i + 1 < n)
            f = r.ReadWord();
    }
    // The marker height makes GetCentroid compute the centre from the chains just read, instead of
    // returning one from before the read.
    Centroid = {0, 0, OrbNoCentroid};
    FChains->DropCartesianCaches();
}

// ---- TTextureData

TTextureData::TTextureData()
{
    // Corner 0 is the north-west and corner 1 the south-east, so a texture that is never placed
    // covers the whole globe.
    FCorners.Add({-OrbHalfCircle, OrbQuarterCircle, 0});
    FCorners.Add({OrbHalfCircle, -OrbQuarterCircle, 0});
}

void TTextureData::LoadFromStream(const QByteArray &bytes)
{
    // The whole file is kept, not just the pixels: Pixel reads texels from it at FPixelOffset, and
    // HasData tests whether it is empty.
    FMemory = bytes;
    try {
        TOrbMemoryStream s(bytes);
        TOrbStreamReader r(&s);
        if (r.ReadWord() != kBitmapType)
            throw EOrbException(OrbText::BadTexture());
        r.ReadInteger(); // file size
        r.ReadInteger(); // reserved
        FPixelOffset = uint32_t(r.ReadInteger());
        const int32_t infoStart = int32_t(s.Position);
        const int32_t infoSize = r.ReadInteger();
        FWidth = r.ReadInteger();
        FHeight = r.ReadInteger();
        r.ReadWord(); // planes
        const uint16_t bits = r.ReadWord();
        const int32_t compression = r.ReadInteger();
        FImageSize = r.ReadInteger();
        if (bits != 8 || compression != 0 || FWidth <= 0 || FHeight == 0)
            throw EOrbException(OrbText::BadTexture());
        // Rows are padded to four bytes; a size of 0 means "work it out".
        const int64_t rowBytes = (int64_t(FWidth) + 3) / 4 * 4;
        // Height may be negative for a bitmap stored top-down, hence the absolute value. A picture
        // 5 pixels wide and 10 high has rows of 8 bytes and a size of 80.
        if (FImageSize == 0)
            FImageSize = int32_t(rowBytes * std::abs(FHeight));
        // The palette follows the info header, whose length is counted from its own size field; at
        // least 40 bytes are skipped even if the header claims less.
        s.Position = infoStart + std::max(infoSize, 40);
        r.ReadBuffer(FPalette.data(), qint64(FPalette.size()));
        if (FImageSize < rowBytes * std::abs(FHeight) || int64_t(FPixelOffset) + FImageSize > bytes.size())
            throw EOrbException(OrbText::StreamReadError());
    } catch (...) {
        // A failed load leaves the texture empty with zero sizes, so the accessors report no data,
        // and the exception still reaches the caller.
        FMemory.clear();
        FHeight = FWidth = FImageSize = 0;
        throw;
    }
}

void TTextureData::LoadFromFile(const QString &name)
{
    FMemory.clear();
    QFile f(name);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    FFileName.clear();
    LoadFromStream(f.readAll());
    // Set only after the load succeeded, because LoadFromStream may raise; the name then belongs
    // to the picture in memory.
    FFileName = name;
}

void TTextureData::Assign(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        bytes.clear();
    LoadFromStream(bytes);
}

// The stored row length including padding, not the picture's own width: 80 bytes in 10 rows give 8
// for a picture 5 pixels wide. Pixel relies on this as the step from row to row.
int32_t TTextureData::Width() const { return FHeight == 0 ? 0 : FImageSize / std::abs(FHeight); }

QPoint TTextureData::GeoToPixel(const TOrbPoint &p) const
{
    const TOrbPoint c0 = Corner(0), c1 = Corner(1);
    // The row is counted from the bottom, as the bitmap stores it: corner 0 maps to column 0 and
    // row Height() - 1. With a height of 180 and the default corners, latitude 0 gives 180 - 90 -
    // 1 = 89.
    return QPoint(OrbMulDiv(p.Longitude - c0.Longitude, Width() - 1, c1.Longitude - c0.Longitude),
                  Height() - OrbMulDiv(p.Latitude - c0.Latitude, Height(), c1.Latitude - c0.Latitude) - 1);
}

TOrbPoint TTextureData::PixelToGeo(int32_t x, int32_t y) const
{
    const TOrbPoint c0 = Corner(0), c1 = Corner(1);
    return MakePoint(OrbMulDiv(x, c1.Longitude - c0.Longitude, Width()) + c0.Longitude,
                     OrbMulDiv(y, c1.Latitude - c0.Latitude, Height()) + c0.Latitude);
}

void TTextureData::SetCorner(int32_t lon, int32_t lat, int a, int b)
{
    FCorners.SetPoint((a || b) ? 1 : 0, {lon, lat, 0});
}

int TTextureData::PaletteIndexOf(uint32_t colour) const
{
    if (!HasData())
        return -1;
    // The colour holds red in its low byte, while a palette entry is stored blue, green, red:
    // 0x0000FF matches the bytes 0, 0, 255. Of duplicate entries the lowest index is returned.
    const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    for (int i = 0; i < 256; ++i)
        if (FPalette[size_t(i * 4)] == blue && FPalette[size_t(i * 4 + 1)] == green && FPalette[size_t(i * 4 + 2)] == red)
            return i;
    return -1;
}

uint32_t TTextureData::PaletteColor(int i) const
{
    // No data or an index outside the palette gives 0, which is also the value of black.
    // TBitmapObject::GetTransparentColor gets it when the index is -1.
    if (!HasData() || i < 0 || i > 255)
        return 0;
    const uint8_t *e = &FPalette[size_t(i * 4)];
    return uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
}

int TTextureData::Pixel(int32_t row, int32_t column) const
{
    // The column is checked against the true width, so padding bytes are never returned as texels,
    // while the offset below steps by the padded row.
    if (!HasData() || row < 0 || row >= std::abs(FHeight) || column < 0 || column >= FWidth)
        return -1;
    return uint8_t(FMemory[qsizetype(FPixelOffset) + qsizetype(row) * Width() + column]);
}

// ---- TBitmapObject

TBitmapObject::TBitmapObject() = default;

TOrbRoot *TBitmapObject::NewInstance(TOrbRoot *owner)
{
    return CreateIn<TBitmapObject>(static_cast<TOrbObjectSource *>(owner));
}

void TBitmapObject::SetBMPFilename(const QString &name)
{
    TOrbBase *g = Globe();
    FBMPFilename = g ? g->ResolveFileName(name) : name;
    if (FBMPFilename.isEmpty())
        return;
    FTexture.LoadFromFile(FBMPFilename);
    // The object keeps its own copy of the index and applies it after each load, because loading
    // does not touch the texture's one.
    FTexture.TransparentIndex = FTransparent;
    if (Title.isEmpty())
        Title = name;
    Changed();
}

void TBitmapObject::SetPixelSize(int index, int32_t units)
{
    if (index == 0 || index == 1)
        FXSize = units;
    if (index == 0 || index == 2)
        FYSize = units;
    // The inherited Changed leaves the cached bounds alone, so they are dropped here, before it
    // notifies layers that may ask for them.
    State &= uint16_t(~osBoundsValid);
    Changed();
}

void TBitmapObject::Render(TOrbBase *globe, uint16_t)
{
    GetBoundsRect(); // places the texture's corners
    if (auto *c = dynamic_cast<TOrbCanvas *>(globe->Canvas()))
        c->RenderTexture(FTexture);
}

TOrbRect TBitmapObject::GetBoundsRect()
{
    if (!(State & osBoundsValid)) {
        State |= osBoundsValid;
        if (FTexture.HasData()) {
            const TOrbPoint c = GetCentroid();
            // The product can exceed 32 bits for a wide picture with large pixels, so it is made
            // in 64 bits and limited.
            const int32_t w = OrbSaturate32(int64_t(FTexture.Width()) * FXSize);
            const int32_t h = OrbSaturate32(int64_t(std::abs(FTexture.Height())) * FYSize);
            // The centroid is the picture's north-west corner, while the box starts at its lowest
            // latitude. With latitude 100, 4 rows and 10 units per row, h is 40, Top is 60, and
            // the texture's corners lie at latitudes 100 and 60.
            Bounds = {c.Longitude, c.Latitude - h, w, h};
            FTexture.SetCorner(c.Longitude, c.Latitude, 0, 0);
            FTexture.SetCorner(c.Longitude + w, c.Latitude - h, 1, 1);
        }
    }
    return Bounds;
}

void TBitmapObject::SetTransparentColor(uint32_t colour)
{
    // A colour missing from the palette, or a texture without data, gives -1. The picture
    // therefore has to be loaded before the colour is set.
    FTransparent = FTexture.PaletteIndexOf(colour);
    FTexture.TransparentIndex = FTransparent;
}

void TBitmapObject::Assign(const TOrbObjectData &source)
{
    TOrbObject::Assign(source);
    if (auto *b = dynamic_cast<const TBitmapObject *>(&source)) {
        FXSize = b->FXSize;
        FYSize = b->FYSize;
        FTransparent = b->FTransparent;
        // The picture is loaded again from its file rather than copied from the other object. With
        // an empty name SetBMPFilename returns early, so the index is applied once more below.
        SetBMPFilename(b->FBMPFilename);
        FTexture.TransparentIndex = FTransparent;
    }
}

void TBitmapObject::WritePart(TOrbStreamWriter &w)
{
    const TOrbPoint c = GetCentroid();
    w.WriteInteger(c.Longitude);
    w.WriteInteger(c.Latitude);
    w.WriteInteger(FXSize);
    w.WriteInteger(FYSize);
    w.WriteInteger(FTransparent);
    // Only the file name is stored, not the pixels, so reading the record needs the picture file.
    w.WriteShortString(FBMPFilename);
}

void TBitmapObject::ReadPart(TOrbStreamReader &r)
{
    const int32_t lon = r.ReadInteger(), lat = r.ReadInteger();
    Centroid = {lon, lat, 0};
    FXSize = r.ReadInteger();
    FYSize = r.ReadInteger();
    FTransparent = r.ReadInteger();
    State &= uint16_t(~osBoundsValid);
    // Comes last because it loads the picture and applies FTransparent, which must have been read
    // by then. The title was read before ReadPart, so the file name replaces only an empty one.
    SetBMPFilename(r.ReadShortString());
}

void RegisterObjectClasses()
{
    RegisterOrbClasses<TGeoDataObject, TBitmapObject, TOrbObjectSource>();
}
