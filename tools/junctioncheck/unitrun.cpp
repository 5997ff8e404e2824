// The unit on the card, its journey and its drive.
#include "unitrun.h"

#include "../common/cardunit.h"
#include "../guidedump/guidedrive.h"
#include "../guidedump/guidetrack.h"

#include "apps/map.h"
#include "apps/preferences.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/enjourney.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/routing/rtapi.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace junctioncheck {

namespace {

// UK English phrase numbers that say an arrival, and the "in" of a preparation. "Then you will
// arrive" after the turn just before a stop announces it, as a preparation does: the arrival
// itself is still to be said where the car gets there.
constexpr int kArrival = 63, kWaypointNear = 78, kDestinationNear = 79, kIn = 67;

std::unique_ptr<CardUnit> s_unit;
uint32_t s_clock; // the unit's milliseconds, a second drive goes on from the first
std::vector<int> s_reachedLegs;

// A voice whose sample k is a run of byte k, so the phrase numbers of an utterance read back.
std::string phraseVoice()
{
    std::vector<std::string> waves;
    for (int k = 0; k < SPEECH_MAX_WAVES; ++k) waves.emplace_back(3, static_cast<char>(k));
    std::string file = voiceFile(5, waves, "Check");
    file[2] = static_cast<char>(LA_UK_ENGLISH);
    return file;
}

bool saysArrival(const std::vector<int> &ids)
{
    if (ids.empty()) return false;
    for (int id : ids)
        if (id == kIn) return false;
    return ids.front() == kArrival || ids.front() == kWaypointNear || ids.front() == kDestinationNear;
}

struct Recorder {
    Trip &trip;
    size_t said;
    size_t reached = 0;
    void fix() { fixAt(ensim_getTravelled(), {ensim_getX(), ensim_getY()}); }
    void fixAt(double travelled, Pos at)
    {
        DriveEvent e{-1, travelled, at};
        for (; said < host_utterances().size(); ++said) {
            e.leg = enguide_getLastPrompt()->leg;
            trip.said.emplace_back(e, host_utterances()[said].ids);
            if (saysArrival(host_utterances()[said].ids)) trip.arrivals.push_back(e);
        }
        e.leg = -1;
        for (; reached < s_reachedLegs.size(); ++reached) {
            e.leg = s_reachedLegs[reached];
            trip.reached.push_back(e);
        }
    }
};

} // namespace

bool unitrun_start(const std::string &card, uint32_t cacheBytes)
{
    s_unit = std::make_unique<CardUnit>();
    cardunit_start(
        s_unit.get(), card, "junctioncheck",
        [] {
            eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
            eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
            eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
        },
        cacheBytes);
    if (s_unit->loaded <= 0) return false;
    // The preferences a unit starts with (its new drive a: holds no config.ini), which its route
    // options come from: unloaded, each read 0, the motorway byte among them.
    prefs_load();
    std::ofstream(s_unit->internal / "voice.dat", std::ios::binary) << phraseVoice();
    disound_setVoiceFile("a:\\voice.dat");
    if (disound_loadVoiceFile() != 1) return false;
    la_setLanguage(LA_UK_ENGLISH);
    gpparse_reset();
    s_clock = 0;
    s_reachedLegs.clear();
    enguide_setLegReachedCallback([](int leg) { s_reachedLegs.push_back(leg); });
    return true;
}

void unitrun_stop() { s_unit.reset(); }

NamedLocation unitrun_place(const Pos &p, int heading)
{
    NamedLocation l = guidedrive_place(p.y, p.x);
    if (heading >= 0) l.houseNumber = static_cast<int16_t>(heading);
    return l;
}

