// Weak stand-in until the root window lands: the busy bitmap timer the map scan starts.
__attribute__((weak)) void rootwin_startBusyBitmapTimer() {}
