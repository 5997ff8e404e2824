// guidedump: calculates a route on a card headless, prints its guidance list, then drives it
// (the simulation or a recorded NMEA track) and prints per fix the lock, the route position
// and the next instruction.
#include "../common/cardunit.h"
#include "guidedrive.h"
#include "guidetrack.h"
#include "engine/general/enaccent.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/ensim.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/disound.h"
#include "engine/language/la.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtpath.h"
#include "nmeagen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Arguments become one list of stops, which main hands to routing in travel order; the calculated
// journey is then driven fix by fix. Both kinds of drive end in printFix, which prints the matched
// position and passes guidance's result on to guide. The leg and speed callbacks only queue text
// in s_events, and guide prints and empties that queue after the prompts. s_heard marks how much
// of the utterance log is already printed, so a phrase shows up under one fix only. Options,
// callbacks and destinations are set before the calculation, and the guidance list is rebuilt
// before it is printed or driven.
const char kUsage[] =
    "usage: guidedump CARD --from lat lon --to lat lon [--via lat lon]... [--options b0,..,b8] [--xml]\n"
    "                 [--language 0..8] [--units km|miles-feet|miles-yards] [--voice FILE]\n"
    "                 (--simulate m/s | --nmea FILE | --track seed,sigma)\n"
    "Positions in degrees (with a decimal point) or in 1/100000 degree.\n";

struct Args {
    std::string card, nmea;
    std::vector<NamedLocation> stops; // from, vias, to
    uint8_t options[RTROUTE_OPTION_BYTES] = {};
    bool xml = false, haveOptions = false;
    // Below 0 means no simulation was asked for; 0 counts as a given speed.
    int simulate = -1;
    bool track = false;
    int language = 1;
    std::string units = "km", voice;
    unsigned seed = 1;
    double sigma = 0;
};

int32_t coordinate(const char *text)
{
    // The cast cuts toward zero, so half a unit is added away from zero first to round to the
    // nearest: -0.000016 becomes -1.6, then -2.1, then -2. Without a point the number is taken as
    // 1/100000 degree already, so 45 is not 45 degrees.
    return std::strchr(text, '.') ? static_cast<int32_t>(std::atof(text) * 100000.0 + (text[0] == '-' ? -0.5 : 0.5))
                                  : std::atoi(text);
}

NamedLocation place(const char *lat, const char *lon)
{
    NamedLocation l{};
    l.y = coordinate(lat);
    l.x = coordinate(lon);
    l.houseNumber = RTLOCATION_NONE;
    return l;
}

// Fails on an unknown option, a missing value or a missing end of the route; main then prints the
// usage and exits with 2. The card must come first, the options in any order.
bool parse(int argc, char **argv, Args &a)
{
    if (argc < 2) return false;
    a.card = argv[1];
    NamedLocation from{}, to{};
    bool haveFrom = false, haveTo = false;
    std::vector<NamedLocation> vias;
    for (int i = 2; i < argc; ++i) {
        std::string o = argv[i];
        // True when two more arguments follow. A place option with fewer falls through to the last
        // else and the whole command line is refused.
        bool two = i + 2 < argc;
        if (o == "--from" && two) from = place(argv[i + 1], argv[i + 2]), haveFrom = true, i += 2;
        else if (o == "--to" && two) to = place(argv[i + 1], argv[i + 2]), haveTo = true, i += 2;
        else if (o == "--via" && two) vias.push_back(place(argv[i + 1], argv[i + 2])), i += 2;
        else if (o == "--xml") a.xml = true;
        else if (o == "--simulate" && i + 1 < argc) a.simulate = std::atoi(argv[++i]);
        else if (o == "--nmea" && i + 1 < argc) a.nmea = argv[++i];
        else if (o == "--language" && i + 1 < argc) a.language = std::atoi(argv[++i]);
        else if (o == "--units" && i + 1 < argc) a.units = argv[++i];
        else if (o == "--voice" && i + 1 < argc) a.voice = argv[++i];
        else if (o == "--track" && i + 1 < argc) a.track = std::sscanf(argv[++i], "%u,%lf", &a.seed, &a.sigma) == 2;
        else if (o == "--options" && i + 1 < argc) {
            int v[RTROUTE_OPTION_BYTES];
            // All nine numbers must be read; a shorter list is refused rather than filled up,
            // since the rest of v would be uninitialised.
            if (std::sscanf(argv[++i], "%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                            &v[7], &v[8]) != RTROUTE_OPTION_BYTES)
                return false;
            // The cast keeps the low eight bits, so 256 is stored as 0.
            for (int k = 0; k < RTROUTE_OPTION_BYTES; ++k) a.options[k] = static_cast<uint8_t>(v[k]);
            a.haveOptions = true;
        } else return false;
    }
    // At least one way to drive is needed. A --track value counts only if both its numbers were
    // read, so "7" without a sigma does not.
    if (!haveFrom || !haveTo || (a.simulate < 0 && a.nmea.empty() && !a.track)) return false;
    // Put together after the loop, so the start is first and the destination last wherever they
    // stood on the command line; the vias keep their order.
    a.stops.push_back(from);
    a.stops.insert(a.stops.end(), vias.begin(), vias.end());
    a.stops.push_back(to);
    return true;
}

std::string plain(const char *stored)
{
    std::string out;
    // The cast to uint8_t keeps bytes from 128 up from turning negative where char is signed.
    for (const char *p = stored; *p; ++p) out += static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(*p)));
    return out;
}

