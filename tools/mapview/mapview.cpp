// The map view on the simulated unit: the card's road maps offered to the engine, the font
// slots filled as the splash does, one frame drawn at the chosen depth, and the car on top.
#include "mapview.h"

#include "apps/colourscheme.h"
#include "apps/filename.h"
#include "apps/mapformat.h"
#include "engine/display/diinit.h"
#include "engine/display/di3dengi.h"
#include "engine/display/di3dlayr.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicaricon.h"
#include "engine/display/dicolour.h"
#include "engine/display/difonts.h"
#include "engine/display/diframe.h"
#include "engine/display/dijourney.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpifile.h"
#include "engine/display/display.h"
#include "engine/display/diworld.h"
#include "engine/display/direct.h"
#include "engine/display/diroad.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "guidef/builtinfonts.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/gpparse.h"
#include "engine/routing/rtapi.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enpfile.h"
#include "engine/mapdata/enrfile.h"
#include "guicore/resource.h"
#include "guidef/bmdef.h"
#include "guidef/resids.h"
#include "platform/fileprov.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mapview {

namespace {

std::vector<std::string> s_roadFiles, s_poiFiles;
std::vector<TrailSample> s_trail;

template <const std::vector<std::string> &files, const char *folder> int mapFileName(int index, char *buffer)
{
    if (index < 0 || index >= static_cast<int>(files.size())) return 0;
    std::snprintf(buffer, MAX_PATH, "b:\\korvex\\%s\\%s", folder, files[size_t(index)].c_str());
    return 1;
}
constexpr char kRoadFolder[] = "maps", kPoiFolder[] = "pois";

// The area maps by kind: every .MAP file of the card's folder of that kind, in name order.
constexpr const char *kAreaFolders[3] = {"topo", "polys", "arcs"};
std::vector<std::string> s_areaFiles[3];

template <int K> int areaFileName(int index, char *buffer)
{
    if (index < 0 || index >= static_cast<int>(s_areaFiles[K].size())) return 0;
    std::snprintf(buffer, MAX_PATH, "b:\\korvex\\%s\\%s", kAreaFolders[K], s_areaFiles[K][size_t(index)].c_str());
    return 1;
}

void findAreaMaps(const std::string &card)
{
    for (int k = 0; k < 3; k++) {
        s_areaFiles[k].clear();
        std::error_code ec;
        for (const auto &e :
             std::filesystem::directory_iterator(std::filesystem::path(card) / "korvex" / kAreaFolders[k], ec)) {
            std::string upper = e.path().filename().string();
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            if (upper.ends_with(".MAP")) s_areaFiles[k].push_back(e.path().filename().string());
        }
        std::sort(s_areaFiles[k].begin(), s_areaFiles[k].end());
    }
}

// Maps of a kind are the files whose fifth name character is its letter; detailed maps before
// basemaps.
void findMaps(const std::string &card, const char *folder, char letter, std::vector<std::string> *files)
{
    files->clear();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::path(card) / "korvex" / folder, ec)) {
        std::string name = e.path().filename().string();
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        if (upper.size() > 6 && upper[4] == letter && upper.ends_with(".MAP")) files->push_back(name);
    }
    std::sort(files->begin(), files->end(), [](const std::string &a, const std::string &b) {
        bool baseA = std::toupper(a[5]) == 'B', baseB = std::toupper(b[5]) == 'B';
        return baseA != baseB ? baseB : a < b;
    });
}

// The map fonts of the splash screen: size and weight per slot.
void fillFontSlots()
{
    graph_setFontTable(fonts_builtinTable());
    static const struct {
        int size, bold;
    } kFonts[] = {{10, 1}, {11, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 1}, {10, 1}, {10, 1}};
    for (int slot = 0; slot < 8; slot++)
        difonts_setFont(slot, graph_findFont("Tahoma", uint32_t(kFonts[slot].size), uint8_t(kFonts[slot].bold), 0));
}

uint8_t s_decompress[153600], s_storage[153600], s_cache[262144];

void drawCar()
{
    const GraphBitmap *car = bmdef_find("thecar");
    if (car == nullptr) return;
    int32_t x, y;
    display_getScreenCentre(&x, &y);
    // The map turns with the heading, so the car always points up.
    graph_drawBitmapRotated(car, car->width / 2, car->height / 2, x, y, 0, 0);
}

} // namespace

int Picture::pixel(int x, int row) const
{
    size_t i = size_t(row) * size_t(width) + size_t(x);
    return depth == 16 ? pixels[i] : reinterpret_cast<const uint8_t *>(pixels.data())[i];
}

