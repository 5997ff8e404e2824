// Tests of the LZW encoder: its output round-trips through the firmware's decoder and a reference
// TIFF decoder, and a three-symbol input gives the known code stream.
// The encoder against the firmware's decoder and against libtiff's LZW decoder.
#include "engine/general/gelzwd.h"
#include "lzwenc.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Repeatable bytes: the seed fixes the generator, so a failing case fails the same way on the next
// run. A kind other than "random", "run" and "few" falls to the last branch, where byte 200 is
// (200 / 64) ^ (200 % 7) = 3 ^ 4 = 7.
std::vector<uint8_t> sample(const std::string &kind, size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) {
        if (kind == "random") v[i] = static_cast<uint8_t>(rng());
        else if (kind == "run") v[i] = 7;
        else if (kind == "few") v[i] = static_cast<uint8_t>(rng() % 3);
        else v[i] = static_cast<uint8_t>((i / 64) ^ (i % 7)); // gradient-like rows
    }
    return v;
}

// Wraps the codes in a one-row, 8-bit grey TIFF whose width is the decoded size, so a single strip
// holds the whole stream. An empty vector means failure, which the caller's non-empty data can't
// equal.
std::vector<uint8_t> tiffDecode(const std::vector<uint8_t> &codes, size_t size)
{
    // The process id keeps test programs running side by side off each other's file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("lzwenc_" + std::to_string(getpid()) + ".tif")).string();
    TIFF *out = TIFFOpen(path.c_str(), "w");
    if (!out) return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(size));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The raw write stores the bytes as they are, bypassing libtiff's own LZW encoder; only the
    // read below decodes.
    TIFFWriteRawStrip(out, 0, const_cast<uint8_t *>(codes.data()), static_cast<tmsize_t>(codes.size()));
    // Closing writes the TIFF directory, without which the file can't be reopened for reading.
    TIFFClose(out);
    std::vector<uint8_t> decoded(size);
    TIFF *in = TIFFOpen(path.c_str(), "r");
    tmsize_t n = in ? TIFFReadEncodedStrip(in, 0, decoded.data(), static_cast<tmsize_t>(size)) : -1;
    if (in) TIFFClose(in);
    std::filesystem::remove(path);
    if (n != static_cast<tmsize_t>(size)) return {};
    return decoded;
}

TEST(LzwEncoder, RoundTripsThroughTheFirmwareDecoderAndLibtiff)
{
    // Three equal bytes make the encoder send 258 right after creating it, before the decoder has
    // that entry. 600 random bytes take the codes past 9 bits, and 153600 fill the table
    // repeatedly, forcing clear codes mid-stream.
    struct Case {
        const char *kind;
        size_t size;
    } cases[] = {{"random", 1}, {"random", 2}, {"run", 3}, {"random", 600}, {"run", 100000},
                 {"few", 153600}, {"random", 153600}, {"rows", 76800}};
    for (const Case &c : cases) {
        std::vector<uint8_t> data = sample(c.kind, c.size, static_cast<uint32_t>(c.size));
        std::vector<uint8_t> block = lzwenc_block(data.data(), data.size());
        std::vector<uint8_t> out(data.size());
        EXPECT_EQ(lzw_decompress(out.data(), static_cast<uint32_t>(out.size()), block.data()), data.size())
            << c.kind << " " << c.size;
        EXPECT_EQ(out, data) << c.kind << " " << c.size;
        // Skips the 32-bit length, which belongs to the block and not to the LZW stream.
        std::vector<uint8_t> codes(block.begin() + 4, block.end());
        EXPECT_EQ(tiffDecode(codes, data.size()), data) << c.kind << " " << c.size;
    }
}

TEST(LzwEncoder, KnownStreamOfThreeSymbols)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    // Five 9-bit codes, 256, 97, 98, 99 and 257, make 45 bits, padded with three zeros to six
    // bytes.
    EXPECT_EQ(lzwenc_codes(abc, 3), (std::vector<uint8_t>{0x80, 0x18, 0x4C, 0x46, 0x38, 0x08}));
    const uint8_t aaa[] = {'a', 'a', 'a'};
    // The second and third 'a' merge into 258, leaving four codes: 36 bits in five bytes.
    EXPECT_EQ(lzwenc_codes(aaa, 3), (std::vector<uint8_t>{0x80, 0x18, 0x60, 0x50, 0x10}));
}

} // namespace
