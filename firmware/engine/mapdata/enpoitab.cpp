// POI map tables: parted name stores with end offsets, NUL-terminated place and settlement
// names, the multi-language type, category and content-tag tables, icons, the place index
// and the address-format tables.
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/neighbours.h"

#include <cstring>

namespace {

// A text and its length as stored, or length < 0 when the entry is damaged.
struct Entry {
    // Points into the locked text chunk, not at a copy, so an entry must be used or copied out
    // while its TablePair still exists.
    const uint8_t *text;
    int32_t length;
};

// Both chunks of one table locked for a scope.
class TablePair {
  public:
    TablePair(MapHandle map, int textChunk, int offsChunk)
        : m_text(map, static_cast<uint32_t>(textChunk)), m_offs(map, static_cast<uint32_t>(offsChunk)), m_map(map),
          m_textChunk(textChunk), m_offsChunk(offsChunk)
    {
    }
    // A lock that succeeded but has no data behind it also counts as not held, so entry() and
    // start() can go on to read through both pointers.
    bool held() const { return m_text.held() && m_offs.held() && m_text.data() && m_offs.data(); }
    // Counts the records of the offset chunk as the map states them; entry() still checks each
    // index against the chunk's real size.
    uint32_t count() const { return mapfile_chunkRecords(m_map, static_cast<uint32_t>(m_offsChunk)); }
    // Entry i between offset i and offset i + 1; `slot` bytes per offset.
    Entry entry(uint32_t i, int slot) const
    {
        // The end offset needs its three bytes inside the chunk too: with 4-byte slots, entry 2
        // reads offsets at 8 and 12 and needs 3 * 4 + 3 = 15 bytes. The product is taken in 64
        // bits so that a large index cannot wrap past the check.
        if (!held() || uint64_t(i + 1) * static_cast<uint32_t>(slot) + 3 > m_map[m_offsChunk].size)
            return {nullptr, -1};
        uint32_t a = gebytes_readU24(m_offs.data() + i * static_cast<uint32_t>(slot));
        uint32_t b = gebytes_readU24(m_offs.data() + (i + 1) * static_cast<uint32_t>(slot));
        // Subtracting in 64 bits keeps reversed offsets negative instead of wrapping to a huge
        // length: offsets 500 and 480 give -20, which callers can then print in their log line.
        int64_t length = int64_t(b) - a;
        const uint8_t *text = textAt(a);
        if (length < 0 || text == nullptr) return {text, length < 0 ? static_cast<int32_t>(length) : -1};
        // The start was checked by textAt(); this checks the end, so that a copy of the whole
        // entry stays inside the text chunk.
        uint64_t room = m_map[m_textChunk].size - (text - m_text.data());
        if (uint64_t(length) > room) return {text, -1};
        return {text, static_cast<int32_t>(length)};
    }
    // Start offset i of a table without end offsets.
    const uint8_t *start(uint32_t i, uint32_t *room) const
    {
        // Only offset i itself has to fit here, so the last entry works without a following
        // offset. The room up to the end of the chunk takes the place of a length and is written
        // only when a text is returned.
        if (!held() || uint64_t(i + 1) * FMT_NAME_OFFSET_ENTRY > m_map[m_offsChunk].size) return nullptr;
        const uint8_t *text = textAt(gebytes_readU24(m_offs.data() + i * FMT_NAME_OFFSET_ENTRY));
        if (text != nullptr) *room = static_cast<uint32_t>(m_map[m_textChunk].size - (text - m_text.data()));
        return text;
    }

