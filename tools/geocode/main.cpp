// geocode: loads the road maps of a card on the simulated unit and answers typed address
// queries with the geocoder, printing each result's type, name, outside mark, address and place.
#include "../common/cardunit.h"
#include "apps/mapscan.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"
#include "poicommands.h"
#include "textcode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed on standard output with status 0 for --help, and on standard error with status 2 when
// the card, an option or a command is wrong.
const char kUsage[] =
    "usage: geocode --card DIR [context options] [command]\n"
    "  DIR is the card's root (holding korvex\\curmaps.ini and korvex\\maps).\n"
    "context: --country N --region N --postal N --city N --place N --level0 N\n"
    "         --at LON,LAT --side METRES (an area instead of all maps) --exact\n"
    "         --max N (results, default 10) --count --range-limit --prefer N (put result N of the\n"
    "         previous query first)\n"
    "commands: countries|states|regions|postcodes|places|roads|roadnames KEY\n"
    "          crossings ROAD KEY | numbers ROAD KEY\n"
    "          nearest LON,LAT [--heading H] | describe LON,LAT\n"
    "          pois [--category N] [--type NAME] KEY | settlements KEY\n"
    "          nearby [--category N] [--type NAME] KEY (POIs within --side of --at)\n"
    "          types [--category N] KEY | categories KEY | details LON,LAT NAME\n"
    "Without a command, one query per line on standard input (the same words).\n"
    "Positions are in 1/100000 degree.\n";

// main() fills one of these from the options ahead of the command. query() gets a copy, so options
// typed on one line end with that line and the next starts again from main()'s set.
struct Options {
    GeoSearchContext context{};
    int max = 10;
    bool count = false;
    bool rangeLimit = false;
    int prefer = -1;
};

// The rows of the last query that got as far as listing its results; --prefer N indexes them.
// Count queries, nearest, describe and the POI commands return earlier and leave it as it was.
std::vector<GeoResult> s_previous;

const char *typeName(uint8_t type)
{
    switch (type) {
    case RESULT_ROAD: return "road";
    case RESULT_ROAD_NAME: return "roadname";
    case RESULT_ADDRESS: return "address";
    case RESULT_COUNTRY: return "country";
    case RESULT_REGION: return "region";
    case RESULT_POSTAL_CODE: return "postcode";
    default: return "place";
    }
}

void printResult(int i, const GeoResult &r)
{
    char text[512];
    enfrmgeo_formatResult(text, sizeof text, &r);
    std::string address = plain(text);
    // plain() keeps line breaks, so they are replaced here to hold each result to one output line.
    for (char &c : address)
        if (c == '\n') c = '|';
    std::printf("%2d %-8s %s%s  [%s]", i, typeName(r.type), plain(r.name).c_str(), r.outsideContext ? " (outside)" : "", address.c_str());
    NamedLocation at{};
    int located = 0;
    // Types from RESULT_POSTAL_CODE upwards are located as places, so this depends on the order of
    // the type values. A type that matches no branch is printed without a position.
    if (r.type == RESULT_ROAD) located = engeo_getRoadLocation(&at, &r);
    else if (r.type == RESULT_ADDRESS) located = engeo_getHouseNumberPosition(&at, &r);
    else if (r.type >= RESULT_POSTAL_CODE) located = engeo_getPlaceLocation(&at, &r);
    if (located) std::printf("  at %d,%d", at.x, at.y);
    std::printf("\n");
}

bool parsePoint(const std::string &text, WorldPoint *p)
{
    // Both numbers are needed, longitude first; text after the second is ignored, so "12,34abc"
    // gives 12,34.
    return std::sscanf(text.c_str(), "%d,%d", &p->x, &p->y) == 2;
}

// The field must hold GEO_NAME_SIZE bytes. A longer name is cut to GEO_NAME_SIZE - 1 bytes and
// still terminated.
void setName(char *field, const std::string &value) { std::snprintf(field, GEO_NAME_SIZE, "%s", coded(value).c_str()); }

// Reads context options from words[i...]; returns false on an unknown option.
bool option(Options &o, const std::vector<std::string> &w, size_t &i)
{
    // Moves i onto the option's value, so that the caller's own increment then steps past it. With
    // no word left it gives an empty string, which atoi reads as 0.
    auto next = [&]() { return i + 1 < w.size() ? w[++i] : std::string(); };
    const std::string &a = w[i];
    if (a == "--country") setName(o.context.country, next());
    else if (a == "--region") setName(o.context.region, next());
    else if (a == "--postal") setName(o.context.postalCode, next());
    else if (a == "--city") setName(o.context.city, next());
    else if (a == "--place") setName(o.context.place, next());
    else if (a == "--level0") setName(o.context.level0Place, next());
    else if (a == "--exact") o.context.prefixMatch = 0;
    else if (a == "--max") o.max = std::max(0, std::min(200, std::atoi(next().c_str())));
    else if (a == "--count") o.count = true;
    else if (a == "--range-limit") o.rangeLimit = true;
    else if (a == "--prefer") o.prefer = std::atoi(next().c_str());
    else if (a == "--side") o.context.areaSide = std::atoi(next().c_str());
    else if (a == "--at") {
        WorldPoint p{};
        if (!parsePoint(next(), &p)) return false;
        o.context.centreX = p.x;
        o.context.centreY = p.y;
        // A centre switches the search from all maps to an area. The side becomes 5000 only if it
        // is still 0, so --side counts whether it stands before or after --at, while --side
        // without --at leaves noArea as it is.
        o.context.noArea = 0;
        if (o.context.areaSide == 0) o.context.areaSide = 5000;
    } else {
        return false;
    }
    return true;
}

