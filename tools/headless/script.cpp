// Scenario scripts shared by the headless runner and the simulator: timed key events from entries
// or files, NMEA files fed to the GPS port by line or receiver cycle, and the firmware run.
#include "script.h"

#include "statedump.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/map.h"
#include "apps/rootwin.h"
#include "engine/display/display.h"
#include "guicore/guifocus.h"
#include "guicore/resource.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct KeyName {
    const char *name;
    int code;
};

const KeyName kKeyNames[] = {
    {"enter", KEY_ENTER},
    {"cancel", KEY_CANCEL},
    {"menu", KEY_MENU},
    {"options", KEY_OPTIONS},
    {"usb", KEY_USB_CONNECT},
    {"usb-off", KEY_USB_DISCONNECT},
    {"card-in", KEY_CARD_INSERTED},
    {"card-out", KEY_CARD_REMOVED},
    {"zoom-in", '+'},
    {"zoom-out", '-'},
    {"volume-up", KEY_VOLUME_UP},
    {"volume-down", KEY_VOLUME_DOWN},
    {"simulation", KEY_SIMULATION},
};

constexpr uint64_t kTypeStepMs = 150;

// Destinations handed to the map screen as a destination screen does: the new destination,
// then modal result 3 (plan the route).
struct DueDestination {
    uint64_t ms;
    int32_t x, y;
};
std::vector<DueDestination> s_destinations;

// A touch held on the screen where the map shows a place: its pixel is read when it is due,
// from the view then.
struct DueHoldAt {
    uint64_t ms;
    int32_t x, y;
};
std::vector<DueHoldAt> s_holdsAt;

// Taps on a control: the notice a touch released on it gives the focus window.
struct DueTap {
    uint64_t ms;
    std::string control; // looked up when due: the table exists once the firmware runs
};
std::vector<DueTap> s_taps;

// The busy window shown (1) or ended (0), as a long operation of a screen does.
struct DueHourglass {
    uint64_t ms;
    int show;
};
std::vector<DueHourglass> s_hourglass;

// Another card: from its time on the memory card is this folder, found at the next card-in.
struct DueCard {
    uint64_t ms;
    std::string folder;
};
std::vector<DueCard> s_cards;

// The power cut without the power-off sequence: at once (changes 0), or at the card's `changes`th
// file change from then on (a write only half done), as host_setPowerCutAfter counts them.
struct DuePowerCut {
    uint64_t ms;
    int changes;
};
std::vector<DuePowerCut> s_powerCuts;

// What the sound output handed to the sink so far (16-bit stereo frames), written raw to a file.
struct DueSound {
    uint64_t ms;
    std::string path;
};
std::vector<DueSound> s_sounds;

void writeSound(const std::string &path)
{
    // A sound still playing goes to the sink first, as the audio device would have taken it.
    std::vector<uint8_t> drained;
    while (host_soundPlaying()) host_pullSound(drained, SIZE_MAX);
    const std::vector<uint8_t> &played = host_soundPlayed();
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "sound: cannot write %s\n", path.c_str());
        return;
    }
    if (!played.empty()) std::fwrite(played.data(), 1, played.size(), out);
    std::fclose(out);
}

int controlId(const std::string &name)
{
    ResourceEntry *table = resource_getTable();
    if (table == nullptr) return -1;
    for (int id = 1; table[id].definition != nullptr || table[id].data != nullptr; id++)
        if (table[id].id == id && name == table[id].name) return id;
    return -1;
}

void handDestination(const DueDestination &d) {
    DestinationRecord record{};
    record.type = 0;
    NamedLocation location{};
    std::snprintf(location.name, sizeof location.name, "%.5f,%.5f", d.x / 1e5, d.y / 1e5);
    location.x = d.x;
    location.y = d.y;
    location.houseNumber = -1;
    std::memcpy(record.location, &location, sizeof location);
    std::snprintf(record.lines[0], sizeof record.lines[0], "%s", location.name);
    map_setNewDestination(&record);
    GuiWindow *map = map_getState()->currentMapModeWindow;
    if (map != nullptr) guiex_postEvent(map, WM_GUI_MODAL, 0, 3);
}

} // namespace