  private:
    const uint8_t *textAt(uint32_t value) const
    {
        // Stored offsets count from the same origin as the chunk's own offset, whose flag bit is
        // masked off first. With a base of 0x1000, the value 0x1040 lies 0x40 bytes into the text.
        // Testing value < base first keeps the subtraction from wrapping. A value exactly at the
        // chunk's end is refused as well, even for an entry of length 0.
        uint32_t base = m_map[m_textChunk].offset & ~FMT_CHUNK_DYNAMIC;
        if (value < base || value - base >= m_map[m_textChunk].size) return nullptr;
        return m_text.data() + (value - base);
    }
    MapChunkLock m_text, m_offs;
    MapHandle m_map;
    int m_textChunk, m_offsChunk;
};

// Copies at most 71 bytes and the NUL; returns the length copied.
int copyName(char *out, const uint8_t *text, int32_t length)
{
    // The buffer needs room for FMT_NAME_MAX_LENGTH + 1 bytes. A negative length gives an empty
    // string, and nothing is copied then because the text may be null.
    int n = length < 0 ? 0 : (length > FMT_NAME_MAX_LENGTH ? FMT_NAME_MAX_LENGTH : length);
    if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

// The part holding entry `index` of a store split over `parts` chunk pairs and the entry's
// index within it; false past all parts (or past the first empty part when asked to stop).
bool findPart(MapHandle map, int offsBase, int parts, int index, bool stopAtEmpty, int *part, uint32_t *local)
{
    // Negative indexes go first, because the comparison below casts the index to unsigned.
    if (index < 0) return false;
    uint32_t sum = 0;
    for (int k = 0; k < parts; ++k) {
        uint32_t count = mapfile_chunkRecords(map, static_cast<uint32_t>(offsBase + k));
        if (count == 0 && stopAtEmpty) return false;
        // With parts of 100 and 50 records, index 120 fails 120 < 100, passes 120 < 150 and
        // becomes record 20 of part 1. Empty parts that are not stopped at add nothing and are
        // stepped over.
        if (static_cast<uint32_t>(index) < sum + count) {
            *part = k;
            *local = static_cast<uint32_t>(index) - sum;
            return true;
        }
        sum += count;
    }
    return false;
}

// Must be called with the same stopAtEmpty as findPart() gets for that store; otherwise the count
// and the range of indexes that can be found no longer agree.
int partedCount(MapHandle map, int offsBase, int parts, bool stopAtEmpty)
{
    int sum = 0;
    for (int k = 0; k < parts; ++k) {
        uint32_t count = mapfile_chunkRecords(map, static_cast<uint32_t>(offsBase + k));
        if (count == 0 && stopAtEmpty) break;
        sum += static_cast<int>(count);
    }
    return sum;
}

// A parted name with end offsets, cut to 71 characters with a log line when longer.
int partedName(char *out, MapHandle map, int textBase, int offsBase, int parts, int index, bool postal)
{
    // Terminated before anything can fail, so each early return leaves an empty string behind.
    out[0] = '\0';
    int part = 0;
    uint32_t local = 0;
    if (!findPart(map, offsBase, parts, index, true, &part, &local)) return 0;
    TablePair pair(map, textBase + part, offsBase + part);
    Entry e = pair.entry(local, FMT_NAME_OFFSET_ENTRY);
    if (e.length > FMT_NAME_MAX_LENGTH)
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 3, postal ? "invalid poi postalCode len=[%d]" : "invalid poi name len=[%d]",
                          e.length);
    // An empty or damaged postal code is logged together with the map's tag, while an empty or
    // damaged POI name just returns 0.
    if (e.length <= 0 && postal) {
        char tag[FMT_PGI_NAME_SIZE];
        enpoi_getMapTag(tag, map);
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 3, "invalid poi postalCode len=[%d] [%s]", e.length, tag);
    }
    return e.length > 0 ? copyName(out, e.text, e.length) : 0;
}

// A place or settlement name: NUL-terminated from its start, at most 71 bytes, never past the
// end of its text chunk.
int placeName(char *out, MapHandle map, int offsBase, int index)
{
    out[0] = '\0';
    int part = 0;
    uint32_t local = 0, room = 0;
    // Empty parts do not end the search here, unlike in partedName(); the place and settlement
    // counts below pass the same false.
    if (!findPart(map, offsBase, FMT_IC_PLACE_CHUNKS, index, false, &part, &local)) return 0;
    // Places and settlements share the text chunks; only the offset chunks passed in by the caller
    // differ.
    TablePair pair(map, FMT_IC_PLACE_TEXT + part, offsBase + part);
    const uint8_t *text = pair.start(local, &room);
    if (text == nullptr) return 0;
    // The loop tests the remaining room before it reads a byte, so a name without a NUL at the end
    // of the chunk stops there.
    int n = 0;
    while (n < FMT_NAME_MAX_LENGTH && static_cast<uint32_t>(n) < room && text[n] != 0) ++n;
    return copyName(out, text, n);
}

