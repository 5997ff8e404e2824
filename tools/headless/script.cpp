#include "script.h"

#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <fstream>
#include <sstream>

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

} // namespace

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
    if (!(in >> at >> action >> key)) return "expected <ms> <action> <key>: " + entry;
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
    std::string line;
    uint64_t at = startMs;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        host_gpsFeed(line + "\r\n", at);
        at += lineMs;
    }
    return true;
}
