// Map matching's scores and the choice of the lock: a point scored by distance, heading,
// continuity, direction rules and the route; a segment scored on and off the route; the lock
// chosen fresh or by agreement with the dead-reckoned records.
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/maplockstate.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtpath.h"

#include <climits>
#include <initializer_list>

namespace {

constexpr int32_t kMovingMmps = MAPLOCK_MOVING_MMPS;
// Squared metres (50 m). Two fixes of a 15 m receiver often differ by more than 32 m along the
// road: a 32 m gate refused the true road one fix in eight, and a side street took the lock.
constexpr int32_t kDrAgreement = 2500;
constexpr int32_t kDrFar = 46340;      // beyond, a squared offset leaves 32 bits

struct Points {
    const LocalPoint *p;
    int count;
};

// The node the route crosses from path segment `index` into the next one.
uint32_t routeJunction(int32_t leg, int32_t index)
{
    const RoutePath *path = enjourney_getLegPath(leg);
    uint32_t node = 0;
    if (path == nullptr || !path_getSegmentEntryNode(path, static_cast<uint32_t>(index) + 1, &node)) return 0;
    return node;
}

int pieceHeading(const LocalPoint &a, const LocalPoint &b) { return imath_atan2(b.y - a.y, b.x - a.x); }

// Best positive score of the candidate's piece list; `out` is filled only when it beats `best`.
// `ownRoad`: the candidate counts as the car's own segment for the standing bonus.
int32_t scoreShape(const MapLockRecord *fix, int candidate, Points pts, int32_t pathId, int32_t pathIndex, int32_t leg,
                   int32_t best, MapLockRecord *out, bool ownRoad = false)
{
    const CandidateSegment *c = &g_maplock.segments[candidate];
    uint32_t startNode = maplock_entryNode(c->startNode), endNode = maplock_entryNode(c->endNode);
    int32_t v = fix->speed;
    bool changed = false, headedForEnd = true;
    int64_t along = 0, bestAlong = 0;
    LocalPoint p{fix->x, fix->y};
    for (int i = 0; i + 1 < pts.count; ++i) {
        LocalPoint nearest;
        uint32_t d2 = maplock_distToPiece(&nearest, pts.p[i], pts.p[i + 1], p);
        int a = pieceHeading(pts.p[i], pts.p[i + 1]);
        int h = (a - (fix->heading & 0xFF) + 256) % 256;
        if (h > 128) h = 256 - h;
        uint32_t headingFor = endNode;
        if (h >= 64) {
            headingFor = startNode;
            h = 128 - h;
        }
        int32_t score = maplock_scorePoint(d2, h, c, v, ownRoad ? c->segID : fix->segID, headingFor, leg, pathIndex);
        if (score > best) {
            best = score;
            changed = true;
            out->x = nearest.x;
            out->y = nearest.y;
            out->speed = v;
            out->shapeIndex = i;
            out->headingFromRoad = (h < 32 || v < kMovingMmps) ? 1 : 0;
            out->heading = static_cast<int16_t>(out->headingFromRoad ? a : (fix->heading & 0xFF));
            bestAlong = along + maplock_pieceLength(pts.p[i], nearest);
            out->roadClass = c->roadClass;
            out->onRoute = pathIndex >= 0 ? 1 : 0;
            out->score = score;
            out->pathId = pathId;
            out->leg = leg;
            out->pathIndex = pathIndex;
            out->destNodeID = maplock_chooseDestNode(c, v, h, fix->segID, fix->destNodeID, headingFor);
            headedForEnd = headingFor == endNode;
            out->segID = c->segID;
        }
        along += maplock_pieceLength(pts.p[i], pts.p[i + 1]);
    }
    if (changed) {
        // The record's distance and heading refer to the node it is heading for.
        bool towardEnd = startNode == endNode ? headedForEnd : out->destNodeID != startNode;
        int64_t rest = towardEnd ? along - bestAlong : bestAlong;
        out->distToDestNode = static_cast<uint16_t>(rest < 0 ? 0 : (rest > 0xFFFF ? 0xFFFF : rest));
        if (!towardEnd && out->headingFromRoad) out->heading = static_cast<int16_t>((out->heading + 128) & 0xFF);
        maplock_setWorldFromLocal(out);
    }
    return best;
}

// A place the route passes again later is reached there only once the car has driven the
// route up to it: at a stop on a crossing the last leg's final pass through the same crossing,
// ending within the arrival's distance, took the lock, and the trip ended a kilometre early.
bool beyondReach(int32_t leg, int32_t index)
{
    const MapLockProgress &p = g_maplock.progress;
    if (!p.valid || leg < p.leg || (leg == p.leg && index <= p.index + 1)) return false;
    int64_t metres = 0;
    for (int32_t l = p.leg, i = p.index + 1; l < leg || i < index; ++i) {
        const RoutePath *path = enjourney_getLegPath(l);
        if (path == nullptr) return false;
        if (i >= static_cast<int32_t>(path->segments->count)) {
            ++l;
            i = -1;
            continue;
        }
        RoadSegment s;
        if (road_getSegment(&s, path->segments->items[i])) metres += s.length;
        if (metres > p.reach) return true;
    }
    return false;
}

Points ownPoints(const CandidateSegment *c) { return {&g_maplock.points[c->firstPoint], c->endPoint - c->firstPoint}; }

// A route planned from a junction node leaves it over whichever road it takes, whatever segment
// the standing car was matched to there: that road is the car's own, else the bonus of standing
// still kept the lock off the route and every screen showed the car beside it.
bool leavesFromCarNode(const MapLockRecord *fix, const CandidateSegment *c, const SegmentShape &start)
{
    constexpr int32_t kSameNode = 2;    // 1/100000 degree
    constexpr uint32_t kAtNode = 6 * 6; // squared metres: a place this near a node starts there
    int own = maplock_findSegment(fix->segID);
    if (own < 0 || fix->segID == c->segID || fix->speed >= kMovingMmps || start.count == 0) return false;
    const WorldPoint &from = start.points[0];
    LocalPoint at;
    maplock_toLocal(&at.x, &at.y, from.x, from.y);
    int64_t fx = int64_t(fix->x) - at.x, fy = int64_t(fix->y) - at.y;
    if (fx * fx + fy * fy > kAtNode) return false;
    const CandidateSegment &o = g_maplock.segments[own];
    for (int k : {int(o.firstPoint), o.endNode >= 0 ? o.endPoint - 1 : -1}) {
        if (k < 0) continue;
        const WorldPoint &node = g_maplock.pointWorld[k];
        int32_t dx = node.x - from.x, dy = node.y - from.y;
        if (dx <= kSameNode && dx >= -kSameNode && dy <= kSameNode && dy >= -kSameNode) return true;
    }
    return false;
}

// A partial start or end shape of a leg, in the candidate's own direction.
Points partialPoints(const SegmentShape &shape, LocalPoint *buffer)
{
    int n = static_cast<int>(shape.count > RTROUTE_SHAPE_POINTS ? RTROUTE_SHAPE_POINTS : shape.count);
    for (int i = 0; i < n; ++i) {
        const WorldPoint &w = shape.points[shape.reversed ? n - 1 - i : i];
        maplock_toLocal(&buffer[i].x, &buffer[i].y, w.x, w.y);
    }
    // A leg that ends where it begins (a place on the car's own node) keeps one point: the place
    // itself, a piece of no length, else the car standing there is never on its route.
    if (n == 1) {
        buffer[1] = buffer[0];
        n = 2;
    }
    return {buffer, n};
}

// Shape index and distance to the node ahead over the candidate's full points, after a score
// on a partial shape.
void measureAlongSegment(const CandidateSegment *c, MapLockRecord *r)
{
    Points pts = ownPoints(c);
    LocalPoint p{r->x, r->y};
    uint32_t bestD2 = UINT32_MAX;
    int64_t along = 0, bestAlong = 0;
    int bestPiece = 0;
    for (int i = 0; i + 1 < pts.count; ++i) {
        LocalPoint nearest;
        uint32_t d2 = maplock_distToPiece(&nearest, pts.p[i], pts.p[i + 1], p);
        if (d2 < bestD2) {
            bestD2 = d2;
            bestPiece = i;
            bestAlong = along + maplock_pieceLength(pts.p[i], nearest);
        }
        along += maplock_pieceLength(pts.p[i], pts.p[i + 1]);
    }
    r->shapeIndex = bestPiece;
    int64_t rest = r->destNodeID == maplock_entryNode(c->startNode) ? bestAlong : along - bestAlong;
    r->distToDestNode = static_cast<uint16_t>(rest < 0 ? 0 : (rest > 0xFFFF ? 0xFFFF : rest));
}

int addCandidate(const MapLockRecord &r)
{
    if (g_maplock.candidateCount >= MAPLOCK_MAX_CANDIDATES) return 0;
    g_maplock.candidates[g_maplock.candidateCount++] = r;
    return 1;
}

// Every candidate segment with a positive score, after those gathered already.
void gatherFresh(const MapLockRecord *fix)
{
    for (int i = 0; i < g_maplock.segmentCount && g_maplock.candidateCount < MAPLOCK_MAX_CANDIDATES; ++i) {
        MapLockRecord r{};
        if (maplock_scoreSegment(fix, i, &r) > 0) addCandidate(r);
    }
}

int bestCandidate()
{
    int best = -1;
    for (int i = 0; i < g_maplock.candidateCount; ++i)
        if (best < 0 || g_maplock.candidates[i].score > g_maplock.candidates[best].score) best = i;
    return best;
}

// Limit 0: the log throttles these at 65536.
void logFarRecord(const MapLockRecord &dr, const MapLockRecord &scored, int record, int candidate)
{
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr x=%d, maplock x=%d\n", dr.x, scored.x);
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr y=%d, maplock y=%d\n", dr.y, scored.y);
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr segID=%d maplock segID=%d\n", static_cast<int>(dr.segID),
                static_cast<int>(scored.segID));
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr count=%d maplock count=%d\n", g_maplock.drCount, g_maplock.segmentCount);
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr dest nodeID=%d maplock destNodeID=%d\n", static_cast<int>(dr.destNodeID),
                static_cast<int>(scored.destNodeID));
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr distToDestNode=%d maplock distToDestNode=%d\n", dr.distToDestNode,
                scored.distToDestNode);
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr speed=%d maplock speed=%d\n", dr.speed, scored.speed);
    ENLOG_ERROR(LOG_CH_GUIDANCE, "dr counter=%d maplock counter=%d\n", record, candidate);
}

} // namespace

