// The POI map writer: name stores, multi-language tables, sectors and super sectors on up to
// four levels with their arrays A-G, POI records that inherit fields, settlements and content.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace mapgen {

namespace {

// Turns a PoiMap into the bytes of a map file and its chk table. The model is checked, its texts
// are collected into sorted stores, and its POIs and settlements are sorted into a grid of sectors
// and super sectors, which also snaps their positions in the caller's model. File offsets are
// stored inside the data, so write() builds the chunks twice: first with offsets 0 to learn their
// sizes, then, after layout(), with the real ones. Both passes must therefore give each chunk the
// same size.
[[noreturn]] void fail(const std::string &why) { throw std::runtime_error("mapgen: " + why); }

// Rounds towards minus infinity for b above 0. With b = 4096, -1 and -4096 give -1 and -4097 gives
// -2; plain division would put -1 into cell 0 together with 1.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Packs two signed 12-bit offsets into 24 bits, x in the low half: (-1, 2) gives 0x002FFF. Values
// outside -2048 to 2047 would wrap, which the clamp in planLevels prevents.
uint32_t pack(int32_t dx, int32_t dy)
{
    return (static_cast<uint32_t>(dx) & 0xFFF) | (static_cast<uint32_t>(dy) & 0xFFF) << 12;
}

// A store sorted in byte order with "" at index 0, so that index 0 means no name.
struct Store {
    std::vector<std::string> names;
    // Adds "" to the caller's set. The set brings the order and the uniqueness that the binary
    // search in indexOf relies on.
    void build(std::set<std::string> &set)
    {
        set.insert("");
        names.assign(set.begin(), set.end());
    }
    // The text must be in the store and already in the text code. For an absent text this returns
    // the place where it would be inserted, not an error.
    uint32_t indexOf(const std::string &s) const
    {
        return static_cast<uint32_t>(std::lower_bound(names.begin(), names.end(), s) - names.begin());
    }
};

// One occupied grid cell of one level. The numbers in pois and settlements are indexes into the
// model's vectors, so those must not be reordered during the writing.
struct SectorPlan {
    int32_t cx = 0, cy = 0;
    std::vector<int> pois;        // record order
    std::vector<int> settlements; // level 0 only
    int index = 0;                // data chunk 100 + index
    std::vector<uint8_t> data;
};

// A block of superFactor by superFactor cells, holding just the occupied ones. Its arrays are
// sorted and free of duplicates, because records refer to entries by position and find them by
// binary search. A local place is a position in places or settlementPlaces, not an index into the
// model's places.
struct SuperPlan {
    int level = 0;
    int32_t cx = 0, cy = 0;
    std::vector<SectorPlan> sectors;
    int index = 0;
    int firstSector = 0;                                             // position in the level's sector table
    std::vector<uint32_t> places, settlementPlaces;                  // arrays E and G
    std::vector<std::pair<uint32_t, uint32_t>> refs, settlementRefs; // (name index, local place): C and F
    std::vector<std::pair<uint32_t, uint32_t>> typeRefs;             // (type, index into C): D
    std::vector<uint8_t> categories;                                 // A
    std::vector<uint16_t> types;                                     // B
    std::vector<uint8_t> data;
};

// Works for a single write: shift starts at 0 and only grows, and the caller's model is changed
// through the reference.
class PoiWriter {
  public:
    explicit PoiWriter(PoiMap &m) : map(m) {}
    WrittenPoiMap write();

  private:
    PoiMap &map;
    Store poiNames, placeNames, settlementNames, postalCodes;
    std::vector<std::vector<SuperPlan>> levels;
    std::vector<Chunk> chunks;
    // File offsets predicted by layout() from the sizes of the first pass; write() compares them
    // with the final image.
    std::vector<uint32_t> chunkOffset;
    // Low bits dropped from an offset to a sector centre before it is packed. planLevels raises it
    // until half a sector side is within FMT_PACKED_LIMIT steps.
    int shift = 0;
    // Corner of the grid shared by the levels, a multiple of the super sector side at or below the
    // smallest POI and settlement position.
    int64_t x0 = 0, y0 = 0;

