// Random use of the unit: the key script from a seed, the standing receiver and the focus watch.
#include "randomrun.h"

#include "guicore/guifocus.h"
#include "guicore/resource.h"
#include "platform/host/headless/hostunit.h"

#include <cstdio>

namespace {

// splitmix64: the same numbers from the same seed on every machine and library.
struct Random {
    uint64_t state;
    // The state is a single number that wraps at 64 bits, so a seed fixes the whole sequence.
    // Adding, removing or reordering draws changes the script that every seed gives.
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    // Both ends are included: between(2000, 10000) draws below(8001) and adds 2000.
    uint32_t between(uint32_t low, uint32_t high) { return low + below(high - low + 1); }
};

// The unit's keys, the arrows more often, as a hand on the unit goes.
const char *const kKeys[] = {"2",         "2",          "4",         "4",           "6",    "6",   "8",
                             "8",         "enter",      "enter",     "cancel",      "menu", "options",
                             "zoom-in",   "zoom-out",   "volume-up", "volume-down", "1",    "3",
                             "5",         "7",          "9",         "0"};

// Held keys stay below the four seconds a held menu key takes to power the unit off.
constexpr uint32_t kLongestHoldMs = 3000;

struct Receiver {
    bool on = false;
    // Unit time of the next fix to feed; second counts the fixes fed so far and drives the clock
    // in the sentences.
    uint64_t nextMs = 0;
    uint64_t second = 0;
} s_receiver;

struct FocusWatch {
    // 0 means the watch is off, and randomrun_poll then skips it.
    uint32_t maxGapMs = 0;
    bool hadFocus = false;
    bool inGap = false;
    uint64_t gapFromMs = 0;
    bool reported = false;
    int gaps = 0;
    uint64_t longestMs = 0;
} s_focus;

std::string sentence(const std::string &body)
{
    unsigned sum = 0;
    // The NMEA checksum is the exclusive or of the characters between $ and *, written as two hex
    // digits. The cast keeps a negative char from setting bits above the low eight.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

void feedReceiver(uint64_t nowMs)
{
    // Lon 7.42460, lat 43.73840 as the receiver writes them (degrees and minutes).
    static const char kAt[] = "4344.304,N,00725.476,E";
    // Fixes are fed up to a second ahead, each stamped with its own time. The first poll at 0
    // feeds those for 0 and 1000, and the next one follows when the unit reaches 1000.
    while (s_receiver.nextMs <= nowMs + 1000) {
        // The clock starts at noon and wraps at midnight. Fix 75 gives 12:01:15, written as
        // 120115.00.
        const uint64_t s = (12 * 3600 + s_receiver.second++) % 86400;
        char time[16];
        std::snprintf(time, sizeof time, "%02u%02u%02u.00", unsigned(s / 3600), unsigned(s / 60 % 60),
                      unsigned(s % 60));
        const std::string t = time;
        host_gpsFeed(sentence("GPGGA," + t + "," + kAt + ",1,08,0.9,10.0,M,47.0,M,,") +
                         sentence("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2") +
                         sentence("GPRMC," + t + ",A," + kAt + ",0.0,0.0,121226,,,A"),
                     s_receiver.nextMs);
        s_receiver.nextMs += 1000;
    }
}

// A focused window counts only if it has a resource id above 0 and a name in the table; focus on
// any other window is treated as missing.
bool focusNamed()
{
    ResourceEntry *table = resource_getTable();
    if (gui_focusWindow == nullptr || table == nullptr) return false;
    const int id = resource_getWindowId(gui_focusWindow);
    return id > 0 && table[id].name != nullptr;
}

void watchFocus(uint64_t nowMs)
{
    FocusWatch &w = s_focus;
    if (focusNamed()) {
        w.hadFocus = true;
        w.inGap = false;
        return;
    }
    if (!w.hadFocus) return; // still starting
    if (!w.inGap) {
        w.inGap = true;
        w.reported = false;
        // The gap is counted from the first poll that saw the focus missing.
        w.gapFromMs = nowMs;
    }
    const uint64_t gap = nowMs - w.gapFromMs;
    // Updated while the gap lasts, so one still open when the run ends is included.
    if (gap > w.longestMs) w.longestMs = gap;
    // Each gap is reported once, and only when longer than the limit: with 500 and a gap from
    // 2000, the poll at 2500 is silent and one at 2505 reports.
    if (gap > w.maxGapMs && !w.reported) {
        w.reported = true;
        w.gaps++;
        std::fprintf(stderr, "no window has the focus from %llu ms on (over %u ms)\n",
                     static_cast<unsigned long long>(w.gapFromMs), w.maxGapMs);
    }
}

} // namespace

std::vector<std::string> randomrun_script(const RandomRunOptions &options)
{
    // Through the start-up to the map first, as in the Monaco scripts (language, legal notice,
    // tutorial, Map): random keys there would decline the notice, which ends the unit.
    std::vector<std::string> lines = {"6000 hold options",  "7000 hold enter", "8000 hold enter",
                                      "8500 hold 2",        "9000 hold enter", "10000 hold menu",
                                      "10500 hold 2",       "11000 hold enter"};
    Random random{options.seed};
    char line[512];
    uint64_t at = options.fromMs;
    while (at < options.toMs) {
        if (random.below(100) < static_cast<uint32_t>(options.cardPullPercent)) {
            // The card goes back before the next event is placed, so no random key falls while it
            // is out. The card-in may lie past toMs, and the run then ends without the card.
            const uint64_t back = at + random.between(2000, 10000);
            std::snprintf(line, sizeof line, "%llu event card-out", static_cast<unsigned long long>(at));
            lines.push_back(line);
            std::snprintf(line, sizeof line, "%llu event card-in", static_cast<unsigned long long>(back));
            lines.push_back(line);
            at = back + random.between(200, 3000);
            continue;
        }
        const char *key = kKeys[random.below(sizeof kKeys / sizeof kKeys[0])];
        // About 15 in 100 presses are long, from 1000 ms to the limit; the rest are short ones of
        // 100 ms.
        const uint32_t hold = random.below(100) < 15 ? random.between(1000, kLongestHoldMs) : 100;
        std::snprintf(line, sizeof line, "%llu hold %s %u", static_cast<unsigned long long>(at), key, hold);
        lines.push_back(line);
        // The pause counts from the release, so random keys do not overlap: a key at 12000 held
        // 100 with a pause of 700 puts the next at 12800.
        at += hold + random.between(200, 3000);
    }
    // The check also guards the loop, which would not end with a step of 0. These lines follow all
    // the keys, so the list is not in time order.
    if (options.stateEveryMs > 0)
        for (uint64_t t = options.fromMs; t < options.toMs; t += options.stateEveryMs) {
            std::snprintf(line, sizeof line, "%llu state %s/state-%08llu.txt", static_cast<unsigned long long>(t),
                          options.stateDir.c_str(), static_cast<unsigned long long>(t));
            lines.push_back(line);
        }
    return lines;
}

void randomrun_standReceiver(uint64_t fromMs) { s_receiver = {true, fromMs, 0}; }

void randomrun_watchFocus(uint32_t maxGapMs)
{
    // Clears the results of an earlier watch before the new limit is set.
    s_focus = {};
    s_focus.maxGapMs = maxGapMs;
}

// Counts gaps over the limit, while the longest stretch below also takes in shorter ones.
int randomrun_focusGaps() { return s_focus.gaps; }

uint64_t randomrun_longestFocusGapMs() { return s_focus.longestMs; }

void randomrun_poll()
{
    const uint64_t now = host_elapsedMs();
    if (s_receiver.on) feedReceiver(now);
    if (s_focus.maxGapMs > 0) watchFocus(now);
}

void randomrun_reset()
{
    s_receiver = Receiver{};
    s_focus = FocusWatch{};
}
