// The snail trail: empty after the engine starts, the last `capacity` samples oldest first,
// refused rings that would index outside themselves, and a new ring that starts empty.
#include "engine/mapdata/ensnailtr.h"

#include "platform/host/headless/unitfixture.h"

#include <vector>

namespace {

// Fixture for the trail tests: sample() builds a sample recognisable by its number, and walk()
// reads the trail back as the list of those numbers, so order and loss show in one comparison. The
// walk position lives in the engine, not in the caller, so each walk() runs to the end and leaves
// the position there.
class SnailTrailTest : public UnitFixture {
  protected:
    static SnailTrailSample sample(uint32_t k)
    {
        SnailTrailSample s{};
        s.gpsValid = 1;
        s.longitude = static_cast<int32_t>(1000 + k);
        s.segment = k;
        return s;
    }

    // The segments of a whole walk, oldest first.
    static std::vector<uint32_t> walk()
    {
        std::vector<uint32_t> seen;
        for (const SnailTrailSample *s = ensnailtr_getFirstSample(); s != nullptr; s = ensnailtr_getNextSample())
            seen.push_back(s->segment);
        return seen;
    }
};

TEST_F(SnailTrailTest, AWalkReturnsTheLastCapacitySamplesOldestFirst)
{
    EXPECT_EQ(ensnailtr_init(), 1);
    EXPECT_EQ(ensnailtr_getFirstSample(), nullptr);
    SnailTrailSample ring[8];
    ASSERT_EQ(ensnailtr_setBuffer(ring, 8), 1);
    EXPECT_TRUE(walk().empty());
    // Adds the half-open range [from, to); a failed ASSERT leaves only this lambda, not the test.
    auto add = [](uint32_t from, uint32_t to) {
        for (uint32_t k = from; k < to; ++k) {
            SnailTrailSample s = sample(k);
            ASSERT_EQ(ensnailtr_addSample(&s), 1);
        }
    };
    add(0, 5);
    EXPECT_EQ(walk(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // Eleven samples have now gone into eight places, so 0, 1 and 2 are overwritten and the walk
    // begins at 3, whose longitude is 1000 + 3.
    add(5, 11);
    EXPECT_EQ(walk(), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ensnailtr_getNextSample(), nullptr) << "a finished walk stays finished";
    EXPECT_EQ(ensnailtr_getFirstSample()->longitude, 1003);
    EXPECT_EQ(ensnailtr_init(), 1);
    EXPECT_TRUE(walk().empty()) << "the engine start empties the trail";
}

TEST_F(SnailTrailTest, BadRingsAreRefusedAndANewRingStartsEmpty)
{
    SnailTrailSample ring[16];
    ASSERT_EQ(ensnailtr_setBuffer(ring, 4), 1);
    for (uint32_t k = 0; k < 3; ++k) {
        SnailTrailSample s = sample(k);
        ensnailtr_addSample(&s);
    }
    // Elements 4 to 11, clear of the first ring's 0 to 3 and never filled in.
    ASSERT_EQ(ensnailtr_setBuffer(ring + 4, 8), 1);
    EXPECT_TRUE(walk().empty()) << "no unset sample of the new ring is read";

    struct Case {
        SnailTrailSample *buffer;
        // Besides the null buffer and zero capacity, 6 and 11 are not powers of two, unlike the
        // accepted 2, 4 and 8.
        uint32_t capacity;
    } cases[] = {{nullptr, 8}, {ring, 0}, {ring, 6}, {ring, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        // A working ring holding one sample comes first, so the checks below show that a refusal
        // also drops the ring in use.
        ASSERT_EQ(ensnailtr_setBuffer(ring, 2), 1);
        SnailTrailSample s = sample(7);
        ensnailtr_addSample(&s);
        // Without this, the message from the previous case would satisfy the search.
        host_clearDebugOutput();
        EXPECT_EQ(ensnailtr_setBuffer(c.buffer, c.capacity), 0);
        EXPECT_NE(host_debugOutput().find("snail trail buffer refused"), std::string::npos);
        EXPECT_EQ(ensnailtr_addSample(&s), 0);
        EXPECT_TRUE(walk().empty());
    }
}

} // namespace
