// Chunk layout of generated maps, their chunk directory and saving, and the table of broken map
// variants (bad version, sizes, bounds, names, truncation) with what the loader must say.
// Chunk layout, the chunk directory, saving, and the table of broken variants.
#include "mapgen.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mapgen {

// Keeps only the low byte of v. The wider writers call it low part first, so values land
// little-endian: put32 of 0x12345678 appends 78 56 34 12.
void put8(std::vector<uint8_t> &b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
void put16(std::vector<uint8_t> &b, uint32_t v)
{
    put8(b, v);
    put8(b, v >> 8);
}
// Bits 24 to 31 of v are dropped without a check.
void put24(std::vector<uint8_t> &b, uint32_t v)
{
    put16(b, v);
    put8(b, v >> 16);
}
void put32(std::vector<uint8_t> &b, uint32_t v)
{
    put16(b, v);
    put16(b, v >> 16);
}
// at() checks that the value's last byte lies inside the buffer.
void set16(std::vector<uint8_t> &b, size_t at, uint32_t v) { gebytes_writeU16(&b.at(at + 1) - 1, v); }
// Overwrites in place and never grows the buffer: one that is too short throws std::out_of_range
// before a byte is changed. Stepping back 3 from the checked byte gives the value's first.
void set32(std::vector<uint8_t> &b, size_t at, uint32_t v) { gebytes_writeU32(&b.at(at + 3) - 3, v); }
uint32_t get32(const std::vector<uint8_t> &b, size_t at) { return gebytes_readU32(&b.at(at + 3) - 3); }

// Joins the chunks' data in order, without padding, and builds the directory alongside: a count
// word, then five 32-bit words per chunk. Chunks of 300 and 50 bytes get offsets 0 and 300, and a
// directory of 4 + 2 * 20 = 44 bytes.
MapImage layoutChunks(const std::vector<Chunk> &chunks)
{
    MapImage image;
    put32(image.chk, static_cast<uint32_t>(chunks.size()));
    for (const Chunk &c : chunks) {
        // Taken before the data is appended, so it is where this chunk starts.
        uint32_t offset = static_cast<uint32_t>(image.file.size());
        // The flag shares the word with the offset, so offsets have to stay clear of its bit.
        put32(image.chk, offset | (c.dynamic ? FMT_CHUNK_DYNAMIC : 0));
        put32(image.chk, static_cast<uint32_t>(c.data.size()));
        // The mask keeps the word's other bits zero; a larger count loses its high bits.
        put32(image.chk, c.records & FMT_INFO_COUNT_MASK);
        put32(image.chk, 0);
        put32(image.chk, 0);
        image.file.insert(image.file.end(), c.data.begin(), c.data.end());
    }
    // The total is known only now, so the head at the start of the first chunk is patched last. An
    // image too short for a head stays as it is.
    if (image.file.size() >= FMT_GI_HEAD_SIZE) {
        set32(image.file, FMT_GI_MAP_START, 0);
        set32(image.file, FMT_GI_MAP_END, static_cast<uint32_t>(image.file.size()));
    }
    return image;
}

// Swaps the last three characters whatever they are: "K000R1.MAP" gives "K000R1.chk".
static std::string chkName(const std::string &name)
{
    return name.size() < 3 ? name + "chk" : name.substr(0, name.size() - 3) + "chk";
}

// If the file can't be opened, the stream is already failed, the write does nothing and the result
// is false.
static bool writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The map goes first: if it fails, no directory file is written, but a failing directory file
// leaves the new map behind.
bool saveMap(const std::string &folder, const std::string &name, const MapImage &image)
{
    std::filesystem::path dir(folder);
    std::error_code ec;
    // With ec this doesn't throw; a missing folder shows up as a failed write below.
    std::filesystem::create_directories(dir, ec);
    return writeFile(dir / name, image.file) && writeFile(dir / chkName(name), image.chk);
}

// Directory entry field of chunk i.
static size_t entryAt(int chunk, int field) { return 4 + static_cast<size_t>(chunk) * FMT_CHK_ENTRY_SIZE + field; }

// Each entry pairs a label and the expected message with an edit of a good image or its name. The
// edits reach directory entry 5, so the image needs at least six chunks.
const std::vector<BrokenVariant> &brokenVariants()
{
    static const std::vector<BrokenVariant> variants = {
        {"count word 0", "chunk file corrupted",
         [](MapImage &m, std::string &) { set32(m.chk, 0, 0); }},
        {"count word 0x100000", "chunk file corrupted",
         [](MapImage &m, std::string &) { set32(m.chk, 0, 0x100000); }},
        {"non-zero address field", "Chunk file corrupted addr",
         [](MapImage &m, std::string &) { set32(m.chk, entryAt(3, FMT_CHK_ENTRY_ADDRESS), 0x1234); }},
        {"non-zero lock count", "Chunk file corrupted addr",
         [](MapImage &m, std::string &) {
             // OR-ing keeps the record count, so just this one bit differs.
             set32(m.chk, entryAt(5, FMT_CHK_ENTRY_INFO), get32(m.chk, entryAt(5, FMT_CHK_ENTRY_INFO)) | 0x01000000);
         }},
        {"version 112", "map version",
         [](MapImage &m, std::string &) { set16(m.file, FMT_RGI_VERSION, 112); }},
        {"chunk-size mismatch", "chunk sizes",
         [](MapImage &m, std::string &) {
             // layoutChunks set the end to the sum of the chunk sizes; now the two disagree by
             // 100.
             set32(m.file, FMT_GI_MAP_END, get32(m.file, FMT_GI_MAP_END) + 100);
         }},
        {"mapStart >= mapEnd", "mapStart >= mapEnd",
         [](MapImage &m, std::string &) { set32(m.file, FMT_GI_MAP_END, 0); }},
        {"inverted bounds", "invalid map bounds",
         [](MapImage &m, std::string &) {
             // Saved before it is overwritten; the swap inverts the bounds only if the two differ.
             uint32_t x1 = get32(m.file, FMT_GI_X1);
             set32(m.file, FMT_GI_X1, get32(m.file, FMT_GI_X2));
             set32(m.file, FMT_GI_X2, x1);
         }},
        {"global info too small", "incorrect map global info",
         [](MapImage &m, std::string &) { set32(m.chk, entryAt(0, FMT_CHK_ENTRY_SIZE_FIELD), 300); }},
        {"short directory", "can't read chunk file",
         [](MapImage &m, std::string &) { m.chk.resize(m.chk.size() - 7); }},
        {"short directory word", "chunk file corrupted",
         [](MapImage &m, std::string &) { m.chk.resize(2); }},
        {"bad base name", "with invalid name",
         [](MapImage &, std::string &name) { name = "ABC.MAP"; }},
        {"base name without R", "with invalid name",
         [](MapImage &, std::string &name) { name = "ABCDX1.MAP"; }},
        {"short map file", "shorter than its chunks",
         [](MapImage &m, std::string &) { m.file.resize(m.file.size() / 2); }},
        {"truncated chunk", "chunk sizes",
         [](MapImage &m, std::string &) {
             // The file keeps its bytes; the directory claims one more than the chunk has.
             set32(m.chk, entryAt(2, FMT_CHK_ENTRY_SIZE_FIELD), get32(m.chk, entryAt(2, FMT_CHK_ENTRY_SIZE_FIELD)) + 1);
         }},
    };
    return variants;
}

} // namespace mapgen
