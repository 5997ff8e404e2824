// Typed text in the map's text code and back (names are stored as collation weights).
#pragma once

#include "engine/general/enaccent.h"

#include <cctype>
#include <string>

inline std::string coded(const std::string &plain)
{
    std::string out;
    for (char c : plain)
        out +=
            static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)))));
    return out;
}

inline std::string plain(const char *stored)
{
    std::string out;
    for (const char *p = stored; *p; ++p)
        out += *p == '\n' ? '\n' : static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(*p)));
    return out;
}