uint32_t maplock_entryNode(int entry)
{
    return entry >= 0 && entry < g_maplock.nodeCount ? g_maplock.nodes[entry].node : 0;
}

int maplock_findSegment(uint32_t segID)
{
    for (int i = 0; i < g_maplock.segmentCount; ++i)
        if (g_maplock.segments[i].segID == segID) return i;
    return -1;
}

uint32_t maplock_pieceLength(const LocalPoint &a, const LocalPoint &b)
{
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    uint64_t d2 = uint64_t(dx * dx) + uint64_t(dy * dy);
    return imath_sqrt64(static_cast<uint32_t>(d2), static_cast<uint32_t>(d2 >> 32));
}

int32_t maplock_scaleRounded(int32_t difference, int32_t walked, int32_t length)
{
    if (length == 0) return 0;
    return maplock_clamp32((2 * int64_t(difference) * walked + 1) / length / 2);
}

int32_t maplock_scorePoint(uint32_t d2, int h, const CandidateSegment *c, int32_t v, uint32_t fixSegID,
                           uint32_t nodeHeadingFor, int32_t leg, int32_t pathIndex)
{
    const MapLockTuning &t = g_maplock.tuning;
    int L = g_maplock.levelShift;
    // 64-bit and saturated: a far piece's saturated d2 must score low, never wrap high.
    int64_t score =
        int64_t(t.base) - int64_t(d2) * (t.distanceWeight >> L) - int64_t(t.headingWeight >> L) * h * (v / 1000);
    if (c->segID == fixSegID && v < kMovingMmps) score += t.sameSegmentBonus;
    if (pathIndex >= 0) {
        bool onRoute = true;
        const RoutePath *path = enjourney_getLegPath(leg);
        if (path != nullptr && pathIndex + 1 < static_cast<int32_t>(path->segments->count) && v >= kMovingMmps)
            onRoute = nodeHeadingFor == routeJunction(leg, pathIndex);
        if (onRoute) {
            score += t.onRouteBonus;
            if (leg == enjourney_getCurrentLeg()) score += t.currentLegBonus;
        }
    }
    if (v >= kMovingMmps) {
        uint32_t start = maplock_entryNode(c->startNode), end = maplock_entryNode(c->endNode);
        if (nodeHeadingFor == start && c->blockedTowardStart) score -= t.wrongWayPenalty;
        if (nodeHeadingFor == end && c->blockedTowardEnd) score -= t.wrongWayPenalty;
    }
    if (c->roadClass > 7) score -= t.classPenalty;
    return maplock_clamp32(score);
}

