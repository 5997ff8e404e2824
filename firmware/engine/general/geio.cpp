// The engine's pool of 100 file slots over platform files. Read-only files stay open after close
// so a reopen of the same path reuses the handle, and reads seek only when the position moved.
#include "engine/general/geio.h"

#include "engine/general/enlog.h"
#include "platform/fwreset.h"

#include <cstddef>
#include <cstring>

static GeioSlot s_slots[GEIO_SLOT_COUNT];
static GeDList s_open;
static GeDList s_kept; // closed by the caller, still open on the platform; oldest at the head
static GeDList s_free;
static bool s_initialised;

static GeioSlot *slotOf(GeDListNode *node) { return reinterpret_cast<GeioSlot *>(node); }

static bool isValid(const GeioSlot *slot)
{
    if (slot == nullptr) return false;
    uintptr_t p = reinterpret_cast<uintptr_t>(slot), first = reinterpret_cast<uintptr_t>(&s_slots[0]);
    if (p < first || p >= first + sizeof s_slots) return false;
    return (p - first) % sizeof(GeioSlot) == 0;
}

static bool isOpen(const GeioSlot *slot)
{
    for (const GeDListNode *n = s_open.head; n != nullptr; n = n->next)
        if (n == &slot->link) return true;
    return false;
}

static void moveTo(GeDList *from, GeDList *to, GeioSlot *slot)
{
    gedlist_unlink(from, &slot->link);
    gedlist_append(to, &slot->link);
}

static void closeOldestKept()
{
    GeioSlot *oldest = slotOf(s_kept.head);
    moveTo(&s_kept, &s_free, oldest);
    os_fclose(oldest->file);
    oldest->file = nullptr;
}

// Seeks the platform file to the logical position when they differ.
static bool syncPosition(GeioSlot *slot)
{
    if (slot->filePos == slot->logicalPos) return true;
    if (os_fseek(slot->file, static_cast<int32_t>(slot->logicalPos), 0) != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "can't seek to [%d] in [%s]", static_cast<int>(slot->logicalPos),
                          slot->name);
        return false;
    }
    slot->filePos = slot->logicalPos;
    return true;
}

void geio_init()
{
    if (s_initialised) {
        for (GeDListNode *n = s_open.head; n != nullptr; n = n->next)
            ENLOG_ERROR(LOG_CH_ENGINE, "file [%s] was still opened", slotOf(n)->name);
    }
    std::memset(s_slots, 0, sizeof s_slots);
    gedlist_init(&s_open);
    gedlist_init(&s_kept);
    gedlist_init(&s_free);
    for (GeioSlot &slot : s_slots) gedlist_append(&s_free, &slot.link);
    s_initialised = true;
}

void geio_closeCached()
{
    if (!s_initialised) return;
    while (s_kept.head != nullptr) {
        GeioSlot *slot = slotOf(s_kept.head);
        os_fclose(slot->file);
        slot->file = nullptr;
        moveTo(&s_kept, &s_free, slot);
    }
}

GeioSlot *geio_fopen(const char *path, const char *mode)
{
    if (!s_initialised) geio_init();
    bool readOnly = std::strchr(mode, 'w') == nullptr && std::strchr(mode, '+') == nullptr;
    if (readOnly) {
        for (GeDListNode *n = s_kept.tail; n != nullptr; n = n->prev) {
            GeioSlot *slot = slotOf(n);
            if (std::strcmp(slot->name, path) != 0) continue;
            slot->keepOpen = 1;
            slot->logicalPos = 0;
            moveTo(&s_kept, &s_open, slot);
            return slot;
        }
    }
    if (s_free.head == nullptr) {
        // With every slot handed out there is nothing to recycle.
        if (s_kept.head == nullptr) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "no free I/O slot for [%s]", path);
            return nullptr;
        }
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 1, "Recycling I/O slots\n");
        closeOldestKept();
    }
    GeioSlot *slot = slotOf(s_free.head);
    OsFile file = os_fopen(path, mode);
    if (file == nullptr && s_kept.head != nullptr) {
        // The system may have fewer handles than the pool keeps: give it the oldest kept one.
        closeOldestKept();
        file = os_fopen(path, mode);
    }
    if (file == nullptr) return nullptr;
    moveTo(&s_free, &s_open, slot);
    slot->file = file;
    slot->filePos = 0;
    slot->logicalPos = 0;
    slot->keepOpen = readOnly ? 1 : 0;
    std::strncpy(slot->name, path, GEIO_NAME_SIZE - 1);
    slot->name[GEIO_NAME_SIZE - 1] = '\0';
    return slot;
}

// An open slot; a closed one may be on the kept list or free again, its handle stale.
static bool usable(const GeioSlot *slot)
{
    if (!isValid(slot)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "invalid arg fp=%p", static_cast<const void *>(slot));
        return false;
    }
    if (!isOpen(slot)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "file [%s] used after its close", slot->name);
        return false;
    }
    return true;
}

int geio_fclose(GeioSlot *slot)
{
    if (!isValid(slot)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "invalid arg fp=%p", static_cast<void *>(slot));
        return 1;
    }
    // A second close would unlink the slot from a list it is not on and tie the lists in a
    // loop that the next open never leaves.
    if (!isOpen(slot)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "file [%s] closed twice", slot->name);
        return 1;
    }
    if (slot->keepOpen) {
        moveTo(&s_open, &s_kept, slot);
    } else {
        os_fclose(slot->file);
        slot->file = nullptr;
        moveTo(&s_open, &s_free, slot);
    }
    return 0;
}

int geio_fseek(GeioSlot *slot, int32_t offset, int whence)
{
    if (!usable(slot)) return -1;
    if (whence != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "seek mode not implemented [%d]", whence);
        return -1;
    }
    slot->logicalPos = static_cast<uint32_t>(offset);
    return 0;
}

int32_t geio_fread(void *buffer, int32_t count, GeioSlot *slot)
{
    if (!usable(slot)) return 0;
    if (!syncPosition(slot)) return 0;
    int32_t got = os_fread(buffer, count, slot->file);
    if (got < 0) got = 0;
    slot->filePos += static_cast<uint32_t>(got);
    slot->logicalPos += static_cast<uint32_t>(got);
    return got;
}

int32_t geio_fwrite(const void *buffer, int32_t count, GeioSlot *slot)
{
    if (!usable(slot)) return 0;
    if (!syncPosition(slot)) return 0;
    int32_t put = os_fwrite(buffer, count, slot->file);
    if (put < 0) put = 0;
    slot->filePos += static_cast<uint32_t>(put);
    slot->logicalPos += static_cast<uint32_t>(put);
    return put;
}

void geio_reset()
{
    if (s_initialised)
        for (GeioSlot &slot : s_slots)
            if (slot.file != nullptr) os_fclose(slot.file);
    std::memset(s_slots, 0, sizeof s_slots);
    gedlist_init(&s_open);
    gedlist_init(&s_kept);
    gedlist_init(&s_free);
    s_initialised = false;
}
FW_RESET(geio_reset, FWRESET_GENERAL);
