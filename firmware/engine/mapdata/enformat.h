// On-disk layout of the map files: chunk directories, global info and road map records.
// The firmware readers and the map-card writer (tools/mapgen) both take their numbers from
// here; FORMAT.md beside this file describes the same layout in words.
#pragma once

#include <cstdint>

// Chunk directory (.chk): a count word, then one 20-byte entry per chunk.
constexpr uint32_t FMT_CHK_COUNT_MASK = 0x00FFFFFF;
constexpr uint32_t FMT_CHK_MAX_CHUNKS = 0xFFFFF;
constexpr int FMT_CHK_ENTRY_SIZE = 20;
constexpr int FMT_CHK_ENTRY_OFFSET = 0;
constexpr int FMT_CHK_ENTRY_SIZE_FIELD = 4;
constexpr int FMT_CHK_ENTRY_INFO = 8;
constexpr int FMT_CHK_ENTRY_ADDRESS = 12;
constexpr int FMT_CHK_ENTRY_CRC = 16;
constexpr uint32_t FMT_CHUNK_DYNAMIC = 0x80000000u; // offset bit 31
constexpr uint32_t FMT_INFO_COUNT_MASK = 0x00FFFFFF;
constexpr uint32_t FMT_INFO_LOCK_MASK = 0x0F000000;
constexpr int FMT_INFO_LOCK_SHIFT = 24;
constexpr uint32_t FMT_INFO_HANDLER_MASK = 0xF0000000u;
constexpr int FMT_INFO_HANDLER_SHIFT = 28;

// Common head of every global info chunk (chunk 0).
constexpr int FMT_GI_MAP_START = 0;
constexpr int FMT_GI_MAP_END = 4;
constexpr int FMT_GI_X1 = 8;
constexpr int FMT_GI_Y1 = 12;
constexpr int FMT_GI_X2 = 16;
constexpr int FMT_GI_Y2 = 20;
constexpr int FMT_GI_HEAD_SIZE = 24;

// Road map global info.
constexpr int FMT_RGI_FLAGS = 24;
constexpr int FMT_RGI_ENCODING = 25;
constexpr int FMT_RGI_VERSION = 26;
constexpr int FMT_RGI_NAME = 28;
constexpr int FMT_RGI_NAME_SIZE = 32;    // at most 31 characters and the NUL
constexpr int FMT_RGI_NUMBER_RULES = 60; // 16 road-number rules of 16 bytes
constexpr int FMT_RGI_NUMBER_RULE_COUNT = 16;
constexpr int FMT_RGI_NUMBER_RULE_SIZE = 16;
constexpr int FMT_RGI_SIZE = FMT_RGI_NUMBER_RULES + FMT_RGI_NUMBER_RULE_COUNT * FMT_RGI_NUMBER_RULE_SIZE; // 316
constexpr int FMT_RGI_MIN_SIZE = 316; // more than 315 bytes
static_assert(FMT_RGI_NAME + FMT_RGI_NAME_SIZE == FMT_RGI_NUMBER_RULES && FMT_RGI_SIZE == FMT_RGI_MIN_SIZE);
constexpr uint8_t FMT_RGI_FLAG_LEFT_HAND = 0x01;
constexpr uint8_t FMT_RGI_FLAG_BASEMAP = 0x02;
// Road-number rule (16 bytes): three palette indexes, a name pattern of at most 8 characters
// (NUL-terminated when shorter; empty = unused, '*' first = wildcard) and the inclusive range
// of road classes it applies to.
constexpr int FMT_RULE_COLOURS = 0; // 3 bytes: text, fill, border of a shield
constexpr int FMT_RULE_PATTERN = 4;
constexpr int FMT_RULE_PATTERN_SIZE = 8;
constexpr int FMT_RULE_MIN_LEVEL = 12;
constexpr int FMT_RULE_MAX_LEVEL = 13;
constexpr int FMT_ROAD_VERSION_MIN = 109;
constexpr int FMT_ROAD_VERSION_MAX = 111;

