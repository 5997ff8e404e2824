// Route records without maps: segment-list stores, the itinerary's index rules, journey reset
// and stored leg results, option defaults and the stored layout of a named location.
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourney.h"
#include "engine/routing/rtoptions.h"
#include "engine/routing/rtsegmentlist.h"

#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The engine log these modules write to runs on the simulated unit.
using SegmentListTest = UnitFixture;
using ItineraryTest = UnitFixture;
using RouteOptionsTest = UnitFixture;
using NamedLocationTest = UnitFixture;

// Backing for one segment-list store: a flat buffer of ids that the lists divide between them,
// with the free list behind the committed ones. Tests write ids into the free list and commit it
// to a numbered list, then check where each list starts and what it holds. JourneyTest pairs two
// of these, one for segment ids and one for sorted positions. The store keeps pointers into the
// buffer, so a copied Store would still point at the buffer of the one it was copied from.
struct Store {
    std::vector<uint32_t> buffer = std::vector<uint32_t>(RTSEGMENTLIST_CAPACITY);
    SegmentListStore store{};
    Store() { rtsegmentlist_setup(&store, buffer.data(), RTSEGMENTLIST_CAPACITY); }
    // Start of a list as an item offset into the buffer, not a byte offset, so it can be compared
    // directly with counts of committed ids.
    uint32_t at(int list) const { return static_cast<uint32_t>(store.lists[list].items - store.buffer); }
    // What the search does: ids written into the free list.
    void fill(std::initializer_list<uint32_t> ids)
    {
        // Appends behind what the free list already holds and does not check its capacity, so
        // callers must stay within the room left.
        SegmentList &f = store.lists[RTSEGMENTLIST_FREE];
        for (uint32_t id : ids) f.items[f.count++] = id;
    }
    void fillCount(uint32_t n, uint32_t first)
    {
        SegmentList &f = store.lists[RTSEGMENTLIST_FREE];
        for (uint32_t i = 0; i < n; ++i) f.items[f.count++] = first + i;
    }
};

// Committing hands the filled part of the free list to a numbered list and starts the free list
// right behind it. Committing to a list that already holds ids first closes the gap its old ids
// leave, which moves the other lists.
TEST_F(SegmentListTest, CommitsKeepListsPackedAndTheirIds)
{
    Store s;
    s.fillCount(100, 1000);
    rtsegmentlist_commitFreeList(&s.store, 0);
    s.fillCount(50, 2000);
    rtsegmentlist_commitFreeList(&s.store, 1);
    EXPECT_EQ(s.at(0), 0u);
    EXPECT_EQ(s.at(1), 100u);
    EXPECT_EQ(s.at(RTSEGMENTLIST_FREE), 150u);
    // 100 + 50 ids are committed, so 12500 - 150 = 12350 items remain.
    EXPECT_EQ(s.store.lists[RTSEGMENTLIST_FREE].capacity, 12350u);

    // Before this commit list 0 takes items 0-99, list 1 takes 100-149 and the 80 new ids follow
    // from 150. Dropping the old list 0 shifts the rest down by 100: list 1 to 0, the new list 0
    // to 50 and the free list to 130. List order in the buffer therefore follows the commits, not
    // the list numbers.
    s.fillCount(80, 3000);
    rtsegmentlist_commitFreeList(&s.store, 0);
    EXPECT_EQ(s.at(1), 0u);
    EXPECT_EQ(s.at(0), 50u);
    EXPECT_EQ(s.at(RTSEGMENTLIST_FREE), 130u);
    EXPECT_EQ(s.store.lists[RTSEGMENTLIST_FREE].capacity, 12370u);
    EXPECT_EQ(s.store.lists[RTSEGMENTLIST_FREE].count, 0u);
    // The moved list still holds its own ids, the recommitted one the new ones.
    ASSERT_EQ(s.store.lists[1].count, 50u);
    ASSERT_EQ(s.store.lists[0].count, 80u);
    for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(s.store.lists[1].items[i], 2000 + i);
    for (uint32_t i = 0; i < 80; ++i) EXPECT_EQ(s.store.lists[0].items[i], 3000 + i);

    // After a reset all lists are empty and start at the buffer's beginning, and the free list has
    // the whole capacity again.
    rtsegmentlist_reset(&s.store);
    for (int l = 0; l < RTSEGMENTLIST_LISTS; ++l) {
        EXPECT_EQ(s.store.lists[l].count, 0u);
        EXPECT_EQ(s.at(l), 0u);
    }
    EXPECT_EQ(s.store.lists[RTSEGMENTLIST_FREE].capacity, RTSEGMENTLIST_CAPACITY);
}

