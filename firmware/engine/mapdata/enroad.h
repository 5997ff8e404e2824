// The road network of road maps: node and segment records of road sectors, the sector search,
// glue nodes across maps, manoeuvres and super sectors; and the texts of road maps: road
// names, places, postal codes, the place index and house numbers.
//
// Every decoder checks that a record and every table it reads lie inside its chunk; a record
// that does not is refused with a log line, whatever the file holds.
#pragma once

#include "engine/mapdata/enformat.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

constexpr int ROAD_MAX_SEGMENTS = 15;
constexpr int ROAD_NAME_SIZE = 72;
constexpr int ROAD_GLUE_DISTANCE = 100;
constexpr uint16_t ROAD_NO_NAME = 0xFFFF; // name position of a segment without that name (-1)

struct RoadNode {
    uint32_t flags;
    WorldPoint position;
    uint32_t segments[ROAD_MAX_SEGMENTS];
    uint32_t twin;
    uint32_t sector; // global address of the sector header
    uint8_t recordSize;
    uint32_t glueNodeID;
    uint32_t address;
    const uint8_t *manoeuvres; // the record's manoeuvre offsets, while the sector is locked
};

struct RoadSegment {
    uint32_t attributes;
    uint16_t houseNumberCoding;
    uint32_t end1;
    uint16_t length;
    uint32_t end2;
    uint16_t nameIndex1, nameIndex2, nameIndex; // ROAD_NO_NAME when absent
    uint32_t sector;
    uint8_t recordSize;
    uint32_t address;
    const uint8_t *shape; // while the sector is locked
};

struct RoadManoeuvre {
    uint8_t head; // bits 0-3 segment count, 4-7 kind
    uint32_t segments[ROAD_MAX_SEGMENTS];
};

struct HouseNumberRanges {
    int32_t first0, last0, first1, last1;
    uint8_t mixed0, mixed1;
};

int road_init();

// Network.
uint8_t *road_findSector(uint32_t address);
int road_decodeNode(RoadNode *node, uint8_t *sector, uint32_t address, int withGlue);
int road_decodeNodeGlued(RoadNode *node, uint8_t *sector, uint32_t address);
int road_getNodeEx(RoadNode *node, uint32_t address, int withGlue);
int road_getNode(RoadNode *node, uint32_t address);
int road_decodeNodePosition(WorldPoint *point, uint8_t *sector, uint32_t address);
int road_getNodePosition(WorldPoint *point, uint32_t address);
int road_decodeSegment(RoadSegment *segment, uint8_t *sector, uint32_t address);
int road_getSegment(RoadSegment *segment, uint32_t address);
// The record size of the segment at `address` (0, logged as road_decodeSegment logs it, when
// none starts there), its stored attribute bits and its first name position, else its second
// (-1 for none): what a walk over a sector's records for one road needs, without the rest.
uint32_t road_scanSegmentName(uint32_t *attributes, int32_t *position, uint8_t *sector, uint32_t address);
int road_decodeSegmentNameAndShape(RoadSegment *segment, uint8_t *sector, uint32_t address);
int road_decodeSegmentAtNode(RoadSegment *segment, uint8_t *sector, uint32_t address, uint32_t node);
int road_getSegmentAtNode(RoadSegment *segment, uint32_t address, uint32_t node);
int road_decodeSegmentInSector(RoadSegment *segment, uint8_t *sector, uint32_t address);
int road_getGlueNodes(uint32_t *out, int max, const RoadNode *node, int withTwin, int withGlue);
void road_addGlueSegments(RoadNode *node);
int road_nodeWithin(const WorldPoint *point, uint32_t address, int32_t distance);
int road_getManoeuvre(RoadManoeuvre *manoeuvre, uint8_t *sector, uint32_t offset);
int road_findSuperSectorRange(int *first, int *last, MapHandle map, int level, const int32_t rect[4]);
int road_getNetworkLevel(int roadClass);
void road_squareAround(int32_t rect[4], const WorldPoint *centre, int32_t side);
// The decoded shape point i of a segment (0 <= i < its shape count).
WorldPoint road_getShapePoint(const RoadSegment *segment, const uint8_t *sector, int i);
int road_getSegmentForm(uint32_t attributes);

