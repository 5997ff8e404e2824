/*
 * Warns of nearby points of interest whose type has an alert set, each set being read from an ini
 * file. The sets have to be loaded first; without them a check does nothing. Each check searches
 * around the car, keeps what lies within its set's reach, takes over what the previous check knew
 * of the same POIs, hides those passed or done with and hands the list to the map. The list is
 * then kept for the next check. All this lives in static arrays, so checks and loading must not
 * overlap.
 */
#include "apps/activepoi.h"

#include "apps/inifile.h"
#include "apps/screens.h"
#include "apps/map.h"
#include "apps/main.h"
#include "apps/settingsmypoi.h"
#include "engine/general/gemath.h"
#include "engine/guidance/gpparse.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpigeo.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kUserCategory = 18;
constexpr uint32_t kSearchSide = 50000;

// Indexed by the MYPOI_ constants, as are kDefaults and the values of a set: the order of all
// three must stay the same.
const char *const kKeys[MYPOI_KEYS] = {"active",       "interval", "distance",      "time",
                                       "visualwarning", "soundwarning", "soundfile",  "volume",
                                       "approachangle", "speedlimit",   "enabled"};
const char *const kDefaults[MYPOI_KEYS] = {"0", "0", "0", "20", "1", "1", "default.wav", "100", "360", "0", "1"};

MyPoiSet s_sets[ACTIVEPOI_SETS];
int s_setCount;
PoiAlert s_candidates[ACTIVEPOI_ALERTS];
PoiAlert s_previous[ACTIVEPOI_ALERTS];
PoiAlert s_shown[ACTIVEPOI_ALERTS];
int s_shownCount;
// The reach belonging to s_candidates[i]. Merging keeps the order, so the same index also fits
// s_shown.
int32_t s_candidateReach[ACTIVEPOI_ALERTS];
PoiApproach s_previousApproach[ACTIVEPOI_ALERTS], s_approach[ACTIVEPOI_ALERTS];

// s_approach and s_candidateReach are left alone, since each check writes their entries before
// reading them.
void forget()
{
    std::memset(s_sets, 0, sizeof s_sets);
    std::memset(s_candidates, 0, sizeof s_candidates);
    std::memset(s_previous, 0, sizeof s_previous);
    std::memset(s_shown, 0, sizeof s_shown);
    std::memset(s_previousApproach, 0, sizeof s_previousApproach);
    s_setCount = s_shownCount = 0;
}

MyPoiSet *s_reading; // the set whose file is being read

// Keys that are not in the table are ignored, and a key given twice keeps its last value.
int onKey(IniFile *, const char *, const char *key, const char *value)
{
    for (int k = 0; k < MYPOI_KEYS; ++k)
        if (main_strcasecmp(key, kKeys[k]) == 0) main_safeStrncpy(s_reading->values[k], value, ACTIVEPOI_TEXT);
    return 1;
}

// Only the section named like the file is read, without regard to case: for "Camera.ini" that is
// [camera].
int onSection(IniFile *ini, const char *section)
{
    if (main_strcasecmp(section, s_reading->name) == 0) inifile_forEachKey(ini, section, onKey);
    return 1;
}

// The set must come in zeroed with its name filled in: the name picks the section, and a value
// still empty after reading gets its default. A missing "time" thus becomes "20", as does one left
// blank in the file.
bool readSet(MyPoiSet *set, const char *path)
{
    static IniFile ini;
    if (!inifile_openIni(&ini, path)) return false;
    s_reading = set;
    inifile_forEachSection(&ini, onSection);
    inifile_closeIni(&ini);
    for (int k = 0; k < MYPOI_KEYS; ++k)
        if (set->values[k][0] == '\0') main_safeStrncpy(set->values[k], kDefaults[k], ACTIVEPOI_TEXT);
    return true;
}

int32_t number(const MyPoiSet *set, int key) { return inifile_parseNumber(set->values[key]); }

// A POI is known again by its position and type; the name is not compared.
bool samePoi(const PoiAlert &a, const PoiAlert &b)
{
    return a.x == b.x && a.y == b.y && main_strcasecmp(a.typeName, b.typeName) == 0;
}

