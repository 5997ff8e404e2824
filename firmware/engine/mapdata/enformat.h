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
constexpr int FMT_RGI_NAME_SIZE = 72;
constexpr int FMT_RGI_NUMBER_RULES = 100; // 16 road-number rules of 16 bytes
constexpr int FMT_RGI_NUMBER_RULE_COUNT = 16;
constexpr int FMT_RGI_NUMBER_RULE_SIZE = 16;
constexpr int FMT_RGI_SIZE = 356;
constexpr int FMT_RGI_MIN_SIZE = 316; // more than 315 bytes
constexpr uint8_t FMT_RGI_FLAG_LEFT_HAND = 0x01;
constexpr uint8_t FMT_RGI_FLAG_BASEMAP = 0x02;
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
constexpr int FMT_RC_SECTOR_TABLE = 96;      // + level 0..3
constexpr int FMT_RC_SUPER_TABLE = 100;      // + level 0..3
constexpr int FMT_RC_SECTOR_DATA = 104;      // + sector index
constexpr int FMT_ROAD_LEVELS = 4;
constexpr int FMT_ROAD_EXTRA_TABLES = 4;
constexpr int FMT_ROAD_EXTRA_RECORD[FMT_ROAD_EXTRA_TABLES] = {76, 16, 76, 20};
constexpr int FMT_ROAD_COUNTRY_TABLE = 2; // extra table holding the country names
constexpr int FMT_COUNTRY_NAME = 4;       // in a 76-byte country record, after a 32-bit id

constexpr int FMT_GLUE_RECORD = 8;
constexpr int FMT_NAME_OFFSET_ENTRY = 3;
constexpr int FMT_NAME_MAX_LENGTH = 71;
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
constexpr int FMT_NODE_MAX_SEGMENTS = 15;

// Segment record attributes.
constexpr uint32_t FMT_SEG_ONEWAY_MASK = 0x00000003;
constexpr uint32_t FMT_SEG_NO_ENTRY_MASK = 0x0000000C;
constexpr uint32_t FMT_SEG_TOLL = 0x00000010;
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

// Writes a little-endian 32-bit word into map data held in memory.
inline void fmt_write32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
