// The import in order (places, roads, house numbers, restrictions, major network, basemap, areas,
// arcs) and the card it writes: the road, area and arc maps, the attribution and the map list.
#include "importpriv.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace osmimport {

// Runs the import stages over one extract and writes the finished card to disk. importData fills
// an Import in memory through a Context that the stages share, and importOsm reads the extract
// before calling it. writeImport then saves the map files, rewrites the map list to name them and
// ends with the text file that marks the card complete. Order matters in both halves: stages build
// on what earlier ones left in the output, and the list is written only after the maps it names.
const char *const kAttribution = "Map data \xA9 OpenStreetMap contributors, ODbL 1.0";
const char *const kCardDescription = "Monaco - Map data \xA9 OpenStreetMap contributors, ODbL 1.0";

namespace {

constexpr const char *kSection = "MONA", *kAreaSection = "MONAA", *kPoiSection = "MONAI";

// The map list with the Monaco entries first and every other entry as it was.
std::string mapList(const std::string &old, const std::string &files, const std::string &areaFiles,
                    const std::string &poiFile)
{
    std::string out = std::string("[") + kSection + "]\nDescription=" + kCardDescription + "\nEnabled=1\nMaps=" + files + "\n\n";
    // areaFiles already ends each line with a newline, so one more makes the blank line that the
    // other sections need two for.
    if (!areaFiles.empty())
        out += std::string("[") + kAreaSection + "]\nDescription=" + kCardDescription + "\nEnabled=1\n" + areaFiles + "\n";
    if (!poiFile.empty())
        out += std::string("[") + kPoiSection + "]\nDescription=" + kCardDescription + "\nEnabled=1\nPois=" + poiFile + "\n\n";
    std::istringstream in(old);
    bool skipping = false;
    for (std::string line; std::getline(in, line);) {
        // The closing bracket is part of the match, since [MONA would also match [MONAA] and
        // [MONAI]. Only the start of the line is compared, so a carriage return at its end does no
        // harm. Blank lines after a dropped section go with it, so repeated imports do not
        // lengthen the list.
        if (!line.empty() && line[0] == '[')
            skipping = line.rfind(std::string("[") + kSection + "]", 0) == 0 || line.rfind(std::string("[") + kAreaSection + "]", 0) == 0 ||
                       line.rfind(std::string("[") + kPoiSection + "]", 0) == 0;
        if (!skipping) out += line + "\n";
    }
    return out;
}

// Line ends are spelled out as CR LF because the file is written in binary mode.
const char kOsmText[] =
    "Monaco map card (MONAR1, MONARB, MONAP1, MONAA1, MONAI1)\r\n"
    "Map data \xA9 OpenStreetMap contributors, ODbL 1.0\r\n"
    "https://www.openstreetmap.org/copyright\r\n"
    "This card is a database derived from OpenStreetMap data and is offered under the\r\n"
    "Open Database License 1.0 (https://opendatacommons.org/licenses/odbl/1-0/).\r\n";

} // namespace

CardName Context::name(char kind, int64_t id, const std::string &utf8)
{
    CardName n = convertName(utf8);
    // A changed name is still used; one name can cause both reports.
    if (n.repaired) report(kind, id, "name", "'" + utf8 + "' written as " + n.plain);
    if (n.cut) report(kind, id, "name", "'" + utf8 + "' cut to 71 bytes");
    return n;
}

void importData(const OsmData &data, Import &out)
{
    // Clears whatever an earlier import left, so it must come before the settings below.
    out = Import{};
    out.roads.fileName = "MONAR1.MAP";
    out.roads.title = "MONACO (OSM)";
    out.roads.indexWords = true;
    // The context refers to data and out rather than copying them; the area lists and place
    // entries start empty.
    Context c{data, out, {}, {}, {}, {}, {}};
    importPlaces(c);
    // Must precede the driving side and house numbers, which read the nodes and segments of
    // out.roads.
    importRoads(c);
    importDrivingSide(c);
    importHouseNumbers(c);
    importRestrictions(c);
    importRings(c);
    buildMajorNetwork(c);
    buildBasemap(c);
    importAreas(c);
    importArcs(c);
    importPois(c);
}

