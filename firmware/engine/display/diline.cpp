// The label line store: committed screen lines of named roads and the boxes of placed labels,
// both bounded; a full store ignores what comes after.
#include "engine/display/diline.h"

#include "engine/general/gerect.h"
#include "platform/fwreset.h"

namespace {

// Keeps road lines and label boxes in two shared arrays: each entry in lines holds a range of
// segments, with road lines first and boxes behind them. A road line is built between
// diline_beginLine and diline_endLine, which commits the added segments or takes them back; boxes
// are added afterwards, while labels are placed. Names are compared by offset, so they mean
// something only as long as the name pool they point into is unchanged.
LabelLineStore g_store;

FW_RESET([] { diline_clear(&g_store); }, FWRESET_GUIDANCE);

Rect rectOf(const DisplayLine *l)
{
    Rect r = {l->x0 < l->x1 ? l->x0 : l->x1, l->y0 < l->y1 ? l->y0 : l->y1, l->x0 < l->x1 ? l->x1 : l->x0,
              l->y0 < l->y1 ? l->y1 : l->y0};
    return r;
}

// Boxes that merely touch count as overlapping.
bool overlaps(const Rect &a, const Rect &b)
{
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

} // namespace

LabelLineStore *diline_get() { return &g_store; }

void diline_clear(LabelLineStore *s)
{
    s->lineCount = s->boxCount = s->segmentCount = s->rollback = 0;
    s->open = 0;
}

// The boxes' segments stay counted until diline_clear.
void diline_dropBoxes(LabelLineStore *s) { s->boxCount = 0; }

// A full store leaves open at 0, so the segments and the end of that line are ignored too.
int diline_beginLine(LabelLineStore *s)
{
    if (s->lineCount + s->boxCount >= DILINE_MAX_LINES) return 0;
    s->rollback = s->segmentCount;
    s->open = 1;
    return 1;
}

void diline_addSegment(LabelLineStore *s, const DisplayLine *line)
{
    if (!s->open || s->segmentCount >= DILINE_MAX_SEGMENTS) return;
    s->segments[s->segmentCount++] = *line;
}

void diline_endLine(LabelLineStore *s, int keep, uint16_t name)
{
    if (!s->open) return;
    s->open = 0;
    // Boxes sit behind the committed lines; road lines are all recorded before any box.
    if (!keep || s->segmentCount == s->rollback || s->boxCount > 0) {
        s->segmentCount = s->rollback;
        return;
    }
    // This slot is where the first box would sit, which is why a line ending after a box was added
    // is rolled back.
    s->lines[s->lineCount++] = {uint16_t(s->rollback), uint16_t(s->segmentCount), name};
}

int diline_getLineCount(const LabelLineStore *s) { return s->lineCount; }

const LabelLine *diline_getLine(const LabelLineStore *s, int i)
{
    return i >= 0 && i < s->lineCount ? &s->lines[i] : nullptr;
}

int diline_isLabelPlaced(const LabelLineStore *s, uint16_t name)
{
    for (int i = 0; i < s->boxCount; i++)
        if (s->lines[s->lineCount + i].name == name) return 1;
    return 0;
}

int diline_addLabelBox(LabelLineStore *s, uint16_t name, const DisplayLine *box)
{
    if (s->lineCount + s->boxCount >= DILINE_MAX_LINES || s->segmentCount + 1 > DILINE_MAX_SEGMENTS) return 0;
    s->segments[s->segmentCount] = *box;
    s->lines[s->lineCount + s->boxCount++] = {uint16_t(s->segmentCount), uint16_t(s->segmentCount + 1), name};
    s->segmentCount++;
    return 1;
}

int diline_getBoxCount(const LabelLineStore *s) { return s->boxCount; }

// i is not checked: it must be from 0 to below diline_getBoxCount.
void diline_getBox(const LabelLineStore *s, int i, DisplayLine *out) { *out = s->segments[s->lines[s->lineCount + i].first]; }

int diline_overlapsLabelBox(const LabelLineStore *s, const DisplayLine *box)
{
    Rect r = rectOf(box);
    for (int i = 0; i < s->boxCount; i++)
        if (overlaps(r, rectOf(&s->segments[s->lines[s->lineCount + i].first]))) return 1;
    return 0;
}

// Takes the lower x and lower y of each line's first segment and answers the middle of their
// extremes: (10, -40) and (50, -20) give (30, -30). n is 1 only for the first line found, which
// sets all four extremes.
int diline_centreOfLines(const LabelLineStore *s, uint16_t name, ScreenPoint *out)
{
    int minX = 0, maxX = 0, minY = 0, maxY = 0, n = 0;
    for (int i = 0; i < s->lineCount; i++) {
        const LabelLine &l = s->lines[i];
        if (l.name != name || l.first == l.end) continue;
        const DisplayLine &d = s->segments[l.first];
        int x = d.x0 < d.x1 ? d.x0 : d.x1, y = d.y0 < d.y1 ? d.y0 : d.y1;
        if (n++ == 0 || x < minX) minX = x;
        if (n == 1 || x > maxX) maxX = x;
        if (n == 1 || y < minY) minY = y;
        if (n == 1 || y > maxY) maxY = y;
    }
    if (n == 0) return 0;
    *out = {(minX + maxX) / 2, (minY + maxY) / 2};
    return 1;
}
