// The LZW decoder as it stood before strings were copied from the earlier output: the
// reference the tests hold the faster decoder to, byte for byte and result for result.
#include "gelzwd_reference.h"

namespace lzwref {

namespace {

constexpr uint16_t kNone = 0xFFFF;

struct LzwEntry {
    uint16_t symbol;
    uint16_t prefix; // the entry whose string precedes this symbol, or kNone
    uint16_t length; // of the whole string
    uint8_t first;   // its first symbol
};

struct LzwDecoder {
    uint32_t inBits; // input bits not yet used, in the low end
    uint8_t inCount; // number of them
    uint16_t nextCode;
    uint8_t codeWidth;
    uint16_t maxCodes = 4096;
    uint8_t symbolWidth = 8;
    uint8_t initialWidth = 9;
    uint16_t clearCode = 256;
    uint16_t endCode = 257;
    LzwEntry dictionary[4096];
    const uint8_t *in;
    const uint8_t *inEnd;
    uint8_t *out;
    uint8_t *outEnd;
    uint32_t written;
};

LzwDecoder s_lzw;

// What lzw_getCode returns at the end of the input: above every code of 13 bits.
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

void lzw_initDecoder()
{
    for (uint16_t i = 0; i < 256; i++) s_lzw.dictionary[i] = LzwEntry{i, kNone, 1, static_cast<uint8_t>(i)};
    for (uint32_t i = 256; i < 4096; i++) s_lzw.dictionary[i] = LzwEntry{0, kNone, 0, 0};
    s_lzw.nextCode = 258;
    s_lzw.codeWidth = s_lzw.initialWidth;
}

// The next code of the current width, or kNoCode at the end of the input: a stream
// without its end code stops there instead of reading on.
uint32_t lzw_getCode()
{
    while (s_lzw.inCount < s_lzw.codeWidth) {
        if (s_lzw.in == s_lzw.inEnd) return kNoCode;
        s_lzw.inBits = (s_lzw.inBits << 8) | *s_lzw.in++;
        s_lzw.inCount += 8;
    }
    s_lzw.inCount -= s_lzw.codeWidth;
    const uint32_t code = (s_lzw.inBits >> s_lzw.inCount) & ((1u << s_lzw.codeWidth) - 1);
    s_lzw.inBits &= (1u << s_lzw.inCount) - 1;
    return code;
}

void lzw_putSymbol(uint8_t symbol)
{
    if (s_lzw.out < s_lzw.outEnd) {
        *s_lzw.out++ = symbol;
        s_lzw.written++;
    }
}

// Writes the string of a code, root first, walking the prefix chain backwards from the
// string's last byte instead of recursing (a chain can be 4000 symbols long).
uint8_t lzw_emitString(uint16_t code)
{
    // Locals: the byte stores below could otherwise alias the decoder state.
    const LzwEntry *dict = s_lzw.dictionary;
    uint8_t *out = s_lzw.out;
    const uint32_t length = dict[code].length;
    const uint32_t room = static_cast<uint32_t>(s_lzw.outEnd - out);
    const uint32_t stored = length < room ? length : room;
    uint32_t c = code;
    for (uint32_t i = length; i > stored; i--) c = dict[c].prefix; // bytes past the end
    for (uint32_t i = stored; i > 0; i--) {
        out[i - 1] = static_cast<uint8_t>(dict[c].symbol);
        c = dict[c].prefix;
    }
    s_lzw.out = out + stored;
    s_lzw.written += stored;
    return dict[code].first;
}

uint8_t lzw_emitCode(uint16_t code, uint16_t previous)
{
    if (code < s_lzw.nextCode) return lzw_emitString(code);
    // The code being defined: the previous string and its own first symbol.
    const uint8_t first = lzw_emitString(previous);
    lzw_putSymbol(first);
    return first;
}

} // namespace

uint32_t decompress(uint8_t *out, uint32_t capacity, const uint8_t *block)
{
    const uint32_t length = static_cast<uint32_t>(block[0]) | (static_cast<uint32_t>(block[1]) << 8) |
                            (static_cast<uint32_t>(block[2]) << 16) | (static_cast<uint32_t>(block[3]) << 24);
    s_lzw.in = block + 4;
    s_lzw.inEnd = block + 4 + length;
    s_lzw.out = out;
    s_lzw.outEnd = out + capacity;
    s_lzw.written = 0;
    s_lzw.inBits = 0;
    s_lzw.inCount = 0;
    if (length == 0) return 0;

    lzw_initDecoder();
    uint32_t code = lzw_getCode();
    if (code != s_lzw.clearCode) return 0;

    uint16_t previous = 0;
    for (;;) {
        // Right after a clear: a literal starts the string chain; no entry is made for it.
        code = lzw_getCode();
        if (code == kNoCode) return 0;
        if (code < 256) {
            lzw_putSymbol(static_cast<uint8_t>(code));
            previous = static_cast<uint16_t>(code);
            code = lzw_getCode();
        } else if (code != s_lzw.clearCode && code != s_lzw.endCode) {
            return 0; // a string code with no previous string to build on
        }

        for (;;) {
            if (code == kNoCode) return 0; // ran out of input before the end code
            if (code == s_lzw.endCode) return s_lzw.written;
            if (code == s_lzw.clearCode) {
                lzw_initDecoder();
                break;
            }
            if (code > s_lzw.nextCode || s_lzw.nextCode == s_lzw.maxCodes) return 0;

            const uint8_t first = lzw_emitCode(static_cast<uint16_t>(code), previous);
            const LzwEntry &prefix = s_lzw.dictionary[previous];
            s_lzw.dictionary[s_lzw.nextCode] =
                LzwEntry{first, previous, static_cast<uint16_t>(prefix.length + 1), prefix.first};
            s_lzw.nextCode++;
            if (s_lzw.nextCode + 1u == (1u << s_lzw.codeWidth)) s_lzw.codeWidth++;

            previous = static_cast<uint16_t>(code);
            code = lzw_getCode();
        }
    }
}

} // namespace lzwref
