// The car's place and way of travel kept in the LastPosition preference across a power-off: the
// position string prefs_getPosition reads, then " DDD" (degrees) when the way was known.
#pragma once

#include <cstdint>

struct LastPosition {
    int32_t x, y; // world point
    int heading;  // degrees 0-359, -1 unknown
};

// 1 for a position string with or without a heading; 0 (nothing known) for the default, an
// empty, garbled or truncated text.
int lastpos_parse(const char *text, LastPosition *out);
// 1 when the text fits `size` (the preference takes 29 characters).
int lastpos_format(char *out, int size, const LastPosition &p);
// At a power-off: the car's place, and its way when known, into the preference (not saved);
// 1 when that changed it.
int lastpos_keep();
// While the unit runs, at each position update: a car come to a stand has its place and way
// written to config.ini at once (only that key), so a power cut with no power-off keeps them.
void lastpos_watch();
// The same for a car standing as `standing` tells (nullptr: driving, or nothing known) at unit
// time `now` (ms): written when what is stored no longer holds for it, at most every
// LASTPOS_GAP_MS; 1 when written.
int lastpos_watchStand(const LastPosition *standing, uint32_t now);
// Whether the stored place and way still hold for a car standing at `now`: within
// LASTPOS_SAME_METRES and, when its way is known, the same way within LASTPOS_SAME_DEGREES (a car
// that has not driven since keeps the stored way).
int lastpos_holds(const LastPosition &stored, const LastPosition &now);

// Nothing written yet in this run.
void lastpos_reset();

constexpr int32_t LASTPOS_STAND_MMPS = 1000; // slower is a stand (a standing receiver's speed)
constexpr int32_t LASTPOS_SAME_METRES = 10;  // the start takes a stand back within 15 m
constexpr int LASTPOS_SAME_DEGREES = 10;
constexpr uint32_t LASTPOS_GAP_MS = 20000; // between writes: stop-and-go traffic wears no storage
// At the start: a stored way of travel handed to map matching.
void lastpos_resume();
