// route: calculates a journey on a map card with the firmware's routing engine on the
// simulated unit and prints each leg, its search figures and its segments.
#include "oracle.h"
#include "../common/cardunit.h"

#include "apps/mapscan.h"
#include "engine/general/enaccent.h"
#include "engine/general/sdebug.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtcosts.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtroadsegment.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] = "usage: route CARD lat lon lat lon [--via lat lon]... [--options b0,..,b8]\n"
                      "             [--avoid l,b,r,t:type]... [--ban lat,lon:type] [--speed m/s] [--cache-mb n]\n"
                      "             [--reroute-from lat lon] [--trace] [--oracle] [--path FILE] [--slice n] [--guide]\n"
                      "  CARD is the card's root (holding korvex\\maps) or its korvex folder. Positions are degrees\n"
                      "  (with a decimal point) or 1/100000 degree; the first pair is the start, the last the\n"
                      "  destination, --via adds stops between them in order.\n";

// Filled by parse and read-only afterwards. The option bytes hold a working default set, so a run
// without --options still passes a full array to the engine.
struct Args {
    std::string card;
    std::vector<NamedLocation> stops; // start first
    uint8_t options[RTROUTE_OPTION_BYTES] = {0, 128, 0, 0, 255, 0, 1, 1, 255};
    struct Avoid {
        Rect area;
        int type;
    };
    std::vector<Avoid> avoids;
    std::vector<std::pair<NamedLocation, int>> bans;
    // -1 means no speed was given, which differs from 0, a car standing still: g_speed,
    // kGivenSpeed and the exact oracle all test for >= 0.
    int32_t speed = -1;
    int cacheMb = 0;
    bool reroute = false;
    NamedLocation rerouteFrom{};
    bool trace = false, oracle = false, guide = false;
    uint32_t slice = 1000; // iterations per slice; 0 runs the search in one call
    std::string pathFile; // the legs' segment shapes for tools/nmeagen
};

// The decimal point alone decides the unit: "43.7002" becomes 4370020, and "4370020" is taken as
// it stands. A whole degree therefore needs its point, since "43" would mean 43/100000 of a
// degree. Rounding rather than truncating keeps a product that lands just under the whole number
// from losing a unit.
int32_t coordinate(const std::string &text)
{
    if (text.find('.') != std::string::npos) return static_cast<int32_t>(std::llround(std::stod(text) * 100000));
    return static_cast<int32_t>(std::stol(text));
}

// Latitude goes into y and longitude into x, the reverse of the order they are typed in. The other
// fields stay zero, except the house number, which needs its own mark for "none".
NamedLocation location(const std::string &lat, const std::string &lon)
{
    NamedLocation n{};
    n.y = coordinate(lat);
    n.x = coordinate(lon);
    n.houseNumber = RTLOCATION_NONE;
    return n;
}

// Any character of `separators` ends a piece, and empty pieces are kept, so the result holds one
// piece more than there are separators: "1,2,3,4:5" with ",:" gives five. The callers rely on that
// count to refuse a malformed list.
std::vector<std::string> split(const std::string &text, const char *separators)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (std::strchr(separators, c)) out.push_back(cur), cur.clear();
        else cur += c;
    }
    out.push_back(cur);
    return out;
}

