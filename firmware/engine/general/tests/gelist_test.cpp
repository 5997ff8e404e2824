// Tests of the singly linked list: removing the tail or a stranger keeps it consistent, and random
// operations match std::list.
#include "engine/general/gelist.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <vector>

namespace {

// Drives the intrusive list through appends, inserts and removals and checks the order of its ids
// after them. Items embed their node, so the list links the test's own stack objects. contents()
// walks from head to tail, turns nodes back into items and checks the tail as it goes, so a
// comparison of contents also covers the tail.
struct Item {
    // Must stay the first member: contents() casts a node pointer straight to an Item pointer.
    GeListNode link;
    int id;
};

std::vector<int> contents(const GeList &list)
{
    std::vector<int> out;
    // Stays null for an empty list, so the tail must then be null as well.
    const GeListNode *last = nullptr;
    for (const GeListNode *n = list.head; n != nullptr; n = n->next) {
        out.push_back(reinterpret_cast<const Item *>(n)->id);
        last = n;
    }
    EXPECT_EQ(list.tail, last);
    return out;
}

TEST(GeList, RemovingTailOrStrangerKeepsListConsistent)
{
    GeList list;
    gelist_init(&list);
    Item a{{}, 1}, b{{}, 2}, c{{}, 3}, stranger{{}, 9};
    gelist_append(&list, &a.link);
    gelist_append(&list, &b.link);
    gelist_append(&list, &c.link);
    gelist_remove(&list, &c.link);
    EXPECT_EQ(list.tail, &b.link);
    gelist_remove(&list, &stranger.link);
    EXPECT_EQ(contents(list), (std::vector<int>{1, 2}));
    // Takes the head, then the sole remaining node, after which both ends must be null.
    gelist_remove(&list, &a.link);
    gelist_remove(&list, &b.link);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST(GeList, RandomOperationsMatchStdList)
{
    constexpr int kItems = 48;
    Item items[kItems];
    bool inList[kItems] = {};
    for (int i = 0; i < kItems; i++) items[i].id = i;
    GeList list;
    gelist_init(&list);
    std::list<int> model;
    std::mt19937 rng(777);

    for (int step = 0; step < 20000; step++) {
        int id = static_cast<int>(rng() % kItems);
        int op = static_cast<int>(rng() % 4);
        // A linked item is always removed here, so no node is ever linked twice.
        if (inList[id] || op == 0) {
            // Removing a node that is not a member must change nothing.
            gelist_remove(&list, &items[id].link);
            model.remove(id);
            inList[id] = false;
        } else if (op == 1) {
            gelist_append(&list, &items[id].link);
            model.push_back(id);
            inList[id] = true;
        } else {
            // 0 means the front, passed as a null node. For pos 2, `it` moves to the second
            // element, which becomes `after`, then steps on, because std::list inserts before its
            // iterator.
            size_t pos = rng() % (model.size() + 1);
            auto it = model.begin();
            GeListNode *after = nullptr;
            if (pos > 0) {
                std::advance(it, pos - 1);
                after = &items[*it].link;
                ++it;
            }
            gelist_insertAfter(&list, after, &items[id].link);
            model.insert(it, id);
            inList[id] = true;
        }
        ASSERT_EQ(contents(list), std::vector<int>(model.begin(), model.end())) << "step " << step;
    }
}

} // namespace
