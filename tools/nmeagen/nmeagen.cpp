// The track generator: the truth walked along the path second by second, then what the
// receiver says of it (noise, outliers, silence, tunnels), written as NMEA sentences.
#include "nmeagen.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace nmeagen {

namespace {

// Simulates a drive one second at a time and renders it as NMEA text. generate moves a Walker
// along the pieces by the speed of that second, takes the true position and course from it, adds
// seeded noise and outliers, and appends the sentences unless the second lies in a gap. The
// sentence builders work from the finished Fix and share sentence() for the checksum. The
// satellite tables are constant, so the sky does not move during the drive. Each simulated second
// leaves a Fix in the track, from which truthText writes the ground truth.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111319.49; // along a meridian, and along the equator
constexpr double kKnotsPerMps = 1.9438445;

// The start counts and the end does not: {10, 5} covers seconds 10 to 14. An interval of zero
// seconds covers nothing.
bool inside(const std::vector<Interval> &list, int second)
{
    for (const Interval &i : list)
        if (second >= i.start && second < i.start + i.seconds) return true;
    return false;
}

// A stop wins over any speed. Otherwise the last matching entry in list order applies, not the one
// with the latest start, so the profile must be in ascending order of time.
double speedAt(const Options &o, int second)
{
    if (inside(o.stops, second)) return 0;
    double mps = o.mps;
    for (const SpeedChange &c : o.profile)
        if (second >= c.at) mps = c.mps;
    return mps;
}

// Flat-earth distance in metres, with the east scale taken at the middle latitude of the two
// points. This suits the short steps between shape points.
double pieceLength(const Point &a, const Point &b)
{
    double dx = (b.x - a.x) * metresPerUnitX((a.y + b.y) / 2), dy = (b.y - a.y) * metresPerUnitY();
    return std::sqrt(dx * dx + dy * dy);
}

// atan2 gets east first and north second, which makes 0 north and turns clockwise: due east gives
// 90, and due west gives -90, returned as 270.
double courseOf(const Point &a, const Point &b)
{
    double dx = (b.x - a.x) * metresPerUnitX((a.y + b.y) / 2), dy = (b.y - a.y) * metresPerUnitY();
    double c = std::atan2(dx, dy) * 180 / kPi;
    return c < 0 ? c + 360 : c;
}

// Where the walk stands: piece, shape piece within it, metres into that shape piece.
struct Walker {
    // Held by reference, so the path must outlive the walker.
    const std::vector<Piece> &path;
    size_t piece = 0, k = 0;
    double into = 0, alongPiece = 0;
    bool ended = false;

    // Pieces with fewer than two points have no stretch to walk and are stepped over; a path made
    // only of such pieces starts out ended.
    explicit Walker(const std::vector<Piece> &p) : path(p) { skipEmpty(); }
    void skipEmpty()
    {
        while (piece < path.size() && path[piece].points.size() < 2) ++piece;
        ended = piece >= path.size();
    }
    // a() and b() bound the current shape piece, so they need a valid piece and k + 1 below its
    // point count.
    const Point &a() const { return path[piece].points[k]; }
    const Point &b() const { return path[piece].points[k + 1]; }
    // Uses up the distance shape piece by shape piece. Standing 6 m into a 10 m stretch, an
    // advance of 14 m takes the remaining 4 and stops 10 m into the next one.
    void advance(double metres)
    {
        while (!ended && metres > 0) {
            double length = pieceLength(a(), b()), left = length - into;
            // Strictly less: landing exactly on a shape point moves on to the next stretch, whose
            // course then applies.
            if (metres < left) {
                into += metres;
                alongPiece += metres;
                return;
            }
            metres -= left;
            alongPiece += left;
            into = 0;
            if (++k + 1 >= path[piece].points.size()) {
                if (piece + 1 >= path.size()) { // stand at the end of the drive
                    // k goes back to the last stretch and into becomes its full length, so
                    // position() gives the final point.
                    k = path[piece].points.size() - 2;
                    into = pieceLength(a(), b());
                    ended = true;
                    return;
                }
                ++piece;
                k = 0;
                // The distance along restarts with each piece, because the truth is measured per
                // piece and not over the drive.
                alongPiece = 0;
                skipEmpty();
            }
        }
    }
    Point position() const
    {
        // Repeated points make a stretch of length zero; the test avoids dividing by it.
        double length = pieceLength(a(), b()), t = length > 0 ? into / length : 0;
        return {a().x + (b().x - a().x) * t, a().y + (b().y - a().y) * t};
    }
};

// Renders hhmmss.sss from milliseconds of the day: 37230500 gives "102030.500".
std::string clock(int32_t timeOfDay)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.%03d", timeOfDay / 3600000, timeOfDay / 60000 % 60,
                  timeOfDay / 1000 % 60, timeOfDay % 1000);
    return text;
}

