#pragma once
// Chains of points in global units and lists of chains, with their bounds and centroids
// across the 180-degree seam.

#include "OrbPersist.h"

#include <memory>
#include <vector>

// Format flags of a chain; $01, $02 and $04 only matter to the stream record.
enum : uint8_t {
    pfIntCount = 0x01,
    pfMinutes = 0x02,
    pfDelta = 0x04,
    pfStoreHeight = 0x08,
};

using TOrbCartesianPoints = std::shared_ptr<const std::vector<TOrbCartesian>>;

class TPointStore : public TOrbRoot {
    ORB_CLASS(TPointStore, TOrbRoot)
public:
    TPointStore() = default;
    ~TPointStore() override;
    TPointStore(const TPointStore &) = delete;
    TPointStore &operator=(const TPointStore &) = delete;

    int32_t GetCount() const { return int32_t(FPoints.size() / size_t(Stride())); }
    void SetCount(int32_t n);
    TOrbPoint GetPoint(int32_t i) const;
    void SetPoint(int32_t i, const TOrbPoint &p);
    int32_t Add(const TOrbPoint &p);
    void Delete(int32_t i);
    bool StoreHeight() const { return FFormat & pfStoreHeight; }
    void SetStoreHeight(bool on);
    uint8_t FormatFlags() const { return FFormat; }
    // The stream bits only; StoreHeight goes through its setter.
    void SetFormatFlags(uint8_t flags) { FFormat = uint8_t((FFormat & pfStoreHeight) | (flags & ~pfStoreHeight)); }

    virtual TPointStore *Clone() const;
    void Translate(int32_t dLon, int32_t dLat, int32_t dHeight);
    // Keep false: a fresh array. Keep true: the cached array, shared with the store until a
    // point changes; the caller's copy stays valid after that.
    TOrbCartesianPoints GetCartesianPoints(bool keep);
    void DropCartesianCache();
    int64_t MemorySize() const;

    TOrbRect GetBounds() const;
    TOrbPoint GetCentroid(Extended &area) const;
    bool PointOnPolyline(int32_t lon, int32_t lat, Extended tolerance) const;
    // part: 3 a polygon within the map; 1 and 2 a hit west or east of the seam in a
    // polygon that crosses it (from the object's bounds test).
    bool PointInPolygon(int32_t lon, int32_t lat, int part) const;

private:
    int32_t Stride() const { return StoreHeight() ? 3 : 2; }
    int32_t *Item(int32_t i) { return FPoints.data() + size_t(i) * size_t(Stride()); }
    const int32_t *Item(int32_t i) const { return FPoints.data() + size_t(i) * size_t(Stride()); }
    void CheckIndex(int32_t i) const;
    // Steps across the 180-degree meridian, the closing step included; odd round a pole.
    int SeamCrossings() const;
    TOrbPoint PolarCentroid() const;

    std::vector<int32_t> FPoints; // longitude, latitude[, height] per point
    TOrbCartesianPoints FCache;
    uint8_t FFormat = 0;
};

class TChainStore : public TOrbRoot {
    ORB_CLASS(TChainStore, TOrbRoot)
public:
    TChainStore() = default;
    ~TChainStore() override;
    TChainStore(const TChainStore &) = delete;
    TChainStore &operator=(const TChainStore &) = delete;

    int32_t GetCount() const { return int32_t(FChains.size()); }
    void SetCount(int32_t n);
    // Grows the list to i + 1 when needed and creates a missing chain.
    TPointStore *GetChain(int32_t i);
    // Takes ownership of store; the chain that was at i is freed.
    void SetChain(int32_t i, TPointStore *store);
    bool StoreHeight() const { return FStoreHeight; }
    void SetStoreHeight(bool on);
    TChainStore *Clone() const;
    TOrbPoint GetCentroid() const;
    TOrbRect GetBounds() const;
    int64_t MemorySize() const;
    void Translate(int32_t dLon, int32_t dLat, int32_t dHeight);
    void DropCartesianCaches();

private:
    TPointStore *Existing(int32_t i) const { return FChains[size_t(i)].get(); }
    std::vector<std::unique_ptr<TPointStore>> FChains; // a missing chain is created on demand
    bool FStoreHeight = false;
};
