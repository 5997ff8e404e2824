// The road map writer: the road model becomes sectors on quantised grids, sorted name stores and
// tables, then chunks and bytes; segment lengths follow the quantised shape the reader will see.
// The road map writer: model -> sectors, names and tables -> chunks -> bytes.
#include "mapgen.h"

#include "engine/general/enaccent.h"
#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace mapgen {

std::string toTextCode(const std::string &plain, uint8_t encoding)
{
    // The mapping is byte for byte, so the length never changes. Encodings other than 1 copy the
    // text as it is.
    std::string out = plain;
    if (encoding == 1)
        for (char &c : out) c = static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(c)));
    return out;
}

std::string fromTextCode(const std::string &stored, uint8_t encoding)
{
    std::string out = stored;
    if (encoding == 1)
        for (char &c : out) c = static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(c)));
    return out;
}

std::string shownRoadName(const std::string &stored)
{
    // "#A1" shows as "A1". "Paris$Rue de" shows as "Rue de Paris": the part after the first dollar
    // goes in front with a space. A second dollar at the end drops that space, so "Orme$L'$" shows
    // as "L'Orme".
    if (!stored.empty() && stored[0] == '#') return stored.substr(1);
    size_t dollar = stored.find('$');
    if (dollar == std::string::npos) return stored;
    std::string prefix = stored.substr(dollar + 1), distinctive = stored.substr(0, dollar);
    if (!prefix.empty() && prefix.back() == '$') return prefix.substr(0, prefix.size() - 1) + distinctive;
    return prefix + " " + distinctive;
}

std::vector<std::string> wordEntries(const std::string &stored)
{
    // For "Paris$Rue de" the shown name is "Rue de Paris", with word starts at 0, 4 and 7. The
    // first two give "Rue de Paris" and "de Paris"; "Paris" is left out because the stored name
    // already begins with it.
    std::vector<std::string> out;
    if (stored.empty() || stored[0] == '#') return out;
    std::string shown = shownRoadName(stored);
    // An apostrophe counts as a blank, so the word behind it also starts an entry: "L'Orme" offers
    // "Orme".
    std::replace(shown.begin(), shown.end(), '\'', ' ');
    auto blank = [](char c) { return c == ' ' || c == '-'; };
    for (size_t p = 0; p < shown.size(); ++p) {
        if (blank(shown[p]) || (p > 0 && !blank(shown[p - 1]))) continue;
        // The limit counts characters, not words, so a long tail may be cut in the middle of a
        // word.
        std::string words = shown.substr(p, FMT_WORD_ENTRY_MAX_WORDS);
        if (stored.compare(0, words.size(), words) == 0) continue; // the stored name finds it
        if (std::find(out.begin(), out.end(), words) == out.end()) out.push_back(words);
    }
    return out;
}

int RoadMap::addNode(int32_t x, int32_t y, int level)
{
    // The returned index is the handle that segments, manoeuvres and twins use, so nodes must not
    // be reordered afterwards.
    Node n;
    n.pos = {x, y};
    n.level = level;
    nodes.push_back(n);
    return static_cast<int>(nodes.size()) - 1;
}

int RoadMap::addSegment(int a, int b, int roadClass, const std::string &name,
                        const std::string &number, int place)
{
    // Nothing is checked here; validate() tests the ends, class and place when the map is written.
    // The number goes into name2.
    Segment s;
    s.end1 = a;
    s.end2 = b;
    s.roadClass = roadClass;
    s.name1 = name;
    s.name2 = number;
    s.place = place;
    segments.push_back(s);
    return static_cast<int>(segments.size()) - 1;
}

// Each piece is short, so the ellipsoid's radii of curvature at the piece's mid-latitude give
// its length well within 0.1 %.
double lengthInMetres(const std::vector<Point> &points)
{
    constexpr double a = 6378137.0, e2 = 0.00669437999014; // WGS 84
    // Coordinates are hundred-thousandths of a degree, with y as latitude. A step of 100000 in x
    // along the equator is one degree, about 111319 m.
    constexpr double toRadians = 3.14159265358979323846 / 180.0 / 100000.0;
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        double phi = (static_cast<double>(points[i].y) + points[i - 1].y) / 2 * toRadians;
        // w is 1 - e² sin² φ, the term both radii share: the meridian radius scales north-south
        // steps, and the normal radius times cos φ scales east-west steps. Fewer than two points
        // give 0.
        double w = 1 - e2 * std::sin(phi) * std::sin(phi);
        double meridian = a * (1 - e2) / (w * std::sqrt(w)), normal = a / std::sqrt(w);
        double dy = (static_cast<double>(points[i].y) - points[i - 1].y) * toRadians * meridian;
        double dx = (static_cast<double>(points[i].x) - points[i - 1].x) * toRadians * normal * std::cos(phi);
        total += std::hypot(dx, dy);
    }
    return total;
}

