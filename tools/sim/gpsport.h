// The simulator's GPS port: a serial device or a pseudo-terminal whose bytes reach the unit's
// GPS port as they arrive, and to which the bytes the firmware sends are written.
#pragma once

#include <string>

// Opens a serial device at the given baud rate, 8N1, raw. "" or an error text.
std::string gpsport_openTty(const std::string &device, int baud);
// Opens a pseudo-terminal; its name (for a GPS tool to write to) in `name`.
std::string gpsport_openPty(std::string &name);
// Moves waiting bytes both ways; called with every pump of the front end.
void gpsport_poll();