TEST_F(SegmentListTest, InvalidListIdsAreRefused)
{
    // Valid ids run from 0 to 20, where 20 is the free list itself. The pointer starts out
    // non-null so that the check for null proves a refused call clears it.
    Store s;
    SegmentList *l = &s.store.lists[0];
    EXPECT_EQ(getSegmentList(&s.store, 21, &l), 0);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(getSegmentList(&s.store, -1, &l), 0);
    EXPECT_EQ(getSegmentList(&s.store, 20, &l), 1);
    EXPECT_EQ(l, &s.store.lists[RTSEGMENTLIST_FREE]);
    // A commit to an invalid list must leave the two waiting ids in the free list rather than drop
    // them.
    s.fill({1, 2});
    rtsegmentlist_commitFreeList(&s.store, 25);
    EXPECT_EQ(s.store.lists[RTSEGMENTLIST_FREE].count, 2u);
}

// The sort leaves the ids where they are and writes their positions, ordered by id, into the index
// list. For {7, 3, 7, 5} the order is 3, 5, 7, 7, so the index is {1, 3, 0, 2}, with the two 7s in
// the order they were travelled.
TEST_F(SegmentListTest, SortOrdersByUnsignedIdAndKeepsTravelOrderOfEqualIds)
{
    struct Case {
        std::vector<uint32_t> ids;
        std::vector<uint32_t> index;
    };
    const Case cases[] = {
        {{7, 3, 7, 5}, {1, 3, 0, 2}},
        {{}, {}},
        {{9}, {0}},
        // Addresses beyond 2 GiB: a signed difference would put them first.
        {{0x90000000u, 0x10000000u, 0x90000000u, 0x7FFFFFF0u}, {1, 3, 0, 2}},
        {{0xFFFFFFF0u, 0x00000010u}, {1, 0}},
        {{4, 4, 4, 1, 4}, {3, 0, 1, 2, 4}},
    };
    for (const Case &c : cases) {
        // One spare element gives the index a real buffer even when there are no ids.
        std::vector<uint32_t> ids = c.ids, out(c.ids.size() + 1, 0xDEAD);
        SegmentList segments{static_cast<uint32_t>(ids.size()), static_cast<uint32_t>(ids.size()), ids.data()};
        SegmentList index{0, static_cast<uint32_t>(ids.size()), out.data()};
        ASSERT_EQ(rtsegmentlist_sort(&segments, &index), 1);
        out.resize(index.count);
        EXPECT_EQ(out, c.index);
    }
    // Three ids do not fit an index with room for two: the sort returns 0 and leaves the index
    // empty, not partly filled.
    std::vector<uint32_t> ids = {3, 2, 1}, out(2, 0);
    SegmentList segments{3, 3, ids.data()};
    SegmentList small{0, 2, out.data()};
    EXPECT_EQ(rtsegmentlist_sort(&segments, &small), 0);
    EXPECT_EQ(small.count, 0u);
}

RoadLocation place(uint32_t segment)
{
    RoadLocation l{};
    l.segment = segment;
    return l;
}

// Reads the whole itinerary back in order through the public getter, which must succeed for each
// index below the count.
std::vector<uint32_t> itinerarySegments()
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < rtitinerary_getCount(); ++i) {
        RoadLocation l;
        EXPECT_EQ(rtitinerary_getDestination(i, &l), 1);
        out.push_back(l.segment);
    }
    return out;
}

// The current destination is stored as an index, so changes in front of it must shift it. Deleting
// the current one, index 2, makes index 1 current.
TEST_F(ItineraryTest, InsertAndDeleteKeepTheCurrentDestination)
{
    // With four destinations and current 2: an insert at or before it moves it on, a delete at
    // or before it moves it back.
    struct Case {
        bool insert;
        uint32_t index;
        int result;
        uint32_t current;
    };
    const Case cases[] = {
        {true, 0, 1, 3}, {true, 1, 1, 3},  {true, 2, 1, 3},  {true, 3, 1, 2},  {true, 4, 1, 2},
        {true, 5, 0, 2}, {false, 0, 1, 1}, {false, 2, 1, 1}, {false, 3, 1, 2}, {false, 4, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.insert ? "insert at " : "delete at ") + std::to_string(c.index));
        // The itinerary is shared state with no handle, so each case rebuilds it as segments 10 to
        // 13 before making its one change.
        rtitinerary_clear();
        for (uint32_t s = 10; s < 14; ++s) {
            RoadLocation l = place(s);
            rtitinerary_append(&l);
        }
        ASSERT_EQ(rtitinerary_setCurrent(2), 1);
        RoadLocation added = place(99);
        EXPECT_EQ(c.insert ? rtitinerary_insert(c.index, &added) : rtitinerary_delete(c.index), c.result);
        uint32_t current;
        EXPECT_EQ(rtitinerary_getCurrent(&current), 1);
        EXPECT_EQ(current, c.current);
        // The same change is made to a plain vector. Refused calls, an insert at 5 or a delete at
        // 4, must leave all four entries as they were; an insert at 4 is still allowed and
        // appends.
        std::vector<uint32_t> want = {10, 11, 12, 13};
        if (c.result && c.insert) want.insert(want.begin() + c.index, 99);
        if (c.result && !c.insert) want.erase(want.begin() + c.index);
        EXPECT_EQ(itinerarySegments(), want);
    }
}

