// Tests of the LZW decoder: hand-made blocks, 13-bit codes of a full dictionary, clears at every
// width, reference TIFF streams, corrupt input kept in bounds, and artwork as the reference gives.
#include "engine/general/gelzwd.h"
#include "gelzwd_reference.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes block(const Bytes &codes)
{
    const auto n = static_cast<uint32_t>(codes.size());
    Bytes b{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

// 9-bit codes, most significant bit first, the last byte padded with zero bits.
Bytes pack(std::initializer_list<uint32_t> codes)
{
    Bytes out;
    uint32_t bits = 0;
    int count = 0;
    for (uint32_t code : codes) {
        bits = (bits << 9) | code;
        count += 9;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    if (count) out.push_back(static_cast<uint8_t>(bits << (8 - count)));
    return out;
}

// Decodes into exactly `capacity` heap bytes, so that ASan sees any write past them.
struct Decoded {
    uint32_t count;
    Bytes bytes;
};
Decoded decode(const Bytes &blk, uint32_t capacity)
{
    Bytes exactBlock(blk); // the decoder may read only these bytes
    std::vector<uint8_t> out(capacity);
    const uint32_t n = lzw_decompress(out.data(), capacity, exactBlock.data());
    out.resize(std::min(n, capacity));
    return {n, out};
}

TEST(GeLzwd, HandMadeBlocks)
{
    struct {
        const char *name;
        Bytes codes;
        uint32_t capacity;
        uint32_t count;
        std::string text;
    } cases[] = {
        {"abc", {0x80, 0x18, 0x4C, 0x46, 0x38, 0x08}, 16, 3, "abc"},
        {"code used as it is defined", {0x80, 0x18, 0x60, 0x50, 0x10}, 16, 3, "aaa"},
        {"capacity 2 drops the third byte", {0x80, 0x18, 0x4C, 0x46, 0x38, 0x08}, 2, 2, "ab"},
        {"first code not clear", {0x30, 0x98, 0x4C, 0x46, 0x38, 0x08}, 16, 0, ""},
        {"empty block", {}, 16, 0, ""},
        {"clear then end is empty", pack({256, 257}), 16, 0, ""},
        {"clear twice", pack({256, 256, 97, 98, 257}), 16, 2, "ab"},
        {"clear inside the stream", pack({256, 97, 258, 256, 98, 258, 257}), 16, 6, "aaabbb"},
        {"string code after clear", pack({256, 258, 97, 257}), 16, 0, ""},
        {"code beyond next free", pack({256, 97, 98, 260, 257}), 16, 0, ""},
        {"no end code", pack({256, 97, 98, 99}), 16, 0, ""},
    };
    for (const auto &c : cases) {
        const Decoded d = decode(block(c.codes), c.capacity);
        EXPECT_EQ(d.count, c.count) << c.name;
        EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), c.text) << c.name;
    }
}

// A test encoder of the same variant: greedy LZW, MSB-first codes whose width follows the
// decoder's (one code early). `maxDataCodes` ends the stream early; `clearEvery` emits a
// clear after that many data codes (0 never).
struct Encoded {
    Bytes codes;
    size_t consumed; // input bytes the codes stand for
};
Encoded encode(const Bytes &input, size_t maxDataCodes, size_t clearEvery)
{
    Bytes out;
    uint64_t bits = 0;
    int count = 0;
    int width = 9;
    auto put = [&](uint32_t code) {
        bits = (bits << width) | code;
        count += width;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    };
    std::map<std::string, uint32_t> dict;
    uint32_t decoderNext = 258, encoderNext = 258;
    size_t dataCodes = 0, sinceClear = 0, pos = 0;
    auto clear = [&] {
        put(256);
        width = 9;
        dict.clear();
        decoderNext = encoderNext = 258;
        sinceClear = 0;
    };
    clear();
    while (pos < input.size() && dataCodes < maxDataCodes) {
        std::string w(1, static_cast<char>(input[pos]));
        uint32_t code = input[pos];
        size_t len = 1;
        while (pos + len < input.size()) {
            auto it = dict.find(w + static_cast<char>(input[pos + len]));
            if (it == dict.end()) break;
            w += static_cast<char>(input[pos + len]);
            code = it->second;
            len++;
        }
        put(code);
        if (pos + len < input.size() && encoderNext < 4096)
            dict[w + static_cast<char>(input[pos + len])] = encoderNext++;
        if (sinceClear > 0 && ++decoderNext + 1 == (1u << width)) width++;
        sinceClear++;
        dataCodes++;
        pos += len;
        if (clearEvery && sinceClear == clearEvery && pos < input.size()) clear();
    }
    put(257);
    if (count) out.push_back(static_cast<uint8_t>(bits << (8 - count)));
    return {out, pos};
}

Bytes lowEntropy(size_t n, uint32_t seed, int alphabet)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t &x : b) x = static_cast<uint8_t>('a' + rng() % alphabet);
    return b;
}

