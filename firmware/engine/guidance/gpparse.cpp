// The NMEA parser and the GPS fix: receiver bytes become checked GGA, GSA, GSV and RMC records,
// and the getters answer from the current source (receiver, simulation, replay or held values).
#include "engine/guidance/gpparse.h"

#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/general/getime.h"
#include "engine/guidance/ensim.h"
#include "platform/fileprov.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Beyond these a sentence is damaged: kept out, it would move the map and matching off the world.
constexpr int32_t kMaxLatitude = 90;
constexpr int32_t kMaxLongitude = 180;
constexpr int32_t kSimulationAltitude = 10;
constexpr int32_t kKnotsPerMps = 19438;        // 1/10000 knot per m/s
constexpr int32_t kCoursePerHeadingX2 = 28125; // 1/10000 degree per 8-bit unit, times 2
constexpr int kGsvMaxMessages = 9; // a set's count is one digit
// Fixes in a row without a GSV after which the receiver reports no satellites any more. Some
// receivers send their GSV every few seconds only.
constexpr uint8_t kFixesWithoutSatellites = 10;
// Beyond these a value is refused as impossible: a course is less than a turn, and GPS
// receivers report no speed above 1000 knots (1/10000 knot).
constexpr int32_t kMaxCourse = 3599999;
constexpr int32_t kMaxSpeed = 10000000;
constexpr int32_t kDrivingMmps = 5000; // from here a course is the way the car drives

// Minimum field lengths.
constexpr int kTimeLength = 6;
constexpr int kCoordinateLength = 7;
constexpr int kFixed4Length = 3;
constexpr int kDateLength = 6;

struct SatelliteSet {
    uint8_t inOrder; // messages 1..inOrder of the set came one after the other
    bool complete;
    uint8_t fieldsTaken;
    uint8_t messagesReceived;
};

// A receiver of several systems sends a GSV set per system and per signal each second: the sets
// of one second fill one satellite record. A set whose talker and signal already came starts the
// next second. Every talker and signal pair has its bit, so however many sets a second carries,
// it never splits.
constexpr int kTalkerCount = 9;
constexpr int kSignalKeys = 96; // none, or the signal field's first printable character
constexpr int kSetKeys = kTalkerCount * kSignalKeys;
struct SatelliteCycle {
    uint8_t seen[(kSetKeys + 7) / 8]; // the talker and signal pairs of the second so far
    bool anySeen;
    bool firstSet;          // the set being received is the second's first
    uint8_t fill;           // slots in use
    uint8_t inViewBefore;   // satellites in view of the second's earlier sets
    uint8_t duplicates;     // satellites of the current set already listed by an earlier one
    uint16_t key;           // talker and signal of the set being received
    uint16_t slotKey[GPPARSE_SAT_SLOTS];
    NmeaGsvRecord last; // the second before, whole
    uint16_t lastKey[GPPARSE_SAT_SLOTS];
    uint8_t lastFill;
};

struct HeldValues {
    int32_t longitude;
    int32_t latitude;
    int32_t altitude;
    int32_t course;
    int32_t speed;
    int32_t timeOfDay;
    uint8_t fixMode;
};

struct ParserFiles {
    OsFile nmeaLog;
    OsFile rawLog;
    OsFile replay;
    GpsSource sourceBeforeReplay;
    char replayLine[GPPARSE_MAX_REPLAY_LINE + 1];
};

// Without a receiver the main loop paces a replay; a receiver's lines pace it themselves.
struct ReplayPacing {
    uint32_t lastReceiverLine, lastPaced; // osTime ms
    bool receiverSeen, paced;
};

struct ParserState {
    char line[GPPARSE_MAX_LINE + 2];
    uint8_t lineLength;
    uint8_t lineSum;  // XOR of the line's characters before its first '*', '$' left out
    uint8_t lineStar; // where that '*' is, plus one; 0 while there is none
    NmeaKind lastKind;
    GpsSource source;
    HeldValues held;
    GpsPositionCallback positionCallback;
    int32_t drivenCourse; // with `driven`: the course of the latest fix at driving speed
    uint8_t driven;
    GpsParseStats stats;
    NmeaRmcRecord rmc, rmcPublished;
    NmeaGgaRecord gga, ggaPublished;
    NmeaGsaRecord gsa, gsaPublished;
    NmeaGsvRecord gsv, gsvPublished;
    SatelliteSet satelliteSet;
    SatelliteCycle cycle;
    char talker[2];         // of the sentence being parsed
    uint8_t talkerIndex;    // into kTalkers
    char gsaTalker[2];      // of the last GSA
    uint8_t gsaFill;        // used-PRN slots in use, for the GSA sentences of one second
    NmeaGsaRecord gsaLast;  // the second before, whole
    uint8_t gsaLastFill;
    uint8_t gsaSystems;     // bit per system whose GSA came in this second
    uint8_t sinceInit;      // bit per sentence kind published since gpparse_init
    uint8_t fixesWithoutGsv; // RMC sentences since the last GSV
    ParserFiles files;
    ReplayPacing pacing;
};

ParserState s;

// The talkers whose sentences are read: GPS alone, the combined systems of newer receivers,
// each other satellite system and integrated navigation, which all send the same sentences.
const char *const kTalkers[kTalkerCount] = {"$GP", "$GN", "$GL", "$GA", "$GB", "$BD", "$GQ", "$GI", "$IN"};

// The fields of a line, found in one scan: field n is the text after the n-th ',' before
// the first '*', up to the next ',' or '*' (none when it runs to the end of the line), cut
// to GPPARSE_FIELD_SIZE - 1 characters. No sentence reads a field beyond kMaxFields (a GSV
// of four satellites and its signal).
constexpr int kMaxFields = 20;

struct LineFields {
    int count;
    const char *start[kMaxFields + 1];
    uint8_t length[kMaxFields + 1];
};

struct SentenceName {
    const char *name;
    NmeaKind kind;
    void (*parse)(const LineFields &line);
};

void parseGga(const LineFields &line);
void parseGsa(const LineFields &line);
void parseGsv(const LineFields &line);
void parseRmc(const LineFields &line);

const SentenceName kSentences[] = {
    {"GGA", NMEA_KIND_GGA, parseGga},  {"GSA", NMEA_KIND_GSA, parseGsa},  {"GSV", NMEA_KIND_GSV, parseGsv},
    {"RMC", NMEA_KIND_RMC, parseRmc},  {"GLL", NMEA_KIND_OTHER, nullptr}, {"VTG", NMEA_KIND_OTHER, nullptr},
    {"MSS", NMEA_KIND_OTHER, nullptr},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0; // not a digit, or missing: counts as 0
}

