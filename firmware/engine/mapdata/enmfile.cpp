// Map files and their chunk directories: the open map's chunk table, chunk locking through the map
// cache, the handlers told as chunks come and go, and the load steps every map kind shares.
#include "engine/mapdata/enmfile.h"

#include "engine/general/gebytes.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmcache.h"
#include "platform/fileprov.h"
#include "platform/fwreset.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace {

// Opening a map reads its chunk directory into one static allocation: header, chunk table, lock
// counts. The handle points at the table, and the other two parts are found from it. Locking a
// chunk brings its data into cache memory on first use and pins it; the last unlock lets the block
// float, and mapfile_moveChunk then records where it goes. Chunk 0 must be loaded before
// mapfile_placeMap, which checks and relocates the extent stored there. mapfile_loadKind runs a
// kind's callback over its files and stacks the maps end to end in the global address space.
struct MapFileHeader {
    char name[MAPFILE_NAME_SIZE];
    uint32_t chunkCount;
    uint32_t reserved;
};

// Slot 0 stays empty because kind 0 in a chunk's info means no handler, which leaves numbers 1 to
// 15.
MapChunkHandler s_handlers[MAPFILE_HANDLERS];
int s_handlerCount;

MapFileHeader *headerOf(MapHandle map)
{
    return reinterpret_cast<MapFileHeader *>(reinterpret_cast<uint8_t *>(map) - sizeof(MapFileHeader));
}

void callHandler(MapHandle map, uint32_t index, uint32_t previous)
{
    uint32_t kind = (map[index].info & FMT_INFO_HANDLER_MASK) >> FMT_INFO_HANDLER_SHIFT;
    if (kind != 0 && s_handlers[kind] != nullptr) s_handlers[kind](map, index, previous);
}

// The lock counts lie right after the chunk table, in the same static allocation.
uint16_t *lockCounts(MapHandle map) { return reinterpret_cast<uint16_t *>(map + mapfile_getChunkCount(map)); }

// Both places must change together: the 16-bit count decides, the 4 bits in info just display it.
// With 20 holders the count is 20 and info shows 15.
void setLockCount(MapHandle map, uint32_t index, uint32_t count)
{
    lockCounts(map)[index] = static_cast<uint16_t>(count);
    uint32_t shown = count < 15 ? count : 15;
    map[index].info = (map[index].info & ~FMT_INFO_LOCK_MASK) | shown << FMT_INFO_LOCK_SHIFT;
}

// Swaps the last three characters for "chk", so the directory lies beside its map. The final byte
// is set by hand because strncpy writes no terminator when the path fills the buffer.
void directoryPath(char *out, const char *mapPath)
{
    std::strncpy(out, mapPath, MAX_PATH - 1);
    out[MAX_PATH - 1] = '\0';
    size_t n = std::strlen(out);
    if (n >= 3) std::memcpy(out + n - 3, "chk", 3);
}

} // namespace

int mapfile_init()
{
    std::memset(s_handlers, 0, sizeof s_handlers);
    s_handlerCount = 0;
    return 1;
}

// Numbers follow the order of registration and must match the handler kinds stored in the chunk
// files. Registering the same function again returns its first number; 0 means the table is full.
int mapfile_registerChunkHandler(MapChunkHandler handler)
{
    for (int i = 1; i <= s_handlerCount; ++i)
        if (s_handlers[i] == handler) return i;
    if (s_handlerCount + 1 >= MAPFILE_HANDLERS) return 0;
    s_handlers[++s_handlerCount] = handler;
    return s_handlerCount;
}

int mapfile_countFiles(const char *kind)
{
    int n = 0;
    while (os_getFileName(n, kind) != nullptr) ++n;
    return n;
}

// On success the file stands just behind the count word, where the entries start, and the caller
// must close it. On failure it is already closed and chunkCount is untouched.
GeioSlot *mapfile_openDirectory(const char *mapPath, uint32_t *chunkCount)
{
    char path[MAX_PATH];
    directoryPath(path, mapPath);
    GeioSlot *dir = geio_fopen(path, "rb");
    if (dir == nullptr) return nullptr;
    uint8_t word[4];
    uint32_t count = geio_fread(word, 4, dir) == 4 ? gebytes_readU32(word) & FMT_CHK_COUNT_MASK : 0;
    if (count == 0 || count > FMT_CHK_MAX_CHUNKS) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "chunk file corrupted, chunks=%d (%s)", static_cast<int>(count), mapPath);
        geio_fclose(dir);
        return nullptr;
    }
    *chunkCount = count;
    return dir;
}

