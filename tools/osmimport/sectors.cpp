// The grid the area and arc maps share: 4096-unit squares over the extract's box, and for each
// shape or line the square of its centre at the finest shift that holds all its points.
#include "importpriv.h"

#include <algorithm>
#include <climits>

namespace osmimport {

namespace {
constexpr int32_t kSquare = 4096;
constexpr int kMaxShift = 12;
int32_t floorDiv(int64_t a, int64_t b) { return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
} // namespace

bool placeOnGrid(const OsmData &data, const std::vector<Point> &points, GridPlace &out)
{
    if (points.empty()) return false;
    Point lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
    for (Point p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    int64_t cx = lo.x + (int64_t(hi.x) - lo.x) / 2, cy = lo.y + (int64_t(hi.y) - lo.y) / 2;
    out.centre = {data.boxMin.x + floorDiv(cx - data.boxMin.x, kSquare) * kSquare + kSquare / 2,
                  data.boxMin.y + floorDiv(cy - data.boxMin.y, kSquare) * kSquare + kSquare / 2};
    int64_t reach = std::max({int64_t(out.centre.x) - lo.x, int64_t(hi.x) - out.centre.x, int64_t(out.centre.y) - lo.y,
                              int64_t(hi.y) - out.centre.y});
    for (out.shift = 0; out.shift <= kMaxShift; ++out.shift)
        if ((reach >> out.shift) < 2047) {
            // The square must cover what it holds, so the display does not pass it over.
            out.side = static_cast<uint32_t>(kSquare) << out.shift;
            return true;
        }
    return false;
}

std::vector<Point> gridOffsets(const std::vector<Point> &points, const GridPlace &at)
{
    std::vector<Point> out;
    for (Point p : points) {
        Point d{(p.x - at.centre.x) >> at.shift, (p.y - at.centre.y) >> at.shift};
        if (out.empty() || !(out.back() == d)) out.push_back(d);
    }
    return out;
}

} // namespace osmimport