// The two hex digits after the '*' at `star` against the sum; a missing digit counts as 0.
bool checksumAgrees(unsigned sum, const char *star)
{
    const int high = hexValue(star[1]);
    const int low = star[1] ? hexValue(star[2]) : 0;
    return sum == static_cast<unsigned>(high * 16 + low);
}

bool checksumMatches(const char *line)
{
    unsigned sum = 0;
    const char *p = line;
    for (; *p && *p != '*'; ++p)
        if (*p != '$') sum ^= static_cast<uint8_t>(*p);
    return *p == '*' && checksumAgrees(sum, p);
}

const SentenceName *findSentence(const char *line)
{
    for (int t = 0; t < kTalkerCount; ++t) {
        const char *talker = kTalkers[t];
        if (line[0] != talker[0] || line[1] != talker[1] || line[2] != talker[2]) continue;
        for (const SentenceName &sentence : kSentences)
            if (line[3] == sentence.name[0] && line[4] == sentence.name[1] && line[5] == sentence.name[2]) {
                s.talker[0] = line[1];
                s.talker[1] = line[2];
                s.talkerIndex = static_cast<uint8_t>(t);
                return &sentence;
            }
    }
    return nullptr;
}

void splitFields(const char *line, LineFields *f)
{
    const char *p = line;
    while (*p && *p != '*' && *p != ',') ++p;
    int n = 0;
    while (*p == ',' && n < kMaxFields) {
        const char *start = ++p;
        while (*p && *p != ',' && *p != '*') ++p;
        int length = *p ? static_cast<int>(p - start) : 0;
        if (length > GPPARSE_FIELD_SIZE - 1) length = GPPARSE_FIELD_SIZE - 1;
        ++n;
        f->start[n] = start;
        f->length[n] = static_cast<uint8_t>(length);
    }
    f->count = n;
}

// Field n as a string in `field`; its length (0 when the line has no such field).
int fieldText(const LineFields &f, int n, char field[GPPARSE_FIELD_SIZE])
{
    const int length = n <= f.count ? f.length[n] : 0;
    std::memcpy(field, n <= f.count ? f.start[n] : "", static_cast<size_t>(length));
    field[length] = '\0';
    return length;
}

void clearRmc(NmeaRmcRecord *r)
{
    *r = {r->sequence, GPS_NONE, 0, GPS_NONE, GPS_NONE, GPS_NONE, GPS_NONE, GPS_NO_DATE};
}

void clearGga(NmeaGgaRecord *r) { *r = {r->sequence, GPS_NONE, GPS_NONE, GPS_NONE, '0', 0, GPS_NONE}; }

void clearGsa(NmeaGsaRecord *r) { *r = {r->sequence, 0, 0, 0, {}, {}, GPS_NONE, GPS_NONE, GPS_NONE}; }

void clearGsv(NmeaGsvRecord *r) { *r = {r->sequence, 0, {}, {}, {}, {}, {}, 0}; }

// Satellites no longer reported are not in view: the published sky empties, and the next GSV
// starts a second of its own instead of joining the old one.
void forgetSatellites()
{
    clearGsv(&s.gsv);
    s.gsvPublished = s.gsv;
    s.cycle = SatelliteCycle{};
    s.cycle.firstSet = true;
    s.satelliteSet.complete = false;
}

template <typename Record> void publish(Record *working, Record *published, NmeaKind kind)
{
    ++working->sequence;
    *published = *working;
    s.sinceInit = static_cast<uint8_t>(s.sinceInit | 1u << kind);
}

bool publishedSinceInit(NmeaKind kind) { return (s.sinceInit >> kind & 1u) != 0; }

bool talkerIs(const char *name) { return s.talker[0] == name[0] && s.talker[1] == name[1]; }

// The system of a PRN as the current talker names it: a system's own talker names only its
// satellites; GPS and combined talkers number GLONASS 65-96 and QZSS 193-202 apart.
GnssSystem systemOf(int prn)
{
    static const struct {
        const char *talker;
        GnssSystem system;
    } kOwn[] = {{"GL", GNSS_GLONASS}, {"GA", GNSS_GALILEO}, {"GB", GNSS_BEIDOU},
                {"BD", GNSS_BEIDOU},  {"GQ", GNSS_QZSS},    {"GI", GNSS_NAVIC}};
    for (const auto &own : kOwn)
        if (talkerIs(own.talker)) return own.system;
    if (prn >= 65 && prn <= 96) return GNSS_GLONASS;
    if (prn >= 193 && prn <= 202) return GNSS_QZSS;
    return GNSS_GPS;
}

// Calls visit(field number, text, length) for field 1 (after the sentence name) onwards.
template <typename Visit> void forEachField(const LineFields &f, Visit visit)
{
    char field[GPPARSE_FIELD_SIZE];
    for (int number = 1; number <= f.count; ++number) visit(number, field, fieldText(f, number, field));
}

// A coordinate and its hemisphere letter; taken counts the fields that count.
void takeCoordinate(int32_t *value, const char *field, int length, int32_t maxDegrees, int *taken)
{
    if (length < kCoordinateLength) return;
    *value = gpparse_parseCoordinate(field, maxDegrees);
    if (*value != GPS_NONE) ++*taken;
}

void takeHemisphere(int32_t *value, const char *field, int length, char negative, int *taken)
{
    if (length < 1) return;
    if (field[0] == negative && *value != GPS_NONE) *value = -*value;
    ++*taken;
}

// RMC and GGA carry the position as four fields in a row: latitude, N/S, longitude, E/W.
void takePositionField(int32_t *latitude, int32_t *longitude, int index, const char *field, int length, int *taken)
{
    switch (index) {
    case 0: takeCoordinate(latitude, field, length, kMaxLatitude, taken); break;
    case 1: takeHemisphere(latitude, field, length, 'S', taken); break;
    case 2: takeCoordinate(longitude, field, length, kMaxLongitude, taken); break;
    case 3: takeHemisphere(longitude, field, length, 'W', taken); break;
    default: break;
    }
}

void takeTime(int32_t *value, const char *field, int length, int *taken)
{
    if (length < kTimeLength) return;
    *value = gpparse_parseTime(field);
    if (*value != GPS_NONE) ++*taken;
}

void takeFixed4(int32_t *value, const char *field, int length, int *taken, int32_t limit = INT32_MAX)
{
    if (length < kFixed4Length) return;
    *value = gpparse_parseFixed4(field);
    if (*value > limit) *value = GPS_NONE;
    if (*value != GPS_NONE) ++*taken;
}

// Whole metres with an optional sign; GPS_NONE when the text is no number.
int32_t parseAltitude(const char *field)
{
    const bool negative = field[0] == '-';
    const int32_t metres = gpparse_parseInt(field + (negative ? 1 : 0));
    if (metres == GPS_NONE) return GPS_NONE;
    return negative ? -metres : metres;
}

