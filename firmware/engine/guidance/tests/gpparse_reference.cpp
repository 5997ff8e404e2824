// The NMEA parser as it stood before its bulk entry (see gpparse_reference.h).
#include "gpparse_reference.h"
#include "gpparse_snapshot.h"

#include "apps/filename.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/general/getime.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Collects received bytes into NMEA lines, decodes the accepted ones and answers questions about
// position, time and satellites. gpparse_putChar gathers a line and hands it to
// gpparse_parseSentence, which checks the checksum and picks the parser by talker and sentence
// name. A parser fills its working record in the shared state s and copies it to the published one
// if enough fields counted. The getters choose by s.source between published records, the
// simulator functions declared here and the held values. gpparse_init must run before the first
// byte, because it puts the "no value" markers into the records.
int32_t ensim_getX();
int32_t ensim_getY();
uint8_t ensim_getHeading();
int32_t ensim_getSpeed();
int32_t ensim_getTimeOfDay();

namespace gpref {

namespace {

constexpr int32_t kMaxLatitude = 90;
constexpr int32_t kMaxLongitude = 180;
constexpr int32_t kSimulationAltitude = 10;
// A simulated speed of 10 m/s gives 194380, that is 19.438 knots.
constexpr int32_t kKnotsPerMps = 19438;        // 1/10000 knot per m/s
// A turn of 256 heading units is 3600000, so one unit is 14062.5; the doubled constant keeps the
// half in integers. Heading 64 gives 64 * 28125 / 2 = 900000, or 90 degrees.
constexpr int32_t kCoursePerHeadingX2 = 28125; // 1/10000 degree per 8-bit unit, times 2
// Also bounds the slots parseGsv writes: message 9 starts at slot 32 and ends at 35, so the arrays
// of NmeaGsvRecord need at least 36 entries. Raising this limit needs larger arrays.
constexpr int kGsvMaxMessages = 9;
// Beyond these a value is refused as impossible: a course is less than a turn, and GPS
// receivers report no speed above 1000 knots (1/10000 knot).
constexpr int32_t kMaxCourse = 3599999;
constexpr int32_t kMaxSpeed = 10000000;

// Minimum field lengths.
constexpr int kTimeLength = 6;
// "4807.03" is just long enough; "4807.0" is skipped as if the field were empty.
constexpr int kCoordinateLength = 7;
// "0.0" is read, while "12" is too short and leaves the value unset.
constexpr int kFixed4Length = 3;
constexpr int kDateLength = 6;

// Progress through one group of GSV messages, kept between sentences because a set arrives in
// several of them.
struct SatelliteSet {
    bool seen[kGsvMaxMessages + 1]; // message n came after messages 1..n-1
    bool complete;
    // Counted over the whole set, not per message; parseGsv compares it with the announced message
    // count before publishing.
    uint8_t fieldsTaken;
    uint8_t messagesReceived;
};

// What the getters return for the manual and held sources. The fix counts as valid there only
// while both coordinates differ from GPS_NONE.
struct HeldValues {
    int32_t longitude;
    int32_t latitude;
    int32_t altitude;
    int32_t course;
    int32_t speed;
    int32_t timeOfDay;
    uint8_t fixMode;
};

// A null handle means the file is closed, and the code tests the handles to decide whether to log
// or replay. Close them through closeFile, which keeps this true.
struct ParserFiles {
    OsFile nmeaLog;
    OsFile rawLog;
    OsFile replay;
    // Saved by gpparse_startReplay and put back by gpparse_stopReplay, also when the replay file
    // runs out.
    GpsSource sourceBeforeReplay;
    char replayLine[GPPARSE_MAX_REPLAY_LINE + 1];
};

struct ParserState {
    // gpparse_putChar stores at most GPPARSE_MAX_LINE characters, so the terminator lands at index
    // GPPARSE_MAX_LINE at the latest.
    char line[GPPARSE_MAX_LINE + 2];
    // Eight bits, so GPPARSE_MAX_LINE must not exceed 255.
    uint8_t lineLength;
    NmeaKind lastKind;
    GpsSource source;
    HeldValues held;
    GpsPositionCallback positionCallback;
    GpsParseStats stats;
    // Each record exists twice: a parser may leave the working copy half filled, while the
    // published copy is replaced as a whole by publish. The one exception is the RMC status, which
    // parseRmc can also write directly.
    NmeaRmcRecord rmc, rmcPublished;
    NmeaGgaRecord gga, ggaPublished;
    NmeaGsaRecord gsa, gsaPublished;
    NmeaGsvRecord gsv, gsvPublished;
    SatelliteSet satelliteSet;
    // Set by publish. They tell gpparse_getFixMode and gpparse_getSatellitesUsed whether a GGA or
    // GSA record holds received data or just the cleared values.
    bool ggaSinceInit, gsaSinceInit;
    ParserFiles files;
};

ParserState s;

// The talkers whose sentences are read: GPS alone, and the combined systems of newer
// receivers, which send the same sentences.
const char *const kTalkers[] = {"$GP", "$GN", "$GL", "$GA", "$GB", "$BD", "$GQ", "$GI", "$IN"};
// findSentence stores the current talker here and parseGsa remembers the talker of the GSA before
// it. They lie outside s, so gpparse_reset leaves them; the next GSA still starts afresh because
// the last kind is then NMEA_KIND_OTHER.
char g_talker[2], g_gsaTalker[2];
// The next slot of usedPrn that a joined GSA sentence may fill.
int g_gsaFill;

struct SentenceName {
    const char *name;
    NmeaKind kind;
    void (*parse)(const char *line);
};

void parseGga(const char *line);
void parseGsa(const char *line);
void parseGsv(const char *line);
void parseRmc(const char *line);

// Entries without a parser are still accepted: they count in the statistics, go to the log and set
// the last kind to NMEA_KIND_OTHER, which also ends a run of GSA sentences.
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

// The sum is the XOR of the characters before '*', leaving out '$'. For "$GPGLL*50" the paired G
// and L cancel out and 'P' remains, 0x50, so the line matches. A line without '*' is refused.
bool checksumMatches(const char *line)
{
    unsigned sum = 0;
    const char *p = line;
    for (; *p && *p != '*'; ++p)
        if (*p != '$') sum ^= static_cast<uint8_t>(*p);
    if (*p != '*') return false;
    const int high = hexValue(p[1]);
    // When the line ends right after '*', p[1] is the terminator and p[2] must not be read.
    const int low = p[1] ? hexValue(p[2]) : 0;
    return sum == static_cast<unsigned>(high * 16 + low);
}

const SentenceName *findSentence(const char *line)
{
    for (const char *talker : kTalkers) {
        if (std::strncmp(line, talker, 3) != 0) continue;
        for (const SentenceName &sentence : kSentences)
            if (std::strncmp(line + 3, sentence.name, 3) == 0) {
                // A side effect parseGsa depends on: it needs the talker to decide whether a
                // sentence continues the previous one.
                std::memcpy(g_talker, line + 1, 2);
                return &sentence;
            }
    }
    return nullptr;
}

// Keeps the sequence number, as the other clear functions do, so that it goes on counting from one
// published record to the next.
void clearRmc(NmeaRmcRecord *r)
{
    *r = {r->sequence, GPS_NONE, 0, GPS_NONE, GPS_NONE, GPS_NONE, GPS_NONE, GPS_NO_DATE};
}

void clearGga(NmeaGgaRecord *r) { *r = {r->sequence, GPS_NONE, GPS_NONE, GPS_NONE, '0', 0, GPS_NONE}; }

void clearGsa(NmeaGsaRecord *r) { *r = {r->sequence, 0, 0, 0, {}, {}, GPS_NONE, GPS_NONE, GPS_NONE}; }

void clearGsv(NmeaGsvRecord *r) { *r = {r->sequence, 0, {}, {}, {}, {}, {}, 0}; }

template <typename Record> void publish(Record *working, Record *published)
{
    // Raised before the copy, so the published record carries the new number and the working one
    // keeps it for the next round.
    ++working->sequence;
    *published = *working;
    // The template serves all record types, so the address of the target tells which one it is;
    // the flags stay set until the next init.
    s.ggaSinceInit = s.ggaSinceInit || static_cast<void *>(published) == &s.ggaPublished;
    s.gsaSinceInit = s.gsaSinceInit || static_cast<void *>(published) == &s.gsaPublished;
}

// Calls visit(field number, text, length) for field 1 (after the sentence name) onwards.
template <typename Visit> void forEachField(const char *line, Visit visit)
{
    // One buffer serves all fields, so visit must use or copy the text before it returns. Empty
    // fields are visited too, with length 0, which keeps the numbering right.
    char field[GPPARSE_FIELD_SIZE];
    int number = 1;
    for (const char *p = gpparse_nextField(line); p; p = gpparse_nextField(p), ++number)
        visit(number, field, gpparse_getField(p, field));
}

// A coordinate and its hemisphere letter; taken counts the fields that count.
void takeCoordinate(int32_t *value, const char *field, int length, int32_t maxDegrees, int *taken)
{
    // A missing or short field leaves the value as the clear function set it, GPS_NONE.
    if (length < kCoordinateLength) return;
    *value = gpparse_parseCoordinate(field, maxDegrees);
    if (*value != GPS_NONE) ++*taken;
}

void takeHemisphere(int32_t *value, const char *field, int length, char negative, int *taken)
{
    if (length < 1) return;
    // Relies on the coordinate having been read just before its letter. GPS_NONE is left alone,
    // since its negative would pass for a real coordinate.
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

// Without a limit the default lets through whatever parses. With one, a speed of 1000.0 knots
// (10000000) is kept and 1000.1 becomes GPS_NONE; a course of 360.0 (3600000) is refused too.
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
    // Tested before the sign is applied, because a negated GPS_NONE would no longer be recognised
    // by the callers.
    if (metres == GPS_NONE) return GPS_NONE;
    return negative ? -metres : metres;
}

void parseRmc(const char *line)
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
            // Only 'A' counts as content. A sentence with status 'V' is published if another
            // field, such as the time, could be read.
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
    // With nothing usable the last position and time stay published, but the status is taken over,
    // so gpparse_isFixValid turns false. The status cannot be 'A' in that branch, because 'A'
    // itself counts as a taken field.
    if (taken > 0) publish(r, &s.rmcPublished);
    else s.rmcPublished.status = r->status;
}

void parseGga(const char *line)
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
            // The range check comes before the narrowing cast: 300 would otherwise become 44.
            // Out-of-range or unreadable numbers give 0.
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
    // The whole record is replaced, so a published GGA with an empty altitude field makes the
    // receiver's altitude GPS_NONE instead of keeping the older one.
    if (taken > 0) publish(r, &s.ggaPublished);
}

