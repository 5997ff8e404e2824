// Avoid areas between geoban.dat and the routing engine.
#include "apps/geoban.h"

#include "apps/filereplace.h"
#include "apps/map.h"
#include "engine/general/gebytes.h"
#include "engine/routing/rtapi.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps avoid areas in one static table and moves them between a file of 128-byte records, that
// table and the routing engine's ban list. Loading and reading from the engine fill the table;
// syncing replaces the engine's list with it, and saving writes its used records. Loading does not
// touch the engine, so a sync has to follow before loaded areas affect routes.
const char GEOBAN_FILE[] = "geoban.dat";

namespace {
GeobanRecord s_records[GEOBAN_RECORDS];
// Byte offsets in a stored record: 106 reserved bytes come first, and four 4-byte corners from 112
// end exactly at 128.
constexpr int kUsedAt = 106, kSourceAt = 107, kTypeAt = 108, kRectAt = 112;
} // namespace

void geoban_encode(const GeobanRecord *r, uint8_t *out)
{
    std::memcpy(out, r->reserved, sizeof r->reserved);
    out[kUsedAt] = r->used;
    out[kSourceAt] = r->source;
    out[kTypeAt] = r->banType;
    out[109] = out[110] = out[111] = 0;
    const int32_t v[4] = {r->x1, r->y1, r->x2, r->y2};
    for (int i = 0; i < 4; i++) gebytes_writeU32(out + kRectAt + 4 * i, static_cast<uint32_t>(v[i]));
}

int geoban_decode(GeobanRecord *r, const uint8_t *in)
{
    std::memset(r, 0, sizeof *r);
    // Rejected before anything is copied, so the slot stays zeroed and free and geoban_load can
    // try the next record in it.
    if (in[kUsedAt] == 0 || in[kTypeAt] < 1 || in[kTypeAt] > 3) return 0;
    std::memcpy(r->reserved, in, sizeof r->reserved);
    r->used = in[kUsedAt];
    r->source = in[kSourceAt];
    r->banType = in[kTypeAt];
    int32_t v[4];
    for (int i = 0; i < 4; i++) v[i] = static_cast<int32_t>(gebytes_readU32(in + kRectAt + 4 * i));
    // Corners written the other way round still mean the same area.
    r->x1 = std::min(v[0], v[2]);
    r->x2 = std::max(v[0], v[2]);
    r->y1 = std::min(v[1], v[3]);
    r->y2 = std::max(v[1], v[3]);
    return 1;
}

int geoban_init()
{
    std::memset(s_records, 0, sizeof s_records);
    return 1;
}

// A damaged record or a torn tail is left out; the other areas are all used.
int geoban_load()
{
    if (!filereplace_recover(GEOBAN_FILE)) return -1;
    int32_t size = os_getFileSize(GEOBAN_FILE);
    OsFile file = os_fopen(GEOBAN_FILE, "rb");
    if (file == nullptr) return -1;
    // A file of 300 bytes holds two whole records and a 44-byte tail, which makes it torn.
    bool torn = size < 0 || size % GEOBAN_RECORD_SIZE != 0;
    int read = 0, damaged = 0;
    uint8_t bytes[GEOBAN_RECORD_SIZE];
    // Slots in use are kept, so a load adds to the table; geoban_init first gives just the file's
    // areas.
    for (GeobanRecord &slot : s_records) {
        if (slot.used) continue;
        bool decoded = false;
        // Reads on until a record fits this slot, so damaged ones leave no gap; a short read ends
        // both loops.
        while (!decoded && os_fread(bytes, GEOBAN_RECORD_SIZE, file) == GEOBAN_RECORD_SIZE)
            if (!(decoded = geoban_decode(&slot, bytes) != 0)) damaged++;
        if (!decoded) break;
        read++;
    }
    os_fclose(file);
    if (torn || damaged > 0) {
        char what[64];
        std::snprintf(what, sizeof what, "%d damaged records%s", damaged, torn ? " and a torn one" : "");
        filereplace_noteDamaged(GEOBAN_FILE, what);
    }
    return read;
}

int geoban_save()
{
    static uint8_t bytes[GEOBAN_RECORDS * GEOBAN_RECORD_SIZE];
    int n = 0;
    for (const GeobanRecord &r : s_records)
        if (r.used) geoban_encode(&r, bytes + GEOBAN_RECORD_SIZE * n++);
    if (!filereplace_writeWhole(GEOBAN_FILE, bytes, n * GEOBAN_RECORD_SIZE)) return -1;
    if (map_hasSavedRoute()) map_resumeSavedRoute();
    return n;
}

int geoban_readFromRouting()
{
    std::memset(s_records, 0, sizeof s_records);
    int n = 0;
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr && n < GEOBAN_RECORDS; a = rtv3api_getNextBanArea()) {
        Rect r;
        uint8_t type = 0;
        if (!rtv3api_getBanArea(a, &r, &type)) continue;
        GeobanRecord &slot = s_records[n++];
        slot.used = 1;
        slot.source = 1;
        slot.banType = type;
        slot.x1 = r.left;
        slot.y1 = r.bottom;
        slot.x2 = r.right;
        slot.y2 = r.top;
    }
    return n;
}

int geoban_syncToRouting()
{
    // Asks for the first area again after each deletion instead of stepping on from a deleted one.
    // A refused deletion ends the loop, which would otherwise meet the same area for ever.
    for (BanArea *a = rtv3api_getFirstBanArea(); a != nullptr; a = rtv3api_getFirstBanArea())
        if (!rtv3api_deleteBanArea(a)) break;
    int accepted = 0;
    for (const GeobanRecord &r : s_records) {
        if (!r.used) continue;
        // Corners are ordered here again because geoban_readFromRouting stores them as the engine
        // gave them.
        Rect area = {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
        if (rtv3api_addBanArea(area, r.banType) != nullptr) accepted++;
    }
    return accepted;
}

int geoban_clearAll()
{
    // Counted before the wipe, since the result is the number removed.
    int n = geoban_getCount();
    std::memset(s_records, 0, sizeof s_records);
    geoban_syncToRouting();
    geoban_save();
    return n;
}

int geoban_getCount()
{
    int n = 0;
    for (const GeobanRecord &r : s_records) n += r.used != 0;
    return n;
}

const GeobanRecord *geoban_getRecord(int slot)
{
    return slot >= 0 && slot < GEOBAN_RECORDS && s_records[slot].used ? &s_records[slot] : nullptr;
}

static void geobanReset() { std::memset(s_records, 0, sizeof s_records); }
FW_RESET(geobanReset, FWRESET_APPS);