// Names, places, postal codes and house numbers.
int road_getRoadName(char *out, MapHandle map, int index);
int road_getPostalCode(char *out, MapHandle map, int index);
int road_getPlaceName(char *out, MapHandle map, int index);
// One name store read many times in a row (the geocoder's binary searches): each of its chunks
// is locked by the first read that needs it and stays locked until the cursor is closed, so
// that a read copies the text and nothing more. Reads give what the getters above give.
struct RoadNameCursor {
    MapHandle map;
    RoadNameStore store;
    int chunks, known;                 // chunks of the store, and those whose end is known
    uint32_t ends[FMT_RC_ROAD_CHUNKS]; // texts up to the end of each chunk
    const uint8_t *offsets[FMT_RC_ROAD_CHUNKS], *texts[FMT_RC_ROAD_CHUNKS];
};
void road_openNames(RoadNameCursor *cursor, MapHandle map, RoadNameStore store);
int road_cursorText(char *out, RoadNameCursor *cursor, int k);
void road_closeNames(RoadNameCursor *cursor);
// While a batch is open (the geocoder opens one around each search, on its stack), the three
// getters above read through cursors of the batch: the stores read last keep their chunks locked
// until the batch closes. Batches nest; an inner one leaves the work to the outer.
// The place index, the road-name search index and the place table of the maps read last are
// held the same way.
constexpr int ROAD_BATCH_CURSORS = 4;
constexpr int ROAD_BATCH_CHUNKS = 6;
struct RoadNameBatch {
    RoadNameCursor cursors[ROAD_BATCH_CURSORS];
    uint32_t lastUse[ROAD_BATCH_CURSORS]; // 0: free
    struct Held {
        MapHandle map;
        uint32_t chunk;
        const uint8_t *data;
        uint32_t lastUse; // 0: free
    } chunks[ROAD_BATCH_CHUNKS];
    uint32_t clock;
    bool active;
};
void road_openBatch(RoadNameBatch *batch);
void road_closeBatch(RoadNameBatch *batch);
bool road_inBatch();
int road_getSectorRoadName(char *out, uint8_t *sector, int i);
int32_t road_mapSectorNameIndex(uint8_t *superSector, int i);
int32_t road_getNamePlaceSlot(uint8_t *superSector, int i);
int32_t road_getSuperSectorPlace(uint8_t *superSector, int j);
void road_getSegmentNames(uint32_t address, char *name, char *number);
int road_getSegmentNameIndexes(int32_t *name1, int32_t *name2, uint8_t *sector, uint32_t address);
int road_getHouseNumberRanges(HouseNumberRanges *ranges, uint8_t *sector, uint32_t address);
// A walk of a sector's house-number stream in record order, so that each segment's ranges are
// read without going through the stream again from the sector's start (sector locked meanwhile).
struct HouseNumberCursor {
    uint32_t at, end, stream;
    HouseNumberRanges ranges; // of the last record passed (0 after one without numbers)
};
void road_startHouseNumbers(HouseNumberCursor *cursor, const uint8_t *sector);
// The ranges of the segment at `address` (at or after the cursor); 0 when it starts no record.
int road_nextHouseNumberRanges(HouseNumberRanges *ranges, HouseNumberCursor *cursor, uint8_t *sector, uint32_t address);
int road_getGlobalPlaceIndex(uint8_t *out, MapHandle map, int k);
void road_readGlobalPlaceIndex(uint8_t *out, MapHandle map, int k);
int road_getGlobalPlaceCount(MapHandle map);
int road_getPlaceRecordSize(MapHandle map); // bytes per place entry: 16, or 32 from version 111
int road_getRoadNameCount(MapHandle map);
int road_getPostalCodeCount(MapHandle map);
int road_getPlaceNameCount(MapHandle map);
int road_getNameSearchCount(MapHandle map);
int road_getPlaceTableCount(MapHandle map);
void road_getNameSearchEntry(int32_t *value1, int32_t *value2, MapHandle map, int k);
void road_getPlaceTableEntry(int32_t *value1, int32_t *value2, MapHandle map, int k);
int road_getMapCountryName(char *out, MapHandle map);
void road_formatName(char *out, const char *stored);
void road_formatAddressName(char *out, const char *stored);
