// The frame counters and the primitive recorders of the benchmarks.
#include "engine/display/distats.h"

#include "platform/fwreset.h"

DiCounters distats_counters;
DiFillRecorder distats_fill;
DiLineRecorder distats_line;

namespace {
FW_RESET(
    [] {
        distats_reset();
        distats_setRecorders(nullptr, nullptr);
    },
    FWRESET_GUIDANCE);
} // namespace

void distats_reset() { distats_counters = {}; }

void distats_setRecorders(DiFillRecorder fill, DiLineRecorder line)
{
    distats_fill = fill;
    distats_line = line;
}
