// The guidance list's operations and its XML dump: positions, styles and grades of every
// instruction, and in the full dump the road names, angle, distance, leg, sector level and the
// headings of the roads at the junction.
#include "engine/guidance/gdlist.h"

#include "engine/general/enaccent.h"
#include "engine/general/enlog.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/neighbours.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Stores guidance instructions in a fixed array and writes them out as XML-like text. One
// formatter serves both outputs: the caller's buffer receives the whole list, while the log dump
// formats each instruction into a small buffer and sends it line by line. All text passes through
// a bounded appender that cuts what does not fit. The list operations keep the used entries
// contiguous from index 0, and the dumps clamp the count before they walk the array.
struct TextOut {
    char *out;
    int size, length;
    void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        // Once the buffer is full, further additions do nothing, so callers need not check after
        // each one.
        if (length >= size - 1) return;
        va_list args;
        va_start(args, fmt);
        int n = std::vsnprintf(out + length, static_cast<size_t>(size - length), fmt, args);
        va_end(args);
        // vsnprintf returns the length the text would have had, so it is clamped to what was
        // stored. With size 10 and length 6, eight more characters store three and leave length at
        // 9, where the terminator is.
        if (n > 0) length = length + n < size - 1 ? length + n : size - 1;
    }
};

// A stored name in display characters.
void decodeName(char *name)
{
    // Names are converted in place, one byte for one, and only in transform mode 1; otherwise they
    // are printed as read.
    if (la_getTransformMode() != 1) return;
    for (char *c = name; *c; ++c) *c = static_cast<char>(enaccent_weightToChar(static_cast<uint8_t>(*c)));
}

void roadNames(TextOut &t, const char *tag, uint32_t segment)
{
    // An arrival has `to` 0, so its entry has no "to" elements at all.
    if (segment == 0) return;
    char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(segment, name, number);
    decodeName(name);
    decodeName(number);
    // Name and number are two elements with the same tag, so a reader tells them apart by order.
    t.add("<%s>%s</%s><%s>%s</%s>\n", tag, name, tag, tag, number, tag);
}

void heading(TextOut &t, const char *tag, uint32_t segment, uint32_t node)
{
    // A missing segment or node and a failed heading lookup all end as -1 and print as "--", as
    // the destHeading of an arrival does.
    int h = segment != 0 && node != 0 ? enguide_getSegmentHeading(segment, node) : -1;
    if (h < 0) t.add("<%s>--</%s>\n", tag, tag);
    else t.add("<%s>%d</%s>\n", tag, h, tag);
}

int sectorLevel(uint32_t node)
{
    const uint8_t *sector = node != 0 ? road_findSector(node) : nullptr;
    // The level is the low five bits of the network byte; 0 also stands for no node or no sector
    // found.
    return sector != nullptr ? sector[FMT_RS_NETWORK] & 0x1F : 0;
}

void formatInstr(TextOut &t, const GuideInstr &in, int index, int full)
{
    t.add("<guideInstr>\n");
    if (full) t.add("<index>%d</index>\n", index);
    // Preset so that defined values are printed even if the lookup sets nothing.
    WorldPoint p{0, 0};
    enguide_getInstrPositionOf(&in, &p);
    t.add("<pos x=\"%d\" y=\"%d\"></pos>\n", p.x, p.y);
    t.add("<turnStyle>%d</turnStyle>\n<grade>%d</grade>\n<direction>%d</direction>\n", in.turnStyle, in.grade,
          in.direction);
    // Only the announced bits are shown: 0x181 prints as 1, without the from-motorway and
    // to-motorway bits.
    t.add("<exitCounter>%d</exitCounter>\n<attrChange>%d</attrChange>\n", in.exitCounter,
          static_cast<int>(in.attrChange & GD_ATTR_ANNOUNCED));
    if (full) {
        roadNames(t, "from", in.from);
        roadNames(t, "to", in.to);
        t.add("<angle>%d</angle>\n<distance>%d</distance>\n", in.angle, in.distance);
        t.add("<ontoMotorWay>%s</ontoMotorWay>\n", (in.attrChange & GD_ATTR_MOTORWAY) ? "True" : "False");
        t.add("<dest>%d</dest>\n<res>%d</res>\n", in.dest, sectorLevel(in.node));
        heading(t, "sourceHeading", in.from, in.node);
        heading(t, "destHeading", in.to, in.node);
    }
    t.add("</guideInstr>\n");
}

