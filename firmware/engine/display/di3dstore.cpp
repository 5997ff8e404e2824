// The raised polygons of a 3D frame, kept in a fixed arena and ordered in a balanced tree by
// height band and depth, drawn back to front at the end; and the ground path that projects and
// fills flat shapes at once.
#include "engine/display/di3dengi.h"
#include "engine/display/divertex.h"

#include "engine/display/dipolygon.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grpoly.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Collects the raised polygons of a frame and draws them in an order that lets later ones cover
// earlier ones. Adding a polygon clips it, projects it into a record in the arena and hangs a node
// for it into an AVL tree; the flush walks that tree in order. Flat ground shapes skip the store
// and are filled at once, so they must be drawn before the flush if raised polygons are to cover
// them. Both paths build their points in the same scratch array, whose contents last only for one
// polygon. The camera must stay unchanged while polygons are added, because the sort keys come
// from it.
constexpr uint16_t kNone = DI3D_STORE_NODES;
// Halfwords before the vertices: two 32-bit key words, then count, fill, outline or texture index,
// and a zero.
constexpr int kHeader = 8;
constexpr int kMaxStoredVertices = 255;
constexpr int kMaxTextures = 8;
// Every ring needs one extra point to close it, and a ring has at least three points, hence the
// additional third: 1044 + 348 + 2 = 1394.
constexpr int kGroundPoints = DI3D_CLIP_POINTS + DI3D_CLIP_POINTS / 3 + 2;

struct PolygonNode {
    // Twelve bits hold any node index as well as kNone (1200), so raising DI3D_STORE_NODES above
    // 4095 would break the links.
    uint32_t links; // left 0-11, right 12-23, balance 24-25 (0 even, 1 right higher, 3 left higher)
    uint16_t record;
};

uint16_t g_arena[DI3D_STORE_HALFWORDS];
int32_t g_used;
PolygonNode g_nodes[DI3D_STORE_NODES];
int32_t g_nodeCount;
uint16_t g_root = kNone;
uint8_t g_stop;
int (*g_draw)(uint16_t node);
const GraphTexture *g_textures[kMaxTextures];
int g_textureCount;
Di3DStats g_stats;
Di3DFillRecorder g_recorder;
PolyVertex g_poly[kGroundPoints];
TexCoord g_tex[kMaxStoredVertices + 1];
int16_t g_rings[DI3D_CLIP_POINTS / 3 + 2];

// Arena and nodes keep their old contents; the zeroed counters and the empty root make them
// unreachable, as the zero texture count does for the texture pointers.
void resetAll()
{
    g_used = 0;
    g_nodeCount = 0;
    g_root = kNone;
    g_textureCount = 0;
    g_stats = {};
    g_recorder = nullptr;
}
FW_RESET(resetAll, FWRESET_GUIDANCE);

uint16_t left(uint16_t n) { return g_nodes[n].links & 0xFFF; }
uint16_t right(uint16_t n) { return (g_nodes[n].links >> 12) & 0xFFF; }
// Two bits cannot hold a sign, so -1 is stored as 3.
int balance(uint16_t n)
{
    int b = (g_nodes[n].links >> 24) & 3;
    return b == 3 ? -1 : b;
}
void setLeft(uint16_t n, uint16_t c) { g_nodes[n].links = (g_nodes[n].links & ~0xFFFu) | c; }
void setRight(uint16_t n, uint16_t c) { g_nodes[n].links = (g_nodes[n].links & ~(0xFFFu << 12)) | (uint32_t(c) << 12); }
void setBalance(uint16_t n, int b) { g_nodes[n].links = (g_nodes[n].links & 0xFFFFFFu) | (uint32_t(b & 3) << 24); }
uint16_t child(uint16_t n, int dir) { return dir ? right(n) : left(n); }
void setChild(uint16_t n, int dir, uint16_t c) { dir ? setRight(n, c) : setLeft(n, c); }

