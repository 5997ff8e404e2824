// Boost.Geometry's intersection as the oracle of the 3D clipper's cut, kept apart from the tests:
// its headers are compiled once, in a unit of their own (see ../CMakeLists.txt).
#pragma once

#include <vector>

struct OraclePoint {
    double x, y;
};
using OracleRing = std::vector<OraclePoint>;

// The area of a polygon (outer ring and holes, in any orientation) cut to a quadrilateral
// given by its corners in order.
double clipOracle_intersectionArea(const OracleRing &outer, const std::vector<OracleRing> &holes,
                                   const OraclePoint (&quad)[4]);