Trip unitrun_plan(const NamedLocation &from, const std::vector<NamedLocation> &stops)
{
    Trip trip;
    rtv3api_clearRoute();
    // As the unit does: its own options for the place it starts from (all zero forbade U-turns
    // across a median everywhere, which the unit allows outside the region its options name).
    uint8_t options[RTROUTE_OPTION_BYTES] = {};
    map_routeOptionBytes(options, from.x, from.y);
    rtv3api_setOptions(options);
    for (const NamedLocation &stop : stops)
        if (rtv3api_appendDestination(&stop) != 1) {
            trip.error = "a stop was refused";
            return trip;
        }
    NamedLocation start = from;
    int r = rtv3api_calculateRoute(&start);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    if (r != 255) {
        trip.error = "no journey (status " + std::to_string(r) + ")";
        return trip;
    }
    for (uint32_t n = 0; n < static_cast<uint32_t>(rtv3api_getLegCount()); ++n) {
        std::vector<Pos> shape;
        uint32_t count = 0;
        const uint32_t *segments = rtapibase_getLegSegments(n, &count);
        for (uint32_t i = 0; segments != nullptr && i < count; ++i) {
            WorldPoint points[64];
            uint32_t got = 64;
            if (!rtapibase_getLegSegmentShape(n, i, points, &got)) continue;
            for (uint32_t k = 0; k < got; ++k) shape.push_back({points[k].x, points[k].y});
        }
        trip.shapes.push_back(shape);
    }
    trip.told.resize(trip.shapes.size());
    if (enguide_rebuild() != 1) {
        trip.error = "no guidance list";
        return trip;
    }
    for (int n = 0; n < enguide_getInstrCount(); ++n) {
        const GuideInstr *in = gdlist_getItem(enguide_getList(), n);
        if (in->turnStyle != GD_STYLE_ENTER_ROUNDABOUT && in->turnStyle != GD_STYLE_ROUNDABOUT_JUNCTION) continue;
        TurnDetails t;
        enguide_getTurnDetailsNoName(&t, n);
        Told told;
        told.exit = t.exitCounter + 1;
        told.turn = in->turnStyle == GD_STYLE_ROUNDABOUT_JUNCTION;
        told.direction = in->direction;
        if (in->dest >= 0 && static_cast<size_t>(in->dest) < trip.told.size())
            trip.told[static_cast<size_t>(in->dest)].push_back(told);
    }
    trip.ok = true;
    return trip;
}

void unitrun_drive(Trip &trip, int mps, bool arrive, const NamedLocation *standFirst)
{
    Recorder rec{trip, host_utterances().size()};
    s_reachedLegs.clear();
    trip.driven = true;
    if (standFirst)
        s_clock = guidedrive_stand(standFirst->x, standFirst->y, standFirst->houseNumber, 2, s_clock, [&] { rec.fix(); });
    s_clock = guidedrive_arrive(mps, arrive, s_clock, [&] { rec.fix(); });
}

void unitrun_track(Trip &trip, int mps, int standSeconds)
{
    Recorder rec{trip, host_utterances().size()};
    s_reachedLegs.clear();
    trip.driven = true;
    std::vector<nmeagen::Piece> path;
    std::vector<double> startMetres; // of each piece along the drive
    double metres = 0;
    std::vector<nmeagen::Interval> stands;
    for (size_t leg = 0; leg < trip.shapes.size(); ++leg) {
        const std::vector<Pos> &shape = trip.shapes[leg];
        nmeagen::Piece piece;
        piece.segment = static_cast<int64_t>(leg);
        for (const Pos &p : shape) piece.points.push_back({double(p.x), double(p.y)});
        startMetres.push_back(metres);
        for (size_t k = 1; k < shape.size(); ++k) metres += walk_metres(shape[k - 1], shape[k]);
        path.push_back(piece);
        if (leg + 1 < trip.shapes.size() && standSeconds > 0)
            stands.push_back({static_cast<int>(metres / mps) + static_cast<int>(stands.size()) * standSeconds,
                              standSeconds});
    }
    nmeagen::Options o;
    o.mps = mps;
    o.stops = stands;
    o.maxSeconds = 4 * 3600;
    o.startTime = static_cast<int32_t>((s_clock + 1000) % 86400000u);
    const nmeagen::Track track = nmeagen::generate(path, o);
    std::vector<const nmeagen::Fix *> fixes;
    for (const nmeagen::Fix &f : track.fixes)
        if (f.emitted) fixes.push_back(&f);
    size_t n = 0;
    gpparse_setSource(GPS_SOURCE_RECEIVER);
    guidetrack_feed(track.nmea, [&](int) {
        if (n >= fixes.size()) return;
        const nmeagen::Fix &f = *fixes[n++];
        s_clock += 1000;
        host_setMs(s_clock);
        double along = f.piece >= 0 ? startMetres[static_cast<size_t>(f.piece)] + f.along : 0;
        rec.fixAt(along, {static_cast<int32_t>(std::lround(f.truth.x)), static_cast<int32_t>(std::lround(f.truth.y))});
    });
}

NamedLocation unitrun_standing()
{
    NamedLocation here{};
    maplock_getCurrentLocation(&here);
    return here;
}

} // namespace junctioncheck