// Walks the arguments once. Options may stand before or after the card and the position pairs,
// because only words that match no option and do not begin with "--" count as positional. A
// negative coordinate such as -7.39 has a single dash and so passes as a position. False makes
// main print the usage text.
bool parse(int argc, char **argv, Args &a)
{
    std::vector<std::string> v(argv + 1, argv + argc);
    std::vector<NamedLocation> ends, vias;
    for (size_t i = 0; i < v.size(); ++i) {
        // True when n more words follow the current one. An option short of its values fails its
        // own branch, falls through to the "--" test below and ends the parse, so v is not read
        // past its end.
        auto more = [&](size_t n) { return i + n < v.size(); };
        if (v[i] == "--via" && more(2)) vias.push_back(location(v[i + 1], v[i + 2])), i += 2;
        else if (v[i] == "--options" && more(1)) {
            auto bytes = split(v[++i], ",");
            if (bytes.size() != RTROUTE_OPTION_BYTES) return false;
            for (int k = 0; k < RTROUTE_OPTION_BYTES; ++k)
                a.options[k] = static_cast<uint8_t>(std::stoi(bytes[static_cast<size_t>(k)]));
        } else if (v[i] == "--avoid" && more(1)) {
            auto p = split(v[++i], ",:");
            if (p.size() != 5) return false;
            a.avoids.push_back(
                {{coordinate(p[0]), coordinate(p[1]), coordinate(p[2]), coordinate(p[3])}, std::stoi(p[4])});
        } else if (v[i] == "--ban" && more(1)) {
            auto p = split(v[++i], ",:");
            if (p.size() != 3) return false;
            a.bans.push_back({location(p[0], p[1]), std::stoi(p[2])});
        } else if (v[i] == "--speed" && more(1)) a.speed = std::stoi(v[++i]);
        else if (v[i] == "--cache-mb" && more(1)) a.cacheMb = std::stoi(v[++i]);
        else if (v[i] == "--reroute-from" && more(2))
            a.reroute = true, a.rerouteFrom = location(v[i + 1], v[i + 2]), i += 2;
        else if (v[i] == "--trace") a.trace = true;
        else if (v[i] == "--oracle") a.oracle = true;
        else if (v[i] == "--guide") a.guide = true;
        else if (v[i] == "--path" && more(1)) a.pathFile = v[++i];
        else if (v[i] == "--slice" && more(1)) a.slice = static_cast<uint32_t>(std::stoul(v[++i]));
        else if (v[i].rfind("--", 0) == 0) return false;
        else if (a.card.empty()) a.card = v[i];
        else if (more(1)) ends.push_back(location(v[i], v[i + 1])), ++i;
        else return false;
    }
    // Exactly two positional pairs are required. The stops are put together only now, so a --via
    // lands between start and destination wherever it was typed: one --via gives three stops and
    // so two legs.
    if (a.card.empty() || ends.size() != 2) return false;
    a.stops = {ends[0]};
    a.stops.insert(a.stops.end(), vias.begin(), vias.end());
    a.stops.push_back(ends[1]);
    return true;
}

// 255 is positive too but means finished, so it has its own case; any other positive status is a
// calculation under way. Negative codes not listed read as a plain failure.
const char *meaning(int status)
{
    switch (status) {
    case 255: return "route found";
    case 0: return "not calculated";
    case -1: return "failed: no path built";
    case -3: return "failed: no start node";
    case -4: return "failed: no destination node";
    case -5: return "failed: no route";
    case -6: return "failed: out of search memory";
    default: return status > 0 ? "calculating" : "failed";
    }
}

// Stored road names hold one weight byte per letter, not printable text, so each byte is turned
// back into a character before printing.
std::string plain(const char *stored)
{
    std::string out;
    for (const char *p = stored; *p; ++p) out += static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(*p)));
    return out;
}

// The turn into segment n of the path, from the headings at its entry node.
int turnInto(const RoutePath &path, uint32_t n)
{
    // The first segment has no predecessor and so no turn. For the others both neighbours are
    // fetched at the node they share, so that the two headings are measured at the same junction.
    // Any failed lookup also gives TURN_NONE.
    uint32_t node;
    RoadSegment in, out;
    if (n == 0 || !path_getSegmentEntryNode(&path, n, &node) ||
        !road_getSegmentAtNode(&in, path.segments->items[n - 1], node) ||
        !road_getSegmentAtNode(&out, path.segments->items[n], node))
        return TURN_NONE;
    WorldPoint a, b;
    // Both locks last until the function returns, so the two sectors are held while the headings
    // are read; the segments may lie in different ones.
    RoadSectorLock la(road_findSector(in.address)), lb(road_findSector(out.address));
    if (!rtroadsegment_getHeadingVector(&in, node, &a) || !rtroadsegment_getHeadingVector(&out, node, &b))
        return TURN_NONE;
    return rtturncosts_getTurnType(a, b);
}

// The speed the engine assumes without a lock or a fix (m/s).
constexpr int32_t kDefaultSpeed = 13;

// The engine's search and statistics are fetched without a leg number, so run copies them here as
// each leg ends and printLeg can show them once the whole journey is done.
struct LegFigures {
    uint32_t expanded[2] = {0, 0};
    PathCalcStats stats{};
    double seconds = 0;
};

// "N points x,y .. x,y (reversed), M m": where a leg's partial shape runs and how long it is.
void printShape(const char *what, const SegmentShape &shape)
{
    // Points are printed y first, to match the latitude, longitude order of the command line. An
    // empty shape stops after its count, as it has no first or last point to show.
    std::printf("  %s: %u points", what, shape.count);
    if (shape.count > 0)
        std::printf(" %d,%d .. %d,%d%s, %d m", shape.points[0].y, shape.points[0].x, shape.points[shape.count - 1].y,
                    shape.points[shape.count - 1].x, shape.reversed ? " (reversed)" : "",
                    enguide_getShapeLength(&shape));
    std::printf("\n");
}

