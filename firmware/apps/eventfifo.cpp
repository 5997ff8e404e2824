// The ring of posted GUI messages. One slot always stays empty to tell full from empty, so a
// ring of 100 holds 99; messages of a destroyed window can be removed, keeping the rest in order.
#include "apps/eventfifo.h"

static uint16_t advance(const EventFifo *fifo, uint16_t index);

void eventfifo_init(EventFifo *fifo)
{
    fifo->write = 0;
    fifo->read = 0;
    fifo->capacity = EVENT_FIFO_CAPACITY;
}

int eventfifo_put(EventFifo *fifo, const EventMessage *message)
{
    uint16_t next = advance(fifo, fifo->write);
    if (next == fifo->read) return 0;
    fifo->slots[fifo->write] = *message;
    fifo->write = next;
    return 1;
}

int eventfifo_get(EventFifo *fifo, EventMessage *out)
{
    if (eventfifo_isEmpty(fifo)) return 0;
    *out = fifo->slots[fifo->read];
    fifo->read = advance(fifo, fifo->read);
    return 1;
}

int eventfifo_isEmpty(const EventFifo *fifo) { return fifo->read == fifo->write; }

int eventfifo_count(const EventFifo *fifo) { return (fifo->write + fifo->capacity - fifo->read) % fifo->capacity; }

int eventfifo_removeWindow(EventFifo *fifo, const GuiWindow *window)
{
    uint16_t keep = fifo->read;
    int removed = 0;
    for (uint16_t i = fifo->read; i != fifo->write; i = advance(fifo, i)) {
        if (fifo->slots[i].window == window) {
            removed++;
            continue;
        }
        fifo->slots[keep] = fifo->slots[i];
        keep = advance(fifo, keep);
    }
    fifo->write = keep;
    return removed;
}

static uint16_t advance(const EventFifo *fifo, uint16_t index)
{
    return static_cast<uint16_t>((index + 1) % fifo->capacity);
}