bool readTrail(const std::string &path, std::vector<std::pair<int32_t, int32_t>> *positions)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty() || line[0] == '#' || !gpparse_parseSentence(line.c_str()) || !gpparse_isFixValid()) continue;
        std::pair<int32_t, int32_t> p = {gpparse_getLongitude(), gpparse_getLatitude()};
        if (positions->empty() || positions->back() != p) positions->push_back(p);
    }
    return true;
}

bool parseRoute(const std::string &text, std::vector<std::pair<int32_t, int32_t>> *stops)
{
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find(';', from);
        std::pair<int32_t, int32_t> p;
        if (!parseLonLat(text.substr(from, end == std::string::npos ? std::string::npos : end - from), &p.first,
                         &p.second))
            return false;
        stops->push_back(p);
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return stops->size() >= 2;
}

bool parseLonLat(const std::string &text, int32_t *lon, int32_t *lat)
{
    double a, b;
    char tail;
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &a, &b, &tail) != 2) return false;
    if (a < -180 || a > 180 || b < -90 || b > 90) return false;
    *lon = static_cast<int32_t>(std::lround(a * 100000));
    *lat = static_cast<int32_t>(std::lround(b * 100000));
    return true;
}

namespace {
bool draw(const Options &o, Picture *out, std::string *error);

NamedLocation stop(const std::pair<int32_t, int32_t> &p)
{
    NamedLocation n{};
    n.x = p.first;
    n.y = p.second;
    n.houseNumber = RTLOCATION_NONE;
    return n;
}

// The journey through the stops, calculated to its end: 255, or below 0 when it failed.
int calculateRoute(const std::vector<std::pair<int32_t, int32_t>> &stops)
{
    static const uint8_t kOptions[RTROUTE_OPTION_BYTES] = {0, 128, 0, 0, 255, 0, 1, 1, 255};
    rtv3api_setOptions(kOptions);
    for (size_t i = 1; i < stops.size(); i++) {
        NamedLocation n = stop(stops[i]);
        if (!rtv3api_appendDestination(&n)) return -100 - int(i); // a destination on no road
    }
    NamedLocation start = stop(stops[0]);
    if (int refused = rtv3api_calculateRoute(&start); refused != 0) return refused < 0 ? refused : -1;
    for (int r;;)
        if ((r = rtv3api_stepCalculation(1000)) < 0 || r == 255) return r;
}
} // namespace

bool render(const Options &o, Picture *out, std::string *error)
{
    try {
        return draw(o, out, error);
    } catch (const HostStop &stop) {
        std::string log = host_debugOutput();
        *error = "the unit stopped (" + stop.text + "): " + log.substr(log.size() > 600 ? log.size() - 600 : 0);
        return false;
    }
}

