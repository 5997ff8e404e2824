// Lays out a simulated unit for the device-link library: <root>/unit<N> with unit.ini,
// device memory "a" and card "b" in the firmware simulator's drive layout, and the
// "plugged" control file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TUnitSettings {
    int index = 0;
    int64_t memoryBytes = 64LL * 1024 * 1024;
    int64_t cardBytes = 256LL * 1024 * 1024; // 0: no card in the unit
    std::string name = "Wyv 340"; // what an in-car unit of our own reports
    std::string version = "3.60.1026";
    uint32_t deviceId = 1;
    int64_t bytesPerPoll = 1024 * 1024; // how far a transfer moves at each status poll
};

// The file in a unit's folder that lists the calls reaching the unit while it is there, one
// name a line; with [Cut] AtCall of unit.ini, the call of that line finds the cable pulled.
extern const char *const kUnitCallCounter;

// The product folder's subfolders on both drives.
extern const char *const kUnitProductFolders[9];

std::string unitFolder(const std::string &root, int index);
bool unitCreate(const std::string &root, const TUnitSettings &settings);
bool unitPlug(const std::string &root, int index, bool plugged);
// Adds or replaces one key of unit.ini (injected exit codes, stalls, registry values).
bool unitSetValue(const std::string &root, int index, const std::string &section, const std::string &key,
                  const std::string &value);
// Starts counting the unit's calls from 0 (and the cable pulled at call `cutAt`, 0: never; back
// for the call `forCalls` later, 0: only when plugged again).
bool unitCountCalls(const std::string &root, int index, long long cutAt = 0, long long forCalls = 0);
// The calls counted so far, in their order.
std::vector<std::string> unitCalls(const std::string &root, int index);
