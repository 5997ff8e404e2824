// The ring of posted GUI messages: one slot stays empty, so a ring of 100 holds 99.
#pragma once

#include <cstdint>

struct GuiWindow;

struct EventMessage {
    GuiWindow *window; // NULL: every registered window
    int32_t message;
    int32_t param1;
    int32_t param2;
};

constexpr int EVENT_FIFO_CAPACITY = 100;

struct EventFifo {
    uint16_t write;
    uint16_t read;
    uint16_t capacity;
    EventMessage slots[EVENT_FIFO_CAPACITY];
};

void eventfifo_init(EventFifo *fifo);
// 0 when the ring is full (the message is not stored).
int eventfifo_put(EventFifo *fifo, const EventMessage *message);
// 0 when the ring is empty.
int eventfifo_get(EventFifo *fifo, EventMessage *out);
int eventfifo_isEmpty(const EventFifo *fifo);
int eventfifo_count(const EventFifo *fifo);
// Removes every message addressed to the window, keeping the others in order; returns how
// many were removed.
int eventfifo_removeWindow(EventFifo *fifo, const GuiWindow *window);