MapHandle mapfile_open(const char *mapPath)
{
    uint32_t count = 0;
    GeioSlot *dir = mapfile_openDirectory(mapPath, &count);
    if (dir == nullptr) return nullptr;
    // The header takes 264 bytes and each chunk 16 + 2, so a map of 100 chunks needs 264 + 1800 =
    // 2064 bytes.
    uint32_t bytes = static_cast<uint32_t>(sizeof(MapFileHeader)) +
                     count * static_cast<uint32_t>(sizeof(MapChunk) + sizeof(uint16_t));
    uint8_t *memory = static_cast<uint8_t *>(mapcache_allocStatic(bytes));
    if (memory == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "static alloc failed (%d chunks, %d bytes)", static_cast<int>(count),
                          static_cast<int>(bytes));
        geio_fclose(dir);
        return nullptr;
    }
    std::memset(memory, 0, sizeof(MapFileHeader));
    MapFileHeader *header = reinterpret_cast<MapFileHeader *>(memory);
    std::strncpy(header->name, mapPath, MAPFILE_NAME_SIZE - 1);
    // Must be set before lockCounts is called, which finds the counts by skipping this many table
    // entries.
    header->chunkCount = count;
    MapHandle map = reinterpret_cast<MapHandle>(memory + sizeof(MapFileHeader));
    std::memset(lockCounts(map), 0, count * sizeof(uint16_t));

    // The buffer is shared between calls, so two opens must not overlap. A directory of 450
    // entries is read as 200, 200 and 50.
    static uint8_t batch[MAPFILE_DIR_BATCH * FMT_CHK_ENTRY_SIZE];
    bool ok = true;
    for (uint32_t first = 0; ok && first < count; first += MAPFILE_DIR_BATCH) {
        uint32_t n = count - first < MAPFILE_DIR_BATCH ? count - first : MAPFILE_DIR_BATCH;
        int32_t want = static_cast<int32_t>(n * FMT_CHK_ENTRY_SIZE);
        if (geio_fread(batch, want, dir) != want) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "can't read chunk file for map [%s]\n", mapPath);
            ok = false;
            break;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t *e = batch + i * FMT_CHK_ENTRY_SIZE;
            MapChunk &c = map[first + i];
            c.offset = gebytes_readU32(e + FMT_CHK_ENTRY_OFFSET);
            c.size = gebytes_readU32(e + FMT_CHK_ENTRY_SIZE_FIELD);
            c.info = gebytes_readU32(e + FMT_CHK_ENTRY_INFO);
            c.address = gebytes_readU32(e + FMT_CHK_ENTRY_ADDRESS);
            // Both are run-time state and must be 0 on disk: a leftover address would make
            // mapfile_lockChunk take the chunk for loaded.
            if (c.address != 0 || (c.info & FMT_INFO_LOCK_MASK) != 0) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Chunk file corrupted addr=%p lock=%d (%s)",
                                  reinterpret_cast<void *>(static_cast<uintptr_t>(c.address)),
                                  static_cast<int>((c.info & FMT_INFO_LOCK_MASK) >> FMT_INFO_LOCK_SHIFT), mapPath);
                ok = false;
                break;
            }
            if (gebytes_readU32(e + FMT_CHK_ENTRY_CRC) != 0)
                ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 1, "crc32 disabled but map [%s] has crc", mapPath);
        }
    }
    geio_fclose(dir);
    return ok ? map : nullptr;
}

const char *mapfile_getName(MapHandle map) { return headerOf(map)->name; }
uint32_t mapfile_getChunkCount(MapHandle map) { return headerOf(map)->chunkCount; }

uint32_t mapfile_readChunkCount(const char *mapPath)
{
    uint32_t count = 0;
    GeioSlot *dir = mapfile_openDirectory(mapPath, &count);
    if (dir == nullptr) return 0;
    geio_fclose(dir);
    return count;
}

