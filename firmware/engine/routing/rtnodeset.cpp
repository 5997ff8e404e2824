// Node sets of the path search: AVL trees of search nodes ordered by road-node address, then by
// the segment the node was reached by (both compared unsigned), with deletion by in-order
// successor, ordered walks and the lowest-f scan.
#include "engine/routing/rtsearchnode.h"

#include "engine/routing/rtsegmentlist.h"

namespace {

constexpr int STACK_DEPTH = 33; // an AVL tree of 2^32 nodes is shallower

SearchNode &at(uint32_t link) { return *rtsearchnode_at(link); }
// A search node is a road node reached by one of its segments: reached by another, it is
// another node, so that a dearer way in whose turn on is allowed or cheaper is not shut out.
int compareState(uint32_t key, uint32_t segment, const SearchNode &n)
{
    int c = rtsegmentlist_compareIds(key, n.key);
    return c != 0 ? c : rtsegmentlist_compareIds(segment, n.segment);
}
// Balance: height of the right subtree minus the left, kept as 0..2 in bits 3-4.
int balance(uint32_t link) { return static_cast<int>((at(link).word1 >> 3) & 3) - 1; }
void setBalance(uint32_t link, int b)
{
    at(link).word1 = (at(link).word1 & ~0x18u) | static_cast<uint32_t>(b + 1) << 3;
}

void rotateLeft(uint32_t &p)
{
    uint32_t r = at(p).right;
    at(p).right = at(r).left;
    at(r).left = p;
    p = r;
}

void rotateRight(uint32_t &p)
{
    uint32_t l = at(p).left;
    at(p).left = at(l).right;
    at(l).right = p;
    p = l;
}

// The subtree at p became two higher on the right (dir 1) or left (dir -1) than the other
// side; returns 1 when its height shrank back by one through the rotation.
int rebalance(uint32_t &p, int dir)
{
    uint32_t child = dir > 0 ? at(p).right : at(p).left;
    int cb = balance(child);
    if (cb == -dir) { // double rotation
        uint32_t grand = dir > 0 ? at(child).left : at(child).right;
        int gb = balance(grand);
        if (dir > 0) {
            rotateRight(at(p).right);
            rotateLeft(p);
        } else {
            rotateLeft(at(p).left);
            rotateRight(p);
        }
        uint32_t low = dir > 0 ? at(p).left : at(p).right, high = dir > 0 ? at(p).right : at(p).left;
        setBalance(low, gb == dir ? -dir : 0);
        setBalance(high, gb == -dir ? dir : 0);
        setBalance(p, 0);
        return 1;
    }
    if (dir > 0) rotateLeft(p);
    else rotateRight(p);
    uint32_t old = dir > 0 ? at(p).left : at(p).right;
    if (cb == 0) { // only after a deletion
        setBalance(old, dir);
        setBalance(p, -dir);
        return 0;
    }
    setBalance(old, 0);
    setBalance(p, 0);
    return 1;
}

// After the subtree on side `dir` grew: 1 when p's height grew too.
int grewOn(uint32_t &p, int dir)
{
    int b = balance(p) + dir;
    if (b == 0) {
        setBalance(p, 0);
        return 0;
    }
    if (b == dir) {
        setBalance(p, b);
        return 1;
    }
    rebalance(p, dir);
    return 0;
}

// After the subtree on side `dir` shrank: 1 when p's height shrank too.
int shrankOn(uint32_t &p, int dir)
{
    int b = balance(p) - dir;
    if (b == 0) {
        setBalance(p, 0);
        return 1;
    }
    if (b == -dir) {
        setBalance(p, b);
        return 0;
    }
    return rebalance(p, -dir);
}

SearchNode *insertAt(uint32_t &p, SearchNode *node, int &grew)
{
    if (p == 0) {
        node->left = node->right = 0;
        p = rtsearchnode_link(node);
        setBalance(p, 0);
        grew = 1;
        return node;
    }
    int c = compareState(node->key, node->segment, at(p));
    if (c == 0) {
        grew = 0;
        return &at(p);
    }
    SearchNode *r = insertAt(c < 0 ? at(p).left : at(p).right, node, grew);
    if (grew) grew = grewOn(p, c);
    return r;
}

uint32_t detachLowest(uint32_t &p, int &shrank)
{
    if (at(p).left == 0) {
        uint32_t lowest = p;
        p = at(p).right;
        shrank = 1;
        return lowest;
    }
    uint32_t lowest = detachLowest(at(p).left, shrank);
    if (shrank) shrank = shrankOn(p, -1);
    return lowest;
}

// `anySegment`: the first node of the road node met on the way down.
SearchNode *removeAt(uint32_t &p, uint32_t key, uint32_t segment, bool anySegment, int &shrank)
{
    if (p == 0) {
        shrank = 0;
        return nullptr;
    }
    int c = anySegment ? rtsegmentlist_compareIds(key, at(p).key) : compareState(key, segment, at(p));
    if (c != 0) {
        SearchNode *r = removeAt(c < 0 ? at(p).left : at(p).right, key, segment, anySegment, shrank);
        if (shrank) shrank = shrankOn(p, c);
        return r;
    }
    SearchNode *removed = &at(p);
    if (removed->left == 0 || removed->right == 0) {
        p = removed->left ? removed->left : removed->right;
        shrank = 1;
        return removed;
    }
    uint32_t successor = detachLowest(removed->right, shrank);
    at(successor).left = removed->left;
    at(successor).right = removed->right;
    setBalance(successor, balance(p));
    p = successor;
    if (shrank) shrank = shrankOn(p, 1);
    return removed;
}

} // namespace