    // The stores hold coded texts, so each lookup in them has to pass its text through here first.
    std::string code(const std::string &plain) const { return toTextCode(plain, map.encoding); }
    void validate();
    void planNames();
    void planLevels();
    void planArrays(SuperPlan &p);
    void fillTables(bool final);
    void fillStore(int textChunk, int offsChunk, int parts, const Store &store, bool final);
    void fillLanguages(int textChunk, int offsChunk, const std::vector<std::string> &entries, bool final);
    void fillPlaces(bool final);
    // Here and in superData, at is the file offset at which the returned bytes will start. It is 0
    // in the sizing pass, where records is null so that no record is reported twice.
    std::vector<uint8_t> sectorData(const SuperPlan &p, const SectorPlan &s, uint32_t at,
                                    std::vector<WrittenPoiRecord> *records);
    std::vector<uint8_t> superData(const SuperPlan &p, uint32_t at) const;
    void layout();
};

void PoiWriter::validate()
{
    if (map.version < FMT_POI_VERSION_MIN || map.version > FMT_POI_VERSION_MAX) fail("POI version must be 100-102");
    // Strictly shorter than the field, so that the zero-filled header keeps a NUL behind the
    // title.
    if (map.title.size() >= FMT_PGI_NAME_SIZE) fail("map name longer than 31 characters: " + map.title);
    if (map.levelMinRank.empty() || map.levelMinRank.size() > FMT_POI_LEVELS || map.levelMinRank[0] != 0)
        fail("1 to 4 POI levels, the first with every POI");
    // Without either there would be no smallest position to start the grid from, and no sector.
    if (map.pois.empty() && map.settlements.empty()) fail("a POI map needs POIs or settlements");
    // Place index 0 is the default of POIs and settlements, so it has to exist. This adds the
    // entry to the caller's model.
    if (map.places.empty()) map.places.push_back(PoiPlace{});
    std::set<uint8_t> codes;
    for (const PoiCategory &c : map.categories) codes.insert(c.code);
    // Category 0 stands for no category and needs no entry in the list.
    for (const PoiType &t : map.types)
        if (t.category != 0 && !codes.count(t.category)) fail("type of an unknown category");
    for (const Poi &p : map.pois) {
        if (p.name.empty()) fail("a POI needs a name");
        if (p.type < 0 || p.type >= static_cast<int>(map.types.size())) fail("POI type out of range");
        if (p.place < 0 || p.place >= static_cast<int>(map.places.size())) fail("POI place out of range");
        // The record counts its points in one byte.
        if (p.points.size() > 255) fail("more than 255 points");
        size_t length = 0;
        for (const PoiContentItem &item : p.content) {
            if (item.tag == 0) fail("content tag 0");
            for (char c : item.value)
                if (static_cast<uint8_t>(c) < 32 && static_cast<uint8_t>(c) != FMT_CONTENT_VALUE_CHAR)
                    fail("content value with a control byte");
            // A low tag costs one byte, a tag from 32 on two because of the escape byte. Tag 1
            // with "DAILY 0-24" counts 1 + 10 = 11.
            length += (item.tag < 32 && item.tag < FMT_CONTENT_ESCAPE ? 1 : 2) + item.value.size();
        }
        // The record holds the length of its content text in one byte.
        if (length > 255) fail("content text longer than 255 bytes");
    }
    for (const PoiSettlement &s : map.settlements)
        if (s.name.empty() || s.place < 0 || s.place >= static_cast<int>(map.places.size())) fail("bad settlement");
}

// Collects the texts that later steps look up with indexOf. A text that gets looked up but is not
// inserted here would silently resolve to a wrong index. Second names share the store of the first
// names.
void PoiWriter::planNames()
{
    std::set<std::string> names, places, settlements, postals;
    for (const Poi &p : map.pois) {
        names.insert(code(p.name));
        if (!p.name2.empty()) names.insert(code(p.name2));
    }
    for (const PoiPlace &p : map.places) {
        for (const std::string &n : p.names)
            if (!n.empty()) places.insert(code(n));
        if (!p.postal.empty()) postals.insert(code(p.postal));
    }
    for (const PoiSettlement &s : map.settlements) settlements.insert(code(s.name));
    poiNames.build(names);
    placeNames.build(places);
    settlementNames.build(settlements);
    postalCodes.build(postals);
}

// One grid for every level, so that a POI decodes to the same position on each.
void PoiWriter::planLevels()
{
    int64_t minX = INT64_MAX, minY = INT64_MAX;
    for (const Poi &p : map.pois) minX = std::min<int64_t>(minX, p.x), minY = std::min<int64_t>(minY, p.y);
    for (const PoiSettlement &s : map.settlements)
        minX = std::min<int64_t>(minX, s.x), minY = std::min<int64_t>(minY, s.y);
    int64_t side = map.sectorSide, superSide = side * map.superFactor;
    // The floor keeps cell numbers from going negative. With a super sector side of 16384, a
    // smallest x of -100 gives x0 = -16384.
    x0 = floorDiv(minX, superSide) * superSide;
    y0 = floorDiv(minY, superSide) * superSide;
    while ((side / 2) > (int64_t(FMT_PACKED_LIMIT) << shift)) ++shift;
    auto cellOf = [&](int64_t v, int64_t origin) { return floorDiv(v - origin, side); };
    auto quantise = [&](int32_t &v, int64_t centre) {
        // Rounds to the nearest step, with halves going up. With shift 1 an offset of 5 becomes
        // step 3 and decodes to 6, and -5 becomes step -2 and decodes to -4. Shift 0 leaves the
        // offset as it is.
        int64_t q = floorDiv(v - centre + (shift ? int64_t(1) << (shift - 1) : 0), int64_t(1) << shift);
        // Keeps the step within the 12 bits of pack. Rounding may pass the upper end by one, and
        // points can lie well outside the POI's sector: with shift 0 an offset of 10000 ends at
        // 2047.
        q = std::clamp<int64_t>(q, -2048, 2047);
        v = static_cast<int32_t>(centre + (q << shift));
    };
    levels.assign(map.levelMinRank.size(), {});
    for (size_t l = 0; l < map.levelMinRank.size(); ++l) {
        // The ordered maps give a fixed order, rows by y and within a row by x. Chunk numbers
        // follow from this order, and cells without content get no entry.
        std::map<std::pair<int64_t, int64_t>, std::map<std::pair<int64_t, int64_t>, SectorPlan>> grid; // (y, x) keys
        auto sectorAt = [&](int32_t x, int32_t y) -> SectorPlan & {
            int64_t cx = cellOf(x, x0), cy = cellOf(y, y0);
            auto &supers = grid[{floorDiv(cy, map.superFactor), floorDiv(cx, map.superFactor)}];
            // Creates the sector on first use; later calls set the same centre again. The
            // reference stays valid while more cells are added, as std::map does not move its
            // nodes.
            SectorPlan &s = supers[{cy, cx}];
            // With x0 = 0 and side 4096, cell 2 has its centre at 8192 + 2048 = 10240.
            s.cx = static_cast<int32_t>(x0 + cx * side + side / 2);
            s.cy = static_cast<int32_t>(y0 + cy * side + side / 2);
            return s;
        };
        for (size_t i = 0; i < map.pois.size(); ++i) {
            Poi &p = map.pois[i];
            // With minimum ranks 0, 2 and 3, a POI of rank 2 is on levels 0 and 1, and one of rank
            // 3 on three levels.
            if (p.rank < map.levelMinRank[l]) continue;
            SectorPlan &s = sectorAt(p.x, p.y);
            // Snapped once, on level 0, which holds every POI because validate() demands a minimum
            // rank of 0 there. The higher levels then work with the snapped position.
            if (l == 0) {
                quantise(p.x, s.cx);
                quantise(p.y, s.cy);
                // Points are stored relative to the centre of the POI's own sector, even where
                // they lie in another one.
                for (auto &pt : p.points) quantise(pt.first, s.cx), quantise(pt.second, s.cy);
            }
            s.pois.push_back(static_cast<int>(i));
        }
        if (l == 0)
            for (size_t i = 0; i < map.settlements.size(); ++i) {
                PoiSettlement &st = map.settlements[i];
                SectorPlan &s = sectorAt(st.x, st.y);
                quantise(st.x, s.cx);
                quantise(st.y, s.cy);
                s.settlements.push_back(static_cast<int>(i));
            }
        for (auto &[key, sectors] : grid) {
            SuperPlan p;
            p.level = static_cast<int>(l);
            // The key is (y, x), so second belongs to cx and first to cy.
            p.cx = static_cast<int32_t>(x0 + key.second * superSide + superSide / 2);
            p.cy = static_cast<int32_t>(y0 + key.first * superSide + superSide / 2);
            for (auto &[k, s] : sectors) {
                // A record without a second name inherits none only before the first that has one.
                std::stable_partition(s.pois.begin(), s.pois.end(),
                                      [&](int i) { return map.pois[static_cast<size_t>(i)].name2.empty(); });
                p.sectors.push_back(std::move(s));
            }
            levels[l].push_back(std::move(p));
        }
    }
    // Data chunk indexes: per level its sectors (in super sector order), then its super sectors.
    int next = 0;
    for (auto &supers : levels) {
        int position = 0;
        for (SuperPlan &p : supers) {
            p.firstSector = position;
            // next runs on through the levels, position restarts on each. If level 0 has super
            // sectors of 3 and 2 sectors, the sectors get 0 to 4, firstSector is 0 and 3, the
            // super sectors get 5 and 6, and level 1 starts at 7.
            for (SectorPlan &s : p.sectors) s.index = next++, ++position;
        }
        for (SuperPlan &p : supers) p.index = next++;
        for (SuperPlan &p : supers) planArrays(p);
    }
}

// Fills the arrays in three passes, because each list refers to positions in the one before: first
// places, types and categories, then references of a name and a local place, then references of a
// type and a position in refs. A position is final only when its list is complete.
void PoiWriter::planArrays(SuperPlan &p)
{
    std::set<uint32_t> places, settlementPlaces;
    std::set<uint8_t> categories;
    std::set<uint16_t> types;
    for (const SectorPlan &s : p.sectors) {
        for (int i : s.pois) {
            const Poi &poi = map.pois[static_cast<size_t>(i)];
            places.insert(static_cast<uint32_t>(poi.place));
            types.insert(static_cast<uint16_t>(poi.type));
            uint8_t c = map.types[static_cast<size_t>(poi.type)].category;
            if (c != 0) categories.insert(c);
        }
        for (int i : s.settlements)
            settlementPlaces.insert(static_cast<uint32_t>(map.settlements[static_cast<size_t>(i)].place));
    }
    p.places.assign(places.begin(), places.end());
    p.settlementPlaces.assign(settlementPlaces.begin(), settlementPlaces.end());
    p.categories.assign(categories.begin(), categories.end());
    p.types.assign(types.begin(), types.end());
    // Position of a model place in a sorted list that contains it: in {3, 7, 12} place 7 is 1.
    auto local = [](const std::vector<uint32_t> &list, uint32_t place) {
        return static_cast<uint32_t>(std::lower_bound(list.begin(), list.end(), place) - list.begin());
    };
    std::set<std::pair<uint32_t, uint32_t>> refs, settlementRefs;
    for (const SectorPlan &s : p.sectors) {
        for (int i : s.pois) {
            const Poi &poi = map.pois[static_cast<size_t>(i)];
            uint32_t place = local(p.places, static_cast<uint32_t>(poi.place));
            // The key is name and place together: POIs with the same name and place share an
            // entry, while the same name in two places takes two.
            refs.insert({poiNames.indexOf(code(poi.name)), place});
            if (!poi.name2.empty()) refs.insert({poiNames.indexOf(code(poi.name2)), place});
        }
        for (int i : s.settlements) {
            const PoiSettlement &st = map.settlements[static_cast<size_t>(i)];
            settlementRefs.insert(
                {settlementNames.indexOf(code(st.name)), local(p.settlementPlaces, static_cast<uint32_t>(st.place))});
        }
    }
    p.refs.assign(refs.begin(), refs.end());
    p.settlementRefs.assign(settlementRefs.begin(), settlementRefs.end());
    // Local places 0 to 4095 fit 12 bits next to the name index in an array entry.
    if (p.places.size() > 4096 || p.settlementPlaces.size() > 4096) fail("more than 4096 places in a super sector");
    // POI records hold a position in refs in 16 bits. Settlement records share their 16 bits with
    // two flags, so their limit is the mask.
    if (p.refs.size() > 0xFFFF || p.settlementRefs.size() > FMT_SETTLEMENT_REF_MASK + 1u)
        fail("too many names in a super sector");
    std::set<std::pair<uint32_t, uint32_t>> typeRefs;
    for (const SectorPlan &s : p.sectors)
        for (int i : s.pois) {
            const Poi &poi = map.pois[static_cast<size_t>(i)];
            uint32_t place = local(p.places, static_cast<uint32_t>(poi.place));
            for (const std::string *n : {&poi.name, &poi.name2}) {
                if (n->empty()) continue;
                auto ref =
                    std::lower_bound(p.refs.begin(), p.refs.end(), std::make_pair(poiNames.indexOf(code(*n)), place));
                // A POI with two names gives two entries. The set sorts by type first, so the
                // names of one type end up next to each other.
                typeRefs.insert({static_cast<uint32_t>(poi.type), static_cast<uint32_t>(ref - p.refs.begin())});
            }
        }
    p.typeRefs.assign(typeRefs.begin(), typeRefs.end());
}

// A text table with end offsets over `parts` text/offset chunk pairs; offsets are file offsets.
void PoiWriter::fillStore(int textChunk, int offsChunk, int parts, const Store &store, bool final)
{
    // Rounded up, so the first parts are full and the last ones may be short or empty: 10 names
    // over 4 parts give 3, 3, 3 and 1.
    size_t per = (store.names.size() + parts - 1) / parts, k = 0;
    for (int i = 0; i < parts; ++i) {
        Chunk &text = chunks[static_cast<size_t>(textChunk + i)], &offs = chunks[static_cast<size_t>(offsChunk + i)];
        text.data.clear();
        offs.data.clear();
        size_t n = std::min(per, store.names.size() - k);
        offs.records = static_cast<uint32_t>(n);
        // A part without names gets no end offset either; both of its chunks stay empty.
        if (n == 0) continue;
        // In the sizing pass the chunk offsets are not known yet. Offsets take three bytes
        // whatever their value, so the sizes are right all the same.
        uint32_t at = final ? chunkOffset[static_cast<size_t>(textChunk + i)] : 0;
        for (size_t j = 0; j < n; ++j, ++k) {
            put24(offs.data, at + static_cast<uint32_t>(text.data.size()));
            text.data.insert(text.data.end(), store.names[k].begin(), store.names[k].end());
        }
        // One offset more than there are names, so that the last name has an end. records counts
        // the names without it.
        put24(offs.data, at + static_cast<uint32_t>(text.data.size()));
    }
}

// One text chunk and one offset chunk with an end offset: the language blocks one after another.
void PoiWriter::fillLanguages(int textChunk, int offsChunk, const std::vector<std::string> &entries, bool final)
{
    Chunk &text = chunks[static_cast<size_t>(textChunk)], &offs = chunks[static_cast<size_t>(offsChunk)];
    text.data.clear();
    offs.data.clear();
    uint32_t at = final ? chunkOffset[static_cast<size_t>(textChunk)] : 0;
    // Icon offsets sit in slots of their own size; putOffset fills the bytes behind the three of
    // the offset with zeros.
    int slot = offsChunk == FMT_IC_ICON_OFFS ? FMT_ICON_SLOT : FMT_NAME_OFFSET_ENTRY;
    auto putOffset = [&](uint32_t v) {
        put24(offs.data, v);
        for (int b = FMT_NAME_OFFSET_ENTRY; b < slot; ++b) put8(offs.data, 0);
    };
    for (const std::string &e : entries) {
        putOffset(at + static_cast<uint32_t>(text.data.size()));
        text.data.insert(text.data.end(), e.begin(), e.end());
    }
    putOffset(at + static_cast<uint32_t>(text.data.size()));
    offs.records = static_cast<uint32_t>(entries.size());
}

// Place and settlement names share the text chunks; each name ends with a NUL.
void PoiWriter::fillPlaces(bool final)
{
    const Store *stores[2] = {&placeNames, &settlementNames};
    const int offsBase[2] = {FMT_IC_PLACE_OFFS, FMT_IC_SETTLEMENT_OFFS};
    size_t per[2], k[2] = {0, 0};
    // Each store is split by its own length, so a text chunk holds a slice of the place names
    // followed by a slice of the settlement names.
    for (int s = 0; s < 2; ++s) per[s] = (stores[s]->names.size() + FMT_IC_PLACE_CHUNKS - 1) / FMT_IC_PLACE_CHUNKS;
    for (int i = 0; i < FMT_IC_PLACE_CHUNKS; ++i) {
        Chunk &text = chunks[static_cast<size_t>(FMT_IC_PLACE_TEXT + i)];
        text.data.clear();
        uint32_t at = final ? chunkOffset[static_cast<size_t>(FMT_IC_PLACE_TEXT + i)] : 0;
        for (int s = 0; s < 2; ++s) {
            Chunk &offs = chunks[static_cast<size_t>(offsBase[s] + i)];
            offs.data.clear();
            size_t n = std::min(per[s], stores[s]->names.size() - k[s]);
            offs.records = static_cast<uint32_t>(n);
            for (size_t j = 0; j < n; ++j, ++k[s]) {
                const std::string &name = stores[s]->names[k[s]];
                put24(offs.data, at + static_cast<uint32_t>(text.data.size()));
                text.data.insert(text.data.end(), name.begin(), name.end());
                // The NUL marks the end of the name, which is why these tables have no closing
                // offset.
                text.data.push_back(0);
            }
        }
    }
}

// A translated entry: language 0 as plain text in the first block (or with its prefix when
// `prefixFirst`), the other blocks behind their NUL and language byte.
std::string languageEntry(const std::string &text, int block, bool prefixFirst)
{
    if (block == 0 && !prefixFirst) return text;
    // Built with a count, since a "\0" literal would give an empty string. A German text, block 2,
    // becomes NUL, byte 4, text.
    return std::string(1, '\0') + static_cast<char>(POI_LANG_OF_BLOCK[block]) + text;
}

// Runs once before and once after layout(). The fill functions clear their chunks first, so the
// second run replaces the first with the same sizes and real offsets.
void PoiWriter::fillTables(bool final)
{
    fillStore(FMT_IC_POSTAL_TEXT, FMT_IC_POSTAL_OFFS, FMT_IC_POSTAL_CHUNKS, postalCodes, final);
    fillStore(FMT_IC_NAME_TEXT, FMT_IC_NAME_OFFS, FMT_IC_NAME_CHUNKS, poiNames, final);
    fillPlaces(final);
    auto translated = [&](const std::string(&names)[POI_LANGS], int block) {
        // An entry without a translation repeats language 0, so that the blocks have equal counts.
        return code(names[block].empty() ? names[0] : names[block]);
    };
    std::vector<std::string> typeNames, tagNames, categoryNames, icons;
    // Blocks form the outer loop, so an entry is found at block * count + index: with 10 types,
    // the German name of type 3 is entry 23.
    for (int b = 0; b < POI_LANGS; ++b) {
        for (const PoiType &t : map.types) typeNames.push_back(languageEntry(translated(t.names, b), b, false));
        // The tag byte belongs to the text, so in a translated block it follows the NUL and the
        // language byte.
        for (const PoiContentTag &t : map.tags)
            tagNames.push_back(languageEntry(static_cast<char>(t.tag) + translated(t.names, b), b, false));
        // Categories carry the prefix in every block, types and tags not in the first.
        for (const PoiCategory &c : map.categories)
            categoryNames.push_back(languageEntry(translated(c.names, b), b, true));
    }
    // Icon names are stored as they are, without text code or translation.
    for (const PoiType &t : map.types) icons.push_back(t.icon);
    fillLanguages(FMT_IC_TYPE_TEXT, FMT_IC_TYPE_OFFS, typeNames, final);
    fillLanguages(FMT_IC_TAG_TEXT, FMT_IC_TAG_OFFS, tagNames, final);
    fillLanguages(FMT_IC_CATEGORY_TEXT, FMT_IC_CATEGORY_OFFS, categoryNames, final);
    fillLanguages(FMT_IC_ICON_TEXT, FMT_IC_ICON_OFFS, icons, final);
}

std::vector<uint8_t> PoiWriter::sectorData(const SuperPlan &p, const SectorPlan &s, uint32_t at,
                                           std::vector<WrittenPoiRecord> *records)
{
    std::vector<uint8_t> recordBytes, settlementBytes, content;
    // These variables hold what a reader carries from one record to the next. They start as a
    // zeroed record, so a first POI of rank 0 and type 0 writes neither field.
    uint8_t rank = 0;
    uint16_t type = 0;
    int ref1 = -1, ref2 = -1; // -1: the zeroed record has no name yet
    // Finds the position in the super sector's refs for a name at a place. planArrays inserted
    // each such pair, so the search hits it exactly.
    auto refOf = [&](const std::string &name, int place) {
        uint32_t local = static_cast<uint32_t>(
            std::lower_bound(p.places.begin(), p.places.end(), static_cast<uint32_t>(place)) - p.places.begin());
        return static_cast<int>(
            std::lower_bound(p.refs.begin(), p.refs.end(), std::make_pair(poiNames.indexOf(code(name)), local)) -
            p.refs.begin());
    };
    uint32_t recordsAt = at + FMT_ISD_SIZE;
    for (int i : s.pois) {
        const Poi &poi = map.pois[static_cast<size_t>(i)];
        std::vector<uint8_t> text;
        for (const PoiContentItem &item : poi.content) {
            if (item.tag >= FMT_CONTENT_ESCAPE) put8(text, FMT_CONTENT_ESCAPE);
            put8(text, item.tag);
            // In the map's text code like every other text, so the details read as one text.
            std::string value = code(item.value);
            text.insert(text.end(), value.begin(), value.end());
        }
        int r1 = refOf(poi.name, poi.place), r2 = poi.name2.empty() ? -1 : refOf(poi.name2, poi.place);
        // A flag bit says that its field follows. Rank, type and names are written when they
        // differ from the carried ones: of three neighbours with type 7, just the first stores it.
        uint8_t flags = 0;
        if (poi.rank != rank) flags |= FMT_POI_RANK;
        if (poi.type != type) flags |= FMT_POI_TYPE;
        if (r1 != ref1) flags |= FMT_POI_NAME1;
        // The format has no way to clear an inherited second name. planLevels therefore puts the
        // POIs without one first; without that order they would show the name of an earlier
        // record.
        if (r2 >= 0 && r2 != ref2) flags |= FMT_POI_NAME2;
        if (poi.hasValue) flags |= FMT_POI_VALUE;
        if (poi.flag20) flags |= FMT_POI_FLAG20;
        if (!text.empty()) flags |= FMT_POI_CONTENT;
        if (!poi.points.empty()) flags |= FMT_POI_POINTS;
        if (records)
            records->push_back({i, p.level, recordsAt + static_cast<uint32_t>(recordBytes.size()),
                                static_cast<uint32_t>(content.size())});
        put8(recordBytes, flags);
        // The position was snapped to whole steps from this centre, so the shift drops nothing.
        put24(recordBytes, pack((poi.x - s.cx) >> shift, (poi.y - s.cy) >> shift));
        // The fields carry no labels, so their order is part of the format and the flags alone
        // tell which are there.
        if (flags & FMT_POI_RANK) put8(recordBytes, poi.rank);
        if (flags & FMT_POI_TYPE) put16(recordBytes, static_cast<uint32_t>(poi.type));
        if (flags & FMT_POI_NAME1) put16(recordBytes, static_cast<uint32_t>(r1));
        if (flags & FMT_POI_NAME2) put16(recordBytes, static_cast<uint32_t>(r2));
        if (flags & FMT_POI_VALUE) put32(recordBytes, poi.value);
        // The record holds just the length. The texts go into the content block in record order,
        // so a reader finds one by adding up the lengths before it.
        if (flags & FMT_POI_CONTENT) put8(recordBytes, static_cast<uint32_t>(text.size()));
        if (flags & FMT_POI_POINTS) {
            put8(recordBytes, static_cast<uint32_t>(poi.points.size()));
            for (auto [x, y] : poi.points) put24(recordBytes, pack((x - s.cx) >> shift, (y - s.cy) >> shift));
        }
        rank = poi.rank;
        type = static_cast<uint16_t>(poi.type);
        ref1 = r1;
        // A POI without a second name leaves the carried one in place, as a reader does.
        if (r2 >= 0) ref2 = r2;
        content.insert(content.end(), text.begin(), text.end());
    }
    for (int i : s.settlements) {
        const PoiSettlement &st = map.settlements[static_cast<size_t>(i)];
        uint32_t local = static_cast<uint32_t>(
            std::lower_bound(p.settlementPlaces.begin(), p.settlementPlaces.end(), static_cast<uint32_t>(st.place)) -
            p.settlementPlaces.begin());
        auto ref = std::lower_bound(p.settlementRefs.begin(), p.settlementRefs.end(),
                                    std::make_pair(settlementNames.indexOf(code(st.name)), local));
        // The low bits hold the position in settlementRefs; the marker and the extra flag sit
        // above them in the same 16 bits.
        uint32_t head = static_cast<uint32_t>(ref - p.settlementRefs.begin());
        if (st.marker) head |= FMT_SETTLEMENT_MARKER;
        if (st.extra >= 0) head |= FMT_SETTLEMENT_EXTRA;
        put16(settlementBytes, head);
        put24(settlementBytes, pack((st.x - s.cx) >> shift, (st.y - s.cy) >> shift));
        if (st.extra >= 0) put8(settlementBytes, static_cast<uint32_t>(st.extra));
    }
    // The header of seven 32-bit words has to come to FMT_ISD_SIZE bytes, because recordsAt was
    // worked out from that size.
    std::vector<uint8_t> d;
    uint32_t settlementsAt = recordsAt + static_cast<uint32_t>(recordBytes.size());
    put32(d, 0);
    // The content begins where the settlements end. This offset and the order of the three inserts
    // below must agree.
    put32(d, settlementsAt + static_cast<uint32_t>(settlementBytes.size()));
    put32(d, 0);
    put32(d, recordsAt);
    put32(d, static_cast<uint32_t>(recordBytes.size()));
    put32(d, settlementsAt);
    put32(d, static_cast<uint32_t>(settlementBytes.size()));
    d.insert(d.end(), recordBytes.begin(), recordBytes.end());
    d.insert(d.end(), settlementBytes.begin(), settlementBytes.end());
    d.insert(d.end(), content.begin(), content.end());
    return d;
}

std::vector<uint8_t> PoiWriter::superData(const SuperPlan &p, uint32_t at) const
{
    std::vector<uint8_t> arrays[7];
    for (uint8_t c : p.categories) put8(arrays[POI_ARRAY_A], c);
    for (uint16_t t : p.types) put16(arrays[POI_ARRAY_B], t);
    // Name index in the low bits, local place above the shift. refs is sorted, so the entries are
    // ordered by name index and then by place.
    for (auto [name, place] : p.refs) put32(arrays[POI_ARRAY_C], name | place << FMT_NAMEREF_PLACE_SHIFT);
    for (auto [type, ref] : p.typeRefs) put32(arrays[POI_ARRAY_D], type | ref << FMT_TYPEREF_NAME_SHIFT);
    for (uint32_t e : p.places) put16(arrays[POI_ARRAY_E], e);
    for (auto [name, place] : p.settlementRefs) put32(arrays[POI_ARRAY_F], name | place << FMT_NAMEREF_PLACE_SHIFT);
    for (uint32_t e : p.settlementPlaces) put16(arrays[POI_ARRAY_G], e);
    std::vector<uint8_t> d(FMT_ISX_SIZE, 0);
    uint32_t offset = at + FMT_ISX_SIZE;
    for (int k = 0; k < 7; ++k) {
        // An array starts where the one before it ends: with 3 category bytes, B begins 3 bytes
        // after A. The inserts below must keep this order.
        set32(d, FMT_ISX_ARRAYS + 4 * static_cast<size_t>(k), offset);
        // The header counts elements, not bytes, so the byte size is divided by the element size.
        set16(d, static_cast<size_t>(FMT_ISX_COUNT[k]),
              static_cast<uint32_t>(arrays[k].size() / static_cast<size_t>(FMT_ISX_ELEMENT[k])));
        offset += static_cast<uint32_t>(arrays[k].size());
    }
    for (auto &a : arrays) d.insert(d.end(), a.begin(), a.end());
    return d;
}

// Chunks follow one another without gaps from offset 0, and an empty chunk has the offset of its
// successor. The sizes must be final before this runs.
void PoiWriter::layout()
{
    chunkOffset.assign(chunks.size(), 0);
    uint32_t at = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        chunkOffset[i] = at;
        at += static_cast<uint32_t>(chunks[i].data.size());
    }
}