void printList()
{
    int n = enguide_getInstrCount();
    std::printf("guidance list: %d instructions\n", n);
    for (int i = 0; i < n; ++i) {
        const GuideInstr *in = gdlist_getItem(enguide_getList(), i);
        TurnDetails t;
        enguide_getTurnDetails(&t, i);
        std::printf("  %3d style %2d grade %2d dir %2d exit %d dist %6d m time %5d s leg %d road %s\n", i,
                    in->turnStyle, in->grade, in->direction, in->exitCounter, in->distance, in->time, in->dest,
                    plain(t.roadName).c_str());
    }
}

// Stays empty when no words could be read; guide then prints the phrase numbers alone.
std::map<int, std::string> s_words;
size_t s_heard;
std::vector<std::string> s_events;

// The words of the language's phrases from the voice generator's table, when Python finds it.
void loadWords(int language)
{
    // A language without an entry falls back to an empty table, and errors go to /dev/null, so
    // either way no lines come back and the run goes on.
    std::string command = "/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" KX_VOICEGEN_DIR
                          "'); from phrases import VOICES; [print(k, v) for k, v in VOICES.get(" +
                          std::to_string(language) + ", (0, 0, 0, {}))[3].items()]\" 2>/dev/null";
    FILE *in = popen(command.c_str(), "r");
    if (in == nullptr) return;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        char *rest = nullptr;
        // A line "39 turn right" gives 39, with the rest starting at the blank; the line end and
        // that blank are then taken off.
        long n = std::strtol(line, &rest, 10);
        std::string word = rest != nullptr ? rest : "";
        while (!word.empty() && (word.back() == '\n' || word.back() == ' ')) word.pop_back();
        if (!word.empty() && word[0] == ' ') word.erase(0, 1);
        s_words[static_cast<int>(n)] = word;
    }
    pclose(in);
}

const char *stateName(int state)
{
    static const char *const kNames[] = {"none", "far", "early", "prepare", "now", "u-turn", "silent"};
    return state >= 0 && state <= 6 ? kNames[state] : state == -2 ? "reset" : "?";
}

// Guidance's step for the fix, then what it said and the events it raised.
void guide(int result)
{
    const std::vector<HostUtterance> &said = host_utterances();
    for (; s_heard < said.size(); ++s_heard) {
        const GuidePrompt *p = enguide_getLastPrompt();
        std::printf("    prompt %s to go %d m speed %d m/s result %d:", stateName(p->state), p->distanceToGo,
                    maplock_getSpeed(), result);
        for (int id : said[s_heard].ids) {
            auto w = s_words.find(id);
            std::printf(" %d:%s", id, w != s_words.end() ? w->second.c_str() : "");
        }
        std::printf("%s\n", said[s_heard].played ? "" : " (not played)");
    }
    for (const std::string &e : s_events) std::printf("    %s\n", e.c_str());
    s_events.clear();
}

// guidetrack_feed runs guidance before it calls onFix, so the callbacks fire before the fix's line
// is out. Queued, their text lands below it.
void onLeg(int leg) { s_events.push_back("leg " + std::to_string(leg) + " reached"); }
void onSpeed(int kmh, const int *) { s_events.push_back("speed warning " + std::to_string(kmh) + " km/h"); }

