// Travel costs: factors per road form and class derived from the route options (256 is the
// reference speed of an ordinary class-5 road), segment factors and the search's estimate.
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtoptions.h"

namespace {

// Speeds in half km/h, so that the reference (class 5) stays 50; the journey times shown to the
// driver come from them too. Driving speeds of real roads (tools/osmimport/README.md) rather
// than relative figures, whose 65 km/h primary roads made a town crossing take a minute.
constexpr TravelCostParameters kDefaults = {
    {{200, 140, 70, 60, 55, 50, 30, 20},
     {80, 70, 60, 50, 40, 30, 20, 20},
     {240, 160, 100, 90, 80, 60, 40, 30},
     {20, 20, 20, 20, 20, 20, 20, 20}},
    {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000},
    110,
    55,
    25,
    100,
};
constexpr int FORM_ORDINARY = 0, FORM_UNSEALED = 1, FORM_MOTORWAY = 2, FORM_FERRY = 3;
constexpr int REFERENCE_CLASS = 5;

struct Derived {
    uint32_t factor[RTCOSTS_FORMS][RTCOSTS_CLASSES];
    uint32_t ferryPenalty[RTCOSTS_CLASSES];
    uint32_t oneWay, roundabout, urban, heuristic, cheapest;
};

TravelCostParameters g_parameters = kDefaults;
Derived g_derived;
Derived g_driving; // the default options' factors: journey times
bool g_drivingReady = false;

uint32_t segmentFactor(const Derived &d, uint32_t attributes)
{
    int form = road_getSegmentForm(attributes);
    int roadClass = static_cast<int>((attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT);
    uint64_t factor = d.factor[form & 3][roadClass];
    if (attributes & FMT_SEG_BUILT_UP) factor = factor * d.urban / 256;
    if (attributes & (FMT_SEG_ROUNDABOUT | FMT_SEG_SLIP_ROAD)) factor = factor * d.roundabout / 256;
    else if ((attributes & FMT_SEG_ONEWAY_MASK) && roadClass <= 3) factor = factor * d.oneWay / 256;
    return static_cast<uint32_t>(factor);
}

void derive(const RouteOptions *options, Derived &d)
{
    const TravelCostParameters &p = g_parameters;
    const uint8_t *o = options->bytes;
    uint32_t a = o[RTOPT_DISTANCE_WEIGHT], b1 = o[RTOPT_MOTORWAY_USE], b2 = o[RTOPT_UNSEALED_SPEED],
             b4 = o[RTOPT_FERRY_USE];
    uint32_t reference = p.speed[FORM_ORDINARY][REFERENCE_CLASS];
    for (int c = 0; c < RTCOSTS_CLASSES; ++c) d.ferryPenalty[c] = (256 - b4) * p.ferryPenalty[c] / 256;
    uint32_t u = o[RTOPT_URBAN_AVOIDANCE] * (256 - a) / 256;
    // A speed of `percent` per cent costs 25600 / percent in 256ths; byte 0 blends it to 256.
    auto slowed = [&](uint32_t percent) { return ((256 - a) * 25600 / (percent ? percent : 1) + 256 * a) / 256; };
    uint32_t urbanCost = 25600 / (p.urbanPercent ? p.urbanPercent : 1);
    d.urban = (u * (urbanCost > 256 ? urbanCost - 256 : 0) + 65536) / 256;
    d.oneWay = slowed(p.oneWayPercent);
    d.roundabout = slowed(p.roundaboutPercent);
    uint32_t smallest = UINT32_MAX;
    for (int f = 0; f < RTCOSTS_FORMS; ++f)
        for (int c = 0; c < RTCOSTS_CLASSES; ++c) {
            uint32_t ordinary = p.speed[FORM_ORDINARY][c], v = p.speed[f][c];
            if (f == FORM_MOTORWAY) v = (b1 * p.speed[FORM_MOTORWAY][c] + (256 - b1) * ordinary) / 256;
            if (f == FORM_UNSEALED) v = ((256 - b2) * p.speed[FORM_UNSEALED][c] + b2 * ordinary) / 256;
            if (f == FORM_FERRY) v = ((256 - b4) * p.speed[FORM_FERRY][c] + ordinary * b4 * 4 / 5) / 256;
            uint32_t w = ((256 - a) * v + reference * a) / 256;
            d.factor[f][c] = 256 * reference / (w ? w : 1);
            if (d.factor[f][c] < smallest) smallest = d.factor[f][c];
        }
    d.heuristic = static_cast<uint32_t>(uint64_t(smallest) * d.oneWay * p.heuristicPercent / 25600);
    d.cheapest = smallest;
}

} // namespace

void rttravelcosts_setDefaults()
{
    g_parameters = kDefaults;
    g_drivingReady = false;
}
void rttravelcosts_setParameters(const TravelCostParameters *parameters)
{
    g_parameters = *parameters;
    g_drivingReady = false;
}

int rttravelcosts_compute(const RouteOptions *options)
{
    derive(options, g_derived);
    return 1;
}

uint32_t rttravelcosts_getSegmentFactor(uint32_t attributes) { return segmentFactor(g_derived, attributes); }

uint32_t rttravelcosts_getDrivingSeconds(uint32_t metres, uint32_t attributes)
{
    if (!g_drivingReady) {
        RouteOptions defaults;
        rtoptions_setDefaults(&defaults);
        derive(&defaults, g_driving);
        g_drivingReady = true;
    }
    // A factor of 256 drives at the reference speed, given in half km/h: 7.2 s per metre over it.
    uint32_t reference = g_parameters.speed[FORM_ORDINARY][REFERENCE_CLASS];
    uint64_t scaled = uint64_t(metres) * segmentFactor(g_driving, attributes) * 72 / 256;
    uint64_t seconds = (scaled + 5 * reference) / (10 * uint64_t(reference ? reference : 1));
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

uint32_t rttravelcosts_getFerryPenalty() { return g_derived.ferryPenalty[0]; }
uint32_t rttravelcosts_getHeuristicFactor() { return g_derived.heuristic; }
uint32_t rttravelcosts_getCheapestFactor() { return g_derived.cheapest; }

uint32_t rtexpansion_heuristicDistance(WorldPoint a, WorldPoint b)
{
    uint64_t dx = static_cast<uint64_t>(a.x > b.x ? int64_t(a.x) - b.x : int64_t(b.x) - a.x);
    uint64_t dy = static_cast<uint64_t>(a.y > b.y ? int64_t(a.y) - b.y : int64_t(b.y) - a.y);
    uint64_t xFactor = static_cast<uint64_t>(
        gelookup_cosLatitude(gelookup_latitudeBand(static_cast<int32_t>((int64_t(a.y) + b.y) / 2))));
    uint64_t yFactor = static_cast<uint64_t>(gelookup_cosLatitude(0));
    uint64_t gx, gy;
    if (dx >= 262144 || dy >= 262144) {
        gx = dx / 32 * xFactor / 128;
        gy = dy / 32 * yFactor / 128;
    } else {
        gx = dx * xFactor / 4096;
        gy = dy * yFactor / 4096;
    }
    uint64_t square = gx * gx + gy * gy;
    uint64_t d = imath_sqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
    return static_cast<uint32_t>(d * g_derived.heuristic / 256);
}