WrittenPoiMap PoiWriter::write()
{
    validate();
    planNames();
    planLevels();
    int dataChunks = 0;
    for (auto &supers : levels)
        for (SuperPlan &p : supers) dataChunks += 1 + static_cast<int>(p.sectors.size());
    int extra = map.version >= FMT_POI_VERSION_TABLES ? FMT_ROAD_EXTRA_TABLES : 0;
    // The data chunks come after the fixed tables, and the address tables of newer versions at the
    // very end. chunks must not be resized from here on, because gi and other references point
    // into it.
    chunks.assign(static_cast<size_t>(FMT_IC_SECTOR_DATA + dataChunks + extra), Chunk{});
    chunks[0].dynamic = false;
    for (int c = FMT_IC_SECTOR_TABLE; c < FMT_IC_SECTOR_DATA; ++c) chunks[static_cast<size_t>(c)].dynamic = false;

    std::vector<uint8_t> &gi = chunks[0].data;
    gi.assign(FMT_PGI_SIZE, 0);
    std::copy(map.title.begin(), map.title.end(), gi.begin() + FMT_PGI_NAME);
    set16(gi, FMT_PGI_VERSION, static_cast<uint32_t>(map.version));
    gi[FMT_PGI_ENCODING] = map.encoding;
    gi[FMT_PGI_FLAGS] = map.flags;

    // The sizing run of the text chunks; their offsets are filled in by the second run after
    // layout().
    fillTables(false);
    Chunk &pi = chunks[FMT_IC_PLACE_INDEX];
    for (const PoiPlace &p : map.places) {
        // A place takes eight 16-bit numbers, seven names and the postal code, 16 bytes in all.
        // Index 0 is the empty text.
        for (const std::string &n : p.names) put16(pi.data, n.empty() ? 0 : placeNames.indexOf(code(n)));
        put16(pi.data, p.postal.empty() ? 0 : postalCodes.indexOf(code(p.postal)));
    }
    pi.records = static_cast<uint32_t>(map.places.size());
    for (const PoiCategory &c : map.categories) put8(chunks[FMT_IC_CATEGORY_CODES].data, c.code);
    chunks[FMT_IC_CATEGORY_CODES].records = static_cast<uint32_t>(map.categories.size());
    for (size_t t = 0; t < map.types.size(); ++t)
        put32(chunks[FMT_IC_TYPE_TABLE].data, static_cast<uint32_t>(t) | uint32_t(map.types[t].category)
                                                                             << FMT_TYPE_CATEGORY_SHIFT);
    chunks[FMT_IC_TYPE_TABLE].records = static_cast<uint32_t>(map.types.size());
    if (extra) {
        RoadMap formats;
        // Without a road map the address tables are made from a default RoadMap.
        if (map.formats) formats = *map.formats;
        Chunk tables[FMT_ROAD_EXTRA_TABLES];
        writeAddressTables(formats, tables);
        for (int k = 0; k < extra; ++k) chunks[static_cast<size_t>(FMT_IC_SECTOR_DATA + dataChunks + k)] = tables[k];
    }
    // Sizes first (headers and data do not depend on where they land), then the content.
    for (size_t l = 0; l < levels.size(); ++l) {
        for (SuperPlan &p : levels[l]) {
            for (SectorPlan &s : p.sectors) {
                // Built with offset 0 for its size alone; the same call with the real offset
                // replaces it below.
                chunks[static_cast<size_t>(FMT_IC_SECTOR_DATA + s.index)].data = sectorData(p, s, 0, nullptr);
                // Reserves the table row with zero bytes. The rows written below must come to the
                // same size, or the chunks behind them would move.
                chunks[FMT_IC_SECTOR_TABLE + l].data.resize(chunks[FMT_IC_SECTOR_TABLE + l].data.size() + FMT_IS_SIZE);
                chunks[FMT_IC_SECTOR_TABLE + l].records++;
            }
            chunks[static_cast<size_t>(FMT_IC_SECTOR_DATA + p.index)].data = superData(p, 0);
            chunks[FMT_IC_SUPER_TABLE + l].data.resize(chunks[FMT_IC_SUPER_TABLE + l].data.size() + FMT_ISS_SIZE);
            chunks[FMT_IC_SUPER_TABLE + l].records++;
        }
    }
    layout();
    fillTables(true);
    WrittenPoiMap out;
    int64_t side = map.sectorSide, superSide = side * map.superFactor;
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (size_t l = 0; l < levels.size(); ++l) {
        std::vector<uint8_t> &sectorTable = chunks[FMT_IC_SECTOR_TABLE + l].data,
                             &superTable = chunks[FMT_IC_SUPER_TABLE + l].data;
        sectorTable.clear();
        superTable.clear();
        auto chunkEnd = [&](int index) {
            size_t c = static_cast<size_t>(FMT_IC_SECTOR_DATA + index);
            return chunkOffset[c] + static_cast<uint32_t>(chunks[c].data.size());
        };
        // A sector's range is its data chunk; a super sector's the data of its sectors.
        auto header = [&](std::vector<uint8_t> &b, int index, int first, int last, int32_t cx, int32_t cy, int64_t s) {
            put32(b, chunkOffset[static_cast<size_t>(FMT_IC_SECTOR_DATA + first)]);
            put32(b, chunkEnd(last));
            put32(b, static_cast<uint32_t>(cx));
            put32(b, static_cast<uint32_t>(cy));
            put32(b, static_cast<uint32_t>(s));
            put16(b, static_cast<uint32_t>(index));
        };
        for (SuperPlan &p : levels[l]) {
            for (SectorPlan &s : p.sectors) {
                size_t c = static_cast<size_t>(FMT_IC_SECTOR_DATA + s.index);
                // The offset has the same width as in the sizing pass, so the size stays. This
                // pass also collects the records, in file order.
                chunks[c].data = sectorData(p, s, chunkOffset[c], &out.records);
                header(sectorTable, s.index, s.index, s.index, s.cx, s.cy, side);
                put8(sectorTable, static_cast<uint32_t>(shift));
                put8(sectorTable, 0);
                // The map's bounds are made of whole sectors, not of positions: a centre of 10240
                // with side 4096 covers 8192 to 12288.
                x1 = std::min<int32_t>(x1, static_cast<int32_t>(s.cx - side / 2));
                y1 = std::min<int32_t>(y1, static_cast<int32_t>(s.cy - side / 2));
                x2 = std::max<int32_t>(x2, static_cast<int32_t>(s.cx + side / 2));
                y2 = std::max<int32_t>(y2, static_cast<int32_t>(s.cy + side / 2));
                if (l == 0) {
                    const std::vector<uint8_t> &d = chunks[c].data;
                    uint32_t at = get32(d, FMT_ISD_SETTLEMENTS);
                    for (int i : s.settlements) {
                        if (out.settlementOffset.size() < map.settlements.size())
                            out.settlementOffset.resize(map.settlements.size());
                        out.settlementOffset[static_cast<size_t>(i)] = at;
                        // Settlement records differ in length by the extra byte, so the offset has
                        // to be added up record by record.
                        at += FMT_SETTLEMENT_SIZE + (map.settlements[static_cast<size_t>(i)].extra >= 0 ? 1 : 0);
                    }
                }
            }
            size_t c = static_cast<size_t>(FMT_IC_SECTOR_DATA + p.index);
            chunks[c].data = superData(p, chunkOffset[c]);
            header(superTable, p.index, p.sectors.front().index, p.sectors.back().index, p.cx, p.cy, superSide);
            put8(superTable, 0);
            put8(superTable, static_cast<uint32_t>(p.level));
            put16(superTable, static_cast<uint32_t>(p.firstSector));
            // The end is exclusive: a super sector of 2 sectors with firstSector 3 writes 3 and 5.
            put16(superTable, static_cast<uint32_t>(p.firstSector + static_cast<int>(p.sectors.size())));
        }
        out.sectors[l] = static_cast<int>(chunks[FMT_IC_SECTOR_TABLE + l].records);
        out.supers[l] = static_cast<int>(chunks[FMT_IC_SUPER_TABLE + l].records);
    }
    // Known only after the loop. Overwriting fields of the header chunk leaves its size alone, so
    // the offsets still hold.
    set32(gi, FMT_GI_X1, static_cast<uint32_t>(x1));
    set32(gi, FMT_GI_Y1, static_cast<uint32_t>(y1));
    set32(gi, FMT_GI_X2, static_cast<uint32_t>(x2));
    set32(gi, FMT_GI_Y2, static_cast<uint32_t>(y2));
    MapImage image = layoutChunks(chunks);
    // The stored offsets are right only if layoutChunks put each chunk where layout() predicted.
    // The flag bit in the table entry is masked out before the comparison.
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunkOffset[i] != (get32(image.chk, 4 + i * FMT_CHK_ENTRY_SIZE) & ~FMT_CHUNK_DYNAMIC)) fail("chunk moved");
    out.file = std::move(image.file);
    out.chk = std::move(image.chk);
    out.poiNames = poiNames.names;
    out.placeNames = placeNames.names;
    out.settlementNames = settlementNames.names;
    out.postalCodes = postalCodes.names;
    return out;
}

} // namespace

// Takes a fresh writer for each map, so no shift or chunk is left from an earlier one. After an
// exception the model may already be partly snapped.
WrittenPoiMap writePoiMap(PoiMap &map) { return PoiWriter(map).write(); }

// Drops the last three characters and keeps the dot before them. A name shorter than three just
// gets the ending: "AB" becomes "ABbm".
std::string poiIconFileName(const std::string &mapFileName)
{
    return mapFileName.size() < 3 ? mapFileName + "bm" : mapFileName.substr(0, mapFileName.size() - 3) + "bm";
}

} // namespace mapgen
