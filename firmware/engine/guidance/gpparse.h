// The NMEA parser and the GPS fix: receiver bytes become sentence records, and every other
// module reads the vehicle's fix through the getters, which answer from the current source.
//
// Units of the fix: coordinates 1/100000 degree (east and north positive), time of day ms
// since midnight UTC, course 1/10000 degree, speed 1/10000 knot, DOP x 10000, date seconds
// since 2000-01-01 (getime, unsigned).
#pragma once

#include <cstdint>

constexpr int32_t GPS_NONE = -1;                 // no coordinate, time, speed or DOP
constexpr int32_t GPS_NO_COURSE = 3600001;       // course getter
constexpr int32_t GPS_NO_TIME_OF_DAY = 86400001; // held time of day
constexpr uint8_t GPS_NO_FIX_MODE = 255;         // fix mode of an invalid source
constexpr uint32_t GPS_NO_DATE = 0xFFFFFFFFu;    // GETIME_INVALID

// Where the fix getters answer from. 2 to 4 are values held by this module; 3 also means
// a track replay is running.
using GpsSource = int8_t;
constexpr GpsSource GPS_SOURCE_RECEIVER = 0;
constexpr GpsSource GPS_SOURCE_SIMULATION = 1;
constexpr GpsSource GPS_SOURCE_MANUAL = 2;
constexpr GpsSource GPS_SOURCE_REPLAY = 3;
constexpr GpsSource GPS_SOURCE_HELD = 4;

// The satellite systems, numbered as receivers number them in their sentences. A PRN names a
// satellite only together with its system: Galileo's 1 is not GPS's 1.
using GnssSystem = uint8_t;
constexpr GnssSystem GNSS_GPS = 1; // with SBAS
constexpr GnssSystem GNSS_GLONASS = 2;
constexpr GnssSystem GNSS_GALILEO = 3;
constexpr GnssSystem GNSS_BEIDOU = 4;
constexpr GnssSystem GNSS_QZSS = 5;
constexpr GnssSystem GNSS_NAVIC = 6;

// Kind of the last accepted sentence.
using NmeaKind = int8_t;
constexpr NmeaKind NMEA_KIND_GGA = 0;
constexpr NmeaKind NMEA_KIND_GSA = 2;
constexpr NmeaKind NMEA_KIND_GSV = 3;
constexpr NmeaKind NMEA_KIND_RMC = 4;
constexpr NmeaKind NMEA_KIND_OTHER = -1; // GLL, VTG, MSS, or none since start

constexpr int GPPARSE_MAX_LINE = 254;  // characters of one line, from its '$'
constexpr int GPPARSE_FIELD_SIZE = 12; // a field is read as at most 11 characters
// The satellites of every system in view in one second, and those the fix uses. Where most
// satellites are above the horizon, six systems and SBAS put about 80 there; a sky beyond the
// pool keeps its strongest.
constexpr int GPPARSE_SAT_SLOTS = 96;
constexpr int GPPARSE_GSA_PRN_FIELDS = 12; // PRN fields of one GSA sentence

// Every record starts with the number of times one of its kind was published.
struct NmeaRmcRecord {
    uint32_t sequence;
    int32_t timeOfDay;
    char status; // 'A' for a fix, 0 when absent
    int32_t latitude;
    int32_t longitude;
    int32_t speed;
    int32_t course; // GPS_NONE when absent
    uint32_t date;  // GPS_NO_DATE when absent
};

struct NmeaGgaRecord {
    uint32_t sequence;
    int32_t timeOfDay;
    int32_t latitude;
    int32_t longitude;
    char fixQuality; // '0' when absent
    uint8_t satellitesUsed;
    int32_t altitude; // whole metres above mean sea level, GPS_NONE when absent
};

struct NmeaGsaRecord {
    uint32_t sequence;
    char selectionMode; // 'M' or 'A' as received
    uint8_t fixType;    // 1 none, 2 2D, 3 3D, 0 absent
    uint8_t satellitesUsed;
    uint8_t usedPrn[GPPARSE_SAT_SLOTS]; // in field order, 0 for an empty field
    uint8_t usedSystem[GPPARSE_SAT_SLOTS]; // GnssSystem of each used PRN
    int32_t pdop;
    int32_t hdop;
    int32_t vdop;
};

// Slot k holds block k % 4 of message k / 4 + 1 of the second's first set; the satellites of
// its later sets follow.
struct NmeaGsvRecord {
    uint32_t sequence;
    uint8_t satellitesInView;
    uint8_t prn[GPPARSE_SAT_SLOTS];
    uint8_t elevation[GPPARSE_SAT_SLOTS]; // degrees
    uint16_t azimuth[GPPARSE_SAT_SLOTS];  // degrees
    uint8_t snr[GPPARSE_SAT_SLOTS];       // dB, 0 without signal
    uint8_t system[GPPARSE_SAT_SLOTS];    // GnssSystem
    uint8_t satellitesWithSignal;
};

struct GpsParseStats {
    uint32_t overflows; // replay lines too long
    uint32_t bad;       // checksum failures
    uint32_t full;      // accepted sentences
    uint32_t total;     // lines handed to sentence handling
};

constexpr int GPPARSE_MAX_REPLAY_LINE = 80; // characters before the LF

// Called after each accepted RMC while the fix is valid (speed in 1/10000 knot).
using GpsPositionCallback = void (*)(int32_t longitude, int32_t latitude, int32_t timeOfDay, int32_t speed);

