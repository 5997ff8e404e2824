#pragma once
// Independent references for the tests: PROJ for the projections and GeodSolve of
// GeographicLib for great-circle distances and bearings.

#include <string>
#include <vector>

struct pj_ctx;
struct PJconsts;

class ProjOracle {
public:
    // definition: a PROJ string on the unit sphere, e.g. "+proj=merc +R=1".
    explicit ProjOracle(const std::string &definition);
    ~ProjOracle();
    ProjOracle(const ProjOracle &) = delete;
    ProjOracle &operator=(const ProjOracle &) = delete;
    bool Valid() const { return FPj != nullptr; }
    // Radians in, unit-sphere coordinates out; false where PROJ reports an error.
    bool Forward(double lonRad, double latRad, double &x, double &y) const;

private:
    pj_ctx *FCtx;
    PJconsts *FPj;
};

struct GeodInverse {
    double Lat1, Lon1, Lat2, Lon2; // degrees
    double Azimuth1 = 0, Distance = 0;
};
// Solves every case with one run of GeodSolve on the sphere of the given radius; throws
// std::runtime_error when the program is missing or fails.
void SolveGeodesics(std::vector<GeodInverse> &cases, double radius);

struct GeodDirect {
    double Lat1, Lon1, Azimuth1, Distance; // degrees, and the distance on the sphere
    double Lat2 = 0, Lon2 = 0;
};
// The direct problem for every case in one run of GeodSolve, as SolveGeodesics.
void SolveDirectGeodesics(std::vector<GeodDirect> &cases, double radius);
