// The pending-manoeuvre ring (obligations the search follows next) and the expansion-hint
// ring, which accepts nothing and so stays empty.
#include "engine/routing/rtqueues.h"

#include "engine/general/sdebug.h"

namespace {

// The index wraps from the last slot to the first: 15 gives 0.
uint32_t ringNext(uint32_t i) { return (i + 1) % RTQUEUE_SLOTS; }
// With head 14 and tail 2 the ring has wrapped, and 2 + 16 - 14 gives 4 entries.
uint32_t ringCount(uint32_t head, uint32_t tail) { return tail >= head ? tail - head : tail + RTQUEUE_SLOTS - head; }

// The front entry, or null when the ring is empty.
const PendingManoeuvre *front(const PemQueue *q) { return q->head == q->tail ? nullptr : &q->entries[q->head]; }

} // namespace

void rtmanoeuvrestore_clear(PemQueue *q) { q->head = q->tail = 0; }

// The record is copied into the ring, so the caller's own need not outlive the call. `index` is
// stored unchecked; getFrontSegment tests it on reading.
int rtmanoeuvrestore_pushBack(PemQueue *q, uint32_t side, uint32_t node, uint32_t mandatory, uint32_t index,
                              const RoadManoeuvre *record)
{
    // Equal head and tail already mean empty, so a push that would make them equal is refused and
    // the ring stays unchanged.
    if (ringNext(q->tail) == q->head) {
        sdebug_puts(0, "Rejecting pushBack, PEM queue is full");
        return 0;
    }
    // The initialisers follow the struct's field order, where the record precedes the index,
    // unlike the parameters.
    q->entries[q->tail] = {side, node, mandatory, *record, index};
    q->tail = ringNext(q->tail);
    return 1;
}

int rtmanoeuvrestore_popFront(PemQueue *q)
{
    if (q->head == q->tail) {
        sdebug_puts(0, "Invalid popFront, PEM queue is empty");
        return 0;
    }
    // Only the head moves. The old entry stays in its slot until a later push overwrites it, so
    // don't keep pointers from peek across a pop.
    q->head = ringNext(q->head);
    return 1;
}

uint32_t rtmanoeuvrestore_getCount(const PemQueue *q) { return ringCount(q->head, q->tail); }

// Despite the name this only reads: the entry stays until popFront. On an empty ring the output is
// left untouched.
int rtmanoeuvrestore_takeFrontSide(const PemQueue *q, uint32_t *nextSide)
{
    if (const PendingManoeuvre *f = front(q)) return *nextSide = f->side, 1;
    return 0;
}
int rtmanoeuvrestore_getFrontNode(const PemQueue *q, uint32_t *node)
{
    if (const PendingManoeuvre *f = front(q)) return *node = f->node, 1;
    return 0;
}
int rtmanoeuvrestore_getFrontMandatory(const PemQueue *q, uint32_t *flag)
{
    if (const PendingManoeuvre *f = front(q)) return *flag = f->mandatory, 1;
    return 0;
}
int rtmanoeuvrestore_getFrontRecord(const PemQueue *q, RoadManoeuvre *record)
{
    if (const PendingManoeuvre *f = front(q)) return *record = f->manoeuvre, 1;
    return 0;
}
int rtmanoeuvrestore_getFrontSegment(const PemQueue *q, uint32_t *segment)
{
    const PendingManoeuvre *f = front(q);
    // The low four bits of the record's head bound the index: with 3 there, indexes 0 to 2 give a
    // segment and 3 returns 0.
    if (f == nullptr || f->index >= (f->manoeuvre.head & 0x0Fu)) return 0;
    *segment = f->manoeuvre.segments[f->index];
    return 1;
}
int rtmanoeuvrestore_getFrontIndex(const PemQueue *q, uint32_t *index)
{
    if (const PendingManoeuvre *f = front(q)) return *index = f->index, 1;
    return 0;
}

const PendingManoeuvre *rtmanoeuvrestore_peek(const PemQueue *q, uint32_t i)
{
    // Testing against the count keeps stale slots out of reach. With head 14, i = 3 reads slot 1.
    return i < ringCount(q->head, q->tail) ? &q->entries[(q->head + i) % RTQUEUE_SLOTS] : nullptr;
}

uint32_t rtmanoeuvrestore_countFrontNode(const PemQueue *q)
{
    const PendingManoeuvre *f = front(q);
    uint32_t n = 0;
    // The run ends at the first entry that differs, so nodes A, A, B, A on one side count 2. An
    // empty ring gives 0, since the null test comes before any use of `f`.
    for (const PendingManoeuvre *e = f; e != nullptr && e->side == f->side && e->node == f->node; e = rtmanoeuvrestore_peek(q, ++n)) {}
    return n;
}

const PemQueue *rtmanoeuvrestore_dump(const PemQueue *q)
{
    sdebug_printf(0, "PEM queue: %u entries", rtmanoeuvrestore_getCount(q));
    return q;
}

void rtexpansionhints_clear(HintQueue *q)
{
    q->head = q->tail = 0;
    q->locked = 0;
}

int rtexpansionhints_pushBack(HintQueue *, uint8_t, uint32_t)
{
    sdebug_puts(0, "Expansion hints are disabled!");
    return 0;
}

// An empty ring is reported by the result alone, with no log line, unlike the manoeuvre pop.
int rtexpansionhints_popFront(HintQueue *q)
{
    if (q->head == q->tail) return 0;
    q->head = ringNext(q->head);
    return 1;
}

uint32_t rtexpansionhints_getCount(const HintQueue *q) { return ringCount(q->head, q->tail); }

int rtexpansionhints_takeFrontSide(const HintQueue *q, uint32_t *nextSide)
{
    if (q->head == q->tail) return 0;
    *nextSide = q->entries[q->head].side;
    return 1;
}

int rtexpansionhints_getFrontNode(const HintQueue *q, uint32_t *node)
{
    if (q->head == q->tail) return 0;
    *node = q->entries[q->head].node;
    return 1;
}

int rtexpansionhints_isEmpty(const HintQueue *q) { return q->head == q->tail; }
// This only sets a flag for isLocked to report; popFront ignores it, and clear resets it.
void rtexpansionhints_lock(HintQueue *q) { q->locked = 1; }
void rtexpansionhints_unlock(HintQueue *q) { q->locked = 0; }
int rtexpansionhints_isLocked(const HintQueue *q) { return q->locked; }
void rtexpansionhints_dump(const HintQueue *q)
{
    sdebug_printf(0, "hint queue: %u entries", rtexpansionhints_getCount(q));
}