// Parser operations. gpparse_init restarts the parser (records, statistics, source,
// held values) but keeps a line being received; gpparse_reset also forgets the line,
// the GSV set, the sequence counts and the callback (start of a test).
int gpparse_init();
void gpparse_reset();
int gpparse_putChar(uint8_t byte); // 1 when the byte ended an accepted sentence
// The bytes as gpparse_putChar would take them one by one, stopping after the first byte
// that ends an accepted sentence so that the caller sees each (gpparse_getLastSentenceKind).
// Returns the number of bytes taken; *accepted is 1 when the last of them ended one.
int gpparse_putBytes(const uint8_t *bytes, int count, int *accepted);
int gpparse_parseSentence(const char *line); // 1 accepted, 0 not
NmeaKind gpparse_getLastSentenceKind();
void gpparse_setSource(GpsSource source);
GpsSource gpparse_getSource();
void gpparse_setPositionCallback(GpsPositionCallback callback);
GpsParseStats gpparse_getStats();
void gpparse_clearStats();

// Recording and replay. The NMEA log gets each accepted sentence with CR LF; the raw log
// (the NMEA log's path + ".raw") every byte handed to gpparse_putChar or gpparse_putBytes. While replaying
// (source 3) each line handed to sentence handling is replaced by the next line of the
// replay file, and the replayed fixes are what the fix getters report.
bool gpparse_openLog(const char *path); // true when the NMEA log is open
void gpparse_closeLog();
bool gpparse_isLogging();
bool gpparse_openReplayFile(const char *path);
int gpparse_startReplay(); // 1 when a replay file is open
int gpparse_stopReplay();  // closes the file and restores the source before the replay
void gpparse_closeReplay();
bool gpparse_isReplaying();
// Paces a replay when no receiver line came for a second: one receiver second of the file
// (up to its next GSA, at most 32 lines) per second of clock. 1 when a fix or a GSA was fed.
int gpparse_paceReplay(uint32_t now);

// The statistics overlay: "[%d ov,%d bad,%d full,%d tot]" over a light box, drawn on the
// current context at the overlay position (x right, y up from the top row; at start 2, -180)
// in the overlay font (the current one until the display installs its own).
struct GraphContext;
struct GraphFont;
void gpparse_setStatsShown(int shown);
int gpparse_isStatsShown();
void gpparse_setStatsPosition(int32_t x, int32_t y, int32_t *oldX, int32_t *oldY);
void gpparse_setStatsFont(GraphFont *font);
void gpparse_formatStats(char *out, int size);
void gpparse_drawStats(GraphContext *unused);

// The fix of the current source.
int32_t gpparse_getLongitude();
int32_t gpparse_getLatitude();
int32_t gpparse_getAltitude();
int32_t gpparse_getCourse();
// The receiver's course at its latest fix of 5 m/s or more, GPS_NO_COURSE before one: a standing
// receiver's own course is noise.
int32_t gpparse_getDrivenCourse();
int32_t gpparse_getSpeedKnots();
int32_t gpparse_getTimeOfDay();
uint8_t gpparse_getFixMode();
bool gpparse_isFixValid();
int32_t gpparse_getSpeedKmh();
int32_t gpparse_getSpeedKmhFraction(); // 1/1000 km/h
int32_t gpparse_getSpeedMph();
int32_t gpparse_getSpeedMphFraction(); // 1/1000 mph
int32_t gpparse_getSpeedMps();
int32_t gpparse_getSpeedMmps();
int32_t gpparse_getSpeedFps();

// The published records, whatever the source. Slots outside 0..GPPARSE_SAT_SLOTS-1 give 0. The satellites
// in view are those of every system whose GSV sets came in the receiver's last second, each
// once; the fix mode and the satellites used come from GSA, else from GGA, else from RMC.
uint32_t gpparse_getDate();
uint8_t gpparse_getSatellitesInView();
uint8_t gpparse_getSatPrn(int slot);
uint8_t gpparse_getSatElevation(int slot);
uint16_t gpparse_getSatAzimuth(int slot);
uint8_t gpparse_getSatSnr(int slot);
GnssSystem gpparse_getSatSystem(int slot);
bool gpparse_isSatUsed(int slot); // the slot's satellite is among those GSA names as used
uint8_t gpparse_getGsvTrailer();           // satellites with signal, published
uint8_t gpparse_getSatellitesWithSignal(); // of the set being received
uint8_t gpparse_getSatellitesUsed();
// Satellites the receiver tracks: those heard with signal, and those used that no GSV has
// reported with signal yet; at least the used count (a receiver without GSV or GSA PRNs).
uint8_t gpparse_getSatellitesTracked();
uint8_t gpparse_getUsedPrn(int slot);
bool gpparse_isSatelliteSetComplete();

// Held values (sources 2 to 4).
void gpparse_setLongitude(int32_t longitude);
void gpparse_setLatitude(int32_t latitude);
void gpparse_setAltitude(int32_t altitude);
void gpparse_setCourse(uint8_t heading); // 8-bit heading, 256 per turn
void gpparse_setSpeedKnots(int32_t speed);
void gpparse_setTimeOfDay(int32_t timeOfDay);
void gpparse_setFixMode(uint8_t fixMode);
void gpparse_setRmcValid();

// Field walking and number parsing, shared with the tools. A field is the text after a
// ',' up to the next ',' or '*'; the numbers take digits only and give GPS_NONE for
// anything else.
const char *gpparse_nextField(const char *position); // null at '*' or the end
int gpparse_getField(const char *position, char field[GPPARSE_FIELD_SIZE]);
int32_t gpparse_parseInt(const char *field);
int32_t gpparse_parseFixed4(const char *field);
int32_t gpparse_parseCoordinate(const char *field, int32_t maxDegrees);
int32_t gpparse_parseTime(const char *field);
