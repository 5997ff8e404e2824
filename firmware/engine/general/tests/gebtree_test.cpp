// Tests of the byte-key search tree: in-order walks, a failed find leaving the parent, the first
// of equal keys found, and random inserts and removals matching a std::map.
#include "engine/general/gebtree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Two-byte keys so that byte order (memcmp) and numeric order differ.
struct Item {
    GeBTreeNode link;
    uint8_t key[2];
    int id;
};
// The tree is handed only &item.link and a key length, so the key bytes must start directly behind
// the node; padding in between would be compared instead of the key.
static_assert(offsetof(Item, key) == sizeof(GeBTreeNode));

std::vector<const GeBTreeNode *> g_visited;
// Number of visits after which record ends the walk; -1 never equals a count, so the walk runs to
// the end.
int g_stopAfter;

// The callback receives nothing but the node, so it reports through the two globals. A nonzero
// result continues the walk: with g_stopAfter 1 the first push makes the size 1, the comparison
// yields 0 and the walk ends there.
int record(GeBTreeNode *node)
{
    g_visited.push_back(node);
    return static_cast<int>(g_visited.size()) != g_stopAfter;
}

std::vector<const GeBTreeNode *> walk(GeBTree *tree, int stopAfter = -1)
{
    // Both globals are set afresh before each walk, and the result is returned as a copy, so a
    // later walk does not change it.
    g_visited.clear();
    g_stopAfter = stopAfter;
    gebtree_walk(tree, record);
    return g_visited;
}

// Parent links and the ordering invariant, for every node; returns the node count.
int checkSubtree(const GeBTree &tree, const GeBTreeNode *node, const GeBTreeNode *parent)
{
    if (node == nullptr) return 0;
    EXPECT_EQ(node->parent, parent);
    // Left children are strictly smaller and right children greater or equal, so an equal key
    // belongs on the right. Only direct children are compared here; the order across deeper levels
    // shows in the walk comparison of the random test.
    if (node->left != nullptr) {
        EXPECT_LT(std::memcmp(gebtree_key(node->left), gebtree_key(node), tree.keyLength), 0);
    }
    if (node->right != nullptr) {
        EXPECT_GE(std::memcmp(gebtree_key(node->right), gebtree_key(node), tree.keyLength), 0);
    }
    return 1 + checkSubtree(tree, node->left, node) + checkSubtree(tree, node->right, node);
}

// The find is made for its side effect, not its result: it leaves lastVisited at the node under
// which the insert then links the item.
void insertKey(GeBTree *tree, Item *item)
{
    gebtree_find(tree, item->key);
    gebtree_insert(tree, &item->link);
}

TEST(GeBTree, InsertThreeOneTwoWalksInOrder)
{
    GeBTree tree;
    gebtree_init(&tree, 1);
    Item items[3] = {{{}, {3}, 0}, {{}, {1}, 1}, {{}, {2}, 2}};
    for (Item &it : items) {
        ASSERT_EQ(gebtree_find(&tree, it.key), nullptr);
        gebtree_insert(&tree, &it.link);
    }
    std::vector<const GeBTreeNode *> order = walk(&tree);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &items[1].link);
    EXPECT_EQ(order[1], &items[2].link);
    EXPECT_EQ(order[2], &items[0].link);
    EXPECT_EQ(walk(&tree, 1), std::vector<const GeBTreeNode *>{&items[1].link});
}

TEST(GeBTree, FailedFindLeavesParentAndEmptyTreeIsQuiet)
{
    GeBTree tree;
    gebtree_init(&tree, 1);
    uint8_t key = 5;
    EXPECT_EQ(gebtree_find(&tree, &key), nullptr);
    EXPECT_EQ(tree.lastVisited, nullptr);
    EXPECT_TRUE(walk(&tree).empty());
    gebtree_walk(&tree, nullptr);

    Item root{{}, {10}, 0}, low{{}, {4}, 1};
    insertKey(&tree, &root);
    insertKey(&tree, &low);
    EXPECT_EQ(gebtree_find(&tree, &key), nullptr);
    // Looking for 5 goes left at 10, then right at 4, where there is no child, so the search ends
    // on low.
    EXPECT_EQ(tree.lastVisited, &low.link);
}

TEST(GeBTree, FindReturnsFirstOfEqualKeys)
{
    GeBTree tree;
    gebtree_init(&tree, 1);
    Item first{{}, {7}, 0}, dup{{}, {7}, 1};
    insertKey(&tree, &first);
    // A duplicate is inserted after descending past the equal node on the right.
    tree.lastVisited = &first.link;
    gebtree_insert(&tree, &dup.link);
    EXPECT_EQ(first.link.right, &dup.link);
    // Equal keys sit to the right of one another, so a descent from the root meets the first one
    // inserted before the duplicate.
    EXPECT_EQ(gebtree_find(&tree, first.key), &first.link);
}

TEST(GeBTree, RandomInsertsAndRemovesMatchStdMap)
{
    constexpr int kItems = 300;
    // Sized once and never grown, because the tree links point into these elements and a
    // reallocation would leave them dangling.
    std::vector<Item> items(kItems);
    std::vector<bool> inTree(kItems, false);
    GeBTree tree;
    gebtree_init(&tree, 2);
    // Vectors of uint8_t compare byte by byte as unsigned values, the same order as memcmp, so
    // iterating the map gives the expected walk.
    std::map<std::vector<uint8_t>, int> model; // key -> item id
    std::mt19937 rng(99);

    for (int step = 0; step < 6000; step++) {
        int id = static_cast<int>(rng() % kItems);
        if (inTree[id]) {
            gebtree_remove(&tree, &items[id].link);
            EXPECT_EQ(items[id].link.left, nullptr);
            EXPECT_EQ(items[id].link.parent, nullptr);
            model.erase(std::vector<uint8_t>(items[id].key, items[id].key + 2));
            inTree[id] = false;
        } else {
            uint8_t key[2] = {static_cast<uint8_t>(rng() % 40), static_cast<uint8_t>(rng())};
            std::vector<uint8_t> k(key, key + 2);
            GeBTreeNode *found = gebtree_find(&tree, key);
            auto m = model.find(k);
            if (m != model.end()) {
                EXPECT_EQ(found, &items[m->second].link);
                // The key is already held by another item, so this one stays out and neither tree
                // nor model changes.
                continue;
            }
            ASSERT_EQ(found, nullptr);
            std::memcpy(items[id].key, key, 2);
            // Relies on the failed find above; no tree call may come between the two.
            gebtree_insert(&tree, &items[id].link);
            model[k] = id;
            inTree[id] = true;
        }
        ASSERT_EQ(checkSubtree(tree, tree.root, nullptr), static_cast<int>(model.size()));
        std::vector<const GeBTreeNode *> expected;
        for (auto &entry : model) expected.push_back(&items[entry.second].link);
        ASSERT_EQ(walk(&tree), expected) << "step " << step;
    }
}

} // namespace
