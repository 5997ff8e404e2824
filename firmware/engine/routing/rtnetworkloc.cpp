// Road locations of the routing engine: the vehicle and the destinations placed on the nearest
// road segment, and the name and position of a road location.
#include "engine/routing/rtnetworkloc.h"

#include "engine/general/enlog.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"

#include <cstring>

namespace {

int locate(RoadLocation *out, const NamedLocation *in)
{
    std::memset(out, 0, sizeof *out);
    if (in->x == -1 || in->y == -1) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: bad GPS coordinates");
        return 0;
    }
    if (!engeo_findNearestRoad(out, in, 7, 4)) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: unable to unpack road location");
        return 0;
    }
    if (out->segment == 0) {
        ENLOG_WARN(LOG_CH_ENGINE, "rtnetworkloc: bad segment at unpacked location");
        return 0;
    }
    return 1;
}

// Travel along the segment that puts the located point on the kerb side, as the locator reads
// a side for house numbers: a positive side is the kerb driving toward the second node in
// right-hand traffic, a negative one in left-hand traffic.
void faceKerb(RoadLocation *location)
{
    uint8_t *sector = road_findSector(location->segment);
    RoadSegment s;
    if (sector == nullptr || location->side == 0 || !road_getSegment(&s, location->segment)) return;
    int leftHand = engeo_drivingSide(svm_getSectorMap(sector));
    uint8_t towardEnd = (location->side < 0) == (leftHand != 0) ? 1 : 0;
    if (towardEnd != location->towardEnd) {
        int32_t rest = static_cast<int32_t>(s.length) - location->distToDestNode;
        location->distToDestNode = rest < 0 ? 0 : rest;
        location->towardEnd = towardEnd;
    }
}

} // namespace

int rtnetworkloc_locate(RoadLocation *out, const NamedLocation *in)
{
    // A house number is no heading: the locator must not snap a destination as if it were
    // driven at a direction of 17.
    NamedLocation where = *in;
    where.houseNumber = RTLOCATION_NONE;
    if (!locate(out, &where)) return 0;
    out->number = in->houseNumber;
    out->numberSet = 0;
    if (in->houseNumber >= 0) {
        out->numberSet = 1;
        faceKerb(out);
    }
    return 1;
}

int rtnetworkloc_locateVehicle(RoadLocation *out, const NamedLocation *in) { return locate(out, in); }

int rtnetworkloc_describe(const RoadLocation *in, NamedLocation *out)
{
    std::memset(out, 0, sizeof *out);
    out->x = in->x;
    out->y = in->y;
    out->houseNumber = in->numberSet ? static_cast<int16_t>(in->number) : RTLOCATION_NONE;
    char name[ROAD_NAME_SIZE + 1] = {};
    char number[ROAD_NAME_SIZE + 1] = {};
    if (in->segment != 0) road_getSegmentNames(in->segment, name, number);
    std::memcpy(out->name, name[0] ? name : number, RTLOCATION_NAME_SIZE);
    out->name[RTLOCATION_NAME_SIZE - 1] = '\0';
    return 1;
}

RoadLocation rtnetworkloc_identity(RoadLocation location) { return location; }