void script_poll() {
    uint64_t now = host_elapsedMs();
    for (auto it = s_destinations.begin(); it != s_destinations.end();) {
        if (it->ms <= now) {
            handDestination(*it);
            it = s_destinations.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s_holdsAt.begin(); it != s_holdsAt.end();) {
        if (it->ms <= now) {
            int32_t sx = 0, sy = 0;
            display_worldToScreen(&sx, &sy, it->x, it->y);
            // The map's screen rows count down from its top as negative numbers; a touch's, as pixels.
            host_touch(1, sx, -sy, now);
            host_touch(2, sx, -sy, now + 800);
            host_touch(4, sx, -sy, now + 1000);
            it = s_holdsAt.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s_taps.begin(); it != s_taps.end();) {
        if (it->ms <= now) {
            int id = controlId(it->control);
            if (id < 0) std::fprintf(stderr, "tap: unknown control %s\n", it->control.c_str());
            else if (gui_focusWindow != nullptr) guiex_postEvent(gui_focusWindow, WM_GUI_NOTIFY, id, 0);
            it = s_taps.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s_hourglass.begin(); it != s_hourglass.end();) {
        if (it->ms <= now) {
            rootwin_showHourglass(it->show);
            it = s_hourglass.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s_cards.begin(); it != s_cards.end();) {
        if (it->ms <= now) {
            host_setDrive('b', it->folder);
            it = s_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s_sounds.begin(); it != s_sounds.end();) {
        if (it->ms <= now) {
            writeSound(it->path);
            it = s_sounds.erase(it);
        } else {
            ++it;
        }
    }
    statedump_poll();
    for (auto it = s_powerCuts.begin(); it != s_powerCuts.end();) {
        if (it->ms <= now) {
            int changes = it->changes;
            it = s_powerCuts.erase(it);
            if (changes == 0) throw HostStop{HostStop::Halt, 0, "power cut"};
            host_setPowerCutAfter(changes);
        } else {
            ++it;
        }
    }
}

bool script_soundPending() { return !s_sounds.empty(); }

void script_reset() {
    s_destinations.clear();
    s_holdsAt.clear();
    s_taps.clear();
    s_hourglass.clear();
    s_cards.clear();
    s_powerCuts.clear();
    s_sounds.clear();
    statedump_reset();
}

int script_keyCode(const std::string &name) {
    for (const KeyName &k : kKeyNames)
        if (name == k.name) return k.code;
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    try {
        size_t used = 0;
        int code = std::stoi(name, &used, 0);
        return used == name.size() && code > 0 && code < 256 ? code : -1;
    } catch (...) {
        return -1;
    }
}

std::string script_addKeyEntry(const std::string &entry) {
    std::istringstream in(entry);
    uint64_t at = 0;
    std::string action, key;
    uint32_t duration = 100;
    if (!(in >> at >> action)) return "expected <ms> <action> <key>: " + entry;
    if (action == "type") {
        // The rest of the line after one blank, each character as if typed on a PC keyboard
        // (Windows-1252, letters in capitals), 150 ms apart.
        std::string text;
        std::getline(in, text);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        if (text.empty()) return "type needs a text: " + entry;
        for (char c : text) {
            auto u = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
            if (u >= 0xE0 && u != 0xF7 && u != 0xFF) u = static_cast<uint8_t>(u - 0x20); // accented capitals
            host_pushTyped(u, at);
            at += kTypeStepMs;
        }
        return "";
    }
    if (action == "power-cut") {
        s_powerCuts.push_back({at, 0});
        return "";
    }
    if (!(in >> key)) return "expected <ms> <action> <key>: " + entry;
    if (action == "power-cut-after") {
        int changes = std::atoi(key.c_str());
        if (changes < 1) return "power-cut-after wants a count of file changes from 1: " + entry;
        s_powerCuts.push_back({at, changes});
        return "";
    }
    if (action == "state" || action == "shot") {
        if (action == "state") statedump_schedule(at, key);
        else statedump_scheduleScreenshot(at, key);
        return "";
    }
    if (action == "destination") {
        double lon = 0, lat = 0;
        if (std::sscanf(key.c_str(), "%lf,%lf", &lon, &lat) != 2) return "destination wants LON,LAT: " + entry;
        s_destinations.push_back({at, static_cast<int32_t>(lon * 1e5), static_cast<int32_t>(lat * 1e5)});
        return "";
    }
    if (action == "card-folder") {
        s_cards.push_back({at, key});
        return "";
    }
    if (action == "sound") {
        s_sounds.push_back({at, key});
        return "";
    }
    if (action == "hourglass") {
        if (key != "0" && key != "1") return "hourglass wants 1 or 0: " + entry;
        s_hourglass.push_back({at, key == "1"});
        return "";
    }
    if (action == "tap") {
        if (key.rfind("IDI_", 0) != 0) return "tap wants a control name (IDI_...): " + entry;
        s_taps.push_back({at, key});
        return "";
    }
    if (action == "touch-hold-at") {
        double lon = 0, lat = 0;
        if (std::sscanf(key.c_str(), "%lf,%lf", &lon, &lat) != 2) return "touch-hold-at wants LON,LAT: " + entry;
        s_holdsAt.push_back({at, static_cast<int32_t>(lon * 1e5), static_cast<int32_t>(lat * 1e5)});
        return "";
    }
    if (action == "touch" || action == "touch-hold" || action == "drag") {
        // Pixels from the top left: a tap, a hold (reported after 800 ms, let go at 1000) or a
        // drag in five moves 20 ms apart.
        int x = 0, y = 0, x2 = 0, y2 = 0;
        if (std::sscanf(key.c_str(), "%d,%d", &x, &y) != 2) return action + " wants X,Y: " + entry;
        std::string to;
        if (action == "drag" && (!(in >> to) || std::sscanf(to.c_str(), "%d,%d", &x2, &y2) != 2))
            return "drag wants X,Y X,Y: " + entry;
        host_touch(1, x, y, at);
        if (action == "touch") {
            host_touch(4, x, y, at + 100);
        } else if (action == "touch-hold") {
            host_touch(2, x, y, at + 800);
            host_touch(4, x, y, at + 1000);
        } else {
            for (int i = 1; i <= 5; i++) host_touch(3, x + (x2 - x) * i / 5, y + (y2 - y) * i / 5, at + 20 * i);
            host_touch(4, x2, y2, at + 120);
        }
        return "";
    }
    in >> duration;
    int code = script_keyCode(key);
    if (code < 0) return "unknown key '" + key + "'";
    if (action == "press" || action == "event")
        host_press(static_cast<uint8_t>(code), at);
    else if (action == "release")
        host_release(static_cast<uint8_t>(code), at);
    else if (action == "hold")
        host_hold(static_cast<uint8_t>(code), at, duration);
    else
        return "unknown action '" + action + "'";
    return "";
}

std::string script_addKeyFile(const std::string &path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string error = script_addKeyEntry(line);
        if (!error.empty()) return error;
    }
    return "";
}

bool script_feedGpsFile(const std::string &path, uint64_t startMs, uint32_t lineMs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line, cycleStart;
    uint64_t at = startMs;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Receiver logs open with comment lines; they are not the receiver's and would be
        // taken for the cycle's first sentence.
        if (line.empty() || line[0] == '#') continue;
        std::string kind = line.substr(0, line.find(','));
        if (lineMs == 0) {
            // A receiver sends one cycle of sentences per second, starting with the same one.
            if (first) cycleStart = kind;
            if (!first && kind == cycleStart) at += 1000;
        } else if (!first) {
            at += lineMs;
        }
        first = false;
        host_gpsFeed(line + "\r\n", at);
    }
    return true;
}

int script_runFirmware(const char *tool) {
    char program[] = "a:\\korvex\\kx.bin";
    char *firmwareArgv[] = {program};
    try {
        return main_run(1, firmwareArgv);
    } catch (const HostStop &stop) {
        std::fflush(stdout); // the firmware's echoed text first
        switch (stop.kind) {
        case HostStop::TimeLimit:
            std::fprintf(stderr, "%s: time limit of %llu ms reached\n", tool,
                         static_cast<unsigned long long>(host_elapsedMs()));
            return 0;
        case HostStop::Exit:
            return stop.code;
        case HostStop::Halt:
            std::fprintf(stderr, "%s: the unit halted:\n%s\n", tool, stop.text.c_str());
            return 3;
        }
    }
    return 3;
}