namespace {

[[noreturn]] void fail(const std::string &why) { throw std::runtime_error("mapgen: " + why); }

// Plain division would round towards zero and merge the cells on both sides of the origin: -1 / 10
// is 0, while floorDiv(-1, 10) is -1. The divisor must be positive.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Rounds v / 2^s to the nearest integer (ties away from zero).
int32_t roundShift(int64_t v, int s)
{
    // Without this case the half below would be a shift by -1, which is undefined.
    if (s == 0) return static_cast<int32_t>(v);
    int64_t half = int64_t(1) << (s - 1);
    // Negative values are rounded as positives and negated again, which keeps the rounding
    // symmetric: at s = 1, 5 gives (5 + 1) >> 1 = 3 and -5 gives -3.
    return static_cast<int32_t>(v >= 0 ? (v + half) >> s : -((-v + half) >> s));
}

// A grid cell's square: its south-west corner and side give the centre the records use.
void placeSquare(int32_t &centreX, int32_t &centreY, uint32_t &side, int64_t x, int64_t y, int64_t cellSide)
{
    centreX = static_cast<int32_t>(x + cellSide / 2);
    centreY = static_cast<int32_t>(y + cellSide / 2);
    side = static_cast<uint32_t>(cellSide);
}

uint32_t packPosition(int32_t dx, int32_t dy)
{
    // Each offset is kept as 12-bit two's complement, x in the low half: dx = -1 and dy = 2 give
    // 0x2FFF. Larger values would lose their top bits, which is why quantise() picks the shift
    // first.
    return (static_cast<uint32_t>(dx) & 0xFFF) | (static_cast<uint32_t>(dy) & 0xFFF) << 12;
}

int sizeCode(int64_t v, bool isSigned)
{
    // Codes 1, 2 and 3 stand for one, two and four bytes. Signedness matters: 200 takes one byte
    // unsigned but two signed. Zero is never returned, since callers use it for a value that is
    // left out.
    if (isSigned) {
        if (v >= -128 && v <= 127) return 1;
        if (v >= -32768 && v <= 32767) return 2;
        return 3;
    }
    if (v >= 0 && v <= 255) return 1;
    if (v >= 0 && v <= 65535) return 2;
    return 3;
}

void putSized(std::vector<uint8_t> &b, int code, int64_t v)
{
    // Code 0 writes nothing.
    if (code == 1) put8(b, static_cast<uint32_t>(v));
    else if (code == 2) put16(b, static_cast<uint32_t>(v));
    else if (code == 3) put32(b, static_cast<uint32_t>(v));
}

// One grid cell with nodes in it, and later one sector header and one data chunk. planSectors()
// sets its place, members and grid, planRecords() the record offsets and house stream,
// sectorData() the long and manoeuvre tables, and run() the final chunk offset.
struct SectorPlan {
    int level = 0;
    int64_t cx = 0, cy = 0; // grid cell
    // This counts through the supers of both levels, so it can index that vector directly.
    int superCell = -1;     // index into the level's super sector list
    // The index runs on over both levels, with level 0 first, while position restarts at 0 for
    // each level.
    int index = 0;          // sector index
    int position = 0;       // position in its level table
    int32_t centreX = 0, centreY = 0;
    uint32_t side = 0;
    int shift = 0;
    std::vector<int> nodes;
    std::vector<int> segments; // record order
    std::vector<uint32_t> nodeOffset;    // per entry of nodes, from node base
    std::vector<uint32_t> segmentOffset; // per entry of segments, from segment base
    uint32_t nodeBytes = 0, segmentBytes = 0;
    // Running ends, in bytes from the segment base, of the records of network groups 0, 1 and 2.
    uint16_t groupEnd[3] = {0, 0, 0};
    std::vector<uint8_t> houseStream;
    std::vector<uint8_t> manoeuvreTable;
    std::vector<uint32_t> manoeuvreOffset; // per model manoeuvre in this sector (by node)
    std::vector<int> longNodes, longSegments; // model indexes, written as file offsets
    uint32_t dataSize = 0;
    // File offset of the sector's data; it stays 0 while sizes are being worked out.
    uint32_t chunkOffset = 0;
};

// A square of superFactor by superFactor grid cells. It gathers the place slots and name entries
// that its sectors' segment records refer to by number.
struct SuperPlan {
    int level = 0;
    int64_t sx = 0, sy = 0;
    int index = 0;
    int position = 0;
    int32_t centreX = 0, centreY = 0;
    uint32_t side = 0;
    int shift = 0;
    // Half-open range of positions in the level's own table. To index the sectors vector, level 1
    // must add levelSectors[0].
    int firstSector = 0, endSector = 0;
    std::vector<int> slots;                       // place entries, ascending
    std::vector<std::pair<int, int>> nameEntries; // (road-name index, slot), sorted
    uint32_t chunkOffset = 0;
    uint32_t headerOffset = 0;
};

std::vector<std::string> sortedUnique(std::set<std::string> &names, bool emptyFirst)
{
    if (emptyFirst) names.insert("");
    return std::vector<std::string>(names.begin(), names.end()); // byte order; "" sorts first
}

// The string must be in the store already and in its coded form; for a missing one this returns
// the place where it would be inserted.
int indexOf(const std::vector<std::string> &store, const std::string &s)
{
    auto it = std::lower_bound(store.begin(), store.end(), s);
    return static_cast<int>(it - store.begin());
}

// Splits a store over `chunkCount` text/offset chunk pairs (texts are laid out later).
std::vector<uint32_t> spreadCounts(size_t n, int chunkCount)
{
    // Chunks are filled evenly from the front and the tail may stay empty: 45 names over 20 chunks
    // gives 3 each in the first 15 and 0 in the rest. An empty store gives zeros throughout.
    std::vector<uint32_t> counts(chunkCount, 0);
    size_t per = (n + chunkCount - 1) / chunkCount;
    if (per == 0) return counts;
    for (int i = 0; i < chunkCount && n > 0; ++i) {
        counts[i] = static_cast<uint32_t>(std::min(per, n));
        n -= counts[i];
    }
    return counts;
}

// Holds the whole state of one write. The stages run once, in the order set by run(), and each
// relies on what earlier ones left in these members. Sizes are settled first, then offsets follow
// from them, and then the same builders run again with the real offsets.
class RoadWriter {
public:
    explicit RoadWriter(RoadMap &m) : map(m) {}
    WrittenRoadMap run();

private:
    // The caller's model is changed on the way: positions move to the grid, and lengths, and for
    // version 109 the road forms, are set.
    RoadMap &map;
    std::vector<SectorPlan> sectors;  // by sector index (levels 0, 1)
    std::vector<SuperPlan> supers;    // by super index - sectorCount
    int levelSectors[2] = {0, 0};
    int levelSupers[2] = {0, 0};
    std::vector<int> nodeSector, segmentSector, nodeSlot, segmentSlot;
    std::vector<std::string> roadNames, placeNames, postalCodes;
    std::vector<std::vector<int>> nodeSegments; // per node: segments touching it
    std::vector<int> nodeManoeuvres;            // count per node
    std::vector<Chunk> chunks;
    std::vector<uint32_t> chunkOffset;
    std::vector<uint32_t> roadCounts, postalCounts, placeCounts, searchCounts;
    std::vector<std::pair<int, int>> searchPairs;
    std::vector<uint16_t> houseCoding; // per segment
    std::vector<uint8_t> endFromNext;  // per segment: end 2 is the next record's end 1

