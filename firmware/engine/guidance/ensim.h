// Route simulation: a virtual vehicle driven along the calculated journey for demonstrations.
// While the GPS source is the simulation, the fix getters answer from here; the core's tick
// advances it by the elapsed time.
#pragma once

#include <cstdint>

constexpr int ENSIM_MAX_LEGS = 100;
constexpr int32_t ENSIM_DEFAULT_SPEED = 28; // m/s
constexpr int32_t ENSIM_MAX_SPEED = 111;

int ensim_init();
// Starts again from the journey's start; `now` is start-up's clock, the fixes read osTime.
int ensim_start(uint32_t now);
int ensim_advance(int32_t elapsedMs);
void ensim_reposition();
// Goes on from the start of `leg`: after a reroute that leg starts where the vehicle is, so the
// skipped rest of the leg before it is not driven.
void ensim_startAtLeg(int leg);
// The vehicle at the journey's end (its destination), where a finished drive leaves it.
void ensim_placeAtEnd();
void ensim_setSpeed(int32_t mps);
int32_t ensim_getSpeed(); // m/s
int32_t ensim_getX();
int32_t ensim_getY();
uint8_t ensim_getHeading(); // 8-bit, 256 per turn
int32_t ensim_getAltitude();
uint8_t ensim_getFixMode();
int32_t ensim_getTimeOfDay();
int32_t ensim_getTravelled(); // metres from the journey's start
// The leg the vehicle was last placed on: the leg count once it was driven past the journey's
// end (it has arrived), -1 before a placement.
int ensim_getLeg();
// Metres of a world vector at a latitude (x by the latitude band's factor, y by the equator's).
int32_t ensim_getDistance(int32_t dx, int32_t dy, int32_t latitude);
