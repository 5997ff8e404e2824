// Destination records: their lines from the geocoder's description of the nearest road, built
// from its pieces when the formatter gives nothing, or the position itself as the last resort.
#include "apps/destination.h"
#include "apps/poidetail.h"

#include "apps/preferences.h"

#include "apps/screens.h"
#include "apps/main.h"
#include "engine/language/la.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enroad.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

#include <cstdio>
#include <cstring>

// Locations are copied into records as raw bytes, so the struct must be exactly 84 bytes. Type and
// lines take 433 bytes, alignment makes that 436, and 84 more give the record's 520.
static_assert(sizeof(NamedLocation) == NAMED_LOCATION_SIZE);

namespace {

constexpr int kFormatted = 256;
// 68 bytes of text, three dots and the terminator fill a 72-byte line exactly.
constexpr int kCutAt = 68;

// Fills a record's lines from the top; used is the next free index. Text for a seventh line is
// dropped silently.
struct LineWriter {
    DestinationRecord *record;
    int used;

    void add(const char *text, int length)
    {
        if (used >= DEST_LINES) return;
        char *line = record->lines[used++];
        // 71 characters still fit with their terminator; from 72 on the text is cut to 68 and gets
        // the dots.
        if (length >= DEST_LINE_SIZE) {
            std::memcpy(line, text, kCutAt);
            std::memcpy(line + kCutAt, "...", 4);
        } else {
            std::memcpy(line, text, static_cast<size_t>(length));
            line[length] = '\0';
        }
    }
    void add(const char *text) { add(text, static_cast<int>(std::strlen(text))); }
    // A piece that is not empty and not the line before.
    void addNew(const char *text)
    {
        // Only the neighbouring line is compared: A, A, B becomes A, B, but A, B, A keeps all
        // three.
        if (text[0] == '\0' || (used > 0 && std::strcmp(record->lines[used - 1], text) == 0)) return;
        add(text);
    }
};

void addPlaces(LineWriter *out, const RoadInfo &info)
{
    for (const char *place : info.placeNames) {
        char decoded[GEO_NAME_SIZE];
        la_decodeText(decoded, place);
        out->addNew(decoded);
    }
}

// The house number is written only in front of a road name, never alone. The second road goes
// through addNew, so it is left out when empty or equal to the line before.
void addRoads(LineWriter *out, const RoadInfo &info)
{
    char road[kFormatted], decoded[kFormatted];
    road_formatName(road, info.roadName);
    la_decodeText(decoded, road);
    if (decoded[0] != '\0') {
        char number[32];
        la_decodeText(number, info.houseNumber);
        char line[kFormatted + 32];
        if (number[0] != '\0') std::snprintf(line, sizeof line, "%s %s", number, decoded);
        else std::snprintf(line, sizeof line, "%s", decoded);
        out->add(line);
    }
    road_formatName(road, info.secondName);
    la_decodeText(decoded, road);
    out->addNew(decoded);
}

// A hemisphere letter from the string file, or its English letter before one is loaded.
const char *letter(int id, const char *english)
{
    const char *text = GET_STRING(id);
    return text != nullptr && text[0] != '\0' ? text : english;
}

// Latitude comes first, so y is formatted before x.
void addPosition(LineWriter *out, int32_t x, int32_t y)
{
    char latitude[20], longitude[20], line[48];
    destination_formatCoordinate(latitude, sizeof latitude, y, 1);
    destination_formatCoordinate(longitude, sizeof longitude, x, 0);
    std::snprintf(line, sizeof line, "%s %s", latitude, longitude);
    out->add(line);
}

} // namespace

void destination_formatCoordinate(char *text, int size, int32_t value, int isLatitude)
{
    const char *style = prefs_getString(PREF_GPS_LATLONGSTYLE);
    if (style[0] == '\0') style = "DMS.D"; // preferences not loaded: the default style
    if (isLatitude)
        gpsstatus_formatCoordinate(text, size, value, style, letter(IDS_GPSSTATUSSTRINGS_NORTH, "N"),
                                   letter(IDS_GPSSTATUSSTRINGS_SOUTH, "S"));
    else
        gpsstatus_formatCoordinate(text, size, value, style, letter(IDS_GPSSTATUSSTRINGS_EAST, "E"),
                                   letter(IDS_GPSSTATUSSTRINGS_WEST, "W"));
}

void destination_setLocation(DestinationRecord *record, const NamedLocation *location)
{
    std::memcpy(record->location, location, NAMED_LOCATION_SIZE);
}

void destination_getLocation(NamedLocation *out, const DestinationRecord *record)
{
    std::memcpy(out, record->location, NAMED_LOCATION_SIZE);
}

// An empty line between two breaks takes up a line of its own: "A\n\nB" fills three. A break at
// the very end adds none. The old lines are cleared first, so text must not point into them.
void destination_splitLines(DestinationRecord *record, const char *text)
{
    std::memset(record->lines, 0, sizeof record->lines);
    LineWriter out{record, 0};
    while (*text != '\0' && out.used < DEST_LINES) {
        const char *end = std::strchr(text, '\n');
        int length = end != nullptr ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
        out.add(text, length);
        text += length;
        if (*text == '\n') ++text;
    }
}

// Each source is tried only when the one before gave nothing: the formatter's text, then the road
// and place names, then the coordinates. Points of interest take their own path and never reach
// the road search.
void destination_formatLines(DestinationRecord *record)
{
    std::memset(record->lines, 0, sizeof record->lines);
    NamedLocation where;
    destination_getLocation(&where, record);
    LineWriter out{record, 0};
    if (record->type == DEST_POI) {
        poidetail_fillDestination(record, &where);
        if (record->lines[0][0] == '\0') {
            // A POI the maps no longer hold keeps its own name.
            char name[RTLOCATION_NAME_SIZE];
            la_decodeText(name, where.name);
            out.add(name);
        }
        return;
    }
    RoadInfo info;
    int found = engeo_describePosition(&info, &where);
    if (found) {
        char text[kFormatted];
        // A formatted text counts only if it leaves something in the first line; otherwise the
        // lines are built from the pieces below.
        if (enfrmgeo_formatRoadInfo(text, sizeof text, &info) > 0) {
            la_decodeText(text, text);
            destination_splitLines(record, text);
            if (record->lines[0][0] != '\0') return;
        }
        if (record->type == DEST_ADDRESS || record->type == DEST_INTERSECTION || record->type == 4)
            addRoads(&out, info);
        // Settlements skip the road names above and get places only. Types above 4 get neither and
        // end with the coordinates.
        if (record->type <= 4) addPlaces(&out, info);
        if (out.used > 0) return;
        addPosition(&out, info.x, info.y);
        return;
    }
    // No road nearby: the destination's own position, not the zero of an empty description.
    addPosition(&out, where.x, where.y);
}

int destination_mapsAvailable()
{
    // Replaces the engine's current search context with an empty one and does not put the old one
    // back, so a caller in the middle of a search has to set its own again.
    GeoSearchContext fresh{};
    fresh.noArea = 1;
    engeo_setSearchContext(&fresh);
    GeoResult results[2];
    return engeo_countCountries(results, 2, "") >= 1;
}

int destination_resetCountry() { return -1; }
