// POI records and tables: a written model decodes to exactly the model (records with their
// inherited fields, settlements, arrays, every table in every language, content), the worked
// edge cases, and damaged maps that must not lead a decoder outside its chunk.
#include "poifixture.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/language/la.h"

#include <map>
#include <set>

namespace {

// Decoded text is compared in its stored form, so each plain model string goes through the
// writer's conversion for encoding 1, the encoding the loaded map reports in
// TablesReadInEveryLanguage.
std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }

// Offsets in `written` count from the start of the map file. Tests add mapfile_getMapStart to turn
// one into the address that the decoders take.
class PoiRecordTest : public PoiFixture {
  protected:
    // Google Test builds a new fixture object for each test, so a test may change its model before
    // calling load without affecting the others.
    mapgen::PoiMap model = samplePoiMap();
    mapgen::WrittenPoiMap written;

    // Returns void because ASSERT_EQ can only be used in a function without a result.
    void load(mapgen::PoiMap &m, const std::string &name = "TESTI1.MAP")
    {
        written = mapgen::writePoiMap(m);
        addPoiMap(name, written);
        ASSERT_EQ(startPoiEngine(), 1) << host_debugOutput();
    }

    // A name reference in a record counts within its super sector. It is first turned into a name
    // index of the whole map, and the text is then copied by that index, so `super` must be the
    // one that covers the record.
    std::string poiName(MapHandle map, uint8_t *super, int ref)
    {
        char name[POI_NAME_SIZE];
        enpoi_getPoiName(name, map, enpoi_getNameRefIndex(map, super, ref));
        return name;
    }

    // A place entry is a row of 16-bit place name indexes, one for each level, so level 5 is read
    // from bytes 10 and 11. EXPECT_EQ is used because the function returns a value, which
    // ASSERT_EQ does not allow.
    std::string placeOf(MapHandle map, int entry, int level)
    {
        uint8_t raw[FMT_POI_PLACE_ENTRY];
        EXPECT_EQ(enpoi_getGlobalPlaceIndex(raw, map, entry), 1);
        char name[POI_NAME_SIZE];
        enpoi_getPlaceName(name, map, gebytes_readU16(raw + 2 * level));
        return name;
    }
};