// Here w counts 32-bit words from the start of the record, low halfword first.
uint32_t word(uint16_t record, int w)
{
    return g_arena[record + 2 * w] | (uint32_t(g_arena[record + 2 * w + 1]) << 16);
}
void setWord(uint16_t record, int w, uint32_t v)
{
    g_arena[record + 2 * w] = static_cast<uint16_t>(v);
    g_arena[record + 2 * w + 1] = static_cast<uint16_t>(v >> 16);
}

// Order is min depth, max depth, min height, max height, as di3Dengi_isAfter expects. The lowest
// two bits of word 0 are the polygon kind.
void keysOf(uint16_t record, int32_t k[4])
{
    uint32_t w0 = word(record, 0), w1 = word(record, 1);
    k[0] = (w0 >> 2) & 0xFFF;
    k[1] = (w0 >> 14) & 0xFFF;
    k[2] = w1 & 0xFFF;
    k[3] = (w1 >> 12) & 0xFFF;
}

// Rotates the subtree at a (heavy on side dir) and returns its new root.
uint16_t rotate(uint16_t a, int dir)
{
    int sign = dir ? 1 : -1;
    uint16_t b = child(a, dir);
    // The heavy child leans the same way as a, so lifting it once levels both nodes. Insertion
    // never brings a level child here, because that child has just grown.
    if (balance(b) == sign) { // single rotation
        setChild(a, dir, child(b, !dir));
        setChild(b, !dir, a);
        setBalance(a, 0);
        setBalance(b, 0);
        return b;
    }
    uint16_t c = child(b, !dir); // double rotation
    setChild(b, !dir, child(c, dir));
    setChild(c, dir, b);
    setChild(a, dir, child(c, !dir));
    setChild(c, !dir, a);
    int bc = balance(c);
    // The two halves of c go to a and b, and the node given the shorter half leans away from it.
    // For dir 1 and bc = 1, a becomes -1 and b 0; if c is the new node itself, both become 0.
    setBalance(a, bc == sign ? -sign : 0);
    setBalance(b, bc == -sign ? sign : 0);
    setBalance(c, 0);
    return c;
}

// Adds a node below a leaf position and restores the balance with at most one rotation. Rotations
// keep the in-order sequence, so the place of a polygon is settled by the comparisons on its way
// down.
void insertNode(uint16_t n)
{
    setLeft(n, kNone);
    setRight(n, kNone);
    setBalance(n, 0);
    if (g_root == kNone) {
        g_root = n;
        return;
    }
    int32_t kn[4], km[4];
    keysOf(g_nodes[n].record, kn);
    // Walk down, remembering the deepest unbalanced node (a) and its parent.
    uint16_t parentA = kNone, a = g_root, p = g_root, q, parent = kNone;
    // One bit per level, 1 for right. A balanced tree of 1200 nodes stays far below 32 levels.
    uint32_t path = 0;
    int depth = 0, depthA = 0;
    for (;;) {
        keysOf(g_nodes[p].record, km);
        int dir = di3Dengi_isAfter(kn, km);
        if (dir) path |= 1u << depth;
        else path &= ~(1u << depth);
        depth++;
        q = child(p, dir);
        if (q == kNone) {
            setChild(p, dir, n);
            break;
        }
        // Nodes below the deepest unbalanced one are all level, so only the part from there down
        // can change; depthA is the path bit for the step taken at a.
        if (balance(q) != 0) {
            parentA = p;
            a = q;
            depthA = depth;
        }
        parent = p;
        p = q;
    }
    (void)parent;
    // Balances from a down to the new node's parent.
    uint16_t s = a;
    for (int d = depthA; s != n; d++) {
        int dir = (path >> d) & 1;
        uint16_t next = child(s, dir);
        // These nodes were level, so each now leans towards the new node. The node a is settled
        // separately below.
        if (s != a) setBalance(s, dir ? 1 : -1);
        s = next;
    }
    int dirA = (path >> depthA) & 1, sign = dirA ? 1 : -1;
    // Reached only when no node on the path was unbalanced: a is the root and the whole tree grows
    // by one level.
    if (balance(a) == 0) {
        setBalance(a, sign);
        return;
    }
    // The new node went to the shorter side, so the height of this subtree stays as it was.
    if (balance(a) == -sign) {
        setBalance(a, 0);
        return;
    }
    // The longer side grew. After the rotation the subtree has its former height, so nothing above
    // it needs a new balance, only the link to its new top.
    uint16_t top = rotate(a, dirA);
    if (parentA == kNone) g_root = top;
    else setChild(parentA, left(parentA) == a ? 0 : 1, top);
}