// 16 is the size of one MapChunk; the header and lock counts that mapfile_open adds are not
// included.
uint32_t mapfile_getChunkTableSize(const char *mapPath) { return 16 * mapfile_readChunkCount(mapPath); }

// Returns the new number of holders, or 0 when nothing was locked. A chunk that has memory just
// gains a holder; otherwise a dynamic chunk gets a heap block, chunk 0 a static allocation, and
// the data is read from the file.
int mapfile_lockChunk(MapHandle map, uint32_t index)
{
    if (index >= mapfile_getChunkCount(map)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "chunk %u beyond the chunks of [%s]", index, mapfile_getName(map));
        return 0;
    }
    MapChunk &c = map[index];
    // A range chunk keeps a global map address in this field, so a nonzero address alone does not
    // prove that data is loaded.
    if (c.address != 0 && (mapfile_isDynamic(c) || index == 0)) {
        uint32_t count = mapfile_lockCount(map, index);
        // One more holder would wrap the 16-bit count to 0 and make the chunk look unlocked.
        if (count == MAPFILE_MAX_LOCKS) {
            ENGINE_FATAL("chunk %u of [%s] locked %u times", index, mapfile_getName(map), count);
            return 0;
        }
        // Data without a holder means the block is floating, so it must be pinned before a caller
        // uses a pointer into it. Chunk 0 is static and needs no pin.
        if (count == 0 && mapfile_isDynamic(c)) mapcache_lockBlock(mapcache_pointerAt(c.address));
        setLockCount(map, index, ++count);
        return static_cast<int>(count);
    }
    if (index != 0 && !mapfile_isDynamic(c)) {
        // Range chunks are read header by header, never locked whole.
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "range chunk %u of [%s] cannot be locked", index, mapfile_getName(map));
        return 0;
    }
    uint8_t *block;
    if (mapfile_isDynamic(c)) {
        block = static_cast<uint8_t *>(mapcache_allocChunk(c.size, map, index));
        if (block == nullptr) {
            ENGINE_FATAL("dynamic cache allocation failure");
            return 0;
        }
    } else {
        block = static_cast<uint8_t *>(mapcache_allocStatic(c.size));
        if (block == nullptr) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "static cache allocation failure (%d bytes)\n",
                              static_cast<int>(c.size));
            return 0;
        }
    }
    // Set before the read, so that the handler called at its end already finds the chunk locked.
    setLockCount(map, index, 1);
    mapfile_readChunk(map, index, block);
    return 1;
}

// The address is stored after the whole chunk has been read, and the handler runs last, when it
// can already reach the data. A failed step leaves the address as it was and calls no handler.
void mapfile_readChunk(MapHandle map, uint32_t index, uint8_t *block)
{
    MapChunk &c = map[index];
    const char *name = mapfile_getName(map);
    GeioSlot *file = geio_fopen(name, "rb");
    if (file == nullptr) {
        ENGINE_FATAL("cant open file %s for input", name);
        return;
    }
    int32_t offset = static_cast<int32_t>(c.offset & ~FMT_CHUNK_DYNAMIC);
    if (geio_fseek(file, offset, 0) != 0) {
        geio_fclose(file);
        ENGINE_FATAL("can't seek to chunk %u in [%s]", index, name);
        return;
    }
    if (geio_fread(block, static_cast<int32_t>(c.size), file) != static_cast<int32_t>(c.size)) {
        geio_fclose(file);
        ENGINE_FATAL("can't read chunk %u (%u bytes) of [%s]", index, c.size, name);
        return;
    }
    c.address = mapcache_offsetOf(block);
    geio_fclose(file);
    callHandler(map, index, 0);
}

int mapfile_unlockChunk(MapHandle map, uint32_t index)
{
    if (index >= mapfile_getChunkCount(map)) return 0;
    MapChunk &c = map[index];
    if (!mapfile_isDynamic(c)) {
        ENGINE_FATAL("Attempt to unlock static chunk");
        return 0;
    }
    uint32_t count = mapfile_lockCount(map, index);
    if (count == 0) return 0;
    setLockCount(map, index, --count);
    // From here the block may slide or be evicted, so pointers taken from mapfile_chunkData must
    // not be used any more.
    if (count == 0) mapcache_unlockBlock(mapcache_pointerAt(c.address));
    return static_cast<int>(count);
}

