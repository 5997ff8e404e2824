// The bitmap resource file: records from offset 0 to the end, no file header. Each record is
// an 84-byte little-endian header followed by its data:
//   0  u32  record size, header included
//   4  u16  width          6  u16  height
//   8  u8   format: low nibble 3 = 8-bit indices, 4 = RGB565; high nibble 1 = LZW block
//   9  u8   flags: bit 0 colour key
//   10 74   name, NUL-terminated
// Data: raw pixels (rows from the top), or an LZW block (u32 length of the codes, codes).
// Shared by the firmware's reader and the host writer.
#pragma once

#include <cstdint>

constexpr uint32_t BMFILE_HEADER_SIZE = 84;
constexpr uint32_t BMFILE_OFF_WIDTH = 4;
constexpr uint32_t BMFILE_OFF_HEIGHT = 6;
constexpr uint32_t BMFILE_OFF_FORMAT = 8;
constexpr uint32_t BMFILE_OFF_FLAGS = 9;
constexpr uint32_t BMFILE_OFF_NAME = 10;
constexpr uint32_t BMFILE_NAME_SIZE = 74;
constexpr uint8_t BMFILE_FORMAT_8BIT = 3;
constexpr uint8_t BMFILE_FORMAT_16BIT = 4;
constexpr uint8_t BMFILE_FORMAT_LZW = 0x10;
constexpr uint8_t BMFILE_FLAG_COLOURKEY = 1;
