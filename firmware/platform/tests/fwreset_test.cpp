// Module resets: every registered module is back at power-on after fwreset_all, the lower
// layers first.
#include "platform/fwreset.h"

#include "engine/general/geio.h"
#include "engine/mapdata/eninit.h"
#include "platform/host/headless/unitfixture.h"

#include <string>

namespace {

std::string g_order;
void appsReset() { g_order += "apps "; }
void platformReset() { g_order += "platform "; }
// Registered out of order on purpose.
FW_RESET(appsReset, FWRESET_APPS);
FW_RESET(platformReset, FWRESET_PLATFORM);

class FwReset : public UnitFixture {};

TEST_F(FwReset, LowerLayersAreResetFirst)
{
    g_order.clear();
    ASSERT_EQ(fwreset_all(), 1);
    EXPECT_EQ(g_order, "platform apps ");
}

TEST_F(FwReset, MapEngineStateGoesBackToPowerOn)
{
    writeFile('a', "x.bin", "x");
    GeioSlot *slot = geio_fopen("a:\\x.bin", "rb");
    ASSERT_NE(slot, nullptr);
    geio_fclose(slot); // kept open by the engine
    eninit_setGeneration(7);
    ASSERT_EQ(fwreset_all(), 1);
    EXPECT_EQ(eninit_getGeneration(), 0u);
    EXPECT_EQ(host_openFileCount(), 0);
    int opens = host_fileOpens();
    slot = geio_fopen("a:\\x.bin", "rb");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(host_fileOpens() - opens, 1) << "the kept slot is gone with the reset";
    geio_fclose(slot);
}

} // namespace
