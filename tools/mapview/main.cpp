// The mapview command: draws the map of a card around a position as a PNG, with a copy twice
// the size for people.
#include "mapview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reads the command line into one Options value, has mapview::render fill a Picture from it, then
// saves that picture at single and double size and prints a summary line. Options may come in any
// order, because the required card and output name are checked after the loop, and a repeated
// option overwrites the value before it. Errors in arguments, rendering and saving leave through
// the same fail, so they share the usage text and exit code 64.
const char *kUsage = "usage: mapview CARD [--storage DIR] [--at LON,LAT] [--heading DEG] [--scale M | --zoom N] [--2d]\n"
                     "               [--scheme day|night] [--depth 8|16] [--trail FILE.nmea]\n"
                     "               [--route LON,LAT;LON,LAT[;...]] [--3d [--tilt DEG] [--distance D]\n"
                     "               [--sky clouds|gradient] [--buildings 0|2|4]] --out FILE.png\n"
                     "  CARD      host folder that is the memory card (holds korvex/maps)\n"
                     "  --storage host folder that is the unit's storage (korvex/RDQ71.bm: the car)\n"
                     "  --zoom    a zoom level of the map screen (0 closest): its scale, in 3D its camera\n"
                     "            distance unless --distance is given\n"
                     "  --trail   NMEA file: its fixes are drawn as the snail trail (centred on the last)\n"
                     "  --route   start and destinations: the journey is calculated and drawn\n"
                     "  --3d      the perspective view from behind and above the view centre: tilt from\n"
                     "            straight down (0..65, default 54), camera distance in world units\n"
                     "            (70..20000, default 250), the sky, buildings shaded (2) or textured (4)\n"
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
        // Consumes the next argument, whatever it looks like, by advancing the loop's own index.
        // At the end of the line it returns an empty string, which the checks of the individual
        // options then deal with.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--at") {
            if (!mapview::parseLonLat(value(), &o.lon, &o.lat)) return fail("--at wants LON,LAT in degrees");
            o.at = true;
        } else if (arg == "--heading") {
            // Headings are kept in 256ths of a circle: 90 degrees become 64, and the mask wraps
            // -90 degrees from -64 to 192 and a full 360 to 0.
            o.heading = static_cast<int>(std::lround(std::atof(value().c_str()) * 256 / 360)) & 0xFF;
        } else if (arg == "--scale") {
            long s = std::atol(value().c_str());
            if (s <= 0) return fail("--scale wants metres across the view");
            o.scale = static_cast<uint32_t>(s);
        } else if (arg == "--zoom") {
            std::string v = value();
            char *end = nullptr;
            long z = std::strtol(v.c_str(), &end, 10);
            // The empty test is needed because strtol stops at the terminator of an empty string
            // too, which would pass as level 0. The end test refuses trailing text such as "3x".
            if (v.empty() || *end != 0 || z < 0 || z > 99) return fail("--zoom wants a zoom level from 0");
            o.zoom = static_cast<int>(z);
        } else if (arg == "--depth") {
            o.depth = std::atoi(value().c_str());
        } else if (arg == "--scheme") {
            std::string s = value();
            if (s != "day" && s != "night") return fail("--scheme is day or night");
            o.night = s == "night";
        } else if (arg == "--2d") {
            o.threeD = false;
        } else if (arg == "--3d") {
            o.threeD = true;
        } else if (arg == "--tilt") {
            std::string v = value();
            char *end = nullptr;
            o.tilt = std::strtod(v.c_str(), &end);
            // strtod accepts "inf" and "nan", hence the finite test. The range of the tilt is not
            // checked here.
            if (v.empty() || *end != 0 || !std::isfinite(o.tilt)) return fail("--tilt wants degrees");
        } else if (arg == "--distance") {
            long d = std::atol(value().c_str());
            if (d <= 0) return fail("--distance wants world units");
            // Capped while still a long, so that a huge number cannot wrap when narrowed to 32
            // bits.
            o.distance = static_cast<int32_t>(d > 1000000 ? 1000000 : d);
            // Records that the distance was set explicitly, which a zoom level must not override.
            o.distanceGiven = true;
        } else if (arg == "--sky") {
            std::string v = value();
            if (v != "clouds" && v != "gradient") return fail("--sky is clouds or gradient");
            o.clouds = v == "clouds";
        } else if (arg == "--buildings") {
            std::string v = value();
            if (v != "0" && v != "2" && v != "4") return fail("--buildings is 0, 2 or 4");
            o.buildings = std::atoi(v.c_str());
        } else if (arg == "--route") {
            if (!mapview::parseRoute(value(), &o.route)) return fail("--route wants LON,LAT;LON,LAT[;...] in degrees");
        } else if (arg == "--trail") {
            o.trail = value();
        } else if (arg == "--storage") {
            o.storage = value();
        } else if (arg == "--out") {
            out = value();
        } else if (!arg.empty() && arg[0] != '-' && o.card.empty()) {
            // Only the first argument without a dash becomes the card; a second one falls through
            // to the error below.
            o.card = arg;
        } else {
            return fail("unknown argument " + arg);
        }
    }
    if (o.card.empty() || out.empty()) return fail("a card and --out are needed");
    mapview::Picture picture;
    std::string error;
    if (!mapview::render(o, &picture, &error)) return fail(error);
    // "map.png" gives "map-2x.png", while a name without that ending, or one that is nothing but
    // ".png", just gets "-2x" appended.
    std::string twice =
        out.size() > 4 && out.ends_with(".png") ? out.substr(0, out.size() - 4) + "-2x.png" : out + "-2x";
    // The doubled copy is tried only once the plain one has been written.
    if (!mapview::savePng(picture, out, 1) || !mapview::savePng(picture, twice, 2)) return fail("cannot write " + out);
    if (o.threeD)
        std::printf("%d road maps, centre %.5f,%.5f, 3D tilt %.0f distance %d, %d bits: %s\n", picture.roadMaps,
                    picture.lon / 1e5, picture.lat / 1e5, o.tilt, picture.distance, o.depth, out.c_str());
    else
        std::printf("%d road maps, %d POI maps (%d POIs drawn), centre %.5f,%.5f, scale %u m, %d bits: %s\n",
                    picture.roadMaps, picture.poiMaps, picture.shownPois, picture.lon / 1e5, picture.lat / 1e5, picture.scale,
                    o.depth, out.c_str());
    return 0;
}
