// Map matching's dead reckoning: the previous fix's candidates moved forward by the distance
// driven since, along their own segment or on through the network of candidate segments.
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/guidance/maplockstate.h"

namespace {

constexpr int kLoggedDepth = 25;
constexpr int32_t kNearNode = 15; // metres
// The walk is iterative; past this many nodes from the candidate a branch is dropped (a fix
// carried that far is matched fresh anyway).
constexpr int kMaxDepth = 64;

struct Frame {
    int entry;
    uint32_t cameFrom;
    int32_t left;
    int next;
    MapLockRecord at;
};

Frame s_stack[kMaxDepth];

enum WalkEnd { WALK_INSIDE, WALK_FAR_END };

LocalPoint pointOf(const CandidateSegment &c, int i) { return g_maplock.points[c.firstPoint + i]; }

void placeInPiece(MapLockRecord *r, const LocalPoint &a, const LocalPoint &b, int32_t walked, int32_t length)
{
    r->x = a.x + maplock_scaleRounded(b.x - a.x, walked, length);
    r->y = a.y + maplock_scaleRounded(b.y - a.y, walked, length);
}

void addDrRecord(const MapLockRecord &r)
{
    for (int i = 0; i < g_maplock.drCount; ++i) {
        if (g_maplock.dr[i].segID != r.segID) continue;
        if (g_maplock.dr[i].score < r.score) g_maplock.dr[i] = r;
        return;
    }
    if (g_maplock.drCount < MAPLOCK_MAX_CANDIDATES) g_maplock.dr[g_maplock.drCount++] = r;
}

// Walks `*left` metres along segment c from the node at its start (forward) or end.
WalkEnd walkSegment(const CandidateSegment &c, bool forward, int32_t *left, MapLockRecord *r)
{
    int n = c.endPoint - c.firstPoint;
    for (int k = 0; k + 1 < n; ++k) {
        int ia = forward ? k : n - 1 - k, ib = forward ? k + 1 : n - 2 - k;
        LocalPoint a = pointOf(c, ia), b = pointOf(c, ib);
        int32_t length = static_cast<int32_t>(maplock_pieceLength(a, b));
        if (length == 0) continue; // repeated shape point: no direction to take
        if (*left < length) {
            placeInPiece(r, a, b, *left, length);
            r->heading = static_cast<int16_t>(imath_atan2(b.y - a.y, b.x - a.x));
            r->shapeIndex = ia < ib ? ia : ib;
            int64_t rest = length - *left;
            for (int j = k + 1; j + 1 < n; ++j) {
                int ja = forward ? j : n - 1 - j, jb = forward ? j + 1 : n - 2 - j;
                rest += maplock_pieceLength(pointOf(c, ja), pointOf(c, jb));
            }
            r->distToDestNode = static_cast<uint16_t>(rest > 0xFFFF ? 0xFFFF : rest);
            r->destNodeID = maplock_entryNode(forward ? c.endNode : c.startNode);
            maplock_setWorldFromLocal(r);
            return WALK_INSIDE;
        }
        *left -= length;
        r->x = b.x;
        r->y = b.y;
    }
    maplock_setWorldFromLocal(r);
    return WALK_FAR_END;
}

// Moves the record `left` metres on from node entry `entry`, into every segment that leaves
// it, adding a record wherever the distance runs out. 0 when the node budget is spent.
int extrapolateFromNode(int entry, const MapLockRecord &record, int32_t left, uint32_t cameFrom)
{
    int depth = 0;
    s_stack[0] = {entry, cameFrom, left, 0, record};
    while (depth >= 0) {
        Frame &f = s_stack[depth];
        const NodeEntry &node = g_maplock.nodes[f.entry];
        if (f.next >= node.count || g_maplock.drCount >= MAPLOCK_MAX_CANDIDATES) {
            --depth;
            continue;
        }
        const CandidateSegment &c = g_maplock.segments[node.segments[f.next++]];
        bool forward = c.startNode == f.entry;
        int farEntry = forward ? c.endNode : c.startNode;
        if (maplock_entryNode(farEntry) == f.cameFrom) continue;
        if (++g_maplock.nodesExplored >= MAPLOCK_NODE_BUDGET) {
            ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 10, "Explored %d nodes\n", static_cast<int>(g_maplock.nodesExplored));
            return 0;
        }
        MapLockRecord r = f.at;
        int32_t rest = f.left;
        r.segID = c.segID;
        if (walkSegment(c, forward, &rest, &r) == WALK_INSIDE) {
            addDrRecord(r);
            continue;
        }
        if (farEntry < 0) continue;
        // A segment driven whole in one fix keeps a record at its far node: without one the car
        // just past a short ring piece had no candidate there, and the lock fell back onto the
        // node of the turn it had just made.
        r.distToDestNode = 0;
        r.destNodeID = maplock_entryNode(farEntry);
        addDrRecord(r);
        if (depth + 1 == kLoggedDepth)
            ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 5, "Reached DR extrapolation depth %d\n", depth + 1);
        if (depth + 1 >= kMaxDepth) continue;
        s_stack[depth + 1] = {farEntry, node.node, rest, 0, r};
        ++depth;
    }
    return 1;
}

