// The wizard's saved chain (a:\destdata.dat, 1598 bytes): the chosen country, region, postal
// code, place, road, house number or crossing by name, searched again when the wizard opens so
// that the rebuilt results belong to the maps loaded now.
#pragma once

#include <cstdint>

struct GeoResult;
struct GeoSearchContext;
struct PoiResult;

constexpr int DESTSAVE_SIZE = 1598;
constexpr const char *DESTSAVE_PATH = "a:\\destdata.dat";

// Field offsets of the record.
enum DestSaveField {
    DESTSAVE_VERSION = 0,
    DESTSAVE_PLACE_LINES = 10, // 5 x 72
    DESTSAVE_REGION = 370,
    DESTSAVE_COUNTRY = 442,
    DESTSAVE_POSTAL_CODE = 514,
    DESTSAVE_HAS_COUNTRY = 586,
    DESTSAVE_HAS_REGION = 587,
    DESTSAVE_HAS_PLACE = 588,
    DESTSAVE_PLACE_LEVEL = 589,
    DESTSAVE_ROAD = 590,
    DESTSAVE_ROAD_LINES = 662, // 5 x 72
    DESTSAVE_HOUSE_NUMBER = 1022,
    DESTSAVE_CROSS_STREET = 1094,
    DESTSAVE_POI = 1166,
    DESTSAVE_POI_LINES = 1238, // 5 x 72
};

// Clears the record and writes the running software's version text.
void destWizard_initSaveRecord(uint8_t *record);
// Writes one level of a chain (kinds 0 country to 6 crossing) into the record, called from the
// bottom up so that a deeper level may fill what a shallower one left empty; the context gives a
// region its country.
void destWizard_saveLevel(uint8_t *record, int kind, const GeoResult *result, const GeoSearchContext *context);
// Writes a POI, the chain's last level: its name and place lines from its address.
void destWizard_savePoi(uint8_t *record, const PoiResult *poi);
// Writes the record unless the file already holds it; 1 written or unchanged, 0 failed (logged).
int destWizard_writeSaveFile(const uint8_t *record, const char *path);
// Reads a whole record; 0 when the file is missing or short.
int destWizard_loadSaveFile(const char *path, uint8_t *record);
// Searches every saved level again in the loaded maps; the chain rebuilt (at most maxLength),
// stopping at the first level that is not found exactly once. A POI level (kind 7) leaves its
// item in *poi (its chain entry is cleared); without POI arrays no POI is replayed.
int destWizard_replaySaveFile(const uint8_t *record, GeoResult *chain, int *kinds, int maxLength, GeoResult *temp,
                              int tempSize, PoiResult *tempPois = nullptr, int tempPoiSize = 0,
                              PoiResult *poi = nullptr);
