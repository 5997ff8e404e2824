// mapgen: writes map cards.
//   mapgen demo <korvex folder> [mypoi folder]  the demo card (about 50 000 segments); its
//                                              user POIs go to "MY POI.MAP" in the mypoi folder
//   mapgen stress <korvex folder> [maps] [segments per map]
//   mapgen places <korvex folder>              a small card whose POI maps lack the user type,
//                                              so that a search's places narrow what it finds
//   mapgen userpois <mypoi folder> <type> <list file>   a user POI file "<type>.MAP"
// All take "--icons FILE" first: the POI icon file copied beside every POI map.
#include "mapgen.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

int userPois(int argc, char **argv, const std::string &icons)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mapgen userpois <mypoi folder> <type> <list file>\n");
        return 2;
    }
    try {
        std::ifstream in(argv[4], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[4]);
        std::stringstream text;
        text << in.rdbuf();
        mapgen::PoiMap map = mapgen::userPoiMap(argv[3], text.str());
        mapgen::saveUserPoiMap(argv[2], map, icons);
        std::printf("mapgen: %zu user POIs written to %s/%s\n", map.pois.size(), argv[2], map.fileName.c_str());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mapgen: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string icons;
    if (argc > 2 && std::string(argv[1]) == "--icons") {
        icons = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapgen [--icons FILE] demo|stress|places <folder> [maps] [segments per map]\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "userpois") return userPois(argc, argv, icons);
    mapgen::CardOptions options;
    options.poiIcons = icons;
    if (mode == "demo") {
        options.countries = 3;
        options.segmentsPerMap = 16000;
        // The user POIs go to the unit's mypoi folder, so that a chosen country or area narrows
        // the card's POIs.
        options.userTypeInPoiMaps = false;
        if (argc > 3) options.userPoiFolder = argv[3];
    } else if (mode == "stress") {
        options.countries = 0;
        options.maps = argc > 3 ? std::atoi(argv[3]) : 150;
        options.segmentsPerMap = argc > 4 ? std::atoi(argv[4]) : 6000;
        options.poisPerMap = 2000;
    } else if (mode == "places") {
        options.countries = 2;
        options.segmentsPerMap = 300;
        options.poisPerMap = 400;
        options.userTypeInPoiMaps = false;
    } else {
        std::fprintf(stderr, "mapgen: unknown mode %s\n", mode.c_str());
        return 2;
    }
    std::string error;
    long segments = mapgen::writeCard(argv[2], options, &error);
    if (segments < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("mapgen: %ld segments written to %s\n", segments, argv[2]);
    return 0;
}