// Places the record `move` metres nearer its node ahead along its own segment.
void moveAlongOwnSegment(const CandidateSegment &c, MapLockRecord r, int32_t move)
{
    bool towardEnd = r.destNodeID != maplock_entryNode(c.startNode) || c.startNode == c.endNode;
    int n = c.endPoint - c.firstPoint;
    int32_t back = r.distToDestNode - move; // metres from the node ahead, walking back
    r.distToDestNode = static_cast<uint16_t>(r.distToDestNode - move);
    for (int k = 0; k + 1 < n; ++k) {
        int ia = towardEnd ? n - 1 - k : k, ib = towardEnd ? n - 2 - k : k + 1;
        LocalPoint a = pointOf(c, ia), b = pointOf(c, ib);
        int32_t length = static_cast<int32_t>(maplock_pieceLength(a, b));
        if (back <= length || k + 2 == n) {
            if (back > length) back = length;
            placeInPiece(&r, a, b, back, length);
            r.shapeIndex = ia < ib ? ia : ib;
            break;
        }
        back -= length;
    }
    maplock_setWorldFromLocal(&r);
    addDrRecord(r);
}

} // namespace

int maplock_deadReckon(int32_t dt, const MapLockRecord *fix)
{
    g_maplock.drCount = 0;
    if (dt >= MAPLOCK_DR_LIMIT_MS) {
        ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 5, "Time between DR extrapolation too long. %d\n", dt);
        return 0;
    }
    g_maplock.nodesExplored = 0;
    for (int i = 0; i < g_maplock.candidateCount; ++i) {
        const MapLockRecord &cand = g_maplock.candidates[i];
        int64_t move64 = int64_t(dt) * (int64_t(fix->speed) + cand.speed) / 2000000;
        int32_t move = maplock_clamp32(move64);
        if (move <= 0) {
            addDrRecord(cand);
            continue;
        }
        if (move > 100) ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 5, "Long extrapolation. Dist to move = %d\n", move);
        int s = maplock_findSegment(cand.segID);
        if (s < 0) continue;
        const CandidateSegment &c = g_maplock.segments[s];
        bool atEnd = c.endNode >= 0 && maplock_entryNode(c.endNode) == cand.destNodeID;
        int entry = atEnd ? c.endNode : c.startNode;
        uint32_t cameFrom = maplock_entryNode(atEnd ? c.startNode : c.endNode);
        if (cand.distToDestNode < move) {
            // A car slowing to rest a few metres past its node may as well be on it: one that
            // stopped on the node of its stop had no record left on the road it came by, and the
            // lock went onto a road out of the node, off its route.
            if (fix->speed < MAPLOCK_MOVING_MMPS && move - cand.distToDestNode < kNearNode &&
                g_maplock.drCount < MAPLOCK_MAX_CANDIDATES)
                moveAlongOwnSegment(c, cand, cand.distToDestNode);
            if (entry < 0 || !extrapolateFromNode(entry, cand, move - cand.distToDestNode, cameFrom)) {
                g_maplock.drCount = 0;
                return 0;
            }
            continue;
        }
        if (g_maplock.drCount < MAPLOCK_MAX_CANDIDATES) moveAlongOwnSegment(c, cand, move);
        // Carried to within a few metres of its node, the car may as well be past it: the roads
        // leaving the node get a record at their start too, else the only candidate there was the
        // segment being left, and the lock stayed on it after the turn.
        if (entry >= 0 && cand.distToDestNode - move < kNearNode && !extrapolateFromNode(entry, cand, 0, cameFrom)) {
            g_maplock.drCount = 0;
            return 0;
        }
    }
    return g_maplock.drCount;
}

int maplock_getDrCount() { return g_maplock.drCount; }
const MapLockRecord *maplock_getDrRecord(int i) { return i >= 0 && i < g_maplock.drCount ? &g_maplock.dr[i] : nullptr; }
