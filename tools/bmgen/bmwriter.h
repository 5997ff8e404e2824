// Writer of bitmap resource files (the layout is in engine/graphics/grbmfile.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BmRecord {
    std::string name;
    int width = 0;
    int height = 0;
    int depth = 16;       // 8 (palette indices) or 16 (RGB565)
    bool colourKey = false;
    bool compress = true; // store an LZW block
    std::vector<uint8_t> pixels; // rows from the top; 16-bit pixels little-endian
};

// One record: header and data.
std::vector<uint8_t> bmwriter_record(const BmRecord &record);
std::vector<uint8_t> bmwriter_file(const std::vector<BmRecord> &records);
bool bmwriter_save(const std::string &path, const std::vector<BmRecord> &records);
// Stores a 16-bit pixel at index i of a record's pixels.
void bmwriter_put16(std::vector<uint8_t> &pixels, size_t i, uint16_t value);
