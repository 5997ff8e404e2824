// Projects one million points under every projection model of the globe component and the
// same points with PROJ, in the same run, and prints points per second and the ratio.
// Usage: orb_bench [points]

#include "OrbBase.h"
#include "OrbFlatProjections.h"

#include <proj.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class TBenchOrb : public TOrbBase {
public:
    TBenchOrb()
    {
        OrbAcquirePointBuffers();
        FProjection = std::make_unique<TOrbProjection>(this);
    }
    ~TBenchOrb() override
    {
        FProjection.reset();
        OrbReleasePointBuffers();
    }
    int CanvasWidth() const override { return 1920; }
    int CanvasHeight() const override { return 1080; }
    TOrbProjection *Projection() const override { return FProjection.get(); }
    IOrbCanvas *Canvas() const override { return nullptr; }

private:
    std::unique_ptr<TOrbProjection> FProjection;
};

struct TModel {
    const char *Class;
    std::string Proj;
    Extended CentralMeridian, CentralParallel, FirstParallel, SecondParallel;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char **argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string k = " +R=309397209.37064453276";
    const std::vector<TModel> models = {
        {"TSphericalPrj", "+proj=ortho +R=309397230 +lat_0=0 +lon_0=0", 0, 0, 0, 0},
        {"TCartesianPrj", "+proj=eqc" + k, 0, 0, 0, 0},
        {"TMercatorPrj", "+proj=merc" + k, 0, 0, 0, 0},
        {"TTestCartesianPrj", "+proj=eqc" + k, 0, 0, 0, 0},
        {"TAzimuthal2EquidistantPrj", "+proj=aeqd +lat_0=40 +lon_0=10" + k, 10, 40, 0, 0},
        {"TAzimuthalEquidistantPrj", "+proj=aeqd +lat_0=40 +lon_0=10" + k, 10, 40, 0, 0},
        {"TEquidistantPrj", "+proj=aeqd +lat_0=0 +lon_0=20" + k, 20, 0, 0, 0},
        {"TCylEqualAreaPrj", "+proj=cea +lat_ts=0" + k, 0, 0, 0, 0},
        {"TBehrmannCylEqualAreaPrj", "+proj=cea +lat_ts=30" + k, 0, 0, 30, 0},
        {"TPetersPrj", "+proj=cea +lat_ts=45" + k, 0, 0, 45, 0},
        {"TAlbersEqualAreaConicPrj", "+proj=aea +lat_1=45 +lat_2=0" + k, 0, 0, 45, 0},
        {"TBonnePrj", "+proj=bonne +lat_1=90" + k, 0, 0, 90, 0},
        {"TSinusoidalPrj", "+proj=sinu" + k, 0, 0, 0, 0},
    };

    // The same points for both: whole global units, and their radians for PROJ.
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> lon(-971999999, 971999999), lat(-485000000, 485000000);
    std::vector<TOrbPoint> points(static_cast<size_t>(n));
    for (TOrbPoint &p : points)
        p = {lon(random), lat(random), 0};

    std::printf("%-27s %14s %14s %8s\n", "model", "points/s", "PROJ points/s", "ratio");
    PJ_CONTEXT *ctx = proj_context_create();
    for (const TModel &m : models) {
        TBenchOrb globe;
        TOrbProjection &p = *globe.Projection();
        p.SetProjectionClass(QLatin1String(m.Class));
        p.SetFloatProperty(pcXRotation, 0);
        p.SetFloatProperty(pcCentralMeridian, m.CentralMeridian);
        p.SetFloatProperty(pcCentralParallel, m.CentralParallel);
        p.SetFloatProperty(pcFirstParallel, m.FirstParallel);
        p.SetFloatProperty(pcSecondParallel, m.SecondParallel);
        TCustomProjectionModel &model = *p.Model();

        auto start = std::chrono::steady_clock::now();
        long visible = 0;
        for (const TOrbPoint &pt : points)
            visible += model.PointLLToXY(pt, 0);
        const double ours = Seconds(start);

        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            x[size_t(i)] = double(OrbAngleOf(points[size_t(i)].Longitude));
            y[size_t(i)] = double(OrbAngleOf(points[size_t(i)].Latitude));
        }
        PJ *pj = proj_create(ctx, m.Proj.c_str());
        if (!pj) {
            std::fprintf(stderr, "PROJ refused %s\n", m.Proj.c_str());
            return 1;
        }
        start = std::chrono::steady_clock::now();
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), size_t(n), y.data(), sizeof(double), size_t(n),
                           nullptr, 0, 0, nullptr, 0, 0);
        const double theirs = Seconds(start);
        proj_destroy(pj);
        std::printf("%-27s %14.0f %14.0f %8.2f   (%ld of %ld visible)\n", m.Class, n / ours, n / theirs, theirs / ours,
                    visible, n);
    }

    // Whole chains through the spherical model, with and without its Cartesian cache.
    TBenchOrb globe;
    TOrbProjection &p = *globe.Projection();
    TPointStore chain;
    chain.SetCount(int32_t(n));
    for (long i = 0; i < n; ++i)
        chain.SetPoint(int32_t(i), points[size_t(i)]);
    chain.GetCartesianPoints(true); // built once, as the globe's cache option does
    for (int pass = 0; pass < 2; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t kept = p.Model()->ProjectPointStore(chain, 0, true);
        std::printf("TSphericalPrj chain, %s: %.0f points/s (%d kept)\n", pass ? "cached" : "first pass",
                    n / Seconds(start), kept);
    }
    proj_context_destroy(ctx);
    return 0;
}