// ddmm.mmmm,N / dddmm.mmmm,E from world units.
std::string coordinate(double units, bool latitude)
{
    // The hemisphere letter carries the sign, so the digits come from the absolute value. 4812345
    // units are 48.12345 degrees, which leaves 7.407 minutes and gives "4807.4070,N".
    double degrees = std::fabs(units) / 100000.0;
    int whole = static_cast<int>(degrees);
    double minutes = (degrees - whole) * 60;
    // From here on four decimals would round up to 60.0000 minutes, which is not a valid field, so
    // the value carries into the next degree.
    if (minutes >= 59.99995) {
        ++whole;
        minutes = 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole, minutes,
                  latitude ? (units < 0 ? 'S' : 'N') : (units < 0 ? 'W' : 'E'));
    return text;
}

// Steps day by day so that month and year ends carry over: 31.12.26 plus one day becomes 01.01.27.
// The year has two digits and wraps from 99 to 0.
void addDays(int *day, int *month, int *year, int days)
{
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (days-- > 0) {
        // Every fourth year is a leap year, which holds for two-digit years read as 2000 to 2099.
        int length = kLengths[(*month - 1) % 12] + (*month == 2 && *year % 4 == 0 ? 1 : 0);
        if (++*day > length) {
            *day = 1;
            if (++*month > 12) {
                *month = 1;
                *year = (*year + 1) % 100;
            }
        }
    }
}

} // namespace

// Meridians converge towards the poles, so a unit east shrinks with the cosine of the latitude:
// about 1.113 m at the equator and half that at 60 degrees.
double metresPerUnitX(double y) { return kMetresPerDegree / 100000.0 * std::cos(y / 100000.0 * kPi / 180); }
double metresPerUnitY() { return kMetresPerDegree / 100000.0; }

