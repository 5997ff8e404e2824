// The reader of poitypes.txt: POI categories, types with their rank and icon, content tags, each
// named in language 0 and the French, German and Italian blocks.
#include "mapgen.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mapgen {

namespace {

// The file is UTF-8; maps hold Latin-1.
std::string toLatin1(const std::string &utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<uint8_t>(utf8[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins the low 5 bits of the lead byte with the low 6 of the next: C3 A9 gives 0xC0 |
            // 0x29 = E9. The increment makes the loop skip the second byte.
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<uint8_t>(utf8[++i]) & 0x3F));
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Longer sequences, a stray continuation byte and a lead byte that ends the text
            // arrive here.
            throw std::runtime_error("poitypes: a character outside Latin-1 in " + utf8);
        }
    }
    return out;
}

std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void readNames(std::istream &in, std::string (&names)[POI_LANGS], const std::string &line)
{
    std::string rest;
    std::getline(in, rest);
    std::stringstream parts(rest);
    std::string part;
    // Missing parts stay empty, and the writer puts the language 0 name in their place; parts
    // after the fourth are dropped.
    for (int k = 0; k < POI_LANGS && std::getline(parts, part, '|'); ++k) names[k] = toLatin1(trim(part));
    if (names[0].empty()) throw std::runtime_error("poitypes: no name in: " + line);
}

} // namespace

PoiTypeTables readPoiTypes(const std::string &path)
{
    std::ifstream file(path);
    if (!file) throw std::runtime_error("poitypes: cannot read " + path);
    PoiTypeTables t;
    std::string line;
    while (std::getline(file, line)) {
        // A # marks a comment only in the first column; behind a space it reaches the error below.
        if (trim(line).empty() || line[0] == '#') continue;
        std::stringstream in(line);
        std::string what;
        int a = 0, b = 0;
        in >> what;
        if (what == "category" && in >> a) {
            PoiCategory c;
            c.code = static_cast<uint8_t>(a);
            readNames(in, c.names, line);
            t.categories.push_back(c);
        } else if (what == "type" && in >> a >> b) {
            PoiType type;
            type.category = static_cast<uint8_t>(a);
            type.rank = static_cast<uint8_t>(b);
            in >> type.icon;
            // With no icon on the line the stream has already failed, so readNames gets no text
            // and throws.
            readNames(in, type.names, line);
            t.types.push_back(type);
        } else if (what == "tag" && in >> a) {
            PoiContentTag tag;
            tag.tag = static_cast<uint8_t>(a);
            readNames(in, tag.names, line);
            t.tags.push_back(tag);
        } else {
            throw std::runtime_error("poitypes: cannot read: " + line);
        }
    }
    return t;
}

const PoiTypeTables &builtinPoiTypes()
{
    // The file at MAPGEN_POITYPES is read on the first call and kept until the program ends; if
    // reading throws, the next call tries again.
    static const PoiTypeTables tables = readPoiTypes(MAPGEN_POITYPES);
    return tables;
}

} // namespace mapgen
