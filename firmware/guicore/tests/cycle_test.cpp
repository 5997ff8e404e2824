// Tests of the cycle list: steps wrap through table and extra items, the edit-mode rules,
// exhausting the item pool is fatal, and a restart drops the lists with the pool.
#include "guicore/cycle.h"
#include "guitest.h"
#include "platform/fwreset.h"

namespace {

const char *const kNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
const CycleItemTable kTable = {kNames, 11};

class CycleList : public GuiFixture {
  protected:
    CycleData data{};
    GuiIcon icon{};
    void SetUp() override
    {
        GuiFixture::SetUp();
        cyclemem_reset();
        data.table = &kTable;
        icon.data = &data;
    }
    void TearDown() override
    {
        cycle_freeItems(&data);
        GuiFixture::TearDown();
    }
};

TEST_F(CycleList, StepsWrapThroughTableAndExtraItems)
{
    cycle_addItem(&data, "extra A");
    cycle_addItem(&data, "extra B");
    EXPECT_EQ(cyclemem_inUse(), 2);
    struct Case {
        int from, key, to;
        const char *text;
    } cases[] = {
        {10, '6', 11, "extra A"},
        {12, '6', 0, "0"},
        {0, '4', 12, "extra B"},
        {5, '8', 5, "5"},
    };
    for (const Case &c : cases) {
        data.index = static_cast<uint8_t>(c.from);
        cycle_step(nullptr, &icon, c.key);
        EXPECT_EQ(data.index, c.to) << c.from << " " << char(c.key);
        EXPECT_STREQ(cycle_currentText(&data), c.text);
    }
    cycle_freeItems(&data);
    EXPECT_EQ(cyclemem_inUse(), 0);
}

TEST_F(CycleList, EditModeRules)
{
    struct Case {
        int key, result, editing, index;
    } cases[] = {
        {'6', 7, 1, 1},                // steps enter edit mode
        {'1', 1, 1, 1},                // other digits are swallowed while editing
        {'4', 7, 1, 0}, {68, 0, 1, 0}, // volume keys pass
        {'2', 0, 0, 0},                // down leaves edit mode and moves the focus
        {'1', 0, 0, 0}, {13, 3, 1, 0}, // enter toggles, without a notice
        {69, 0, 0, 0},                 // back leaves edit mode and also reaches the window
        {13, 3, 1, 0},  {13, 3, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cycle_handleEvent(nullptr, &icon, c.key, 0), c.result) << c.key;
        EXPECT_EQ(data.editing, c.editing) << c.key;
        EXPECT_EQ(data.index, c.index) << c.key;
    }
    icon.data = nullptr;
    EXPECT_EQ(cycle_handleEvent(nullptr, &icon, 13, 0), 0);
}

TEST_F(CycleList, ExhaustingTheItemPoolIsFatal)
{
    for (int i = 0; i < CYCLE_MAX_ITEMS; i++) ASSERT_NE(cycle_addItem(&data, "x"), nullptr);
    HostStop stop = expectStop([this] { cycle_addItem(&data, "one too many"); });
    EXPECT_NE(stop.kind, HostStop::TimeLimit);
}

// A list left filled over a restart (a window open at the time) starts empty with the emptied
// pool, which then gives out every item once.
TEST_F(CycleList, ARestartDropsFilledLists)
{
    static CycleData kept{}; // as the catalogue keeps a list, across restarts
    for (CycleData *list : {&data, &kept})
        for (const char *text : {"a", "b", "c"}) ASSERT_NE(cycle_addItem(list, text), nullptr);
    ASSERT_EQ(cyclemem_inUse(), 6);
    ASSERT_EQ(fwreset_all(), 1);
    for (CycleData *list : {&data, &kept}) {
        ASSERT_EQ(list->extraItems.head, nullptr);
        EXPECT_EQ(cycle_count(list), list == &data ? 11 : 0);
    }
    EXPECT_EQ(cyclemem_inUse(), 0);
    for (int i = 0; i < CYCLE_MAX_ITEMS; i++) ASSERT_NE(cycle_addItem(i % 2 ? &data : &kept, "x"), nullptr) << i;
    cycle_freeItems(&kept);
    cycle_freeItems(&data);
    EXPECT_EQ(cyclemem_inUse(), 0);
}

} // namespace