// Walks super sectors, their sectors and their records on both levels, and finds the model POI
// behind each record by its address. What was met is gathered in `seen` and compared at the end,
// since a record the walk skipped would otherwise go unnoticed.
TEST_F(PoiRecordTest, EveryRecordOfEveryLevelDecodesToTheModel)
{
    load(model);
    MapHandle map = poiMap(0);
    uint32_t base = mapfile_getMapStart(map);
    // The walk yields addresses and the writer gives offsets, so the records are keyed by map
    // start plus offset. The pointers refer into written.records, which must not change while they
    // are in use.
    std::map<uint32_t, const mapgen::WrittenPoiRecord *> byAddress;
    for (const auto &r : written.records) byAddress[base + r.offset] = &r;
    // A multiset, so that a POI met twice on one level shows up as an extra entry instead of being
    // merged.
    std::multiset<int> seen[2];
    for (int level = 0; level < 2; ++level) {
        for (int s = 0; s < enpoi_getSuperSectorCount(map, level); ++s) {
            uint8_t *super = enpoi_getSuperSector(map, level, s);
            ASSERT_NE(super, nullptr);
            // Held for the whole loop body, because `super` is still read for names and places
            // after more sectors have been fetched.
            SvmSectorLock keep(super);
            // The sector range is half open: the first index belongs to this super sector, the end
            // index does not. The numbers count through the level, so they go straight to
            // enpoi_getSector.
            for (int i = gebytes_readU16(super + FMT_ISS_FIRST_SECTOR); i < gebytes_readU16(super + FMT_ISS_END_SECTOR);
                 ++i) {
                uint8_t *sector = enpoi_getSector(map, level, i);
                ASSERT_NE(sector, nullptr);
                SvmSectorLock keepSector(sector);
                // One object serves all records of a sector and is cleared only here, so each
                // decode starts from what the record before it left in it.
                PoiRecord r = {};
                // Address 0 ends the walk, both for a sector without records and after the last
                // record. The following address is kept in `next`, because `a` is still needed for
                // enpoi_findNameRefs.
                for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0;) {
                    uint32_t next = enpoi_decodePoi(&r, sector, a);
                    // This has to stop the test, since operator[] would insert a null pointer for
                    // an unknown address and the next line would dereference it.
                    ASSERT_TRUE(byAddress.count(a)) << a;
                    const mapgen::WrittenPoiRecord &w = *byAddress[a];
                    const mapgen::Poi &p = model.pois[static_cast<size_t>(w.poi)];
                    SCOPED_TRACE(p.name);
                    EXPECT_EQ(w.level, level);
                    EXPECT_EQ(r.x, p.x);
                    EXPECT_EQ(r.y, p.y);
                    EXPECT_EQ(r.rank, p.rank);
                    EXPECT_EQ(r.type, p.type);
                    // A POI without a value must give 0, so a value left in `r` by the record
                    // before would fail here.
                    EXPECT_EQ(r.value, p.hasValue ? p.value : 0u);
                    EXPECT_EQ((r.flags & FMT_POI_FLAG20) != 0, p.flag20);
                    ASSERT_TRUE(r.hasName1);
                    EXPECT_EQ(poiName(map, super, r.nameRef1), coded(p.name));
                    EXPECT_EQ(r.hasName2 != 0, !p.name2.empty());
                    if (!p.name2.empty()) { EXPECT_EQ(poiName(map, super, r.nameRef2), coded(p.name2)); }
                    EXPECT_EQ(r.lastNameRef, p.name2.empty() ? r.nameRef1 : r.nameRef2);
                    // The place entry through the local place of the name reference.
                    int local = enpoi_getNameRefPlace(map, super, r.lastNameRef);
                    // The place is reached in two hops: the name reference gives a place number
                    // local to the super sector, and that number gives the entry in the map's
                    // place index, which is what the model stores.
                    EXPECT_EQ(enpoi_getNameRefPlaceEntry(map, super, local), p.place);
                    PoiPoints points;
                    enpoi_decodeContentPoints(&points, &r);
                    // The decoder returns at most 16 points, so a POI with more is compared on its
                    // first 16.
                    ASSERT_EQ(points.count, std::min<size_t>(p.points.size(), 16));
                    for (int k = 0; k < points.count; ++k) {
                        EXPECT_EQ(points.points[k].x, p.points[static_cast<size_t>(k)].first);
                        EXPECT_EQ(points.points[k].y, p.points[static_cast<size_t>(k)].second);
                    }
                    // Comes before the first enpoi_nextContentItem call, which then steps through
                    // the content of this record.
                    enpoi_findContent(&r);
                    std::vector<std::pair<int, std::string>> items;
                    PoiContentItem item;
                    // `pos` is the decoder's own cursor: it starts at 0 and each call returns the
                    // value for the next one. Tag 0 marks the end and is not an item.
                    for (int pos = 0;;) {
                        pos = enpoi_nextContentItem(&item, &r, pos);
                        if (item.tag == 0) break;
                        items.push_back({item.tag, item.text});
                    }
                    // Built in model order, so the comparison also checks the order of the items.
                    std::vector<std::pair<int, std::string>> want;
                    for (const auto &c : p.content) want.push_back({c.tag, coded(c.value)});
                    EXPECT_EQ(items, want);
                    int refs[2];
                    // Finds the same references from the address alone, without the decoded
                    // record. A missing second name is -1 here, while the record reports it
                    // through hasName2.
                    ASSERT_EQ(enpoi_findNameRefs(&refs[0], &refs[1], sector, a), 1);
                    EXPECT_EQ(refs[0], r.nameRef1);
                    EXPECT_EQ(refs[1], p.name2.empty() ? -1 : r.nameRef2);
                    seen[level].insert(w.poi);
                    a = next;
                }
            }
        }
    }
    // Level 0 holds every POI of the sample and level 1 those of rank 2 or higher, so a POI of
    // rank 2 is expected once on each level.
    std::multiset<int> want[2];
    for (size_t i = 0; i < model.pois.size(); ++i) {
        want[0].insert(static_cast<int>(i));
        if (model.pois[i].rank >= 2) want[1].insert(static_cast<int>(i));
    }
    EXPECT_EQ(seen[0], want[0]);
    EXPECT_EQ(seen[1], want[1]);
    // Checked after the loops, when the sector locks have gone out of scope; a chunk that is still
    // locked would mean an unbalanced lock in the decoders.
    EXPECT_EQ(lockedPoiChunks(), 0);
}

