// mapgen: writes map cards.
//   mapgen demo <korvex folder>                 the demo card (about 50 000 segments)
//   mapgen stress <korvex folder> [maps] [segments per map]
// Both take "--icons FILE" first: the POI icon file copied beside every POI map.
#include "mapgen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    std::string icons;
    if (argc > 2 && std::string(argv[1]) == "--icons") {
        icons = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapgen [--icons FILE] demo|stress <folder> [maps] [segments per map]\n");
        return 2;
    }
    std::string mode = argv[1];
    mapgen::CardOptions options;
    options.poiIcons = icons;
    if (mode == "demo") {
        options.countries = 3;
        options.segmentsPerMap = 16000;
    } else if (mode == "stress") {
        options.countries = 0;
        options.maps = argc > 3 ? std::atoi(argv[3]) : 150;
        options.segmentsPerMap = argc > 4 ? std::atoi(argv[4]) : 6000;
        options.poisPerMap = 2000;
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
