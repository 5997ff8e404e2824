// The trip computer: distance, driving time, stopped time and top speed from the GPS
// positions, in two sets: the current trip, and a total the user resets or restores.
#pragma once

#include <cstdint>

// The parser's position callback: after every valid RMC (speed in 1/10000 knot).
void entrip_onPosition(int32_t longitude, int32_t latitude, int32_t timeOfDay, int32_t speed);
void entrip_addSample(uint32_t metres, uint32_t seconds, int32_t speed);
uint32_t entrip_getDistance(); // metres
uint32_t entrip_getDistance2();
uint32_t entrip_getTime(); // seconds
uint32_t entrip_getTime2();
uint32_t entrip_getStoppedTime();
uint32_t entrip_getStoppedTime2();
uint32_t entrip_getAverageSpeed(int movingOnly); // m/s
uint32_t entrip_getAverageSpeed2(int movingOnly);
int32_t entrip_getMaxSpeed(); // m/s
int32_t entrip_getMaxSpeed2();
void entrip_reset();
void entrip_reset2(int flag);
void entrip_restore2(uint32_t distance, uint32_t time, uint32_t stoppedTime, int32_t maxSpeedMps);