// Road map chunk plan.
constexpr int FMT_RC_GLOBAL = 0;
constexpr int FMT_RC_GLUE = 1;
constexpr int FMT_RC_ROAD_TEXT = 2;
constexpr int FMT_RC_ROAD_OFFS = 22;
constexpr int FMT_RC_ROAD_CHUNKS = 20;
constexpr int FMT_RC_POSTAL_TEXT = 42;
constexpr int FMT_RC_POSTAL_OFFS = 50;
constexpr int FMT_RC_POSTAL_CHUNKS = 8;
constexpr int FMT_RC_PLACE_TEXT = 58;
constexpr int FMT_RC_PLACE_OFFS = 66;
constexpr int FMT_RC_PLACE_CHUNKS = 8;
constexpr int FMT_RC_PLACE_INDEX = 74;
constexpr int FMT_RC_NAME_SEARCH = 75;
constexpr int FMT_RC_NAME_SEARCH_CHUNKS = 20;
constexpr int FMT_RC_PLACE_TABLE = 95;
constexpr int FMT_RC_SECTOR_TABLE = 96; // + level 0..3
constexpr int FMT_RC_SUPER_TABLE = 100; // + level 0..3
constexpr int FMT_RC_SECTOR_DATA = 104; // + sector index
constexpr int FMT_ROAD_LEVELS = 4;
constexpr int FMT_ROAD_EXTRA_TABLES = 4;
constexpr int FMT_ROAD_EXTRA_RECORD[FMT_ROAD_EXTRA_TABLES] = {76, 16, 76, 20};
constexpr int FMT_ROAD_FORMAT_ALIASES = 0; // extra tables: {u32 format id, 72-byte country name}
constexpr int FMT_ROAD_FORMAT_ROWS = 1;    // 16-byte address format rows
constexpr int FMT_ROAD_COUNTRY_TABLE = 2;  // extra table holding the country names (and profile ids)
constexpr int FMT_ROAD_PROFILES = 3;       // {u32 profile id, 16 slots}
constexpr int FMT_FORMAT_MAX_ELEMENT = 10;
constexpr int FMT_FORMAT_MAX_LEVEL = 6;
constexpr int FMT_PROFILE_SLOTS = 16;
constexpr int FMT_PROFILE_MAX_SLOT = 7;
constexpr int FMT_COUNTRY_NAME = 4; // in a 76-byte country record, after a 32-bit id

constexpr int FMT_GLUE_RECORD = 8;
constexpr int FMT_NAME_OFFSET_ENTRY = 3;
constexpr int FMT_NAME_MAX_LENGTH = 71;
// Word entries of the road-name store: the mark, the words (at most 66 bytes), the mark again
// and the road-name index of the road, big-endian in 3 bytes of 7 bits with bit 7 set.
constexpr uint8_t FMT_WORD_ENTRY_MARK = 0x01;
constexpr int FMT_WORD_ENTRY_MAX_WORDS = 66;
constexpr int FMT_WORD_ENTRY_INDEX_BYTES = 3;
constexpr uint32_t FMT_NAME_TEXT_LIMIT = 0x1000000; // texts lie in the first 16 MiB
constexpr int FMT_NAME_SEARCH_RECORD = 5;
constexpr int FMT_PLACE_TABLE_RECORD = 4;
constexpr int FMT_PLACE_INDEX_SHORT = 16; // versions 109 and 110
constexpr int FMT_PLACE_INDEX_LONG = 32;  // version 111
constexpr int FMT_PLACE_LEVELS = 7;       // name indexes of levels 0..6, postal code at 7
constexpr int FMT_PLACE_POSTAL = 7;
constexpr int FMT_PLACE_X = 16; // version 111 extras
constexpr int FMT_PLACE_Y = 20;
constexpr int FMT_PLACE_SIZE = 24;
constexpr int FMT_PLACE_FLAGS = 28;

// Road sector header (68 bytes).
constexpr int FMT_RS_SIZE = 68;
constexpr int FMT_RS_START = 0;
constexpr int FMT_RS_END = 4;
constexpr int FMT_RS_X = 8; // centre of the sector's square
constexpr int FMT_RS_Y = 12;
constexpr int FMT_RS_SIDE = 16;
constexpr int FMT_RS_INDEX = 20;
constexpr int FMT_RS_SHIFT = 22;
constexpr int FMT_RS_NETWORK = 23; // bits 0-4 network level, bits 5-7 free for the display
constexpr int FMT_RS_MAP = 24;
constexpr int FMT_RS_SUPER = 28;
constexpr int FMT_RS_CONVERSION = 32;
constexpr int FMT_RS_LONG_NODES = 36;
constexpr int FMT_RS_LONG_SEGMENTS = 40;
constexpr int FMT_RS_MANOEUVRES = 44;
constexpr int FMT_RS_NODE_BASE = 48;
constexpr int FMT_RS_SEGMENT_BASE = 52;
constexpr int FMT_RS_MAJOR_PART = 56; // u16 bytes from the segment base
constexpr int FMT_RS_GROUP_END = 62;  // three u16: ends of the network-level groups
constexpr int FMT_RS_GROUPS = 3;

