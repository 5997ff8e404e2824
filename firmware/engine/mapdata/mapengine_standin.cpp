// Stand-in for the map engine's start until the map engine lands: it closes nothing, loads
// nothing and succeeds.
__attribute__((weak)) int eninit_initMapEngine() {
    return 1;
}