void parseRmc(const LineFields &line)
{
    NmeaRmcRecord *r = &s.rmc;
    clearRmc(r);
    int taken = 0;
    forEachField(line, [&](int number, const char *field, int length) {
        switch (number) {
        case 1: takeTime(&r->timeOfDay, field, length, &taken); break;
        case 2:
            if (length < 1) break;
            r->status = field[0];
            if (r->status == 'A') ++taken;
            break;
        case 3:
        case 4:
        case 5:
        case 6: takePositionField(&r->latitude, &r->longitude, number - 3, field, length, &taken); break;
        case 7: takeFixed4(&r->speed, field, length, &taken, kMaxSpeed); break;
        case 8: takeFixed4(&r->course, field, length, &taken, kMaxCourse); break;
        case 9:
            if (length < kDateLength) break;
            r->date = getime_parseNmeaDateTime(nullptr, field);
            if (r->date != GPS_NO_DATE) ++taken;
            break;
        default: break;
        }
    });
    // A fix needs both the status and a usable position; without it the fix getters must
    // not go on reporting an older position as valid.
    if (r->status == 'A' && (r->latitude == GPS_NONE || r->longitude == GPS_NONE)) r->status = 'V';
    if (taken > 0) publish(r, &s.rmcPublished, NMEA_KIND_RMC);
    else s.rmcPublished.status = r->status;
    if (s.fixesWithoutGsv < kFixesWithoutSatellites && ++s.fixesWithoutGsv == kFixesWithoutSatellites)
        forgetSatellites();
}

void parseGga(const LineFields &line)
{
    NmeaGgaRecord *r = &s.gga;
    clearGga(r);
    int taken = 0;
    forEachField(line, [&](int number, const char *field, int length) {
        switch (number) {
        case 1: takeTime(&r->timeOfDay, field, length, &taken); break;
        case 2:
        case 3:
        case 4:
        case 5: takePositionField(&r->latitude, &r->longitude, number - 2, field, length, &taken); break;
        case 6:
            if (length < 1) break;
            r->fixQuality = field[0];
            if (r->fixQuality != '0') ++taken;
            break;
        case 7: {
            if (length < 1) break;
            const int32_t used = gpparse_parseInt(field);
            r->satellitesUsed = used >= 0 && used <= 255 ? static_cast<uint8_t>(used) : 0;
            ++taken;
            break;
        }
        case 9:
            if (length < 1) break;
            r->altitude = parseAltitude(field);
            if (r->altitude != GPS_NONE) ++taken;
            break;
        default: break;
        }
    });
    if (taken > 0) publish(r, &s.ggaPublished, NMEA_KIND_GGA);
}

// The system a GSA names in its field 18, or 0.
GnssSystem gsaSystem(const LineFields &line)
{
    char text[GPPARSE_FIELD_SIZE];
    if (line.count < 18 || fieldText(line, 18, text) != 1 || text[0] < '1' || text[0] > '6') return 0;
    return static_cast<GnssSystem>(text[0] - '0');
}

// Until a system's GSA has come in this second, its satellites used in the second before stand in,
// so that the record read between two GSAs names the whole fix.
void publishUsed(NmeaGsaRecord *r)
{
    publish(r, &s.gsaPublished, NMEA_KIND_GSA);
    NmeaGsaRecord *p = &s.gsaPublished;
    int fill = s.gsaFill;
    for (int u = 0; u < s.gsaLastFill && fill < GPPARSE_SAT_SLOTS; ++u) {
        if (s.gsaLast.usedPrn[u] == 0 || (s.gsaSystems >> s.gsaLast.usedSystem[u] & 1u) != 0) continue;
        p->usedPrn[fill] = s.gsaLast.usedPrn[u];
        p->usedSystem[fill++] = s.gsaLast.usedSystem[u];
        if (p->satellitesUsed < 255) ++p->satellitesUsed;
    }
}

void parseGsa(const LineFields &line)
{
    NmeaGsaRecord *r = &s.gsa;
    // A receiver of several systems sends a GSA per system, one after the other: together they
    // name the satellites of the fix. A single-system receiver's next GSA is the next second's.
    const bool joins = s.lastKind == NMEA_KIND_GSA && (talkerIs("GN") || talkerIs("IN") || !talkerIs(s.gsaTalker));
    if (!joins) {
        s.gsaLast = *r;
        s.gsaLastFill = s.gsaFill;
        s.gsaSystems = 0;
        clearGsa(r);
        s.gsaFill = 0;
    }
    s.gsaTalker[0] = s.talker[0];
    s.gsaTalker[1] = s.talker[1];
    const GnssSystem named = gsaSystem(line);
    int taken = 0;
    forEachField(line, [&](int number, const char *field, int length) {
        if (number == 1) {
            if (length < 1) return;
            if (!joins) r->selectionMode = field[0];
            ++taken;
        } else if (number == 2) {
            if (length < 1 || field[0] < '1' || field[0] > '3') return;
            const uint8_t fixType = static_cast<uint8_t>(field[0] - '0');
            if (fixType > r->fixType) r->fixType = fixType;
            if (fixType >= 2) ++taken;
        } else if (number <= 2 + GPPARSE_GSA_PRN_FIELDS) {
            const int32_t prn = length >= 1 ? gpparse_parseInt(field) : GPS_NONE;
            if (prn < 0 || prn > 255) return;
            const GnssSystem system = named != 0 ? named : systemOf(prn);
            // A satellite used on two signals is named in a GSA per signal: it is one satellite
            // used, not two ("Using" and "Tracking" counted it twice).
            for (int u = 0; u < s.gsaFill; ++u)
                if (r->usedPrn[u] == prn && r->usedSystem[u] == system) return;
            // The first GSA keeps its field order; the others of the second follow it.
            const int slot = joins ? s.gsaFill : number - 3;
            if (slot < GPPARSE_SAT_SLOTS) {
                r->usedPrn[slot] = static_cast<uint8_t>(prn);
                r->usedSystem[slot] = system;
                if (slot + 1 > s.gsaFill) s.gsaFill = static_cast<uint8_t>(slot + 1);
            }
            if (r->satellitesUsed < 255) ++r->satellitesUsed;
            ++taken;
        } else if (number == 15) {
            takeFixed4(&r->pdop, field, length, &taken);
        } else if (number == 16) {
            takeFixed4(&r->hdop, field, length, &taken);
        } else if (number == 17) {
            takeFixed4(&r->vdop, field, length, &taken);
        }
    });
    // A GSA that names no system speaks for all of them.
    s.gsaSystems = static_cast<uint8_t>(s.gsaSystems | (named != 0 ? 1u << named : 0x7Fu));
    if (taken > 0) publishUsed(r);
}

