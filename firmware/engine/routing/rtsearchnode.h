// Search nodes: the pool the path search takes them from (chunks of the map cache, returned
// after every search) and the AVL-ordered node sets of the search, keyed by road-node address
// and the segment a node was reached by.
// Links are map-cache offsets (0 none), so a node costs 32 bytes.
#pragma once

#include <cstdint>

constexpr uint32_t RTSEARCHNODE_ONE_SEGMENT_KEY = 0xFFFFFFFE; // the node of a one-segment route
constexpr uint32_t RTSEARCHNODE_DEFAULT_MAXIMUM = 170000;
constexpr uint32_t RTSEARCHNODE_CHUNK_NODES = 40000;
constexpr int RTSEARCHNODE_CHUNKS = 15;
constexpr int RTSEARCHNODE_ALLOC_TRIES = 4;
constexpr uint32_t RTSEARCHNODE_MAX_G = (1u << 27) - 1;
constexpr uint32_t RTSEARCHNODE_MAX_F = (1u << 28) - 1;

struct SearchNode {
    uint32_t left, right; // lower keys left
    uint32_t key;
    uint32_t parent; // 0 for an initial node
    uint32_t segment;
    uint32_t word1; // bits 0-2 road class, 3-4 balance + 1, 5-31 g
    uint32_t word2; // bits 0-1 network level, 2 touches an avoid area, 3 ferry, 4-31 f
    uint32_t word3; // bits 0-3 turn type into `segment`, 4 its chain holds a road of class 0-6, 5 only ends' roads
};
static_assert(sizeof(SearchNode) == 32);

inline uint32_t rtsearchnode_getG(const SearchNode *n) { return n->word1 >> 5; }
inline uint32_t rtsearchnode_getF(const SearchNode *n) { return n->word2 >> 4; }
inline int rtsearchnode_getClass(const SearchNode *n) { return static_cast<int>(n->word1 & 7); }
inline int rtsearchnode_getLevel(const SearchNode *n) { return static_cast<int>(n->word2 & 3); }
inline int rtsearchnode_getTurnType(const SearchNode *n) { return static_cast<int>(n->word3 & 15); }
// Whether the segments from the node back to its search's place (its own included) hold a road
// of class 0-6, or the place is a node on one: a class-7 road after it is no longer at the
// route's end.
inline bool rtsearchnode_onRoads(const SearchNode *n) { return (n->word3 & 16) != 0; }
// Whether every segment from the node back to its search's place is one the rules let a route
// take only next to its own kind (`rtpathcalc_keptToEnds`): the node is still on the roads its
// place lies on.
inline bool rtsearchnode_atEnd(const SearchNode *n) { return (n->word3 & 32) != 0; }
// Costs beyond their fields stay at the field's maximum: a wrapped cost would make an
// expensive path look cheap.
inline void rtsearchnode_setG(SearchNode *n, uint64_t g)
{
    n->word1 = (n->word1 & 31) | static_cast<uint32_t>(g > RTSEARCHNODE_MAX_G ? RTSEARCHNODE_MAX_G : g) << 5;
}
inline void rtsearchnode_setF(SearchNode *n, uint64_t f)
{
    n->word2 = (n->word2 & 15) | static_cast<uint32_t>(f > RTSEARCHNODE_MAX_F ? RTSEARCHNODE_MAX_F : f) << 4;
}
inline void rtsearchnode_setClass(SearchNode *n, int roadClass)
{
    n->word1 = (n->word1 & ~7u) | (static_cast<uint32_t>(roadClass) & 7);
}
inline void rtsearchnode_setLevel(SearchNode *n, int level)
{
    n->word2 = (n->word2 & ~3u) | (static_cast<uint32_t>(level) & 3);
}
inline void rtsearchnode_setTurnType(SearchNode *n, int type)
{
    n->word3 = (n->word3 & ~15u) | (static_cast<uint32_t>(type) & 15);
}
inline void rtsearchnode_setOnRoads(SearchNode *n, bool on) { n->word3 = (n->word3 & ~16u) | (on ? 16u : 0u); }
inline void rtsearchnode_setAtEnd(SearchNode *n, bool at) { n->word3 = (n->word3 & ~32u) | (at ? 32u : 0u); }

SearchNode *rtsearchnode_at(uint32_t link);
uint32_t rtsearchnode_link(const SearchNode *node);

// Pool.
void rtsearchnode_init();
SearchNode *rtsearchnode_alloc();
int rtsearchnode_freeAll();
void rtsearchnode_setMaximum(int32_t n);
uint32_t rtsearchnode_getMaximum();
int rtsearchnode_isExhausted();
uint32_t rtsearchnode_getAllocated();
// Where chunks come from: the map cache, or a test's allocator that hands out map-cache
// blocks under its own rules (null restores the map cache).
struct SearchNodeAllocator {
    void *(*alloc)(uint32_t bytes);
    void (*free)(void *block);
};
void rtsearchnode_setAllocator(const SearchNodeAllocator *allocator);
// The chunk table, for tests and the benchmark.
int rtsearchnode_getChunkCount();
uint32_t rtsearchnode_getChunkSize(int chunk);

// Node sets; `root` is a link.
void rtsearchnode_clearSet(uint32_t *root);
SearchNode *rtsearchnode_insert(uint32_t *root, SearchNode *node);
// Some node of the road node `key`, whichever segment reached it.
SearchNode *rtsearchnode_find(uint32_t root, uint32_t key);
SearchNode *rtsearchnode_remove(uint32_t *root, uint32_t key);
// The node of road node `key` reached by `segment`.
SearchNode *rtsearchnode_findState(uint32_t root, uint32_t key, uint32_t segment);
SearchNode *rtsearchnode_removeState(uint32_t *root, uint32_t key, uint32_t segment);
// The first node of road node `key` in set order; `rtsearchnode_next` walks the others.
SearchNode *rtsearchnode_firstAt(uint32_t root, uint32_t key);
using SearchNodeVisit = int (*)(SearchNode *node, void *context); // 0 stops the walk
void rtsearchnode_walk(uint32_t root, SearchNodeVisit visit, void *context);
// Lowest f; among equals the root when it is one of them, else the first in key order.
SearchNode *rtsearchnode_findLowestCost(uint32_t root);
SearchNode *rtsearchnode_next(uint32_t root, const SearchNode *after);
SearchNode *rtsearchnode_nextOfClass(uint32_t root, const SearchNode *after, int maxClass);
uint32_t rtsearchnode_countOfClass(uint32_t root, int maxClass);
