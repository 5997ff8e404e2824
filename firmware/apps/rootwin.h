// The root window: the first application window. Its callback sees every message first
// (hardware-key gestures, card events, device timers, temperature watch, power-off), and its
// own procedure drives the start-up window sequence. Also the screen capture and the exit hook.
#pragma once

#include <cstdint>

struct GuiWindow;

// Root window timers.
enum {
    ROOT_TIMER_GPS_WARNING = 1018,
    ROOT_TIMER_VOLUME = 1021,
    ROOT_TIMER_ZOOM = 1022,
    ROOT_TIMER_MENU = 1023,
    ROOT_TIMER_PROMPT = 1024,
    ROOT_TIMER_SHOPDEMO = 1025,
    ROOT_TIMER_SHOPDEMO_RUN = 1026,
    ROOT_TIMER_TEMPERATURE = 1027,
    ROOT_TIMER_HOT_EXIT = 1028,
    ROOT_TIMER_COLD_EXIT = 1029,
    ROOT_TIMER_BUSY = 1030,
    ROOT_TIMER_JOURNEY_BOX = 1031,
};

GuiWindow *rootwin_create();
int rootwin_eventHook(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int rootwin_showDriverWarning(GuiWindow *window, int key);
void rootwin_playBeep();
void rootwin_startShopDemoTimer();
// The demonstration has planned its route and waits for the calculation to end.
int rootwin_isShopDemoRunning();
int rootwin_showHourglass(int show);
// A 3-second busy picture timer of the root window.
void rootwin_startBusyBitmapTimer();
void rootwin_checkTemperature();
// The sensor value corrected for the backlight's heat (nothing calls it yet).
int32_t rootwin_getCompensatedTemperature();
void rootwin_captureScreen(const char *path);
void h_fwritex(uint32_t value, int size, void *file);
int rootwin_onAppExit(int flag, const char *message);

// The start-up window sequence: 1 splash, 2 language, 3 legal, 4 GPS log, 5 tutorial, 6 done.
void incrementStartUpState(GuiWindow *parent);
int rootwin_getStartUpState();
int rootwin_getTemperatureState();
void rootwin_reset();
