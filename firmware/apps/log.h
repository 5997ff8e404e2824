// The GPS log: the name the user gives becomes a file on the internal storage.
#pragma once

#include <cstdint>

constexpr int LOG_NAME_MAX = 8; // characters of the user's log name

// "a:\" + name (at most 8 characters, every one but A-Z, a-z, 0-9 turned into '_') + ".log".
void log_buildPath(const char *name, char *path, uint32_t size);
// Switches logging on with the given name: the receiver's bytes are appended to its file.
void log_enable(const char *name);
