#pragma once
// The two process-wide screen point lists that projections write and the canvas clips.
// They start at 131,073 points and grow to the longest chain handed to them, so that a
// chain of any size from a layer file is projected without writing past the end.

#include "OrbSysUtils.h"

#include <QPoint>
#include <cstdint>
#include <vector>

constexpr int32_t OrbScreenBufferPoints = 131073;

extern std::vector<QPoint> ScreenPointBuffer;
extern std::vector<QPoint> ClipPointBuffer;

// The first globe allocates the lists, the last one frees them.
void OrbAcquirePointBuffers();
void OrbReleasePointBuffers();
// Makes room for n points in both lists.
void OrbEnsurePointBuffers(int64_t n);

// The origin plus a rounded offset; a point that far out stays at the edge of the 32-bit
// range instead of wrapping round to the other side.
inline int32_t ScreenCoord(int32_t origin, Extended offset) { return OrbSaturate32(int64_t(origin) + OrbRound(offset)); }
// The same for the per-point paths in double.
inline int32_t ScreenCoordD(int32_t origin, double offset) { return OrbSaturate32(int64_t(origin) + OrbRoundD(offset)); }

inline QPoint &ScreenPointAt(int64_t i)
{
    if (i >= int64_t(ScreenPointBuffer.size()))
        OrbEnsurePointBuffers(i + 1);
    return ScreenPointBuffer[size_t(i)];
}
