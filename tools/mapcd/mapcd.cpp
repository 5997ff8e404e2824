// mapcd: writes a generated map CD into a folder, and optionally the program's world set.
//   mapcd <cd folder> [--program <program folder>] [--label <volume label>] [--scale]
#include "mapcd.h"

#include <cstdio>
#include <cstring>
#include <exception>

// Turns the command line into Options, hands them to writeCD and reports the outcome: exit code 2
// for bad arguments, before anything is written, 1 for a failed write, 0 on success.
int main(int argc, char **argv)
{
    mapcd::Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--program") && i + 1 < argc)
            o.program = argv[++i];
        else if (!std::strcmp(argv[i], "--label") && i + 1 < argc)
            o.label = argv[++i];
        else if (!std::strcmp(argv[i], "--scale"))
            o.scale = true;
        else if (argv[i][0] != '-' && o.cd.empty())
            o.cd = argv[i];
        else {
            // A second folder ends here too, as does --program or --label with no value after it.
            std::fprintf(stderr, "mapcd: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // The label's first five characters name the coverage set: KXEU1_01 gives Shapes/KXEU1.shp.
    if (o.cd.empty() || o.label.size() < 5) {
        std::fprintf(stderr, "usage: mapcd <cd folder> [--program <folder>] [--label <label of 5+ characters>] [--scale]\n");
        return 2;
    }
    std::vector<mapcd::Zone> zones;
    std::string error;
    bool written = false;
    // writeCD returns false for some failures, but its create_directories calls without an error
    // code throw.
    try {
        written = mapcd::writeCD(o, zones, error);
    } catch (const std::exception &e) {
        error = e.what();
    }
    if (!written) {
        std::fprintf(stderr, "mapcd: %s\n", error.c_str());
        return 1;
    }
    std::printf("mapcd: %zu areas written to %s, volume label %s\n", zones.size(), o.cd.c_str(), o.label.c_str());
    return 0;
}
