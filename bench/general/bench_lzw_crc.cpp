// LZW decode of a 153600-byte screen image (one strip written by libtiff's encoder) against
// libtiff's own decoder on the same strip, and CRC-32 against zlib, interleaved. Prints GB/s.
#include "engine/general/gecrc.h"
#include "engine/general/gelzwd.h"
#include "interleave.h"

#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The screen at 16 bits per pixel: 320 x 240 RGB565 words, stored as 640 bytes a row.
constexpr uint32_t W = 640, H = 240;

// Something like a screen: flat panels, a gradient band, text-like speckle.
std::vector<uint8_t> screenImage()
{
    std::vector<uint8_t> p(W * H);
    // The fixed seed gives the same image on every run, so timings can be compared between runs.
    std::mt19937 rng(1);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W / 2; x++) {
            // Rows 0 to 39 and 201 to 239 are flat; between them the colour drops by 0x41 every 40
            // pixels, from 0xFFE0 at x = 0 to 0xFE19 at x = 319.
            uint16_t v = static_cast<uint16_t>(y < 40 ? 0x001F : (y > 200 ? 0x7BEF : 0xFFE0 - (x / 40) * 0x41));
            if (y >= 60 && y < 80) v = static_cast<uint16_t>((x * 31 / (W / 2)) << 11);
            // The draw stands last in the condition, so the generator advances only for pixels
            // inside the speckled area; moving it would change the image.
            if (y >= 100 && y < 190 && x > 20 && x < 300 && rng() % 5 == 0) v = 0;
            p[y * W + 2 * x] = static_cast<uint8_t>(v);
            p[y * W + 2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
    return p;
}

constexpr int kReps = 15;

} // namespace

int main()
{
    const std::vector<uint8_t> image = screenImage();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_lzw_" + std::to_string(getpid()) + ".tif")).string();
    TIFF *out = TIFFOpen(path.c_str(), "w");
    if (!out) return 1;
    // The width counts bytes, not RGB565 pixels: with one 8-bit sample per pixel, 640 x 240 gives
    // exactly the 153600 bytes of the image.
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // All rows go into a single strip, which is why everything below deals with strip 0 alone.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, H);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFWriteEncodedStrip(out, 0, const_cast<uint8_t *>(image.data()), static_cast<tmsize_t>(image.size()));
    // Closing writes out the TIFF directory, so it has to happen before the file is opened again
    // for reading.
    TIFFClose(out);

    TIFF *in = TIFFOpen(path.c_str(), "r"); // mapped: its decoder reads the strip in place
    if (!in) return 1;
    std::vector<uint8_t> raw(static_cast<size_t>(TIFFRawStripSize(in, 0)));
    TIFFReadRawStrip(in, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
    std::vector<uint8_t> block(4 + raw.size());
    // The block handed to lzw_decompress starts with the compressed size as four bytes, lowest
    // first: 0x1234 becomes 34 12 00 00. The strip follows at offset 4.
    for (int i = 0; i < 4; i++) block[static_cast<size_t>(i)] = static_cast<uint8_t>(raw.size() >> (8 * i));
    std::memcpy(block.data() + 4, raw.data(), raw.size());

    std::vector<uint8_t> decoded(image.size());
    // Both the returned length and the bytes must match before anything is timed, so a fast but
    // wrong decoder never gets a figure.
    if (lzw_decompress(decoded.data(), static_cast<uint32_t>(decoded.size()), block.data()) != image.size() ||
        decoded != image) {
        std::fprintf(stderr, "decode mismatch\n");
        return 1;
    }
    std::printf("load average %s; min - median over %d interleaved repetitions\n", bench_loadAverage().c_str(), kReps);
    std::printf("LZW  %zu -> %zu bytes (GB/s)\n", raw.size(), image.size());
    std::vector<BenchSide> lzw = {
        {"gelzwd", [&] { lzw_decompress(decoded.data(), static_cast<uint32_t>(decoded.size()), block.data()); }},
        {"libtiff", [&] { TIFFReadEncodedStrip(in, 0, decoded.data(), static_cast<tmsize_t>(decoded.size())); }},
    };
    bench_interleave(lzw, kReps, 40);
    // The rate counts decoded bytes, not compressed ones.
    bench_report(lzw, static_cast<double>(image.size()), 1e9, "GB/s");
    // The libtiff side reads through this handle, so it stays open until the timing is over.
    TIFFClose(in);
    std::remove(path.c_str());

    std::vector<uint8_t> buffer(16 << 20);
    std::mt19937 rng(2);
    for (uint8_t &b : buffer) b = static_cast<uint8_t>(rng());
    // Both checksums live outside the lambdas so that the last results can be compared after the
    // timing and decide the exit status.
    uint32_t a = 0;
    uLong z = 0;
    std::printf("CRC  16 MiB (GB/s)\n");
    std::vector<BenchSide> crc = {
        {"gecrc", [&] { a = gecrc_crc32(buffer.data(), buffer.size()); }},
        {"zlib", [&] { z = crc32(0, buffer.data(), static_cast<uInt>(buffer.size())); }},
    };
    bench_interleave(crc, kReps, 2);
    bench_report(crc, static_cast<double>(buffer.size()), 1e9, "GB/s");
    if (a != z) std::printf("CRC MISMATCH\n");
    std::printf("load average after: %s\n", bench_loadAverage().c_str());
    return a == z ? 0 : 1;
}