void printLeg(uint32_t n, const LegFigures &f, const Args &a)
{
    Journey *j = rtapibase_getJourney();
    const JourneyLeg &leg = j->legs[n];
    const RoutePath &p = leg.path;
    int status = rtv3api_getLegStatus(n);
    uint64_t metres = 0, driven = 0, seconds = 0, junctions = 0;
    uint32_t count = p.segments ? p.segments->count : 0;
    // Only a finished leg has its segments summed and listed; for any other status the totals stay
    // 0 and both loops below are skipped.
    if (status != 255) count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        RoadSegment s;
        if (!road_getSegment(&s, p.segments->items[i])) continue;
        // `metres` takes each segment at full length, while `driven` takes only the part
        // travelled, so the two can differ where a leg starts or ends partway along a segment.
        metres += s.length;
        // The driven part of each segment at its road speed and the junction into it, as the
        // route summary counts them.
        int32_t part = enguide_getSegmentLength(s.address, static_cast<int>(n), static_cast<int>(i));
        driven += static_cast<uint64_t>(part);
        seconds += static_cast<uint64_t>(enguide_getDrivingSeconds(s.address, part));
        junctions += path_getJunctionSeconds(&p, i);
    }
    std::printf("leg %u: status %d (%s)\n", n, status, meaning(status));
    uint64_t total = seconds + junctions;
    std::printf("  cost %u, length %llu m (whole segments), driven %llu m, journey time %llu s (%llu min %llu s; "
                "driving %llu s, junctions %llu s), search nodes %u\n",
                p.cost, static_cast<unsigned long long>(metres), static_cast<unsigned long long>(driven),
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(total / 60),
                static_cast<unsigned long long>(total % 60), static_cast<unsigned long long>(seconds),
                static_cast<unsigned long long>(junctions), p.searchNodesUsed);
    std::printf("  expansions origin %u destination %u, slices %u, thinning %u, level switch %s, reroute join %s%s\n",
                f.expanded[0], f.expanded[1], f.stats.slices, f.stats.thinnings, f.stats.levelSwitch ? "yes" : "no",
                f.stats.rerouteJoin ? "yes" : "no", p.reusedOldPath ? " (old path reused)" : "");
    std::printf("  host time %.1f ms\n", f.seconds * 1000);
    if (status == 255) {
        printShape("start shape", p.startShape);
        printShape("end shape", p.endShape);
    }
    // A leg the engine found no route for is held to the oracles too: they say whether one exists.
    if (a.oracle && (status == 255 || status == RTSTATUS_NO_ROUTE)) {
        // A leg after a stop starts, as the oracles read it, where the car came to that stop.
        RoadLocation from = leg.start;
        // The first leg starts at the car's own position. A later one depends on how the previous
        // leg arrived, so its last segment and the ones before it are handed to the oracle.
        if (n > 0) {
            const RoutePath &before = j->legs[n - 1].path;
            uint32_t cameBy = before.status == 255 && before.segments->count > 0
                                  ? before.segments->items[before.segments->count - 1]
                                  : 0;
            // With four segments in the previous leg, cameBy is items[3] and this list becomes
            // items[2], items[1], items[0].
            std::vector<uint32_t> earlier; // the leg's way in, the latest first
            for (uint32_t i = before.segments->count; cameBy && i > 1; --i) earlier.push_back(before.segments->items[i - 2]);
            from = cameBy ? routeOracle_placeAfter(j->legs[n - 1].end, cameBy, earlier.data(), static_cast<int>(earlier.size()))
                          : j->legs[n - 1].end;
        }
        // UINT64_MAX stands for no route. The ratio is the engine's cost over the oracle's, so
        // 1050 against 1000 prints 1.0500; it is left out when the engine has no cost of its own,
        // and an oracle cost of 0 prints 1 instead of dividing by it.
        auto figure = [&](const char *what, uint64_t value) {
            if (value == UINT64_MAX) std::printf("  %s: no route found\n", what);
            else if (status != 255) std::printf("  %s: %llu\n", what, static_cast<unsigned long long>(value));
            else
                std::printf("  %s: %llu, ratio %.4f\n", what, static_cast<unsigned long long>(value),
                            value ? double(p.cost) / double(value) : 1.0);
        };
        figure("oracle", routeOracle_cheapest(from, leg.end, p.options));
        // The leg from the car weighs the turns near it by the car's speed, as the engine does.
        int32_t speed = n == static_cast<uint32_t>(rtv3api_getCurrentLeg()) ? (a.speed >= 0 ? a.speed : kDefaultSpeed) : 0;
        figure("exact optimum under the engine's costs", routeOracle_exact(from, leg.end, p.options, 4000000, nullptr, speed));
    }
    for (uint32_t i = 0; i < count; ++i) {
        RoadSegment s;
        char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {};
        if (!road_getSegment(&s, p.segments->items[i])) continue;
        road_getSegmentNames(s.address, name, number);
        std::string label = plain(name);
        if (number[0] && !label.empty()) label += ' ';
        label += plain(number);
        // The access bits as the map writer set them: closed to cars is both one-way bits.
        uint32_t oneWay = s.attributes & FMT_SEG_ONEWAY_MASK, noEntry = s.attributes & FMT_SEG_NO_ENTRY_MASK;
        // The test for both bits must come first, since a closed road would otherwise also pass as
        // one-way.
        const char *access = oneWay == FMT_SEG_ONEWAY_MASK ? " closed" : oneWay ? " one-way" : "";
        std::printf("  %4u %08x %-28s class %u form %d %5u m %s%s%s\n", i, s.address, label.c_str(),
                    (s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT, road_getSegmentForm(s.attributes),
                    s.length, rtturncosts_getTypeName(turnInto(p, i)), access, noEntry ? " no-entry" : "");
    }
}

