// The generated map CD: its zones and what is written for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapcd {

// One area of the catalogue. Areas on the CD carry a road map per zone; the others exist
// only in the catalogue and the coverage set.
struct Zone {
    int id = 0;             // the number after "area"
    std::string code;       // four characters; every data file of the zone starts with it
    std::string nameUK, nameDEU;
    double west = 0, south = 0, east = 0, north = 0; // degrees, from the road map's extent
    bool onCD = true;
    bool outer = false;     // MapType OUTER
    int outerArea = -1;     // OuterWorldArea
    bool pictures = true;   // its selected and unselected pictures exist
    std::vector<std::string> files[6]; // per category: Arcs, Maps, Polys, POIs, Sounds, Topo
};

extern const char *const kCategories[6];

struct Options {
    std::string cd;         // the folder that stands for the CD root
    std::string program;    // optional: a program folder that gets ShapeFiles/world.*
    std::string label = "KXEU1_01";
    bool scale = false;     // the SCALE catalogue instead of LCCP
    int townSide = 24;      // streets per side of each zone's road map
};

// Writes the whole CD; false with a message on failure.
bool writeCD(const Options &options, std::vector<Zone> &zones, std::string &error);

} // namespace mapcd