    std::string code(const std::string &plain) const { return toTextCode(plain, map.encoding); }
    void validate();
    void planSectors();
    void quantise(SectorPlan &s);
    void measureLengths();
    void planNames();
    void planRecords(SectorPlan &s);
    uint32_t nodeRecordSize(int n) const;
    uint32_t segmentRecordSize(const Segment &seg, bool endFromNext) const;
    void buildHouseStream(SectorPlan &s);
    uint32_t nodeFileOffset(int n) const;
    uint32_t segmentFileOffset(int g) const;
    uint16_t nodeRef(SectorPlan &s, int n);
    uint16_t segmentRef(SectorPlan &s, int g);
    void layoutChunkSizes();
    std::vector<uint8_t> sectorData(SectorPlan &s);
    std::vector<uint8_t> superData(const SuperPlan &p);
    void fillTexts(int textChunk, int offsChunk, int chunkCount, const std::vector<std::string> &store,
                   const std::vector<uint32_t> &counts, bool contentPass);
    int nameEntryIndex(const SuperPlan &p, const std::string &name, int place) const;
    void planWordEntries();
    void addWithWords(std::set<std::pair<int, int>> &set, int road, int second) const;
    // Lists are empty for roads without word entries and for the word entries themselves.
    std::vector<std::vector<int>> wordsOf; // per road-name index: the indexes of its word entries
};

void RoadWriter::validate()
{
    if (map.version < FMT_ROAD_VERSION_MIN || map.version > FMT_ROAD_VERSION_MAX) fail("bad version");
    if (map.nodes.empty()) fail("a road map needs nodes");
    if (map.title.size() >= FMT_RGI_NAME_SIZE) fail("map name longer than 31 characters: " + map.title);
    if (map.numberRules.size() > FMT_RGI_NUMBER_RULE_COUNT) fail("more than 16 road-number rules");
    for (const NumberRule &r : map.numberRules)
        if (r.pattern.size() > FMT_RULE_PATTERN_SIZE) fail("road-number pattern longer than 8 characters: " + r.pattern);
    // Guarantees that place 0 exists, so segments with the default place 0 have a valid entry.
    if (map.places.empty()) map.places.push_back(Place{});
    int n = static_cast<int>(map.nodes.size());
    nodeSegments.assign(n, {});
    for (size_t g = 0; g < map.segments.size(); ++g) {
        Segment &s = map.segments[g];
        // A negative end2 is allowed and means an open end. End 1 is required, because it decides
        // the segment's sector and is the origin of its shape.
        if (s.end1 < 0 || s.end1 >= n || s.end2 >= n) fail("segment end out of range");
        if (s.end2 >= 0 && map.nodes[s.end1].level != map.nodes[s.end2].level) fail("segment joins two network levels");
        if (s.shape.size() > FMT_SEG_MAX_SHAPE) fail("more than 15 shape points");
        if (s.roadClass < 0 || s.roadClass > 7) fail("road class out of range");
        // Version 109 has no form bits in its records, so the form follows from the class here and
        // sectorData() leaves it out.
        if (map.version == 109) s.form = s.roadClass == 0 ? FMT_FORM_MOTORWAY : 0;
        if (s.place < 0 || (s.place > 0 && s.place >= static_cast<int>(map.places.size()))) fail("bad place");
        nodeSegments[s.end1].push_back(static_cast<int>(g));
        // A loop, with both ends on one node, is listed once there and so takes one reference in
        // the node record.
        if (s.end2 >= 0 && s.end2 != s.end1) nodeSegments[s.end2].push_back(static_cast<int>(g));
    }
    // The count shares the node's 16-bit flag word with the manoeuvre count and the flags, so it
    // has to stay within four bits.
    for (int i = 0; i < n; ++i)
        if (nodeSegments[i].size() > FMT_NODE_MAX_SEGMENTS) fail("node with more than 15 segments");
    nodeManoeuvres.assign(n, 0);
    for (const Manoeuvre &m : map.manoeuvres) {
        if (m.node < 0 || m.node >= n || m.segments.empty() || m.segments.size() > 15) fail("bad manoeuvre");
        if (++nodeManoeuvres[m.node] > 15) fail("more than 15 manoeuvres at a node");
    }
    for (const Node &nd : map.nodes)
        if (nd.twin >= n) fail("twin out of range");
}

void RoadWriter::planSectors()
{
    // Both levels share the south-west corner of all nodes as origin, so no offset from it is
    // negative.
    int64_t x0 = INT64_MAX, y0 = INT64_MAX;
    for (const Node &nd : map.nodes) {
        x0 = std::min<int64_t>(x0, nd.pos.x);
        y0 = std::min<int64_t>(y0, nd.pos.y);
    }
    nodeSector.assign(map.nodes.size(), -1);
    int base = 0;
    for (int level = 0; level < 2; ++level) {
        int64_t side = level == 0 ? map.sectorSide : map.majorSectorSide;
        // The super side is a whole multiple of the sector side, so each sector cell falls in
        // exactly one super cell.
        int64_t superSide = side * map.superFactor;
        // cell key -> nodes; super cells sorted by (y, x) so that super sectors run by latitude.
        std::map<std::pair<int64_t, int64_t>, std::map<std::pair<int64_t, int64_t>, std::vector<int>>> cells;
        for (size_t i = 0; i < map.nodes.size(); ++i) {
            const Node &nd = map.nodes[i];
            if (nd.level != level) continue;
            int64_t cx = floorDiv(nd.pos.x - x0, side), cy = floorDiv(nd.pos.y - y0, side);
            int64_t sx = floorDiv(nd.pos.x - x0, superSide), sy = floorDiv(nd.pos.y - y0, superSide);
            // Both keys put y before x, so walking the maps yields supers from south to north and
            // then west to east, and the cells within each super likewise. Cells without nodes
            // never appear.
            cells[{sy, sx}][{cy, cx}].push_back(static_cast<int>(i));
        }
        int position = 0;
        for (auto &[superKey, members] : cells) {
            SuperPlan sp;
            sp.level = level;
            sp.sy = superKey.first;
            sp.sx = superKey.second;
            placeSquare(sp.centreX, sp.centreY, sp.side, x0 + sp.sx * superSide, y0 + sp.sy * superSide, superSide);
            sp.position = levelSupers[level]++;
            // Sectors are numbered super by super, which makes the members of one super a
            // contiguous range.
            sp.firstSector = position;
            for (auto &[cellKey, nodes] : members) {
                SectorPlan s;
                s.level = level;
                s.cy = cellKey.first;
                s.cx = cellKey.second;
                placeSquare(s.centreX, s.centreY, s.side, x0 + s.cx * side, y0 + s.cy * side, side);
                s.nodes = nodes;
                s.position = position++;
                s.index = base + s.position;
                // The super is appended after this loop, so the current size is the index it will
                // get.
                s.superCell = static_cast<int>(supers.size());
                for (int n : nodes) nodeSector[n] = s.index;
                sectors.push_back(std::move(s));
            }
            sp.endSector = position;
            supers.push_back(std::move(sp));
        }
        levelSectors[level] = position;
        base += position;
    }
    // Sectors and supers share one numbering, stored in 16 bits; 65536 of them use indexes 0 to
    // 65535.
    if (sectors.size() + supers.size() > 65536) fail("more than 65536 sectors");
    int sectorCount = static_cast<int>(sectors.size());
    // Supers are numbered behind the sectors of both levels, so this can run only when all sectors
    // are known.
    for (size_t i = 0; i < supers.size(); ++i) supers[i].index = sectorCount + static_cast<int>(i);
    segmentSector.assign(map.segments.size(), -1);
    for (size_t g = 0; g < map.segments.size(); ++g) {
        // A segment belongs to the sector of its end 1. Its record is written there once, even
        // when end 2 lies elsewhere.
        int s = nodeSector[map.segments[g].end1];
        segmentSector[g] = s;
        sectors[s].segments.push_back(static_cast<int>(g));
    }
    for (SectorPlan &s : sectors) {
        // Groups must be contiguous and ascending, because groupEnd describes each by where it
        // ends. The stable sort keeps model order within a class.
        std::stable_sort(s.segments.begin(), s.segments.end(), [&](int a, int b) {
            int ca = map.segments[a].roadClass, cb = map.segments[b].roadClass;
            int ga = FMT_NETWORK_LEVEL_OF_CLASS[ca], gb = FMT_NETWORK_LEVEL_OF_CLASS[cb];
            return ga != gb ? ga < gb : ca < cb;
        });
        // The segments have to be attached by now, since their shape points also decide the shift.
        quantise(s);
    }
    // A super takes the coarsest shift found among its sectors.
    for (SuperPlan &p : supers)
        for (int i = p.firstSector; i < p.endSector; ++i)
            p.shift = std::max(p.shift, sectors[(p.level ? levelSectors[0] : 0) + i].shift);
}

// Chooses the sector's shift and puts its nodes and shape points on its grid.
void RoadWriter::quantise(SectorPlan &s)
{
    // Tries shifts from the finest up. Nodes are measured from the sector centre and shape points
    // from their segment's end 1, as the records store them, so a long segment can coarsen the
    // grid of the whole sector.
    for (s.shift = 0; s.shift < 24; ++s.shift) {
        int64_t limit = int64_t(FMT_PACKED_LIMIT) << s.shift;
        bool fits = true;
        for (int n : s.nodes) {
            const Point &p = map.nodes[n].pos;
            int64_t dx = roundShift(p.x - int64_t(s.centreX), s.shift), dy = roundShift(p.y - int64_t(s.centreY), s.shift);
            if (std::llabs(dx << s.shift) > limit || std::llabs(dy << s.shift) > limit) fits = false;
        }
        for (int g : s.segments) {
            const Point &e = map.nodes[map.segments[g].end1].pos;
            // The test uses positions before rounding. Rounding moves end 1 by up to half a grid
            // step and the shape point's offset by another half, which the margin of two steps
            // covers.
            for (const Point &p : map.segments[g].shape)
                if (std::llabs(p.x - int64_t(e.x)) + (int64_t(2) << s.shift) > limit ||
                    std::llabs(p.y - int64_t(e.y)) + (int64_t(2) << s.shift) > limit)
                    fits = false;
        }
        if (fits) break;
    }
    // Snapped positions go back into the model, so lengths, bounds and records all use the same
    // points. At shift 2 with centre 1000, x = 1007 gives (7 + 2) >> 2 = 2 steps and becomes 1008.
    for (int n : s.nodes) {
        Point &p = map.nodes[n].pos;
        p.x = s.centreX + (roundShift(p.x - int64_t(s.centreX), s.shift) << s.shift);
        p.y = s.centreY + (roundShift(p.y - int64_t(s.centreY), s.shift) << s.shift);
    }
    // This must follow the node loop: shape offsets are taken from the moved end 1. Otherwise the
    // shifts in sectorData() would not be exact.
    for (int g : s.segments) {
        const Point &e = map.nodes[map.segments[g].end1].pos;
        for (Point &p : map.segments[g].shape) {
            p.x = e.x + (roundShift(p.x - int64_t(e.x), s.shift) << s.shift);
            p.y = e.y + (roundShift(p.y - int64_t(e.y), s.shift) << s.shift);
        }
    }
}

// Lengths follow the quantised shape, so that they are what a reader of the map sees.
void RoadWriter::measureLengths()
{
    // Runs after the grids are set and before record sizes are computed, since a length above 255
    // makes a record one byte longer.
    for (Segment &s : map.segments) {
        std::vector<Point> line{map.nodes[s.end1].pos};
        line.insert(line.end(), s.shape.begin(), s.shape.end());
        // An open segment ends at its last shape point; with no shape either, its length is 0.
        if (s.end2 >= 0) line.push_back(map.nodes[s.end2].pos);
        double metres = std::round(lengthInMetres(line));
        if (metres > 65535) fail("segment longer than 65535 m");
        s.length = static_cast<uint16_t>(metres);
    }
}

void RoadWriter::planNames()
{
    // Names are coded before they enter the sets, so the stores are sorted by coded bytes and
    // every later lookup must code its name first.
    std::set<std::string> roads, places, postals;
    for (const Segment &s : map.segments) {
        if (!s.name1.empty()) roads.insert(code(s.name1));
        if (!s.name2.empty()) roads.insert(code(s.name2));
    }
    for (const Place &p : map.places) {
        for (const std::string &n : p.names)
            if (!n.empty()) places.insert(code(n));
        if (!p.postal.empty()) postals.insert(code(p.postal));
    }
    for (const std::string &c : map.countries) places.insert(code(c));
    for (auto *set : {&roads, &places, &postals})
        for (const std::string &n : *set)
            if (n.size() > FMT_NAME_MAX_LENGTH) fail("name longer than 71 characters: " + n);
    roadNames = sortedUnique(roads, false);
    // With the empty string at index 0, a place record can use 0 for a missing name or postal
    // code. Road names need no such entry, since flags tell whether a segment has them.
    placeNames = sortedUnique(places, true);
    postalCodes = sortedUnique(postals, true);
    // This moves every road name to a higher index when words are indexed, so it must come before
    // the first indexOf() on roadNames.
    planWordEntries();
    // A super's name entry packs the road-name index into 20 bits and the slot into the 12 above,
    // which sets this limit and the one on slots below.
    if (roadNames.size() >= (1u << 20)) fail("too many road names");
    if (placeNames.size() > 65535 || postalCodes.size() > 65535 || map.places.size() > 65535) fail("too many places");

    // Super sector place slots and name tables.
    for (SuperPlan &p : supers) {
        // All places are collected before any slot is looked up, because a smaller place found
        // later would shift the slots after it.
        std::set<int> slots;
        std::set<std::pair<int, int>> entries;
        int base = p.level ? levelSectors[0] : 0;
        for (int i = p.firstSector; i < p.endSector; ++i)
            for (int g : sectors[base + i].segments) slots.insert(map.segments[g].place);
        p.slots.assign(slots.begin(), slots.end());
        if (p.slots.size() > 4095) fail("too many place slots in a super sector");
        for (int i = p.firstSector; i < p.endSector; ++i)
            for (int g : sectors[base + i].segments) {
                const Segment &s = map.segments[g];
                int slot = static_cast<int>(std::lower_bound(p.slots.begin(), p.slots.end(), s.place) - p.slots.begin());
                // Being a set, entries holds a name and place pair once, however many segments
                // share it.
                for (const std::string *n : {&s.name1, &s.name2})
                    if (!n->empty()) addWithWords(entries, indexOf(roadNames, code(*n)), slot);
            }
        p.nameEntries.assign(entries.begin(), entries.end());
        // Segment records refer to these entries by a 16-bit number.
        if (p.nameEntries.size() > 65535) fail("too many names in a super sector");
    }
    // Same pairs for the map-wide search index, but with the real place index instead of a super's
    // slot.
    std::set<std::pair<int, int>> pairs;
    for (const Segment &s : map.segments)
        for (const std::string *n : {&s.name1, &s.name2})
            if (!n->empty()) addWithWords(pairs, indexOf(roadNames, code(*n)), s.place);
    searchPairs.assign(pairs.begin(), pairs.end());
}

// Word entries sort before every road name (their mark is below any character), so the road
// names keep their order after them and each entry can carry its road's final index.
void RoadWriter::planWordEntries()
{
    // The lists are sized even when words are not indexed, so addWithWords() can look up any road.
    wordsOf.assign(roadNames.size(), {});
    if (!map.indexWords) return;
    std::vector<std::pair<std::string, size_t>> words; // (coded words, road)
    // The store holds coded text, while the dollar, hash and blanks are looked for in plain text,
    // so each name is decoded, split and coded again.
    for (size_t r = 0; r < roadNames.size(); ++r)
        for (const std::string &w : wordEntries(fromTextCode(roadNames[r], map.encoding))) words.push_back({code(w), r});
    // The number of entries is fixed before any text is built, because road r ends up at first +
    // r: with 3 word entries, road 2 becomes index 5.
    const size_t first = words.size();
    std::vector<std::string> texts;
    for (const auto &[w, r] : words) {
        uint32_t index = static_cast<uint32_t>(first + r);
        std::string t(1, static_cast<char>(FMT_WORD_ENTRY_MARK));
        t += w;
        t += static_cast<char>(FMT_WORD_ENTRY_MARK);
        // The index follows the second mark in 7-bit groups, highest first, with the top bit set
        // so that no byte is zero. Index 300 is 2 * 128 + 44, so its last two bytes are 0x82 and
        // 0xAC.
        for (int b = FMT_WORD_ENTRY_INDEX_BYTES - 1; b >= 0; --b) t += static_cast<char>(0x80 | ((index >> (7 * b)) & 0x7F));
        texts.push_back(t);
    }
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting positions instead of the texts keeps the link from each text to its road in words.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return texts[a] < texts[b]; });
    std::vector<std::string> all;
    for (size_t k = 0; k < order.size(); ++k) {
        all.push_back(texts[order[k]]);
        wordsOf[words[order[k]].second].push_back(static_cast<int>(k));
    }
    all.insert(all.end(), roadNames.begin(), roadNames.end());
    roadNames = std::move(all);
    // Moves the lists from the old road numbers to the final ones; the slots of the word entries
    // stay empty.
    std::vector<std::vector<int>> shifted(roadNames.size());
    for (size_t r = 0; r < wordsOf.size(); ++r) shifted[first + r] = wordsOf[r];
    wordsOf = std::move(shifted);
}

