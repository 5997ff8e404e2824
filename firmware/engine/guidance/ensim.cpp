// Route simulation: the vehicle placed at its travelled distance by walking the legs' segment
// shapes in travel order, leg lengths measured once per path so a reroute is measured again.
#include "engine/guidance/ensim.h"

#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enjourney.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtpath.h"

#include <climits>
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kAltitude = 10;
constexpr uint8_t kFixMode = 3;

struct Simulation {
    int32_t travelled, speed;
    int leg; // of the last placement; the leg count beyond the journey's end
    WorldPoint position;
    uint8_t heading;
    int32_t legLength[ENSIM_MAX_LEGS]; // -1 not measured
    uint32_t legPathId[ENSIM_MAX_LEGS];
};

Simulation s_sim = {0, ENSIM_DEFAULT_SPEED, -1, {-1, -1}, 0, {}, {}};

void forgetLengths()
{
    for (int32_t &l : s_sim.legLength) l = -1;
}

int legCount()
{
    int n = enjourney_getLegCount();
    return n > ENSIM_MAX_LEGS ? ENSIM_MAX_LEGS : n;
}

// Calls `piece` for every shape piece of the leg in travel order until it returns false.
template <typename Fn> void walkPieces(int leg, Fn piece)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    for (uint32_t i = 0; path != nullptr && i < path->segments->count; ++i) {
        SegmentShape shape;
        if (!path_getSegmentShape(path, i, &shape)) continue;
        uint32_t n = shape.count > RTROUTE_SHAPE_POINTS ? RTROUTE_SHAPE_POINTS : shape.count;
        for (uint32_t k = 0; k + 1 < n; ++k)
            if (!piece(shape.points[k], shape.points[k + 1])) return;
    }
}

int32_t pieceLength(const WorldPoint &a, const WorldPoint &b) { return ensim_getDistance(b.x - a.x, b.y - a.y, a.y); }

// A leg is measured again whenever its path changed (a recalculation gives a new id).
int32_t legLength(int leg)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    uint32_t id = path != nullptr ? path_getId(path) : RTPATH_NO_ID;
    if (s_sim.legLength[leg] >= 0 && s_sim.legPathId[leg] == id) return s_sim.legLength[leg];
    int64_t total = 0;
    walkPieces(leg, [&](const WorldPoint &a, const WorldPoint &b) {
        total += pieceLength(a, b);
        return true;
    });
    s_sim.legLength[leg] = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    s_sim.legPathId[leg] = id;
    return s_sim.legLength[leg];
}

void walkLeg(int leg, int32_t *left)
{
    walkPieces(leg, [&](const WorldPoint &a, const WorldPoint &b) {
        int32_t length = pieceLength(a, b);
        if (length > 0) {
            int32_t dx = ensim_getDistance(b.x - a.x, 0, a.y) * (b.x >= a.x ? 1 : -1);
            int32_t dy = ensim_getDistance(0, b.y - a.y, a.y) * (b.y >= a.y ? 1 : -1);
            s_sim.heading = static_cast<uint8_t>(imath_atan2(dy, dx));
        }
        if (length >= *left && length > 0) {
            s_sim.position = {static_cast<int32_t>(a.x + int64_t(b.x - a.x) * *left / length),
                              static_cast<int32_t>(a.y + int64_t(b.y - a.y) * *left / length)};
            *left = 0;
            return false;
        }
        *left -= length;
        return true;
    });
}

void placeAtDistance(int32_t distance)
{
    int legs = legCount(), leg = 0;
    while (leg < legs && distance >= legLength(leg)) distance -= legLength(leg++);
    s_sim.leg = leg;
    if (leg >= legs) return; // beyond the journey's end: where it was
    do walkLeg(leg, &distance);
    while (distance > 0 && ++leg < legs);
}

void resetSimulation()
{
    s_sim = {0, ENSIM_DEFAULT_SPEED, -1, {-1, -1}, 0, {}, {}};
    forgetLengths();
}

} // namespace

int ensim_init()
{
    forgetLengths();
    s_sim.travelled = 0;
    s_sim.leg = -1;
    s_sim.speed = ENSIM_DEFAULT_SPEED;
    return 1;
}

int ensim_start(uint32_t)
{
    forgetLengths();
    s_sim.travelled = 0;
    s_sim.leg = -1;
    ensim_reposition();
    return 1;
}

int ensim_advance(int32_t elapsedMs)
{
    if (legCount() == 0) return 1;
    placeAtDistance(s_sim.travelled);
    s_sim.travelled += static_cast<int32_t>((int64_t(elapsedMs) * s_sim.speed + 500) / 1000);
    return 1;
}

void ensim_reposition()
{
    if (legCount() == 0) return;
    placeAtDistance(s_sim.travelled);
    s_sim.travelled += s_sim.speed;
}

void ensim_startAtLeg(int leg)
{
    int legs = legCount();
    if (leg < 0 || leg >= legs) return;
    int64_t before = 0;
    for (int i = 0; i < leg; ++i) before += legLength(i);
    s_sim.travelled = before > INT32_MAX ? INT32_MAX : static_cast<int32_t>(before);
    ensim_reposition();
}

void ensim_placeAtEnd()
{
    int64_t total = 0;
    for (int leg = 0; leg < legCount(); ++leg) total += legLength(leg);
    if (total <= 0) return;
    s_sim.travelled = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total - 1);
    placeAtDistance(s_sim.travelled);
}

void ensim_setSpeed(int32_t mps) { s_sim.speed = mps <= ENSIM_MAX_SPEED - 1 ? mps : ENSIM_MAX_SPEED; }
int32_t ensim_getSpeed() { return s_sim.speed; }
int32_t ensim_getX() { return s_sim.position.x; }
int32_t ensim_getY() { return s_sim.position.y; }
uint8_t ensim_getHeading() { return s_sim.heading; }
int32_t ensim_getAltitude() { return kAltitude; }
uint8_t ensim_getFixMode() { return kFixMode; }
// A time of day, as a receiver gives it: the raw clock would pass the day's end after 24 hours
// of demonstration, and map matching takes no fix from beyond it.
int32_t ensim_getTimeOfDay() { return static_cast<int32_t>(osTime() % 86400000u); }
int32_t ensim_getTravelled() { return s_sim.travelled; }
int ensim_getLeg() { return s_sim.leg; }

int32_t ensim_getDistance(int32_t dx, int32_t dy, int32_t latitude)
{
    int64_t x = (int64_t(dx) * gelookup_cosLatitude(gelookup_latitudeBand(latitude))) >> 12;
    int64_t y = (int64_t(dy) * gelookup_cosLatitude(0)) >> 12;
    uint64_t d2 = uint64_t(x * x) + uint64_t(y * y);
    return static_cast<int32_t>(imath_sqrt64(static_cast<uint32_t>(d2), static_cast<uint32_t>(d2 >> 32)));
}

FW_RESET(resetSimulation, FWRESET_GUIDANCE);
