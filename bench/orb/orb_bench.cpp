// Projects one million points under every projection model of the globe component and the
// same points with PROJ, interleaved block by block over repetitions, and prints points per second (lowest
// and median), the ratio, and a hash of our projected points per model.
// Usage: orb_bench [points] [repetitions] [model class names containing this]

#include "OrbBase.h"
#include "OrbFlatProjections.h"
#include "OrbScreenBuffer.h"
#include "interleave.h"

#include <proj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
    std::printf("M points/s, min - median over %d interleaved repetitions (load %s); ratio = ours / PROJ "
                "(medians, then minima); hash of our points and visibility\n",
                reps, bench_loadAverage().c_str());
    std::printf("%-27s %19s %19s %13s %18s\n", "model", "ours", "PROJ", "ratio", "hash");
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), xr(x), yr(y);
    for (long i = 0; i < n; ++i) {
        xr[size_t(i)] = double(OrbAngleOf(points[size_t(i)].Longitude));
        yr[size_t(i)] = double(OrbAngleOf(points[size_t(i)].Latitude));
    }
    PJ_CONTEXT *ctx = proj_context_create();
    for (const TModel &m : models) {
        if (argc > 3 && !std::strstr(m.Class, argv[3]))
            continue;
        TBenchOrb globe;
        TOrbProjection &p = *globe.Projection();
        p.SetProjectionClass(QLatin1String(m.Class));
        p.SetFloatProperty(pcXRotation, 0);
        p.SetFloatProperty(pcCentralMeridian, m.CentralMeridian);
        p.SetFloatProperty(pcCentralParallel, m.CentralParallel);
        p.SetFloatProperty(pcFirstParallel, m.FirstParallel);
        p.SetFloatProperty(pcSecondParallel, m.SecondParallel);
        TCustomProjectionModel &model = *p.Model();

        // FNV-1a of every point's screen position and visibility: identical when a faster
        // path gives the same results.
        long visible = 0;
        uint64_t hash = 1469598103934665603ull;
        for (const TOrbPoint &pt : points) {
            const bool shown = model.PointLLToXY(pt, 0);
            visible += shown;
            const QPoint q = ScreenPointAt(0);
            for (int64_t v : {int64_t(shown), int64_t(q.x()), int64_t(q.y())})
                hash = (hash ^ uint64_t(v)) * 1099511628211ull;
        }

        PJ *pj = proj_create(ctx, m.Proj.c_str());
        if (!pj) {
            std::fprintf(stderr, "PROJ refused %s\n", m.Proj.c_str());
            return 1;
        }
        // The two sides take turns block by block (64 Ki points), so that a change of the
        // machine's load falls on both alike; each repetition sums its blocks per side.
        long sink = 0;
        std::vector<BenchSide> sides = {{"ours", nullptr}, {"PROJ", nullptr}};
        auto runOurs = [&](long from, long to) {
            for (long i = from; i < to; ++i)
                sink += model.PointLLToXY(points[size_t(i)], 0);
        };
        auto runProj = [&](long from, long to) {
            // PROJ transforms in place: a fresh copy of the radians each time (a plain copy,
            // about 2% of PROJ's time).
            std::copy(xr.begin() + from, xr.begin() + to, x.begin() + from);
            std::copy(yr.begin() + from, yr.begin() + to, y.begin() + from);
            proj_trans_generic(pj, PJ_FWD, x.data() + from, sizeof(double), size_t(to - from), y.data() + from,
                               sizeof(double), size_t(to - from), nullptr, 0, 0, nullptr, 0, 0);
        };
        constexpr long kBlock = 65536;
        runOurs(0, n);
        runProj(0, n); // warm caches and tables once
        for (int r = 0; r < reps; ++r) {
            double t[2] = {0, 0};
            for (long from = 0, b = 0; from < n; from += kBlock, ++b) {
                const long to = std::min(n, from + kBlock);
                for (int k = 0; k < 2; ++k) {
                    const int side = (b + r + k) % 2; // alternate which side goes first
                    const auto start = std::chrono::steady_clock::now();
                    if (side == 0)
                        runOurs(from, to);
                    else
                        runProj(from, to);
                    t[side] += Seconds(start);
                }
            }
            sides[0].seconds.push_back(t[0]);
            sides[1].seconds.push_back(t[1]);
        }
        proj_destroy(pj);
        const BenchRate ours = bench_rate(sides[0], double(n)), theirs = bench_rate(sides[1], double(n));
        std::printf("%-27s %8.2f - %8.2f %8.2f - %8.2f %6.2f %6.2f  %016llx (%ld of %ld visible)\n", m.Class,
                    ours.low / 1e6, ours.median / 1e6, theirs.low / 1e6, theirs.median / 1e6,
                    ours.median / theirs.median, ours.low / theirs.low, static_cast<unsigned long long>(hash),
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