// Runs the calculation to its end, noting each leg's figures as it is stored.
int run(std::vector<LegFigures> &figures, uint32_t slice)
{
    const JourneyCalc *calc = rtapibase_getJourneyCalc();
    int r = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (true) {
        // Read before the step, because the step that completes a leg may already move legIndex
        // on; the figures must go to the leg that was just worked on.
        uint32_t leg = calc->legIndex;
        r = rtv3api_stepCalculation(slice ? slice : UINT32_MAX);
        if (calc->legIndex != leg || !calc->running) {
            auto t1 = std::chrono::steady_clock::now();
            if (leg < figures.size()) {
                figures[leg].expanded[0] = rtapibase_getSearch()->expanded[0];
                figures[leg].expanded[1] = rtapibase_getSearch()->expanded[1];
                figures[leg].stats = *rtpathcalc_getStats();
                figures[leg].seconds = std::chrono::duration<double>(t1 - t0).count();
            }
            // Restarting the clock here makes each leg's time cover its own slices only.
            t0 = t1;
        }
        // Other values mean there is more to do, so the loop steps again until the journey is
        // complete (255) or has failed (negative).
        if (r < 0 || r == 255) return r;
    }
}

// One line per path segment in travel order, "SEGMENT X Y X Y ...", as tools/nmeagen reads it.
void writePath(const std::string &file)
{
    std::FILE *out = std::fopen(file.c_str(), "w");
    if (out == nullptr) return;
    for (uint32_t n = 0; n < static_cast<uint32_t>(rtv3api_getLegCount()); ++n) {
        uint32_t count = 0;
        const uint32_t *segments = rtapibase_getLegSegments(n, &count);
        for (uint32_t i = 0; segments != nullptr && i < count; ++i) {
            WorldPoint points[64];
            // `got` goes in as the room in `points` and comes back as the number of points. It is
            // reset for each segment because the call overwrites it, and the loop below also stops
            // at 64 so that it stays inside the array.
            uint32_t got = 64;
            if (!rtapibase_getLegSegmentShape(n, i, points, &got)) continue;
            std::fprintf(out, "%u", segments[i]);
            // x comes before y here, the reverse of the order printed on the console.
            for (uint32_t k = 0; k < got && k < 64; ++k) std::fprintf(out, " %d %d", points[k].x, points[k].y);
            std::fprintf(out, "\n");
        }
    }
    std::fclose(out);
}

// The guidance list built from the journey, one instruction a line with its UK English text.
void printGuidance()
{
    la_setLanguage(1);
    // A failed rebuild counts as an empty list, so the heading still prints with 0 instructions.
    int count = enguide_rebuild() ? enguide_getInstrCount() : 0;
    std::printf("guidance: %d instructions\n", count);
    for (int n = 0; n < count; ++n) {
        const GuideInstr *in = gdlist_getItem(enguide_getList(), n);
        TurnDetails turn;
        char text[160] = {};
        enguide_getTurnDetails(&turn, n);
        la_buildTurnText(text, &turn);
        std::printf("  %3d leg %d seg %3u style %2d grade %2d dir %2d exit %u %5d m %4d s  %s\n", n,
                    static_cast<int>(in->dest), in->pathIndex, in->turnStyle, in->grade, in->direction, in->exitCounter,
                    in->distance, in->time, text);
    }
}

