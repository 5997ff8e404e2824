// Address formatting by country: the parts of an address gathered into one record and
// assembled by the rows of the country's format (from the maps, else built in), and the
// country profile that tells the geocoder which place level serves which purpose.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

struct GeoResult;
struct PoiDetails;
struct PoiResult;
struct RoadInfo;

struct AddressFields {
    char houseNumber[72];
    char road[72];
    char road2[72];
    char road3[72];
    char poiName[72];
    char poiName2[72];
    char typeName[72];
    char extraName[72];
    char levels[7][72];
    char settlement[72];
    char postalCode[72];
    MapHandle roadMap;
    MapHandle poiMap;
};

// 16 bytes, the same in the built-in table and in the maps.
struct AddressFormatRow {
    uint32_t id;
    uint8_t element;
    uint8_t firstLevel;
    uint8_t lastLevel;
    uint8_t lineBreak;
    char prefix[4];
    char suffix[4];
};
static_assert(sizeof(AddressFormatRow) == 16);

constexpr int ENFRMGEO_SLOTS = 16;
// Slots of the profile the geocoder reads.
constexpr int ENFRMGEO_SLOT_POSTAL = 7;
constexpr int ENFRMGEO_SLOT_ROAD = 8;
constexpr int ENFRMGEO_SLOT_NUMBERED_ROAD = 9;

// Each returns the text's length; 0 when refused, without a format, or empty.
int enfrmgeo_formatAddress(char *out, int size, const AddressFields *parts);
int enfrmgeo_formatResult(char *out, int size, const GeoResult *result);
int enfrmgeo_formatRoadInfo(char *out, int size, const RoadInfo *info);
int enfrmgeo_formatPoiResult(char *out, int size, const PoiResult *result);
int enfrmgeo_formatPoiDetails(char *out, int size, const PoiDetails *details);
void enfrmgeo_appendElement(char *out, int size, const char *text, const AddressFormatRow *row);

const uint8_t *enfrmgeo_selectCountryProfile(const char *countryName, int useRoadMaps);
int enfrmgeo_getLevelSlot(int n);