TEST(GeLzwd, FullDictionaryReadsThirteenBitCodes)
{
    // 3839 data codes make entries 258..4095; the last of them and the end code are 13 bits.
    const Bytes input = lowEntropy(200000, 1, 3);
    const Encoded e = encode(input, 3839, 0);
    const Decoded d = decode(block(e.codes), 200000);
    ASSERT_EQ(d.count, e.consumed);
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), input.begin()));

    // One more data code with the dictionary full is malformed.
    const Encoded over = encode(input, 3840, 0);
    EXPECT_EQ(decode(block(over.codes), 200000).count, 0u);
}

TEST(GeLzwd, ClearsAtEveryWidthRoundTrip)
{
    const Bytes input = lowEntropy(60000, 2, 5);
    for (size_t clearEvery : {1, 2, 300, 700, 1500, 3839}) {
        const Encoded e = encode(input, SIZE_MAX, clearEvery);
        ASSERT_EQ(e.consumed, input.size());
        const Decoded d = decode(block(e.codes), static_cast<uint32_t>(input.size()));
        ASSERT_EQ(d.count, input.size()) << clearEvery;
        ASSERT_EQ(d.bytes, input) << clearEvery;
    }
}

// libtiff's own encoder writes the streams; one strip holds the whole image.
Bytes libtiffStrip(const Bytes &pixels, uint32_t width, uint32_t height)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("gelzwd_" + std::to_string(getpid()) + ".tif")).string();
    TIFF *out = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFWriteEncodedStrip(out, 0, const_cast<uint8_t *>(pixels.data()), static_cast<tmsize_t>(pixels.size()));
    TIFFClose(out);

    TIFF *in = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    Bytes raw(static_cast<size_t>(TIFFRawStripSize(in, 0)));
    TIFFReadRawStrip(in, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
    TIFFClose(in);
    std::remove(path.c_str());
    return raw;
}

TEST(GeLzwd, DecodesLibtiffStreams)
{
    constexpr uint32_t W = 320, H = 240;
    std::mt19937 rng(9);
    struct Image {
        const char *name;
        Bytes pixels;
    };
    std::vector<Image> images;
    Bytes screen(W * H);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++)
            screen[y * W + x] =
                static_cast<uint8_t>(((x / 40) * 7 + (y / 30) * 13) ^ ((x * y) % 11 == 0 ? rng() % 255 : 0));
    images.push_back({"screen", screen});
    images.push_back({"flat", Bytes(W * H, 0x5A)}); // long strings, deep prefix chains
    Bytes noise(W * H);
    for (uint8_t &b : noise) b = static_cast<uint8_t>(rng());
    images.push_back({"noise", noise}); // the dictionary fills and clears over and over
    for (const Image &im : images) {
        const Decoded d = decode(block(libtiffStrip(im.pixels, W, H)), W * H);
        ASSERT_EQ(d.count, W * H) << im.name;
        EXPECT_EQ(d.bytes, im.pixels) << im.name;
    }
}

// The decoder and the reference on the same block into buffers of exactly `capacity` bytes
// that start with the same filling: the counts and every byte of the buffers must agree,
// including what a failed or truncated decode left behind.
// Both decoders write into buffers kept for the process: two fresh vectors of every capacity
// (up to 150 KB each, thousands of them) were most of these tests' time under the sanitizers, in
// filling memory never touched before. Each decodes at a place where its capacity ends on an
// 8-byte boundary, the smallest span ASan can poison: the guard bytes on either side are poisoned,
// so that ASan still stops a write past the end (or before the start, but for the few bytes of the
// guard's last span), and must still hold their fill afterwards, which any build sees.
constexpr uint32_t kMaxCapacity = 320 * 240 * 2 + 64; // a screen of 16-bit pixels, and more
constexpr uint32_t kGuard = 64;
constexpr uint8_t kFill = 0xA5;

