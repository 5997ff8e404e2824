// Turn costs: the kind of turn two heading vectors make, the slow and fast tables of each
// driving side blended by the speed weight, and the cost of a turn between two segments.
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtcosts.h"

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