TEST_F(ItineraryTest, FullEmptyAndOutOfRange)
{
    rtitinerary_clear();
    RoadLocation l = place(1);
    EXPECT_EQ(rtitinerary_insert(0, &l), 1);
    uint32_t current = 77;
    EXPECT_EQ(rtitinerary_getCurrent(&current), 1);
    EXPECT_EQ(current, 0u); // the first insert leaves an empty itinerary's current alone
    EXPECT_EQ(rtitinerary_delete(0), 1);
    // Once the last entry is gone there is no current destination, and even index 0 is refused.
    EXPECT_EQ(rtitinerary_delete(0), 0);
    EXPECT_EQ(rtitinerary_getCurrent(&current), 0);
    EXPECT_EQ(rtitinerary_setCurrent(0), 0);
    EXPECT_EQ(rtitinerary_getDestination(0, &l), 0);

    for (uint32_t s = 0; s < 16; ++s) {
        l = place(100 + s);
        ASSERT_EQ(rtitinerary_append(&l), 1);
    }
    // With the last of the 16 places current, a refused insert at 0 must not move the index on: 16
    // would lie outside the itinerary.
    ASSERT_EQ(rtitinerary_setCurrent(15), 1);
    l = place(999);
    EXPECT_EQ(rtitinerary_append(&l), 0);
    EXPECT_EQ(rtitinerary_insert(0, &l), 0);
    EXPECT_EQ(rtitinerary_getCount(), 16u);
    std::vector<uint32_t> segs = itinerarySegments();
    EXPECT_EQ(segs.front(), 100u);
    EXPECT_EQ(segs.back(), 115u);
    EXPECT_EQ(rtitinerary_setCurrent(16), 0);
    EXPECT_EQ(rtitinerary_getCurrent(&current), 1);
    EXPECT_EQ(current, 15u);
}

// A journey over two stores: `a` holds the segment ids of each leg and `b` the matching sorted
// positions. The journey keeps pointers to both, so they have to live as long as it does.
class JourneyTest : public UnitFixture {
  protected:
    Store a, b;
    Journey journey{};
    void SetUp() override
    {
        UnitFixture::SetUp();
        rtjourney_init(&journey, &a.store, &b.store);
    }

    // A finished search: `ids` in the free lists, the index sorted.
    void finishSearch(uint32_t id, std::initializer_list<uint32_t> ids)
    {
        // Only the ids are written by hand. The sort reads them through the journey's result and
        // fills the free list of `b`, so both stores have a list ready to be committed.
        a.fill(ids);
        ASSERT_EQ(rtsegmentlist_sort(journey.result.segments, journey.result.sortedIndex), 1);
        journey.result.id = id;
        journey.result.status = RTSTATUS_DONE;
        journey.result.cost = id * 10;
    }
};

// After init the result points at the two free lists, where the next search writes. With a leg
// count of 0, every query for leg 0 has to return 0.
TEST_F(JourneyTest, ResetLeavesEveryLegUncalculated)
{
    EXPECT_EQ(journey.status, RTSTATUS_NOT_IN_JOURNEY);
    EXPECT_EQ(rtjourney_getMaxLegs(), 16u);
    EXPECT_EQ(rtjourney_getLegCount(&journey), 0u);
    for (const JourneyLeg &leg : journey.legs) {
        EXPECT_EQ(leg.status, RTSTATUS_NOT_IN_JOURNEY);
        EXPECT_EQ(leg.path.status, RTSTATUS_NEVER);
        EXPECT_EQ(leg.path.id, RTPATH_NO_ID);
    }
    EXPECT_EQ(journey.result.segments, &a.store.lists[RTSEGMENTLIST_FREE]);
    EXPECT_EQ(journey.result.sortedIndex, &b.store.lists[RTSEGMENTLIST_FREE]);
    RoutePath p;
    EXPECT_EQ(rtjourney_getLegPath(&journey, 0, &p), 0);
    RoadLocation l;
    EXPECT_EQ(rtjourney_getLegStart(&journey, 0, &l), 0);
    EXPECT_EQ(rtjourney_getLegEnd(&journey, 0, &l), 0);
    EXPECT_EQ(rtjourney_storeLegResult(&journey, 0), 0);
    EXPECT_EQ(rtjourney_getDestinationSide(&journey, 0), 0);
    uint32_t current;
    EXPECT_EQ(rtjourney_getCurrentLeg(&journey, &current), 0);
}

