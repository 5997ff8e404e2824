// Road network and names: maps written by the map-card writer, decoded by the engine and
// compared with the writer's model.
#include "mapfixture.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <set>

namespace {

class RoadTest : public MapFixture {
  protected:
    // The writer's offsets count from the start of their own map, so this start plus an offset is
    // an engine address. Tests with a single map may use the offsets directly, as the first map
    // starts at 0.
    uint32_t base(int map = 0) { return mapfile_getMapStart(englobal_getRoadMaps()[map]); }

    // Collects the addresses of the segments that meet at a node, from the model. A set is used
    // because the order in the node record is not part of the comparison; a loop with both ends at
    // the node counts once. A segment without a second end has a negative end2, which matches no
    // node.
    std::set<uint32_t> nodeSegments(const mapgen::RoadMap &m, const mapgen::WrittenRoadMap &w, int node, uint32_t b)
    {
        std::set<uint32_t> out;
        for (size_t g = 0; g < m.segments.size(); ++g)
            if (m.segments[g].end1 == node || m.segments[g].end2 == node) out.insert(b + w.segmentOffset[g]);
        return out;
    }

    // Every node, segment, shape point, name, place and house-number range equals the model.
    void expectRoundTrip(const mapgen::RoadMap &m, const mapgen::WrittenRoadMap &w, int mapIndex)
    {
        uint32_t b = base(mapIndex);
        MapHandle map = englobal_getRoadMaps()[mapIndex];
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i));
            RoadNode n;
            // The last argument 0 leaves out the segments of glued nodes in other maps, so the
            // result can be compared with this map's model alone.
            ASSERT_EQ(road_getNodeEx(&n, b + w.nodeOffset[i], 0), 1);
            EXPECT_EQ(n.position.x, m.nodes[i].pos.x);
            EXPECT_EQ(n.position.y, m.nodes[i].pos.y);
            // The low four bits of the flags hold the number of segments, which bounds the valid
            // part of the array.
            std::set<uint32_t> got(n.segments, n.segments + (n.flags & 0xF));
            EXPECT_EQ(got, nodeSegments(m, w, static_cast<int>(i), b));
            if (m.nodes[i].twin >= 0) {
                ASSERT_TRUE(n.flags & FMT_NODE_TWIN);
                EXPECT_EQ(n.twin, b + w.nodeOffset[static_cast<size_t>(m.nodes[i].twin)]);
            }
            EXPECT_EQ(n.glueNodeID, m.nodes[i].glueId);
        }
        int endsFromNextRecord = 0;
        for (size_t g = 0; g < m.segments.size(); ++g) {
            SCOPED_TRACE("segment " + std::to_string(g));
            const mapgen::Segment &ms = m.segments[g];
            uint32_t address = b + w.segmentOffset[g];
            uint8_t *sector = road_findSector(address);
            ASSERT_NE(sector, nullptr);
            // The sector stays locked for all reads through its pointer and is released before
            // road_getSegmentNames, which works from the address alone.
            ASSERT_GT(roadfile_lockSector(sector), 0);
            RoadSegment s;
            ASSERT_EQ(road_decodeSegment(&s, sector, address), 1);
            EXPECT_EQ(s.end1, b + w.nodeOffset[static_cast<size_t>(ms.end1)]);
            // A segment without a second end decodes to address 0, not to the map start plus
            // something.
            EXPECT_EQ(s.end2, ms.end2 < 0 ? 0 : b + w.nodeOffset[static_cast<size_t>(ms.end2)]);
            // Counts segments whose second end is taken from the following record instead of being
            // stored; the check after the loop makes sure the town contained some.
            if (s.attributes & FMT_SEG_END2_NEXT) ++endsFromNextRecord;
            EXPECT_EQ((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT, static_cast<uint32_t>(ms.roadClass));
            EXPECT_EQ(road_getSegmentForm(s.attributes), ms.form);
            // The attributes word packs class, form and number of shape points next to the flags,
            // and the flags have only its low byte.
            EXPECT_EQ(s.attributes & 0xFF, ms.flags & 0xFF);
            EXPECT_EQ(s.length, ms.length);
            ASSERT_EQ((s.attributes & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT, ms.shape.size());
            for (size_t k = 0; k < ms.shape.size(); ++k) {
                WorldPoint p = road_getShapePoint(&s, sector, static_cast<int>(k));
                EXPECT_EQ(p.x, ms.shape[k].x);
                EXPECT_EQ(p.y, ms.shape[k].y);
            }
            HouseNumberRanges r;
            ASSERT_EQ(road_getHouseNumberRanges(&r, sector, address), 1);
            if (ms.hasHouseNumbers) {
                EXPECT_EQ(r.first0, ms.house[0].first);
                EXPECT_EQ(r.last0, ms.house[0].last);
                EXPECT_EQ(r.first1, ms.house[1].first);
                EXPECT_EQ(r.last1, ms.house[1].last);
                EXPECT_EQ(r.mixed0, ms.house[0].mixed ? 1 : 0);
            } else {
                // The OR of the four numbers is 0 only if each of them is 0.
                EXPECT_EQ(r.first0 | r.last0 | r.first1 | r.last1, 0);
            }
            // The name table of the segment's super sector gives its place.
            int32_t n1 = -1, n2 = -1;
            // The result is 1 as soon as one of the two names exists, so n1 can still be -1 here
            // and has to be tested by itself.
            EXPECT_EQ(road_getSegmentNameIndexes(&n1, &n2, sector, address),
                      ms.name1.empty() && ms.name2.empty() ? 0 : 1);
            if (n1 >= 0) {
                // The sector stores the address of its super sector. The place is found in two
                // steps there: the name index gives a slot, and the slot gives the place number.
                // The super sector needs its own lock meanwhile, as the one on the sector does not
                // cover it.
                uint8_t *super = svm_getSector(os_readU32(sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
                ASSERT_NE(super, nullptr);
                svm_lockSector(super);
                int32_t slot = road_getNamePlaceSlot(super, n1);
                EXPECT_EQ(road_getSuperSectorPlace(super, slot), ms.place);
                svm_unlockSector(super);
            }
            roadfile_unlockSector(sector);
            char name[ROAD_NAME_SIZE], number[ROAD_NAME_SIZE];
            road_getSegmentNames(address, name, number);
            EXPECT_EQ(mapgen::fromTextCode(name, m.encoding), ms.name1);
            EXPECT_EQ(mapgen::fromTextCode(number, m.encoding), ms.name2);
        }
        EXPECT_GT(endsFromNextRecord, 0); // both ways of storing end 2 were decoded
        ASSERT_EQ(road_getGlobalPlaceCount(map), static_cast<int>(m.places.size()));
        for (size_t k = 0; k < m.places.size(); ++k) {
            uint8_t entry[32];
            ASSERT_EQ(road_getGlobalPlaceIndex(entry, map, static_cast<int>(k)), 1);
            char text[ROAD_NAME_SIZE];
            for (int level = 0; level < 7; ++level) {
                // The entry begins with seven 16-bit name indexes, one per level, in bytes 0 to
                // 13; level 6 sits at byte 12. The postal code index follows at byte 14.
                road_getPlaceName(text, map, os_readU16(entry + 2 * level));
                EXPECT_EQ(mapgen::fromTextCode(text, m.encoding), m.places[k].names[level])
                    << "place " << k << " level " << level;
            }
            road_getPostalCode(text, map, os_readU16(entry + 14));
            EXPECT_EQ(mapgen::fromTextCode(text, m.encoding), m.places[k].postal);
            // Place entries carry the centre only from version 111 on, so older maps have no
            // coordinates to compare.
            if (m.version > 110) {
                EXPECT_EQ(static_cast<int32_t>(os_readU32(entry + FMT_PLACE_X)), m.places[k].centre.x);
            }
        }
    }
};

TEST_F(RoadTest, GeneratedTownRoundTrips)
{
    // Runs the same town through all three versions, since segment forms, place entries and extra
    // tables differ between them.
    for (int version : {109, 110, 111}) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Names in the map's text code, and once (version 110) as given.
        SetUp();
        mapgen::TownOptions o;
        o.streetsX = 7;
        o.streetsY = 6;
        o.spacing = 900; // several sectors, so references cross sectors and go through long tables
        o.version = version;
        o.withGlueEdge = true; // nodes with both a glue id and a twin
        mapgen::RoadMap town = mapgen::makeTown(o);
        // Seven streets 900 apart span 5400 units, more than two sector sides of 2048. The
        // assertion on the sector count below guards this, as a town in one sector would leave the
        // references between sectors untested.
        town.sectorSide = 2048;
        town.encoding = version == 110 ? 0 : 1;
        // The O after \xC3 is not a hex digit, so the escape ends there and the byte is followed
        // by a plain letter.
        town.places[1].names[0] = "S\xC3O JO\xC3O"; // accented capitals
        mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
        ASSERT_GT(w.sectorCount, 4);
        addMap(town.fileName, w.image);
        ASSERT_EQ(startEngine(), 1);
        expectRoundTrip(town, w, 0);
        TearDown();
    }
}

TEST_F(RoadTest, ManoeuvresDecodeToTheirSegments)
{
    mapgen::RoadMap town = mapgen::makeTown({});
    ASSERT_FALSE(town.manoeuvres.empty());
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    const mapgen::Manoeuvre &mv = town.manoeuvres[0];
    uint32_t node = w.nodeOffset[static_cast<size_t>(mv.node)];
    uint8_t *sector = road_findSector(node);
    // n.manoeuvres points into the sector's own data, so the lock has to last until
    // road_getManoeuvre has filled m; after that only m is used.
    ASSERT_GT(roadfile_lockSector(sector), 0);
    RoadNode n;
    ASSERT_EQ(road_decodeNode(&n, sector, node, 0), 1);
    // Bits 4 to 7 of the node flags count the manoeuvres, next to the segment count in bits 0 to
    // 3.
    ASSERT_EQ((n.flags >> 4) & 0xF, 1u);
    ASSERT_NE(n.manoeuvres, nullptr);
    RoadManoeuvre m;
    // The node holds a list of 16-bit references; the first one is read and resolved within the
    // same sector.
    ASSERT_EQ(road_getManoeuvre(&m, sector, os_readU16(n.manoeuvres)), 1);
    roadfile_unlockSector(sector);
    // The head byte has the kind above the low four bits and the number of segments in them: kind
    // 2 over 3 segments reads 0x23.
    EXPECT_EQ(m.head >> 4, mv.kind);
    ASSERT_EQ(m.head & 0xF, static_cast<int>(mv.segments.size()));
    for (size_t i = 0; i < mv.segments.size(); ++i)
        EXPECT_EQ(m.segments[i], w.segmentOffset[static_cast<size_t>(mv.segments[i])]);
}

TEST_F(RoadTest, GlueNodesJoinTwoMapsAndFarOnesAreRefused)
{
    struct Case {
        int32_t gap; // how far the second map's western column lies from the first's eastern
        bool joined;
    } cases[] = {{0, true}, {150, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        SetUp();
        mapgen::TownOptions a, b;
        gluedTowns(&a, &b, c.gap);
        mapgen::RoadMap west = mapgen::makeTown(a);
        mapgen::RoadMap east = mapgen::makeTown(b);
        // A shape point reaching back west keeps the first map's border inside the bounds.
        east.segments[0].shape = {{b.x - 2 * c.gap - 10, b.y + 20}};
        mapgen::WrittenRoadMap ww = mapgen::writeRoadMap(west), we = mapgen::writeRoadMap(east);
        addMap(west.fileName, ww.image);
        addMap(east.fileName, we.image);
        ASSERT_EQ(startEngine(), 2);
        // Nodes are numbered along the rows, so the first row ends at streetsX - 1; its partner is
        // node 0 of the eastern map.
        int node = a.streetsX - 1; // eastern end of the first row
        uint32_t address = base(0) + ww.nodeOffset[static_cast<size_t>(node)];
        RoadNode plain, glued;
        // The same node is read twice, without and with its glued partners, so that the difference
        // between the two shows what the glue added.
        ASSERT_EQ(road_getNodeEx(&plain, address, 0), 1);
        ASSERT_EQ(road_getNode(&glued, address), 1);
        uint32_t partner = base(1) + we.nodeOffset[0];
        uint32_t list[16];
        int n = road_getGlueNodes(list, 16, &glued, 0, 1);
        if (c.joined) {
            ASSERT_EQ(n, 1);
            EXPECT_EQ(list[0], partner);
            RoadNode other;
            ASSERT_EQ(road_getNodeEx(&other, partner, 0), 1);
            // Joining appends the partner's segments to the node's own: 2 here and 3 there would
            // give 5.
            EXPECT_EQ(glued.flags & 0xF, (plain.flags & 0xF) + (other.flags & 0xF));
            // A segment of the other map meets the node through the glue.
            RoadSegment s;
            // The segment belongs to the other map and ends at the partner node, yet the end is
            // reported as the address that was asked for, so a caller can go on without knowing
            // about the glue.
            EXPECT_EQ(road_getSegmentAtNode(&s, other.segments[0], address), 1);
            EXPECT_TRUE(s.end1 == address || s.end2 == address);
        } else {
            EXPECT_EQ(n, 0);
            // A refused partner leaves the node as it is in its own map; the only other trace is
            // the logged message.
            EXPECT_EQ(glued.flags & 0xF, plain.flags & 0xF);
            EXPECT_TRUE(logged("Glue nodes illegally far apart! glueNodeID=101"));
        }
        TearDown();
    }
}

TEST_F(RoadTest, HouseNumberCodingsDecodeAsWritten)
{
    // Absolute, the implied first number, relative differences, and a segment without house
    // numbers between relative ones resetting the previous values to 0.
    struct Case {
        mapgen::HouseSide side0;
        bool relative;
        bool houses;
    } cases[] = {
        {{1, 9, false}, false, true},   {{2, 10, false}, false, true},  {{1, 10, true}, false, true},
        {{15, 15, false}, false, true}, {{300, 2, false}, false, true}, {{100000, 100040, false}, false, true},
        {{11, 31, false}, true, true},  {{41, 35, false}, true, true},  {{0, 0, false}, false, false},
        {{7, 7, false}, true, true},    {{7, 9, false}, true, true},    {{0, 0, false}, false, true},
    };
    mapgen::RoadMap m;
    m.fileName = "HOUSR1.MAP";
    int prev = m.addNode(1000000, 5000000);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The segments form one chain, 40 units each and sharing their nodes, so segment i is case
        // i.
        int next = m.addNode(1000000 + 40 * static_cast<int>(i + 1), 5000000);
        int s = m.addSegment(prev, next, 6, "LANE");
        m.segments[static_cast<size_t>(s)].hasHouseNumbers = cases[i].houses;
        m.segments[static_cast<size_t>(s)].relativeHouseNumbers = cases[i].relative;
        m.segments[static_cast<size_t>(s)].house[0] = cases[i].side0;
        // Side 1 is side 0 plus one, so 1 to 9 faces 2 to 10 and a mix-up of the sides would show.
        m.segments[static_cast<size_t>(s)].house[1] = {cases[i].side0.first + 1, cases[i].side0.last + 1, false};
        prev = next;
    }
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        uint8_t *sector = road_findSector(w.segmentOffset[i]);
        HouseNumberRanges r;
        ASSERT_EQ(road_getHouseNumberRanges(&r, sector, w.segmentOffset[i]), 1);
        // Without house numbers all four values must be 0, although the model still has 1 on side
        // 1. The last case has the same 0 to 0 on side 0 but does have numbers, so there side 1
        // must read 1 to 1.
        int first = cases[i].houses ? cases[i].side0.first : 0, last = cases[i].houses ? cases[i].side0.last : 0;
        EXPECT_EQ(r.first0, first);
        EXPECT_EQ(r.last0, last);
        EXPECT_EQ(r.first1, cases[i].houses ? first + 1 : 0);
        EXPECT_EQ(r.last1, cases[i].houses ? last + 1 : 0);
        EXPECT_EQ(r.mixed0, cases[i].side0.mixed ? 1 : 0);
    }
}

