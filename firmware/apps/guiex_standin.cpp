// Stand-in for the event queue, GUI dispatch, background and root windows until they land:
// posted and sent messages are recorded (the tests of the key handler and the GPS input read
// them) and go nowhere else.
#include "apps/standins.h"

#include "engine/general/gerect.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "platform/platform.h"

namespace {

constexpr int kKept = 4096;
StandinEvent s_events[kKept];
int s_count;

void record(GuiWindow *window, int message, int32_t p1, int32_t p2, bool posted) {
    if (s_count < kKept) s_events[s_count++] = {window, message, p1, p2, posted};
}

} // namespace

__attribute__((weak)) GuiWindow *gui_focusWindow = nullptr;

__attribute__((weak)) void guiex_postEvent(GuiWindow *window, int message, int32_t p1, int32_t p2) {
    record(window, message, p1, p2, true);
}

__attribute__((weak)) int guiex_sendEvent(GuiWindow *window, int message, int32_t p1, int32_t p2) {
    record(window, message, p1, p2, false);
    return 1;
}

__attribute__((weak)) int guiex_processEvents(int) {
    return 0;
}

// The background window paints the screen in the product's blue-grey: a plain splash.
__attribute__((weak)) GuiWindow *gui_createBackgroundWindow() {
    const Rect screen = {0, -239, 319, 0};
    graph_fillRect(&screen, graph_rgbToPixel(0x43, 0x5B, 0x7C));
    os_updateDisplay();
    return nullptr;
}

__attribute__((weak)) GuiWindow *rootwin_create() {
    return nullptr;
}

int standin_eventCount() {
    return s_count;
}

StandinEvent standin_event(int index) {
    return s_events[index];
}

void standin_clearEvents() {
    s_count = 0;
}
