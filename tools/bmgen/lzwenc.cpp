// The LZW encoder that mirrors the firmware's decoder: 9- to 12-bit codes MSB first, the width
// growing one code early, and a clear code sent well before the decoder's table would fill.
#include "lzwenc.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr unsigned kClear = 256, kEnd = 257, kFirst = 258;
// Clear well before the decoder's table would fill: it refuses codes once 4096 entries exist.
constexpr unsigned kLastEntry = 4093;

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t> &out) : out_(out) {}
    void put(unsigned code, unsigned width)
    {
        bits_ = (bits_ << width) | code;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(bits_ >> (count_ - 8)));
            count_ -= 8;
        }
        bits_ &= (1u << count_) - 1;
    }
    void flush()
    {
        if (count_ > 0) out_.push_back(static_cast<uint8_t>(bits_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<uint8_t> &out_;
    uint32_t bits_ = 0;
    unsigned count_ = 0;
};

// The decoder reads each code with the width its own table size gives; it makes no entry for
// the first code after a clear, so its table runs one entry behind ours.
unsigned widthFor(unsigned decoderNext)
{
    unsigned width = 9;
    while (decoderNext + 1 >= (1u << width)) width++;
    return width;
}

} // namespace

std::vector<uint8_t> lzwenc_codes(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> out;
    BitWriter bits(out);
    std::unordered_map<uint32_t, unsigned> table; // (prefix << 8 | symbol) -> code
    unsigned next = kFirst;        // our next entry
    unsigned decoderNext = kFirst; // the decoder's next entry when it reads our next code
    bool firstAfterClear = true;

    auto emit = [&](unsigned code) {
        bits.put(code, widthFor(decoderNext));
        if (!firstAfterClear) decoderNext++;
        firstAfterClear = false;
    };
    bits.put(kClear, 9);
    if (size > 0) {
        unsigned current = data[0];
        for (size_t i = 1; i < size; i++) {
            uint32_t pair = current << 8 | data[i];
            auto found = table.find(pair);
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            emit(current);
            table.emplace(pair, next++);
            if (next > kLastEntry) {
                bits.put(kClear, widthFor(decoderNext));
                table.clear();
                next = decoderNext = kFirst;
                firstAfterClear = true;
            }
            current = data[i];
        }
        emit(current);
    }
    bits.put(kEnd, widthFor(decoderNext));
    bits.flush();
    return out;
}

std::vector<uint8_t> lzwenc_block(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> codes = lzwenc_codes(data, size);
    const uint32_t n = static_cast<uint32_t>(codes.size());
    std::vector<uint8_t> block(4 + codes.size());
    for (int i = 0; i < 4; i++) block[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
    std::copy(codes.begin(), codes.end(), block.begin() + 4);
    return block;
}
