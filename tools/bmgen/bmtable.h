// The bitmap table of bitmaps.txt: one entry per built-in bitmap, in definition order.
#pragma once

#include <string>
#include <vector>

struct BmEntry {
    std::string name;
    int width = 0, height = 0, depth = 16;
    bool colourKey = false;
    std::vector<std::string> recipe; // the kind, then its arguments
};

// Empty when the file cannot be read or a line is malformed (reported on stderr).
std::vector<BmEntry> bmtable_read(const std::string &path);