TEST_F(RoadTest, SectorSearchKeepsTwoRecentSectors)
{
    mapgen::TownOptions o;
    o.spacing = 1500;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 2048;
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    uint32_t a = w.nodeOffset[0], b = w.nodeOffset[3];
    uint8_t *sa = road_findSector(a), *sb = road_findSector(b);
    // The two nodes have to lie in different sectors, or the alternating lookups below would prove
    // nothing.
    ASSERT_NE(sa, sb);
    SvmStats before, after;
    // Taken after the first lookup of each sector, so these do not count.
    svm_getStats(&before);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(road_findSector(a), sa);
        EXPECT_EQ(road_findSector(b), sb);
    }
    svm_getStats(&after);
    // The sum covers hash hits, tree hits and reads, so an unchanged value means that none of the
    // 20 lookups reached the sector cache. With only one remembered sector, each alternating
    // lookup would have missed.
    EXPECT_EQ(after.hashHits + after.treeHits + after.reads, before.hashHits + before.treeHits + before.reads);
}

// In version 109 the form is derived from the road class: class 0 gives form 2 and class 3 gives
// form 0. The form 3 set in the model must therefore be lost.
TEST_F(RoadTest, VersionTwoFormsFollowTheClass)
{
    mapgen::RoadMap m;
    m.fileName = "OLDMR1.MAP";
    m.version = 109;
    int a = m.addNode(1000000, 5000000), b = m.addNode(1000100, 5000000), c = m.addNode(1000200, 5000000);
    m.addSegment(a, b, 0);
    m.addSegment(b, c, 3);
    m.segments[1].form = 3; // not stored in version 109
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    RoadSegment s;
    ASSERT_EQ(road_getSegment(&s, w.segmentOffset[0]), 1);
    EXPECT_EQ(road_getSegmentForm(s.attributes), 2);
    ASSERT_EQ(road_getSegment(&s, w.segmentOffset[1]), 1);
    EXPECT_EQ(road_getSegmentForm(s.attributes), 0);
}