// Goes the other way from the walk above: from a bare address to its map, super sector, sector and
// names.
TEST_F(PoiRecordTest, AddressesResolveToTheirMapSuperSectorAndSector)
{
    load(model);
    MapHandle map = poiMap(0);
    uint32_t base = mapfile_getMapStart(map);
    for (const auto &w : written.records) {
        uint32_t a = base + w.offset;
        EXPECT_EQ(enpoi_findMap(a), map);
        uint8_t *super = enpoi_findSuperSector(map, a);
        ASSERT_NE(super, nullptr);
        // Levels are searched from the top: a record of level 1 is found there.
        EXPECT_EQ(super[FMT_ISS_LEVEL], w.level);
        uint8_t *sector = enpoi_findSector(map, super, a);
        ASSERT_NE(sector, nullptr);
        // A sector that already covers the address has to come back unchanged.
        EXPECT_EQ(enpoi_getSectorFor(map, sector, super, a), sector);
        char name1[POI_NAME_SIZE], name2[POI_NAME_SIZE];
        ASSERT_EQ(enpoi_getPoiNames(a, name1, name2), 1);
        EXPECT_EQ(std::string(name1), coded(model.pois[static_cast<size_t>(w.poi)].name));
        EXPECT_EQ(std::string(name2), coded(model.pois[static_cast<size_t>(w.poi)].name2));
    }
    // The end address is the first one past the map, so it belongs to no map.
    EXPECT_EQ(enpoi_findMap(mapfile_getMapEnd(map)), nullptr);
    EXPECT_EQ(enpoi_findSuperSector(map, base), nullptr); // the global info
}

// Each entry is decoded on its own with no sector given, so the decoder has to work from the
// address. Offsets and model settlements share the same order.
TEST_F(PoiRecordTest, SettlementsDecodeToTheModel)
{
    load(model);
    MapHandle map = poiMap(0);
    uint32_t base = mapfile_getMapStart(map);
    for (size_t i = 0; i < model.settlements.size(); ++i) {
        const mapgen::PoiSettlement &s = model.settlements[i];
        uint32_t a = base + written.settlementOffset[i];
        PoiSettlementEntry e = {};
        enpoi_decodePoiEntry(&e, nullptr, a);
        EXPECT_EQ(e.x, s.x);
        EXPECT_EQ(e.y, s.y);
        EXPECT_EQ((e.head & FMT_SETTLEMENT_MARKER) != 0, s.marker);
        // An entry takes 5 bytes, or 6 with the extra byte. The model marks a missing extra with a
        // negative number, while the decoder reports it as 0.
        EXPECT_EQ(e.length, s.extra < 0 ? 5 : 6);
        EXPECT_EQ(e.extra, s.extra < 0 ? 0 : s.extra);
        uint8_t *super = enpoi_findSuperSector(map, a);
        char name[POI_NAME_SIZE];
        // The entry's reference leads to two things, checked one after the other: the settlement's
        // name and, through a local place number, its place entry.
        enpoi_getSettlementName(name, map, enpoi_getSectorSettlementIndex(map, super, e.ref));
        EXPECT_EQ(std::string(name), coded(s.name));
        int local = enpoi_getSettlementRefPlace(map, super, e.ref);
        EXPECT_EQ(enpoi_getSettlementPlaceEntry(map, super, local), s.place);
    }
}

