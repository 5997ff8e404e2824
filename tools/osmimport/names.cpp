// Names as the card keeps them: UTF-8 to Windows-1252 upper case, the leading generic word and
// its article moved behind '$' so that the search key is the distinctive part, refs as '#' names.
#include "osmimport.h"

#include "engine/mapdata/enformat.h"

#include <cstring>
#include <string_view>

namespace osmimport {

namespace {

// Base letters of Latin Extended-A (U+0100..U+017F); the Windows-1252 ones there are mapped first.
constexpr std::string_view kLatinExtendedA = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLl"
                                             "LlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatinExtendedA.size() == 0x80);

// Code points of Windows-1252 0x80..0x9F (0 = unassigned).
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Generic words a road name may start with (Windows-1252).
const char *const kGenericWords[] = {"AVENUE",  "RUE",       "CHEMIN",    "BOULEVARD", "ROUTE",   "IMPASSE",
                                     "PLACE",   "TUNNEL",    "ALL\xC9" "E", "ROND-POINT", "PROMENADE", "QUAI",
                                     "BRETELLE", "SQUARE",   "MONT\xC9" "E", "PASSAGE", "RUELLE",  "PONT",
                                     "SENTIER", "ESCALIER",  "TRAVERSE",  "COURS",     "VOIE",    "JET\xC9" "E"};
// Articles after the generic word, longest first; those ending in an apostrophe are elided and
// join the distinctive part without a blank.
const char *const kArticles[] = {"DE LA ", "DE L'", "DES ", "DU ", "DE ", "D'", "AUX ", "AU ", "LES ", "LA ", "LE ", "L'"};

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for itself as Latin-1.
uint32_t nextCodePoint(const std::string &s, size_t &i)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra <= 0) {
        ++i;
        return b;
    }
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + static_cast<size_t>(k) >= s.size() || (byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = cp << 6 | (byte(i + static_cast<size_t>(k)) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// One code point as a Windows-1252 byte (0 = none); `replaced` when it was not one as it stands.
uint8_t toCp1252(uint32_t cp, bool &replaced)
{
    // Typographic quotes and dashes become what a keyboard types.
    switch (cp) {
    case 0x2018: case 0x2019: case 0x02BC: case 0x00B4: replaced = true; return '\'';
    case 0x201C: case 0x201D: case 0x00AB: case 0x00BB: replaced = true; return '"';
    case 0x2010: case 0x2011: case 0x2013: case 0x2014: replaced = true; return '-';
    case 0x00A0: case 0x202F: case 0x2009: case 0x0009: replaced = true; return ' ';
    default: break;
    }
    if (cp < 0x20 || cp == 0x7F) {
        replaced = true;
        return 0;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == cp) return static_cast<uint8_t>(0x80 + k);
    replaced = true;
    if (cp >= 0x100 && cp < 0x180) return static_cast<uint8_t>(kLatinExtendedA[cp - 0x100]);
    return 0; // no base letter: dropped (combining accents, other scripts)
}

uint8_t upper(uint8_t c)
{
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

// UTF-8 -> Windows-1252 upper case with single blanks, trimmed.
std::string upperCp1252(const std::string &utf8, bool &replaced)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = toCp1252(nextCodePoint(utf8, i), replaced);
        if (c == 0) continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            replaced = true;
            continue;
        }
        out += static_cast<char>(upper(c));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back(), replaced = true;
    return out;
}

bool startsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// "AVENUE DE LA COSTA" -> "COSTA$AVENUE DE LA"; "AVENUE D'OSTENDE" -> "OSTENDE$AVENUE D'$".
std::string searchForm(const std::string &plain)
{
    for (const char *word : kGenericWords) {
        std::string generic = std::string(word) + " ";
        if (!startsWith(plain, generic)) continue;
        std::string rest = plain.substr(generic.size()), article;
        for (const char *a : kArticles)
            if (startsWith(rest, a) && rest.size() > std::strlen(a)) {
                article = a;
                break;
            }
        std::string distinctive = rest.substr(article.size());
        if (distinctive.empty()) return plain;
        if (!article.empty() && article.back() == '\'') return distinctive + "$" + generic + article + "$";
        std::string prefix = generic + article;
        prefix.pop_back();
        return distinctive + "$" + prefix;
    }
    return plain;
}

} // namespace

CardName convertName(const std::string &utf8)
{
    CardName n;
    n.plain = upperCp1252(utf8, n.repaired);
    // '$' and a leading '#' mean something in a stored name.
    for (char &c : n.plain)
        if (c == '$') c = 'S', n.repaired = true;
    while (!n.plain.empty() && (n.plain[0] == '#' || n.plain[0] == ' ')) n.plain.erase(0, 1), n.repaired = true;
    if (n.plain.size() > FMT_NAME_MAX_LENGTH) {
        n.plain.resize(FMT_NAME_MAX_LENGTH);
        while (!n.plain.empty() && n.plain.back() == ' ') n.plain.pop_back();
        n.cut = true;
    }
    n.stored = searchForm(n.plain);
    if (n.stored.size() > FMT_NAME_MAX_LENGTH) n.stored = n.plain;
    return n;
}

std::string convertRef(const std::string &utf8)
{
    bool replaced = false;
    std::string first = utf8.substr(0, utf8.find(';'));
    std::string words;
    for (char c : upperCp1252(first, replaced))
        if (c != '#' && c != '$' && !(c == ' ' && (words.empty() || words.back() == ' '))) words += c;
    auto digit = [&](size_t k) { return k < words.size() && words[k] >= '0' && words[k] <= '9'; };
    // A number's blank goes ("A 500" is A500); a ref written as words keeps its blanks, which
    // ran "Bretelle Vistaero" together.
    std::string text;
    for (size_t k = 0; k < words.size(); ++k)
        if (words[k] != ' ' || (k > 0 && !digit(k - 1) && !digit(k + 1))) text += words[k];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return "";
    return "#" + text.substr(0, FMT_NAME_MAX_LENGTH - 1);
}

std::string cardText(const std::string &utf8)
{
    bool replaced = false;
    return upperCp1252(utf8, replaced);
}

} // namespace osmimport
