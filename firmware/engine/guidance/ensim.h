// The route simulation's services that start-up, the main loop and the GPS parser call. The
// module itself is not built yet: its stand-in (standins/guidance_standin.cpp) keeps the
// simulated vehicle still at no position.
#pragma once

#include <cstdint>

int ensim_init();
int ensim_start(uint32_t now);
int ensim_advance(int32_t elapsedMs);
int32_t ensim_getX();
int32_t ensim_getY();
uint8_t ensim_getHeading(); // 8-bit, 256 per turn
int32_t ensim_getSpeed();   // m/s
int32_t ensim_getTimeOfDay();
