// Keeping routes away from parts of the road network: avoid areas (up to 10 rectangles, each
// with a ban type) and banned segments (up to 1024 ids with a ban type), and the facade that
// starts both. Ban types: 0 none, 1 and 2 avoid at a high cost, 3 forbidden.
#pragma once

#include "engine/general/gedlist.h"
#include "engine/general/gerect.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtexpansion.h"
#include "engine/routing/rtlocation.h"
#include "engine/routing/rtsegmentlist.h"

constexpr int RTBAN_AREAS = 10;
constexpr int RTBAN_SEGMENTS = 1024;
constexpr uint32_t RTBAN_AREA_COST = 100000;

enum GeobanType : uint8_t { GEOBAN_NONE = 0, GEOBAN_AVOID = 1, GEOBAN_AVOID_MORE = 2, GEOBAN_FORBIDDEN = 3 };

struct BanArea {
    GeDListNode link; // first: the list of areas in use
    Rect area;        // inclusive, WorldPoint units
    uint8_t banType;  // 0: free slot
    uint8_t hit;      // a tested shape touched it during the current search
    uint8_t inside;   // it holds the current search's start or destination
};

void rtbanareas_clear();
BanArea *rtbanareas_add(const Rect *area, uint8_t banType);
void rtbanareas_remove(BanArea *area);
int rtbanareas_getCount();
BanArea *rtbanareas_getFirst();
BanArea *rtbanareas_getNext(const BanArea *area);
int rtbanareas_getDetail(const BanArea *area, Rect *out, uint8_t *banType);
void rtbanareas_setChanged(int flag);
int rtbanareas_isChanged();
void rtbanareas_clearHits();
void rtbanareas_markContaining(WorldPoint p);
uint32_t rtbanareas_getMaxDistance();
// The highest ban type of the areas the polyline touches (0 none); areas holding the start or
// destination are passed over when `skipInside` is set.
int rtbanareas_validateShape(const WorldPoint *points, uint32_t count, int skipInside);
// The same for a decoded segment seen from `firstNode` (its sector locked by the caller).
int rtbanareas_checkSegment(WorldPoint firstNode, const RoadSegment *segment, int skipInside);

void rtbansegments_init();
void rtbansegments_reset();
int rtbansegments_insert(uint32_t segment, uint8_t banType);
int rtbansegments_getBanType(uint32_t segment);
// A fresh accumulator whose shift makes the segment cost 2^shift times; 0 for a forbidden one.
int rtbansegments_getIdTypeCost(uint32_t segment, CostAccumulator *cost);
int rtbansegments_banSegment(uint32_t segment, uint8_t banType);
int rtbansegments_banAtLocation(const NamedLocation *location, uint8_t banType);
int rtbansegments_banPathRange(const SegmentList *path, uint32_t startIndex, uint32_t from, uint32_t length,
                               uint32_t *banned);
void rtbansegments_unban(uint8_t banType);
int rtbansegments_getCount();
int rtbansegments_isChanged();
void rtbansegments_clearChanged();
uint32_t rtbansegments_getCostShift(int banType);

void rtbans_init();
int rtbans_isChanged();
void rtbans_clearChanged();