// Returns 1 even for records it skips, since 0 would end the walk for all remaining polygons.
int drawStored(uint16_t node)
{
    uint16_t r = g_nodes[node].record;
    int kind = word(r, 0) & 3;
    int count = static_cast<int16_t>(g_arena[r + 4]);
    if (count < 3 || count > kMaxStoredVertices) return 1;
    if (kind == 0) {
        int fill = g_arena[r + 5], outline = g_arena[r + 6]; // pixel values, 0..65535
        const uint16_t *v = g_arena + r + kHeader;
        // The fill routines get x with 9 fraction bits and y in whole rows.
        for (int i = 0; i < count; i++) g_poly[i] = {int32_t(int16_t(v[2 * i])) << 9, int32_t(int16_t(v[2 * i + 1]))};
        g_poly[count] = g_poly[0];
        if (g_recorder) g_recorder(count + 1, g_poly, 0, nullptr, fill);
        // A triangle is convex by nature and takes the simpler fill; more corners may be concave
        // and need the closed ring form.
        if (count <= 3) graph_fillConvexPolygon(count, g_poly, fill);
        else {
            const int16_t ring0 = 0;
            graph_fillPolygon(count + 1, g_poly, 1, &ring0, fill);
        }
        graph_drawPolylineAA(count + 1, g_poly, outline, 0);
        return 1;
    }
    int index = g_arena[r + 6];
    // The table may have been replaced or shortened since the polygon was stored, so the index is
    // checked at drawing time.
    if (index >= g_textureCount || g_textures[index] == nullptr) return 1;
    const uint16_t *v = g_arena + r + kHeader;
    for (int i = 0; i < count; i++, v += 6) {
        g_poly[i] = {int32_t(int16_t(v[0])) << 9, int32_t(int16_t(v[1]))};
        g_tex[i] = {int32_t(v[2] | (uint32_t(v[3]) << 16)), int32_t(v[4] | (uint32_t(v[5]) << 16))};
    }
    graph_fillTexturedPolygon(count, g_poly, g_tex, g_textures[index]);
    return 1;
}

// In-order walk: left subtree, node, right subtree. Recursion depth is bounded by the tree's
// height.
void walk(uint16_t n)
{
    if (n == kNone || g_stop) return;
    walk(left(n));
    if (g_stop) return;
    if (!g_draw(n)) {
        g_stop = 1;
        return;
    }
    walk(right(n));
}

