// Temporary: the route simulation is not built yet. Weak, so the real module replaces
// these without a link conflict; until then the simulated vehicle stands still at no
// position.
#include <cstdint>

__attribute__((weak)) int32_t ensim_getX() {
    return -1;
}
__attribute__((weak)) int32_t ensim_getY() {
    return -1;
}
__attribute__((weak)) uint8_t ensim_getHeading() {
    return 0;
}
__attribute__((weak)) int32_t ensim_getSpeed() {
    return 0;
}
__attribute__((weak)) int32_t ensim_getTimeOfDay() {
    return 86400001;
}
