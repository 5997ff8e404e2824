// The snail trail of recent positions: dots, or lines that follow the roads' shape points
// between matched samples so that they bend with the road instead of cutting corners.
#pragma once

#include "engine/display/diviewport.h"

struct TrailSample;

enum : uint8_t { DISNAILTR_OFF = 0, DISNAILTR_DOTS = 1, DISNAILTR_LINES = 2 };
constexpr int32_t DISNAILTR_NONE = -999;

struct SnailTrailCursor {
    uint8_t mode;
    int32_t current; // sample index; -1 none
    int32_t next;    // the sample after the last one taken (gaps included)
    int32_t from, to, index, step;
    int32_t pending; // sample of the second transition; -1 none
    int32_t pendingFrom, pendingTo, pendingStart, pendingStep;
    WorldPoint position; // the last position handed out
};

int disnailtr_init();
SnailTrailCursor *disnailtr_getCursor();
void disnailtr_reset(SnailTrailCursor *cursor);
void disnailtr_setMode(int mode);
// 0 no more positions, 1 a position to draw to (in cursor->position), 2 a break in the line.
int disnailtr_nextPosition(SnailTrailCursor *cursor);
void disnailtr_draw(SnailTrailCursor *cursor, Viewport *frame);
void disnailtr_drawGlobal();

// The trail's samples come from the engine's ring, which this module hands its pool at start:
// one sample per GPS update (`disnailtr_recordSample`, the fix and the lock of the moment),
// read by index, oldest first (`disnailtr_getEngineSample`, 0 past the newest).
void disnailtr_recordSample();
int disnailtr_getEngineSample(int index, TrailSample *out);