// Road super sector header (52 bytes).
constexpr int FMT_RSS_SIZE = 52;
constexpr int FMT_RSS_START = 0;
constexpr int FMT_RSS_END = 4;
constexpr int FMT_RSS_X = 8;
constexpr int FMT_RSS_Y = 12;
constexpr int FMT_RSS_SIDE = 16;
constexpr int FMT_RSS_INDEX = 20;
constexpr int FMT_RSS_SHIFT = 22;
constexpr int FMT_RSS_LEVEL = 23;
constexpr int FMT_RSS_MAP = 24;
constexpr int FMT_RSS_DATA = 28;
constexpr int FMT_RSS_CONVERSION = 32;
constexpr int FMT_RSS_FIRST_SECTOR = 36; // u16 position in the same level's sector table
constexpr int FMT_RSS_END_SECTOR = 38;   // u16, exclusive
constexpr int FMT_RSS_NAME_TABLE = 40;
constexpr int FMT_RSS_PLACE_SLOTS = 44;
constexpr int FMT_RSS_NAME_COUNT = 48;
constexpr int FMT_RSS_SLOT_COUNT = 50;

// References and packed positions.
constexpr uint16_t FMT_REF_LONG = 0xF000;
constexpr int FMT_PACKED_POSITION = 3;
constexpr int FMT_PACKED_LIMIT = 2047; // signed 12-bit offsets

// Node record.
constexpr uint16_t FMT_NODE_SEGMENT_MASK = 0x000F;
constexpr uint16_t FMT_NODE_MANOEUVRE_MASK = 0x00F0;
constexpr int FMT_NODE_MANOEUVRE_SHIFT = 4;
constexpr uint16_t FMT_NODE_GLUE = 0x0100;
constexpr uint16_t FMT_NODE_TWIN = 0x0200;
constexpr uint16_t FMT_NODE_ROUNDABOUT_LIKE = 0x0800; // guidance treats the junction as a roundabout
constexpr uint16_t FMT_NODE_TWIN_SWAPPED = 0x1000;    // the twin lists its two segments the other way round
constexpr uint16_t FMT_NODE_SIGNALS = 0x2000;         // traffic signals at the node
constexpr uint16_t FMT_NODE_STOP = 0x4000;            // a stop sign at the node
constexpr uint16_t FMT_NODE_CONVERGENCE = 0x8000;     // the route search checks manoeuvres through it
constexpr uint16_t FMT_NODE_PASSED_FLAGS =
    FMT_NODE_ROUNDABOUT_LIKE | FMT_NODE_TWIN_SWAPPED | FMT_NODE_SIGNALS | FMT_NODE_STOP | FMT_NODE_CONVERGENCE;
constexpr int FMT_NODE_MAX_SEGMENTS = 15;

// Segment record attributes.
constexpr uint32_t FMT_SEG_ONEWAY_MASK = 0x00000003;
constexpr uint32_t FMT_SEG_NO_ENTRY_MASK = 0x0000000C;
constexpr uint32_t FMT_SEG_TOLL = 0x00000010;
constexpr uint32_t FMT_SEG_BUILT_UP = 0x00000020;
constexpr uint32_t FMT_SEG_ROUNDABOUT = 0x00000040;
constexpr uint32_t FMT_SEG_SLIP_ROAD = 0x00000080;
constexpr uint32_t FMT_SEG_MODEL_FLAGS = 0x000000FF; // bits 0-7: what the map says of the road
// With both no-entry bits: closed to through traffic only, a car may drive it to reach a place
// on it (a private road's places are reached where it begins). Cards without it read as private.
constexpr uint32_t FMT_SEG_DESTINATION = 0x00002000;
constexpr int FMT_SEG_FORM_SHIFT = 8;
constexpr uint32_t FMT_SEG_FORM_MASK = 0x00000300;
constexpr int FMT_SEG_CLASS_SHIFT = 10;
constexpr uint32_t FMT_SEG_CLASS_MASK = 0x00001C00;
constexpr uint32_t FMT_SEG_END2_NEXT = 0x00004000;
constexpr uint32_t FMT_SEG_HOUSE_NUMBERS = 0x00008000;
constexpr uint32_t FMT_SEG_LONG_LENGTH = 0x00010000;
constexpr uint32_t FMT_SEG_END2 = 0x00020000;
constexpr uint32_t FMT_SEG_NAME1 = 0x00040000;
constexpr uint32_t FMT_SEG_NAME2 = 0x00080000;
constexpr int FMT_SEG_SHAPE_SHIFT = 20;
constexpr uint32_t FMT_SEG_SHAPE_MASK = 0x00F00000;
constexpr int FMT_SEG_MAX_SHAPE = 15;
constexpr int FMT_FORM_MOTORWAY = 2;

