// CRC-32 of the map files' chunk directories: the reflected CRC-32 with polynomial
// 0x04C11DB7 (ISO-HDLC, IEEE 802.3).
#pragma once

#include <cstddef>
#include <cstdint>

const uint32_t *gecrc_table(); // the 256 read-only entries

uint32_t gecrc_crc32(const void *buffer, size_t length); // 0 for a length of 0