// The language byte of an entry (0 without the prefix) and its text after the prefix.
int languageOf(Entry *e)
{
    // A leading zero byte marks the prefix and the next byte is the language. The entry itself is
    // changed to start after the prefix, so this must run just once per entry.
    if (e->length >= FMT_LANG_PREFIX && e->text[0] == 0) {
        int language = e->text[1];
        e->text += FMT_LANG_PREFIX;
        e->length -= FMT_LANG_PREFIX;
        return language;
    }
    return 0;
}

// Entry i of a multi-language table with blocks of `count`, in `language`: pass 1 looks for an
// entry of that language among i, i + count, ...; pass 2 takes entry i.
Entry translated(const TablePair &pair, int slot, uint32_t i, uint32_t count, int language)
{
    // With 40 names per block and i = 3, the entries tried are 3, 43, 83 and so on up to the
    // table's end. A count of 0 would never advance k, so the loop is skipped for it.
    uint32_t size = pair.count();
    for (uint32_t k = i; count > 0 && k < size; k += count) {
        Entry e = pair.entry(k, slot);
        // A damaged entry in one block does not end the search, as a later block may still hold
        // the wanted language.
        if (e.length < 0) continue;
        if (languageOf(&e) == language) return e;
    }
    // The fallback is the entry of the first block in whatever language it has. A damaged one is
    // returned with its negative length, so that tableName() can log it.
    Entry e = pair.entry(i, slot);
    if (e.length >= 0) languageOf(&e);
    return e;
}

// Damaged and overlong entries are both logged, but an overlong one is still copied in shortened
// form. An empty entry gives an empty string without a log line.
int tableName(char *out, const Entry &e, const char *what)
{
    out[0] = '\0';
    if (e.length < 0 || e.length > FMT_NAME_MAX_LENGTH)
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 3, "invalid poi %s len=[%d]", what, e.length);
    return e.length > 0 ? copyName(out, e.text, e.length) : 0;
}

const uint8_t *chunkBytes(const MapChunkLock &lock) { return lock.held() ? lock.data() : nullptr; }

} // namespace

int enpoi_getLanguage() { return la_getLanguage(); }

int enpoi_getPoiName(char *out, MapHandle map, int index)
{
    return partedName(out, map, FMT_IC_NAME_TEXT, FMT_IC_NAME_OFFS, FMT_IC_NAME_CHUNKS, index, false);
}
int enpoi_getPostalCode(char *out, MapHandle map, int index)
{
    return partedName(out, map, FMT_IC_POSTAL_TEXT, FMT_IC_POSTAL_OFFS, FMT_IC_POSTAL_CHUNKS, index, true);
}
int enpoi_getPlaceName(char *out, MapHandle map, int index) { return placeName(out, map, FMT_IC_PLACE_OFFS, index); }
int enpoi_getSettlementName(char *out, MapHandle map, int index)
{
    return placeName(out, map, FMT_IC_SETTLEMENT_OFFS, index);
}
int enpoi_getNameCount(MapHandle map) { return partedCount(map, FMT_IC_NAME_OFFS, FMT_IC_NAME_CHUNKS, true); }
int enpoi_getPostalCodeCount(MapHandle map) { return partedCount(map, FMT_IC_POSTAL_OFFS, FMT_IC_POSTAL_CHUNKS, true); }
int enpoi_getPlaceNameCount(MapHandle map) { return partedCount(map, FMT_IC_PLACE_OFFS, FMT_IC_PLACE_CHUNKS, false); }
int enpoi_getSettlementNameCount(MapHandle map)
{
    return partedCount(map, FMT_IC_SETTLEMENT_OFFS, FMT_IC_PLACE_CHUNKS, false);
}

int enpoi_getPlaceIndexCount(MapHandle map) { return static_cast<int>(mapfile_chunkRecords(map, FMT_IC_PLACE_INDEX)); }

// The buffer is cleared first, so a caller that ignores the 0 result sees an all-zero record.
int enpoi_getGlobalPlaceIndex(uint8_t *out, MapHandle map, int n)
{
    std::memset(out, 0, FMT_POI_PLACE_ENTRY);
    int count = enpoi_getPlaceIndexCount(map);
    MapChunkLock lock(map, FMT_IC_PLACE_INDEX);
    // The test against count comes before n + 1 is formed, so the addition cannot overflow. The
    // size test covers a record count larger than the chunk really is.
    if (n < 0 || n >= count || uint64_t(n + 1) * FMT_POI_PLACE_ENTRY > map[FMT_IC_PLACE_INDEX].size ||
        !chunkBytes(lock)) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "invalid globalPlaceIndex=%d > %d", n, count);
        return 0;
    }
    std::memcpy(out, lock.data() + n * FMT_POI_PLACE_ENTRY, FMT_POI_PLACE_ENTRY);
    return 1;
}

