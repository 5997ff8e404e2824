// Writes bitmap resource files: one record per bitmap, its header and its pixels, 8-bit palette
// indices or little-endian RGB565, stored as an LZW block unless told otherwise.
#include "bmwriter.h"

#include "engine/graphics/grbmfile.h"
#include "lzwenc.h"

#include <cstdio>
#include <cstring>

namespace {
// Little-endian; bits above the low 16 are dropped, which put32 relies on for its lower half.
// Through put32, 0x12345678 becomes 78 56 34 12.
void put16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}
} // namespace

std::vector<uint8_t> bmwriter_record(const BmRecord &record)
{
    std::vector<uint8_t> data = record.compress
                                    ? lzwenc_block(record.pixels.data(), record.pixels.size())
                                    : record.pixels;
    std::vector<uint8_t> out(BMFILE_HEADER_SIZE, 0);
    // The size counts the header too, so a reader reaches the next record by adding it to the
    // current offset.
    put32(&out[0], static_cast<uint32_t>(BMFILE_HEADER_SIZE + data.size()));
    put16(&out[BMFILE_OFF_WIDTH], static_cast<uint32_t>(record.width));
    put16(&out[BMFILE_OFF_HEIGHT], static_cast<uint32_t>(record.height));
    out[BMFILE_OFF_FORMAT] = static_cast<uint8_t>(
        (record.depth == 8 ? BMFILE_FORMAT_8BIT : BMFILE_FORMAT_16BIT) |
        (record.compress ? BMFILE_FORMAT_LZW : 0));
    out[BMFILE_OFF_FLAGS] = record.colourKey ? BMFILE_FLAG_COLOURKEY : 0;
    // At most BMFILE_NAME_SIZE - 1 characters are copied; the last byte keeps its zero from the
    // fill above, so a longer name is cut but still terminated.
    std::strncpy(reinterpret_cast<char *>(&out[BMFILE_OFF_NAME]), record.name.c_str(),
                 BMFILE_NAME_SIZE - 1);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> bmwriter_file(const std::vector<BmRecord> &records)
{
    std::vector<uint8_t> out;
    for (const BmRecord &r : records) {
        std::vector<uint8_t> one = bmwriter_record(r);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

bool bmwriter_save(const std::string &path, const std::vector<BmRecord> &records)
{
    std::vector<uint8_t> bytes = bmwriter_file(records);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail, so its result counts too; it is called first so
    // that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// The index counts pixels, not bytes: i = 3 fills bytes 6 and 7, which must already exist in the
// vector.
void bmwriter_put16(std::vector<uint8_t> &pixels, size_t i, uint16_t value)
{
    put16(&pixels[i * 2], value);
}