// Saturates instead of wrapping: 40000 cut to 16 bits would become -25536 and throw the vertex to
// the opposite side of the screen.
int16_t clampScreen(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// Writes the record first and links it last, so a polygon refused for lack of room leaves the
// store unchanged apart from the drop count.
int store(const Polygon3D *p)
{
    const Camera3D &c = *di3Dengi_getCamera();
    bool textured = p->kind == 2;
    // A plain quad takes 8 + 8 = 16 halfwords, a textured one 8 + 24 = 32.
    int size = kHeader + (textured ? 6 : 2) * p->count;
    if (g_used + size > DI3D_STORE_HALFWORDS) {
        g_stats.dropped++;
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 5, "poly z vertex overflow %d", static_cast<int>(g_used + size));
        return 0;
    }
    if (g_nodeCount >= DI3D_STORE_NODES) {
        g_stats.dropped++;
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 5, "poly z polygons overflow %d", static_cast<int>(g_nodeCount));
        return 0;
    }
    uint16_t r = static_cast<uint16_t>(g_used);
    int32_t minD = INT32_MAX, maxD = INT32_MIN, minH = INT32_MAX, maxH = INT32_MIN;
    uint16_t *out = g_arena + r + kHeader;
    for (int i = 0; i < p->count; i++) {
        Vertex3D v = p->vertices[i];
        // Heights above the ground, not camera-relative: no wrap near multiples of 4096.
        int32_t h = v.z + c.cameraZ;
        // Overwrites z with the depth, which is why the height is taken before and why a copy of
        // the vertex is used.
        di3Dengi_projectVertexInPlace(&v);
        int32_t d = v.z >> c.depthShift;
        minD = d < minD ? d : minD;
        maxD = d > maxD ? d : maxD;
        minH = h < minH ? h : minH;
        maxH = h > maxH ? h : maxH;
        *out++ = static_cast<uint16_t>(clampScreen(v.x));
        *out++ = static_cast<uint16_t>(clampScreen(v.y));
        if (textured) {
            uint32_t u = static_cast<uint32_t>(p->uv[2 * i]), w = static_cast<uint32_t>(p->uv[2 * i + 1]);
            *out++ = static_cast<uint16_t>(u);
            *out++ = static_cast<uint16_t>(u >> 16);
            *out++ = static_cast<uint16_t>(w);
            *out++ = static_cast<uint16_t>(w >> 16);
        }
    }
    // Keys saturate at 0 and 4095 so that an extreme value cannot spill into its neighbour's bits.
    auto k12 = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 4095 ? 4095 : v); };
    setWord(r, 0, uint32_t(p->kind & 3) | (k12(minD) << 2) | (k12(maxD) << 14));
    setWord(r, 1, k12(minH) | (k12(maxH) << 12));
    g_arena[r + 4] = static_cast<uint16_t>(p->count);
    if (textured) {
        g_arena[r + 5] = 0;
        g_arena[r + 6] = p->texture;
    } else {
        g_arena[r + 5] = static_cast<uint16_t>(p->fill);
        g_arena[r + 6] = static_cast<uint16_t>(p->outline);
    }
    g_arena[r + 7] = 0;
    uint16_t n = static_cast<uint16_t>(g_nodeCount++);
    // Has to be set before insertNode, which reads the keys through it.
    g_nodes[n].record = r;
    insertNode(n);
    g_used += size;
    g_stats.stored++;
    return 1;
}

// Returns the real height and clears ok where the stored balance differs from it or the sides
// differ by more than one level.
int checkSubtree(uint16_t n, int *ok)
{
    if (n == kNone) return 0;
    int l = checkSubtree(left(n), ok), r = checkSubtree(right(n), ok);
    if (r - l != balance(n) || r - l > 1 || l - r > 1) *ok = 0;
    return 1 + (l > r ? l : r);
}

// Keeps counting past max without writing, so the result is the full number of nodes.
int walkCollect(uint16_t n, uint16_t *out, int max, int at)
{
    if (n == kNone) return at;
    at = walkCollect(left(n), out, max, at);
    if (at < max) out[at] = g_nodes[n].record;
    at++;
    return walkCollect(right(n), out, max, at);
}

} // namespace

// Decides by height first: a polygon lying wholly at or above the other comes after it. Otherwise
// a wholly farther one comes before and a wholly nearer one after. If both ranges overlap, the
// higher middle goes later, then the nearer. For n = {100, 200, 0, 50} and m = {150, 300, 0, 40}
// the height sums 50 and 40 decide, and n comes after.
int di3Dengi_isAfter(const int32_t n[4], const int32_t m[4])
{
    if (n[2] >= m[3]) return 1;
    if (m[2] >= n[3]) return 0;
    if (m[1] <= n[0]) return 0;
    if (n[1] <= m[0]) return 1;
    int32_t hn = n[2] + n[3], hm = m[2] + m[3];
    if (hn != hm) return hn > hm;
    return m[0] + m[1] >= n[0] + n[1];
}

// Copies up to 8 pointers, so the table itself may go away afterwards but the textures must last
// until the flush.
void di3Dengi_setTextures(const GraphTexture *const *table, int count)
{
    g_textureCount = count < kMaxTextures ? count : kMaxTextures;
    for (int i = 0; i < g_textureCount; i++) g_textures[i] = table[i];
}

