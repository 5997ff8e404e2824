// The pending-manoeuvre and hint rings: capacity 15, wrap-around, front accessors on empty
// rings, and a hint ring that never takes an entry.
#include "engine/routing/rtqueues.h"

#include <gtest/gtest.h>

namespace {

TEST(PemQueue, HoldsFifteenAndWraps)
{
    PemQueue q;
    rtmanoeuvrestore_clear(&q);
    RoadManoeuvre record{};
    record.head = 0x13; // obligation of three segments
    record.segments[0] = 100;
    record.segments[1] = 200;
    record.segments[2] = 300;
    // Sides alternate and indexes cycle 0, 1, 2, so a slot read out of turn shows up as a wrong
    // value below.
    for (uint32_t i = 0; i < 15; ++i) ASSERT_EQ(rtmanoeuvrestore_pushBack(&q, i & 1, 1000 + i, 1, i % 3, &record), 1);
    // The refused sixteenth push must leave the ring as it was: the count stays 15 and node 9999
    // never comes out in the loop below.
    EXPECT_EQ(rtmanoeuvrestore_pushBack(&q, 0, 9999, 0, 0, &record), 0);
    EXPECT_EQ(rtmanoeuvrestore_getCount(&q), 15u);
    for (uint32_t i = 0; i < 15; ++i) {
        uint32_t node, side, index, segment, mandatory;
        ASSERT_EQ(rtmanoeuvrestore_getFrontNode(&q, &node), 1);
        EXPECT_EQ(node, 1000 + i);
        // Taking the side does not remove the entry: the index and segment read next still belong
        // to it, and the pop ends its turn.
        ASSERT_EQ(rtmanoeuvrestore_takeFrontSide(&q, &side), 1);
        EXPECT_EQ(side, i & 1);
        ASSERT_EQ(rtmanoeuvrestore_getFrontIndex(&q, &index), 1);
        ASSERT_EQ(rtmanoeuvrestore_getFrontSegment(&q, &segment), 1);
        // The segment comes from the entry's own record at its index, so index 2 gives 300.
        EXPECT_EQ(segment, (index + 1) * 100);
        ASSERT_EQ(rtmanoeuvrestore_getFrontMandatory(&q, &mandatory), 1);
        EXPECT_EQ(mandatory, 1u);
        ASSERT_EQ(rtmanoeuvrestore_popFront(&q), 1);
    }
    EXPECT_EQ(rtmanoeuvrestore_popFront(&q), 0);
    // 20 pushes and pops in all leave both indexes at 4.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(rtmanoeuvrestore_pushBack(&q, 0, 1, 0, 0, &record), 1);
        ASSERT_EQ(rtmanoeuvrestore_popFront(&q), 1);
    }
    // The indexes wrap at 16, one slot more than the capacity: 20 mod 16 = 4. The refused push and
    // the pop on the empty ring moved neither.
    EXPECT_EQ(q.head, 4u);
    EXPECT_EQ(q.tail, 4u);
    EXPECT_EQ(rtmanoeuvrestore_getCount(&q), 0u);
    uint32_t v = 77;
    RoadManoeuvre r;
    EXPECT_EQ(rtmanoeuvrestore_getFrontNode(&q, &v) + rtmanoeuvrestore_takeFrontSide(&q, &v) +
                  rtmanoeuvrestore_getFrontMandatory(&q, &v) + rtmanoeuvrestore_getFrontRecord(&q, &r) +
                  rtmanoeuvrestore_getFrontSegment(&q, &v) + rtmanoeuvrestore_getFrontIndex(&q, &v),
              0);
    // Failed reads leave the caller's variable untouched.
    EXPECT_EQ(v, 77u);
    // An index beyond the record has no segment.
    ASSERT_EQ(rtmanoeuvrestore_pushBack(&q, 0, 1, 0, 3, &record), 1);
    // The push accepts index 3; the read refuses it, as three segments have indexes 0 to 2.
    EXPECT_EQ(rtmanoeuvrestore_getFrontSegment(&q, &v), 0);
    EXPECT_EQ(rtmanoeuvrestore_dump(&q), &q);
}

TEST(HintQueue, TakesNothing)
{
    HintQueue q;
    rtexpansionhints_clear(&q);
    // Refused although the ring is empty and not yet locked.
    EXPECT_EQ(rtexpansionhints_pushBack(&q, 1, 42), 0);
    EXPECT_TRUE(rtexpansionhints_isEmpty(&q));
    EXPECT_EQ(rtexpansionhints_getCount(&q), 0u);
    EXPECT_EQ(rtexpansionhints_popFront(&q), 0);
    uint32_t v;
    EXPECT_EQ(rtexpansionhints_getFrontNode(&q, &v), 0);
    EXPECT_EQ(rtexpansionhints_takeFrontSide(&q, &v), 0);
    rtexpansionhints_lock(&q);
    EXPECT_TRUE(rtexpansionhints_isLocked(&q));
    rtexpansionhints_unlock(&q);
    EXPECT_FALSE(rtexpansionhints_isLocked(&q));
    // Locked again so that the clear has a lock to release.
    rtexpansionhints_lock(&q);
    rtexpansionhints_clear(&q);
    EXPECT_FALSE(rtexpansionhints_isLocked(&q));
}

} // namespace