TEST_F(PoiRecordTest, TablesReadInEveryLanguage)
{
    load(model);
    MapHandle map = poiMap(0);
    ASSERT_EQ(enpoi_getTypeCount(map), static_cast<int>(model.types.size()));
    ASSERT_EQ(enpoi_getCategoryCount(map), static_cast<int>(model.categories.size()));
    char text[POI_NAME_SIZE];
    // Language 1 (UK English) has no block: pass 2 gives language 0.
    const int languages[] = {0, 1, mapgen::POI_LANG_FRENCH, mapgen::POI_LANG_GERMAN, mapgen::POI_LANG_ITALIAN};
    // block[k] is the position in the model's `names` for languages[k]: French, at k = 2, reads
    // names[1], while languages 0 and 1 share names[0].
    const int block[] = {0, 0, 1, 2, 3};
    for (int k = 0; k < 5; ++k) {
        // The language is global and the name getters take no argument for it.
        // enpoi_getTypeNameDefault must keep giving names[0] whatever is set here.
        la_setLanguage(languages[k]);
        SCOPED_TRACE(languages[k]);
        for (size_t i = 0; i < model.types.size(); ++i) {
            const mapgen::PoiType &t = model.types[i];
            enpoi_getTypeName(text, map, static_cast<int>(i));
            EXPECT_EQ(std::string(text), coded(t.names[block[k]]));
            enpoi_getTypeNameDefault(text, map, static_cast<int>(i));
            EXPECT_EQ(std::string(text), coded(t.names[0]));
            EXPECT_EQ(enpoi_getTypeCategory(map, static_cast<int>(i)), t.category);
            enpoi_getTypeIcon(text, map, static_cast<int>(i));
            EXPECT_EQ(std::string(text), t.icon);
        }
        for (size_t i = 0; i < model.categories.size(); ++i) {
            EXPECT_EQ(enpoi_getCategoryCode(map, static_cast<int>(i)), model.categories[i].code);
            enpoi_getCategoryName(text, map, static_cast<int>(i));
            EXPECT_EQ(std::string(text), coded(model.categories[i].names[block[k]]));
        }
        for (const mapgen::PoiContentTag &tag : model.tags) {
            // The result is the length of the coded text, which need not equal that of the plain
            // model string.
            EXPECT_EQ(enpoi_getContentTag(text, map, tag.tag), static_cast<int>(coded(tag.names[block[k]]).size()));
            EXPECT_EQ(std::string(text), coded(tag.names[block[k]]));
        }
        EXPECT_EQ(enpoi_getContentTag(text, map, 9), 0); // no such tag
    }
    for (size_t e = 0; e < model.places.size(); ++e)
        for (int level : {0, 2, 5, 6})
            EXPECT_EQ(placeOf(map, static_cast<int>(e), level), coded(model.places[e].names[level]));
    // Starts at 1, although entry 0 is still part of the count compared below.
    for (size_t i = 1; i < written.postalCodes.size(); ++i) {
        EXPECT_EQ(enpoi_getPostalCode(text, map, static_cast<int>(i)), static_cast<int>(written.postalCodes[i].size()));
        EXPECT_EQ(std::string(text), written.postalCodes[i]);
    }
    EXPECT_EQ(enpoi_getNameCount(map), static_cast<int>(written.poiNames.size()));
    EXPECT_EQ(enpoi_getSettlementNameCount(map), static_cast<int>(written.settlementNames.size()));
    EXPECT_EQ(enpoi_getPlaceNameCount(map), static_cast<int>(written.placeNames.size()));
    EXPECT_EQ(enpoi_getPostalCodeCount(map), static_cast<int>(written.postalCodes.size()));
    char tag[FMT_PGI_NAME_SIZE];
    enpoi_getMapTag(tag, map);
    EXPECT_STREQ(tag, model.title.c_str());
    EXPECT_EQ(enpoi_getMapEncoding(map), 1);
}