// Updates the set's order for message `number` of `count`; true when it completed the set.
bool advanceSatelliteSet(SatelliteSet *set, int32_t number, int32_t count)
{
    set->complete = false;
    if (number == 1 || (number > 1 && number <= kGsvMaxMessages && set->inOrder >= number - 1)) {
        set->inOrder = static_cast<uint8_t>(number);
        set->complete = number == count;
    }
    return set->complete;
}

// A satellite value of at most `limit`, counted when it parses.
template <typename T> bool takeSatValue(T *value, const char *field, int length, int32_t limit, uint8_t *taken)
{
    const int32_t parsed = length >= 1 ? gpparse_parseInt(field) : GPS_NONE;
    if (parsed < 0 || parsed > limit) return false;
    *value = static_cast<T>(parsed);
    ++*taken;
    return true;
}

// Newer receivers end a GSV with the signal its satellites were heard on.
bool hasSignalField(const LineFields &line) { return line.count > 3 && (line.count - 3) % 4 == 1; }

// Whether message 1 of a set (its talker and signal) starts the next second: it does when a
// set of the same talker and signal already came in this one.
bool startsCycle(const LineFields &line)
{
    SatelliteCycle *c = &s.cycle;
    char signal[GPPARSE_FIELD_SIZE] = "";
    if (hasSignalField(line)) fieldText(line, line.count, signal);
    const int signalKey = signal[0] > 0x20 && signal[0] < 0x7F ? signal[0] - 0x20 : 0;
    const int key = s.talkerIndex * kSignalKeys + signalKey;
    const uint8_t bit = static_cast<uint8_t>(1u << (key % 8));
    const bool seen = (c->seen[key / 8] & bit) != 0;
    const bool first = seen || !c->anySeen;
    if (seen) std::memset(c->seen, 0, sizeof c->seen);
    c->seen[key / 8] = static_cast<uint8_t>(c->seen[key / 8] | bit);
    c->anySeen = true;
    c->key = static_cast<uint16_t>(key);
    return first;
}

// One satellite block of a GSV message, as its four fields parsed.
struct SatBlock {
    uint8_t prn, elevation, snr;
    uint16_t azimuth;
    bool hasPrn, hasElevation, hasAzimuth, hasSnr;
};

void storeBlock(NmeaGsvRecord *r, int slot, const SatBlock &b)
{
    if (b.hasPrn) {
        r->prn[slot] = b.prn;
        r->system[slot] = systemOf(b.prn);
    }
    if (b.hasElevation) r->elevation[slot] = b.elevation;
    if (b.hasAzimuth) r->azimuth[slot] = b.azimuth;
    r->snr[slot] = b.hasSnr ? b.snr : 0;
    if (r->snr[slot] > 0) ++r->satellitesWithSignal;
    if (b.hasPrn && slot + 1 > s.cycle.fill) s.cycle.fill = static_cast<uint8_t>(slot + 1);
    s.cycle.slotKey[slot] = s.cycle.key;
}

// A later set's satellite joins the second's list once: one listed already (the same
// satellite on another signal, or in a combined talker's set too) keeps the stronger signal.
void addBlock(NmeaGsvRecord *r, const SatBlock &b)
{
    SatelliteCycle *c = &s.cycle;
    if (!b.hasPrn || b.prn == 0) return;
    const GnssSystem system = systemOf(b.prn);
    for (int slot = 0; slot < c->fill; ++slot) {
        if (r->prn[slot] != b.prn || r->system[slot] != system) continue;
        ++c->duplicates;
        if (b.hasSnr && b.snr > r->snr[slot]) {
            if (r->snr[slot] == 0) ++r->satellitesWithSignal;
            r->snr[slot] = b.snr;
            c->slotKey[slot] = c->key; // the set its signal came from
        }
        return;
    }
    if (c->fill < GPPARSE_SAT_SLOTS) {
        storeBlock(r, c->fill, b);
        return;
    }
    // A sky beyond the pool keeps the strongest satellites, in the slots they were heard in.
    int weakest = 0;
    for (int slot = 1; slot < c->fill; ++slot)
        if (r->snr[slot] < r->snr[weakest]) weakest = slot;
    if (!b.hasSnr || b.snr <= r->snr[weakest]) return;
    if (r->snr[weakest] > 0) --r->satellitesWithSignal;
    r->elevation[weakest] = 0;
    r->azimuth[weakest] = 0;
    storeBlock(r, weakest, b);
}

// A second's sets come one after another: until a set has come in this second, its satellites of
// the second before stand in, so that the record read between two sets holds the whole sky.
void publishSatellites(NmeaGsvRecord *r)
{
    SatelliteCycle *c = &s.cycle;
    publish(r, &s.gsvPublished, NMEA_KIND_GSV);
    NmeaGsvRecord *p = &s.gsvPublished;
    int fill = c->fill;
    for (int j = 0; j < c->lastFill; ++j) {
        const int key = c->lastKey[j];
        if (c->last.prn[j] == 0 || (c->seen[key / 8] >> (key % 8) & 1u) != 0) continue;
        int slot = 0;
        while (slot < fill && (p->prn[slot] != c->last.prn[j] || p->system[slot] != c->last.system[j])) ++slot;
        if (slot == fill) {
            if (fill == GPPARSE_SAT_SLOTS) continue;
            p->prn[slot] = c->last.prn[j];
            p->system[slot] = c->last.system[j];
            p->elevation[slot] = c->last.elevation[j];
            p->azimuth[slot] = c->last.azimuth[j];
            p->snr[slot] = 0;
            ++fill;
            if (p->satellitesInView < 255) ++p->satellitesInView;
        }
        if (c->last.snr[j] > p->snr[slot]) {
            if (p->snr[slot] == 0) ++p->satellitesWithSignal;
            p->snr[slot] = c->last.snr[j];
        }
    }
}

