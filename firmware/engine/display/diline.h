// The label lines of a frame: screen lines of the named roads drawn (committed per segment) and
// the boxes of the labels placed, which later labels must not overlap.
#pragma once

#include "engine/display/didisplayline.h"

#include <cstdint>

constexpr int DILINE_MAX_LINES = 10000;
constexpr int DILINE_MAX_SEGMENTS = 40000;
constexpr uint16_t DILINE_NO_NAME = 0xFFFF;

// name: an offset into the name set's pool, or DILINE_NO_NAME.
struct LabelLine {
    uint16_t first, end;
    uint16_t name;
};

struct LabelLineStore {
    LabelLine lines[DILINE_MAX_LINES];
    DisplayLine segments[DILINE_MAX_SEGMENTS];
    int lineCount;  // committed road lines
    int boxCount;   // label boxes after them
    int segmentCount;
    int rollback;
    int open;
};

LabelLineStore *diline_get();
void diline_clear(LabelLineStore *s);
void diline_dropBoxes(LabelLineStore *s);
int diline_beginLine(LabelLineStore *s);
void diline_addSegment(LabelLineStore *s, const DisplayLine *line);
void diline_endLine(LabelLineStore *s, int keep, uint16_t name);
int diline_getLineCount(const LabelLineStore *s);
const LabelLine *diline_getLine(const LabelLineStore *s, int i);
int diline_isLabelPlaced(const LabelLineStore *s, uint16_t name);
int diline_addLabelBox(LabelLineStore *s, uint16_t name, const DisplayLine *box);
int diline_overlapsLabelBox(const LabelLineStore *s, const DisplayLine *box);
int diline_getBoxCount(const LabelLineStore *s);
void diline_getBox(const LabelLineStore *s, int i, DisplayLine *out);
// Middle of the first screen lines of the committed lines carrying this name; 0 when none.
int diline_centreOfLines(const LabelLineStore *s, uint16_t name, ScreenPoint *out);