// House-number coding: per side 2 bits A, 2 bits B (side 0 at bit 0, side 1 at bit 4),
// relative flag at bit 8 + 2 * side, mixed flag at bit 9 + 2 * side.
constexpr int FMT_HN_SIDE_SHIFT = 4;
constexpr int FMT_HN_RELATIVE_BIT = 8;
constexpr int FMT_HN_MIXED_BIT = 9;

// Manoeuvre record head: bits 0-3 segment count, bits 4-7 kind.
constexpr int FMT_MANOEUVRE_KIND_SHIFT = 4;

// Road network level of a road class: classes 0-2, 3-4, 5-7.
constexpr int FMT_NETWORK_LEVEL_OF_CLASS[8] = {0, 0, 0, 1, 1, 2, 2, 2};

// Polygon, topography and arc maps: global info of exactly 28 bytes.
constexpr int FMT_AGI_VERSION = 24;
constexpr int FMT_AGI_FLAGS = 26; // u16; loaders ignore it
constexpr int FMT_AGI_SIZE = 28;
constexpr uint16_t FMT_PGI_FLAG_OWN_LAND = 0x0001; // the map has its own class-14 land polygons
constexpr int FMT_POLY_VERSION_V9 = 9;
constexpr int FMT_POLY_VERSION = 20;
constexpr int FMT_ARC_VERSION = 16;
constexpr int FMT_AC_SECTOR_TABLE = 1;
constexpr int FMT_AC_UPPER_TABLE = 2;            // + level 0..2
constexpr int FMT_AC_SECTOR_DATA = 5;            // + sector index
constexpr int32_t FMT_AGI_WRAP_LIMIT = 18000000; // a larger x at offset 4 stands for x - 2^28
constexpr int32_t FMT_AGI_WRAP = 0x10000000;
constexpr int32_t FMT_WORLD_MAP_WIDTH = 17999999; // a wider polygon map is a world map

// Poly sector (16 bytes) and poly upper sector (28 bytes), version 20. Sectors are stored
// sorted by centre y, then centre x.
constexpr int FMT_PS_Y = 0;
constexpr int FMT_PS_X = 4;
constexpr int FMT_PS_SIDE = 8; // u16, in steps of 2^shift
constexpr int FMT_PS_INDEX = 10;
constexpr int FMT_PS_SHIFT = 12;
constexpr int FMT_PS_FLAGS = 13; // bits 0-3 the side's top bits, 4-7 class flags
constexpr int FMT_PS_COUNT = 14;
constexpr int FMT_PS_SIZE = 16;
constexpr int FMT_PS_MAP = 16; // kept in memory beside the record
constexpr int FMT_PUS_FIRST = 16;
constexpr int FMT_PUS_END = 18;
constexpr int FMT_PUS_CELLS = 20; // 8 bytes, one row each from the bottom, bit j = column j
constexpr int FMT_PUS_SIZE = 28;
constexpr int FMT_PUS_MAP = 28;
// Version 9: 36- and 72-byte records, converted to the layouts above when read.
constexpr int FMT_PS9_STRIDE = 36;
constexpr int FMT_PS9_READ = 26;
constexpr int FMT_PUS9_STRIDE = 72;
constexpr int FMT_PS9_Y = 8;
constexpr int FMT_PS9_X = 12;
constexpr int FMT_PS9_SIDE = 16; // u32: top 4 bits are flags, the rest the side in world units
constexpr int FMT_PS9_INDEX = 20;
constexpr int FMT_PS9_SHIFT = 22;
constexpr int FMT_PS9_CLASS = 23; // low 4 bits
constexpr int FMT_PS9_COUNT = 24;
constexpr int FMT_PUS9_FIRST = 26;
constexpr int FMT_PUS9_END = 28;
constexpr int FMT_PUS9_CELL_COUNT = 40;
constexpr int FMT_PUS9_RUNS = 41; // (repeat, run, skip) triples up to byte 70
constexpr int FMT_PUS9_MAX_RUNS = 10;