bool importOsm(const std::string &pbf, Import &out, std::string *error)
{
    OsmData data;
    // When reading fails, `out` keeps its former content.
    if (!readOsm(pbf, data, error)) return false;
    importData(data, out);
    return true;
}

bool writeImport(Import &import, const std::string &korvexDir, std::string *error, const std::string &poiIcons)
{
    namespace fs = std::filesystem;
    try {
        // Checked before any folder or file is made, so an extract without roads leaves the disk
        // as it was.
        if (import.roads.nodes.empty()) throw std::runtime_error("the extract holds no roads");
        fs::path maps = fs::path(korvexDir) / "maps";
        fs::create_directories(maps);
        std::string files;
        // The roads go first, so their file also leads the Maps= entry.
        for (mapgen::RoadMap *m : {&import.roads, &import.basemap}) {
            if (m->nodes.empty()) continue; // an extract without major roads has no basemap
            mapgen::WrittenRoadMap w = mapgen::writeRoadMap(*m);
            if (!mapgen::saveMap(maps.string(), m->fileName, w.image)) throw std::runtime_error("cannot write " + m->fileName);
            files += (files.empty() ? "" : ",") + m->fileName;
        }
        std::string areaFiles;
        // Makes the folder only when there is a map for it, and adds the list line only once the
        // save has succeeded.
        auto saveArea = [&](const char *folder, const char *name, const char *key, const mapgen::MapImage &image) {
            fs::create_directories(fs::path(korvexDir) / folder);
            if (!mapgen::saveMap((fs::path(korvexDir) / folder).string(), name, image))
                throw std::runtime_error(std::string("cannot write ") + name);
            areaFiles += std::string(key) + "=" + name + "\n";
        };
        if (!import.areas.sectors.empty()) saveArea("polys", "MONAP1.MAP", "Polys", mapgen::writePolyMap(import.areas));
        if (!import.arcs.sectors.empty()) saveArea("arcs", "MONAA1.MAP", "Arcs", mapgen::writeArcMap(import.arcs));
        std::string poiFile;
        if (!import.pois.pois.empty() || !import.pois.settlements.empty()) {
            fs::path pois = fs::path(korvexDir) / "pois";
            fs::create_directories(pois);
            mapgen::WrittenPoiMap w = mapgen::writePoiMap(import.pois);
            if (!mapgen::saveMap(pois.string(), import.pois.fileName, mapgen::MapImage{w.file, w.chk}))
                throw std::runtime_error("cannot write " + import.pois.fileName);
            // Without overwrite_existing, copy_file would fail on a second import into the same
            // folder.
            if (!poiIcons.empty())
                fs::copy_file(poiIcons, pois / mapgen::poiIconFileName(import.pois.fileName), fs::copy_options::overwrite_existing);
            poiFile = import.pois.fileName;
        }
        fs::path list = fs::path(korvexDir) / "curmaps.ini";
        std::string old;
        // The old list is read whole and closed before the stream below truncates the same file.
        if (fs::exists(list)) {
            std::ifstream in(list, std::ios::binary);
            old.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(list, std::ios::binary | std::ios::trunc) << mapList(old, files, areaFiles, poiFile);
        // Written last: the build takes it as the sign that the card is complete.
        std::ofstream text(maps / "OSM.TXT", std::ios::binary | std::ios::trunc);
        text << kOsmText;
        if (!text) throw std::runtime_error("cannot write OSM.TXT");
    } catch (const std::exception &e) {
        // Failures in the block above arrive here as exceptions, those of std::filesystem
        // included. Files already written stay in place, and `error` may be null.
        if (error) *error = e.what();
        return false;
    }
    return true;
}

} // namespace osmimport