// A POI alerted on is kept a little beyond its reach, so that a fix wandering at its edge does not
// start the approach, and its sound, again and again.
bool stillApproached(const NamedLocation &where, const char *typeName, int32_t distance, int32_t reach)
{
    for (int j = 0; j < s_shownCount; ++j) {
        const PoiAlert &p = s_previous[j];
        if (p.x != where.x || p.y != where.y || main_strcasecmp(p.typeName, typeName) != 0) continue;
        // The reach shrinks as the car slows down, so the larger of the approach's reach and the
        // present one counts. Otherwise braking alone could end an approach.
        const int32_t farthest = s_previousApproach[j].reach > reach ? s_previousApproach[j].reach : reach;
        return distance < farthest + ACTIVEPOI_LEAVE_METRES;
    }
    return false;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

const char *activePOI_keyName(int key) { return key >= 0 && key < MYPOI_KEYS ? kKeys[key] : ""; }
const char *activePOI_default(int key) { return key >= 0 && key < MYPOI_KEYS ? kDefaults[key] : ""; }

int activePOI_scanSets(MyPoiSet *sets, int capacity)
{
    char pattern[MAX_PATH];
    main_safeSprintf(pattern, sizeof pattern, "%s*.ini", ACTIVEPOI_FOLDER);
    static OsFindEntry found;
    int count = 0;
    for (int more = os_findFirst(pattern, &found); more == 0 && count < capacity; more = os_findNext(&found)) {
        int n = static_cast<int>(std::strlen(found.name));
        // Passes over a bare ".ini" and any name that would not fit in the set together with its
        // terminator.
        if (n <= 4 || n - 4 >= ACTIVEPOI_TEXT) continue;
        MyPoiSet *set = &sets[count];
        std::memset(set, 0, sizeof *set);
        std::memcpy(set->name, found.name, static_cast<size_t>(n - 4));
        char path[MAX_PATH];
        main_safeSprintf(path, sizeof path, "%s%s", ACTIVEPOI_FOLDER, found.name);
        // One unreadable file must not silence the alerts of all the others.
        if (!readSet(set, path)) {
            os_debugPrintf("POI alert set %s cannot be read: skipped\n", path);
            // The slot is used again for the next file. If there is none it must be empty, as
            // activePOI_selectSet() takes an empty name for the end.
            std::memset(set, 0, sizeof *set);
            continue;
        }
        ++count;
    }
    os_findClose();
    return count;
}

int activePOI_loadSets()
{
    // The alerts are dropped together with the sets, because their soundFile points into s_sets.
    // Approaches under way start anew.
    forget();
    s_setCount = activePOI_scanSets(s_sets, ACTIVEPOI_SETS);
    return 1;
}

// Reloads the module's own sets as well. out must have room for ACTIVEPOI_SETS entries, since the
// whole array is copied, unused slots included.
int activePOI_readSets(MyPoiSet *out)
{
    activePOI_loadSets();
    std::memcpy(out, s_sets, sizeof s_sets);
    return 1;
}

int activePOI_getSetCount() { return s_setCount; }
MyPoiSet *activePOI_getSet(int n) { return n >= 0 && n < s_setCount ? &s_sets[n] : nullptr; }

int activePOI_selectSet(const MyPoiSet *sets, int count, const char *typeName)
{
    // Only the first four characters are compared, so "Schools" and "School zones" both fit a type
    // beginning with "Scho"; the first set in the list wins.
    for (int i = 0; i < count && sets[i].name[0] != '\0'; ++i)
        if (main_strncasecmp(sets[i].name, typeName, 4) == 0) return i;
    return -1;
}

MyPoiSet *activePOI_findSet(const char *typeName)
{
    int n = activePOI_selectSet(s_sets, s_setCount, typeName);
    return n >= 0 ? &s_sets[n] : nullptr;
}

int32_t activePOI_reach(const MyPoiSet *set, int32_t speedMps)
{
    int64_t alertDistance = settings_alertDistanceToMetres(settings_alertDistanceIndex(number(set, MYPOI_DISTANCE)));
    // The metres driven in the set's time: at 25 m/s and 20 seconds 500, which wins over an alert
    // distance of 300. The product is taken in 64 bits and cut to 32 only at the end, so large
    // values from a file cannot overflow.
    int64_t byTime = static_cast<int64_t>(speedMps) * number(set, MYPOI_TIME);
    int64_t reach = alertDistance > byTime ? alertDistance : byTime;
    return reach > INT32_MAX ? INT32_MAX : static_cast<int32_t>(reach);
}

int activePOI_fires(const MyPoiSet *set, int32_t distance, int32_t speedMps)
{
    // Active must be exactly the text "1", and the default is "0", so a set without that key does
    // not fire. The approach angle is only tested for being above zero.
    if (std::strcmp(set->values[MYPOI_ACTIVE], "1") != 0 || number(set, MYPOI_APPROACHANGLE) <= 0) return 0;
    return distance < activePOI_reach(set, speedMps) ? 1 : 0;
}

// out must hold ACTIVEPOI_ALERTS entries. Fills s_candidateReach alongside it, so the two are to
// be used together.
int activePOI_findCandidates(PoiAlert *out)
{
    // The search context is shared with the destination screens: theirs is put back after.
    static PoiSearchContext saved;
    enpigeo_getSearchContext(&saved);
    PoiSearchContext context{};
    context.centreX = gpparse_getLongitude();
    context.centreY = gpparse_getLatitude();
    context.areaSide = kSearchSide;
    context.categoryCode = kUserCategory;
    enpigeo_setSearchContext(&context);
    static PoiResult results[ACTIVEPOI_ALERTS];
    int found = enpigeo_searchPoisNearby(results, ACTIVEPOI_ALERTS, "");
    enpigeo_setSearchContext(&saved);
    int count = 0;
    int32_t speed = gpparse_getSpeedMps();
    for (int i = 0; i < found && count < ACTIVEPOI_ALERTS; ++i) {
        NamedLocation where{};
        if (!enpigeo_getPoiLocation(&where, &results[i])) continue;
        static PoiDetails details;
        char content[8];
        if (!enpigeo_getPoiDetails(&details, content, sizeof content, &where)) continue;
        char typeName[GEO_NAME_SIZE * 2];
        la_decodeText(typeName, details.typeName);
        MyPoiSet *set = activePOI_findSet(typeName);
        if (set == nullptr) continue;
        main_safeStrncpy(set->values[MYPOI_SPEEDLIMIT], "0", ACTIVEPOI_TEXT);
        auto distance = static_cast<int32_t>(results[i].distance);
        const int32_t reach = activePOI_reach(set, speed);
        // A new POI has to fire by its set's rules; one shown at the last check only has to be
        // within the wider limit of stillApproached().
        if (!activePOI_fires(set, distance, speed) && !stillApproached(where, typeName, distance, reach)) continue;
        // Stored before count goes up, so that the index is the same as that of the alert in out.
        s_candidateReach[count] = reach;
        PoiAlert &a = out[count++];
        std::memset(&a, 0, sizeof a);
        char name[GEO_NAME_SIZE * 2];
        la_decodeText(name, results[i].name);
        main_safeStrncpy(a.name, name, ACTIVEPOI_TEXT);
        main_safeStrncpy(a.typeName, typeName, ACTIVEPOI_TEXT);
        // A pointer into the set, not a copy: it is good only until the sets are loaded again.
        a.soundFile = set->values[MYPOI_SOUNDFILE];
        a.distance = distance;
        a.volume = number(set, MYPOI_VOLUME);
        a.x = where.x;
        a.y = where.y;
        a.visual = number(set, MYPOI_VISUALWARNING) == 1 ? 1 : 0;
        a.sound = number(set, MYPOI_SOUNDWARNING) == 1 ? 1 : 0;
    }
    return count;
}

int activePOI_mergeAlerts(const PoiAlert *previous, int previousCount, const PoiAlert *candidates, int count,
                          PoiAlert *out)
{
    if (count > ACTIVEPOI_ALERTS) count = ACTIVEPOI_ALERTS;
    for (int i = 0; i < count; ++i) {
        out[i] = candidates[i];
        // A candidate starts as not sounded; only the same POI in the previous list can carry the
        // mark over, which keeps its sound from being repeated on each check.
        out[i].sounded = 0;
        for (int j = 0; j < previousCount && j < ACTIVEPOI_ALERTS; ++j)
            if (previous[j].sounded == 1 && samePoi(previous[j], candidates[i])) out[i].sounded = 1;
    }
    return count;
}

// alerts, reach, passed and approach run by the same index, as do previous and previousApproach. A
// POI found in the previous list continues its approach; any other starts one with its present
// distance as the closest and the clock at now.
void activePOI_followApproaches(const PoiAlert *previous, const PoiApproach *previousApproach, int previousCount,
                                PoiAlert *alerts, const int32_t *reach, const uint8_t *passed, int count,
                                PoiApproach *approach, uint32_t now)
{
    for (int i = 0; i < count; ++i) {
        PoiApproach a = {alerts[i].distance, reach[i], now, 0};
        for (int j = 0; j < previousCount; ++j)
            if (samePoi(previous[j], alerts[i])) {
                a = previousApproach[j];
                break;
            }
        // Within one approach the reach only grows; stillApproached() measures against it at the
        // next check.
        if (reach[i] > a.reach) a.reach = reach[i];
        const int32_t d = alerts[i].distance;
        // Only a new closest distance restarts the clock. A car standing still gets no nearer, so
        // its time runs out.
        if (d < a.closest) {
            a.closest = d;
            a.nearedAt = now;
        }
        // Shown once: a wandering fix neither ends it nor shows it again, a car standing by the
        // POI gets its road back.
        if (passed[i] || d > a.closest + ACTIVEPOI_WANDER_METRES || now - a.nearedAt > ACTIVEPOI_STAND_MS) a.done = 1;
        // done is kept with the approach, so the warning stays hidden until the approach itself
        // has ended, even if the car comes nearer again.
        if (a.done) alerts[i].visual = 0;
        // Distances of 300, 280 and 285 in turn are shown as 300, 280 and 280.
        alerts[i].distance = a.closest; // a distance shown never grows
        approach[i] = a;
    }
}

int activePOI_isBehind(int32_t poiX, int32_t poiY, int32_t carX, int32_t carY, int32_t course)
{
    // A course outside the full circle of 3600000 gives no direction to judge by, so the POI
    // counts as not behind.
    if (course < 0 || course >= 3600000) return 0;
    // The sine and cosine take 256 steps to the circle: a course of 900000, due east, becomes 64.
    const int heading = static_cast<int>(static_cast<int64_t>(course) * 256 / 3600000);
    // Whole degrees of latitude in the same steps: 5200000 gives 52, then 52 * 256 / 360 = 36.
    const int latitude = static_cast<int>(std::abs(carY) / 100000 * 256 / 360);
    // A degree of longitude gets shorter away from the equator, so the east part is scaled by the
    // cosine of the latitude to compare with the north part.
    const int64_t east = static_cast<int64_t>(poiX - carX) * imath_cos(latitude) / 4096;
    const int64_t north = poiY - carY;
    // The sign of the POI's offset along the heading. Driving north with the POI 100 units to the
    // south, north is -100 and the sum is negative: behind. A POI exactly abreast gives 0 and is
    // not yet behind.
    return east * imath_sin(heading) + north * imath_cos(heading) < 0 ? 1 : 0;
}

int activePOI_check(GuiWindow *mapWindow)
{
    if (s_setCount == 0) return 0;
    int count = activePOI_findCandidates(s_candidates);
    if (count == 0) {
        // The map is told only at the first empty check; after that the count is 0 and nothing is
        // sent.
        if (s_shownCount > 0) {
            // Out of reach: the approach has ended, and the next one is announced again.
            std::memset(s_previous, 0, sizeof s_previous);
            std::memset(s_previousApproach, 0, sizeof s_previousApproach);
            s_shownCount = 0;
            map_showPoiAlerts(mapWindow, ACTIVEPOI_FOLDER, s_shown, 0); // the last alert's text ends
        }
        return 0;
    }
    // The whole previous array is passed. Its unused entries are zeroed, so they are not marked as
    // sounded and carry nothing over.
    s_shownCount = activePOI_mergeAlerts(s_previous, ACTIVEPOI_ALERTS, s_candidates, count, s_shown);
    if (s_shownCount == 0) return 0;
    // A POI the car has passed is done with, however near it still is.
    uint8_t passed[ACTIVEPOI_ALERTS] = {};
    // At a crawl or standing, a satellite receiver's course wanders, so below 2 m/s no POI is
    // taken as passed.
    if (gpparse_getSpeedMps() >= 2)
        for (int i = 0; i < s_shownCount; ++i)
            passed[i] = static_cast<uint8_t>(activePOI_isBehind(s_shown[i].x, s_shown[i].y, gpparse_getLongitude(),
                                                                gpparse_getLatitude(), gpparse_getCourse()));
    // Has to come after the merge, whose list it changes, and before the map gets that list: it
    // sets the visual flag and the distance to be shown.
    activePOI_followApproaches(s_previous, s_previousApproach, ACTIVEPOI_ALERTS, s_shown, s_candidateReach, passed,
                               s_shownCount, s_approach, osTime());
    map_showPoiAlerts(mapWindow, ACTIVEPOI_FOLDER, s_shown, s_shownCount);
    std::memset(s_previous, 0, sizeof s_previous);
    // Copied after the map call, so changes made to s_shown there are carried into the next check.
    // The clearing before it leaves no old entry behind a shorter list.
    std::memcpy(s_previous, s_shown, sizeof(PoiAlert) * static_cast<size_t>(s_shownCount));
    std::memset(s_previousApproach, 0, sizeof s_previousApproach);
    std::memcpy(s_previousApproach, s_approach, sizeof(PoiApproach) * static_cast<size_t>(s_shownCount));
    return 1;
}

// Gives s_shown itself, which the next check overwrites. Only as many entries as the returned
// count are current; later ones may be left from an earlier check.
int activePOI_getShownAlerts(const PoiAlert **alerts)
{
    *alerts = s_shown;
    return s_shownCount;
}
