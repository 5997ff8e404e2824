// What a frame did, for the benchmarks: counters of the layers' work, emptied when a frame
// starts, and optional recorders of the plain fills and solid lines the 2D layers hand to the
// graphics library (so that another renderer can replay the same frame).
#pragma once

#include <cstdint>

struct PolyVertex;

struct DiCounters {
    int32_t segmentsVisited; // road records decoded
    int32_t segmentsDrawn;
    int32_t polygons;        // area shapes filled
    int32_t arcs;            // line features drawn
    int32_t poiRecords;      // POI records ranked
    int32_t settlements;     // settlement entries looked at
    int32_t nameCompares;    // road-name comparisons while collecting
    int32_t guideArrows;     // manoeuvre arrows drawn
    int32_t trailPieces;     // snail-trail dots or line pieces drawn
    int32_t gridLines;       // lat/long grid lines drawn
    int32_t noEntrySigns;    // no-entry signs put on the map
};

// aa: drawn anti-aliased.
using DiFillRecorder = void (*)(int count, const PolyVertex *v, int rings, const int16_t *starts, int colour, int aa);
using DiLineRecorder = void (*)(int x0, int y0, int x1, int y1, int width, int colour, int aa);

extern DiCounters distats_counters;
extern DiFillRecorder distats_fill;
extern DiLineRecorder distats_line;

void distats_reset();
void distats_setRecorders(DiFillRecorder fill, DiLineRecorder line);
