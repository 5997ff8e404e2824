// Tests of the event ring: it holds one less than its capacity, and random puts, gets and
// window removals match a plain queue model.
#include "apps/eventfifo.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

// Made-up addresses, 0, 16, 32 and 48 for the numbers used here, good for comparing but not for
// dereferencing. Number 0 gives a null window, so that case is mixed in too.
GuiWindow *windowNo(int n) { return reinterpret_cast<GuiWindow *>(static_cast<uintptr_t>(n * 16)); }

TEST(EventFifo, HoldsOneLessThanItsCapacity)
{
    EventFifo fifo;
    eventfifo_init(&fifo);
    EventMessage m = {nullptr, 8, 0, 0};
    for (int i = 0; i < EVENT_FIFO_CAPACITY - 1; i++) {
        m.param1 = i;
        ASSERT_EQ(eventfifo_put(&fifo, &m), 1) << i;
    }
    // The refused put must leave the count alone, and one get makes room for one put.
    EXPECT_EQ(eventfifo_put(&fifo, &m), 0);
    EXPECT_EQ(eventfifo_count(&fifo), EVENT_FIFO_CAPACITY - 1);
    EventMessage out;
    ASSERT_EQ(eventfifo_get(&fifo, &out), 1);
    EXPECT_EQ(out.param1, 0);
    EXPECT_EQ(eventfifo_put(&fifo, &m), 1);
}

// Random puts, gets and removals against a deque, across the wrap of the ring.
TEST(EventFifo, MatchesAQueueModel)
{
    EventFifo fifo;
    eventfifo_init(&fifo);
    std::deque<EventMessage> model;
    // The fixed seed gives the same sequence on each run, so a failing step can be repeated.
    std::mt19937 rng(8);
    for (int step = 0; step < 20000; step++) {
        int op = static_cast<int>(rng() % 10);
        // Of the ten values, 0 to 4 put, 5 to 8 get and 9 removes a window's events.
        if (op < 5) {
            EventMessage m = {windowNo(static_cast<int>(rng() % 4)), static_cast<int32_t>(rng() % 20), step, 0};
            int stored = eventfifo_put(&fifo, &m);
            ASSERT_EQ(stored, model.size() < EVENT_FIFO_CAPACITY - 1 ? 1 : 0);
            if (stored) model.push_back(m);
        } else if (op < 9) {
            EventMessage out;
            ASSERT_EQ(eventfifo_get(&fifo, &out), model.empty() ? 0 : 1);
            // An empty model has no front to compare with; the step ends here without the checks
            // at the bottom of the loop.
            if (model.empty()) continue;
            EXPECT_EQ(out.param1, model.front().param1);
            EXPECT_EQ(out.window, model.front().window);
            model.pop_front();
        } else {
            GuiWindow *w = windowNo(static_cast<int>(rng() % 4));
            size_t before = model.size();
            // erase_if keeps the order of what is left, so later gets also check that the ring
            // does.
            std::erase_if(model, [&](const EventMessage &m) { return m.window == w; });
            ASSERT_EQ(eventfifo_removeWindow(&fifo, w), static_cast<int>(before - model.size()));
        }
        ASSERT_EQ(eventfifo_count(&fifo), static_cast<int>(model.size()));
        ASSERT_EQ(eventfifo_isEmpty(&fifo), model.empty() ? 1 : 0);
    }
}

} // namespace
