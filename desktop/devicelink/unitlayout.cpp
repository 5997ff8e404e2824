// Lays out a simulated unit for the device-link library: <root>/unit<N> with unit.ini, device
// memory "a" and card "b" in the simulator's drive layout, the plugged file and injected values.
#include "unitlayout.h"

#include <filesystem>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

// The header's extern declaration gives this constant external linkage; without that include it
// would be local to this file.
const char *const kUnitCallCounter = "calls";

const char *const kUnitProductFolders[9] = {"maps", "polys", "topo", "arcs", "pois", "mypoi", "strings", "sound", "captures"};

// Only builds the path and touches no disk: root "/tmp/u" and index 2 give "/tmp/u/unit2".
std::string unitFolder(const std::string &root, int index)
{
    return (fs::path(root) / ("unit" + std::to_string(index))).string();
}

namespace {

// Replaces an existing file but makes no folders: a missing parent gives false. An empty text
// still creates the file, which the plugged file and the call counter rely on.
bool writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string versionIni(const TUnitSettings &settings)
{
    // the text the firmware writes at start
    return "[VersionInfo]\r\nName = " + settings.name + "\r\nBrand = Pelk\r\nVersionID = " + settings.version
        + "\r\nBuildTime = 2006-02-28,11:15:15\r\n";
}

} // namespace

// Leaves the cable state alone: a new unit is unplugged until unitPlug is called. On an existing
// unit, unit.ini is written afresh, so keys added by unitSetValue are lost.
bool unitCreate(const std::string &root, const TUnitSettings &settings)
{
    const fs::path unit = unitFolder(root, settings.index);
    std::error_code ec;
    for (const char *drive : {"a", "b"}) {
        // Without a card no "b" folder is made at all.
        if (drive[0] == 'b' && settings.cardBytes <= 0)
            continue;
        for (const char *folder : kUnitProductFolders)
            fs::create_directories(unit / drive / "korvex" / folder, ec);
        if (ec || !writeFile(unit / drive / "korvex" / "curmaps.ini", ""))
            return false;
    }
    std::ostringstream ini;
    ini << "[Unit]\r\nName=" << settings.name << "\r\nVersion=" << settings.version << "\r\nDeviceId=" << settings.deviceId
        << "\r\nBytesPerPoll=" << settings.bytesPerPoll << "\r\n\r\n[Memory]\r\nTotal=" << settings.memoryBytes
        << "\r\n\r\n[Card]\r\nTotal=" << settings.cardBytes << "\r\n";
    return writeFile(unit / "unit.ini", ini.str()) && writeFile(unit / "a" / "version.ini", versionIni(settings))
        && writeFile(unit / "a" / "config.ini", "");
}

bool unitPlug(const std::string &root, int index, bool plugged)
{
    const fs::path unit = unitFolder(root, index);
    std::error_code ec;
    if (!fs::is_directory(unit, ec))
        return false;
    // The file's presence is the whole state; its content is empty.
    if (plugged)
        return writeFile(unit / "plugged", "");
    // Removing a file that is not there sets no error, so unplugging twice still gives true.
    fs::remove(unit / "plugged", ec);
    return !ec;
}

bool unitSetValue(const std::string &root, int index, const std::string &section, const std::string &key,
                  const std::string &value)
{
    const fs::path file = fs::path(unitFolder(root, index)) / "unit.ini";
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is read as binary, so the '\r' stays on the line; it goes here because "\r\n"
        // is added again on writing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    auto same = [](const std::string &a, const std::string &b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    // lines.size() stands for "section not found". The loop does not stop at a match, so the last
    // of several equal headers counts.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (same(lines[i], "[" + section + "]"))
            header = i;
    const std::string entry = key + "=" + value;
    if (header == lines.size()) {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    } else {
        size_t end = header + 1;
        bool replaced = false;
        // The search ends at the next header, so setting Total in [Card] turns "Total=268435456"
        // into "Total=0" and leaves the Total of [Memory] as it is.
        for (; end < lines.size() && (lines[end].empty() || lines[end][0] != '['); ++end) {
            const size_t eq = lines[end].find('=');
            if (eq != std::string::npos && same(lines[end].substr(0, eq), key)) {
                lines[end] = entry;
                replaced = true;
                break;
            }
        }
        // A new key goes directly below its header, which keeps it inside the section whatever
        // follows.
        if (!replaced)
            lines.insert(lines.begin() + long(header + 1), entry);
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + "\r\n";
    return writeFile(file, text);
}

bool unitCountCalls(const std::string &root, int index, long long cutAt, long long forCalls)
{
    // The counter is emptied last, once both cut values are in place, and the next call is then
    // number 1.
    return unitSetValue(root, index, "Cut", "AtCall", std::to_string(cutAt))
        && unitSetValue(root, index, "Cut", "ForCalls", std::to_string(forCalls))
        && writeFile(fs::path(unitFolder(root, index)) / kUnitCallCounter, "");
}

std::vector<std::string> unitCalls(const std::string &root, int index)
{
    // A counter file that does not exist gives an empty list, the same as no calls.
    std::vector<std::string> calls;
    std::ifstream in(fs::path(unitFolder(root, index)) / kUnitCallCounter);
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}
