// Scenario scripts shared by the headless runner and the simulator: key events at times, and
// an NMEA file fed to the GPS port.
#pragma once

#include <cstdint>
#include <string>

// One key script entry, "<ms> <press|release|hold|event> <key> [<hold ms>]"; keys are a
// character ("2", "M"), a name (enter, cancel, menu, options, usb, usb-off, card-in, card-out,
// zoom-in, zoom-out, volume-up, volume-down, simulation) or a number. Returns "" when the
// entry was scheduled, else what is wrong with it.
std::string script_addKeyEntry(const std::string &entry);
// Every non-empty line of a file that does not start with '#'; "" or the first error.
std::string script_addKeyFile(const std::string &path);
// Schedules the lines of an NMEA file on the GPS port, one line every lineMs from startMs.
bool script_feedGpsFile(const std::string &path, uint64_t startMs, uint32_t lineMs);
// The code of a key name or character; -1 when unknown.
int script_keyCode(const std::string &name);
