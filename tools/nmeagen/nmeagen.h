// The track generator: a drive along a path's shapes as the GPS receiver reports it, once a
// second ($GPRMC, $GPGGA, $GPGSA and, when asked, $GPGSV, with checksums; or a receiver of four
// to six satellite systems on one or two signals), with seeded noise, outliers, silent gaps,
// tunnels, stops, a speed profile and a midnight crossing, and the ground truth beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nmeagen {

// World units: 1/100000 degree, x east, y north.
struct Point {
    double x = 0, y = 0;
};

// One road segment (or the driven part of one) in travel order; `segment` names it for the
// ground truth (the caller's index or address).
struct Piece {
    int64_t segment = -1;
    std::vector<Point> points;
};

struct Interval {
    int start = 0; // second of the drive
    int seconds = 0;
};

struct SpeedChange {
    int at = 0; // second of the drive
    double mps = 0;
};

struct Options {
    uint32_t seed = 1;
    double mps = 14; // speed until the profile says otherwise
    std::vector<SpeedChange> profile;
    std::vector<Interval> stops;   // standing still (speed 0, no course)
    std::vector<Interval> gaps;    // the receiver is silent
    std::vector<Interval> tunnels; // sentences without a fix
    double sigma = 0;              // metres, per axis
    double headingSigma = 0;       // degrees
    double outlierRate = 0;        // share of fixes thrown far off
    double outlierMetres = 120;
    int32_t startTime = 36000000; // ms since midnight UTC
    int day = 12, month = 6, year = 26;
    int maxSeconds = 3600;
    int satellites = 0; // in view, 0..12; above 0 adds $GPGSV and lists the used ones in $GPGSA
    // A receiver of several systems ($GN sentences, a $GNGSA per system, a GSV set per system and
    // signal): 1 GPS, GLONASS, Galileo and BeiDou on one signal, 28 satellites in view, 25 heard,
    // 17 used (kSystemsSky); 5 GPS, GLONASS, Galileo, BeiDou and QZSS on two signals, 40 in view,
    // 37 heard, 32 used; 6 those and NavIC, 45 in view, 42 heard, 36 used (kDualSky). 0: none.
    int systems = 0;
};

// A satellite of a fixed sky; snr -1 is one heard without a signal, snr2 -2 one not heard on the
// system's second signal.
struct SkySatellite {
    const char *talker; // of its GSV sets
    int system;         // NMEA system id: 1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou, 5 QZSS, 6 NavIC
    int prn, elevation, azimuth, snr;
    bool used;
    int snr2 = -2;
};
extern const SkySatellite kSystemsSky[28];
extern const SkySatellite kDualSky[45];
constexpr int kDualSkySystems = 6; // the last system, NavIC, is left out of the five-system sky

struct Fix {
    int second = 0;
    int32_t timeOfDay = 0; // ms
    Point truth, reported;
    int64_t segment = -1; // ground truth
    int piece = -1;       // index into the path
    double along = 0;     // metres along the piece
    double mps = 0;
    double course = 0;    // degrees of the truth
    bool emitted = false; // sentences were written for this second
    bool valid = false;   // with a fix
    bool outlier = false;
};

struct Track {
    std::vector<Fix> fixes;
    std::string nmea; // CR LF lines
};

// Metres per world unit at a latitude (world units), east and north.
double metresPerUnitX(double y);
double metresPerUnitY();

Track generate(const std::vector<Piece> &path, const Options &options);

// "$" + body + "*" + the two-digit checksum.
std::string sentence(const std::string &body);
std::string rmc(const Fix &fix, const Options &options, int dayOffset);
std::string gga(const Fix &fix, int systems = 0);
std::string gsa(const Fix &fix, int satellites = 0);
// The $GPGSV set of the first `satellites` of a fixed sky (none for 0).
std::string gsv(int satellites);
// One second of a receiver of several systems (Options::systems 1, 5 or 6): its GSA sentences,
// then its GSV sets, each system's first signal, then its second (CR LF lines).
std::string systemsSatellites(const Fix &fix, int systems = 1);
// The ground truth as text: one line per second (second, time, truth x y, segment, valid,
// emitted, outlier).
std::string truthText(const Track &track);

} // namespace nmeagen