int enpoi_getCategoryCount(MapHandle map) { return static_cast<int>(mapfile_chunkRecords(map, FMT_IC_CATEGORY_CODES)); }

int enpoi_getCategoryCode(MapHandle map, int i)
{
    // Codes take one byte each, so the index is also compared with the chunk's size. A 0 result
    // may mean a bad index or an unreadable chunk as well as a stored 0.
    if (i < 0 || i >= enpoi_getCategoryCount(map) || static_cast<uint32_t>(i) >= map[FMT_IC_CATEGORY_CODES].size)
        return 0;
    MapChunkLock lock(map, FMT_IC_CATEGORY_CODES);
    return chunkBytes(lock) ? lock.data()[i] : 0;
}

int enpoi_getCategoryName(char *out, MapHandle map, int i)
{
    out[0] = '\0';
    TablePair pair(map, FMT_IC_CATEGORY_TEXT, FMT_IC_CATEGORY_OFFS);
    uint32_t count = static_cast<uint32_t>(enpoi_getCategoryCount(map));
    // The names of the first language block must be as many as the categories.
    uint32_t scanned = 0;
    // The language of the first prefixed entry; -1 until one is found.
    int first = -1;
    // Counts entries until the prefix language changes. Languages 1, 1, 2, 2 stop the scan at 2;
    // if the map states 3 categories, that is a mismatch. Damaged entries and those without a
    // prefix are counted as part of the block.
    for (; scanned < pair.count(); ++scanned) {
        Entry e = pair.entry(scanned, FMT_NAME_OFFSET_ENTRY);
        if (e.length <= 1 || e.text[0] != 0) continue;
        if (first < 0) first = e.text[1];
        else if (e.text[1] != first) break;
    }
    // Only too few names are treated as corrupt; when the scan finds more than the stated count,
    // that count stays in force.
    if (scanned < count) {
        char tag[FMT_PGI_NAME_SIZE];
        enpoi_getMapTag(tag, map);
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "POIs corrupt. Category name count %d, header count %d, mapname %s",
                          static_cast<int>(scanned), static_cast<int>(count), tag);
        // The output holds "?" here although the returned length is 0, so callers that look only
        // at the length will miss it.
        if (i >= 0 && static_cast<uint32_t>(i) >= scanned) {
            std::strcpy(out, "?");
            return 0;
        }
        // The shorter block length also becomes the step from one language to the next in
        // translated(), which keeps the remaining names aligned across languages.
        count = scanned;
    }
    if (i < 0 || static_cast<uint32_t>(i) >= count) return 0;
    return tableName(out, translated(pair, FMT_NAME_OFFSET_ENTRY, static_cast<uint32_t>(i), count, enpoi_getLanguage()),
                     "category");
}

int enpoi_getTypeCount(MapHandle map) { return static_cast<int>(mapfile_chunkRecords(map, FMT_IC_TYPE_TABLE)); }

// Returns 0 for a bad index or an unreadable table, the same as for a stored 0. The word is read
// out before the unlock, so nothing points into the table afterwards.
uint32_t enpoi_getTypeWord(MapHandle map, int i)
{
    if (i < 0 || i >= enpoi_getTypeCount(map) || uint64_t(i + 1) * 4 > map[FMT_IC_TYPE_TABLE].size) return 0;
    poifile_lockTypeTable(map);
    const uint8_t *table = mapfile_chunkData(map, FMT_IC_TYPE_TABLE);
    uint32_t word = table != nullptr ? gebytes_readU32(table + 4 * i) : 0;
    poifile_unlockTypeTable(map);
    return word;
}

static int typeName(char *out, MapHandle map, int i, int language)
{
    out[0] = '\0';
    if (i < 0 || i >= enpoi_getTypeCount(map)) return 0;
    TablePair pair(map, FMT_IC_TYPE_TEXT, FMT_IC_TYPE_OFFS);
    // The low 16 bits of the type word choose the name, so type i need not use name i. With 200
    // types and a low half of 5, the entries tried are 5, 205, 405 and so on.
    uint32_t index = enpoi_getTypeWord(map, i) & 0xFFFF;
    return tableName(
        out, translated(pair, FMT_NAME_OFFSET_ENTRY, index, static_cast<uint32_t>(enpoi_getTypeCount(map)), language),
        "featureName");
}
int enpoi_getTypeName(char *out, MapHandle map, int i) { return typeName(out, map, i, enpoi_getLanguage()); }
// Language 0 matches entries without a language prefix, whatever language is currently set.
int enpoi_getTypeNameDefault(char *out, MapHandle map, int i) { return typeName(out, map, i, 0); }

