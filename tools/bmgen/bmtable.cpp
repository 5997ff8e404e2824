// Reads the bitmap table of bitmaps.txt: one entry per built-in bitmap in definition order, with
// size, depth, colour key and recipe; a malformed line is reported and gives an empty table.
#include "bmtable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

std::vector<BmEntry> bmtable_read(const std::string &path)
{
    std::vector<BmEntry> entries;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "bmtable: cannot read %s\n", path.c_str());
        return {};
    }
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        BmEntry e;
        int key = 0;
        s >> e.name >> e.width >> e.height >> e.depth >> key;
        std::string word;
        while (s >> word) e.recipe.push_back(word);
        if (!s.eof() || e.recipe.empty() || e.name.size() > 15 || (e.depth != 8 && e.depth != 16)) {
            std::fprintf(stderr, "bmtable: %s:%d: malformed entry\n", path.c_str(), number);
            return {};
        }
        e.colourKey = key != 0;
        entries.push_back(e);
    }
    return entries;
}