void RoadWriter::addWithWords(std::set<std::pair<int, int>> &set, int road, int second) const
{
    // Whatever is recorded for a road is recorded for its word entries too, so a match on an inner
    // word leads to the same places or slots.
    set.insert({road, second});
    for (int w : wordsOf[static_cast<size_t>(road)]) set.insert({w, second});
}

int RoadWriter::nameEntryIndex(const SuperPlan &p, const std::string &name, int place) const
{
    // Repeats the lookup that planNames() used to build the entries, so the key is found exactly.
    // It yields the road name's own entry, not one of its words.
    int slot = static_cast<int>(std::lower_bound(p.slots.begin(), p.slots.end(), place) - p.slots.begin());
    std::pair<int, int> key{indexOf(roadNames, code(name)), slot};
    return static_cast<int>(std::lower_bound(p.nameEntries.begin(), p.nameEntries.end(), key) - p.nameEntries.begin());
}

uint32_t RoadWriter::nodeRecordSize(int n) const
{
    // Must agree byte for byte with what sectorData() writes. The 5 bytes are flags (2) and
    // position (3). Three segments, one manoeuvre and a glue id make 5 + 6 + 2 + 4 = 17.
    const Node &nd = map.nodes[n];
    return 5 + 2 * static_cast<uint32_t>(nodeSegments[n].size()) + 2 * nodeManoeuvres[n] + (nd.glueId ? 4 : 0) +
           (nd.twin >= 0 ? 4 : 0);
}

