// mapview: the map display on the simulated unit without a map screen. It loads the road
// maps of a card, sets the view and draws one frame into a map bitmap of 8 or 16 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapview {

struct Options {
    std::string card;         // host folder that is the card (drive b:, holding korvex/maps)
    std::string storage;      // host folder that is the unit's storage (drive a:, artwork); may be empty
    bool at = false;          // centre given; else the centre of the loaded maps
    int32_t lon = 0, lat = 0; // world units, 1/100000 degree
    int heading = 0;          // 8-bit angle: the map turns so that it points up
    uint32_t scale = 1000;    // metres across the view
    int zoom = -1;            // a zoom level of the map screen: its scale, in 3D its camera distance
    bool distanceGiven = false;
    int depth = 16;
    bool night = false;
    bool threeD = false;                            // the perspective view of the navigation mode
    double tilt = 54;                               // 3D: degrees from looking straight down
    int32_t distance = 250;                         // 3D: camera distance, world units
    bool clouds = false;                            // 3D: the cloud picture along the horizon instead of the gradient
    int buildings = 4;                              // 3D: 0 none, 2 shaded, 4 textured (2 on 8 bits)
    std::string trail;                              // host path of an NMEA file whose positions become the snail trail
    std::vector<std::pair<int32_t, int32_t>> route; // start, then the destinations (world units)
};

struct Picture {
    int width = 320, height = 240, depth = 16;
    std::vector<uint16_t> pixels; // 8-bit pictures use the bytes
    int32_t lon = 0, lat = 0;     // where the view was centred
    uint32_t scale = 0;           // metres across the view, as drawn
    int32_t distance = 0;         // 3D camera distance, as drawn
    int roadMaps = 0;
    int poiMaps = 0;
    int shownPois = 0;               // POIs drawn on the picture
    int routeStatus = 0;             // of the route calculation: 255 done, below 0 failed, 0 none asked
    int pixel(int x, int row) const; // row 0 at the top
};

// Starts the unit and its map engine on the card and draws the view. False with a message
// when the card holds no road map or the options cannot be met.
bool render(const Options &options, Picture *out, std::string *error);
// The picture as PNG, each pixel `factor` times in both directions.
bool savePng(const Picture &picture, const std::string &path, int factor);
// The positions of the valid fixes of an NMEA file, in order; false when it cannot be read.
bool readTrail(const std::string &path, std::vector<std::pair<int32_t, int32_t>> *positions);
// Parses "LON,LAT;LON,LAT;..." (degrees) into the stops of a route.
bool parseRoute(const std::string &text, std::vector<std::pair<int32_t, int32_t>> *stops);
// Parses "LON,LAT" in degrees into world units.
bool parseLonLat(const std::string &text, int32_t *lon, int32_t *lat);

} // namespace mapview
