// The NMEA parser as it stood before its bulk entry: the reference the tests hold
// gpparse_putBytes and gpparse_putChar to, in its own namespace with its own state. It has
// since learnt the parser's talkers, its GSA sentences of several systems joined, its fix
// mode of receivers without GSA and its satellite pool, which takes sets of up to nine messages
// (the logs here have one GSV talker each).
//
// Compiled once, optimised, in a library of its own (gpparse_reference.cpp): the tests compare
// it with the parser after every byte they feed, which at the tests' own level of the sanitizer
// build was most of their time.
#pragma once

#include "engine/guidance/gpparse.h"

#include <cstdint>

namespace gpref {

int gpparse_init();
void gpparse_reset();
int gpparse_putChar(uint8_t byte);
int gpparse_parseSentence(const char *line);
NmeaKind gpparse_getLastSentenceKind();
void gpparse_setSource(GpsSource source);
GpsSource gpparse_getSource();
void gpparse_setPositionCallback(GpsPositionCallback callback);
GpsParseStats gpparse_getStats();
void gpparse_clearStats();
bool gpparse_openLog(const char *path);
void gpparse_closeLog();
bool gpparse_isLogging();
bool gpparse_openReplayFile(const char *path);
int gpparse_startReplay();
int gpparse_stopReplay();
void gpparse_closeReplay();
bool gpparse_isReplaying();
int32_t gpparse_getLongitude();
int32_t gpparse_getLatitude();
int32_t gpparse_getAltitude();
int32_t gpparse_getCourse();
int32_t gpparse_getSpeedKnots();
int32_t gpparse_getTimeOfDay();
uint8_t gpparse_getFixMode();
bool gpparse_isFixValid();
uint32_t gpparse_getDate();
uint8_t gpparse_getSatellitesInView();
uint8_t gpparse_getSatPrn(int slot);
uint8_t gpparse_getSatElevation(int slot);
uint16_t gpparse_getSatAzimuth(int slot);
uint8_t gpparse_getSatSnr(int slot);
uint8_t gpparse_getGsvTrailer();
uint8_t gpparse_getSatellitesWithSignal();
uint8_t gpparse_getSatellitesUsed();
uint8_t gpparse_getUsedPrn(int slot);
bool gpparse_isSatelliteSetComplete();
const char *gpparse_nextField(const char *position);
int gpparse_getField(const char *position, char field[GPPARSE_FIELD_SIZE]);

// Everything the reference and the parser under test publish, each filled as GPPARSE_FLAT
// (gpparse_snapshot.h) fills it: GPPARSE_FLAT_SIZE values.
void gpparse_flat(int64_t *out);
void unitParserFlat(int64_t *out);

} // namespace gpref