void parseGsv(const LineFields &line)
{
    s.fixesWithoutGsv = 0;
    NmeaGsvRecord *r = &s.gsv;
    SatelliteSet *set = &s.satelliteSet;
    SatelliteCycle *c = &s.cycle;
    char text[GPPARSE_FIELD_SIZE];
    const int32_t count = fieldText(line, 1, text) > 0 ? gpparse_parseInt(text) : GPS_NONE;
    const int32_t number = fieldText(line, 2, text) > 0 ? gpparse_parseInt(text) : GPS_NONE;
    // A message beyond its set's count belongs to no set.
    const bool takes = count >= 1 && count <= kGsvMaxMessages && number >= 1 && number <= count;
    const bool newCycle = number == 1 && takes && startsCycle(line);
    if (newCycle) {
        c->last = *r;
        std::memcpy(c->lastKey, c->slotKey, sizeof c->lastKey);
        c->lastFill = c->fill;
    }
    if (number == 1 && (newCycle || !takes)) r->satellitesWithSignal = 0;
    advanceSatelliteSet(set, number, count);
    if (!takes) return;
    if (number == 1) {
        if (newCycle) {
            clearGsv(r);
            c->fill = 0;
            c->inViewBefore = 0;
        } else {
            c->inViewBefore = r->satellitesInView;
        }
        c->firstSet = newCycle;
        c->duplicates = 0;
        set->fieldsTaken = 0;
        set->messagesReceived = 0;
    }
    ++set->messagesReceived;

    // The second's first set keeps its slots by message and block; later sets follow it.
    const int firstSlot = (number - 1) * 4;
    SatBlock block{};
    int blockIndex = 0;
    bool pending = false;
    auto endBlock = [&] {
        if (c->firstSet) storeBlock(r, firstSlot + blockIndex, block);
        else addBlock(r, block);
        block = {};
        pending = false;
    };
    forEachField(line, [&](int field, const char *text, int length) {
        if (field == 3) {
            uint8_t inView = 0;
            if (takeSatValue(&inView, text, length, 255, &set->fieldsTaken))
                r->satellitesInView = static_cast<uint8_t>(
                    c->inViewBefore + inView > 255 ? 255 : c->inViewBefore + inView);
            return;
        }
        if (field < 4 || field > 19 || (field == line.count && hasSignalField(line))) return;
        blockIndex = (field - 4) / 4;
        pending = true;
        switch ((field - 4) % 4) {
        case 0: block.hasPrn = takeSatValue(&block.prn, text, length, 255, &set->fieldsTaken); break;
        case 1: block.hasElevation = takeSatValue(&block.elevation, text, length, 90, &set->fieldsTaken); break;
        case 2: block.hasAzimuth = takeSatValue(&block.azimuth, text, length, 359, &set->fieldsTaken); break;
        default:
            block.hasSnr = takeSatValue(&block.snr, text, length, 99, &set->fieldsTaken);
            endBlock();
            break;
        }
    });
    if (pending && (block.hasPrn || block.hasElevation || block.hasAzimuth)) endBlock(); // a message cut short
    if (!c->firstSet) {
        const int inView = r->satellitesInView - c->duplicates;
        r->satellitesInView = static_cast<uint8_t>(inView > c->inViewBefore ? inView : c->inViewBefore);
    }
    if (set->fieldsTaken >= count) publishSatellites(r);
}

void closeFile(OsFile *file)
{
    if (*file) os_fclose(*file);
    *file = nullptr;
}

// Reads the next replay line, without its LF, into s.files.replayLine. The end of the
// file stops the replay; what was read before it is still a line.
bool readReplayLine()
{
    char *line = s.files.replayLine;
    int length = 0;
    for (;;) {
        char c;
        if (os_fread(&c, 1, s.files.replay) != 1) {
            gpparse_stopReplay();
            break;
        }
        if (c == '\n') break;
        // A log cut by a power loss ends in half a sentence and the next one is appended to
        // it: a '$' starts the line afresh, as it does from the receiver.
        if (c == '$') length = 0;
        if (length == GPPARSE_MAX_REPLAY_LINE) {
            // the rest of the line stays in the file and is read as the next line
            ENLOG_WARN(LOG_CH_GPS, "GPS track play buffer overflow!");
            ++s.stats.overflows;
            return false;
        }
        line[length++] = c;
    }
    line[length] = '\0';
    return true;
}

// The accepted sentence without its line end, then CR LF.
void writeNmeaLog(const char *line)
{
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
    os_fwrite(line, static_cast<int32_t>(length), s.files.nmeaLog);
    os_fwrite("\r\n", 2, s.files.nmeaLog);
}

// The parser's own files named by the file-name provider. A file that cannot be opened
// is logged and left out: a full or write-protected card must not stop the unit.
void openProvidedFiles()
{
    if (const char *path = os_getFileName(0, "log:")) {
        ENLOG_WARN(LOG_CH_GPS, "log file found");
        if (!gpparse_openLog(path)) ENLOG_ERROR(LOG_CH_GPS, "cannot open GPS log %s", path);
    }
    if (const char *path = os_getFileName(0, "replay:")) {
        ENLOG_WARN(LOG_CH_GPS, "replay file found");
        if (gpparse_openReplayFile(path)) gpparse_startReplay();
        else ENLOG_ERROR(LOG_CH_GPS, "cannot open GPS replay file %s", path);
    }
}

void resetHeldValues() { s.held = {GPS_NONE, GPS_NONE, GPS_NONE, GPS_NO_COURSE, 0, GPS_NO_TIME_OF_DAY, 1}; }

// A replay feeds the sentence records, so its fixes are read like the receiver's.
bool isReceiverSource(GpsSource source) { return source == GPS_SOURCE_RECEIVER || source == GPS_SOURCE_REPLAY; }

bool isHeldSource(GpsSource source) { return source == GPS_SOURCE_MANUAL || source == GPS_SOURCE_HELD; }

int32_t wholeAndFraction(int32_t scaled, bool fraction) { return fraction ? scaled % 10000 / 10 : scaled / 10000; }

// What the byte loop learnt of a line's checksum: the sum and where the '*' is plus one.
struct LineChecksum {
    unsigned sum;
    int star;
};

// Sentence handling of one line; `checksum` is null when the line was not summed as it
// came in. A replayed line replaces the line handed in.
int acceptSentence(const char *line, const LineChecksum *checksum)
{
    ++s.stats.total;
    if (checksum != nullptr) { // a line from the receiver's bytes
        s.pacing.lastReceiverLine = osTime();
        s.pacing.receiverSeen = true;
    }
    if (s.source == GPS_SOURCE_REPLAY && s.files.replay) {
        if (!readReplayLine()) return 0;
        line = s.files.replayLine;
        checksum = nullptr;
    }
    const bool good = checksum ? checksum->star != 0 && checksumAgrees(checksum->sum, line + checksum->star - 1)
                               : checksumMatches(line);
    if (!good) {
        ++s.stats.bad;
        return 0;
    }
    const SentenceName *sentence = findSentence(line);
    if (!sentence) return 0;
    if (sentence->parse) {
        LineFields fields;
        splitFields(line, &fields);
        sentence->parse(fields);
    }
    s.lastKind = sentence->kind;
    if (sentence->kind == NMEA_KIND_RMC && gpparse_isFixValid() && s.rmcPublished.course != GPS_NONE &&
        gpparse_getSpeedMmps() >= kDrivingMmps)
        s.drivenCourse = s.rmcPublished.course, s.driven = 1;
    if (sentence->kind == NMEA_KIND_RMC && s.positionCallback && gpparse_isFixValid())
        s.positionCallback(s.rmcPublished.longitude, s.rmcPublished.latitude, s.rmcPublished.timeOfDay,
                           s.rmcPublished.speed);
    if (s.files.nmeaLog) writeNmeaLog(line);
    ++s.stats.full;
    return 1;
}

} // namespace