// Compares all four tables with mapgen::writeAddressTables byte for byte. The model only points at
// `formats`, so that object has to live until load has written the map.
TEST_F(PoiRecordTest, FormatTablesOfVersion102AreTheRoadWritersTables)
{
    mapgen::RoadMap formats;
    formats.formatAliases = {{"TESTLAND", 7}};
    formats.formatRows = {{7, 0, 0, 0, 1, "", ""}, {7, 4, 0, 0, 0, "NO ", ""}};
    formats.profiles = {{7, {1, 2, 3}}};
    formats.countries = {"TESTLAND"};
    formats.countryProfiles = {7};
    model.formats = &formats;
    load(model);
    MapHandle map = poiMap(0);
    mapgen::Chunk tables[4];
    mapgen::writeAddressTables(formats, tables);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(enpoi_getFormatCount(map, k), static_cast<int>(tables[k].records)) << k;
        // One buffer serves the records of all four tables, so it must be at least as large as the
        // biggest size in FMT_ROAD_EXTRA_RECORD.
        uint8_t record[76];
        int size = FMT_ROAD_EXTRA_RECORD[k];
        for (int n = 0; n < enpoi_getFormatCount(map, k); ++n) {
            ASSERT_EQ(enpoi_getFormatRecord(record, map, k, n), 1);
            EXPECT_EQ(std::vector<uint8_t>(record, record + size),
                      std::vector<uint8_t>(tables[k].data.begin() + n * size, tables[k].data.begin() + (n + 1) * size));
        }
        // The count itself is the first index out of range. The call fails and leaves a zero first
        // byte in a buffer that has just held table rows.
        EXPECT_EQ(enpoi_getFormatRecord(record, map, k, enpoi_getFormatCount(map, k)), 0);
        EXPECT_EQ(record[0], 0);
    }
}

