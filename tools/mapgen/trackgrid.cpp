// The track grid: a plain street grid laid out in metres, with a road running parallel to one
// row, for map matching's scenario tests, benchmark and fuzz harness.
#include "mapgen.h"

#include <cmath>
#include <string>

namespace mapgen {

namespace {

// Builds a road map of rows and columns spaced in metres around an origin given in 1/100000
// degree. makeTrackGrid adds nodes and segments in a fixed order, and the index methods of
// TrackGrid recompute that order by arithmetic, so the loops and the formulas must change
// together.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerUnit = 1.1131949; // along a meridian

} // namespace

int TrackGrid::node(int c, int r) const { return r * options.columns + c; }
int TrackGrid::horizontal(int c, int r) const { return r * (options.columns - 1) + c; }
// Column segments follow all row segments: with 4 columns and 3 rows, the first one of column 1 is
// 3 * 3 + 1 * 2 + 0 = 11.
int TrackGrid::vertical(int c, int r) const
{
    return options.rows * (options.columns - 1) + c * (options.rows - 1) + r;
}

TrackGrid makeTrackGrid(const TrackGridOptions &o)
{
    TrackGrid g;
    g.options = o;
    RoadMap &m = g.map;
    m.fileName = "GRIDR1.MAP";
    m.title = "GRID";
    m.places.push_back({});
    // A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees a unit
    // eastwards is half as long.
    double unitX = kMetresPerUnit * std::cos(o.y / 100000.0 * kPi / 180);
    auto at = [&](double east, double north) {
        return m.addNode(o.x + static_cast<int32_t>(std::lround(east / unitX)),
                         o.y + static_cast<int32_t>(std::lround(north / kMetresPerUnit)));
    };
    for (int r = 0; r < o.rows; ++r)
        for (int c = 0; c < o.columns; ++c) at(c * o.spacing, r * o.spacing);
    for (int r = 0; r < o.rows; ++r)
        for (int c = 0; c + 1 < o.columns; ++c)
            m.addSegment(g.node(c, r), g.node(c + 1, r), o.roadClass, "ROW " + std::to_string(r));
    for (int c = 0; c < o.columns; ++c)
        for (int r = 0; r + 1 < o.rows; ++r)
            m.addSegment(g.node(c, r), g.node(c, r + 1), o.roadClass, "COLUMN " + std::to_string(c));
    if (o.parallelRow >= 0 && o.parallelRow < o.rows) {
        g.parallel = static_cast<int>(m.segments.size());
        int previous = -1;
        // Leaves out the first and last column, so a segment needs at least 4 columns.
        for (int c = 1; c + 1 < o.columns; ++c) {
            int n = at(c * o.spacing, o.parallelRow * o.spacing + o.parallelMetres);
            if (previous >= 0) m.addSegment(previous, n, o.roadClass, "PARALLEL ROAD");
            previous = n;
        }
    }
    return g;
}

} // namespace mapgen
