// POI records: resolution of a global POI address to its map, super sector and sector, the
// decoders of POI records and settlement entries, the arrays A-G of super sectors and the
// string tables of POI maps (names, postal codes, places, types, categories, icons, content
// tags, the global place index and the address-format tables).
//
// Nothing here keeps a pointer into map data across an unlock: decoded records hold global
// addresses, and every operation releases what it locked before it returns.
#pragma once

#include "engine/general/gerect.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/worldpoint.h"

#include <cstdint>

constexpr int POI_NAME_SIZE = 72; // at most 71 characters and the NUL
constexpr int POI_CONTENT_ITEM = 256;

struct PoiRecord {
    uint8_t flags;
    uint8_t rank;
    uint8_t contentLength;
    uint8_t pointCount; // m as stored (the points decoder gives at most 16)
    uint16_t type;
    uint16_t nameRef1, nameRef2; // indexes into array C of the super sector
    uint16_t lastNameRef;        // the second when both are present
    uint8_t hasName1, hasName2;  // inherited with the references: a zeroed record has none
    uint32_t value;
    int32_t x, y;
    uint32_t points;  // global address of the first point, 0 = none
    uint32_t content; // global address of the content text (the details fill it), 0 = none
    uint32_t length;  // record length in bytes
    uint32_t address;
    uint32_t sector; // global address of the sector header
};

struct PoiSettlementEntry {
    uint16_t head;
    int32_t x, y;
    uint16_t ref; // index into array F of the super sector
    uint8_t extra;
    uint8_t length; // 5 or 6
    uint32_t address;
    uint32_t sector;
};

struct PoiPoints {
    WorldPoint points[16];
    uint8_t count;
};

struct PoiContentItem {
    char text[POI_CONTENT_ITEM]; // the value, NUL-terminated, at most 255 characters
    uint8_t tag;                 // 0 at the end of the text
};

// Map and sector resolution (sectors are svm headers; hints may be nullptr).
int enpoi_init();
MapHandle enpoi_findMap(uint32_t address);
MapHandle enpoi_getMapFor(MapHandle map, uint32_t address);
uint8_t *enpoi_findSuperSector(MapHandle map, uint32_t address);
uint8_t *enpoi_getSuperSectorFor(MapHandle map, uint8_t *superSector, uint32_t address);
uint8_t *enpoi_findSector(MapHandle map, uint8_t *superSector, uint32_t address);
uint8_t *enpoi_getSectorFor(MapHandle map, uint8_t *sector, uint8_t *superSector, uint32_t address);
int enpoi_findSuperSectorRange(int *first, int *last, MapHandle map, int level, const Rect *rect);
uint32_t enpoi_getSectorTable(MapHandle map, int level);
uint32_t enpoi_getSuperSectorTable(MapHandle map, int level);
int enpoi_getSectorCount(MapHandle map, int level);
int enpoi_getSuperSectorCount(MapHandle map, int level);
uint8_t *enpoi_getSuperSector(MapHandle map, int level, int i);
uint8_t *enpoi_getSector(MapHandle map, int level, int i);
// The lowest level with super sectors, -1 when the map has none.
int enpoi_getLowestLevel(MapHandle map);
// The data of a locked (super) sector's data chunk and its size.
const uint8_t *enpoi_getSectorData(const uint8_t *sector, MapHandle map, uint32_t *size);
// The square of a (super) sector header.
Rect enpoi_getSectorSquare(const uint8_t *sector);
// First record and settlement entry of a sector (global addresses, 0 when it has none).
uint32_t enpoi_getFirstPoi(uint8_t *sector, MapHandle map);
uint32_t enpoi_getFirstSettlement(uint8_t *sector, MapHandle map);

// Records: each returns the address of the next one, 0 after the sector's last or when the
// address is not a record of the sector. `out` keeps the inherited fields.
uint32_t enpoi_decodePoi(PoiRecord *out, uint8_t *sector, uint32_t address);
uint32_t enpoi_decodePoiEntry(PoiSettlementEntry *out, uint8_t *sector, uint32_t address);
// The fixed part of a record of these flags (without the points).
int enpoi_recordLength(uint8_t flags);
void enpoi_decodeContentPoints(PoiPoints *out, const PoiRecord *record);
int enpoi_nextContentItem(PoiContentItem *out, const PoiRecord *record, int position);
// The global address of a record's content text: the sum of the lengths before it.
uint32_t enpoi_findContent(PoiRecord *record);
int enpoi_findNameRefs(int *first, int *second, uint8_t *sector, uint32_t address);
int enpoi_getPoiNames(uint32_t address, char *name1, char *name2);

// Super sector arrays A-G; -1 (0 for getTypeRef) outside 0..count-1.
int enpoi_getArrayCount(MapHandle map, uint8_t *superSector, int array);
int32_t enpoi_getArrayValue(MapHandle map, uint8_t *superSector, int array, int index);
int32_t enpoi_getNameRefIndex(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getNameRefPlace(MapHandle map, uint8_t *superSector, int index);
int enpoi_getTypeRef(uint32_t *out, MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getNameRefPlaceEntry(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getSectorSettlementIndex(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getSettlementRefPlace(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getSettlementPlaceEntry(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getTypePresent(MapHandle map, uint8_t *superSector, int index);
int32_t enpoi_getCategoryPresent(MapHandle map, uint8_t *superSector, int index);

// Tables: names are returned in 72-byte buffers with their length.
int enpoi_getPoiName(char *out, MapHandle map, int index);
int enpoi_getPostalCode(char *out, MapHandle map, int index);
int enpoi_getPlaceName(char *out, MapHandle map, int index);
int enpoi_getSettlementName(char *out, MapHandle map, int index);
int enpoi_getNameCount(MapHandle map);
int enpoi_getPostalCodeCount(MapHandle map);
int enpoi_getPlaceNameCount(MapHandle map);
int enpoi_getSettlementNameCount(MapHandle map);
int enpoi_getPlaceIndexCount(MapHandle map);
int enpoi_getGlobalPlaceIndex(uint8_t *out, MapHandle map, int n);
int enpoi_getCategoryCount(MapHandle map);
int enpoi_getCategoryCode(MapHandle map, int i);
int enpoi_getCategoryName(char *out, MapHandle map, int i);
int enpoi_getTypeCount(MapHandle map);
uint32_t enpoi_getTypeWord(MapHandle map, int i);
int enpoi_getTypeName(char *out, MapHandle map, int i);
int enpoi_getTypeNameDefault(char *out, MapHandle map, int i);
int enpoi_getTypeCategory(MapHandle map, int i);
int enpoi_getTypeIcon(char *out, MapHandle map, int i);
int enpoi_getContentTag(char *out, MapHandle map, int tag);
int enpoi_getMapEncoding(MapHandle map);
void enpoi_getMapTag(char *out, MapHandle map);
const uint8_t *enpoi_getGlobalInfo(MapHandle map);
// Address-format tables 0-3 of version-102 maps: 76-, 16-, 76- and 20-byte records.
int enpoi_getFormatCount(MapHandle map, int k);
int enpoi_getFormatRecord(uint8_t *out, MapHandle map, int k, int n);

// The language the translated tables are read in (the unit's current language).
int enpoi_getLanguage();
void enpoi_reset();
