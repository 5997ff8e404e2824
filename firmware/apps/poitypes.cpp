// The POI type settings. Only whole 72-byte names of poitypes.dat count; a name without its
// NUL marks the file damaged, and it is kept as .bad when the good names are next written.
#include "apps/poitypes.h"

#include "apps/filereplace.h"
#include "apps/main.h"
#include "engine/display/dipoitypes.h"
#include "engine/display/diworld.h"
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Only the first count entries of list mean anything. file is the save buffer, sized for every
// setting hidden: 1024 * 72 = 73728 bytes, kept here rather than on the stack.
struct Types {
    PoiTypeSetting list[POITYPES_MAX];
    int count;
    // Tells a list built with no entries from one not built yet; count is 0 in both cases.
    uint8_t built;
    char file[POITYPES_MAX * POITYPES_NAME];
};
Types t;

void poitypes_reset() { std::memset(&t, 0, sizeof t); }

int byDisplayName(const void *a, const void *b)
{
    // Compares bytes, so capitals sort before small letters. Types with equal names may end up in
    // either order, since qsort is not stable.
    return std::strncmp(static_cast<const PoiTypeSetting *>(a)->displayName,
                        static_cast<const PoiTypeSetting *>(b)->displayName, POITYPES_NAME);
}

} // namespace
FW_RESET(poitypes_reset, FWRESET_APPS);

int poientry_loadPoiTypes(int force)
{
    // A list that exists is returned as it is: neither the maps nor the file are read again, and
    // changed flags stay.
    if (t.built && !force) return t.count;
    t.count = 0;
    int n = diworld_getPoiTypeCount();
    for (int i = 0; i < n; i++) {
        PoiTypeDescription d{};
        if (!dipoitypelist_getType(&d, i)) continue;
        if (d.category == POITYPES_ALWAYS_SHOWN) {
            diworld_setPoiTypeShown(i, 1);
            continue;
        }
        // A type without a setting could never be switched back on, so it is shown.
        if (t.count >= POITYPES_MAX) {
            os_debugPrintf("poientry_loadPoiTypes(): more than %d types, type %d left shown\n", POITYPES_MAX, i);
            diworld_setPoiTypeShown(i, 1);
            continue;
        }
        PoiTypeSetting &s = t.list[t.count++];
        char decoded[256];
        la_decodeText(decoded, d.defaultName[0] != '\0' ? d.defaultName : d.typeName);
        main_safeStrncpy(s.storedName, decoded, sizeof s.storedName);
        la_decodeText(decoded, d.typeName);
        main_safeStrncpy(s.displayName, decoded, sizeof s.displayName);
        // The sort below moves entries, and skipped types leave gaps, so the map's own number has
        // to travel with each setting. If type 1 is "Zoo" and type 2 is "Bank", list[0].index
        // becomes 2.
        s.index = i;
        s.shown = 1;
    }
    std::qsort(t.list, static_cast<size_t>(t.count), sizeof t.list[0], byDisplayName);
    // Must be set before the next call, which returns 0 at once while no list is built.
    t.built = 1;
    poientry_readHiddenTypes();
    poientry_applyTypeVisibility();
    return t.count;
}

void poientry_forgetTypes() { t.built = 0; t.count = 0; }

int poientry_readHiddenTypes()
{
    if (!t.built) return 0;
    // Done before the file is looked for, so a missing file means that everything is shown.
    for (int i = 0; i < t.count; i++) t.list[i].shown = 1;
    filereplace_recover(POITYPES_PATH);
    OsFile f = os_fopen(POITYPES_PATH, "rb");
    if (f == nullptr) return 0;
    char name[POITYPES_NAME];
    int damaged = 0;
    bool cut = false;
    for (;;) {
        int got = os_fread(name, POITYPES_NAME, f);
        // A short read ends the loop; 0 is a clean end. A file of 150 bytes gives two names and 6
        // bytes over, which count as a cut one.
        if (got != POITYPES_NAME) {
            cut = got > 0;
            break;
        }
        if (std::memchr(name, '\0', sizeof name) == nullptr) {
            damaged++;
            continue;
        }
        // No break at a match: types sharing a stored name are hidden together.
        for (int i = 0; i < t.count; i++)
            if (std::strncmp(t.list[i].storedName, name, POITYPES_NAME) == 0) t.list[i].shown = 0;
    }
    os_fclose(f);
    if (damaged > 0 || cut) {
        char what[64];
        std::snprintf(what, sizeof what, "%d damaged names%s", damaged, cut ? " and a cut one" : "");
        filereplace_noteDamaged(POITYPES_PATH, what);
    }
    return 1;
}

int poientry_writeHiddenTypes()
{
    int n = 0;
    for (int i = 0; i < t.count; i++) {
        if (t.list[i].shown) continue;
        char *field = t.file + n * POITYPES_NAME;
        // The buffer is reused by each save, so bytes of a longer earlier name would otherwise
        // follow the new one into the file.
        std::memset(field, 0, POITYPES_NAME);
        main_safeStrncpy(field, t.list[i].storedName, POITYPES_NAME);
        n++;
    }
    if (!filereplace_writeWhole(POITYPES_PATH, t.file, n * POITYPES_NAME)) {
        os_debugPrintf("Unable to open file '%s' for writing\n", POITYPES_PATH);
        return 0;
    }
    return 1;
}

void poientry_applyTypeVisibility()
{
    // poientry_setTypeCheckedByName changes only the list; the map follows when this runs.
    for (int i = 0; i < t.count; i++) diworld_setPoiTypeShown(t.list[i].index, t.list[i].shown);
}

// Every type of that name: the settings show a name once per type, and a box whose switch
// reached only the first of two alike would never change.
int poientry_setTypeCheckedByName(const char *displayName, int shown)
{
    int found = 0;
    for (int i = 0; i < t.count; i++) {
        if (main_strncasecmp(t.list[i].displayName, displayName, POITYPES_NAME) != 0) continue;
        t.list[i].shown = shown ? 1 : 0;
        found = 1;
    }
    return found;
}

int poientry_isTypeShown(const char *storedName, int alwaysShownCategory)
{
    if (alwaysShownCategory) return storedName[0] != '\0';
    int shown = 0;
    for (int i = 0; i < t.count; i++)
        if (main_strncasecmp(t.list[i].storedName, storedName, POITYPES_NAME) == 0) shown = t.list[i].shown;
    return shown;
}

int poientry_getTypeCount() { return t.count; }
// Points into the list itself: after a rebuild the same address may hold another type.
const PoiTypeSetting *poientry_getType(int i) { return i >= 0 && i < t.count ? &t.list[i] : nullptr; }
