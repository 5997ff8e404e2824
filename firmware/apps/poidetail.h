// One place of interest shown with its details and actions, and the nearest POI screen that
// lists POIs of a type around the position or the map cursor.
#pragma once

#include "apps/destination.h"

#include <cstdint>

struct GuiWindow;
struct NamedLocation;

constexpr int POIDETAIL_LINES = 8;
enum PoiDetailLine { PD_NAME, PD_CATEGORY, PD_TYPE, PD_STREET, PD_DETAIL1, PD_DETAIL2, PD_TOWN, PD_REGION };

// A POI with its detail lines, prepared by the POI entry form or loaded from a location.
struct PreparedPoi {
    uint8_t available;
    char lines[POIDETAIL_LINES][72];
    int32_t x, y;
    char name[72];
};

// Details of the POI at the location (its name and position); 1 when the maps have them.
int poidetail_loadDetails(PreparedPoi *out, const NamedLocation *where);
// The type-2 record of the POI at the location.
void poidetail_fillDestination(DestinationRecord *record, const NamedLocation *where);
// The type-2 record made the selected destination.
void poidetail_selectPoi(const NamedLocation *where);

// The detail window (modes: 0 POI entry form, 1 and 3 from the map, 4 from the wizard or the
// nearest POI screen, 5 trip). Ends with 0 back, 2 show, 3 go, 4 saved, 9 menu, 10 start,
// 12 added to the trip.
GuiWindow *poidetail_openWithPoi(int mode, const PreparedPoi *poi);
GuiWindow *poidetail_createWindow(int mode, const NamedLocation *where);

// The nearest POI screen (mode 0 around the GPS position, 1 around the map cursor, 5 trip):
// ends with 0, 2, 3, 4, 9 or 12 as the detail window.
GuiWindow *nearestpoientry_createWindow(int mode);

// "Field: value" lines of a POI's content: the text up to its first line break and the rest,
// each with its field name capitalised; a part without ':' is left empty.
void poientry_splitDetailText(const char *text, char *first, int firstSize, char *second, int secondSize);

int poiDetailWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int nearestPoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

// For tests: the nearest POI screen's stage (0 types, 1 POIs, 2 details) and centre.
struct NearestPoiView {
    int stage;
    int32_t centreX, centreY;
    int typeCount, poiCount;
    int zoomIndex;
};
NearestPoiView nearestpoientry_view();
// Row `index` of the nearest POI list as it is shown, and the POI's position; 0 beyond the list.
int nearestpoientry_poiRow(int index, char *text, int size, int32_t *x, int32_t *y);