void expectSameAsReference(const Bytes &blk, uint32_t capacity, const std::string &what)
{
    ASSERT_LE(capacity, kMaxCapacity);
    constexpr uint32_t kSize = kGuard + 8 + kMaxCapacity + kGuard;
    static std::vector<uint8_t> s_ours(kSize), s_theirs(kSize);
    const uint32_t start = kGuard + (8 - capacity % 8) % 8;
    uint8_t *const buffers[] = {s_ours.data(), s_theirs.data()};
    for (uint8_t *b : buffers) {
        ASAN_UNPOISON_MEMORY_REGION(b, kSize);
        std::memset(b, kFill, start + capacity + kGuard);
        ASAN_POISON_MEMORY_REGION(b, start);
        ASAN_POISON_MEMORY_REGION(b + start + capacity, kSize - start - capacity);
    }
    const uint32_t n = lzw_decompress(s_ours.data() + start, capacity, blk.data());
    const uint32_t m = lzwref::decompress(s_theirs.data() + start, capacity, blk.data());
    for (uint8_t *b : buffers) ASAN_UNPOISON_MEMORY_REGION(b, kSize);
    ASSERT_EQ(n, m) << what << " capacity " << capacity;
    ASSERT_EQ(std::memcmp(s_ours.data() + start, s_theirs.data() + start, capacity), 0)
        << what << " capacity " << capacity;
    for (uint8_t *b : buffers) {
        ASSERT_EQ(std::count(b, b + start, kFill), start) << what << " capacity " << capacity << ": written before";
        ASSERT_EQ(std::count(b + start + capacity, b + start + capacity + kGuard, kFill), kGuard)
            << what << " capacity " << capacity << ": written past the capacity";
    }
}

TEST(GeLzwd, TruncatedAndCorruptedStreamsStayInBounds)
{
    const Bytes input = lowEntropy(5000, 4, 4);
    const Bytes codes = encode(input, SIZE_MAX, 0).codes;
    std::mt19937 rng(5);
    for (size_t cut = 0; cut < codes.size(); cut += 1 + rng() % 40) {
        const Bytes part(codes.begin(), codes.begin() + static_cast<long>(cut));
        EXPECT_EQ(decode(block(part), 5000).count, 0u) << cut;
        expectSameAsReference(block(part), 5000, "cut " + std::to_string(cut));
    }
    for (int i = 0; i < 2000; i++) {
        Bytes bad = codes;
        bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        EXPECT_LE(decode(block(bad), 100).count, 100u);
        for (uint32_t capacity : {0u, 100u, 4999u, 5000u, 6000u})
            expectSameAsReference(block(bad), capacity, "flip " + std::to_string(i));
    }
}

// The fuzzer's corpus: streams that reach the decoder's error and truncation paths.
TEST(GeLzwd, FuzzCorpusDecodesAsTheReference)
{
    const std::filesystem::path dir = std::filesystem::path(KX_TEST_DATA_DIR) / "lzw";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.empty()) continue;
        const Bytes blk = block(Bytes(data.begin() + 1, data.end()));
        for (uint32_t capacity : {0u, 1u, 2u, 3u, 17u, 100u, 4096u, 153600u})
            expectSameAsReference(blk, capacity, entry.path().filename().string());
        files++;
    }
    EXPECT_GT(files, 50);
}

#ifdef KX_ARTWORK_DIR
// Every compressed picture of the unit's artwork at capacities up to its size and past it:
// 48 steps across, and every capacity near both ends.
TEST(GeLzwd, ArtworkDecodesAsTheReferenceAtEveryCapacity)
{
    int pictures = 0;
    for (const char *file : {"RDQ71.bm", "splash.bm"}) {
        std::ifstream in(std::string(KX_ARTWORK_DIR) + "/" + file, std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(data.empty()) << file;
        for (size_t at = 0; at + 88 <= data.size();) {
            uint32_t size, codes;
            std::memcpy(&size, &data[at], 4); // the files are little-endian, as is the host
            std::memcpy(&codes, &data[at + 84], 4);
            ASSERT_GE(size, 88u);
            const uint32_t pixels = (data[at + 4] | data[at + 5] << 8) * (data[at + 6] | data[at + 7] << 8) *
                                    ((data[at + 8] & 0x0F) == 4 ? 2u : 1u);
            if (data[at + 8] & 0x10) {
                const Bytes blk(data.begin() + static_cast<long>(at) + 84,
                                data.begin() + static_cast<long>(at) + 88 + codes);
                const std::string name = file + std::string(" @") + std::to_string(at);
                const uint32_t stride = pixels <= 48 ? 1 : pixels / 48;
                for (uint32_t capacity = 0; capacity <= pixels + 2; capacity += stride)
                    expectSameAsReference(blk, capacity, name);
                for (uint32_t capacity = pixels > 8 ? pixels - 8 : 0; capacity <= pixels + 8; capacity++)
                    expectSameAsReference(blk, capacity, name);
                for (uint32_t capacity = 0; capacity < 20; capacity++) expectSameAsReference(blk, capacity, name);
                expectSameAsReference(blk, 153600, name);
                EXPECT_EQ(decode(blk, pixels).count, pixels) << name;
                pictures++;
            }
            at += size;
        }
    }
    EXPECT_GT(pictures, 100);
}
#endif

} // namespace