// Finds the road a crossing or number query starts from: the first road of that name.
bool findRoad(GeoResult *road, const std::string &name)
{
    std::string key = coded(name);
    // Only one result is asked for, so the engine's order decides between roads of the same name.
    // query() sets the search context before it calls this.
    return engeo_searchRoads(road, 1, key.c_str()) == 1;
}

using Search = int (*)(GeoResult *, int, const char *);
// Both functions have the same signature, so query() can call either with the same arguments.
struct Command {
    const char *name;
    Search search, count;
};
// roadnames has its search in both places, so --count prints what that search returns under the
// --max limit.
const Command kCommands[] = {
    {"countries", engeo_searchCountries, engeo_countCountries}, {"states", engeo_searchStates, engeo_countStates},
    {"regions", engeo_searchRegions, engeo_countRegions},       {"postcodes", engeo_searchPostalCodes, engeo_countPostalCodes},
    {"places", engeo_searchPlaces, engeo_countPlaces},          {"roads", engeo_searchRoads, engeo_countRoads},
    {"roadnames", engeo_searchRoadNames, engeo_searchRoadNames},
};

// Runs one query in stages: leading options, then the POI commands, then the road and place
// commands. Returns 0 when the query was carried out, even with no match, 1 when a needed road or
// position was not found, and 2 for wrong usage.
int query(std::vector<std::string> w, Options o)
{
    size_t i = 0;
    // In "--max 5 roads main" option() moves i from 0 to 1 to read the 5, the increment makes it
    // 2, and "roads" ends the loop as the command.
    while (i < w.size() && w[i].rfind("--", 0) == 0) {
        if (!option(o, w, i)) {
            std::fprintf(stderr, "geocode: unknown option %s\n%s", w[i].c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    // A line of options alone does nothing, as they were applied to this call's copy.
    if (i >= w.size()) return 0;
    std::string command = w[i++];
    std::string rest;
    for (size_t k = i; k < w.size(); ++k) rest += (rest.empty() ? "" : " ") + w[k];
    // Each command is offered to the POI side first; a negative answer means it is not one of its
    // commands and the search goes on below.
    int poi = poicommands_run(command, std::vector<std::string>(w.begin() + static_cast<long>(i), w.end()), o.context, o.max);
    if (poi >= 0) return poi;
    engeo_setSearchContext(&o.context);
    // Set both ways on each query, so that a --range-limit typed on one line does not carry over
    // to the next.
    engeo_setRangeLimitMode(o.rangeLimit ? 1 : 0);
    if (o.prefer >= 0 && o.prefer < static_cast<int>(s_previous.size())) engeo_setPreferredResult(&s_previous[static_cast<size_t>(o.prefer)]);
    // The extra entry keeps the buffer from being empty when --max is 0.
    std::vector<GeoResult> results(static_cast<size_t>(o.max) + 1);
    // Stays negative until a command matches, which tells an unknown command from a search that
    // found nothing.
    int n = -1;
    for (const Command &c : kCommands)
        if (command == c.name) {
            std::string key = coded(rest);
            n = (o.count ? c.count : c.search)(results.data(), o.max, key.c_str());
            if (o.count) {
                std::printf("%d\n", n);
                return 0;
            }
        }
    if (command == "crossings" || command == "numbers") {
        // ROAD KEY: the road's name is all words but the last (the key may be empty: end with "").
        std::string road = rest, key;
        // "Main Street Elm" gives road "Main Street" and key "Elm". An empty last word leaves a
        // trailing blank in rest, so "Main Street " gives the same road and an empty key. A single
        // word is all road.
        size_t space = rest.rfind(' ');
        if (space != std::string::npos) {
            road = rest.substr(0, space);
            key = rest.substr(space + 1);
        }
        GeoResult r;
        if (!findRoad(&r, road)) {
            std::printf("no road %s\n", road.c_str());
            return 1;
        }
        // House numbers are matched as typed; only names go through the text code.
        std::string k = command == "numbers" ? key : coded(key);
        n = command == "numbers" ? engeo_searchHouseNumbers(results.data(), o.max, &r, k.c_str())
                                 : engeo_searchIntersections(results.data(), o.max, &r, k.c_str());
    }
    if (command == "nearest" || command == "describe") {
        NamedLocation where{};
        WorldPoint p{};
        if (!parsePoint(w.size() > i ? w[i] : "", &p)) {
            std::fprintf(stderr, "geocode: %s needs LON,LAT\n", command.c_str());
            return 2;
        }
        where.x = p.x;
        where.y = p.y;
        where.houseNumber = -1;
        // The heading travels in houseNumber, where -1 stands for none given. It is looked for
        // after the position, because the option loop above stops at the command; a --heading
        // without a value is passed over.
        for (size_t k = i + 1; k + 1 < w.size(); ++k)
            if (w[k] == "--heading") where.houseNumber = static_cast<int16_t>(std::atoi(w[k + 1].c_str()));
        if (command == "nearest") {
            RoadLocation out;
            // The comma drops printf's result, so the status returned is 1.
            if (!engeo_findNearestRoad(&out, &where, 7, 4)) return std::printf("no road within 5000 units\n"), 1;
            char name[72], number[72];
            road_getSegmentNames(out.segment, name, number);
            std::printf("segment 0x%x %s%s%s at %d,%d fraction %u heading %d%s side %d house %d to node %d m level %d\n", out.segment,
                        plain(name).c_str(), number[0] ? " / " : "", plain(number).c_str(), out.x, out.y, out.fraction, out.number,
                        out.numberSet ? " (decided)" : "", out.side, out.houseNumberAt, out.distToDestNode, out.level);
        } else {
            RoadInfo info;
            if (!engeo_describePosition(&info, &where)) return std::printf("no road within 5000 units\n"), 1;
            char text[512];
            enfrmgeo_formatRoadInfo(text, sizeof text, &info);
            std::printf("%sclass %d, %u m, map %s, numbers %s-%s / %s-%s\n", plain(text).c_str(), info.roadClass, info.segmentLength, info.mapName,
                        info.firstNumber0, info.lastNumber0, info.firstNumber1, info.lastNumber1);
        }
        return 0;
    }
    if (n < 0) {
        std::fprintf(stderr, "geocode: unknown command %s\n%s", command.c_str(), kUsage);
        return 2;
    }
    // Cut to the rows really found, so that the size of s_previous is a true bound for --prefer:
    // after three results, 0 to 2 are accepted and 3 is ignored.
    results.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) printResult(k, results[static_cast<size_t>(k)]);
    if (n == 0) std::printf("nothing\n");
    s_previous = results;
    return 0;
}

std::vector<std::string> split(const std::string &line)
{
    std::vector<std::string> w;
    std::istringstream in(line);
    // Words are cut at white space and quotes do not group them. A lone pair of quotes becomes an
    // empty word, as a shell would pass it, which lets crossings and numbers take an empty key.
    for (std::string word; in >> word;) w.push_back(word == "\"\"" ? "" : word);
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string card;
    Options o;
    // Without options the search covers all maps and matches by prefix; --at and --exact turn
    // these off.
    o.context.noArea = 1;
    o.context.prefixMatch = 1;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // --card is taken from anywhere among the arguments; the other words keep their order for
        // the passes below.
        if (args[i] == "--card" && i + 1 < args.size()) card = args[++i];
        else if (args[i] == "--help" || args[i] == "-h") return std::printf("%s", kUsage), 0;
        else rest.push_back(args[i]);
    }
    if (card.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    CardUnit unit;
    cardunit_start(&unit, card, "geocode", nullptr);
    // POI maps are loaded after the unit has started, and only if that did not report a negative
    // count.
    int pois = unit.loaded >= 0 ? poifile_loadMaps() : 0;
    // Goes to standard error, so that standard output holds only answers.
    std::fprintf(stderr, "geocode: %d road maps and %d POI maps loaded from %s\n", unit.loaded, pois,
                 unit.card.string().c_str());
    // Takes the result of a command given as arguments. Queries read from standard input do not
    // change it, so that mode ends with 0.
    int status = 0;
    // Options before the command apply to every typed query too.
    std::vector<std::string> leading;
    size_t i = 0;
    for (; i < rest.size() && rest[i].rfind("--", 0) == 0; ++i) {
        leading.push_back(rest[i]);
        // A value has to go along with its option, or the 5 of "--max 5 roads main" would be taken
        // for the command. The three names tested are the options without a value; a new one of
        // that kind must be added here as well as in option().
        if (i + 1 < rest.size() && rest[i] != "--exact" && rest[i] != "--count" && rest[i] != "--range-limit") leading.push_back(rest[++i]);
    }
    for (size_t k = 0; k < leading.size(); ++k)
        if (!option(o, leading, k)) return std::fprintf(stderr, "geocode: unknown option %s\n%s", leading[k].c_str(), kUsage), 2;
    if (i < rest.size()) {
        status = query(std::vector<std::string>(rest.begin() + static_cast<long>(i), rest.end()), o);
    } else {
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty()) query(split(line), o);
            // Flushed after each line, so that a program writing queries through a pipe gets each
            // answer before it sends the next.
            std::fflush(stdout);
        }
    }
    return status;
}
