// The fixed pool of 100 run-time cycle list items of 128 text bytes each; running out of it is
// fatal.
#include "guicore/cyclemem.h"

#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

static CycleItem s_items[CYCLE_MAX_ITEMS];
static GeDList s_free;
static int s_inUse;
static bool s_ready;

static void prepare()
{
    if (s_ready) return;
    s_free = GeDList{};
    for (CycleItem &item : s_items) gedlist_append(&s_free, &item);
    s_inUse = 0;
    s_ready = true;
}

CycleItem *cyclemem_allocate()
{
    prepare();
    CycleItem *item = static_cast<CycleItem *>(s_free.head);
    if (item == nullptr) {
        os_debugPrintf("out of memory: cycle_allocateItem\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    gedlist_unlink(&s_free, item);
    std::memset(item->text, 0, sizeof item->text);
    s_inUse++;
    return item;
}

void cyclemem_free(CycleItem *item)
{
    prepare();
    gedlist_append(&s_free, item);
    s_inUse--;
}

// Nothing is in use between a reset and the pool's next use.
int cyclemem_inUse() { return s_ready ? s_inUse : 0; }

void cyclemem_reset() { s_ready = false; }
FW_RESET(cyclemem_reset, FWRESET_GUICORE);
