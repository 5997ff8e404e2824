// Stand-in for the services of positioning, guidance and voice that start-up, the main loop
// and the map engine's start call, until that subsystem lands: every start succeeds and the
// simulated vehicle stays where it is.
#include <cstdint>

__attribute__((weak)) int ensim_init() {
    return 1;
}
__attribute__((weak)) int ensim_start(uint32_t) {
    return 1;
}
__attribute__((weak)) int ensim_advance(int32_t) {
    return 1;
}
__attribute__((weak)) int maplock_init() {
    return 1;
}
__attribute__((weak)) void maplock_reset() {}
__attribute__((weak)) bool maplock_isLocked() {
    return false;
}
__attribute__((weak)) int enguide_init() {
    return 1;
}
__attribute__((weak)) int enguide_update() {
    return 245;
} // no route
__attribute__((weak)) void enguide_resetLastPrompt() {}
__attribute__((weak)) int enguide_getInstrCount() {
    return 0;
}
__attribute__((weak)) void disound_setEnabled(int) {}
__attribute__((weak)) int disound_loadVoiceFile() {
    return 0;
}

namespace {
uint8_t s_encoding = 1;
}

__attribute__((weak)) void setLanguageEncoding(int code) {
    s_encoding = static_cast<uint8_t>(code);
}
__attribute__((weak)) uint8_t la_getTransformMode() {
    return s_encoding;
}
__attribute__((weak)) int la_getLanguage() {
    return 1;
} // UK English
