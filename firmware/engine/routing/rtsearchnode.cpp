// The search-node pool in map-cache chunks (halved while the cache cannot supply them) and the
// node sets: AVL trees on road-node addresses with the balance kept in the nodes' cost word.
#include "engine/routing/rtsearchnode.h"

#include "engine/general/enlog.h"
#include "engine/general/sdebug.h"
#include "engine/mapdata/enmcache.h"

namespace {

struct Chunk {
    uint32_t count;
    uint32_t base; // link of its first node
};

// Chunks 0 to currentChunk are held, and nodes are handed out only from the last one. allocated
// adds up the sizes of the chunks, not the nodes handed out.
struct Pool {
    uint8_t exhausted;
    int currentChunk;
    uint32_t usedInChunk;
    uint32_t allocated;
    uint32_t maximumSpaceAllowed;
    Chunk chunks[RTSEARCHNODE_CHUNKS];
};

Pool g_pool = {0, -1, 0, 0, RTSEARCHNODE_DEFAULT_MAXIMUM, {}};
const SearchNodeAllocator kMapCache = {mapcache_malloc, mapcache_free};
const SearchNodeAllocator *g_allocator = &kMapCache;

SearchNode *refuse()
{
    // Stays set until rtsearchnode_init() or rtsearchnode_freeAll() resets the pool.
    g_pool.exhausted = 1;
    return nullptr;
}

} // namespace

SearchNode *rtsearchnode_at(uint32_t link) { return reinterpret_cast<SearchNode *>(mapcache_pointerAt(link)); }
uint32_t rtsearchnode_link(const SearchNode *node) { return node ? mapcache_offsetOf(node) : 0; }

void rtsearchnode_init() { g_pool = {0, -1, 0, 0, RTSEARCHNODE_DEFAULT_MAXIMUM, {}}; }

// Takes the next node of the current chunk and fetches a new chunk only when that one is used up.
// The node's fields are not set here, so the caller must fill them.
SearchNode *rtsearchnode_alloc()
{
    Pool &p = g_pool;
    if (p.currentChunk >= 0 && p.usedInChunk < p.chunks[p.currentChunk].count)
        return rtsearchnode_at(p.chunks[p.currentChunk].base) + p.usedInChunk++;
    if (p.currentChunk + 1 >= RTSEARCHNODE_CHUNKS) {
        sdebug_puts(0, "Cannot allocate more search nodes: too many chunks allocated");
        return refuse();
    }
    if (p.allocated >= p.maximumSpaceAllowed) {
        sdebug_printf(0, "Cannot allocate more search nodes: %d >= _maximumSpaceAllowed nodes already allocated",
                      static_cast<int>(p.allocated));
        return refuse();
    }
    // The check above keeps this from wrapping. With the default maximum of 170000, four full
    // chunks of 40000 leave 10000 for the fifth.
    uint32_t n = p.maximumSpaceAllowed - p.allocated;
    if (n > RTSEARCHNODE_CHUNK_NODES) n = RTSEARCHNODE_CHUNK_NODES;
    // A full chunk is tried at 40000, 20000, 10000 and 5000 nodes. A smaller chunk still takes one
    // of the table's slots.
    for (int attempt = 0; attempt < RTSEARCHNODE_ALLOC_TRIES && n > 0; ++attempt, n /= 2) {
        void *block = g_allocator->alloc(n * static_cast<uint32_t>(sizeof(SearchNode)));
        if (block == nullptr) continue;
        p.chunks[++p.currentChunk] = {n, mapcache_offsetOf(block)};
        sdebug_printf(0, "Space for %5d search nodes at %p allocated", static_cast<int>(n), block);
        p.allocated += n;
        // The block's first node is the one returned, so the next call starts at index 1.
        p.usedInChunk = 1;
        return static_cast<SearchNode *>(block);
    }
    sdebug_printf(0, "Cannot allocate more search nodes: mapcache_malloc() for %5d nodes failed",
                  static_cast<int>(n * 2));
    ENLOG_ERROR(LOG_CH_ENGINE, "can not allocate space for searchNodes");
    return refuse();
}

// Every node pointer and link from the pool is invalid afterwards, so node sets built from them
// must not be walked again. Returns the number of chunks given back.
int rtsearchnode_freeAll()
{
    int freed = 0;
    for (int c = 0; c <= g_pool.currentChunk; ++c, ++freed) g_allocator->free(rtsearchnode_at(g_pool.chunks[c].base));
    // The reset restores the default maximum, so the configured one is carried over it.
    uint32_t maximum = g_pool.maximumSpaceAllowed;
    rtsearchnode_init();
    g_pool.maximumSpaceAllowed = maximum;
    return freed;
}

void rtsearchnode_setMaximum(int32_t n)
{
    // A negative n counts by its magnitude, -5 as 5; the unsigned subtraction also holds for
    // INT32_MIN.
    g_pool.maximumSpaceAllowed = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
}
uint32_t rtsearchnode_getMaximum() { return g_pool.maximumSpaceAllowed; }
int rtsearchnode_isExhausted() { return g_pool.exhausted; }
uint32_t rtsearchnode_getAllocated() { return g_pool.allocated; }
// Only the pointer is kept, so the allocator must outlive its use. Chunks are freed through
// whichever allocator is set at that time, so switch only while the pool holds none.
void rtsearchnode_setAllocator(const SearchNodeAllocator *allocator)
{
    g_allocator = allocator ? allocator : &kMapCache;
}
int rtsearchnode_getChunkCount() { return g_pool.currentChunk + 1; }
uint32_t rtsearchnode_getChunkSize(int chunk)
{
    return chunk >= 0 && chunk <= g_pool.currentChunk ? g_pool.chunks[chunk].count : 0;
}
