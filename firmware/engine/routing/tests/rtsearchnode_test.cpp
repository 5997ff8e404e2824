// Search nodes: the pool's chunks under a cache that supplies little, the node sets against an
// ordered reference through random inserts and removals, the lowest-cost scan's tie rule and
// costs that saturate instead of wrapping.
#include "engine/mapdata/tests/mapfixture.h"

#include "engine/routing/rtsearchnode.h"

#include <map>
#include <random>

namespace {

// Runs the search-node pool and its node sets on an engine started with an 8 MiB heap. The pool
// takes its chunks from the map cache and hands out single nodes; a set is a balanced tree of such
// nodes, reached through a root link and ordered by key. Pool and allocator are shared state, so
// teardown gives the chunks back while the cache still exists and then drops any allocator a test
// has set.
class SearchNodeTest : public MapFixture {
  protected:
    void SetUp() override
    {
        MapFixture::SetUp();
        ASSERT_GE(startEngine(8u << 20), 0);
        rtsearchnode_init();
    }
    void TearDown() override
    {
        rtsearchnode_freeAll();
        rtsearchnode_setAllocator(nullptr);
        MapFixture::TearDown();
    }
    // Units currently handed out by the map cache; comparing two readings shows whether all chunks
    // came back.
    static uint32_t cacheInUse()
    {
        MapCacheStats s;
        mapcache_getStats(&s);
        return s.mallocUnits;
    }
};

// A map cache that cannot give more than 5000 nodes in one block.
void *smallBlocks(uint32_t bytes) { return bytes > 5000 * sizeof(SearchNode) ? nullptr : mapcache_malloc(bytes); }
// Blocks within the limit come from the map cache itself, so its own free function can release
// them.
const SearchNodeAllocator kSmallBlocks = {smallBlocks, mapcache_free};

// The pool first asks for 40000 nodes and halves the request on each refusal: 20000, 10000, then
// 5000, which this allocator grants. Fifteen such chunks give 75000 nodes, after which alloc
// returns null.
TEST_F(SearchNodeTest, ChunksHalveUntilTheCacheGivesThemAndStopAtFifteen)
{
    uint32_t before = cacheInUse();
    rtsearchnode_setAllocator(&kSmallBlocks);
    uint32_t handed = 0;
    // The set catches a node handed out twice, which the count alone would miss.
    std::set<SearchNode *> distinct;
    while (SearchNode *n = rtsearchnode_alloc()) {
        distinct.insert(n);
        ++handed;
    }
    EXPECT_EQ(handed, 15u * 5000);
    EXPECT_EQ(distinct.size(), handed);
    EXPECT_EQ(rtsearchnode_getChunkCount(), 15);
    for (int c = 0; c < 15; ++c) EXPECT_EQ(rtsearchnode_getChunkSize(c), 5000u);
    EXPECT_TRUE(rtsearchnode_isExhausted());
    // Returns the number of chunks released and makes the pool usable again.
    EXPECT_EQ(rtsearchnode_freeAll(), 15);
    EXPECT_FALSE(rtsearchnode_isExhausted());
    EXPECT_EQ(cacheInUse(), before);
}

// A maximum of 40010 gives one full chunk of 40000 and one of 10. A negative maximum counts by its
// size, so -50 allows 50 nodes, and 0 allows none without creating a chunk.
TEST_F(SearchNodeTest, TheLastChunkTakesWhatTheMaximumLeaves)
{
    struct Case {
        int32_t maximum;
        uint32_t handed;
        std::vector<uint32_t> chunks;
    };
    const Case cases[] = {
        {40010, 40010, {40000, 10}},
        {-50, 50, {50}},
        {0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maximum);
        rtsearchnode_setMaximum(c.maximum);
        uint32_t handed = 0;
        while (rtsearchnode_alloc() != nullptr) ++handed;
        EXPECT_EQ(handed, c.handed);
        std::vector<uint32_t> chunks;
        for (int k = 0; k < rtsearchnode_getChunkCount(); ++k) chunks.push_back(rtsearchnode_getChunkSize(k));
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_TRUE(rtsearchnode_isExhausted());
        // Clears the exhausted state, so the next case starts with an empty pool.
        rtsearchnode_freeAll();
    }
}

TEST_F(SearchNodeTest, ACacheTooSmallForAnyChunkRefusesWithoutCrashing)
{
    // The engine is restarted on the smallest heap. The pool is emptied first, because its chunks
    // belong to the cache that is about to go, and it must be initialised again by hand since only
    // the base fixture's SetUp runs here.
    rtsearchnode_freeAll();
    MapFixture::TearDown();
    MapFixture::SetUp();
    ASSERT_GE(startEngine(MAPCACHE_MIN_HEAP), 0);
    rtsearchnode_init();
    // Fill what the chunks may take, so that not even 5000 nodes remain.
    std::vector<void *> held;
    while (void *b = mapcache_malloc(64 << 10)) held.push_back(b);
    EXPECT_EQ(rtsearchnode_alloc(), nullptr);
    EXPECT_TRUE(rtsearchnode_isExhausted());
    EXPECT_TRUE(logged("can not allocate space for searchNodes"));
    for (void *b : held) mapcache_free(b);
}

// Height of a subtree, checking order and balance on the way (-1 on a violation).
int checkTree(uint32_t link, uint32_t low, uint32_t high, bool haveLow, bool haveHigh)
{
    // Link 0 means no child, so it cannot refer to a node.
    if (link == 0) return 0;
    const SearchNode &n = *rtsearchnode_at(link);
    // Bounds are strict, so a duplicate key counts as a violation too. The flags say whether a
    // bound exists at all, since every 32-bit value could be a real key.
    if ((haveLow && n.key <= low) || (haveHigh && n.key >= high)) return -1;
    int l = checkTree(n.left, low, n.key, haveLow, true), r = checkTree(n.right, n.key, high, true, haveHigh);
    // Two bits of word1 hold the balance plus one: 0 means the left side is higher, 1 level and 2
    // the right side higher. It must equal the right height minus the left one.
    int b = static_cast<int>((n.word1 >> 3) & 3) - 1;
    if (l < 0 || r < 0 || r - l != b) return -1;
    return 1 + std::max(l, r);
}

int collect(SearchNode *n, void *context)
{
    static_cast<std::vector<uint32_t> *>(context)->push_back(n->key);
    return 1;
}

// Random inserts and removals run on the set and on a std::map side by side, and each returned
// node is compared. The fixed seed repeats the same sequence on each run.
TEST_F(SearchNodeTest, SetsStayOrderedAndBalancedLikeAReference)
{
    std::mt19937 rng(11);
    uint32_t root = 0;
    std::map<uint32_t, SearchNode *> reference;
    // With only 400 possible keys over 6000 steps, duplicates and removals of absent keys come up
    // often. The largest key, 399 * 0x00A00000 + 7, still fits in 32 bits.
    for (int step = 0; step < 6000; ++step) {
        // Keys on both sides of 2^31, so a signed difference would misorder them.
        uint32_t key = (rng() % 400) * 0x00A00000u + 7;
        if (rng() % 3 != 0) {
            SearchNode *n = rtsearchnode_alloc();
            ASSERT_NE(n, nullptr);
            *n = {};
            n->key = key;
            // Inserting a key that is already there returns the node in the set and leaves the new
            // one out.
            SearchNode *got = rtsearchnode_insert(&root, n);
            auto it = reference.find(key);
            EXPECT_EQ(got, it == reference.end() ? n : it->second);
            reference.emplace(key, got);
        } else {
            auto it = reference.find(key);
            EXPECT_EQ(rtsearchnode_remove(&root, key), it == reference.end() ? nullptr : it->second);
            if (it != reference.end()) reference.erase(it);
        }
        // Checking visits the whole tree, so it is done every 200 steps; the check after the loop
        // covers the steps since 5800.
        if (step % 200 == 0) { ASSERT_GE(checkTree(root, 0, 0, false, false), 0) << "step " << step; }
    }
    ASSERT_GE(checkTree(root, 0, 0, false, false), 0);
    std::vector<uint32_t> walked, want;
    rtsearchnode_walk(root, collect, &walked);
    for (const auto &[k, n] : reference) want.push_back(k);
    EXPECT_EQ(walked, want);
    for (const auto &[k, n] : reference) EXPECT_EQ(rtsearchnode_find(root, k), n);
    // Keys are 7 above a multiple of 0x00A00000, so 8 is never in the set.
    EXPECT_EQ(rtsearchnode_find(root, 8), nullptr);
    // next walks the same order.
    std::vector<uint32_t> stepped;
    for (SearchNode *n = rtsearchnode_next(root, nullptr); n; n = rtsearchnode_next(root, n)) stepped.push_back(n->key);
    EXPECT_EQ(stepped, want);
    rtsearchnode_clearSet(&root);
    EXPECT_EQ(rtsearchnode_findLowestCost(root), nullptr);
}

// The scan prefers the root on a tie and otherwise the lowest key.
TEST_F(SearchNodeTest, LowestCostTiesAndClassFilters)
{
    // keys 10..70; f and class per key
    struct Node {
        uint32_t key, f;
        int roadClass;
    };
    const Node nodes[] = {{40, 9, 3}, {20, 5, 1}, {60, 7, 6}, {10, 8, 0}, {30, 5, 4}, {50, 6, 2}, {70, 5, 7}};
    uint32_t root = 0;
    std::map<uint32_t, SearchNode *> byKey;
    for (const Node &d : nodes) {
        SearchNode *n = rtsearchnode_alloc();
        *n = {};
        n->key = d.key;
        rtsearchnode_setF(n, d.f);
        rtsearchnode_setClass(n, d.roadClass);
        rtsearchnode_insert(&root, n);
        byKey[d.key] = n;
    }
    // This insertion order builds a full tree of three levels with 40 on top. The tie checks below
    // depend on 40 being the root.
    ASSERT_EQ(rtsearchnode_at(root)->key, 40u);
    // f 5 three times: the first in key order.
    EXPECT_EQ(rtsearchnode_findLowestCost(root), byKey[20]);
    // The root among the lowest wins.
    rtsearchnode_setF(byKey[40], 5);
    EXPECT_EQ(rtsearchnode_findLowestCost(root), byKey[40]);

    // The class argument is an inclusive upper limit: keys 10, 20 and 50 have classes 0, 1 and 2.
    // A limit of 7 lets all seven nodes through.
    std::vector<uint32_t> major;
    for (SearchNode *n = rtsearchnode_nextOfClass(root, nullptr, 2); n; n = rtsearchnode_nextOfClass(root, n, 2))
        major.push_back(n->key);
    EXPECT_EQ(major, (std::vector<uint32_t>{10, 20, 50}));
    EXPECT_EQ(rtsearchnode_countOfClass(root, 2), 3u);
    EXPECT_EQ(rtsearchnode_countOfClass(root, 7), 7u);
    // Removing the root (two children) puts its successor there.
    EXPECT_EQ(rtsearchnode_remove(&root, 40), byKey[40]);
    // 50 is the smallest key to the right of 40. The root link itself changes, which is why remove
    // takes its address.
    EXPECT_EQ(rtsearchnode_at(root)->key, 50u);
    EXPECT_EQ(rtsearchnode_remove(&root, 40), nullptr);
}

// g has a smaller maximum than f, so MAX_G + 1 is cut to MAX_G in g but kept exactly in f.
TEST_F(SearchNodeTest, CostsSaturateAndKeepTheirNeighbours)
{
    SearchNode n{};
    rtsearchnode_setClass(&n, 5);
    rtsearchnode_setLevel(&n, 1);
    struct Case {
        uint64_t set;
        uint32_t g, f;
    };
    // The last value needs more than 32 bits. Cut to 32 it would become 0x23456789, so the setters
    // have to compare before they narrow.
    const Case cases[] = {
        {0, 0, 0},
        {RTSEARCHNODE_MAX_G, RTSEARCHNODE_MAX_G, RTSEARCHNODE_MAX_G},
        {RTSEARCHNODE_MAX_G + 1ull, RTSEARCHNODE_MAX_G, RTSEARCHNODE_MAX_G + 1},
        {RTSEARCHNODE_MAX_F + 5ull, RTSEARCHNODE_MAX_G, RTSEARCHNODE_MAX_F},
        {0x123456789ull, RTSEARCHNODE_MAX_G, RTSEARCHNODE_MAX_F},
    };
    for (const Case &c : cases) {
        rtsearchnode_setG(&n, c.set);
        rtsearchnode_setF(&n, c.set);
        EXPECT_EQ(rtsearchnode_getG(&n), c.g);
        EXPECT_EQ(rtsearchnode_getF(&n), c.f);
        // Class and level are set once before the loop, so a cost that spilled into their bits
        // would show here.
        EXPECT_EQ(rtsearchnode_getClass(&n), 5);
        EXPECT_EQ(rtsearchnode_getLevel(&n), 1);
    }
}

} // namespace
