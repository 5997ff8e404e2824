// Tests of the doubly linked list: a single node is head and tail, insert after null makes a new
// head, unlink keeps the node's own links, and random operations match std::list.
#include "engine/general/gedlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <vector>

namespace {

// The link has to stay the first member, since contents casts a node pointer straight back to its
// Item.
struct Item {
    GeDListNode link;
    int id;
};

// Walks both directions and checks every back link against the forward order.
std::vector<int> contents(const GeDList &list)
{
    std::vector<int> forward;
    const GeDListNode *prev = nullptr;
    for (const GeDListNode *n = list.head; n != nullptr; n = n->next) {
        // prev starts as null, so the first round also checks that the head has no predecessor.
        EXPECT_EQ(n->prev, prev);
        forward.push_back(reinterpret_cast<const Item *>(n)->id);
        prev = n;
    }
    // After the loop prev is the last node reached, or null for an empty list, so one comparison
    // covers both cases.
    EXPECT_EQ(list.tail, prev);
    std::vector<int> backward;
    for (const GeDListNode *n = list.tail; n != nullptr; n = n->prev)
        backward.push_back(reinterpret_cast<const Item *>(n)->id);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    return forward;
}

TEST(GeDList, SingleNodeIsHeadAndTailAndUnlinksToEmpty)
{
    GeDList list;
    gedlist_init(&list);
    Item a{{}, 1};
    gedlist_append(&list, &a.link);
    EXPECT_EQ(list.head, &a.link);
    EXPECT_EQ(list.tail, &a.link);
    gedlist_unlink(&list, &a.link);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST(GeDList, InsertAfterNullMakesNewHead)
{
    GeDList list;
    gedlist_init(&list);
    Item a{{}, 1}, b{{}, 2};
    gedlist_append(&list, &a.link);
    gedlist_insertAfter(&list, nullptr, &b.link);
    EXPECT_EQ(list.head, &b.link);
    // The old head must be linked back to the new one, or a walk from the tail would miss it.
    EXPECT_EQ(a.link.prev, &b.link);
    EXPECT_EQ(contents(list), (std::vector<int>{2, 1}));
}

TEST(GeDList, UnlinkKeepsTheNodesOwnLinks)
{
    GeDList list;
    gedlist_init(&list);
    Item a{{}, 1}, b{{}, 2}, c{{}, 3};
    gedlist_append(&list, &a.link);
    gedlist_append(&list, &b.link);
    gedlist_append(&list, &c.link);
    gedlist_unlink(&list, &b.link);
    // Although b is out of the list, it still points at both old neighbours, so code holding b can
    // step on to c.
    EXPECT_EQ(b.link.prev, &a.link);
    EXPECT_EQ(b.link.next, &c.link);
    EXPECT_EQ(contents(list), (std::vector<int>{1, 3}));
}

TEST(GeDList, RandomOperationsMatchStdList)
{
    constexpr int kItems = 64;
    Item items[kItems];
    bool inList[kItems] = {};
    for (int i = 0; i < kItems; i++) items[i].id = i;
    GeDList list;
    gedlist_init(&list);
    std::list<int> model;
    std::mt19937 rng(12345);

    for (int step = 0; step < 20000; step++) {
        int id = static_cast<int>(rng() % kItems);
        if (inList[id]) {
            gedlist_unlink(&list, &items[id].link);
            // This erases by value, which takes out exactly one element because an id is in the
            // model at most once.
            model.remove(id);
            inList[id] = false;
        } else if (model.empty() || rng() % 3 == 0) {
            // An empty list always comes here, so the branch below has at least one member to
            // choose from.
            gedlist_append(&list, &items[id].link);
            model.push_back(id);
            inList[id] = true;
        } else {
            // Insert behind a random member, or at the head.
            size_t pos = rng() % (model.size() + 1);
            // With the model {5, 9}, pos 0 leaves after null and inserts at the head, while pos 2
            // picks 9 and inserts at the tail.
            auto it = model.begin();
            GeDListNode *after = nullptr;
            if (pos > 0) {
                std::advance(it, pos - 1);
                after = &items[*it].link;
                // std::list inserts before its iterator but gedlist_insertAfter behind its node,
                // so the iterator moves one further to name the same place.
                ++it;
            }
            gedlist_insertAfter(&list, after, &items[id].link);
            model.insert(it, id);
            inList[id] = true;
        }
        // Comparing after each step makes the reported number the first operation at which list
        // and model differ.
        ASSERT_EQ(contents(list), std::vector<int>(model.begin(), model.end())) << "step " << step;
    }
}

} // namespace
