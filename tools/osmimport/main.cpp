// osmimport: writes the Monaco road maps from an OpenStreetMap extract into a card's korvex
// folder; --report lists every object left out or repaired.
#include "osmimport.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    std::string in, dir, reportPath, icons;
    // Bare arguments fill the input path first, then the folder. A third one empties the input
    // again and ends the loop, so the usage check below catches it. An option given last without
    // its value counts as a bare argument too.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--report" && i + 1 < argc) reportPath = argv[++i];
        else if (a == "--icons" && i + 1 < argc) icons = argv[++i];
        else if (in.empty()) in = a;
        else if (dir.empty()) dir = a;
        else in.clear(), i = argc;
    }
    if (in.empty() || dir.empty()) {
        std::fprintf(stderr, "usage: osmimport IN.pbf KORVEX_DIR [--report FILE] [--icons POI_ICON_FILE]\n");
        return 2;
    }
    osmimport::Import import;
    std::string error;
    // The short circuit keeps anything from being written after a failed import, and whichever
    // step fails has its reason printed from the same string.
    if (!osmimport::importOsm(in, import, &error) || !osmimport::writeImport(import, dir, &error, icons)) {
        std::fprintf(stderr, "osmimport: %s\n", error.c_str());
        return 1;
    }
    // By now the card is written, so a failure here exits with 1 but leaves the card's files in
    // place.
    if (!reportPath.empty()) {
        std::ofstream out(reportPath, std::ios::binary | std::ios::trunc);
        out << osmimport::formatReport(import.report);
        if (!out) {
            std::fprintf(stderr, "osmimport: cannot write %s\n", reportPath.c_str());
            return 1;
        }
    }
    std::printf("osmimport: %zu segments, %zu manoeuvres, %zu house numbers, %zu POIs, %zu settlements, %zu report lines "
                "into %s; traffic keeps %s\n",
                import.roads.segments.size(), import.roads.manoeuvres.size(), import.addresses.size(),
                import.pois.pois.size(), import.pois.settlements.size(), import.report.size(), dir.c_str(),
                import.drivingSide.c_str());
    return 0;
}