// A slide takes two calls, first with 0 and then with the new offset, because a new address is
// accepted only once the old one is cleared. An eviction is the first call alone: the next lock
// finds address 0 and reads the chunk from the file again.
void mapfile_moveChunk(MapHandle map, uint32_t index, uint32_t newAddress)
{
    MapChunk &c = map[index];
    if (mapfile_lockCount(map, index) != 0) {
        ENGINE_FATAL("cannot move a locked chunk\n");
        return;
    }
    if (newAddress != 0) {
        if (c.address != 0) {
            ENGINE_FATAL("chunk being moved at non NULL address\n");
            return;
        }
        c.address = newAddress;
        callHandler(map, index, 0);
    } else {
        if (c.address == 0) {
            ENGINE_FATAL("chunk address non zero\n");
            return;
        }
        uint32_t old = c.address;
        c.address = 0;
        callHandler(map, index, old);
    }
}

uint8_t *mapfile_chunkData(MapHandle map, uint32_t index)
{
    if (index >= mapfile_getChunkCount(map)) return nullptr;
    const MapChunk &c = map[index];
    // The address of a range chunk is not a cache offset; converting it would give a pointer to
    // unrelated memory.
    if (index != 0 && !mapfile_isDynamic(c)) return nullptr;
    return mapcache_pointerAt(c.address);
}

uint32_t mapfile_lockCount(MapHandle map, uint32_t index) { return lockCounts(map)[index]; }

uint32_t mapfile_chunkRecords(MapHandle map, uint32_t index)
{
    return index < mapfile_getChunkCount(map) ? map[index].info & FMT_INFO_COUNT_MASK : 0;
}

// Chunk 0 must be loaded, as its bytes are read and rewritten here. The checks come before the
// first write, so a refused map keeps its own extent and its range chunks get no address.
uint32_t mapfile_placeMap(MapHandle map, uint32_t base, const char *extentText)
{
    const char *name = mapfile_getName(map);
    uint8_t *gi = mapfile_chunkData(map, 0);
    uint32_t mapStart = gebytes_readU32(gi + FMT_GI_MAP_START), mapEnd = gebytes_readU32(gi + FMT_GI_MAP_END);
    int32_t x1 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)),
            y1 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1));
    int32_t x2 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)),
            y2 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2));
    if (mapStart >= mapEnd) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "[%s] mapStart >= mapEnd", name);
        return 0;
    }
    if (x2 < x1 || y2 < y1) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "[%s] invalid map bounds [%d:%d %d:%d]", name, x1, x2, y1, y2);
        return 0;
    }
    // The chunks must tile the file from offset 0: then every global address of the map lies
    // in exactly one chunk, and no other map's range overlaps it.
    uint32_t count = mapfile_getChunkCount(map);
    // Summed in 64 bits so that large sizes cannot wrap to a matching total. Chunks of 100, 50 and
    // 30 bytes must start at 0, 100 and 150, with mapEnd at 180.
    uint64_t sum = 0;
    bool contiguous = true;
    for (uint32_t i = 0; i < count; ++i) {
        if ((map[i].offset & ~FMT_CHUNK_DYNAMIC) != sum) contiguous = false;
        sum += map[i].size;
    }
    if (sum != uint64_t(mapEnd) - mapStart || mapStart != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map error [%s] chunk sizes(%d) != %s(%d)!\n", name, static_cast<int>(sum),
                          extentText, static_cast<int>(mapEnd - mapStart));
        return 0;
    }
    if (!contiguous) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map error [%s] chunks do not tile the file", name);
        return 0;
    }
    int32_t fileSize = os_getFileSize(name);
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) < sum) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map error [%s] file of %d bytes is shorter than its chunks (%d)", name,
                          fileSize, static_cast<int>(sum));
        return 0;
    }
    // The relocated end, base + sum, is written back as a 32-bit value and must fit.
    if (uint64_t(base) + sum > 0xFFFFFFFFull) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map [%s] does not fit the map address space", name);
        return 0;
    }
    gebytes_writeU32(gi + FMT_GI_MAP_START, mapStart + base);
    gebytes_writeU32(gi + FMT_GI_MAP_END, mapEnd + base);
    // With base 0x100000, a range chunk at offset 0x2000 gets address 0x102000. Dynamic chunks
    // have no address until they are locked, and chunk 0 already holds a cache offset.
    for (uint32_t i = 1; i < count; ++i)
        if (!mapfile_isDynamic(map[i])) map[i].address = base + map[i].offset;
    return static_cast<uint32_t>(sum);
}

