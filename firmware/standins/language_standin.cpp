// Stand-in for the language modules until guidance lands: the language is UK English (the
// demo unit's string file is written for it) unless a test sets another; the map-text encoding is
// kept as start-up sets it.
#include "apps/standins.h"
#include "engine/mapdata/neighbours.h"
#include "guicore/language_standin.h"
#include "platform/fwreset.h"

namespace {
uint8_t s_encoding = 1;
int s_language = 1; // tests switch it to read the translated map tables
void resetEncoding()
{
    s_encoding = 1;
    s_language = 1;
}
} // namespace
FW_RESET(resetEncoding, FWRESET_GUIDANCE);

int la_getLanguage() { return s_language; }
void la_setLanguage(int language) { s_language = language; }
void la_setLanguageChangeCallback(void (*)()) {}
void setLanguageEncoding(int code) { s_encoding = static_cast<uint8_t>(code); }
uint8_t la_getTransformMode() { return s_encoding; }
