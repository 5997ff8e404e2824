/*
 * Computes the area that remains when a polygon with holes is cut to a quadrilateral, copying both
 * into Boost.Geometry shapes and measuring their intersection.
 */
#include "cliporacle.h"

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

double clipOracle_intersectionArea(const OracleRing &outer, const std::vector<OracleRing> &holes,
                                   const OraclePoint (&quad)[4])
{
    BPolygon p;
    for (const OraclePoint &q : outer) bg::append(p.outer(), BPoint(q.x, q.y));
    p.inners().resize(holes.size());
    for (size_t h = 0; h < holes.size(); h++)
        for (const OraclePoint &q : holes[h]) bg::append(p.inners()[h], BPoint(q.x, q.y));
    // Closes the rings and fixes their orientation, which Boost expects; callers may therefore
    // pass open rings in either direction.
    bg::correct(p);
    BPolygon cut;
    for (const OraclePoint &q : quad) bg::append(cut.outer(), BPoint(q.x, q.y));
    bg::correct(cut);
    // Cutting a concave polygon can leave several pieces, hence the multi-polygon; with no overlap
    // it stays empty and the area is 0.
    BMulti expected;
    bg::intersection(p, cut, expected);
    return bg::area(expected);
}
