// nmeagen: writes a generated receiver track along a path read from a text file, and its
// ground truth beside it (usage below).
#include "nmeagen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Turns a path file and a list of option pairs into a sentence file and a truth file. main reads
// the path first, then applies each name and value to an Options that starts with its defaults,
// and hands both to nmeagen::generate. Neither output is opened until the path and the options
// have been accepted; a refusal prints the usage and exits with 2.
const char kUsage[] =
    "usage: nmeagen PATHFILE OUT.nmea OUT.truth [--seed N] [--mps V] [--sigma M] [--heading-sigma DEG]\n"
    "               [--outliers SHARE] [--gap S,N] [--tunnel S,N] [--stop S,N] [--speed S,V] [--start MS]\n"
    "               [--satellites N] [--systems 1|5|6]\n"
    "PATHFILE: one line per segment in travel order: SEGMENT X Y X Y ... (world units, 1/100000 degree)\n";

// A line without a leading integer fails the whole read, and so does a file that yields no piece.
bool readPath(const char *file, std::vector<nmeagen::Piece> *path)
{
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        // Fresh for each line, so points do not carry over. Coordinates are taken in pairs until
        // one fails: "7 0 0 100 0" gives segment 7 with points (0,0) and (100,0), and an unpaired
        // last X is dropped.
        nmeagen::Piece piece;
        nmeagen::Point p;
        if (!(words >> piece.segment)) return false;
        while (words >> p.x >> p.y) piece.points.push_back(p);
        path->push_back(piece);
    }
    return !path->empty();
}

bool pair(const char *text, double *a, double *b) { return std::sscanf(text, "%lf,%lf", a, b) == 2; }

// A repeated single-value option overwrites the earlier one, while the interval and speed options
// append to their lists.
bool option(nmeagen::Options *o, const char *name, const char *value)
{
    // Filled by pair() for the two-number options. Seconds are cut to whole numbers but a speed
    // keeps its fraction: "--speed 60,22.5" means 22.5 m/s from second 60.
    double a = 0, b = 0;
    if (!std::strcmp(name, "--seed")) o->seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    else if (!std::strcmp(name, "--mps")) o->mps = std::atof(value);
    else if (!std::strcmp(name, "--sigma")) o->sigma = std::atof(value);
    else if (!std::strcmp(name, "--heading-sigma")) o->headingSigma = std::atof(value);
    else if (!std::strcmp(name, "--outliers")) o->outlierRate = std::atof(value);
    else if (!std::strcmp(name, "--start")) o->startTime = std::atoi(value);
    else if (!std::strcmp(name, "--satellites")) o->satellites = std::atoi(value);
    else if (!std::strcmp(name, "--systems")) {
        // 0 is accepted too and keeps the single-system receiver.
        o->systems = std::atoi(value);
        if (o->systems != 0 && o->systems != 1 && o->systems != 5 && o->systems != 6) return false;
    } else if (!pair(value, &a, &b)) return false;
    else if (!std::strcmp(name, "--gap")) o->gaps.push_back({static_cast<int>(a), static_cast<int>(b)});
    else if (!std::strcmp(name, "--tunnel")) o->tunnels.push_back({static_cast<int>(a), static_cast<int>(b)});
    else if (!std::strcmp(name, "--stop")) o->stops.push_back({static_cast<int>(a), static_cast<int>(b)});
    else if (!std::strcmp(name, "--speed")) o->profile.push_back({static_cast<int>(a), b});
    else return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<nmeagen::Piece> path;
    nmeagen::Options options;
    if (argc < 4 || !readPath(argv[1], &path)) {
        std::cerr << kUsage;
        return 2;
    }
    for (int i = 4; i + 1 < argc; i += 2) {
        if (!option(&options, argv[i], argv[i + 1])) {
            std::cerr << "nmeagen: bad option " << argv[i] << "\n" << kUsage;
            return 2;
        }
    }
    nmeagen::Track track = nmeagen::generate(path, options);
    // Binary mode keeps the CR LF line ends as generated; the temporary stream closes at the end
    // of the statement.
    std::ofstream(argv[2], std::ios::binary) << track.nmea;
    std::ofstream(argv[3]) << nmeagen::truthText(track);
    std::cout << track.fixes.size() << " seconds\n";
    return 0;
}
