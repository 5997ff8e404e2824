// Locations that cross between the geocoder, the routing engine and the screens: a place with
// text (stored inside destination records, so its layout is fixed) and a position on the road
// network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/general/gebytes.h"

constexpr int RTLOCATION_NAME_SIZE = 72;
constexpr int16_t RTLOCATION_NONE = -1;

// 84 bytes, little-endian on disk.
struct NamedLocation {
    char name[RTLOCATION_NAME_SIZE];
    int32_t x; // -1: no position
    int32_t y;
    // An address's house number, or a heading 0..255 for a vehicle position or a road
    // location; -1 none. A place location keeps a 32-bit scale over this word and the pad.
    int16_t houseNumber;
    int16_t pad;
};
static_assert(sizeof(NamedLocation) == 84);
static_assert(offsetof(NamedLocation, houseNumber) == 80);

// The scale a place location stores over bytes 80-83.
inline void rtlocation_setScale(NamedLocation *location, int32_t scale)
{
    std::memcpy(reinterpret_cast<uint8_t *>(location) + 80, &scale, 4);
}
inline int32_t rtlocation_getScale(const NamedLocation *location)
{
    int32_t scale;
    std::memcpy(&scale, reinterpret_cast<const uint8_t *>(location) + 80, 4);
    return scale;
}
// The heading a location carries at byte 80: 0..255, anything else is none.
inline int rtlocation_heading(const NamedLocation *location)
{
    return location->houseNumber >= 0 && location->houseNumber <= 255 ? location->houseNumber : -1;
}

constexpr int RTLOCATION_RECORD_SIZE = 84;

// The stored form: fields little-endian at fixed offsets, whatever the host's layout (a
// place's scale is the little-endian word over the number and the pad).
inline void rtlocation_write(uint8_t *out, const NamedLocation *location)
{
    std::memcpy(out, location->name, RTLOCATION_NAME_SIZE);
    gebytes_writeU32(out + 72, static_cast<uint32_t>(location->x));
    gebytes_writeU32(out + 76, static_cast<uint32_t>(location->y));
    gebytes_writeU16(out + 80, static_cast<uint16_t>(location->houseNumber));
    gebytes_writeU16(out + 82, static_cast<uint16_t>(location->pad));
}
inline void rtlocation_read(NamedLocation *location, const uint8_t *in)
{
    std::memcpy(location->name, in, RTLOCATION_NAME_SIZE);
    location->x = static_cast<int32_t>(gebytes_readU32(in + 72));
    location->y = static_cast<int32_t>(gebytes_readU32(in + 76));
    location->houseNumber = static_cast<int16_t>(gebytes_readU16(in + 80));
    location->pad = static_cast<int16_t>(gebytes_readU16(in + 82));
}

// Segments an `arrived` place keeps of the way the car came in: a manoeuvre record holds at most
// 15, the segment taken next and the place's own among them.
constexpr int RTLOCATION_BEHIND = 13;

// A position on the road network (memory only).
struct RoadLocation {
    uint32_t segment;       // global address of the segment; 0 = none
    uint32_t fraction;      // along the segment, 0..256 (256 = its second node)
    int32_t houseNumberAt;  // estimated house number at the position, 0 = none
    int32_t x, y;           // the position projected onto the segment
    int32_t number;         // the location's house number, or the heading of travel found
    uint8_t numberSet;      // 1: `number` applies and the direction of travel is fixed
    uint8_t towardEnd;      // 1: travel runs toward the segment's second node
    int32_t side;           // side of the segment's line the point lay on
    int32_t distToDestNode; // metres from the position to the node ahead
    int32_t level;          // network level the segment was found on
    // 1: the car came to the place along `segment` in its `towardEnd` direction (the road of
    // a stop it drove to, or its own matched road), so the place keeps that road even on a
    // road node: it leaves as a car that came in by it.
    uint8_t arrived;
    // With `arrived`, the segments driven before `segment`, the latest first: a turn ban or an
    // only-turn the car began before the place still holds after it.
    uint8_t behindCount;
    uint32_t behind[RTLOCATION_BEHIND];
    // Metres on foot from here to the place asked for, when it lies where no car may go and the
    // place was moved to the nearest point a car may reach (0: the car reaches the place).
    uint32_t onFoot;
};