uint32_t RoadWriter::segmentRecordSize(const Segment &s, bool endNext) const
{
    // The 6 bytes are end 1 (2), attributes (3) and a one-byte length. A 300 m segment with its
    // own end 2, one name and two shape points takes 6 + 1 + 2 + 2 + 6 = 17.
    return 6 + (s.hasHouseNumbers ? 2 : 0) + (s.length > 255 ? 1 : 0) + (s.end2 >= 0 && !endNext ? 2 : 0) +
           (s.name1.empty() ? 0 : 2) + (s.name2.empty() ? 0 : 2) + 3 * static_cast<uint32_t>(s.shape.size());
}

void RoadWriter::planRecords(SectorPlan &s)
{
    uint32_t off = 0;
    for (int n : s.nodes) {
        s.nodeOffset.push_back(off);
        off += nodeRecordSize(n);
    }
    s.nodeBytes = off;
    // Segment records store end 1 as a plain node offset, so every node record must start below
    // the range used for long references.
    if (off > FMT_REF_LONG) fail("sector node records exceed the short references");
    off = 0;
    for (size_t i = 0; i < s.segments.size(); ++i) {
        // Depends on the final record order: re-sorting the segments after this point would make
        // the saved reference point at the wrong node.
        const Segment &seg = map.segments[s.segments[i]];
        // A segment whose end 2 starts the next record needs no reference of its own.
        endFromNext[s.segments[i]] = i + 1 < s.segments.size() && seg.end2 >= 0 && map.segments[s.segments[i + 1]].end1 == seg.end2;
        s.segmentOffset.push_back(off);
        off += segmentRecordSize(seg, endFromNext[s.segments[i]]);
        int group = FMT_NETWORK_LEVEL_OF_CLASS[seg.roadClass];
        // Higher groups take the same end, so an empty group starts and ends at one offset. With
        // 100 bytes in group 0 and 40 in group 2 the ends are 100, 100, 140.
        for (int g = group; g < 3; ++g) s.groupEnd[g] = static_cast<uint16_t>(off);
    }
    if (off > 0xFFFF) fail("sector segment records exceed 64 KiB");
    s.segmentBytes = off;
    buildHouseStream(s);
}

void RoadWriter::buildHouseStream(SectorPlan &s)
{
    // The last number on each side, carried from record to record as the base for relative coding.
    // A segment without numbers resets it, so a reader must walk the records in the same order.
    int32_t previous[2] = {0, 0};
    for (int g : s.segments) {
        const Segment &seg = map.segments[g];
        if (!seg.hasHouseNumbers) {
            previous[0] = previous[1] = 0;
            continue;
        }
        uint16_t coding = 0;
        for (int side = 0; side < 2; ++side) {
            const HouseSide &h = seg.house[side];
            int a = 0, b = 0;
            int64_t va = 0, vb = 0;
            if (seg.relativeHouseNumbers) {
                // First is stored as the step from the previous last, and last as the step from
                // first; a zero step takes no bytes. After 10, the range 12 to 20 is stored as 2
                // and 8.
                if (h.first != previous[side]) a = sizeCode(va = int64_t(h.first) - previous[side], true);
                if (h.last != h.first) b = sizeCode(vb = int64_t(h.last) - h.first, true);
            } else if (h.first == 0 && h.last == 0) {
            } else if (h.last >= 0 && h.first == ((!h.mixed && h.last % 2 == 0) ? 2 : 1)) {
                // The common start is implied and only last is written: 2 on an unmixed side with
                // an even last, otherwise 1. An unmixed 2 to 48 becomes the single byte 48.
                b = sizeCode(vb = h.last, false);
            } else {
                // Absolute form: first is unsigned and last is a signed step from it, so a
                // descending range works. 10 to 20 is stored as 10 and 10, and a single number
                // leaves the step out.
                if (h.first < 0) fail("negative absolute house number");
                a = sizeCode(va = h.first, false);
                if (h.last != h.first) b = sizeCode(vb = int64_t(h.last) - h.first, true);
            }
            putSized(s.houseStream, a, va);
            putSized(s.houseStream, b, vb);
            int shift = side * FMT_HN_SIDE_SHIFT;
            // Two bits per size code, last above first: one byte for first and two for last give 1
            // | 2 << 2 = 9, moved up for side 1.
            coding |= static_cast<uint16_t>(a << shift | b << (shift + 2));
            if (seg.relativeHouseNumbers) coding |= static_cast<uint16_t>(1u << (FMT_HN_RELATIVE_BIT + 2 * side));
            if (h.mixed) coding |= static_cast<uint16_t>(1u << (FMT_HN_MIXED_BIT + 2 * side));
            // Updated in the absolute form too, so a relative segment can follow an absolute one.
            previous[side] = h.last;
        }
        houseCoding[g] = coding;
    }
}

uint32_t RoadWriter::nodeFileOffset(int n) const
{
    // Correct only once the final chunkOffset is set. During the sizing pass it gives a number of
    // the right width but not the right value.
    const SectorPlan &s = sectors[nodeSector[n]];
    size_t i = std::find(s.nodes.begin(), s.nodes.end(), n) - s.nodes.begin();
    return s.chunkOffset + s.nodeOffset[i];
}

uint32_t RoadWriter::segmentFileOffset(int g) const
{
    const SectorPlan &s = sectors[segmentSector[g]];
    size_t i = std::find(s.segments.begin(), s.segments.end(), g) - s.segments.begin();
    // Segment records begin directly behind the sector's node records.
    return s.chunkOffset + s.nodeBytes + s.segmentOffset[i];
}

// A reference from sector s: short when the record lies in s below 0xF000, else through the
// sector's long table (file offsets; the reader adds the map base).
static uint16_t longRef(std::vector<int> &table, int id)
{
    // A repeated id reuses its slot, so many references to one record cost a single table entry.
    // The third distinct id has k = 2 and gives FMT_REF_LONG + 8.
    auto it = std::find(table.begin(), table.end(), id);
    size_t k = it - table.begin();
    if (it == table.end()) table.push_back(id);
    // Offsets up to 0xFFC fit above FMT_REF_LONG, which gives slots 0 to 1023.
    if (k * 4 > 0xFFF - 3) fail("more than 1024 long references in a sector");
    return static_cast<uint16_t>(FMT_REF_LONG + k * 4);
}

uint16_t RoadWriter::nodeRef(SectorPlan &s, int n)
{
    if (nodeSector[n] == s.index) {
        size_t i = std::find(s.nodes.begin(), s.nodes.end(), n) - s.nodes.begin();
        if (s.nodeOffset[i] < FMT_REF_LONG) return static_cast<uint16_t>(s.nodeOffset[i]);
    }
    return longRef(s.longNodes, n);
}

uint16_t RoadWriter::segmentRef(SectorPlan &s, int g)
{
    if (segmentSector[g] == s.index) {
        size_t i = std::find(s.segments.begin(), s.segments.end(), g) - s.segments.begin();
        // Segment records may fill the sector up to 64 KiB, so one of the sector's own segments
        // can lie too far in and needs a long reference as well.
        if (s.segmentOffset[i] < FMT_REF_LONG) return static_cast<uint16_t>(s.segmentOffset[i]);
    }
    return longRef(s.longSegments, g);
}

