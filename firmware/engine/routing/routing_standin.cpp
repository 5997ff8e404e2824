// Stand-in for the routing engine's services that the map engine's start and the menus call,
// until the routing engine lands: it starts, and the journey has no legs.
__attribute__((weak)) int rtdeprecated_init() {
    return 1;
}
__attribute__((weak)) int rtv3api_getCurrentLeg() {
    return 0;
}
__attribute__((weak)) int rtv3api_getLegCount() {
    return 0;
}