void printFix(int result)
{
    int32_t leg = -1;
    int32_t index = maplock_getRoutePathIndex(&leg);
    int next = enguide_getNextInstrIndex();
    // The time of day is in milliseconds: 45296000 prints as 12:34:56. The score is asked for only
    // when there is a candidate, and the distance only when there is a next instruction.
    std::printf(
        "%02d:%02d:%02d fix %9d %9d lock %08x score %5d on route %d path %3d leg %2d next %3d to go %6d m u-turn %d\n",
        gpparse_getTimeOfDay() / 3600000, gpparse_getTimeOfDay() / 60000 % 60, gpparse_getTimeOfDay() / 1000 % 60,
        gpparse_getLatitude(), gpparse_getLongitude(), maplock_getSegment(),
        maplock_getCandidateCount() ? maplock_getCandidateScore(0) : 0, maplock_isOnRoute(), index, leg, next,
        next >= 0 ? enguide_getDistanceToInstr(-1) : -1, enguide_isUTurnDue());
    guide(result);
}

void driveSimulation(int mps)
{
    guidedrive_simulate(mps, [](int result) { printFix(result); });
}

void driveTrack(const std::string &bytes)
{
    guidetrack_feed(bytes, [](int result) { printFix(result); });
}

// A file that cannot be opened gives an empty string, and the drive then ends without a fix.
std::string readFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    Args a;
    if (!parse(argc, argv, a)) return std::fprintf(stderr, "%s", kUsage), 2;
    CardUnit unit;
    cardunit_start(&unit, a.card, "guidedump", [] {
        eninit_setUpperStart(ENINIT_START_SIMULATION, ensim_init);
        eninit_setUpperStart(ENINIT_START_MAPLOCK, maplock_init);
        eninit_setUpperStart(ENINIT_START_GUIDANCE, enguide_init);
    });
    std::printf("%d road maps loaded from %s\n", unit.loaded, unit.card.string().c_str());
    gpparse_reset();
    // Any other text, km included, leaves the units as they were at the start.
    if (a.units == "miles-feet") enguide_useMilesFeet();
    else if (a.units == "miles-yards") enguide_useMilesYards();
    if (a.voice.empty()) {
        static const char *const kFiles[] = {"USFEM",  "UKFEM",  "NLDFEM", "FRAFEM", "DEUFEM",
                                             "ITAFEM", "ESNFEM", "DANFEM", "SWEFEM"};
        // The demo unit's voice, copied onto this run's own drive a:.
        std::string file = std::string(kFiles[a.language >= 0 && a.language < 9 ? a.language : 1]) + ".DAT";
        std::filesystem::create_directories(unit.internal / "korvex" / "sound");
        // With an error code the copy does not throw; a voice that is not there shows up when it
        // is loaded below, and that does not stop the run.
        std::error_code ec;
        std::filesystem::copy_file(std::filesystem::path(KX_DEMO_UNIT_A) / "korvex" / "sound" / file,
                                   unit.internal / "korvex" / "sound" / file, ec);
        a.voice = "a:\\korvex\\sound\\" + file;
    }
    disound_setVoiceFile(a.voice.c_str());
    if (!disound_loadVoiceFile()) std::printf("voice %s: not loaded, prompts are logged unplayed\n", a.voice.c_str());
    la_setLanguage(a.language);
    // Asks for the language in force instead of reusing the argument, so the words match what la
    // holds.
    loadWords(la_getLanguage());
    enguide_setLegReachedCallback(onLeg);
    enguide_setSpeedWarningCallback(onSpeed);
    // Without --options nothing is sent, as a.options would otherwise switch routing to nine
    // zeros.
    if (a.haveOptions) rtv3api_setOptions(a.options);
    // Stop 0 is the start and goes to the calculation itself. A stop that is refused is reported
    // and the rest are still added.
    for (size_t i = 1; i < a.stops.size(); ++i)
        if (!rtv3api_appendDestination(&a.stops[i])) std::printf("destination %zu: not on any road\n", i);
    // Steps until routing returns 255 for a finished route or a negative number for a failure;
    // other values mean there is more to do.
    int r = rtv3api_calculateRoute(&a.stops[0]);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    std::printf("route: %d\n", r);
    if (r != 255) return 1;
    enguide_rebuild();
    printList();
    if (a.xml) {
        // Static, as a buffer of GDLIST_MAX kilobytes is large for the stack.
        static char text[GDLIST_MAX * 1024];
        gdlist_format(enguide_getList(), 1, text, sizeof text);
        std::printf("%s", text); // names already in display characters
    }
    // A simulation wins over a track, and a track over a file. The track is built from the
    // journey's legs, so it needs the finished route; at 14 m/s and one fix a second its fixes lie
    // about 14 m apart before noise.
    if (a.simulate >= 0) driveSimulation(a.simulate);
    else driveTrack(a.track ? guidetrack_alongJourney(a.seed, a.sigma, 14) : readFile(a.nmea));
    return 0;
}