// The long tables and the manoeuvre table depend only on which references are long, which is
// known once the record offsets are: a dry run sizes them.
std::vector<uint8_t> RoadWriter::sectorData(SectorPlan &s)
{
    // The function runs twice per sector. Clearing the tables makes the second run assign the same
    // slots in the same order, so its size matches the first.
    s.longNodes.clear();
    s.longSegments.clear();
    s.manoeuvreTable.clear();
    std::vector<uint8_t> nodes, segs;
    std::map<int, std::vector<uint16_t>> manoeuvreOffsets;
    // Manoeuvres come first: the node records below need their offsets, and the long slots they
    // claim must be numbered alike in both passes.
    for (size_t m = 0; m < map.manoeuvres.size(); ++m) {
        const Manoeuvre &mv = map.manoeuvres[m];
        if (nodeSector[mv.node] != s.index) continue;
        manoeuvreOffsets[mv.node].push_back(static_cast<uint16_t>(s.manoeuvreTable.size()));
        put8(s.manoeuvreTable, static_cast<uint32_t>(mv.segments.size()) | mv.kind << FMT_MANOEUVRE_KIND_SHIFT);
        for (int g : mv.segments) put16(s.manoeuvreTable, segmentRef(s, g));
    }
    for (int n : s.nodes) {
        const Node &nd = map.nodes[n];
        uint32_t flags = static_cast<uint32_t>(nodeSegments[n].size()) | nodeManoeuvres[n] << FMT_NODE_MANOEUVRE_SHIFT |
                         (nd.glueId ? FMT_NODE_GLUE : 0) | (nd.twin >= 0 ? FMT_NODE_TWIN : 0) |
                         (nd.extraFlags & FMT_NODE_PASSED_FLAGS);
        // Field order from here on follows nodeRecordSize(); a field added in one place must be
        // added in the other.
        put16(nodes, flags);
        // The shift loses nothing, because quantise() left every node a whole number of grid steps
        // from the centre.
        put24(nodes, packPosition((nd.pos.x - s.centreX) >> s.shift, (nd.pos.y - s.centreY) >> s.shift));
        if (nd.glueId) put32(nodes, nd.glueId);
        // A twin may sit in any sector, so it is stored as a full file offset and not as a short
        // reference.
        if (nd.twin >= 0) put32(nodes, nodeFileOffset(nd.twin));
        for (int g : nodeSegments[n]) put16(nodes, segmentRef(s, g));
        for (uint16_t off : manoeuvreOffsets[n]) put16(nodes, off);
    }
    for (size_t i = 0; i < s.segments.size(); ++i) {
        const Segment &seg = map.segments[s.segments[i]];
        const SuperPlan &sp = supers[sectors[s.index].superCell];
        // The search ends because a segment is filed in the sector that holds its end 1.
        size_t at = 0;
        while (s.nodes[at] != seg.end1) ++at;
        put16(segs, static_cast<uint16_t>(s.nodeOffset[at]));
        uint32_t attr = (seg.flags & (FMT_SEG_MODEL_FLAGS | FMT_SEG_DESTINATION)) | static_cast<uint32_t>(seg.roadClass) << FMT_SEG_CLASS_SHIFT |
                        static_cast<uint32_t>(seg.shape.size()) << FMT_SEG_SHAPE_SHIFT;
        if (map.version != 109) attr |= static_cast<uint32_t>(seg.form & 3) << FMT_SEG_FORM_SHIFT;
        if (seg.hasHouseNumbers) attr |= FMT_SEG_HOUSE_NUMBERS;
        if (seg.length > 255) attr |= FMT_SEG_LONG_LENGTH;
        bool endNext = endFromNext[s.segments[i]];
        // Three cases: no flag for an open end, one for an end taken from the next record's end 1,
        // and one for a reference written in this record.
        if (seg.end2 >= 0) attr |= endNext ? FMT_SEG_END2_NEXT : FMT_SEG_END2;
        if (!seg.name1.empty()) attr |= FMT_SEG_NAME1;
        if (!seg.name2.empty()) attr |= FMT_SEG_NAME2;
        put24(segs, attr);
        if (seg.hasHouseNumbers) put16(segs, houseCoding[s.segments[i]]);
        if (seg.length > 255) put16(segs, seg.length);
        else put8(segs, seg.length);
        if (seg.end2 >= 0 && !endNext) put16(segs, nodeRef(s, seg.end2));
        if (!seg.name1.empty()) put16(segs, static_cast<uint32_t>(nameEntryIndex(sp, seg.name1, seg.place)));
        if (!seg.name2.empty()) put16(segs, static_cast<uint32_t>(nameEntryIndex(sp, seg.name2, seg.place)));
        const Point &e = map.nodes[seg.end1].pos;
        // Each shape point is measured from end 1, not from the point before it, so errors do not
        // add up along the line.
        for (const Point &p : seg.shape) put24(segs, packPosition((p.x - e.x) >> s.shift, (p.y - e.y) >> s.shift));
    }
    // run() derives the header offsets from this same order of parts, so the two must change
    // together.
    std::vector<uint8_t> out = nodes;
    out.insert(out.end(), segs.begin(), segs.end());
    out.insert(out.end(), s.houseStream.begin(), s.houseStream.end());
    // The long tables are written after all records, because references found while writing them
    // extend the lists.
    for (int n : s.longNodes) put32(out, nodeFileOffset(n));
    for (int g : s.longSegments) put32(out, segmentFileOffset(g));
    out.insert(out.end(), s.manoeuvreTable.begin(), s.manoeuvreTable.end());
    return out;
}

std::vector<uint8_t> RoadWriter::superData(const SuperPlan &p)
{
    std::vector<uint8_t> out;
    for (auto [name, slot] : p.nameEntries) put32(out, static_cast<uint32_t>(name) | static_cast<uint32_t>(slot) << 20);
    // The slots follow the name entries directly; the header finds them at 4 bytes per entry past
    // the start.
    for (int place : p.slots) put16(out, static_cast<uint32_t>(place));
    return out;
}

void RoadWriter::fillTexts(int textChunk, int offsChunk, int chunkCount, const std::vector<std::string> &store,
                           const std::vector<uint32_t> &counts, bool contentPass)
{
    // k runs on through all chunks, since the counts together cover the whole store.
    size_t k = 0;
    for (int i = 0; i < chunkCount; ++i) {
        Chunk &text = chunks[textChunk + i], &offs = chunks[offsChunk + i];
        text.data.clear();
        offs.data.clear();
        offs.records = counts[i];
        // Sizing uses 0 as the base and the content pass the chunk's real file offset; the sizes
        // are the same either way.
        uint32_t at = contentPass ? chunkOffset[textChunk + i] : 0;
        if (counts[i] == 0) continue;
        for (uint32_t j = 0; j < counts[i]; ++j, ++k) {
            put24(offs.data, at + static_cast<uint32_t>(text.data.size()));
            text.data.insert(text.data.end(), store[k].begin(), store[k].end());
        }
        // One closing offset more than there are names, so each length is a difference: "ab" and
        // "cde" at 100 give 100, 102, 105. An empty chunk has no offsets at all.
        put24(offs.data, at + static_cast<uint32_t>(text.data.size()));
        // Offsets are three bytes wide, so the texts have to end below the limit.
        if (contentPass && at + text.data.size() >= FMT_NAME_TEXT_LIMIT) fail("name texts beyond 16 MiB");
    }
}