// The checksum is the XOR of the characters between "$" and "*", in two upper-case hex digits:
// body "AB" gives "$AB*03". No line end is added; callers append CR LF.
std::string sentence(const std::string &body)
{
    unsigned sum = 0;
    // The cast stops a negative char from being sign-extended into the higher bits of the sum.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}

std::string rmc(const Fix &fix, const Options &o, int dayOffset)
{
    int day = o.day, month = o.month, year = o.year;
    // Works on copies, so the options keep the start date and each call counts from it.
    addDays(&day, &month, &year, dayOffset);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", day, month, year);
    std::string body = (o.systems ? "GNRMC," : "GPRMC,") + clock(fix.timeOfDay) + (fix.valid ? ",A," : ",V,");
    if (fix.valid) {
        char motion[48] = ",";
        // A moving receiver reports knots and course, 14 m/s giving 27.2. At standstill the speed
        // is 0.0 and the course field stays empty.
        if (fix.mps > 0) std::snprintf(motion, sizeof motion, "%.1f,%.1f", fix.mps * kKnotsPerMps, fix.course);
        else std::snprintf(motion, sizeof motion, "0.0,");
        body += coordinate(fix.reported.y, true) + "," + coordinate(fix.reported.x, false) + "," + motion;
    } else {
        // Without a fix the position, speed and course fields stay empty, but their commas remain
        // so that the date keeps its place.
        body += ",,,,,";
    }
    return sentence(body + "," + date + ",,,A");
}

std::string gga(const Fix &fix, int systems)
{
    std::string body = (systems ? "GNGGA," : "GPGGA,") + clock(fix.timeOfDay) + ",";
    // The second field is the count of satellites used: 17, 32 and 36 match the entries marked
    // used in kSystemsSky and kDualSky, and 08 the first eight of kSky. A change to those tables
    // must be repeated here.
    const char *used = systems == 6   ? ",1,36,0.6,"
                       : systems == 5 ? ",1,32,0.6,"
                       : systems      ? ",1,17,0.7,"
                                      : ",1,08,1.0,";
    if (fix.valid) body += coordinate(fix.reported.y, true) + "," + coordinate(fix.reported.x, false) + used;
    else body += ",,,,0,00,,";
    return sentence(body + "100.0,M,47.0,M,,");
}

// A fixed sky: the first eight are the ones a fix uses; the last one is tracked without a signal
// and the one before it is weak, so both bar colours show.
struct Satellite {
    int prn, elevation, azimuth, snr; // snr -1: no signal
};
constexpr Satellite kSky[] = {
    {4, 67, 45, 48}, {5, 23, 310, 38}, {9, 41, 190, 44}, {12, 12, 85, 31}, {24, 55, 250, 46}, {25, 34, 125, 40},
    {29, 8, 10, 29},  {31, 76, 275, 50}, {2, 18, 160, 27}, {14, 5, 220, 24}, {17, 29, 350, 20}, {22, 3, 100, -1},
};
constexpr int kSkySize = sizeof kSky / sizeof kSky[0];

std::string gsa(const Fix &fix, int satellites)
{
    if (!fix.valid) return sentence("GPGSA,A,1,,,,,,,,,,,,,,,");
    // These are the first eight PRNs of kSky written out, so they must follow a change to that
    // table.
    if (satellites <= 0) return sentence("GPGSA,A,3,04,05,09,12,24,25,29,31,,,,,1.8,1.0,1.5");
    std::string body = "GPGSA,A,3";
    char field[8];
    // The sentence has twelve PRN places. With satellites at 5, five are filled and seven stay
    // empty; above 8 the count used stays at eight.
    for (int i = 0; i < 12; i++) {
        bool used = i < satellites && i < 8;
        std::snprintf(field, sizeof field, used ? ",%02d" : ",", kSky[i].prn);
        body += field;
    }
    return sentence(body + ",1.8,1.0,1.5");
}

std::string gsv(int satellites)
{
    int n = satellites < 0 ? 0 : satellites > kSkySize ? kSkySize : satellites;
    // Rounds up to four satellites per message: 9 satellites need 3 messages, the last holding
    // one. Zero gives no message and an empty result.
    int messages = (n + 3) / 4;
    std::string out;
    char text[40];
    for (int m = 0; m < messages; m++) {
        std::snprintf(text, sizeof text, "GPGSV,%d,%d,%02d", messages, m + 1, n);
        std::string body = text;
        for (int i = m * 4; i < m * 4 + 4 && i < n; i++) {
            const Satellite &s = kSky[i];
            // Without a signal the last comma stays, so the strength field is present but empty.
            if (s.snr < 0) std::snprintf(text, sizeof text, ",%02d,%02d,%03d,", s.prn, s.elevation, s.azimuth);
            else std::snprintf(text, sizeof text, ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, s.snr);
            body += text;
        }
        out += sentence(body) + "\r\n";
    }
    return out;
}

// Some unused satellites are stronger than used ones, two systems number a satellite 2 and 5
// alike, and each system but Galileo has one heard without a signal.
const SkySatellite kSystemsSky[28] = {
    {"GP", 1, 2, 62, 40, 46, true},    {"GP", 1, 5, 48, 300, 44, true},   {"GP", 1, 9, 35, 200, 41, true},
    {"GP", 1, 12, 22, 80, 38, true},   {"GP", 1, 16, 55, 150, 36, true},  {"GP", 1, 21, 18, 250, 33, true},
    {"GP", 1, 26, 40, 330, 30, true},  {"GP", 1, 29, 10, 20, 42, false},  {"GP", 1, 31, 6, 110, -1, false},
    {"GL", 2, 65, 58, 60, 45, true},   {"GL", 2, 71, 30, 190, 39, true},  {"GL", 2, 72, 44, 280, 28, true},
    {"GL", 2, 73, 12, 350, 47, false}, {"GL", 2, 80, 25, 120, 35, false}, {"GL", 2, 81, 8, 230, 22, false},
    {"GL", 2, 88, 4, 10, -1, false},   {"GA", 3, 2, 66, 100, 43, true},   {"GA", 3, 9, 38, 210, 40, true},
    {"GA", 3, 11, 27, 310, 34, true},  {"GA", 3, 24, 15, 30, 29, true},   {"GA", 3, 30, 50, 170, 37, false},
    {"GA", 3, 36, 9, 260, 24, false},  {"GB", 4, 5, 70, 140, 48, true},   {"GB", 4, 12, 45, 20, 37, true},
    {"GB", 4, 23, 33, 240, 31, true},  {"GB", 4, 32, 20, 90, 26, false},  {"GB", 4, 37, 11, 300, 40, false},
    {"GB", 4, 43, 5, 180, -1, false},
};

// Five or six systems on two signals. Two of each system's used satellites are the strongest of
// the sky (some only on their second signal), one strong satellite is not used, and a few are
// heard without a signal, one of them only on the second signal.
const SkySatellite kDualSky[45] = {
    {"GP", 1, 3, 70, 40, 47, true, 49},   {"GP", 1, 8, 55, 300, 46, true},      {"GP", 1, 11, 40, 200, 41, true, 43},
    {"GP", 1, 14, 33, 80, 39, true},      {"GP", 1, 18, 25, 150, 37, true, 38}, {"GP", 1, 22, 20, 250, 35, true},
    {"GP", 1, 27, 15, 330, 33, true, 36}, {"GP", 1, 30, 10, 20, 31, true},      {"GP", 1, 6, 8, 110, 28, false},
    {"GP", 1, 2, 4, 180, -1, false},      {"GL", 2, 66, 62, 60, 48, true, 44},  {"GL", 2, 74, 45, 190, 45, true, 42},
    {"GL", 2, 75, 35, 280, 40, true, 41}, {"GL", 2, 81, 28, 350, 38, true, 36}, {"GL", 2, 82, 20, 120, 34, true, -1},
    {"GL", 2, 88, 12, 230, 30, true, 32}, {"GL", 2, 67, 5, 10, -1, false, -1},  {"GA", 3, 3, 66, 100, 44, true, 47},
    {"GA", 3, 8, 50, 210, 46, true, 40},  {"GA", 3, 13, 38, 310, 40, true},     {"GA", 3, 15, 30, 30, 38, true, 39},
    {"GA", 3, 21, 22, 170, 36, true},     {"GA", 3, 26, 15, 260, 33, true, 35}, {"GA", 3, 30, 10, 50, 30, true},
    {"GA", 3, 36, 6, 140, 27, false},     {"GB", 4, 6, 72, 140, 50, true},      {"GB", 4, 9, 60, 20, 45, true, 48},
    {"GB", 4, 14, 48, 240, 42, true},     {"GB", 4, 19, 40, 90, 40, true, 41},  {"GB", 4, 22, 33, 300, 38, true},
    {"GB", 4, 26, 25, 180, 36, true, 37}, {"GB", 4, 33, 20, 60, 34, true},      {"GB", 4, 37, 15, 270, 31, true, 33},
    {"GB", 4, 40, 10, 330, 29, false},    {"GB", 4, 45, 8, 120, 26, false},     {"GB", 4, 59, 35, 150, 40, false},
    {"GQ", 5, 1, 75, 170, 46, true, 45},  {"GQ", 5, 2, 50, 100, 44, true, 47},  {"GQ", 5, 3, 30, 200, 35, true},
    {"GQ", 5, 7, 20, 160, -1, false, -1}, {"GI", 6, 2, 40, 250, 45, true},      {"GI", 6, 3, 35, 230, 43, true, 46},
    {"GI", 6, 4, 30, 260, 38, true},      {"GI", 6, 5, 25, 240, 36, true, 37},  {"GI", 6, 9, 15, 200, 30, false},
};

namespace {

// Each system's first and second signal as the GSV sets end in them (Galileo's E1 is 7).
const char *const kSignals[7][2] = {{}, {"1", "8"}, {"1", "3"}, {"7", "1"}, {"1", "5"}, {"1", "8"}, {"1", "5"}};

// The GSV set of one system on one signal: its satellites heard on it, in sky order.
std::string gsvSet(const SkySatellite *sky, int count, int system, int signal)
{
    // Room for one system's satellites; the loop stops at 16. The largest group in the two tables
    // is BeiDou's 11 in kDualSky.
    const SkySatellite *on[16];
    int n = 0;
    for (int i = 0; i < count && n < 16; i++)
        if (sky[i].system == system && (signal == 0 || sky[i].snr2 != -2)) on[n++] = &sky[i];
    std::string out;
    char text[48];
    const int messages = (n + 3) / 4;
    for (int m = 0; m < messages; m++) {
        // on[0] is read only when at least one satellite was picked, since an empty pick makes
        // messages zero.
        std::snprintf(text, sizeof text, "%sGSV,%d,%d,%02d", on[0]->talker, messages, m + 1, n);
        std::string body = text;
        for (int i = m * 4; i < m * 4 + 4 && i < n; i++) {
            const SkySatellite &s = *on[i];
            const int snr = signal == 0 ? s.snr : s.snr2;
            if (snr < 0) std::snprintf(text, sizeof text, ",%02d,%02d,%03d,", s.prn, s.elevation, s.azimuth);
            else std::snprintf(text, sizeof text, ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, snr);
            body += text;
        }
        // The signal id is the last field and goes in before the checksum is formed. For GPS in
        // kDualSky the first signal lists 10 satellites in 3 messages, the second 4 in one.
        out += sentence(body + "," + kSignals[system][signal]) + "\r\n";
    }
    return out;
}

} // namespace

std::string systemsSatellites(const Fix &fix, int systems)
{
    // Value 1 uses the single-signal sky of four systems. For 5 or 6 the value is also the last
    // system id, so 5 leaves out the NavIC entries of the same table.
    const bool dual = systems > 1;
    const SkySatellite *sky = dual ? kDualSky : kSystemsSky;
    const int count = dual ? 45 : 28, last = dual ? systems : 4;
    std::string out;
    char text[48];
    for (int system = 1; system <= last; system++) {
        std::string body = fix.valid ? "GNGSA,A,3" : "GNGSA,A,1";
        int fields = 0;
        for (int i = 0; i < count; i++)
            if (fix.valid && sky[i].system == system && sky[i].used) {
                std::snprintf(text, sizeof text, ",%02d", sky[i].prn);
                body += text;
                fields++;
            }
        // Pads to the twelve PRN places so that the fields after them keep their position. A
        // system may have at most twelve used satellites; the tables go up to 8.
        for (; fields < 12; fields++) body += ",";
        // The system id ends the sentence and tells apart the GSA sentences, which share the GN
        // talker.
        std::snprintf(text, sizeof text, fix.valid ? ",1.2,0.7,1.0,%d" : ",,,,%d", system);
        out += sentence(body + text) + "\r\n";
    }
    // The sets are written without a fix as well, since satellites stay in view when no position
    // is found.
    for (int system = 1; system <= last; system++)
        for (int signal = 0; signal < (dual ? 2 : 1); signal++) out += gsvSet(sky, count, system, signal);
    return out;
}

Track generate(const std::vector<Piece> &path, const Options &o)
{
    Track track;
    // One generator feeds all draws, so the same seed, path and options repeat the same track with
    // the same library.
    std::mt19937 random(o.seed);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    Walker walker(path);
    double course = 0;
    // Ends with the path or at maxSeconds, which also bounds a drive whose speed is zero. The
    // second that reaches the end is still recorded, because the test comes before the next one.
    for (int second = 0; second < o.maxSeconds && !walker.ended; ++second) {
        double mps = speedAt(o, second);
        // Second 0 reports the start of the path before any movement.
        if (second > 0) walker.advance(mps);
        Fix f;
        f.second = second;
        // The sum runs past midnight: a start of 86399000 gives 86400000 at second 1, which
        // becomes time of day 0 and day offset 1 for the RMC date.
        int64_t ms = int64_t(o.startTime) + int64_t(second) * 1000;
        f.timeOfDay = static_cast<int32_t>(ms % 86400000);
        f.truth = walker.position();
        f.piece = static_cast<int>(walker.piece);
        f.segment = path[walker.piece].segment;
        f.along = walker.alongPiece;
        f.mps = mps;
        // While standing still the last course is kept, so it is still known when the drive
        // resumes.
        if (mps > 0) course = courseOf(walker.a(), walker.b());
        f.course = course;
        // Every random draw happens every second, so one option never shifts another's noise.
        double nx = noise(random), ny = noise(random), nh = noise(random), u = uniform(random), angle = uniform(random);
        f.outlier = u < o.outlierRate;
        double ex = nx * o.sigma, ey = ny * o.sigma;
        if (f.outlier) {
            ex += o.outlierMetres * std::cos(angle * 2 * kPi);
            ey += o.outlierMetres * std::sin(angle * 2 * kPi);
        }
        // The errors are in metres and the position in world units. At 60 degrees north, 120 m is
        // about 216 units east but only 108 units north.
        f.reported = {f.truth.x + ex / metresPerUnitX(f.truth.y), f.truth.y + ey / metresPerUnitY()};
        // Adding 360 before the remainder keeps small negative sums in range: course 2 with noise
        // -5 gives 357. The noise stays out of course itself, so it does not build up over the
        // seconds.
        f.course = std::fmod(course + nh * o.headingSigma + 360, 360);
        f.emitted = !inside(o.gaps, second);
        f.valid = f.emitted && !inside(o.tunnels, second);
        // RMC comes last, so a reader that reports on RMC already has the position quality and
        // satellites of the same second. The GSV text brings its own line ends.
        if (f.emitted && o.systems)
            track.nmea += gga(f, o.systems) + "\r\n" + systemsSatellites(f, o.systems) +
                          rmc(f, o, static_cast<int>(ms / 86400000)) + "\r\n";
        else if (f.emitted)
            track.nmea += gga(f) + "\r\n" + gsa(f, o.satellites) + "\r\n" + gsv(o.satellites) +
                          rmc(f, o, static_cast<int>(ms / 86400000)) + "\r\n";
        // Silent seconds are recorded too, so the truth has no holes.
        track.fixes.push_back(f);
    }
    return track;
}

std::string truthText(const Track &track)
{
    std::string out = "# second time_ms truth_x truth_y segment valid emitted outlier\n";
    char line[160];
    for (const Fix &f : track.fixes) {
        std::snprintf(line, sizeof line, "%d %d %.1f %.1f %lld %d %d %d\n", f.second, f.timeOfDay, f.truth.x, f.truth.y,
                      static_cast<long long>(f.segment), f.valid ? 1 : 0, f.emitted ? 1 : 0, f.outlier ? 1 : 0);
        out += line;
    }
    return out;
}

} // namespace nmeagen