namespace {
bool draw(const Options &o, Picture *out, std::string *error)
{
    if (o.depth != 8 && o.depth != 16) return *error = "depth must be 8 or 16", false;
    host_reset();
    host_setDrive('b', o.card);
    if (!o.storage.empty()) host_setDrive('a', o.storage);
    os_init();
    findMaps(o.card, kRoadFolder, 'R', &s_roadFiles);
    findMaps(o.card, kPoiFolder, 'I', &s_poiFiles);
    if (s_roadFiles.empty()) return *error = "no road map in " + o.card + "/korvex/maps", false;
    std::vector<std::pair<int32_t, int32_t>> trail;
    if (!o.trail.empty() && !readTrail(o.trail, &trail)) return *error = "cannot read " + o.trail, false;
    filename_addKind("road:", mapFileName<s_roadFiles, kRoadFolder>);
    filename_addKind("poi:", mapFileName<s_poiFiles, kPoiFolder>);
    findAreaMaps(o.card);
    filename_addKind("topo:", areaFileName<0>);
    filename_addKind("poly:", areaFileName<1>);
    filename_addKind("arc:", areaFileName<2>);
    filename_init();
    graph_setDecompressBuffer(s_decompress, sizeof s_decompress);
    graph_setBitmapStorageBuffer(s_storage, sizeof s_storage);
    graph_setCacheBuffer(s_cache, sizeof s_cache);
    if (!o.storage.empty()) {
        resource_setTable(guidef_resourceTable());
        resource_loadBitmaps();
    }

    // The surface whose depth the frame takes, before the colours are made for it.
    GraphContext screen{};
    static uint16_t screenPixels[320 * 240];
    screen.pixels = screenPixels;
    screen.width = 320;
    screen.height = 240;
    screen.depth = uint32_t(o.depth);
    screen.clip = {0, -239, 319, 0};
    graph_buildPalette565();
    graph_setContext(&screen);
    eninit_setUpperStart(ENINIT_START_DISPLAY, diinit_init); // the product's main installs it
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    if (!eninit_initMapEngine()) return *error = "the map engine did not start", false;
    out->roadMaps = roadfile_loadMaps();
    if (out->roadMaps <= 0) return *error = "no road map loaded", false;
    arcfile_loadMaps();
    polyfile_loadMaps();
    dineighbours_get()->findBitmap = [](const char *name) { return bmdef_find(name); };
    out->poiMaps = poifile_loadMaps(); // no POI maps is no error: the layer stays empty
    dipoi_install(dineighbours_get());
    dijourney_init(); // its flags are found by name now
    // The trail's samples are the file's fixes, not matched to the roads.
    s_trail.clear();
    for (const auto &p : trail) s_trail.push_back({{p.first, p.second}, {0, 0}, 1, 0, 0, 0, 0});
    dineighbours_get()->getTrailSample = [](int i, TrailSample *out) {
        if (i < 0 || i >= static_cast<int>(s_trail.size())) return 0;
        *out = s_trail[size_t(i)];
        return 1;
    };
    fillFontSlots();
    // As the map screen does: the storage's default scheme, or the built-in day or night colours.
    colourscheme_load("a:\\MapCols\\default.col", o.night ? 1 : 0);

    int32_t lon = o.lon, lat = o.lat;
    if (!o.route.empty()) {
        out->routeStatus = calculateRoute(o.route);
        if (out->routeStatus != 255)
            return *error = "the route could not be calculated (status " + std::to_string(out->routeStatus) + ")",
                   false;
    }
    if (!o.at && !trail.empty()) {
        lon = trail.back().first, lat = trail.back().second;
    } else if (!o.at) {
        // The road maps' extent: a world area map would centre the view on the globe.
        Rect all;
        direct_setEmpty(&all);
        for (int i = 0; i < englobal_getRoadMapCount(); i++) {
            Rect b;
            if (diroadmap_getBounds(englobal_getRoadMaps()[i], &b)) direct_union(&all, &b);
        }
        WorldPoint c;
        direct_centre(&all, &c);
        lon = c.x, lat = c.y;
    }
    uint32_t scale = o.scale;
    int32_t distance = o.distance;
    if (o.zoom >= 0) {
        if (o.zoom >= map_getZoomLevelCount())
            return *error = "--zoom goes from 0 to " + std::to_string(map_getZoomLevelCount() - 1), false;
        scale = map_getZoomScale(o.zoom);
        // The map screen's 3D view: the camera distance of the level it shows in 3D.
        if (!o.distanceGiven) distance = map_getZoomCameraDistance(map_zoomLevelIn3D(o.zoom));
    }
    out->scale = scale;
    out->distance = distance;
    di3Dengi_set3DMode(o.threeD ? 1 : 0);
    display_setCentre(lon, lat);
    display_setScale(scale);
    // The viewport turns the world by its rotation: the heading's own angle brings it up.
    display_setRotation(o.heading & 0xFF);
    if (o.threeD) {
        di3Dengi_setTiltAngle(o.tilt);
        di3Dengi_setCameraDistance(distance);
        di3Dlayr_setHorizonBitmap(o.clouds ? bmdef_find("3d_clouds_16bpp") : nullptr);
        dibuilding_setRenderMode(o.buildings);
        dicaricon_setBitmap(bmdef_find("thecar"));
        dicaricon_setPosition(lon, lat, static_cast<uint8_t>(o.heading));
    }

    out->depth = o.depth;
    out->lon = lon;
    out->lat = lat;
    out->pixels.assign(size_t(out->width * out->height), 0);
    GraphBitmap map{};
    map.width = uint16_t(out->width);
    map.height = uint16_t(out->height);
    map.depth = uint8_t(o.depth);
    map.data = out->pixels.data();
    display_redraw(&map);
    out->shownPois = diworld_getShownPoiCount();

    GraphContext saved, onMap = screen;
    graph_getContext(&saved);
    onMap.pixels = out->pixels.data();
    graph_setContext(&onMap);
    if (!o.threeD) drawCar(); // the 3D frame draws the car itself, upright over its shadow
    graph_setContext(&saved);
    return true;
}
} // namespace

bool savePng(const Picture &p, const std::string &path, int factor)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(p.width * factor);
    image.height = uint32_t(p.height * factor);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(size_t(image.width) * image.height * 3);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(p.pixels.data());
    for (int row = 0; row < p.height; row++)
        for (int x = 0; x < p.width; x++) {
            uint8_t c[3];
            // host_pixelRgb reads a full screen buffer: the picture is one.
            host_pixelRgb(bytes, p.depth, x, row, c);
            for (int dy = 0; dy < factor; dy++)
                for (int dx = 0; dx < factor; dx++)
                    std::copy(c, c + 3,
                              &rgb[((size_t(row) * factor + dy) * image.width + size_t(x) * factor + dx) * 3]);
        }
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace mapview
