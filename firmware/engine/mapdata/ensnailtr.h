// The snail trail: a ring of the last position samples behind the vehicle, read oldest first.
// The firmware records none; tests and tools add samples.
#pragma once

#include "engine/mapdata/worldpoint.h"

#include <cstdint>

struct SnailTrailSample {
    uint8_t gpsValid;            // longitude and latitude are valid
    uint8_t lockValid;           // the map-lock fields are valid
    int32_t longitude, latitude; // 1e-5 degree
    uint16_t course;
    uint16_t speed; // metres per second
    WorldPoint lockPosition;
    uint32_t segment;
    uint32_t shapeIndex;
    int8_t source; // the GPS source
};

int ensnailtr_init();
// Hands the module its ring and empties the trail. A NULL ring or a capacity that is not a
// power of two is refused (logged): the trail then has no ring.
int ensnailtr_setBuffer(SnailTrailSample *buffer, uint32_t capacity);
// Stores a sample over the oldest once the ring is full; 0 without a ring.
int ensnailtr_addSample(const SnailTrailSample *sample);
const SnailTrailSample *ensnailtr_getFirstSample();
const SnailTrailSample *ensnailtr_getNextSample();
void ensnailtr_reset();