void di3Dengi_resetPolygons()
{
    g_used = 0;
    g_nodeCount = 0;
    g_root = kNone;
    int32_t discards = di3Dengi_getClipDiscards();
    g_stats = {};
    // The clip counter runs on across frames. Starting at -7 when it stands at 7, a later reading
    // of 9 yields 2.
    g_stats.discards = -discards; // the frame's own discards: counted from here
}

void di3Dengi_setFillRecorder(Di3DFillRecorder recorder) { g_recorder = recorder; }

// The result lives in a static buffer that the next call overwrites.
const Di3DStats *di3Dengi_getStats()
{
    static Di3DStats s;
    s = g_stats;
    s.discards += di3Dengi_getClipDiscards();
    return &s;
}

// Returns 0 if clipping leaves nothing or the polygon is refused here. A 1 does not prove it was
// stored: other kinds are skipped, and a full store shows only in the dropped count.
int di3Dengi_addPolygon3D(Polygon3D *poly, const ClipPlaneList *list)
{
    Polygon3D *c = di3Dengi_clipPolygon3D(poly, list);
    if (c == nullptr) return 0;
    g_stats.clippedVertices += c->count;
    if (c->count >= kMaxStoredVertices) {
        ENLOG_WARN_LIMIT(LOG_CH_DISPLAY, 10, "3D poly with too many vertices [%d] -> discarded", c->count);
        return 0;
    }
    if (c->kind == 2 && c->uv == nullptr) return 0;
    if (c->kind != 0 && c->kind != 2) return 1;
    store(c);
    return 1;
}

// Leaves the store filled, so a second flush would draw the same polygons again until
// di3Dengi_resetPolygons is called.
void di3Dengi_flushPolygons()
{
    g_stop = 0;
    g_draw = drawStored;
    walk(g_root);
}

int di3Dengi_walkOrder(uint16_t *records, int max) { return walkCollect(g_root, records, max, 0); }

void di3Dengi_getRecordKeys(uint16_t record, int32_t keys[4]) { keysOf(record, keys); }

int di3Dengi_getRecordVertex(uint16_t record, int index, int32_t out[4])
{
    int kind = word(record, 0) & 3, count = static_cast<int16_t>(g_arena[record + 4]);
    if (index < 0 || index >= count) return 0;
    const uint16_t *v = g_arena + record + kHeader + index * (kind == 2 ? 6 : 2);
    out[0] = int16_t(v[0]);
    out[1] = int16_t(v[1]);
    out[2] = kind == 2 ? int32_t(v[2] | (uint32_t(v[3]) << 16)) : 0;
    out[3] = kind == 2 ? int32_t(v[4] | (uint32_t(v[5]) << 16)) : 0;
    return kind == 2 ? 2 : 1;
}

int di3Dengi_checkTree()
{
    int ok = 1;
    int h = checkSubtree(g_root, &ok);
    return ok ? h : -1;
}

namespace {

// Projects one ring into g_poly from `at`, dropping repeats and merging straight runs.
int projectRing(const WorldPoint *pts, int n, int at, bool mergeRuns)
{
    int start = at;
    for (int i = 0; i < n; i++) {
        ScreenPoint s = di3Dengi_projectGroundPoint(pts[i].x, pts[i].y);
        PolyVertex v = {s.x << 9, s.y};
        if (at > start && g_poly[at - 1].x == v.x && g_poly[at - 1].y == v.y) continue;
        if (mergeRuns && at - start >= 2) {
            const PolyVertex &a = g_poly[at - 2], &b = g_poly[at - 1];
            // Only horizontal and vertical runs are merged: after (0,5) and (10,5), the point
            // (20,5) replaces the middle one.
            if ((a.y == b.y && b.y == v.y) || (a.x == b.x && b.x == v.x)) {
                g_poly[at - 1] = v;
                continue;
            }
        }
        g_poly[at++] = v;
    }
    return at - start;
}

} // namespace