uint32_t maplock_chooseDestNode(const CandidateSegment *c, int32_t v, int h, uint32_t prevSegID, uint32_t prevDestNode,
                                uint32_t nodeFromHeading)
{
    if (v > 4999 && h <= 48) return nodeFromHeading;
    if (c->blockedTowardStart) return maplock_entryNode(c->endNode);
    if (c->blockedTowardEnd) return maplock_entryNode(c->startNode);
    return c->segID == prevSegID ? prevDestNode : nodeFromHeading;
}

int32_t maplock_scoreSegment(const MapLockRecord *fix, int candidate, MapLockRecord *out)
{
    if (candidate < 0 || candidate >= g_maplock.segmentCount) return 0;
    const CandidateSegment *c = &g_maplock.segments[candidate];
    int current = enjourney_getCurrentLeg();
    int firstLeg = (current > 0 && !enjourney_isLegRerouted(current)) ? current - 1 : current;
    int32_t best = 0;
    bool interior = false, fromPartial = false;
    LocalPoint buffer[RTROUTE_SHAPE_POINTS];
    for (int leg = firstLeg; leg <= current; ++leg) {
        const RoutePath *path = enjourney_getLegPath(leg);
        if (path == nullptr || path->segments->count == 0) continue;
        int32_t last = static_cast<int32_t>(path->segments->count) - 1;
        int more = 1;
        for (int32_t from = 0, index; more && (index = path_findSegmentIndex(path, c->segID, from, &more)) >= 0;
             from = index + 1) {
            int32_t id = static_cast<int32_t>(path_getId(path));
            if (beyondReach(leg, index)) continue;
            if (index > 0 && index < last) {
                interior = true;
                int32_t before = best;
                best = scoreShape(fix, candidate, ownPoints(c), id, index, leg, best, out);
                if (best != before) fromPartial = false;
                continue;
            }
            const SegmentShape &shape = index == last ? path->endShape : path->startShape;
            int32_t before = best;
            bool ownRoad = index == 0 && leg == current && leavesFromCarNode(fix, c, shape);
            best = scoreShape(fix, candidate, partialPoints(shape, buffer), id, index, leg, best, out, ownRoad);
            if (best != before) fromPartial = true;
        }
    }
    if (!interior) {
        int32_t before = best;
        best = scoreShape(fix, candidate, ownPoints(c), -1, -1, current, best, out);
        if (best != before) fromPartial = false;
    }
    if (fromPartial && best > 0) measureAlongSegment(c, out);
    return best > 0 ? best : 0;
}