void printTrace(const char *line) { std::printf("  trace: %s\n", line); }

// Held in a global because the callbacks below are plain function pointers and cannot capture
// anything. The first reports whether a speed was given, the second the speed itself.
int32_t g_speed = -1;
const RtVehicleSource kGivenSpeed = {nullptr, nullptr, [] { return g_speed >= 0 ? 1 : 0; }, [] { return g_speed; },
                                     nullptr, nullptr, nullptr};

} // namespace

int main(int argc, char **argv)
{
    Args a;
    if (!parse(argc, argv, a)) return std::fprintf(stderr, "%s", kUsage), 2;
    CardUnit unit;
    // Megabytes become bytes by the shift: 8 gives 8388608. Without --cache-mb the size passed is
    // 0.
    cardunit_start(&unit, a.card, "route", nullptr, a.cacheMb > 0 ? static_cast<uint32_t>(a.cacheMb) << 20 : 0);
    std::printf("%d road maps loaded from %s\n", unit.loaded, unit.card.string().c_str());
    if (a.trace) sdebug_setSink(printTrace);
    g_speed = a.speed;
    // From here on the engine reads g_speed through the callbacks, so it is set first. Options,
    // avoid areas and bans also go in before the calculation starts, and the reroute further down
    // runs with the same ones.
    rtapibase_setVehicleSource(&kGivenSpeed);
    rtv3api_setOptions(a.options);
    for (const auto &v : a.avoids)
        if (!rtv3api_addBanArea(v.area, static_cast<uint8_t>(v.type))) std::printf("avoid area refused\n");
    for (auto &b : a.bans)
        std::printf("ban at %d,%d: %s\n", b.first.y, b.first.x,
                    rtv3api_banSegmentAt(&b.first, static_cast<uint8_t>(b.second)) ? "banned" : "no segment");
    // stops[0] is the start and goes to rtv3api_calculateRoute instead. A stop that is on no road
    // is reported and the run carries on with the others.
    for (size_t i = 1; i < a.stops.size(); ++i)
        if (!rtv3api_appendDestination(&a.stops[i])) std::printf("destination %zu: not on any road\n", i);
    // This only starts the calculation; the search itself is done by the steps in run.
    int started = rtv3api_calculateRoute(&a.stops[0]);
    if (started != 0) {
        std::printf("calculation refused: %d (%s)\n", started,
                    started == -3 ? "start not on any road" : "nothing to calculate");
        return 1;
    }
    std::vector<LegFigures> figures(RTROUTE_MAX_LEGS);
    int r = run(figures, a.slice);
    std::printf("journey: %d (%s)\n", r, r == 255 ? "every leg calculated" : "a leg failed");
    for (uint32_t n = 0; n < static_cast<uint32_t>(rtv3api_getLegCount()); ++n) printLeg(n, figures[n], a);
    if (!a.pathFile.empty()) writePath(a.pathFile);
    if (a.guide) printGuidance();
    if (a.reroute) {
        std::printf("reroute from %d,%d: %d\n", a.rerouteFrom.y, a.rerouteFrom.x,
                    rtv3api_recalculateRoute(&a.rerouteFrom));
        // Asked for after the recalculation, so it is the leg the car is on now. That leg alone is
        // printed again, and the figures are cleared first so that none from the first run show
        // through.
        uint32_t leg = static_cast<uint32_t>(rtv3api_getCurrentLeg());
        std::fill(figures.begin(), figures.end(), LegFigures{});
        r = run(figures, a.slice);
        std::printf("reroute: %d\n", r);
        printLeg(leg, figures[leg], a);
        if (a.guide) printGuidance();
    }
    // Listed last, so the hit marks are read after the reroute as well, if there was one.
    for (BanArea *b = rtv3api_getFirstBanArea(); b; b = rtv3api_getNextBanArea())
        std::printf("avoid area %d,%d,%d,%d type %d: %s\n", b->area.left, b->area.bottom, b->area.right, b->area.top,
                    b->banType, b->hit ? "hit" : "not touched");
    // With --reroute-from, r is the result of the reroute, so the exit code tells of that and not
    // of the first journey. A usage error exits with 2 instead.
    return r == 255 ? 0 : 1;
}