// One line at a time: the engine log prefixes each.
void logLines(char *text)
{
    for (char *line = text; *line;) {
        // Cuts the caller's buffer apart by overwriting each newline, so the text cannot be used
        // as a whole afterwards.
        char *end = std::strchr(line, '\n');
        if (end) *end = '\0';
        ENLOG_DEBUG(LOG_CH_GUIDANCE, "%s\n", line);
        if (!end) break;
        line = end + 1;
    }
}

void dump(const GuideList *list, int full)
{
    // Checked first so that no names or headings are looked up for a dump nobody will see.
    if (!enlog_enabled(LOG_CH_GUIDANCE, LOG_DEBUG)) return;
    char text[1024]; // one instruction at a time
    TextOut t{text, sizeof text, 0};
    t.add("<guideList>\n<numTurns>%d</numTurns>\n", list->count);
    logLines(text);
    int32_t count = list->count < 0 ? 0 : (list->count > GDLIST_MAX ? GDLIST_MAX : list->count);
    for (int32_t i = 0; i < count; ++i) {
        // The buffer starts afresh for each instruction; one longer than 1023 characters loses its
        // end, not its successors.
        t = {text, sizeof text, 0};
        text[0] = '\0';
        formatInstr(t, list->items[i], i, full);
        logLines(text);
    }
    ENLOG_DEBUG(LOG_CH_GUIDANCE, "</guideList>\n");
}

} // namespace

void gdlist_clear(GuideList *list) { std::memset(list, 0, sizeof *list); }
void gdlist_init(GuideList *list) { gdlist_clear(list); }
int gdlist_isFull(const GuideList *list) { return list->count >= GDLIST_MAX ? 1 : 0; }

int gdlist_add(GuideList *list, const GuideInstr *instr)
{
    if (gdlist_isFull(list) || list->count < 0) return 0;
    // The instruction is copied, so the caller may reuse its own.
    list->items[list->count++] = *instr;
    return 1;
}

int32_t gdlist_getCount(const GuideList *list) { return list->count; }

GuideInstr *gdlist_getItem(GuideList *list, int32_t n)
{
    // The pointer refers to a slot in the list; after a deletion at or before it, the slot holds
    // another instruction.
    return n >= 0 && n < list->count && n < GDLIST_MAX ? &list->items[n] : nullptr;
}

void gdlist_delete(GuideList *list, int32_t n)
{
    if (n < 0 || n >= list->count || n >= GDLIST_MAX) return;
    // The ranges overlap, hence memmove: deleting entry 1 of 5 moves three entries down. The next
    // instruction's distance and time are left as they were and still do not include those of the
    // deleted one.
    std::memmove(&list->items[n], &list->items[n + 1], sizeof(GuideInstr) * static_cast<size_t>(list->count - n - 1));
    --list->count;
}

int gdlist_isArrival(const GuideInstr *instr)
{
    // A range test, so the arrival styles must stay consecutive; the attribute style, 11, falls
    // outside.
    return instr->turnStyle >= GD_STYLE_ARRIVE && instr->turnStyle <= GD_STYLE_ARRIVE_LAST ? 1 : 0;
}

int gdlist_format(const GuideList *list, int full, char *out, int size)
{
    // With no room even for a terminator, `out` is left untouched.
    if (size <= 0) return 0;
    out[0] = '\0';
    TextOut t{out, size, 0};
    int32_t count = list->count < 0 ? 0 : (list->count > GDLIST_MAX ? GDLIST_MAX : list->count);
    t.add("<guideList>\n<numTurns>%d</numTurns>\n", list->count);
    for (int32_t i = 0; i < count; ++i) formatInstr(t, list->items[i], i, full);
    t.add("</guideList>\n");
    return t.length;
}

void gdlist_dumpFull(const GuideList *list) { dump(list, 1); }
void gdlist_dumpBrief(const GuideList *list) { dump(list, 0); }
