// The two process-wide screen point lists that projections write and the canvas clips: acquired
// by the first globe, freed by the last, and grown to the longest chain handed to them.
#include "OrbScreenBuffer.h"

#include <algorithm>

std::vector<QPoint> ScreenPointBuffer;
std::vector<QPoint> ClipPointBuffer;

namespace {
int gHolders = 0;
}

void OrbAcquirePointBuffers()
{
    if (gHolders++ == 0)
        OrbEnsurePointBuffers(OrbScreenBufferPoints);
}

void OrbReleasePointBuffers()
{
    if (gHolders > 0 && --gHolders == 0) {
        std::vector<QPoint>().swap(ScreenPointBuffer);
        std::vector<QPoint>().swap(ClipPointBuffer);
    }
}

void OrbEnsurePointBuffers(int64_t n)
{
    const size_t want = size_t(std::max<int64_t>(n, OrbScreenBufferPoints));
    if (ScreenPointBuffer.size() < want)
        ScreenPointBuffer.resize(std::max(want, ScreenPointBuffer.size() * 3 / 2));
    if (ClipPointBuffer.size() < ScreenPointBuffer.size())
        ClipPointBuffer.resize(ScreenPointBuffer.size());
}