void RoadWriter::layoutChunkSizes()
{
    int total = FMT_RC_SECTOR_DATA + static_cast<int>(sectors.size() + supers.size());
    // Versions above 110 carry extra tables behind the sector and super data; they also use longer
    // place records.
    if (map.version > 110) total += FMT_ROAD_EXTRA_TABLES;
    chunks.assign(total, Chunk{});
    chunks[FMT_RC_GLOBAL].dynamic = false;
    chunks[FMT_RC_GLOBAL].data.assign(FMT_RGI_SIZE, 0);
    int glue = 0;
    for (const Node &nd : map.nodes) glue += nd.glueId ? 1 : 0;
    // Zeros of the final size; run() replaces them once node offsets are known.
    chunks[FMT_RC_GLUE].data.assign(glue * FMT_GLUE_RECORD, 0);
    chunks[FMT_RC_GLUE].records = glue;
    roadCounts = spreadCounts(roadNames.size(), FMT_RC_ROAD_CHUNKS);
    postalCounts = spreadCounts(postalCodes.size(), FMT_RC_POSTAL_CHUNKS);
    placeCounts = spreadCounts(placeNames.size(), FMT_RC_PLACE_CHUNKS);
    fillTexts(FMT_RC_ROAD_TEXT, FMT_RC_ROAD_OFFS, FMT_RC_ROAD_CHUNKS, roadNames, roadCounts, false);
    fillTexts(FMT_RC_POSTAL_TEXT, FMT_RC_POSTAL_OFFS, FMT_RC_POSTAL_CHUNKS, postalCodes, postalCounts, false);
    fillTexts(FMT_RC_PLACE_TEXT, FMT_RC_PLACE_OFFS, FMT_RC_PLACE_CHUNKS, placeNames, placeCounts, false);

    // Place index.
    Chunk &pi = chunks[FMT_RC_PLACE_INDEX];
    for (const Place &p : map.places) {
        for (int l = 0; l < FMT_PLACE_LEVELS; ++l)
            put16(pi.data, p.names[l].empty() ? 0 : static_cast<uint32_t>(indexOf(placeNames, code(p.names[l]))));
        put16(pi.data, p.postal.empty() ? 0 : static_cast<uint32_t>(indexOf(postalCodes, code(p.postal))));
        if (map.version > 110) {
            put32(pi.data, static_cast<uint32_t>(p.centre.x));
            put32(pi.data, static_cast<uint32_t>(p.centre.y));
            put32(pi.data, p.size);
            put32(pi.data, p.flags);
        }
    }
    pi.records = static_cast<uint32_t>(map.places.size());

    // Road-name search index over 20 chunks.
    searchCounts = spreadCounts(searchPairs.size(), FMT_RC_NAME_SEARCH_CHUNKS);
    size_t k = 0;
    for (int i = 0; i < FMT_RC_NAME_SEARCH_CHUNKS; ++i) {
        Chunk &c = chunks[FMT_RC_NAME_SEARCH + i];
        c.records = searchCounts[i];
        for (uint32_t j = 0; j < searchCounts[i]; ++j, ++k) {
            put24(c.data, static_cast<uint32_t>(searchPairs[k].first));
            put16(c.data, static_cast<uint32_t>(searchPairs[k].second));
        }
    }
    // Place entries of level-0 super sectors.
    std::set<std::pair<int, int>> placeSupers;
    // Maps each place to the level-0 supers that use it. The set orders the pairs by place, then
    // by super position.
    for (const SuperPlan &p : supers)
        if (p.level == 0)
            for (int place : p.slots) placeSupers.insert({place, p.position});
    Chunk &pt = chunks[FMT_RC_PLACE_TABLE];
    for (auto [place, sup] : placeSupers) {
        put16(pt.data, static_cast<uint32_t>(place));
        put16(pt.data, static_cast<uint32_t>(sup));
    }
    pt.records = static_cast<uint32_t>(placeSupers.size());

    for (int level = 0; level < 2; ++level) {
        Chunk &st = chunks[FMT_RC_SECTOR_TABLE + level];
        st.dynamic = false;
        st.records = levelSectors[level];
        // Headers are only reserved here; run() fills them when offsets are final.
        st.data.assign(static_cast<size_t>(levelSectors[level]) * FMT_RS_SIZE, 0);
        Chunk &ss = chunks[FMT_RC_SUPER_TABLE + level];
        ss.dynamic = false;
        ss.records = levelSupers[level];
        ss.data.assign(static_cast<size_t>(levelSupers[level]) * FMT_RSS_SIZE, 0);
    }
    // Levels from 2 up have no sectors in this writer, and their tables stay empty.
    for (int level = 2; level < FMT_ROAD_LEVELS; ++level) {
        chunks[FMT_RC_SECTOR_TABLE + level].dynamic = false;
        chunks[FMT_RC_SUPER_TABLE + level].dynamic = false;
    }
    for (SectorPlan &s : sectors) {
        s.chunkOffset = 0;
        // The contents are provisional because long references and twins need offsets not yet
        // known, but the size is final.
        chunks[FMT_RC_SECTOR_DATA + s.index].data = sectorData(s); // sizing pass
    }
    // Super data holds indexes and no file offsets, so this one pass is enough.
    for (SuperPlan &p : supers) chunks[FMT_RC_SECTOR_DATA + p.index].data = superData(p);
    if (map.version > 110) {
        int first = FMT_RC_SECTOR_DATA + static_cast<int>(sectors.size() + supers.size());
        // The extra tables must be in place before the offsets are summed, since they count
        // towards the file size.
        writeAddressTables(map, &chunks[static_cast<size_t>(first)]);
    }
    chunkOffset.assign(chunks.size(), 0);
    uint64_t at = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Offsets are plain running sums of the chunk sizes, so they hold only if the image places
        // the chunks in this order without gaps.
        chunkOffset[i] = static_cast<uint32_t>(at);
        at += chunks[i].data.size();
    }
    if (at >= 0x80000000ull) fail("map file beyond 2 GiB");
}