// The worked examples, by hand.
TEST_F(PoiRecordTest, HandTableOfEdgeCases)
{
    // The shortest record is the head byte and three position bytes. With all head bits set the
    // length is 17, and the 6 bytes added here bring it to 23.
    EXPECT_EQ(enpoi_recordLength(0x00), 4);
    EXPECT_EQ(enpoi_recordLength(0xFF) + 3 * 2, 23);
    // A POI at (-1, -2048) steps from its sector's centre is stored as 0x800FFF.
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 3);
    // With a single level, POI 0 is written once, so the search below has one record to find.
    m.levelMinRank = {0};
    m.pois[0].x = m.pois[1].x, m.pois[0].y = m.pois[1].y; // one sector
    m.pois[0].points = std::vector<std::pair<int32_t, int32_t>>(20, {m.pois[0].x, m.pois[0].y});
    m.pois[0].content = {{1, "MO-FR"}, {37, "ABC"}};
    m.pois[0].name = "AAA";
    written = mapgen::writePoiMap(m);
    const mapgen::WrittenPoiRecord *w = nullptr;
    for (const auto &r : written.records)
        if (r.poi == 0) w = &r;
    ASSERT_NE(w, nullptr);
    // The position is patched after writing. Bytes 1 to 3 of the record become FF 0F 80: the low
    // 12 bits, 0xFFF, are x = -1 and the high 12 bits, 0x800, are y = -2048.
    mapgen::set16(written.file, w->offset + 1, 0x0FFF);
    written.file[w->offset + 3] = 0x80;
    addPoiMap("TESTI1.MAP", written);
    ASSERT_EQ(startPoiEngine(), 1);
    MapHandle map = poiMap(0);
    uint32_t a = mapfile_getMapStart(map) + w->offset;
    uint8_t *super = enpoi_findSuperSector(map, a);
    uint8_t *sector = enpoi_findSector(map, super, a);
    ASSERT_NE(sector, nullptr);
    int shift = sector[FMT_IS_SHIFT];
    int32_t cx = static_cast<int32_t>(gebytes_readU32(sector + FMT_IS_X)),
            cy = static_cast<int32_t>(gebytes_readU32(sector + FMT_IS_Y));
    PoiRecord r = {};
    // With a null sector the decoder must find the sector from the address to get the centre and
    // the shift.
    enpoi_decodePoi(&r, nullptr, a);
    EXPECT_EQ(r.address, a);
    // One step is 1 << shift map units. With a shift of 4 the POI would lie 16 units below cx and
    // 32768 below cy.
    EXPECT_EQ(r.x, cx - (1 << shift));
    EXPECT_EQ(r.y, cy - (2048 << shift));
    // 20 points give 16.
    EXPECT_EQ(r.pointCount, 20);
    PoiPoints points;
    enpoi_decodeContentPoints(&points, &r);
    EXPECT_EQ(points.count, 16);
    // Tag 1 with the weekday range, then byte 30 escaping tag 37.
    enpoi_findContent(&r);
    PoiContentItem item;
    int pos = enpoi_nextContentItem(&item, &r, 0);
    EXPECT_EQ(item.tag, 1);
    EXPECT_EQ(std::string(item.text), coded("MO-FR"));
    pos = enpoi_nextContentItem(&item, &r, pos);
    EXPECT_EQ(item.tag, 37);
    EXPECT_EQ(std::string(item.text), coded("ABC"));
    // At the end the position comes back unchanged along with tag 0, so a caller can stop on
    // either sign.
    EXPECT_EQ(enpoi_nextContentItem(&item, &r, pos), pos);
    EXPECT_EQ(item.tag, 0);
    // A name index at the count is empty.
    char text[POI_NAME_SIZE] = "x";
    // `text` holds "x" beforehand, so the empty string must have been written by the call.
    EXPECT_EQ(enpoi_getPoiName(text, map, enpoi_getNameCount(map)), 0);
    EXPECT_STREQ(text, "");
    // An unprefixed type name is found in pass 1 only for language 0, in pass 2 otherwise.
    for (int language : {0, 1, 6}) {
        la_setLanguage(language);
        enpoi_getTypeName(text, map, 0);
        EXPECT_EQ(std::string(text), coded(m.types[0].names[0]));
    }
    // Array indexes outside their counts.
    EXPECT_EQ(enpoi_getNameRefIndex(map, super, enpoi_getArrayCount(map, super, POI_ARRAY_C)), -1);
    EXPECT_EQ(enpoi_getNameRefIndex(map, super, -1), -1);
    // Starts at 1 so that the check for 0 proves the failing call clears its output.
    uint32_t word = 1;
    EXPECT_EQ(enpoi_getTypeRef(&word, map, super, 100000), 0);
    EXPECT_EQ(word, 0u);
    uint8_t entry[16];
    // As with the names, an index equal to the count is already outside. The copying getter
    // returns 0, while the category getter returns -1.
    EXPECT_EQ(enpoi_getGlobalPlaceIndex(entry, map, enpoi_getPlaceIndexCount(map)), 0);
    EXPECT_EQ(enpoi_getTypeCategory(map, enpoi_getTypeCount(map)), -1);
}