// Arc sector (20 bytes) and arc upper sector (24 bytes).
constexpr int FMT_AS_SIZE = 20;
constexpr int FMT_AUS_SIZE = 24;
constexpr int FMT_AS_INDEX = 12;
constexpr int FMT_AUS_FIRST = 16;
constexpr int FMT_AUS_END = 18;
// Arc record: points in steps of 2^shift world units from the sector centre.
constexpr int FMT_ARC_COUNT = 1; // u8 point count, 0 = 256
constexpr int FMT_ARC_KIND = 2;  // bits 0-3 colour
constexpr int FMT_ARC_CODING = 3;
constexpr int FMT_ARC_FIRST_POINT = 6;       // packed position
constexpr uint8_t FMT_ARC_PACKED = 0x01;     // coding bit 0: relative steps follow
constexpr uint8_t FMT_ARC_WIDTH_MASK = 0x06; // coding bits 1-2: step width code
constexpr int FMT_ARC_WIDTH_SHIFT = 1;
constexpr int FMT_ARC_STEP_BITS[4] = {8, 12, 16, 24};
// A packed step of w bits: dx the signed low w/2 bits, dy the signed high w/2 bits; steps
// follow each other in one little-endian bit stream.

// POI maps: global info of at least 60 bytes.
constexpr int FMT_PGI_NAME = 24;
constexpr int FMT_PGI_NAME_SIZE = 32;
constexpr int FMT_PGI_VERSION = 56;
constexpr int FMT_PGI_ENCODING = 58;
constexpr int FMT_PGI_FLAGS = 59;
constexpr int FMT_PGI_SIZE = 60;
constexpr uint8_t FMT_PGI_FLAG_BASEMAP = 0x02;
constexpr int FMT_POI_VERSION_MIN = 100;
constexpr int FMT_POI_VERSION_TABLES = 102; // versions above 101 carry the address-format tables
constexpr int FMT_POI_VERSION_MAX = 102;
constexpr int FMT_POI_MAX_MAPS = 150;

// POI map chunk plan.
constexpr int FMT_IC_POSTAL_TEXT = 1;
constexpr int FMT_IC_POSTAL_OFFS = 9;
constexpr int FMT_IC_POSTAL_CHUNKS = 8;
constexpr int FMT_IC_NAME_TEXT = 17;
constexpr int FMT_IC_NAME_OFFS = 37;
constexpr int FMT_IC_NAME_CHUNKS = 20;
constexpr int FMT_IC_TYPE_TEXT = 57;
constexpr int FMT_IC_TYPE_OFFS = 58;
constexpr int FMT_IC_TAG_TEXT = 59;
constexpr int FMT_IC_TAG_OFFS = 60;
constexpr int FMT_IC_PLACE_TEXT = 61; // place and settlement names, NUL-terminated
constexpr int FMT_IC_SETTLEMENT_OFFS = 69;
constexpr int FMT_IC_PLACE_OFFS = 77;
constexpr int FMT_IC_PLACE_CHUNKS = 8;
constexpr int FMT_IC_PLACE_INDEX = 85;
constexpr int FMT_IC_CATEGORY_CODES = 86;
constexpr int FMT_IC_CATEGORY_TEXT = 87;
constexpr int FMT_IC_CATEGORY_OFFS = 88;
constexpr int FMT_IC_TYPE_TABLE = 89;
constexpr int FMT_IC_ICON_TEXT = 90;
constexpr int FMT_IC_ICON_OFFS = 91; // 4-byte slots holding a 3-byte offset
constexpr int FMT_IC_SECTOR_TABLE = 92; // + level 0..3
constexpr int FMT_IC_SUPER_TABLE = 96;  // + level 0..3
constexpr int FMT_IC_SECTOR_DATA = 100; // + sector index
constexpr int FMT_POI_LEVELS = 4;
constexpr int FMT_ICON_SLOT = 4;