WrittenRoadMap RoadWriter::run()
{
    // The order is fixed: the grid settles lengths, lengths and names settle record sizes, and
    // sizes settle offsets. Moving a step would leave a later one with stale numbers.
    validate();
    houseCoding.assign(map.segments.size(), 0);
    endFromNext.assign(map.segments.size(), 0);
    planSectors();
    measureLengths();
    planNames();
    for (SectorPlan &s : sectors) planRecords(s);
    layoutChunkSizes();
    // From here on nodeFileOffset() and segmentFileOffset() return real file positions. All
    // sectors are set before any is rebuilt, because references cross sectors.
    for (SectorPlan &s : sectors) s.chunkOffset = chunkOffset[FMT_RC_SECTOR_DATA + s.index];
    for (SuperPlan &p : supers) {
        p.chunkOffset = chunkOffset[FMT_RC_SECTOR_DATA + p.index];
        p.headerOffset = chunkOffset[FMT_RC_SUPER_TABLE + p.level] + p.position * FMT_RSS_SIZE;
    }
    // Content pass with final offsets; the sizes cannot change.
    fillTexts(FMT_RC_ROAD_TEXT, FMT_RC_ROAD_OFFS, FMT_RC_ROAD_CHUNKS, roadNames, roadCounts, true);
    fillTexts(FMT_RC_POSTAL_TEXT, FMT_RC_POSTAL_OFFS, FMT_RC_POSTAL_CHUNKS, postalCodes, postalCounts, true);
    fillTexts(FMT_RC_PLACE_TEXT, FMT_RC_PLACE_OFFS, FMT_RC_PLACE_CHUNKS, placeNames, placeCounts, true);
    for (SectorPlan &s : sectors) {
        std::vector<uint8_t> data = sectorData(s);
        // Every offset was computed from the first size, so a difference here would shift all data
        // behind this sector.
        if (data.size() != chunks[FMT_RC_SECTOR_DATA + s.index].data.size()) fail("sector size changed");
        chunks[FMT_RC_SECTOR_DATA + s.index].data = std::move(data);
    }
    std::vector<std::pair<uint32_t, uint32_t>> glue;
    for (size_t n = 0; n < map.nodes.size(); ++n)
        if (map.nodes[n].glueId) glue.push_back({map.nodes[n].glueId, nodeFileOffset(static_cast<int>(n))});
    // Sorted by glue id, then by node offset where ids repeat.
    std::sort(glue.begin(), glue.end());
    Chunk &gc = chunks[FMT_RC_GLUE];
    gc.data.clear();
    for (auto [id, off] : glue) {
        put32(gc.data, id);
        put32(gc.data, off);
    }

    WrittenRoadMap out;
    out.sectorCount = static_cast<int>(sectors.size());
    out.superSectorCount = static_cast<int>(supers.size());
    // Indexed by the shared numbering, sectors first and then supers.
    out.sectorHeaderOffset.assign(sectors.size() + supers.size(), 0);
    for (SectorPlan &s : sectors) {
        std::vector<uint8_t> &t = chunks[FMT_RC_SECTOR_TABLE + s.level].data;
        size_t h = static_cast<size_t>(s.position) * FMT_RS_SIZE;
        uint32_t nodeBase = s.chunkOffset, segBase = s.chunkOffset + s.nodeBytes;
        // Follows the parts as sectorData() joins them. With the chunk at 1000, 200 node bytes,
        // 300 segment bytes, 10 house bytes and two long nodes, segments start at 1200, long nodes
        // at 1510 and long segments at 1518.
        uint32_t longNodes = segBase + s.segmentBytes + static_cast<uint32_t>(s.houseStream.size());
        uint32_t longSegs = longNodes + 4 * static_cast<uint32_t>(s.longNodes.size());
        uint32_t manoeuvres = longSegs + 4 * static_cast<uint32_t>(s.longSegments.size());
        set32(t, h + FMT_RS_START, s.chunkOffset);
        set32(t, h + FMT_RS_END, s.chunkOffset + static_cast<uint32_t>(chunks[FMT_RC_SECTOR_DATA + s.index].data.size()));
        set32(t, h + FMT_RS_X, static_cast<uint32_t>(s.centreX));
        set32(t, h + FMT_RS_Y, static_cast<uint32_t>(s.centreY));
        set32(t, h + FMT_RS_SIDE, s.side);
        set16(t, h + FMT_RS_INDEX, static_cast<uint32_t>(s.index));
        t[h + FMT_RS_SHIFT] = static_cast<uint8_t>(s.shift);
        t[h + FMT_RS_NETWORK] = static_cast<uint8_t>(s.level);
        set32(t, h + FMT_RS_SUPER, supers[s.superCell].headerOffset);
        set32(t, h + FMT_RS_LONG_NODES, longNodes);
        set32(t, h + FMT_RS_LONG_SEGMENTS, longSegs);
        set32(t, h + FMT_RS_MANOEUVRES, manoeuvres);
        set32(t, h + FMT_RS_NODE_BASE, nodeBase);
        set32(t, h + FMT_RS_SEGMENT_BASE, segBase);
        bool hasMajor = levelSectors[1] > 0;
        // Set only for level-0 sectors of a map that has level-1 sectors: the end of group 0 among
        // the segment records. Otherwise it is 0.
        set16(t, h + FMT_RS_MAJOR_PART, s.level == 0 && hasMajor ? s.groupEnd[0] : 0);
        for (int g = 0; g < FMT_RS_GROUPS; ++g) set16(t, h + FMT_RS_GROUP_END + 2 * g, s.groupEnd[g]);
        out.sectorHeaderOffset[s.index] = chunkOffset[FMT_RC_SECTOR_TABLE + s.level] + static_cast<uint32_t>(h);
    }
    for (SuperPlan &p : supers) {
        std::vector<uint8_t> &t = chunks[FMT_RC_SUPER_TABLE + p.level].data;
        size_t h = static_cast<size_t>(p.position) * FMT_RSS_SIZE;
        uint32_t size = static_cast<uint32_t>(chunks[FMT_RC_SECTOR_DATA + p.index].data.size());
        set32(t, h + FMT_RSS_START, p.chunkOffset);
        set32(t, h + FMT_RSS_END, p.chunkOffset + size);
        set32(t, h + FMT_RSS_X, static_cast<uint32_t>(p.centreX));
        set32(t, h + FMT_RSS_Y, static_cast<uint32_t>(p.centreY));
        set32(t, h + FMT_RSS_SIDE, p.side);
        set16(t, h + FMT_RSS_INDEX, static_cast<uint32_t>(p.index));
        t[h + FMT_RSS_SHIFT] = static_cast<uint8_t>(p.shift);
        t[h + FMT_RSS_LEVEL] = static_cast<uint8_t>(p.level);
        set32(t, h + FMT_RSS_DATA, p.chunkOffset);
        set16(t, h + FMT_RSS_FIRST_SECTOR, static_cast<uint32_t>(p.firstSector));
        set16(t, h + FMT_RSS_END_SECTOR, static_cast<uint32_t>(p.endSector));
        // The name table comes first in the super's data, so its offset equals the start.
        set32(t, h + FMT_RSS_NAME_TABLE, p.chunkOffset);
        set32(t, h + FMT_RSS_PLACE_SLOTS, p.chunkOffset + 4 * static_cast<uint32_t>(p.nameEntries.size()));
        set16(t, h + FMT_RSS_NAME_COUNT, static_cast<uint32_t>(p.nameEntries.size()));
        set16(t, h + FMT_RSS_SLOT_COUNT, static_cast<uint32_t>(p.slots.size()));
        out.sectorHeaderOffset[p.index] = p.headerOffset;
    }

    // Global info.
    std::vector<uint8_t> &gi = chunks[FMT_RC_GLOBAL].data;
    // The box covers the snapped nodes and shape points. validate() requires at least one node, so
    // the starting extremes never reach the file.
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    auto grow = [&](const Point &p) {
        x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    };
    for (const Node &nd : map.nodes) grow(nd.pos);
    for (const Segment &s : map.segments)
        for (const Point &p : s.shape) grow(p);
    set32(gi, FMT_GI_X1, static_cast<uint32_t>(x1));
    set32(gi, FMT_GI_Y1, static_cast<uint32_t>(y1));
    set32(gi, FMT_GI_X2, static_cast<uint32_t>(x2));
    set32(gi, FMT_GI_Y2, static_cast<uint32_t>(y2));
    gi[FMT_RGI_FLAGS] = map.flags;
    gi[FMT_RGI_ENCODING] = map.encoding;
    set16(gi, FMT_RGI_VERSION, static_cast<uint32_t>(map.version));
    // The title is copied without a terminator. The block was zeroed and validate() keeps the
    // title shorter than its field, so a zero byte remains behind it.
    std::memcpy(gi.data() + FMT_RGI_NAME, map.title.data(), map.title.size());
    for (size_t i = 0; i < map.numberRules.size(); ++i) {
        const NumberRule &r = map.numberRules[i];
        uint8_t *rule = gi.data() + FMT_RGI_NUMBER_RULES + i * FMT_RGI_NUMBER_RULE_SIZE;
        std::memcpy(rule + FMT_RULE_COLOURS, r.colours, 3);
        // A pattern may fill all its 8 bytes, in which case no zero follows it.
        std::memcpy(rule + FMT_RULE_PATTERN, r.pattern.data(), r.pattern.size());
        rule[FMT_RULE_MIN_LEVEL] = r.minLevel;
        rule[FMT_RULE_MAX_LEVEL] = r.maxLevel;
    }

    // All tables and headers must be complete by now, since the image is built from the chunks as
    // they stand.
    out.image = layoutChunks(chunks);
    for (size_t n = 0; n < map.nodes.size(); ++n) out.nodeOffset.push_back(nodeFileOffset(static_cast<int>(n)));
    for (size_t g = 0; g < map.segments.size(); ++g) out.segmentOffset.push_back(segmentFileOffset(static_cast<int>(g)));
    // The stores are returned in coded form, and roadNames includes any word entries in front, so
    // positions match the indexes in the file.
    out.roadNames = roadNames;
    out.placeNames = placeNames;
    out.postalCodes = postalCodes;
    return out;
}

} // namespace

WrittenRoadMap writeRoadMap(RoadMap &map)
{
    // The writer keeps a reference to the map, so the caller sees snapped positions, measured
    // lengths and possibly an added place afterwards.
    RoadWriter writer(map);
    return writer.run();
}

} // namespace mapgen
