// Frames of the map display over an area map (polygons with holes and building footprints), an
// arc map and a POI map beside a small town, one of which has its sector tables and sector data
// replaced by the input (its first byte chooses which). Each is drawn in 2D at five scales and
// in 3D at three camera distances into a 16-bit map bitmap with guard bands. A fatal stop of
// the engine is a controlled end; a read or write out of bounds, or a pixel in a guard band,
// is not.
#include "engine/display/diinit.h"
#include "engine/display/di3dengi.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dicolour.h"
#include "engine/display/diframe.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/display/display.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/language/la.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enpfile.h"
#include "engine/mapdata/enpifile.h"
#include "fuzzmapunit.h"
#include "guardedmap.h"
#include "mapgen.h"
#include "platform/fwreset.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kX = 1000000, kY = 5000000;
enum Kind { POLY, ARC, POI, KINDS };
const char *const kFolders[KINDS] = {"polys", "arcs", "pois"};
const char *const kFiles[KINDS] = {"FUZZP1.MAP", "FUZZA1.MAP", "FUZZI1.MAP"};
mapgen::MapImage s_base[KINDS];
mapgen::MapImage s_road;
uint32_t s_tablesAt[KINDS];

template <int K> int fileOf(int index, char *buffer)
{
    if (index != 0) return 0;
    std::snprintf(buffer, MAX_PATH, "b:\\korvex\\%s\\%s", kFolders[K], kFiles[K]);
    return 1;
}

std::vector<mapgen::Point> square(int32_t x, int32_t y, int32_t half)
{
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

mapgen::MapImage polyMap()
{
    mapgen::PolyMap m;
    m.version = 9;
    for (int i = 0; i < 4; i++) {
        mapgen::PolySector s;
        s.centre = {kX + (i % 2) * 2048, kY + (i / 2) * 2048};
        s.side = 2048;
        mapgen::Shape water;
        water.polyClass = 2;
        water.shell = square(0, 0, 600);
        water.holes = {square(-200, 0, 100), square(250, 100, 80)};
        s.shapes.push_back(water);
        for (int b = 0; b < 6; b++) {
            mapgen::Shape house;
            house.polyClass = 3;
            house.shell = square(-700 + 250 * b, 800, 40);
            s.shapes.push_back(house);
        }
        m.sectors.push_back(s);
    }
    m.cells[3] = 0x18;
    return mapgen::writePolyMap(m);
}

mapgen::MapImage arcMap()
{
    mapgen::ArcMap model;
    for (int i = 0; i < 4; i++) {
        mapgen::ArcSector s;
        s.centre = {kX + (i % 2) * 2048, kY + (i / 2) * 2048};
        mapgen::Arc a, b;
        a.kind = uint8_t(i);
        a.points = {{-1500, 300}, {0, 200}, {1500, 300}};
        b.kind = 2;
        b.packed = true;
        for (int k = 0; k < 40; k++) b.points.push_back({-1000 + 50 * k, -300 + (k % 3) * 20});
        s.arcs = {a, b};
        model.sectors.push_back(s);
    }
    return mapgen::writeArcMap(model);
}

mapgen::MapImage poiMap()
{
    mapgen::PoiMap m;
    const mapgen::PoiTypeTables &t = mapgen::builtinPoiTypes();
    m.categories = t.categories;
    m.types = t.types;
    m.tags = t.tags;
    m.levelMinRank = {0, 1, 2, 3};
    m.sectorSide = 2048;
    m.superFactor = 2;
    m.places.resize(3);
    m.places[1].names[0] = "ALDER";
    m.places[2].names[0] = "BRAMBLE";
    for (int i = 0; i < 60; ++i) {
        mapgen::Poi p;
        p.x = kX + (i * 733) % 4000;
        p.y = kY + (i * 397) % 4000;
        p.name = i % 3 ? "STAR CAFE" : "ROYAL HOTEL";
        p.type = i % static_cast<int>(m.types.size());
        p.rank = static_cast<uint8_t>(i % 4);
        p.place = 1 + i % 2;
        m.pois.push_back(p);
    }
    m.settlements = {{kX + 1000, kY + 1000, "ALDER", 1, true, 2}, {kX + 3000, kY + 2500, "BRAMBLE", 2, true, -1}};
    mapgen::WrittenPoiMap w = mapgen::writePoiMap(m);
    return mapgen::MapImage{w.file, w.chk};
}

uint32_t tablesOf(const mapgen::MapImage &image, int chunk)
{
    return mapgen::get32(image.chk, 4 + size_t(chunk) * 20) & 0x7FFFFFFF;
}

void setUp()
{
    fuzzmapunit_start("displaylayers");
    for (const char *folder : kFolders)
        std::filesystem::create_directories(fuzzmapunit_folder() / "b" / "korvex" / folder);
    mapgen::RoadMap town = fuzzmapunit_town();
    s_road = mapgen::writeRoadMap(town).image;
    s_base[POLY] = polyMap();
    s_base[ARC] = arcMap();
    s_base[POI] = poiMap();
    s_tablesAt[POLY] = tablesOf(s_base[POLY], FMT_AC_SECTOR_TABLE);
    s_tablesAt[ARC] = tablesOf(s_base[ARC], FMT_AC_SECTOR_TABLE);
    s_tablesAt[POI] = tablesOf(s_base[POI], FMT_IC_SECTOR_TABLE);
}

void drawFrames()
{
    // Every module afresh, the unit's drives kept.
    fwreset_all();
    os_init();
    filename_addKind("road:", fuzzmapunit_roadFile);
    filename_addKind("poly:", fileOf<POLY>);
    filename_addKind("arc:", fileOf<ARC>);
    filename_addKind("poi:", fileOf<POI>);
    eninit_setUpperStart(ENINIT_START_DISPLAY, diinit_init); // the product's main installs it
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    if (!eninit_initMapEngine() || roadfile_loadMaps() != 1) return;
    arcfile_loadMaps();
    polyfile_loadMaps();
    poifile_loadMaps();
    dipoi_install(dineighbours_get());
    static GuardedMap guarded;
    GraphBitmap &map = *guardedmap_begin(&guarded);
    display_setCentre(kX + 1000, kY + 1000);
    di3Dengi_set3DMode(0);
    for (uint32_t scale : {300u, 2000u, 9000u, 60000u, 600000u}) {
        display_setScale(scale);
        display_redraw(&map);
    }
    di3Dengi_set3DMode(1);
    dibuilding_setRenderMode(2);
    for (int32_t distance : {150, 700, 4000}) {
        di3Dengi_setCameraDistance(distance);
        display_redraw(&map);
    }
    di3Dengi_set3DMode(0);
    guardedmap_check(guarded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (setUp(), true);
    (void)ready;
    if (size == 0) return 0;
    const int kind = data[0] % KINDS;
    mapgen::MapImage image = s_base[kind];
    for (size_t i = 1; i < size && s_tablesAt[kind] + i - 1 < image.file.size(); ++i)
        image.file[s_tablesAt[kind] + i - 1] = data[i];
    fuzzmapunit_save(s_road);
    for (int k = 0; k < KINDS; k++)
        mapgen::saveMap((fuzzmapunit_folder() / "b" / "korvex" / kFolders[k]).string(), kFiles[k],
                        k == kind ? image : s_base[k]);
    try {
        drawFrames();
    } catch (const HostStop &) {
        // A fatal stop of the engine: controlled, not a fault.
    }
    return 0;
}