// Multi-language entries: a NUL, the language byte, then the text.
constexpr int FMT_LANG_PREFIX = 2;

// Place entry: name indexes of levels 0..6, then the postal code index.
constexpr int FMT_POI_PLACE_ENTRY = 16;
// Type table word: name index in bits 0-15, category code in bits 16-31.
constexpr int FMT_TYPE_CATEGORY_SHIFT = 16;

// POI sector header (24 bytes) and super sector header (28 bytes).
constexpr int FMT_IS_START = 0;
constexpr int FMT_IS_END = 4;
constexpr int FMT_IS_X = 8;
constexpr int FMT_IS_Y = 12;
constexpr int FMT_IS_SIDE = 16;
constexpr int FMT_IS_INDEX = 20;
constexpr int FMT_IS_SHIFT = 22;
constexpr int FMT_IS_SIZE = 24;
constexpr int FMT_ISS_LEVEL = 23;
constexpr int FMT_ISS_FIRST_SECTOR = 24;
constexpr int FMT_ISS_END_SECTOR = 26;
constexpr int FMT_ISS_SIZE = 28;

// POI sector data: seven words, then records, settlement entries and the content blob.
constexpr int FMT_ISD_CONVERSION = 0; // memory = address + word 0 while loaded
constexpr int FMT_ISD_CONTENT = 4;    // file offset of the content blob
constexpr int FMT_ISD_RECORDS = 12;   // file offset of the first record
constexpr int FMT_ISD_RECORD_BYTES = 16;
constexpr int FMT_ISD_SETTLEMENTS = 20;
constexpr int FMT_ISD_SETTLEMENT_BYTES = 24;
constexpr int FMT_ISD_SIZE = 28;

// POI super sector data: word 0, file offsets of arrays A-G, their u16 counts.
enum PoiArray : uint8_t { POI_ARRAY_A, POI_ARRAY_B, POI_ARRAY_C, POI_ARRAY_D, POI_ARRAY_E, POI_ARRAY_F, POI_ARRAY_G };
constexpr int FMT_ISX_ARRAYS = 4;
constexpr int FMT_ISX_COUNT[7] = {32, 34, 38, 36, 40, 42, 44};
constexpr int FMT_ISX_ELEMENT[7] = {1, 2, 4, 4, 2, 4, 2};
constexpr int FMT_ISX_SIZE = 46;
constexpr uint32_t FMT_NAMEREF_INDEX_MASK = 0x000FFFFF;
constexpr int FMT_NAMEREF_PLACE_SHIFT = 20;
constexpr uint32_t FMT_TYPEREF_TYPE_MASK = 0x0000FFFF;
constexpr int FMT_TYPEREF_NAME_SHIFT = 16;

// POI record flags and sizes.
constexpr uint8_t FMT_POI_RANK = 0x01;
constexpr uint8_t FMT_POI_TYPE = 0x02;
constexpr uint8_t FMT_POI_NAME1 = 0x04;
constexpr uint8_t FMT_POI_NAME2 = 0x08;
constexpr uint8_t FMT_POI_VALUE = 0x10;
constexpr uint8_t FMT_POI_FLAG20 = 0x20;
constexpr uint8_t FMT_POI_CONTENT = 0x40;
constexpr uint8_t FMT_POI_POINTS = 0x80;
constexpr int FMT_POI_HEAD = 4; // flags and the packed position
constexpr int FMT_POI_MAX_POINTS = 16;

// Settlement entry: u16 head, packed position, optional byte.
constexpr uint16_t FMT_SETTLEMENT_REF_MASK = 0x3FFF;
constexpr uint16_t FMT_SETTLEMENT_MARKER = 0x4000;
constexpr uint16_t FMT_SETTLEMENT_EXTRA = 0x8000;
constexpr int FMT_SETTLEMENT_SIZE = 5;

// Content text: a tag byte below 32 (30 escapes the tag that follows), then the value.
constexpr uint8_t FMT_CONTENT_ESCAPE = 30;
constexpr uint8_t FMT_CONTENT_VALUE_CHAR = 31; // below 32, yet part of a value
