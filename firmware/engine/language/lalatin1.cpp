// The map's Latin-1 collation code: the conversions over the one collation table of the
// firmware (engine/general/enaccent).
#include "engine/language/lalatin1.h"

#include "engine/general/enaccent.h"

#include <cstdint>

void laLatin1_encode(char *out, const char *text)
{
    for (; *text != '\0'; ++text, ++out) *out = static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(*text)));
    *out = '\0';
}

void laLatin1_decode(char *out, const char *text)
{
    for (; *text != '\0'; ++text, ++out) *out = static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(*text)));
    *out = '\0';
}