int maplock_lockFresh(const MapLockRecord *fix)
{
    gatherFresh(fix);
    return bestCandidate();
}

int maplock_lockWithDr(const MapLockRecord *fix)
{
    bool far = false;
    for (int i = 0; i < g_maplock.drCount && !far; ++i) {
        const MapLockRecord &dr = g_maplock.dr[i];
        int candidate = maplock_findSegment(dr.segID);
        if (candidate < 0) continue;
        MapLockRecord scored{};
        int32_t score = maplock_scoreSegment(fix, candidate, &scored);
        if (score == 0) continue;
        int64_t dx = int64_t(dr.x) - scored.x, dy = int64_t(dr.y) - scored.y;
        if (dx > kDrFar || dx < -kDrFar || dy > kDrFar || dy < -kDrFar) {
            logFarRecord(dr, scored, i, candidate);
            far = true;
            break;
        }
        int64_t d2 = dx * dx + dy * dy;
        if (d2 < kDrAgreement && d2 < score && g_maplock.candidateCount < MAPLOCK_MAX_CANDIDATES) {
            scored.segID = dr.segID;
            scored.score = static_cast<int32_t>(score - d2);
            addCandidate(scored);
        }
    }
    if (far || g_maplock.candidateCount == 0) gatherFresh(fix);
    return bestCandidate();
}
