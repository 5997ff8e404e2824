// LZW decoder of the bitmap resource files. Every dictionary string already stands whole in
// the earlier output, so a code is written by copying its offset and length from there.
#include "engine/general/gelzwd.h"

#include "engine/general/gebytes.h"

#include <cstring>

namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstCode = 258;
constexpr uint32_t kMaxCodes = 4096;
constexpr int kInitialWidth = 9;

// What a code's string is: where it was written and how long it is. A new entry is the
// previous string and the first byte after it, which is where the current string starts,
// so it is contiguous too.
struct LzwEntry {
    uint32_t offset;
    uint32_t length;
};

// Static: 32 KB is too much for the unit's stack; reinitialised by every call.
LzwEntry s_dictionary[kMaxCodes];

// What lzw_getCode returns at the end of the input: above every code of 13 bits.
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

// Input bits, most significant first, held at the top of a 64-bit word.
struct LzwBits {
    uint64_t bits;
    int count; // bits held
    const uint8_t *in;
    const uint8_t *end;
};

// The next code of `width` bits, or kNoCode when the input ends first: a stream without
// its end code stops there instead of reading on.
inline uint32_t lzw_getCode(LzwBits &r, int width)
{
    if (r.count < width) {
        if (r.end - r.in >= 8) {
            // Whole bytes up to 56..63 bits; the part of the next byte that also lands is
            // the same bits the next refill puts there.
            uint64_t v = 0;
            for (int i = 0; i < 8; i++) v = (v << 8) | r.in[i];
            r.bits |= v >> r.count;
            r.in += (63 - r.count) >> 3;
            r.count |= 56;
        } else {
            while (r.count <= 56 && r.in < r.end) {
                r.bits |= static_cast<uint64_t>(*r.in++) << (56 - r.count);
                r.count += 8;
            }
            if (r.count < width) return kNoCode;
        }
    }
    const auto code = static_cast<uint32_t>(r.bits >> (64 - width));
    r.bits <<= width;
    r.count -= width;
    return code;
}

// Copies exactly n bytes from an earlier place of the output that ends at or before `to`.
inline void lzw_copy(uint8_t *to, const uint8_t *from, uint32_t n)
{
    if (n <= 16) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    } else if (n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        std::memcpy(to, from, n);
    }
}

} // namespace

uint32_t lzw_decompress(uint8_t *out, uint32_t capacity, const uint8_t *block)
{
    const uint32_t length = gebytes_readU32(block);
    if (length == 0) return 0;
    LzwBits r{0, 0, block + 4, block + 4 + length};
    LzwEntry *const dict = s_dictionary;
    uint32_t nextCode = kFirstCode;
    int width = kInitialWidth;
    if (lzw_getCode(r, width) != kClearCode) return 0;

    // pos: bytes stored, never beyond capacity; bytes past it are dropped and not counted.
    // Once it reaches capacity nothing more is copied, so offsets beyond it are never read.
    uint32_t pos = 0;
    uint32_t previousAt = 0, previousLength = 0; // the previous code's string
    for (;;) {
        // Right after a clear: a literal starts the string chain; no entry is made for it.
        uint32_t code = lzw_getCode(r, width);
        if (code == kNoCode) return 0;
        if (code < 256) {
            previousAt = pos;
            previousLength = 1;
            if (pos < capacity) out[pos++] = static_cast<uint8_t>(code);
            code = lzw_getCode(r, width);
        } else if (code != kClearCode && code != kEndCode) {
            return 0; // a string code with no previous string to build on
        }

        for (;;) {
            if (code == kNoCode) return 0; // ran out of input before the end code
            if (code == kEndCode) return pos;
            if (code == kClearCode) {
                nextCode = kFirstCode;
                width = kInitialWidth;
                break;
            }
            if (code > nextCode || nextCode == kMaxCodes) return 0;

            const uint32_t at = pos;
            const uint32_t room = capacity - pos;
            uint32_t stringLength;
            if (code < 256) {
                stringLength = 1;
                if (room) out[pos++] = static_cast<uint8_t>(code);
            } else if (code < nextCode) {
                stringLength = dict[code].length;
                const uint32_t n = stringLength < room ? stringLength : room;
                lzw_copy(out + pos, out + dict[code].offset, n);
                pos += n;
            } else {
                // The code being defined: the previous string and its own first byte.
                stringLength = previousLength + 1;
                const uint32_t n = previousLength < room ? previousLength : room;
                lzw_copy(out + pos, out + previousAt, n);
                pos += n;
                if (n < room) out[pos++] = out[previousAt];
            }
            dict[nextCode] = LzwEntry{previousAt, previousLength + 1};
            nextCode++;
            if (nextCode + 1 == (1u << width)) width++;

            previousAt = at;
            previousLength = stringLength;
            code = lzw_getCode(r, width);
        }
    }
}