void rtsearchnode_clearSet(uint32_t *root) { *root = 0; }

SearchNode *rtsearchnode_insert(uint32_t *root, SearchNode *node)
{
    int grew = 0;
    return insertAt(*root, node, grew);
}

SearchNode *rtsearchnode_find(uint32_t root, uint32_t key)
{
    while (root != 0) {
        int c = rtsegmentlist_compareIds(key, at(root).key);
        if (c == 0) return &at(root);
        root = c < 0 ? at(root).left : at(root).right;
    }
    return nullptr;
}

SearchNode *rtsearchnode_remove(uint32_t *root, uint32_t key)
{
    int shrank = 0;
    return removeAt(*root, key, 0, true, shrank);
}

SearchNode *rtsearchnode_findState(uint32_t root, uint32_t key, uint32_t segment)
{
    while (root != 0) {
        int c = compareState(key, segment, at(root));
        if (c == 0) return &at(root);
        root = c < 0 ? at(root).left : at(root).right;
    }
    return nullptr;
}

SearchNode *rtsearchnode_removeState(uint32_t *root, uint32_t key, uint32_t segment)
{
    int shrank = 0;
    return removeAt(*root, key, segment, false, shrank);
}

SearchNode *rtsearchnode_firstAt(uint32_t root, uint32_t key)
{
    SearchNode *best = nullptr;
    for (uint32_t p = root; p != 0;) {
        int c = rtsegmentlist_compareIds(key, at(p).key);
        if (c <= 0) {
            if (c == 0) best = &at(p);
            p = at(p).left;
        } else {
            p = at(p).right;
        }
    }
    return best;
}

void rtsearchnode_walk(uint32_t root, SearchNodeVisit visit, void *context)
{
    uint32_t stack[STACK_DEPTH];
    int depth = 0;
    uint32_t p = root;
    while (p != 0 || depth > 0) {
        for (; p != 0 && depth < STACK_DEPTH; p = at(p).left) stack[depth++] = p;
        p = stack[--depth];
        if (!visit(&at(p), context)) return;
        p = at(p).right;
    }
}

namespace {
int countClass(SearchNode *node, void *context)
{
    int *args = static_cast<int *>(context); // {maxClass, count}
    if (rtsearchnode_getClass(node) <= args[0]) ++args[1];
    return 1;
}
} // namespace

// Every node a search takes walks its whole open set, so the walk is written out here rather
// than taken through rtsearchnode_walk, a visitor call and two region lookups per node: the same
// in-order walk from the same start, so that ties go to the same node.
SearchNode *rtsearchnode_findLowestCost(uint32_t root)
{
    if (root == 0) return nullptr;
    SearchNode *best = &at(root);
    uint8_t *const region = reinterpret_cast<uint8_t *>(best) - root; // a link is an offset into it
    auto node = [region](uint32_t link) { return reinterpret_cast<SearchNode *>(region + link); };
    uint32_t bestF = rtsearchnode_getF(best);
    uint32_t stack[STACK_DEPTH];
    int depth = 0;
    uint32_t p = root;
    while (p != 0 || depth > 0) {
        for (; p != 0 && depth < STACK_DEPTH; p = node(p)->left) stack[depth++] = p;
        p = stack[--depth];
        SearchNode *n = node(p);
        const uint32_t f = rtsearchnode_getF(n);
        if (f < bestF) {
            best = n;
            bestF = f;
        }
        p = n->right;
    }
    return best;
}

SearchNode *rtsearchnode_next(uint32_t root, const SearchNode *after)
{
    SearchNode *best = nullptr;
    for (uint32_t p = root; p != 0;) {
        if (after == nullptr || compareState(at(p).key, at(p).segment, *after) > 0) {
            best = &at(p);
            p = at(p).left;
        } else {
            p = at(p).right;
        }
    }
    return best;
}

SearchNode *rtsearchnode_nextOfClass(uint32_t root, const SearchNode *after, int maxClass)
{
    SearchNode *n = rtsearchnode_next(root, after);
    while (n != nullptr && rtsearchnode_getClass(n) > maxClass) n = rtsearchnode_next(root, n);
    return n;
}

uint32_t rtsearchnode_countOfClass(uint32_t root, int maxClass)
{
    int args[2] = {maxClass, 0};
    rtsearchnode_walk(root, countClass, args);
    return static_cast<uint32_t>(args[1]);
}