int gpparse_init()
{
    s.stats = {};
    s.pacing = {};
    clearGga(&s.gga);
    clearRmc(&s.rmc);
    clearGsa(&s.gsa);
    clearGsv(&s.gsv);
    s.ggaPublished = s.gga;
    s.rmcPublished = s.rmc;
    s.gsaPublished = s.gsa;
    s.gsvPublished = s.gsv;
    s.lastKind = NMEA_KIND_OTHER;
    s.sinceInit = 0;
    s.gsaFill = 0;
    s.cycle.lastFill = 0; // no second before to stand in for sets not come yet
    s.gsaLastFill = 0;
    closeFile(&s.files.replay);
    closeFile(&s.files.nmeaLog); // the raw log goes on until new logs are opened
    s.source = GPS_SOURCE_RECEIVER;
    openProvidedFiles();
    resetHeldValues();
    return 1;
}

void gpparse_reset()
{
    closeFile(&s.files.nmeaLog);
    closeFile(&s.files.rawLog);
    closeFile(&s.files.replay);
    s = {};
    s.cycle.firstSet = true;
    gpparse_init();
}
FW_RESET(gpparse_reset, FWRESET_GUIDANCE);

int gpparse_putChar(uint8_t byte)
{
    int accepted = 0;
    gpparse_putBytes(&byte, 1, &accepted);
    return accepted;
}

// Bytes that end a plain run of a line: controls and non-ASCII, '$' and '*'.
static constexpr struct RunEnds {
    bool at[256] = {};
    constexpr RunEnds()
    {
        for (int b = 0; b < 256; b++) at[b] = b < 0x20 || b > 0x7E || b == '$' || b == '*';
    }
} kRunEnds;

static inline uint64_t loadWord(const uint8_t *p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether none of the word's eight bytes ends a run: each is printable, neither '$' nor '*'.
static inline bool plainWord(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    const bool below = ((w - ones * 0x20) & ~w & highs) != 0; // a byte under 0x20
    const bool above = (((w + ones * (0x7F - 0x7E)) | w) & highs) != 0; // a byte over 0x7E
    return !below && !above && !hasZero(w ^ (ones * '$')) && !hasZero(w ^ (ones * '*'));
}

// The line state lives in locals while the bytes run through; the checksum is summed as
// the line is copied, so a finished line is checked without another pass.
int gpparse_putBytes(const uint8_t *bytes, int count, int *accepted)
{
    *accepted = 0;
    char *const line = s.line;
    int length = s.lineLength;
    unsigned sum = s.lineSum;
    int star = s.lineStar;
    int taken = 0, logged = 0;
    while (taken < count) {
        // The plain run of the line, as far as the line has room: copied (and summed up to
        // the '*') with one test per byte; the byte that ends it takes the general way.
        const int end = count - taken < GPPARSE_MAX_LINE - length ? count : taken + (GPPARSE_MAX_LINE - length);
        if (star == 0) {
            // Eight bytes a step while none of them ends the run: their sum is the exclusive
            // or of the word's bytes.
            for (uint64_t w; end - taken >= 8 && plainWord(w = loadWord(bytes + taken)); taken += 8, length += 8) {
                std::memcpy(line + length, &w, sizeof w);
                w ^= w >> 32;
                w ^= w >> 16;
                w ^= w >> 8;
                sum ^= static_cast<unsigned>(w & 0xFF);
            }
            for (uint8_t b; taken < end && !kRunEnds.at[b = bytes[taken]]; taken++) {
                sum ^= b;
                line[length++] = static_cast<char>(b);
            }
        } else {
            for (uint8_t b; taken < end && !kRunEnds.at[b = bytes[taken]]; taken++) line[length++] = static_cast<char>(b);
        }
        if (taken == count) break;
        const uint8_t byte = bytes[taken++];
        if (byte >= 0x20 && byte <= 0x7E) {
            if (byte == '$') {
                line[0] = '$';
                length = 1;
                sum = 0;
                star = 0;
            } else if (length >= GPPARSE_MAX_LINE) {
                // overlong: dropped, the rest is rejected as a line without '$'
                length = 0;
                sum = 0;
                star = 0;
            } else {
                if (star == 0) {
                    if (byte == '*') star = length + 1;
                    else sum ^= byte;
                }
                line[length++] = static_cast<char>(byte);
            }
            continue;
        }
        if (length == 0) continue;
        line[length] = '\0';
        const LineChecksum checksum{sum, star};
        length = 0;
        sum = 0;
        star = 0;
        s.lineLength = 0;
        s.lineSum = 0;
        s.lineStar = 0;
        // The raw log gets the bytes before the sentence is handled, as byte by byte.
        if (s.files.rawLog) os_fwrite(bytes + logged, taken - logged, s.files.rawLog);
        logged = taken;
        if (acceptSentence(line, &checksum)) {
            *accepted = 1;
            return taken;
        }
    }
    s.lineLength = static_cast<uint8_t>(length);
    s.lineSum = static_cast<uint8_t>(sum);
    s.lineStar = static_cast<uint8_t>(star);
    if (s.files.rawLog && taken > logged) os_fwrite(bytes + logged, taken - logged, s.files.rawLog);
    return taken;
}

int gpparse_parseSentence(const char *line) { return acceptSentence(line, nullptr); }

bool gpparse_openLog(const char *path)
{
    gpparse_closeLog();
    char rawPath[512];
    if (std::strlen(path) < sizeof rawPath - 4) {
        std::strcpy(rawPath, path);
        std::strcat(rawPath, ".raw");
        s.files.rawLog = os_fopen(rawPath, "at");
    }
    s.files.nmeaLog = os_fopen(path, "at");
    return s.files.nmeaLog != nullptr;
}

void gpparse_closeLog()
{
    closeFile(&s.files.nmeaLog);
    closeFile(&s.files.rawLog);
}

bool gpparse_isLogging() { return s.files.nmeaLog != nullptr; }

bool gpparse_openReplayFile(const char *path)
{
    closeFile(&s.files.replay);
    s.files.replay = os_fopen(path, "rt");
    return s.files.replay != nullptr;
}

int gpparse_startReplay()
{
    if (!s.files.replay) return 0;
    s.files.sourceBeforeReplay = s.source;
    s.source = GPS_SOURCE_REPLAY;
    return 1;
}

int gpparse_stopReplay()
{
    closeFile(&s.files.replay);
    s.source = s.files.sourceBeforeReplay;
    return 1;
}

int gpparse_paceReplay(uint32_t now)
{
    constexpr uint32_t kSecond = 1000;
    constexpr int kLinesPerSecond = 32; // a file without GSA sentences moves on all the same
    if (s.source != GPS_SOURCE_REPLAY || !s.files.replay) return 0;
    if (s.pacing.receiverSeen && now - s.pacing.lastReceiverLine < kSecond) return 0;
    if (s.pacing.paced && now - s.pacing.lastPaced < kSecond) return 0;
    s.pacing.lastPaced = now;
    s.pacing.paced = true;
    int fed = 0;
    for (int i = 0; i < kLinesPerSecond && s.source == GPS_SOURCE_REPLAY && s.files.replay; ++i) {
        if (!acceptSentence("", nullptr)) continue;
        if (s.lastKind == NMEA_KIND_RMC) fed = 1;
        if (s.lastKind == NMEA_KIND_GSA) return 1;
    }
    return fed;
}

void gpparse_closeReplay() { closeFile(&s.files.replay); }
bool gpparse_isReplaying() { return s.source == GPS_SOURCE_REPLAY; }

NmeaKind gpparse_getLastSentenceKind() { return s.lastKind; }
void gpparse_setSource(GpsSource source) { s.source = source; }
GpsSource gpparse_getSource() { return s.source; }
void gpparse_setPositionCallback(GpsPositionCallback callback) { s.positionCallback = callback; }
GpsParseStats gpparse_getStats() { return s.stats; }
void gpparse_clearStats() { s.stats = {}; }

int32_t gpparse_getLongitude()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.longitude;
    if (s.source == GPS_SOURCE_SIMULATION) return ensim_getX();
    return isHeldSource(s.source) ? s.held.longitude : GPS_NONE;
}