// Clips, projects and fills a flat shape, with its holes if it has any. Kinds 1 and 4 ask for a
// pattern, kinds 3 and 4 for an outline. Returns 0 when nothing is left to draw.
int di3Dengi_drawGroundPolygon(DisplayPolygon *poly, const ClipPlaneList *list)
{
    // Colours are pixel values held in 16 bits: RGB565 values above 32767 must not sign-extend.
    if (poly == nullptr) return 0;
    if (list != nullptr) {
        poly = di3Dengi_clipPolygon2D(poly, list);
        if (poly == nullptr) return 0;
    }
    if (poly->count < 3 || poly->count > DI3D_CLIP_POINTS) return 0;
    int n = projectRing(poly->points, poly->count, 0, true);
    if (n < 2) return 0;
    bool pattern = poly->kind == 1 || poly->kind == 4;
    int holes = poly->holeCount > 0 && poly->holeStarts != nullptr ? poly->holeCount : 0;
    if (holes == 0) {
        g_poly[n] = g_poly[0];
        if (g_recorder && !pattern) g_recorder(n + 1, g_poly, 0, nullptr, uint16_t(poly->fillColour));
        // Bit 0 means convex and bit 1 antialiased; a triangle always counts as convex, so 0
        // becomes 1 and 2 becomes 3.
        int hints = n == 3 ? (poly->fillHints | 1) : poly->fillHints;
        if (pattern && poly->pattern == nullptr) pattern = false;
        if (pattern) {
            if (hints == 1) graph_fillConvexPolygonPattern(n, g_poly, poly->pattern);
            else {
                g_poly[n] = g_poly[0];
                const int16_t ring0 = 0;
                graph_fillPolygonPattern(n + 1, g_poly, 1, &ring0, poly->pattern);
            }
        } else if (hints == 1) graph_fillConvexPolygon(n, g_poly, uint16_t(poly->fillColour));
        else if (hints == 3) graph_fillConvexPolygonAA(n, g_poly, uint16_t(poly->fillColour));
        else {
            g_poly[n] = g_poly[0];
            const int16_t ring0 = 0;
            if (hints == 2) graph_fillPolygonAA(n + 1, g_poly, 1, &ring0, uint16_t(poly->fillColour));
            else graph_fillPolygon(n + 1, g_poly, 1, &ring0, uint16_t(poly->fillColour));
        }
        g_poly[n] = g_poly[0];
        if (poly->kind == 3 || poly->kind == 4) graph_drawPolylineAA(n + 1, g_poly, uint16_t(poly->outlineColour), 0);
        return 1;
    }
    // From here n includes the closing point and marks where the next ring begins.
    g_poly[n++] = g_poly[0];
    g_rings[0] = 0;
    int rings = 1;
    for (int h = 0; h < holes && rings < DI3D_CLIP_POINTS / 3 + 1; h++) {
        // Reads one entry past the hole's own, so holeStarts needs holeCount + 1 entries.
        int s = poly->holeStarts[h], e = poly->holeStarts[h + 1];
        if (e - s < 3 || n + (e - s) + 1 > kGroundPoints) continue;
        int m = projectRing(poly->points + s, e - s, n, false);
        // A hole that collapses on screen is dropped; n stays put, so the next hole overwrites its
        // points.
        if (m < 3) continue;
        g_poly[n + m] = g_poly[n];
        g_rings[rings++] = static_cast<int16_t>(n);
        n += m + 1;
    }
    if (g_recorder && !pattern) g_recorder(n, g_poly, rings, g_rings, uint16_t(poly->fillColour));
    if (pattern && poly->pattern != nullptr) graph_fillPolygonPattern(n, g_poly, rings, g_rings, poly->pattern);
    else graph_fillPolygon(n, g_poly, rings, g_rings, uint16_t(poly->fillColour));
    // Only the outer ring is outlined; the start of the first hole marks its end, closing point
    // included.
    int outerEnd = rings > 1 ? g_rings[1] : n;
    if (poly->kind == 3 || poly->kind == 4) graph_drawPolylineAA(outerEnd, g_poly, uint16_t(poly->outlineColour), 0);
    return 1;
}
