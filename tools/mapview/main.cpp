// The mapview command: draws the map of a card around a position as a PNG, with a copy twice
// the size for people.
#include "mapview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *kUsage = "usage: mapview CARD [--storage DIR] [--at LON,LAT] [--heading DEG] [--scale M] [--2d]\n"
                     "               [--scheme day|night] [--depth 8|16] [--trail FILE.nmea]\n"
                     "               [--route LON,LAT;LON,LAT[;...]] --out FILE.png\n"
                     "  CARD      host folder that is the memory card (holds korvex/maps)\n"
                     "  --storage host folder that is the unit's storage (korvex/RDQ71.bm: the car)\n"
                     "  --trail   NMEA file: its fixes are drawn as the snail trail (centred on the last)\n"
                     "  --route   start and destinations: the journey is calculated and drawn\n"
                     "Also writes FILE-2x.png, each pixel doubled.\n";

int fail(const std::string &message)
{
    std::fprintf(stderr, "mapview: %s\n%s", message.c_str(), kUsage);
    return 64;
}

} // namespace

int main(int argc, char **argv)
{
    mapview::Options o;
    std::string out;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--at") {
            if (!mapview::parseLonLat(value(), &o.lon, &o.lat)) return fail("--at wants LON,LAT in degrees");
            o.at = true;
        } else if (arg == "--heading") {
            o.heading = static_cast<int>(std::lround(std::atof(value().c_str()) * 256 / 360)) & 0xFF;
        } else if (arg == "--scale") {
            long s = std::atol(value().c_str());
            if (s <= 0) return fail("--scale wants metres across the view");
            o.scale = static_cast<uint32_t>(s);
        } else if (arg == "--depth") {
            o.depth = std::atoi(value().c_str());
        } else if (arg == "--scheme") {
            std::string s = value();
            if (s != "day" && s != "night") return fail("--scheme is day or night");
            o.night = s == "night";
        } else if (arg == "--2d") {
        } else if (arg == "--3d") {
            return fail("the 3D view is not built yet");
        } else if (arg == "--route") {
            if (!mapview::parseRoute(value(), &o.route)) return fail("--route wants LON,LAT;LON,LAT[;...] in degrees");
        } else if (arg == "--trail") {
            o.trail = value();
        } else if (arg == "--storage") {
            o.storage = value();
        } else if (arg == "--out") {
            out = value();
        } else if (!arg.empty() && arg[0] != '-' && o.card.empty()) {
            o.card = arg;
        } else {
            return fail("unknown argument " + arg);
        }
    }
    if (o.card.empty() || out.empty()) return fail("a card and --out are needed");
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(o, &picture, &error)) return fail(error);
    std::string twice =
        out.size() > 4 && out.ends_with(".png") ? out.substr(0, out.size() - 4) + "-2x.png" : out + "-2x";
    if (!mapview::savePng(picture, out, 1) || !mapview::savePng(picture, twice, 2)) return fail("cannot write " + out);
    std::printf("%d road maps, %d POI maps (%d POIs drawn), centre %.5f,%.5f, scale %u m, %d bits: %s\n",
                picture.roadMaps, picture.poiMaps, picture.shownPois, picture.lon / 1e5, picture.lat / 1e5, o.scale,
                o.depth, out.c_str());
    return 0;
}