int32_t gpparse_getLatitude()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.latitude;
    if (s.source == GPS_SOURCE_SIMULATION) return ensim_getY();
    return isHeldSource(s.source) ? s.held.latitude : GPS_NONE;
}

int32_t gpparse_getAltitude()
{
    if (isReceiverSource(s.source)) return s.ggaPublished.altitude;
    if (s.source == GPS_SOURCE_SIMULATION) return kSimulationAltitude;
    return isHeldSource(s.source) ? s.held.altitude : GPS_NONE;
}

int32_t gpparse_getCourse()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.course;
    if (s.source == GPS_SOURCE_SIMULATION) return ensim_getHeading() * kCoursePerHeadingX2 / 2;
    return isHeldSource(s.source) ? s.held.course : GPS_NO_COURSE;
}

int32_t gpparse_getDrivenCourse() { return s.driven ? s.drivenCourse : GPS_NO_COURSE; }

int32_t gpparse_getSpeedKnots()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.speed;
    if (s.source == GPS_SOURCE_SIMULATION) return ensim_getSpeed() * kKnotsPerMps;
    return isHeldSource(s.source) ? s.held.speed : GPS_NONE;
}

int32_t gpparse_getTimeOfDay()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.timeOfDay;
    if (s.source == GPS_SOURCE_SIMULATION) return ensim_getTimeOfDay();
    if (isHeldSource(s.source)) return s.held.timeOfDay;
    ENLOG_ERROR(LOG_CH_GPS, "invalid gps context");
    return GPS_NONE;
}

namespace {
// The receiver's fix mode from whatever it sends: many receivers send no GSA, some only RMC.
uint8_t receiverFixMode()
{
    if (s.gsaPublished.fixType != 0) return s.gsaPublished.fixType;
    if (publishedSinceInit(NMEA_KIND_GGA)) {
        if (s.ggaPublished.fixQuality == '0') return 1;
        return s.ggaPublished.satellitesUsed >= 4 ? 3 : 2;
    }
    if (s.rmcPublished.status == 'A') return 2;
    return s.rmcPublished.status != 0 ? 1 : 0;
}
} // namespace

uint8_t gpparse_getFixMode()
{
    if (isReceiverSource(s.source)) return receiverFixMode();
    if (s.source == GPS_SOURCE_SIMULATION) return 3;
    return isHeldSource(s.source) ? s.held.fixMode : GPS_NO_FIX_MODE;
}

bool gpparse_isFixValid()
{
    if (isReceiverSource(s.source)) return s.rmcPublished.status == 'A';
    if (s.source == GPS_SOURCE_SIMULATION) return true;
    return isHeldSource(s.source) && s.held.longitude != GPS_NONE && s.held.latitude != GPS_NONE;
}

int32_t gpparse_getSpeedKmh() { return wholeAndFraction(imath_knotsToKmh(gpparse_getSpeedKnots()), false); }
int32_t gpparse_getSpeedKmhFraction() { return wholeAndFraction(imath_knotsToKmh(gpparse_getSpeedKnots()), true); }
int32_t gpparse_getSpeedMph() { return wholeAndFraction(imath_knotsToMph(gpparse_getSpeedKnots()), false); }
int32_t gpparse_getSpeedMphFraction() { return wholeAndFraction(imath_knotsToMph(gpparse_getSpeedKnots()), true); }
int32_t gpparse_getSpeedMps() { return wholeAndFraction(imath_knotsToMps(gpparse_getSpeedKnots()), false); }
int32_t gpparse_getSpeedMmps() { return imath_knotsToMps(gpparse_getSpeedKnots()) / 10; }
int32_t gpparse_getSpeedFps() { return wholeAndFraction(imath_knotsToFeetPerSec(gpparse_getSpeedKnots()), false); }

uint32_t gpparse_getDate() { return s.rmcPublished.date; }
uint8_t gpparse_getSatellitesInView() { return s.gsvPublished.satellitesInView; }

namespace {
bool validSlot(int slot) { return slot >= 0 && slot < GPPARSE_SAT_SLOTS; }
} // namespace

uint8_t gpparse_getSatPrn(int slot) { return validSlot(slot) ? s.gsvPublished.prn[slot] : 0; }
uint8_t gpparse_getSatElevation(int slot) { return validSlot(slot) ? s.gsvPublished.elevation[slot] : 0; }
uint16_t gpparse_getSatAzimuth(int slot) { return validSlot(slot) ? s.gsvPublished.azimuth[slot] : 0; }
uint8_t gpparse_getSatSnr(int slot) { return validSlot(slot) ? s.gsvPublished.snr[slot] : 0; }
uint8_t gpparse_getGsvTrailer() { return s.gsvPublished.satellitesWithSignal; }
uint8_t gpparse_getSatellitesWithSignal() { return s.gsv.satellitesWithSignal; }
uint8_t gpparse_getSatellitesUsed()
{
    return publishedSinceInit(NMEA_KIND_GSA) ? s.gsaPublished.satellitesUsed : s.ggaPublished.satellitesUsed;
}

