// nmeadump [-s] [log]: feeds a receiver log (or standard input) byte by byte through the
// parser and prints the published fix after every RMC sentence; -s also prints the
// satellites after every complete GSV set (other systems' PRNs after their talker, those used
// in the fix marked '*'). Ends with the parser's counters.
#include "engine/general/getime.h"
#include "engine/guidance/gpparse.h"

#include <cstdio>
#include <cstring>

namespace {

// Prints what the parser has gathered from a stream of NMEA bytes. main resets the parser, hands
// it one byte at a time and, when gpparse_putChar reports a finished sentence, picks a printer by
// that sentence's kind. Both printers take no arguments and read the parser's state through its
// getters, so they are called before the next byte goes in. Values come as scaled integers, with
// GPS_NONE for unknown, and are split into whole and fraction by division and remainder.
void printFix() {
    const int32_t ms = gpparse_getTimeOfDay();
    char time[32] = "--:--:--.---";
    // Milliseconds of the day are taken apart from the top: 45296789 prints as 12:34:56.789.
    if (ms != GPS_NONE)
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
    char date[GETIME_DATE_TEXT_SIZE] = "--------";
    if (gpparse_getDate() != GPS_NO_DATE) getime_formatDateTime(gpparse_getDate(), nullptr, date);

    // The precisions cut eight characters into 2, 2 and 4, so 12062026 prints as 12.06.2026. The
    // placeholder has eight dashes so that the same cuts work without a date.
    std::printf("%s %.2s.%.2s.%.4s %s", time, date, date + 2, date + 4,
                gpparse_isFixValid() ? "fix   " : "no fix");
    const int32_t lat = gpparse_getLatitude();
    const int32_t lon = gpparse_getLongitude();
    // The sign becomes the letter and is removed before dividing, because the remainder of a
    // negative number is negative: -4812345 prints as S48.12345.
    if (lat != GPS_NONE)
        std::printf("  %c%d.%05d", lat < 0 ? 'S' : 'N', (lat < 0 ? -lat : lat) / 100000,
                    (lat < 0 ? -lat : lat) % 100000);
    else
        std::printf("  %10s", "-");
    if (lon != GPS_NONE)
        std::printf(" %c%d.%05d", lon < 0 ? 'W' : 'E', (lon < 0 ? -lon : lon) / 100000,
                    (lon < 0 ? -lon : lon) % 100000);
    else
        std::printf(" %11s", "-");
    const int32_t speed = gpparse_getSpeedKnots();
    if (speed != GPS_NONE)
        std::printf("  %d.%04d kn (%d.%03d km/h)", speed / 10000, speed % 10000,
                    gpparse_getSpeedKmh(), gpparse_getSpeedKmhFraction());
    const int32_t course = gpparse_getCourse();
    if (course != GPS_NONE) std::printf("  course %d.%04d", course / 10000, course % 10000);
    std::printf("  mode %d, %d used\n", gpparse_getFixMode(), gpparse_getSatellitesUsed());
}

void printSatellites() {
    std::printf("  satellites in view %d, with signal %d:", gpparse_getSatellitesInView(),
                gpparse_getGsvTrailer());
    for (int slot = 0; slot < GPPARSE_SAT_SLOTS; ++slot) {
        // PRN 0 marks an empty slot; occupied slots may follow it, so the loop goes on.
        if (gpparse_getSatPrn(slot) == 0) continue;
        static const char *const kSystems[] = {"", "", "GL", "GA", "GB", "GQ", "GI"};
        const GnssSystem system = gpparse_getSatSystem(slot);
        // The bound keeps the index inside kSystems; a system beyond the table prints as "?".
        std::printf(" %s%d(%d/%d %ddB)%s", system < 7 ? kSystems[system] : "?", gpparse_getSatPrn(slot),
                    gpparse_getSatElevation(slot), gpparse_getSatAzimuth(slot), gpparse_getSatSnr(slot),
                    gpparse_isSatUsed(slot) ? "*" : "");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    bool satellites = false;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-s") == 0)
            satellites = true;
        else if (!path && argv[i][0] != '-')
            path = argv[i];
        else {
            std::fprintf(stderr, "usage: nmeadump [-s] [log]\n");
            return 2;
        }
    }
    FILE *in = path ? std::fopen(path, "rb") : stdin;
    if (!in) {
        std::perror(path);
        return 1;
    }
    gpparse_reset();
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (!gpparse_putChar(static_cast<uint8_t>(c))) continue;
        const NmeaKind kind = gpparse_getLastSentenceKind();
        if (kind == NMEA_KIND_RMC) printFix();
        if (kind == NMEA_KIND_GSV && satellites && gpparse_isSatelliteSetComplete())
            printSatellites();
    }
    if (path) std::fclose(in);
    const GpsParseStats stats = gpparse_getStats();
    std::printf("%u lines, %u accepted, %u bad checksums\n", stats.total, stats.full, stats.bad);
    return 0;
}