// Storing a result commits both free lists to the leg's number and copies id, cost and status to
// the leg. The result's id is cleared afterwards, so a finished search is handed over once.
TEST_F(JourneyTest, StoredLegsOwnTheirSegmentsAndIndex)
{
    journey.legCount = 2;
    finishSearch(5, {30, 10, 20});
    ASSERT_EQ(rtjourney_storeLegResult(&journey, 0), 1);
    EXPECT_EQ(journey.result.id, RTPATH_NO_ID);
    finishSearch(6, {40, 40});
    ASSERT_EQ(rtjourney_storeLegResult(&journey, 1), 1);
    // Leg 0 recalculated: leg 1 moves down in both stores and keeps its ids.
    finishSearch(7, {2, 1});
    ASSERT_EQ(rtjourney_storeLegResult(&journey, 0), 1);

    // Positions count within a leg's own list, so they stay right when the list moves: leg 1 keeps
    // index {0, 1} although its ids shift from offset 3 to 0.
    struct Want {
        uint32_t id;
        std::vector<uint32_t> segments, index;
    };
    const Want want[] = {{7, {2, 1}, {1, 0}}, {6, {40, 40}, {0, 1}}};
    for (uint32_t n = 0; n < 2; ++n) {
        RoutePath p;
        ASSERT_EQ(rtjourney_getLegPath(&journey, n, &p), 1);
        EXPECT_EQ(p.id, want[n].id);
        EXPECT_EQ(p.cost, want[n].id * 10);
        EXPECT_EQ(p.status, RTSTATUS_DONE);
        EXPECT_EQ(std::vector<uint32_t>(p.segments->items, p.segments->items + p.segments->count), want[n].segments);
        EXPECT_EQ(std::vector<uint32_t>(p.sortedIndex->items, p.sortedIndex->items + p.sortedIndex->count),
                  want[n].index);
    }
    // Two legs of two ids each remain; the three ids of the first calculation are no longer
    // counted in either store.
    EXPECT_EQ(a.at(RTSEGMENTLIST_FREE), 4u);
    EXPECT_EQ(b.at(RTSEGMENTLIST_FREE), 4u);

    // Stepping on from the last leg returns 0 and leaves it current.
    EXPECT_EQ(rtjourney_setCurrentLeg(&journey, 1), 1);
    EXPECT_EQ(rtjourney_nextLeg(&journey), 0);
    uint32_t current;
    EXPECT_EQ(rtjourney_getCurrentLeg(&journey, &current), 1);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(rtjourney_setCurrentLeg(&journey, 0), 1);
    EXPECT_EQ(rtjourney_nextLeg(&journey), 1);
    // With two legs the valid numbers are 0 and 1.
    EXPECT_EQ(rtjourney_storeLegResult(&journey, 2), 0);
}

// Pins the default of each option by its byte position, so reordering the bytes fails here as well
// as changing a value.
TEST_F(RouteOptionsTest, Defaults)
{
    RouteOptions o;
    rtoptions_setDefaults(&o);
    const uint8_t want[RTROUTE_OPTION_BYTES] = {0, 128, 0, 0, 255, 0, 1, 1, 255};
    EXPECT_EQ(std::vector<uint8_t>(o.bytes, o.bytes + 9), std::vector<uint8_t>(want, want + 9));
}

// The name starts at offset 0 and ends with a zero byte, x is at 72, y at 76 and the house number
// at 80.
TEST_F(NamedLocationTest, StoredLittleEndianAtFixedOffsets)
{
    NamedLocation l{};
    std::strcpy(l.name, "HIGH STREET");
    l.x = -1234567;
    l.y = 0x01020304;
    l.houseNumber = -1;
    uint8_t bytes[RTLOCATION_RECORD_SIZE];
    rtlocation_write(bytes, &l);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes)), "HIGH STREET");
    // -1234567 is 0xFFED2979, stored low byte first as 79 29 ED FF. The house number -1 fills only
    // two bytes; the two after it are zero.
    const uint8_t tail[12] = {0x79, 0x29, 0xED, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes + 72, bytes + 84), std::vector<uint8_t>(tail, tail + 12));

    // A place's scale shares the last four bytes and survives the round trip.
    rtlocation_setScale(&l, 0x00123456);
    rtlocation_write(bytes, &l);
    // 0x00123456 is stored as 56 34 12 00, so it overwrites the house number written before.
    EXPECT_EQ(bytes[80], 0x56);
    EXPECT_EQ(bytes[82], 0x12);
    NamedLocation back{};
    rtlocation_read(&back, bytes);
    EXPECT_EQ(rtlocation_getScale(&back), 0x00123456);
    EXPECT_EQ(back.x, l.x);
    EXPECT_EQ(back.y, l.y);
    EXPECT_STREQ(back.name, "HIGH STREET");
}

} // namespace