uint8_t gpparse_getSatellitesTracked()
{
    const NmeaGsvRecord &v = s.gsvPublished;
    const NmeaGsaRecord &a = s.gsaPublished;
    int tracked = v.satellitesWithSignal;
    // A used satellite whose GSV has not come yet is tracked all the same: counted with the heard
    // ones, not in place of them (the used count stood for the whole sky until every system's GSV
    // had come, and the count jumped seconds later).
    for (int u = 0; u < GPPARSE_SAT_SLOTS; ++u) {
        if (a.usedPrn[u] == 0) continue;
        bool heard = false;
        for (int k = 0; k < GPPARSE_SAT_SLOTS && !heard; ++k)
            heard = v.prn[k] == a.usedPrn[u] && v.system[k] == a.usedSystem[u] && v.snr[k] > 0;
        if (!heard) ++tracked;
    }
    const int used = gpparse_getSatellitesUsed();
    return static_cast<uint8_t>(std::min(255, std::max(tracked, used)));
}

GnssSystem gpparse_getSatSystem(int slot) { return validSlot(slot) ? s.gsvPublished.system[slot] : 0; }

bool gpparse_isSatUsed(int slot)
{
    if (!validSlot(slot) || s.gsvPublished.prn[slot] == 0) return false;
    for (int u = 0; u < GPPARSE_SAT_SLOTS; ++u)
        if (s.gsaPublished.usedPrn[u] == s.gsvPublished.prn[slot] && s.gsaPublished.usedSystem[u] == s.gsvPublished.system[slot])
            return true;
    return false;
}
uint8_t gpparse_getUsedPrn(int slot) { return validSlot(slot) ? s.gsaPublished.usedPrn[slot] : 0; }
bool gpparse_isSatelliteSetComplete() { return s.satelliteSet.complete; }

void gpparse_setLongitude(int32_t longitude) { s.held.longitude = longitude; }
void gpparse_setLatitude(int32_t latitude) { s.held.latitude = latitude; }
void gpparse_setAltitude(int32_t altitude) { s.held.altitude = altitude; }
void gpparse_setCourse(uint8_t heading) { s.held.course = heading * kCoursePerHeadingX2 / 2; }
void gpparse_setSpeedKnots(int32_t speed) { s.held.speed = speed; }
void gpparse_setTimeOfDay(int32_t timeOfDay) { s.held.timeOfDay = timeOfDay; }
void gpparse_setFixMode(uint8_t fixMode) { s.held.fixMode = fixMode; }
void gpparse_setRmcValid() { s.rmcPublished.status = 'A'; }

const char *gpparse_nextField(const char *p)
{
    for (; *p && *p != '*'; ++p)
        if (*p == ',') return p + 1;
    return nullptr;
}

int gpparse_getField(const char *p, char field[GPPARSE_FIELD_SIZE])
{
    const char *end = p;
    while (*end && *end != ',' && *end != '*') ++end;
    int length = static_cast<int>(end - p);
    if (*end == '\0') length = 0; // runs to the end of the line: no field
    if (length > GPPARSE_FIELD_SIZE - 1) length = GPPARSE_FIELD_SIZE - 1;
    std::memcpy(field, p, static_cast<size_t>(length));
    field[length] = '\0';
    return length;
}

namespace {

// Digits of text[0..count) as a number; GPS_NONE for a non-digit or beyond int32.
int32_t readDigits(const char *text, int count)
{
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (!isDigit(text[i])) return GPS_NONE;
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return GPS_NONE;
    }
    return static_cast<int32_t>(value);
}

int integerLength(const char *field)
{
    int length = 0;
    while (field[length] && field[length] != '.') ++length;
    return length;
}

// Up to `count` decimals after the '.', missing ones taken as '0', further ones ignored.
int32_t readDecimals(const char *decimals, int count)
{
    int32_t value = 0;
    int read = 0;
    for (; read < count && decimals[read]; ++read) {
        if (!isDigit(decimals[read])) return GPS_NONE;
        value = value * 10 + (decimals[read] - '0');
    }
    for (const char *rest = decimals + read; *rest; ++rest)
        if (!isDigit(*rest)) return GPS_NONE;
    for (; read < count; ++read) value *= 10;
    return value;
}

} // namespace

int32_t gpparse_parseInt(const char *field)
{
    const int length = integerLength(field);
    if (length == 0) return GPS_NONE;
    if (field[length] == '.') {
        for (const char *rest = field + length + 1; *rest; ++rest)
            if (!isDigit(*rest)) return GPS_NONE;
    }
    return readDigits(field, length);
}

int32_t gpparse_parseFixed4(const char *field)
{
    const int length = integerLength(field);
    if (field[length] != '.') return GPS_NONE;
    const int32_t whole = length == 0 ? 0 : readDigits(field, length);
    const int32_t decimals = readDecimals(field + length + 1, 4);
    if (whole == GPS_NONE || decimals == GPS_NONE || whole > (INT32_MAX - 9999) / 10000) return GPS_NONE;
    return whole * 10000 + decimals;
}

int32_t gpparse_parseCoordinate(const char *field, int32_t maxDegrees)
{
    const int length = integerLength(field);
    if (field[length] != '.' || length < 1) return GPS_NONE;
    // ddmm.mmmm or dddmm.mmmm: the last two integer digits are whole minutes.
    const int degreeDigits = length > 2 ? length - 2 : 0;
    if (degreeDigits > 3) return GPS_NONE;
    const int32_t degrees = degreeDigits ? readDigits(field, degreeDigits) : 0;
    const int32_t minutes = readDigits(field + degreeDigits, length - degreeDigits);
    const int32_t decimals = readDecimals(field + length + 1, 4);
    if (degrees == GPS_NONE || minutes == GPS_NONE || decimals == GPS_NONE) return GPS_NONE;
    // Impossible coordinates are refused, never published.
    const int32_t minutes10000 = minutes * 10000 + decimals;
    if (minutes >= 60 || degrees > maxDegrees || (degrees == maxDegrees && minutes10000 > 0)) return GPS_NONE;
    // minutes x 10000 to 1/100000 degree: x 100000 / 60 / 10000, truncated.
    return degrees * 100000 + minutes10000 * 5 / 30;
}

int32_t gpparse_parseTime(const char *field)
{
    const int length = integerLength(field);
    const int digits = length < 6 ? length : 6;
    char padded[7] = "000000";
    std::memcpy(padded + 6 - digits, field, static_cast<size_t>(digits));
    // The calendar takes minute 60; a time of day does not (only a leap second).
    if (std::strncmp(padded + 2, "60", 2) >= 0) return GPS_NONE;
    const uint32_t seconds = getime_parseNmeaDateTime(padded, nullptr);
    if (seconds == GETIME_INVALID) return GPS_NONE;
    int32_t ms = static_cast<int32_t>(seconds) * 1000;
    if (field[length] == '.') {
        const char *fraction = field + length + 1;
        const int32_t weights[3] = {100, 10, 1};
        for (int i = 0; i < 3 && isDigit(fraction[i]); ++i) ms += (fraction[i] - '0') * weights[i];
    }
    return ms;
}