// Damaged sectors: record walks and content stay inside their chunk.
TEST_F(PoiRecordTest, DamagedSectorWordsStopTheWalkInsideTheChunk)
{
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 30);
    m.levelMinRank = {0};
    written = mapgen::writePoiMap(m);
    // The first sector's data chunk is chunk 100.
    uint32_t at = mapgen::get32(written.chk, 4 + 100 * FMT_CHK_ENTRY_SIZE) & ~FMT_CHUNK_DYNAMIC;
    // A chunk table entry starts with the file offset, whose flag bit is masked off above,
    // followed by the size. The entries begin after the table's first 4 bytes.
    uint32_t size = mapgen::get32(written.chk, 4 + 100 * FMT_CHK_ENTRY_SIZE + 4);
    struct Case {
        const char *what;
        int word;
        uint32_t value;
    } cases[] = {
        {"record bytes past the chunk", FMT_ISD_RECORD_BYTES, 0x7FFFFFFF},
        {"records before the chunk", FMT_ISD_RECORDS, 0},
        {"settlement bytes past the chunk", FMT_ISD_SETTLEMENT_BYTES, size},
        {"content blob past the chunk", FMT_ISD_CONTENT, at + size + 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Google Test calls SetUp and TearDown once around the whole test, so each case calls them
        // itself to start an engine with only its own map.
        SetUp();
        // A fresh copy for each case, so that one damaged word does not carry over into the next.
        mapgen::WrittenPoiMap broken = written;
        mapgen::set32(broken.file, at + static_cast<uint32_t>(c.word), c.value);
        addPoiMap("BRKNI1.MAP", broken);
        ASSERT_EQ(startPoiEngine(), 1);
        MapHandle map = poiMap(0);
        uint8_t *sector = enpoi_getSector(map, 0, 0);
        ASSERT_NE(sector, nullptr);
        uint32_t start = gebytes_readU32(sector + FMT_IS_START), end = gebytes_readU32(sector + FMT_IS_END);
        PoiRecord r = {};
        int records = 0;
        // The cap of 10000 turns a walk that never ends into a failed check instead of a hang.
        // Each address must lie in the sector's range, which includes `start` but not `end`.
        for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && records < 10000; ++records) {
            EXPECT_TRUE(a >= start && a < end);
            a = enpoi_decodePoi(&r, sector, a);
            enpoi_findContent(&r);
            PoiContentItem item;
            // An unchanged position ends the content. The limit of 300 covers damaged content
            // whose position keeps moving.
            for (int pos = 0, k = 0; k < 300; ++k) {
                int next = enpoi_nextContentItem(&item, &r, pos);
                if (next == pos) break;
                pos = next;
            }
        }
        EXPECT_LT(records, 10000);
        PoiSettlementEntry e = {};
        int entries = 0;
        for (uint32_t a = enpoi_getFirstSettlement(sector, map); a != 0 && entries < 10000; ++entries)
            a = enpoi_decodePoiEntry(&e, sector, a);
        EXPECT_LT(entries, 10000);
        EXPECT_EQ(lockedPoiChunks(), 0);
        TearDown();
    }
}

TEST_F(PoiRecordTest, SquaresOfDamagedSectorHeadersStayInRange)
{
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 10);
    m.levelMinRank = {0};
    written = mapgen::writePoiMap(m);
    // Sector 0 stands at the start of the sector table chunk, so the field offsets are added to
    // the chunk's offset directly.
    uint32_t table = mapgen::get32(written.chk, 4 + FMT_IC_SECTOR_TABLE * FMT_CHK_ENTRY_SIZE) & ~FMT_CHUNK_DYNAMIC;
    mapgen::set32(written.file, table + FMT_IS_X, 0x7FFFFFF0);
    mapgen::set32(written.file, table + FMT_IS_Y, 0x80000010);
    mapgen::set32(written.file, table + FMT_IS_SIDE, 0xFFFFFFFF);
    addPoiMap("BRKNI1.MAP", written);
    ASSERT_EQ(startPoiEngine(), 1);
    Rect r = enpoi_getSectorSquare(enpoi_getSector(poiMap(0), 0, 0));
    // The centre lies 15 below the largest x and 16 above the smallest y, and the side is all
    // ones, so plain 32-bit sums would wrap. The right and bottom edges must stop at the limits,
    // while left and top stay on their own side of the centre.
    EXPECT_EQ(r.right, INT32_MAX);
    EXPECT_EQ(r.bottom, INT32_MIN);
    EXPECT_LT(r.left, 0x7FFFFFF0);
    EXPECT_GT(r.top, static_cast<int32_t>(0x80000010));
}

} // namespace