// Only an index out of range gives -1; a word that cannot be read gives category 0.
int enpoi_getTypeCategory(MapHandle map, int i)
{
    if (i < 0 || i >= enpoi_getTypeCount(map)) return -1;
    return static_cast<int>(enpoi_getTypeWord(map, i) >> FMT_TYPE_CATEGORY_SHIFT);
}

int enpoi_getTypeIcon(char *out, MapHandle map, int i)
{
    out[0] = '\0';
    if (i < 0 || i >= enpoi_getTypeCount(map)) return 0;
    // Icons are indexed by the type number itself and have no language blocks, but their offsets
    // are spaced FMT_ICON_SLOT bytes apart.
    TablePair pair(map, FMT_IC_ICON_TEXT, FMT_IC_ICON_OFFS);
    return tableName(out, pair.entry(static_cast<uint32_t>(i), FMT_ICON_SLOT), "typeIcon");
}

int enpoi_getContentTag(char *out, MapHandle map, int tag)
{
    out[0] = '\0';
    TablePair pair(map, FMT_IC_TAG_TEXT, FMT_IC_TAG_OFFS);
    int language = enpoi_getLanguage();
    // Entries are matched by their tag byte and not by position, so both passes scan the table.
    // The first wants the current language, the second takes the first match in any language.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t k = 0; k < pair.count(); ++k) {
            Entry e = pair.entry(k, FMT_NAME_OFFSET_ENTRY);
            if (e.length < 0) {
                ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 3, "invalid poi contentTag len=[%d]", e.length);
                continue;
            }
            int entryLanguage = languageOf(&e);
            // The length is tested before the first byte is read, since nothing may be left after
            // the prefix.
            if ((pass == 0 && entryLanguage != language) || e.length < 1 || e.text[0] != tag) continue;
            // Drops the tag byte, which serves as the key: an entry 'A', 'C', 'a', 'f', 'e' asked
            // for with tag 65 gives "Cafe".
            ++e.text;
            --e.length;
            return tableName(out, e, "contentTag");
        }
    }
    return 0;
}

// Takes no lock of its own, so chunk 0 of the map must already be in memory. The two functions
// below need the same.
int enpoi_getMapEncoding(MapHandle map) { return mapfile_chunkData(map, 0)[FMT_PGI_ENCODING]; }

void enpoi_getMapTag(char *out, MapHandle map)
{
    // The output needs FMT_PGI_NAME_SIZE bytes; its last one is kept for the NUL, so a name that
    // fills the field is still terminated.
    std::memcpy(out, mapfile_chunkData(map, 0) + FMT_PGI_NAME, FMT_PGI_NAME_SIZE - 1);
    out[FMT_PGI_NAME_SIZE - 1] = '\0';
}

const uint8_t *enpoi_getGlobalInfo(MapHandle map) { return mapfile_chunkData(map, 0); }

int enpoi_getFormatCount(MapHandle map, int k)
{
    // Chunk 0 holds the global information, so 0 can stand for a table the map does not have.
    int chunk = poifile_getExtraTableChunk(map, k);
    return chunk ? static_cast<int>(mapfile_chunkRecords(map, static_cast<uint32_t>(chunk))) : 0;
}

int enpoi_getFormatRecord(uint8_t *out, MapHandle map, int k, int n)
{
    int size = k >= 0 && k < FMT_ROAD_EXTRA_TABLES ? FMT_ROAD_EXTRA_RECORD[k] : 0;
    // A negative n would become a huge record number in the cast below, so it is sent to chunk 0
    // instead, the same chunk number that a missing table yields. A k out of range asks for 0
    // bytes.
    if (n < 0) return mapfile_readRecord(out, map, 0, 0, size);
    return mapfile_readRecord(out, map, static_cast<uint32_t>(poifile_getExtraTableChunk(map, k)),
                              static_cast<uint32_t>(n), size);
}
