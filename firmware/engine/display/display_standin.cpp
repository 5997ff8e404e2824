// Stand-in for the map display's services that the map engine's start calls, until the display
// lands: it starts, shows no POIs and draws at the coarsest road level.
#include <cstdint>

__attribute__((weak)) int diinit_init() {
    return 1;
}
__attribute__((weak)) uint32_t display_getScale() {
    return 1000;
}
__attribute__((weak)) int dilod_getDetailLevel() {
    return 0;
}
__attribute__((weak)) int diworld_getShownPoiCount() {
    return 0;
}
__attribute__((weak)) int diroad_getDisplayedRoadLevel() {
    return 0;
}