// Receivers of several systems send one GSA sentence per system in a row. Sentences that belong
// together are merged into one record, which is published again after each of them.
void parseGsa(const char *line)
{
    NmeaGsaRecord *r = &s.gsa;
    const bool combined = std::memcmp(g_talker, "GN", 2) == 0 || std::memcmp(g_talker, "IN", 2) == 0;
    // A GSA directly after another joins it if the talker is GN or IN, or differs from the last
    // one. GP after GP starts a new record, GL after GP joins. s.lastKind still names the previous
    // sentence here, because gpparse_parseSentence updates it after the parser returns.
    const bool joins = s.lastKind == NMEA_KIND_GSA && (combined || std::memcmp(g_talker, g_gsaTalker, 2) != 0);
    std::memcpy(g_gsaTalker, g_talker, 2);
    if (!joins) {
        clearGsa(r);
        g_gsaFill = 0;
    }
    int taken = 0;
    forEachField(line, [&](int number, const char *field, int length) {
        if (number == 1) {
            if (length < 1) return;
            if (!joins) r->selectionMode = field[0];
            ++taken;
        } else if (number == 2) {
            if (length < 1 || field[0] < '1' || field[0] > '3') return;
            // The best fix type of the joined sentences wins: 1 from one system and 3 from the
            // next give 3.
            r->fixType = std::max(r->fixType, static_cast<uint8_t>(field[0] - '0'));
            if (field[0] >= '2') ++taken;
        } else if (number <= 2 + GPPARSE_GSA_PRN_FIELDS) {
            const int32_t prn = length >= 1 ? gpparse_parseInt(field) : GPS_NONE;
            if (prn < 0 || prn > 255) return;
            // The first sentence keeps the field positions, so an empty field leaves a gap; joined
            // ones append without gaps. With numbers in fields 3, 4 and 6 the fill mark becomes 4,
            // and the first number of a joined sentence goes to slot 4.
            const int slot = joins ? g_gsaFill : number - 3;
            if (slot < GPPARSE_SAT_SLOTS) r->usedPrn[slot] = static_cast<uint8_t>(prn);
            if (slot < GPPARSE_SAT_SLOTS && slot + 1 > g_gsaFill) g_gsaFill = slot + 1;
            // Satellites beyond the last slot are not stored but still counted, up to what eight
            // bits hold.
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
    if (taken > 0) publish(r, &s.gsaPublished);
}

// Updates the set flags for message `number` of `count`; true when it completed the set.
bool advanceSatelliteSet(SatelliteSet *set, int32_t number, int32_t count)
{
    set->complete = false;
    // A message counts only if its predecessor was seen. If message 2 of 3 is lost, message 3 is
    // refused and the set stays incomplete.
    if (number < 1 || number > kGsvMaxMessages || (number > 1 && !set->seen[number - 1])) return false;
    set->seen[number] = true;
    // A message seen again makes the later ones stale, so they must arrive anew before the set can
    // complete.
    for (int later = number + 1; later <= kGsvMaxMessages; ++later) set->seen[later] = false;
    set->complete = number == count;
    return set->complete;
}

// A satellite value of at most `limit`, counted when it parses.
template <typename T> bool takeSatValue(T *value, const char *field, int length, int32_t limit, uint8_t *taken)
{
    const int32_t parsed = length >= 1 ? gpparse_parseInt(field) : GPS_NONE;
    // The value keeps its old content when the field is empty, unreadable or above the limit: an
    // elevation of 90 is stored, 91 is not.
    if (parsed < 0 || parsed > limit) return false;
    *value = static_cast<T>(parsed);
    ++*taken;
    return true;
}

void parseGsv(const char *line)
{
    NmeaGsvRecord *r = &s.gsv;
    SatelliteSet *set = &s.satelliteSet;
    int32_t count = GPS_NONE;
    int32_t number = GPS_NONE;
    // A first pass for the message count and number alone, since the slots of the satellites
    // depend on them.
    forEachField(line, [&](int field, const char *text, int length) {
        if (field == 1 && length > 0) count = gpparse_parseInt(text);
        if (field == 2 && length > 0) number = gpparse_parseInt(text);
    });
    // gpparse_getSatellitesWithSignal reads this working record, so its count drops to 0 as soon
    // as a new set begins, even if the message is then left out by the range check below.
    if (number == 1) r->satellitesWithSignal = 0;
    advanceSatelliteSet(set, number, count);

    // A message beyond its set's count belongs to no set.
    if (count < 1 || count > kGsvMaxMessages || number < 1 || number > count) return;
    if (number == 1) {
        clearGsv(r);
        set->fieldsTaken = 0;
        set->messagesReceived = 0;
    }
    ++set->messagesReceived;

    const int firstSlot = (number - 1) * 4;
    // Each satellite takes four fields: PRN, elevation, azimuth and signal. In message 2,
    // firstSlot is 4, and field 10 gives slot 4 + 6 / 4 = 5 and remainder 2, the azimuth. Fields
    // after 19 are ignored.
    forEachField(line, [&](int field, const char *text, int length) {
        if (field == 3) {
            takeSatValue(&r->satellitesInView, text, length, 255, &set->fieldsTaken);
            return;
        }
        if (field < 4 || field > 19) return;
        const int slot = firstSlot + (field - 4) / 4;
        switch ((field - 4) % 4) {
        case 0: takeSatValue(&r->prn[slot], text, length, 255, &set->fieldsTaken); break;
        case 1: takeSatValue(&r->elevation[slot], text, length, 90, &set->fieldsTaken); break;
        case 2: takeSatValue(&r->azimuth[slot], text, length, 359, &set->fieldsTaken); break;
        default:
            // An empty signal field must read as 0 and not keep an earlier value of the slot.
            r->snr[slot] = 0;
            if (takeSatValue(&r->snr[slot], text, length, 99, &set->fieldsTaken) && r->snr[slot] > 0)
                ++r->satellitesWithSignal;
            break;
        }
    });
    // Publishing does not wait for the last message: once the set has at least as many values as
    // announced messages, each further message publishes the satellites gathered so far.
    if (set->fieldsTaken >= count) publish(r, &s.gsvPublished);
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
        // gpparse_stopReplay closes the file and restores the source, yet the loop is left
        // normally, so the caller still decodes the last line. If nothing was read, the empty line
        // fails the checksum and counts as bad.
        if (os_fread(&c, 1, s.files.replay) != 1) {
            gpparse_stopReplay();
            break;
        }
        if (c == '\n') break;
        // Tested after the line end, so a line of exactly GPPARSE_MAX_REPLAY_LINE characters is
        // still accepted.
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
    // Replay lines can still carry their CR, because readReplayLine removes just the LF; stripping
    // it here avoids a doubled one.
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

} // namespace

int gpparse_init()
{
    s.stats = {};
    clearGga(&s.gga);
    clearRmc(&s.rmc);
    clearGsa(&s.gsa);
    clearGsv(&s.gsv);
    // Publishes the cleared records directly instead of through publish, which would raise the
    // sequence numbers and set the flags for received data.
    s.ggaPublished = s.gga;
    s.rmcPublished = s.rmc;
    s.gsaPublished = s.gsa;
    s.gsvPublished = s.gsv;
    s.lastKind = NMEA_KIND_OTHER;
    s.ggaSinceInit = s.gsaSinceInit = false;
    closeFile(&s.files.replay);
    closeFile(&s.files.nmeaLog); // the raw log goes on until new logs are opened
    s.source = GPS_SOURCE_RECEIVER;
    // Must follow the choice of the receiver as source: a provided replay file starts at once, and
    // gpparse_startReplay saves the current source as the one to return to.
    openProvidedFiles();
    resetHeldValues();
    return 1;
}

void gpparse_reset()
{
    // The handles must be closed before s is zeroed, or they would be lost while still open.
    // Unlike gpparse_init, this also drops the position callback, the raw log, the sequence
    // numbers and a partly received line.
    closeFile(&s.files.nmeaLog);
    closeFile(&s.files.rawLog);
    closeFile(&s.files.replay);
    s = {};
    gpparse_init();
}

int gpparse_putChar(uint8_t byte)
{
    // The raw log gets each byte before any filtering, including line ends and bytes of lines that
    // are later rejected.
    if (s.files.rawLog) os_fwrite(&byte, 1, s.files.rawLog);
    if (byte >= 0x20 && byte <= 0x7E) {
        // A '$' starts over even in the middle of a line, so a sentence cut short does not spoil
        // the next one.
        if (byte == '$') {
            s.line[0] = '$';
            s.lineLength = 1;
        } else if (s.lineLength >= GPPARSE_MAX_LINE) {
            s.lineLength = 0; // overlong: dropped, the rest is rejected as a line without '$'
        } else {
            s.line[s.lineLength++] = static_cast<char>(byte);
        }
        return 0;
    }
    // Any byte outside the printable range ends a line. After CR LF the CR has already delivered
    // the sentence, and the LF finds an empty buffer.
    if (s.lineLength == 0) return 0;
    s.line[s.lineLength] = '\0';
    s.lineLength = 0;
    return gpparse_parseSentence(s.line);
}

int gpparse_parseSentence(const char *line)
{
    ++s.stats.total;
    // During a replay a received sentence serves only as the clock: its text is ignored and the
    // next line of the file is decoded in its place, even if the received one is damaged.
    if (s.source == GPS_SOURCE_REPLAY && s.files.replay) {
        if (!readReplayLine()) return 0;
        line = s.files.replayLine;
    }
    if (!checksumMatches(line)) {
        ++s.stats.bad;
        return 0;
    }
    const SentenceName *sentence = findSentence(line);
    if (!sentence) return 0;
    if (sentence->parse) sentence->parse(line);
    // Must stay after the parser call, because parseGsa looks at the kind of the sentence before.
    s.lastKind = sentence->kind;
    if (sentence->kind == NMEA_KIND_RMC && s.positionCallback && gpparse_isFixValid())
        s.positionCallback(s.rmcPublished.longitude, s.rmcPublished.latitude, s.rmcPublished.timeOfDay,
                           s.rmcPublished.speed);
    if (s.files.nmeaLog) writeNmeaLog(line);
    ++s.stats.full;
    return 1;
}

bool gpparse_openLog(const char *path)
{
    gpparse_closeLog();
    char rawPath[512];
    // Leaves room for ".raw" and the terminator: up to 507 characters fit. A longer path gets no
    // raw log, and the result reports on the sentence log alone.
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

// The fix mode and satellites used of a receiver without GSA, as the parser derives them.

uint8_t gpparse_getFixMode()
{
    if (isReceiverSource(s.source)) {
        if (s.gsaPublished.fixType != 0) return s.gsaPublished.fixType;
        // GGA gives no fix type, so it is derived: quality '0' means mode 1, four or more
        // satellites mode 3, fewer mode 2.
        if (s.ggaSinceInit) return s.ggaPublished.fixQuality == '0' ? 1 : s.ggaPublished.satellitesUsed >= 4 ? 3 : 2;
        // The last resort is the RMC status: 'A' gives 2, another letter 1, and 0 means that no
        // status has been received.
        return s.rmcPublished.status == 'A' ? 2 : s.rmcPublished.status != 0 ? 1 : 0;
    }
    if (s.source == GPS_SOURCE_SIMULATION) return 3;
    return isHeldSource(s.source) ? s.held.fixMode : GPS_NO_FIX_MODE;
}

bool gpparse_isFixValid()
{
    // 'A' implies a usable position, because parseRmc turns the status to 'V' when a coordinate is
    // missing.
    if (isReceiverSource(s.source)) return s.rmcPublished.status == 'A';
    if (s.source == GPS_SOURCE_SIMULATION) return true;
    return isHeldSource(s.source) && s.held.longitude != GPS_NONE && s.held.latitude != GPS_NONE;
}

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
// Reads the working record, so it follows a set while it comes in; gpparse_getGsvTrailer gives the
// count as last published.
uint8_t gpparse_getSatellitesWithSignal() { return s.gsv.satellitesWithSignal; }
uint8_t gpparse_getSatellitesUsed() { return s.gsaSinceInit ? s.gsaPublished.satellitesUsed : s.ggaPublished.satellitesUsed; }
uint8_t gpparse_getUsedPrn(int slot) { return validSlot(slot) ? s.gsaPublished.usedPrn[slot] : 0; }
bool gpparse_isSatelliteSetComplete() { return s.satelliteSet.complete; }

// Returns the text after the next comma, or null at '*' or the end of the line, so commas after
// the checksum mark do not count. Before ",*" the result points at the '*', which gpparse_getField
// reads as an empty field.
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
    // Longer text is cut to the buffer, and the returned length is that of the cut text.
    if (length > GPPARSE_FIELD_SIZE - 1) length = GPPARSE_FIELD_SIZE - 1;
    std::memcpy(field, p, static_cast<size_t>(length));
    field[length] = '\0';
    return length;
}

// The number parsers did not change: the module's own serve both.

void gpparse_flat(int64_t *out) { GPPARSE_FLAT(gpref::, out); }
// Applies the same macro to the global functions, so the state of both parsers is laid out by one
// definition.
void unitParserFlat(int64_t *out) { GPPARSE_FLAT(::, out); }

} // namespace gpref