TEST_F(RoadTest, SuperSectorRangeCoversTheRectangle)
{
    // A narrow, tall town: 11 gaps of 2000 make 22000 units from south to north, but only 4000
    // from west to east. This spreads the super sectors over many rows.
    mapgen::TownOptions o;
    o.streetsX = 3;
    o.streetsY = 12;
    o.spacing = 2000;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 2048;
    town.superFactor = 2;
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    MapHandle map = englobal_getRoadMaps()[0];
    int count = static_cast<int>(mapfile_chunkRecords(map, FMT_RC_SUPER_TABLE));
    ASSERT_GT(count, 3);
    // The seventh row is 12000 units up, near the middle, so a correct range leaves out super
    // sectors and must be shorter than the whole table.
    int32_t y = o.y + 6 * o.spacing;
    // The rectangle is given as smallest x, smallest y, largest x, largest y.
    int32_t rect[4] = {o.x, y, o.x + 10, y + 10};
    int first = -1, last = -1;
    ASSERT_EQ(road_findSuperSectorRange(&first, &last, map, 0, rect), 1);
    // The range includes both of its ends, hence the + 1 in the length.
    EXPECT_LE(first, last);
    EXPECT_GT(last - first + 1, 0);
    EXPECT_LT(last - first + 1, count);
    // Ends 90000 units south of the town, so the search reports 0 rather than the nearest super
    // sector.
    int32_t south[4] = {o.x, o.y - 100000, o.x + 10, o.y - 90000};
    EXPECT_EQ(road_findSuperSectorRange(&first, &last, map, 0, south), 0);
}