int mapfile_readRecord(uint8_t *out, MapHandle map, uint32_t chunk, uint32_t n, int size)
{
    std::memset(out, 0, static_cast<size_t>(size));
    if (chunk == 0 || n >= mapfile_chunkRecords(map, chunk)) return 0;
    // n is below a 24-bit count, so n + 1 cannot wrap. Record 4 of 12 bytes needs a chunk of at
    // least 60 bytes.
    if (uint64_t(n + 1) * static_cast<uint32_t>(size) > map[chunk].size || mapfile_lockChunk(map, chunk) == 0) return 0;
    std::memcpy(out, mapfile_chunkData(map, chunk) + n * static_cast<uint32_t>(size), static_cast<size_t>(size));
    mapfile_unlockChunk(map, chunk);
    return 1;
}

static char *baseNameOf(char *path)
{
    char *base = path;
    for (char *p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

// The detailed pass must finish before a basemap is judged, because the areas it collects decide
// the conflicts. Each loaded map raises base by its size; a refused one uses up neither a slot nor
// addresses.
uint32_t mapfile_loadKind(const MapLoadPlan *plan, int found, uint32_t base, MapLoadCounts *counts)
{
    *counts = MapLoadCounts{};
    static char areas[MAPFILE_MAX_KIND_MAPS][4];
    int capacity = plan->capacity < MAPFILE_MAX_KIND_MAPS ? plan->capacity : MAPFILE_MAX_KIND_MAPS;
    bool full = false;
    for (int pass = 0; pass < 2 && !full; ++pass) {
        for (int i = 0; i < found && !full; ++i) {
            char *path = os_getFileName(i, plan->kind);
            if (path == nullptr) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map %d has no name", i);
                continue;
            }
            char *name = baseNameOf(path);
            // Changed in place, so the tests below ignore case and loadOne receives the
            // upper-cased name too.
            for (char *p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            bool basemap = false;
            if (std::strlen(name) < 6 || name[4] != plan->letter) {
                plan->badName(i, path);
                if (pass == 1) continue;
            } else {
                basemap = name[5] == 'B';
            }
            // With letter 'R', ABCDRB01 waits for the second pass and is dropped there if a
            // detailed map of area ABCD was loaded.
            if (basemap != (pass == 1)) continue;
            if (pass == 1) {
                bool conflict = false;
                for (int d = 0; d < counts->detailed && !conflict; ++d) conflict = std::memcmp(areas[d], name, 4) == 0;
                if (conflict) {
                    counts->conflicts++;
                    continue;
                }
            }
            char area[4] = {};
            std::memcpy(area, name, std::strlen(name) < 4 ? std::strlen(name) : 4);
            uint32_t size = plan->loadOne(path, counts->detailed + counts->base, base, pass == 1);
            if (size == 0) continue;
            if (pass == 0) std::memcpy(areas[counts->detailed++], area, 4);
            else counts->base++;
            base += size;
            if (counts->detailed + counts->base >= capacity) {
                ENLOG_WARN(LOG_CH_ENGINE, "can't load more than %d maps", capacity);
                full = true;
            }
        }
    }
    // The remainder covers maps refused by loadOne, names the provider did not give, and files not
    // reached once the table was full.
    counts->errors = found - counts->detailed - counts->base - counts->conflicts;
    return base;
}

uint32_t mapfile_getMapStart(MapHandle map) { return gebytes_readU32(mapfile_chunkData(map, 0) + FMT_GI_MAP_START); }
uint32_t mapfile_getMapEnd(MapHandle map) { return gebytes_readU32(mapfile_chunkData(map, 0) + FMT_GI_MAP_END); }

// Clears the handler table, so handlers must be registered again afterwards.
void mapfile_reset() { mapfile_init(); }
FW_RESET(mapfile_reset, FWRESET_MAPDATA);
