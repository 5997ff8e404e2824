// One-way arrows and no-entry signs, collected while the roads are filled and drawn after
// them so that no road covers them.
#pragma once

#include "engine/display/diviewport.h"

#include <cstdint>

constexpr int DIONEWAYBUFFER_SIZE = 200;

struct OneWayEntry {
    WorldPoint position;
    uint8_t direction; // 8-bit angle, clockwise from north
    uint8_t against;   // one-way bit 0 of the segment
    uint8_t along;     // one-way bit 1
};

struct OneWayBuffer {
    OneWayEntry entries[DIONEWAYBUFFER_SIZE];
    int count;
};

void dionewaybuffer_clear(OneWayBuffer *buf);
int dionewaybuffer_isFull(const OneWayBuffer *buf);
// Nothing is added to a full buffer.
void dionewaybuffer_add(OneWayBuffer *buf, int direction, int against, int along, WorldPoint position);
void dionewaybuffer_draw(const OneWayBuffer *buf, Viewport *frame);
void dionewaybuffer_setNoEntryShown(int on);
int dionewaybuffer_isNoEntryShown();
