// The table of module resets that FW_RESET fills before main, and fwreset_all that runs it
// layer by layer.
#include "platform/fwreset.h"

namespace {

constexpr int kMaxResets = 160;

struct ResetEntry {
    FwResetFn fn;
    FwResetLayer layer;
};

// Filled during static initialisation: zero-initialised storage, so no order problem.
ResetEntry s_resets[kMaxResets];
int s_count;
bool s_overflow;

} // namespace

int fwreset_register(FwResetFn fn, FwResetLayer layer)
{
    if (s_count >= kMaxResets) {
        s_overflow = true;
        return 0;
    }
    s_resets[s_count++] = {fn, layer};
    return 1;
}

int fwreset_all()
{
    for (int layer = FWRESET_PLATFORM; layer <= FWRESET_APPS; ++layer)
        for (int i = 0; i < s_count; ++i)
            if (s_resets[i].layer == layer) s_resets[i].fn();
    return s_overflow ? 0 : 1;
}
