// Which POI types the map shows and the searches offer: one setting per type of the loaded
// maps (the always-shown category excepted), sorted by display name, with the hidden ones
// kept by name in a:\poitypes.dat.
#pragma once

#include <cstdint>

constexpr int POITYPES_MAX = 1024;
constexpr int POITYPES_NAME = 72;
constexpr uint8_t POITYPES_ALWAYS_SHOWN = 18; // category listed in no setting
#define POITYPES_PATH "a:\\poitypes.dat"

struct PoiTypeSetting {
    char storedName[POITYPES_NAME];  // the maps' default language, decoded
    char displayName[POITYPES_NAME]; // the current language
    int32_t index;                   // in the map display's type list
    uint8_t shown;
};

// Builds the list unless it exists and force is 0, applies poitypes.dat and hands the shown
// flags to the map display; the number of listed types.
int poientry_loadPoiTypes(int force);
// With a list: hides every type named in poitypes.dat, shows the rest. 0 without list or file.
int poientry_readHiddenTypes();
// poitypes.dat of the hidden types' stored names; 0 when it cannot be written.
int poientry_writeHiddenTypes();
void poientry_applyTypeVisibility();
// 1 when a type of that display name (any case) exists; every such type now has the flag.
int poientry_setTypeCheckedByName(const char *displayName, int shown);
// The always-shown category needs a name only; others the flag of the last type so named.
int poientry_isTypeShown(const char *storedName, int alwaysShownCategory);

int poientry_getTypeCount();
const PoiTypeSetting *poientry_getType(int i);
// Forgets the list (the maps are about to change).
void poientry_forgetTypes();