TEST_F(RoadTest, OverlongNamesAreCutAndIndexesPastTheStoreAreEmpty)
{
    mapgen::RoadMap m;
    m.fileName = "NAMER1.MAP";
    int prev = m.addNode(1000000, 5000000);
    for (int i = 0; i < 100; ++i) {
        int next = m.addNode(1000000 + 10 * (i + 1), 5000000);
        // Counting from 1000 gives every name the same length of 47 characters, so two of them are
        // enough for the 80 bytes that text 0 is stretched to.
        m.addSegment(prev, next, 6, "ROAD NAME NUMBER " + std::to_string(1000 + i) + " WITH A LONG TAIL OF WORDS");
        prev = next;
    }
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    // Make text 0 run 80 bytes: its end entry is the second 3-byte entry of offset chunk 22.
    uint32_t offs = mapgen::get32(w.image.chk, 4 + FMT_RC_ROAD_OFFS * 20) & 0x7FFFFFFF;
    // Offsets are stored in 3 bytes, lowest first, and are written back the same way below.
    uint32_t start = w.image.file[offs] | w.image.file[offs + 1] << 8 | w.image.file[offs + 2] << 16;
    uint32_t end = start + 80;
    for (int b = 0; b < 3; ++b)
        w.image.file[offs + 3 + static_cast<uint32_t>(b)] = static_cast<uint8_t>(end >> (8 * b));
    addMap(m.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    MapHandle map = englobal_getRoadMaps()[0];
    char text[ROAD_NAME_SIZE];
    // Of the 80 bytes 71 are kept: the 47 of the first name and 24 of the second, as the texts are
    // stored without separators.
    EXPECT_EQ(road_getRoadName(text, map, 0), 71);
    EXPECT_EQ(std::string(text), (w.roadNames[0] + w.roadNames[1]).substr(0, 71));
    EXPECT_TRUE(logged("invalid road name len=[80]"));
    // The changed entry is also where text 1 begins, so texts 0 and 1 are both affected. Text 5
    // shows that the others still read correctly.
    EXPECT_EQ(road_getRoadName(text, map, 5), static_cast<int>(w.roadNames[5].size()));
    EXPECT_EQ(std::string(text), w.roadNames[5]);
    int count = road_getRoadNameCount(map);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(road_getRoadName(text, map, count), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(road_getPlaceName(text, map, 0), 0); // the empty name
    EXPECT_EQ(road_getPostalCode(text, map, road_getPostalCodeCount(map)), 0);
}

TEST_F(RoadTest, SegmentsInASectorAreFoundOnlyAtRecordStarts)
{
    mapgen::RoadMap town = mapgen::makeTown({});
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    uint32_t address = w.segmentOffset[3];
    uint8_t *sector = road_findSector(address);
    RoadSegment s;
    EXPECT_EQ(road_decodeSegmentInSector(&s, sector, address), 1);
    EXPECT_EQ(s.address, address);
    // One byte into a record, the address of a node and a null sector all give 0 instead of a
    // segment decoded from the wrong bytes.
    EXPECT_EQ(road_decodeSegmentInSector(&s, sector, address + 1), 0);
    EXPECT_EQ(road_decodeSegmentInSector(&s, sector, w.nodeOffset[0]), 0);
    EXPECT_EQ(road_decodeSegmentInSector(&s, nullptr, address), 0);
}

TEST_F(RoadTest, EveryReaderGivesItsLocksBack)
{
    mapgen::TownOptions o;
    o.withGlueEdge = true;
    mapgen::RoadMap town = mapgen::makeTown(o);
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    MapHandle map = englobal_getRoadMaps()[0];
    char text[ROAD_NAME_SIZE], number[ROAD_NAME_SIZE];
    uint8_t entry[FMT_PLACE_INDEX_LONG];
    int32_t v1 = 0, v2 = 0;
    EXPECT_GT(road_getRoadName(text, map, 0), 0);
    EXPECT_GT(road_getPlaceName(text, map, 1), 0);
    EXPECT_EQ(road_getGlobalPlaceIndex(entry, map, 1), 1);
    road_getNameSearchEntry(&v1, &v2, map, 0);
    EXPECT_GE(v1, 0);
    road_getPlaceTableEntry(&v1, &v2, map, 0);
    EXPECT_GE(v1, 0);
    // The names are fetched only for their locks; their content is compared in the round trip
    // test.
    for (size_t g = 0; g < town.segments.size(); ++g) road_getSegmentNames(base() + w.segmentOffset[g], text, number);
    for (size_t n = 0; n < town.nodes.size(); ++n) {
        RoadNode node;
        EXPECT_EQ(road_getNode(&node, base() + w.nodeOffset[n]), 1);
    }
    // By now every reader has returned, so a count above 0 names a chunk whose lock was not given
    // back. Such a chunk could not become floating again.
    for (uint32_t c = 1; c < mapfile_getChunkCount(map); ++c) EXPECT_EQ(mapfile_lockCount(map, c), 0u) << "chunk " << c;
}

// Reference figures of WGS 84: a degree of latitude is 111 132 m at 45 degrees; a degree of
// longitude 111 320 m on the equator, 78 847 m at 45 and 55 800 m at 60 degrees.
TEST_F(RoadTest, SegmentLengthsAreMetresAlongTheShape)
{
    // Coordinates are in units of 1/100000 degree, so y = 4500000 is 45 degrees and 1000 units are
    // 0.01 degree: 111132 m * 0.01 = 1111.32 m.
    struct Case {
        int32_t x, y, dx, dy;
        bool bend; // through a shape point at (x, y + dy), then east by dx
        double metres;
    } cases[] = {
        {1000000, 4500000, 0, 1000, false, 1111.32},
        {1000000, 0, 1000, 0, false, 1113.20},
        {1000000, 6000000, 1000, 0, false, 558.00},
        {1000000, 4500000, 1000, 1000, true, 1111.32 + 788.47},
    };
    mapgen::RoadMap m;
    m.fileName = "LENGR1.MAP";
    for (const Case &c : cases) {
        int a = m.addNode(c.x, c.y), b = m.addNode(c.x + c.dx, c.y + c.dy);
        int s = m.addSegment(a, b, 5, "LANE");
        // With the bend the length is 1111.32 + 788.47 = 1899.79 m; the straight line between the
        // ends would be about 1363 m, so ignoring the shape point fails the check.
        if (c.bend) m.segments[static_cast<size_t>(s)].shape = {{c.x, c.y + c.dy}};
    }
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        RoadSegment s;
        ASSERT_EQ(road_getSegment(&s, base() + w.segmentOffset[i]), 1);
        // Half a percent, about 5.6 m in the first case, leaves room for rounding but not for a
        // wrong longitude scale.
        EXPECT_NEAR(s.length, cases[i].metres, cases[i].metres * 0.005) << "case " << i;
    }
}

// A segment without a name reports -1 for its name positions, whichever decoder filled it.
TEST_F(RoadTest, AbsentNamesArePositionMinusOneInEveryDecoder)
{
    mapgen::RoadMap m;
    m.fileName = "NONMR1.MAP";
    int a = m.addNode(1000000, 5000000), b = m.addNode(1000100, 5000000), c = m.addNode(1000200, 5000000),
        d = m.addNode(1000300, 5000000);
    m.addSegment(a, b, 5, "HIGH STREET", "#A1"); // name table positions 1 and 0 ('#' sorts first)
    m.addSegment(b, c, 5);
    m.addSegment(c, d, 5, "", "#A1");
    // The flag makes this segment's attributes differ from its neighbours', so the check below can
    // tell kept attributes from overwritten ones.
    m.segments[1].flags = FMT_SEG_ROUNDABOUT;
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    struct Expect {
        int32_t name1, name2;
    } expect[] = {{1, 0}, {-1, -1}, {-1, 0}};
    // The record marks an absent name with a reserved 16-bit value, while
    // road_getSegmentNameIndexes gives -1; this brings both to one form.
    auto asPosition = [](uint16_t v) { return v == ROAD_NO_NAME ? -1 : static_cast<int32_t>(v); };
    for (size_t i = 0; i < std::size(expect); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        uint32_t address = base() + w.segmentOffset[i];
        uint8_t *sector = road_findSector(address);
        ASSERT_GT(roadfile_lockSector(sector), 0);
        RoadSegment s;
        ASSERT_EQ(road_decodeSegment(&s, sector, address), 1);
        EXPECT_EQ(asPosition(s.nameIndex1), expect[i].name1);
        EXPECT_EQ(asPosition(s.nameIndex2), expect[i].name2);
        RoadSegment inSector;
        ASSERT_EQ(road_decodeSegmentInSector(&inSector, sector, address), 1);
        EXPECT_EQ(asPosition(inSector.nameIndex1), expect[i].name1);
        EXPECT_EQ(asPosition(inSector.nameIndex2), expect[i].name2);
        // Filled over a record of another segment: names follow the record, attributes stay.
        RoadSegment other;
        // Each segment is decoded over its successor, the last one over the first. All three have
        // different names, so a stale index would be noticed.
        ASSERT_EQ(road_decodeSegment(&other, sector, base() + w.segmentOffset[(i + 1) % 3]), 1);
        uint32_t attributes = other.attributes;
        ASSERT_EQ(road_decodeSegmentNameAndShape(&other, sector, address), 1);
        EXPECT_EQ(asPosition(other.nameIndex1), expect[i].name1);
        EXPECT_EQ(asPosition(other.nameIndex2), expect[i].name2);
        // nameIndex prefers the second name: segment 0 has positions 1 and 0 and reports 0, and
        // only without a second name would the first be used.
        EXPECT_EQ(asPosition(other.nameIndex), expect[i].name2 >= 0 ? expect[i].name2 : expect[i].name1);
        EXPECT_EQ(other.attributes, attributes);
        roadfile_unlockSector(sector);
        // Started at 0, a valid position, so a -1 afterwards must have been written by the call.
        int32_t n1 = 0, n2 = 0;
        EXPECT_EQ(road_getSegmentNameIndexes(&n1, &n2, sector, address),
                  expect[i].name1 >= 0 || expect[i].name2 >= 0 ? 1 : 0);
        EXPECT_EQ(n1, expect[i].name1);
        EXPECT_EQ(n2, expect[i].name2);
    }
}

TEST(RoadNames, DisplayFormsOfStoredNames)
{
    struct Case {
        const char *stored;
        const char *name;
        const char *address;
    } cases[] = {
        {"#A1", "A1", "A1"},
        {"Strand$The", "The Strand", "The Strand"},
        {"Strasse$Haupt$", "HauptStrasse", "HauptStrasse"},
        {"Main$Old, Springfield", "Old Main, Springfield", "Old Main, Springfield"},
        {"12, Strand$The", "The 12, Strand", "12, The Strand"},
        {"High Street", "High Street", "High Street"},
    };
    for (const Case &c : cases) {
        char out[ROAD_NAME_SIZE];
        road_formatName(out, c.stored);
        EXPECT_STREQ(out, c.name) << c.stored;
        road_formatAddressName(out, c.stored);
        EXPECT_STREQ(out, c.address) << c.stored;
    }
    // The full result would be "PREFIX ", 7 characters, plus 70 letters, 77 in all; it is cut to
    // 71.
    std::string longName(70, 'A');
    char out[ROAD_NAME_SIZE];
    road_formatName(out, (longName + "$PREFIX").c_str());
    EXPECT_EQ(std::strlen(out), 71u);
}

TEST(RoadNetwork, NetworkLevelsAndSquares)
{
    // Indexed by road class: 0 to 2 are on level 0, 3 and 4 on level 1, and 5 to 8 on level 2.
    int levels[] = {0, 0, 0, 1, 1, 2, 2, 2, 2};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(road_getNetworkLevel(c), levels[c]);
    int32_t rect[4];
    WorldPoint centre{-5, 7};
    // Half of 11 is rounded down to 5, so the square runs from -5 - 5 = -10 in x up to 7 + 5 = 12
    // in y.
    road_squareAround(rect, &centre, 11);
    EXPECT_EQ(rect[0], -10);
    EXPECT_EQ(rect[3], 12);
}

} // namespace
