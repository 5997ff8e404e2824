// Turn costs: the kind of turn two heading vectors make, the slow and fast tables of each
// driving side blended by the speed weight, the cost of a turn between two segments, and the
// seconds a junction takes from a journey.
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtroadsegment.h"

namespace {

// Left-hand slow, right-hand slow, left-hand fast, right-hand fast.
constexpr uint32_t kTables[4][TURN_TYPES] = {
    {0, 50, 125, 125, 200, 125, 250, 250, 375, 6000, 375, 75, 125},
    {0, 125, 250, 250, 375, 50, 125, 125, 200, 6000, 375, 75, 125},
    {0, 100, 375, 375, 600, 250, 750, 750, 1500, 6000, 3000, 150, 375},
    {0, 250, 750, 750, 1500, 100, 375, 375, 600, 6000, 3000, 150, 375},
};
const char *const kNames[TURN_TYPES] = {
    "TURN_NONE",  "TURN_SLIGHTLEFT", "TURN_LEFT",       "TURN_DEAD_LEFT", "TURN_SHARPLEFT",       "TURN_SLIGHTRIGHT",
    "TURN_RIGHT", "TURN_DEAD_RIGHT", "TURN_SHARPRIGHT", "TURN_UTURN",     "TURN_REVERSE_HEADING", "TURN_ROUNDABOUT",
    "TURN_CHEAP"};
constexpr uint32_t MIN_TURN_COST = 15;

// Seconds by turn type, left-hand then right-hand traffic: turns across the oncoming traffic
// wait longer, sharper ones slow more; TURN_ROUNDABOUT is the give-way at a roundabout's entry.
constexpr uint32_t kJunctionSeconds[2][TURN_TYPES] = {
    {0, 1, 3, 4, 6, 2, 5, 6, 8, 20, 0, 4, 0},
    {0, 2, 5, 6, 8, 1, 3, 4, 6, 20, 0, 4, 0},
};
constexpr uint32_t CROSSING_SECONDS = 2; // straight on across a road as important as the route's
constexpr uint32_t SIGNAL_SECONDS = 8;   // the average wait at traffic signals
constexpr uint32_t STOP_SECONDS = 4;     // stopping and pulling away at a stop sign

uint32_t g_table[TURN_TYPES];
int g_rightHand = 1;
uint32_t g_weight = 0;

int roadClass(const RoadSegment *s)
{
    return static_cast<int>((s->attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
}
bool oneWay(const RoadSegment *s)
{
    uint32_t d = s->attributes & FMT_SEG_ONEWAY_MASK;
    return d == 1 || d == 2;
}

// Some other road at the node is as important as the less important of the two the route
// takes: going straight on, the car gives way or watches for it.
bool crossesEqualRoad(const RoadSegment *arrival, const RoadSegment *departure, const RoadNode *node)
{
    int route = roadClass(arrival) > roadClass(departure) ? roadClass(arrival) : roadClass(departure);
    int count = static_cast<int>(node->flags & FMT_NODE_SEGMENT_MASK);
    for (int i = 0; i < count; ++i) {
        RoadSegment other;
        uint32_t address = node->segments[i];
        if (address == arrival->address || address == departure->address || !road_getSegment(&other, address))
            continue;
        if (roadClass(&other) <= route) return true;
    }
    return false;
}

} // namespace

void rtturncosts_setTables(int rightHand, uint32_t weight)
{
    g_rightHand = rightHand ? 1 : 0;
    g_weight = weight > 256 ? 256 : weight;
    const uint32_t *base = kTables[g_rightHand], *target = kTables[2 + g_rightHand];
    for (int i = 0; i < TURN_TYPES; ++i)
        g_table[i] = g_weight == 0 ? base[i] : ((256 - g_weight) * base[i] + g_weight * target[i]) / 256;
}

uint32_t rtturncosts_getCost(int type) { return type >= 0 && type < TURN_TYPES ? g_table[type] : 0; }

const char *rtturncosts_getTypeName(int type) { return type >= 0 && type < TURN_TYPES ? kNames[type] : ""; }

int rtturncosts_getTurnType(WorldPoint in, WorldPoint out)
{
    if ((in.x == 0 && in.y == 0) || (out.x == 0 && out.y == 0)) return TURN_NONE;
    int64_t cross = int64_t(in.x) * out.y - int64_t(in.y) * out.x;
    int64_t dot = int64_t(in.x) * out.x + int64_t(in.y) * out.y;
    int side = cross < 0 ? TURN_SLIGHTLEFT : TURN_SLIGHTRIGHT; // slight, plain, dead, sharp follow
    int64_t c = cross < 0 ? -cross : cross;
    if (dot < 0) {
        int64_t n = -dot;
        if (n > 4 * c) return TURN_NONE;
        if (c < n) return side;
        return 5 * n >= c ? side + 1 : side + 2;
    }
    if (5 * dot < c) return side + 2;
    if (c > 2 * dot) return side + 1;
    return 3 * c > dot ? side + 3 : TURN_UTURN;
}

uint32_t rtturncosts_getInitialTurnCost(int type, const RouteOptions *options, const RoadSegment *arrival,
                                        const RoadSegment *departure)
{
    uint32_t c = rtturncosts_getCost(type);
    bool leftTypes = type >= TURN_SLIGHTLEFT && type <= TURN_SHARPLEFT,
         rightTypes = type >= TURN_SLIGHTRIGHT && type <= TURN_SHARPRIGHT;
    bool crossesTraffic = g_rightHand ? leftTypes : rightTypes;
    if (g_weight == 0 && crossesTraffic) {
        int a = roadClass(arrival), d = roadClass(departure);
        if ((a <= 4 && d <= 4) || (a >= 5 && d >= 5)) c /= 2;
    }
    if (c < MIN_TURN_COST) c = MIN_TURN_COST;
    if (arrival->attributes & FMT_SEG_ROUNDABOUT) c = 0;
    else if (departure->attributes & FMT_SEG_ROUNDABOUT) c = g_table[TURN_ROUNDABOUT];
    else if (oneWay(arrival) && oneWay(departure)) {
        c /= 2;
        if (g_table[TURN_CHEAP] < c) c = g_table[TURN_CHEAP];
    }
    return c * (255u - options->bytes[RTOPT_DISTANCE_WEIGHT]) / 256;
}

uint32_t rtexpansionchecks_speedWeight(uint32_t speed)
{
    if (speed < 5) return 0;
    return speed >= 22 ? 256 : 12 * speed;
}

uint32_t rtturncosts_getJunctionSeconds(const RoadSegment *arrival, const RoadSegment *departure,
                                        const RoadNode *node, uint32_t key)
{
    uint32_t seconds = 0;
    if (node->flags & FMT_NODE_SIGNALS) seconds += SIGNAL_SECONDS;
    if (node->flags & FMT_NODE_STOP) seconds += STOP_SECONDS;
    // A bend between two segments is no junction; a U-turn on one segment is.
    if ((node->flags & FMT_NODE_SEGMENT_MASK) <= 2 && arrival->address != departure->address) return seconds;
    if (arrival->attributes & FMT_SEG_ROUNDABOUT) return seconds;
    uint8_t *sector = road_findSector(key);
    const uint32_t *table = kJunctionSeconds[sector == nullptr || rtutil_isRightHandTraffic(sector) ? 1 : 0];
    if (departure->attributes & FMT_SEG_ROUNDABOUT) return seconds + table[TURN_ROUNDABOUT];
    WorldPoint in, out;
    rtroadsegment_getHeadingVector(arrival, key, &in);
    rtroadsegment_getHeadingVector(departure, key, &out);
    int type = rtturncosts_getTurnType(in, out);
    if (type == TURN_NONE && crossesEqualRoad(arrival, departure, node)) return seconds + CROSSING_SECONDS;
    return seconds + table[type];
}
