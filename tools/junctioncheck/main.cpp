// junctioncheck: journeys across an OpenStreetMap extract calculated by the firmware's engine,
// held against the extract's own turn restrictions and roundabouts: between random nodes, and
// from a node to a place part way along a road (one in four).
#include "pairs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Runs one batch of journeys and prints the findings, then a summary, to standard output. The
// extract is read first; the engine then starts on the card named with --card, or on one imported
// into a temporary directory. Pairs are picked from the extract's model, and both kinds of journey
// end up in one result. The exit status is 0 without findings, 1 with findings or after a failure,
// and 2 for bad usage.
const char kUsage[] = "usage: junctioncheck OSMFILE [--pairs N] [--seed S] [--card DIR]\n"
                      "  OSMFILE  .osm or .osm.pbf; imported into a temporary card unless --card names one\n";

} // namespace

int main(int argc, char **argv)
{
    using namespace junctioncheck;
    if (argc < 2) return std::fprintf(stderr, "%s", kUsage), 2;
    std::string osm = argv[1], card;
    int count = 100;
    unsigned seed = 1;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // The value must follow its option: a trailing "--pairs" fails the test and falls through
        // to the usage text.
        if (a == "--pairs" && i + 1 < argc) count = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--card" && i + 1 < argc) card = argv[++i];
        else return std::fprintf(stderr, "%s", kUsage), 2;
    }
    OsmModel m;
    std::string error;
    if (!osmmodel_read(osm, m, &error)) return std::fprintf(stderr, "junctioncheck: %s\n", error.c_str()), 1;
    std::filesystem::path temp;
    if (card.empty()) {
        // The process id keeps the cards of runs going on side by side apart.
        temp = std::filesystem::temp_directory_path() / ("junctioncheck-card-" + std::to_string(getpid()));
        if (!pairs_importCard(osm, temp.string(), &error))
            return std::fprintf(stderr, "junctioncheck: %s\n", error.c_str()), 1;
        card = temp.string();
    }
    int status = 0;
    if (!unitrun_start(card)) {
        std::fprintf(stderr, "junctioncheck: no road map loads from %s\n", card.c_str());
        status = 1;
    } else {
        int beside = 0;
        std::vector<PlacePair> places = pairs_pickPlaces(m, pairs_placeCount(count), seed);
        // Node pairs fill what the places leave of `count`: with 25 places picked for 100, 75 are
        // asked for.
        PairsResult r = pairs_check(m, pairs_pick(m, count - static_cast<int>(places.size()), seed, &beside));
        pairs_checkPlaces(m, places, r);
        for (const std::string &s : r.found) std::printf("%s\n", s.c_str());
        std::printf("%s%d road nodes beside another road's bridge or tunnel left out\n", pairs_summary(m, count, r).c_str(),
                    beside);
        status = r.found.empty() ? 0 : 1;
        unitrun_stop();
    }
    // `temp` stays empty with --card, so the user's own card is not deleted.
    if (!temp.empty()) std::filesystem::remove_all(temp);
    return status;
}
