// The snail trail: a ring of position samples (capacity a power of two), the total stored, and
// the read index of the one walk at a time.
#include "engine/mapdata/ensnailtr.h"

#include "engine/general/enlog.h"
#include "platform/fwreset.h"

namespace {

struct SnailTrailState {
    SnailTrailSample *buffer;
    uint32_t capacity;
    uint32_t total;
    uint32_t read;
} s_trail;

const SnailTrailSample *slot(uint32_t k) { return &s_trail.buffer[k & (s_trail.capacity - 1)]; }

} // namespace

int ensnailtr_init()
{
    s_trail.total = 0;
    s_trail.read = 0;
    return 1;
}

int ensnailtr_setBuffer(SnailTrailSample *buffer, uint32_t capacity)
{
    ENLOG_DEBUG(LOG_CH_ENGINE, "ensnailtr_setBuffer() buffer = %p, size = %d samples\n", static_cast<void *>(buffer),
                static_cast<int>(capacity));
    s_trail = SnailTrailState{};
    // The slot is k AND (capacity - 1): anything but a power of two would index outside.
    if (buffer == nullptr || capacity == 0 || (capacity & (capacity - 1)) != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "snail trail buffer refused: %p of %u samples", static_cast<void *>(buffer),
                          static_cast<unsigned>(capacity));
        return 0;
    }
    s_trail.buffer = buffer;
    s_trail.capacity = capacity;
    return 1;
}

int ensnailtr_addSample(const SnailTrailSample *sample)
{
    if (s_trail.buffer == nullptr) return 0;
    s_trail.buffer[s_trail.total & (s_trail.capacity - 1)] = *sample;
    s_trail.total++;
    return 1;
}

const SnailTrailSample *ensnailtr_getFirstSample()
{
    if (s_trail.buffer == nullptr || s_trail.total == 0) return nullptr;
    s_trail.read = s_trail.total > s_trail.capacity ? s_trail.total - s_trail.capacity : 0;
    return slot(s_trail.read);
}

const SnailTrailSample *ensnailtr_getNextSample()
{
    if (s_trail.buffer == nullptr || s_trail.read + 1 >= s_trail.total) return nullptr;
    return slot(++s_trail.read);
}

void ensnailtr_reset() { s_trail = SnailTrailState{}; }
FW_RESET(ensnailtr_reset, FWRESET_MAPDATA);
