// The POI entry form of the destination menu: a category, a type, a country and optionally an
// area, then the POI's name on the keyboard, and the POI detail window, whose Go, Save, Show or
// Add to trip this form carries out with the POI's own record.
#pragma once

#include "apps/destination.h"

#include <cstdint>

struct GuiWindow;
struct NamedLocation;
struct PoiResult;
struct PoiSearchContext;

constexpr int POIENTRY_CATEGORIES = 20;
constexpr int POIENTRY_COUNTRIES = 30;
constexpr int POIENTRY_RESULTS = 50;

// The argument is not used: every caller gets the same form.
GuiWindow *poientry_createWindow(int mode);
int poientryWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

// The type-2 record of the POI chosen last.
void poientry_makeDestination(DestinationRecord *record);
// Makes the POI at the location the chosen one (its lines read from the maps); 0 when the
// maps have no details of it.
int poientry_choosePoi(const NamedLocation *where);

// A chosen place as the POI search's area: one area field by the result's kind from its
// expanded address (8: line 4 as the city, 9: the first of lines 0-4 as the place, 10: line 0
// as the level-0 place), the others cleared, and the place named by its own name. 0 when the
// result cannot be expanded (the area fields are cleared then).
int poientry_setArea(PoiSearchContext *context, const PoiResult *place);

// The lines of a chosen POI, as the record is built from them.
struct PoiEntryLines {
    char name[72], houseNumber[72], road[72], street[72], detail1[72], detail2[72], town[72], region[72];
};
void poientry_linesToRecord(DestinationRecord *record, const PoiEntryLines *lines);

// For tests: what the form offers and has chosen.
struct PoiEntryView {
    int categoryCount, countryCount, typeCount; // types with "All"
    int category, type, country;                // cycle positions
    const char *categoryName, *typeName, *countryName, *area;
    int message; // 0 none, 1 no POIs loaded, 2 no category switched on
    const PoiSearchContext *context;
};
PoiEntryView poientry_view();
