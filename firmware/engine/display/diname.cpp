// Road-name collection and placement: the frame's name set in priority order, the labels of
// the previous frame carried over where they still fit, then new labels until ten are shown.
#include "engine/display/diname.h"
#include "engine/display/distats.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dicolour.h"
#include "engine/display/difonts.h"
#include "engine/display/dilabel.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dirule.h"
#include "engine/display/disegment.h"
#include "engine/general/enaccent.h"
#include "engine/general/enlog.h"
#include "engine/general/gemath.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

// Gathers the names of the roads drawn in a frame and decides which get a label and where. A frame
// starts with a reset, which swaps the two position sets; closeLine then enters a segment's name
// and commits its screen line under the name's pool offset; last, didisplaynameset_draw compares
// the view with the previous one, keeps labels that still fit and places new ones in priority
// order. The name set and the label line store belong together: a reset makes the lines' offsets
// void, so both have to be emptied before roads are collected.
DisplayNameSet g_names;

// The view state is left alone, so that a frame whose labels were thrown away can still be
// compared with the next.
void emptyPositions(RoadNamePosSet *p)
{
    p->count = 0;
    p->poolUsed = 0;
}

FW_RESET(
    [] {
        g_names.count = g_names.poolUsed = 0;
        g_names.state = {};
        g_names.current = 0;
        for (RoadNamePosSet &p : g_names.positions) {
            emptyPositions(&p);
            p.state = {};
        }
    },
    FWRESET_GUIDANCE);

constexpr uint32_t kNameScaleLimit = 15000;
constexpr int kHalvesScale = 192;
constexpr int kBadScore = 99999;

bool isNumber(const char *name) { return name[0] == '#'; }

int segmentClass(const RoadSegment *s) { return int((s->attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT); }

bool onRoute(const RoadSegment *segment)
{
    DiNeighbours *n = dineighbours_get();
    for (int leg = 0, legs = n->getLegCount(); leg < legs; leg++) {
        const uint32_t *segments = nullptr;
        int count = n->getLegSegments(leg, &segments);
        for (int i = 0; i < count; i++)
            if (segments[i] == segment->address) return true;
    }
    return false;
}

// A null viewport yields a state that is not valid, which diviewporttransition_compare answers
// with 5.
ViewTransitionState capture(const Viewport *vp)
{
    if (vp == nullptr) return {};
    if (vp->is3D) {
        // The 3D view's scale is the width of the ground it shows, its rotation the heading.
        const Rect *ground = di3Dengi_getVisibleRect();
        uint32_t width = static_cast<uint32_t>(int64_t(ground->right) - ground->left);
        auto heading = static_cast<uint8_t>(di3Dengi_getHeadingAngle());
        return {vp->centre, width, heading, 1, 1, vp->viewWidth, vp->viewHeight};
    }
    return {vp->centre, vp->scale, vp->rotation, vp->is3D, 1, vp->viewWidth, vp->viewHeight};
}

RoadNamePosSet *currentSet(DisplayNameSet *set) { return &set->positions[set->current]; }
RoadNamePosSet *previousSet(DisplayNameSet *set) { return &set->positions[1 - set->current]; }

const char *posName(const RoadNamePosSet *p, const RoadNamePos *e) { return p->pool + e->name; }

// Copies the name into the position set's own pool, because the frame's name pool is emptied
// before the labels are looked at again. Null bounds leave left > right, so the size is measured
// on first use. Returns nullptr, changing nothing, when the entries or the pool are full.
RoadNamePos *addPosition(RoadNamePosSet *p, const char *name, WorldPoint anchor, int type, int roadClass, const Rect *bounds)
{
    size_t n = std::strlen(name) + 1;
    if (p->count >= DINAME_MAX_POSITIONS || p->poolUsed + int(n) > DINAME_POOL_SIZE) return nullptr;
    std::memcpy(p->pool + p->poolUsed, name, n);
    RoadNamePos *e = &p->entries[p->count++];
    *e = {uint16_t(p->poolUsed), anchor, uint8_t(type), uint8_t(roadClass), {1, 0, 0, 0}};
    if (bounds != nullptr) e->bounds = *bounds;
    p->poolUsed += int(n);
    return e;
}

// A previous label whose name is not in this frame's set arrives as DINAME_NONE.
bool lineCarries(const LabelLineStore *store, uint16_t name)
{
    if (name == DINAME_NONE) return false;
    for (int i = 0; i < store->lineCount; i++)
        if (store->lines[i].name == name) return true;
    return false;
}

// Sort order: flags, edge distance, longer roads first, then the pool offset, unique per name.
int compareNames(const DisplayName &a, const DisplayName &b)
{
    if (a.flags != b.flags) return a.flags < b.flags ? -1 : 1;
    if (a.edgeDistance != b.edgeDistance) return a.edgeDistance < b.edgeDistance ? -1 : 1;
    // Lengths are kept negative: 100 m is stored as -101 and 500 m as -501, which read as 65435
    // and 65035 when unsigned, so the longer road compares as smaller.
    uint16_t la = uint16_t(a.length), lb = uint16_t(b.length);
    if (la != lb) return la < lb ? -1 : 1;
    return a.name < b.name ? -1 : (a.name > b.name ? 1 : 0);
}

// Beyond this 2D scale every frame places its names anew.
constexpr uint32_t kLastContinuousScale = 600000;

int64_t worldDistance(WorldPoint a, WorldPoint b)
{
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    const uint64_t sq = uint64_t(dx * dx + dy * dy);
    return imath_sqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32));
}

// Finds how near the name's segments come to the edge where new ground appears. Screen y is 0 at
// the top and negative below: in a view 480 high moving down, a centre at y -470 is 10 from the
// bottom edge. 3D views measure to the top edge whatever offset.y is. The smallest distance is
// kept, or 65535 when none is nearer.
void edgeDistance(DisplayName *entry, const LabelLineStore *store, ScreenPoint offset, const Viewport *vp)
{
    int w = int(vp->viewWidth), h = int(vp->viewHeight);
    int32_t best = 65535;
    for (int i = 0; i < store->lineCount; i++) {
        const LabelLine &l = store->lines[i];
        if (l.name != entry->name) continue;
        for (int k = l.first; k < l.end; k++) {
            ScreenPoint c;
            didisplayline_centre(&store->segments[k], &c);
            int32_t d = 999999;
            if (vp->is3D || offset.y > 0) d = std::abs(c.y);
            else if (offset.y < 0) d = std::abs(c.y + h);
            if (offset.x < 0 && std::abs(c.x) < d) d = std::abs(c.x);
            if (offset.x > 0 && std::abs(w - c.x) < d) d = std::abs(w - c.x);
            if (d < best) best = d;
        }
    }
    entry->edgeDistance = uint16_t(best);
}

struct Placement {
    DisplayNameSet *set;
    LabelLineStore *store;
    Viewport *vp;
    int transition;
};

void selectNameFont(const Viewport *vp, ScreenPoint s) { dilabel_selectFont(vp != nullptr && vp->is3D, s.x, s.y); }

// The font has to be chosen first, as the box is measured with it and in 3D it depends on the
// depth at s.
void boxAt(const char *name, Rect *bounds, ScreenPoint s, int type, DisplayLine *out, const Viewport *vp)
{
    selectNameFont(vp, s);
    if (type == DINAME_NUMBER_TYPE) dilabel_getShieldBox(name, s.x, s.y, out);
    else dilabel_getBox(name, bounds, s.x, s.y, type, out);
}

// Draws and registers a label and records it in the current set; 1 when shown.
int show(Placement *p, uint16_t name, WorldPoint anchor, int type, int roadClass, const DisplayLine *box, const Rect *bounds)
{
    RoadNamePosSet *current = currentSet(p->set);
    const char *text = didisplaynameset_name(p->set, name);
    RoadNamePos *e = addPosition(current, text, anchor, type, roadClass, bounds);
    if (e == nullptr || !diline_addLabelBox(p->store, name, box)) return 0;
    diroadnamepos_draw(current, e, p->vp);
    return 1;
}

struct Candidate {
    int score;
    int64_t rank; // smaller is better among equal scores
    WorldPoint anchor;
    DisplayLine box;
    Rect bounds;
    int type;
};

// Replaces best only for a lower score, or for the same score with a smaller rank, so the earlier
// of two equal candidates stays. The winner's point is turned into a world anchor, which lets the
// label follow the map in later frames.
void consider(Placement *p, const char *text, ScreenPoint at, int type, int margin, int64_t rank, Candidate *best)
{
    Rect bounds = {1, 0, 0, 0};
    DisplayLine box;
    boxAt(text, &bounds, at, type, &box, p->vp);
    int score = diroadnameposset_score(p->store, &box, margin);
    if (score > best->score || (score == best->score && rank >= best->rank)) return;
    WorldPoint w;
    diviewport_screenToWorld(p->vp, at, &w);
    *best = {score, rank, w, box, bounds, type};
}

int64_t squared(int dx, int dy) { return int64_t(dx) * dx + int64_t(dy) * dy; }

// Tries the shield at the centre of each of the road's segments and takes the free one nearest to
// the middle of its lines. The margin of 4 keeps it clear of other labels. Answers 1 when shown
// and 2 when there is no line, no free spot or no room to record it.
int placeNumber(Placement *p, const DisplayName *entry, const char *text)
{
    ScreenPoint target;
    if (!diline_centreOfLines(p->store, entry->name, &target)) return 2;
    Candidate best = {kBadScore + 1, 0, {}, {}, {}, 0};
    for (int i = 0; i < p->store->lineCount; i++) {
        const LabelLine &l = p->store->lines[i];
        if (l.name != entry->name) continue;
        for (int k = l.first; k < l.end; k++) {
            ScreenPoint m;
            didisplayline_centre(&p->store->segments[k], &m);
            consider(p, text, m, DINAME_NUMBER_TYPE, 4, squared(m.x - target.x, m.y - target.y), &best);
        }
    }
    if (best.score > 4) return 2;
    return show(p, entry->name, best.anchor, DINAME_NUMBER_TYPE, int(entry->flags & DINAME_CLASS_MASK), &best.box, nullptr) ? 1 : 2;
}

// Tries types 0 to 2 at the middle of each segment and prefers the longest segment, whose negative
// squared length is the smallest rank. The second pass, at the quarter points, runs only in 2D
// below kHalvesScale and only if the first found no spot.
int placeName(Placement *p, const DisplayName *entry, const char *text, int limit)
{
    Candidate best = {limit + 1, 0, {}, {}, {}, 0};
    for (int halves = 0; halves <= 1; halves++) {
        if (halves && (best.score <= limit || p->vp->is3D || p->vp->scale >= uint32_t(kHalvesScale))) break;
        for (int i = 0; i < p->store->lineCount; i++) {
            const LabelLine &l = p->store->lines[i];
            if (l.name != entry->name) continue;
            for (int k = l.first; k < l.end; k++) {
                const DisplayLine &d = p->store->segments[k];
                ScreenPoint points[2];
                int n = 1;
                if (halves) {
                    didisplayline_centre(&d, &points[0]);
                    // points[1] is computed first because points[0] still holds the centre. A line
                    // from x 0 to 80 has its centre at 40 and gives points at 60 and 20.
                    points[1] = {(points[0].x + d.x1) / 2, (points[0].y + d.y1) / 2};
                    points[0] = {(points[0].x + d.x0) / 2, (points[0].y + d.y0) / 2};
                    n = 2;
                } else {
                    didisplayline_centre(&d, &points[0]);
                }
                // A half is ranked by its own length: a segment of 30 by 40 gives -2500 whole and
                // -625 halved.
                int64_t rank = -squared(d.x1 - d.x0, d.y1 - d.y0) / (halves ? 4 : 1);
                for (int j = 0; j < n; j++)
                    for (int type = 0; type <= 2; type++) consider(p, text, points[j], type, 0, rank, &best);
            }
        }
    }
    if (best.score > limit) return 2;
    return show(p, entry->name, best.anchor, best.type, int(entry->flags & DINAME_CLASS_MASK), &best.box, &best.bounds) ? 1 : 2;
}

// Answers 0 when the label is already in place, 1 when it is shown and 2 when it fails, which the
// caller counts towards giving up.
int placeEntry(Placement *p, const DisplayName *entry)
{
    if (diline_isLabelPlaced(p->store, entry->name)) return 0;
    const char *text = didisplaynameset_name(p->set, entry->name);
    bool number = isNumber(text);
    int limit = 29;
    // A name both off the route and not highlighted gets 8 less its class, so class 3 gives 5;
    // from scale 1280 the limit grows with the scale, which makes that 10 at 1280.
    // diroadnameposset_score gives 1 for a free box, so a limit of at least 1 admits it.
    if ((entry->flags & (DINAME_OFF_ROUTE | DINAME_NOT_HIGHLIGHTED)) == (DINAME_OFF_ROUTE | DINAME_NOT_HIGHLIGHTED))
        limit = 8 - int(entry->flags & DINAME_CLASS_MASK);
    if (p->vp->scale >= 1280) limit = int(int64_t(limit) * p->vp->scale / 640);
    if (number) limit = 4;
    RoadNamePosSet *previous = previousSet(p->set), *current = currentSet(p->set);
    int before = diroadnameposset_find(previous, text);
    if (before >= 0) {
        bool kept = diroadnameposset_find(current, text) >= 0;
        // In a 2D pan or a plain 3D move, keep has already tried the old spot. A label that lost
        // it is left out of this frame instead of jumping elsewhere, and can be placed anew in the
        // next.
        if (p->transition == 1 || p->transition == 2) return kept ? 1 : 2;
        if (kept) return 1;
        RoadNamePos old = previous->entries[before];
        DisplayLine box;
        diroadnamepos_getBox(previous, &old, p->vp, &box);
        if (diroadnameposset_score(p->store, &box, 0) <= limit)
            return show(p, entry->name, old.anchor, old.type, old.roadClass, &box, &old.bounds) ? 1 : 2;
    }
    return number ? placeNumber(p, entry, text) : placeName(p, entry, text, limit);
}

// Previous labels that still lie fully on the screen, on a drawn road and clear of the labels
// kept so far stay at their world anchor.
int keep(Placement *p)
{
    // Earlier entries win: each label shown adds its box, and later ones are tested against it.
    RoadNamePosSet *previous = previousSet(p->set);
    int kept = 0;
    for (int i = 0; i < previous->count; i++) {
        RoadNamePos *e = &previous->entries[i];
        DisplayLine box;
        diroadnamepos_getBox(previous, e, p->vp, &box);
        // The offset must be looked up again by text, because last frame's offsets point into a
        // pool that has since been refilled.
        uint16_t name = didisplaynameset_find(p->set, posName(previous, e));
        if (!didisplayline_isOnScreen(&box) || !lineCarries(p->store, name) || diline_overlapsLabelBox(p->store, &box))
            continue;
        kept += show(p, name, e->anchor, e->type, e->roadClass, &box, &e->bounds);
    }
    return kept;
}

// Labels are measured in the slots' fonts; without them nothing can be placed.
bool hasFonts()
{
    return difonts_getFont(DILABEL_FONT) != nullptr;
}

void stepReset(Viewport *frame) { didisplaynameset_reset(&g_names, frame); }
void stepClearLines(Viewport *) { diline_clear(diline_get()); }
void stepHighlights(Viewport *frame) { dihighlightlist_draw(dihighlightlist_get(), frame); }
void stepRoadNames(Viewport *vp) { didisplaynameset_draw(&g_names, vp); }

void openLine() { diline_beginLine(diline_get()); }
void addLine(const DisplayLine *line) { diline_addSegment(diline_get(), line); }
// When the label line store is full the line was not opened, and the segment's name is then not
// collected either. A name that cannot be entered takes its line back.
void closeLine(const RoadSegment *segment, const Viewport *frame)
{
    LabelLineStore *store = diline_get();
    if (!store->open) return;
    uint16_t name = didisplaynameset_addSegment(&g_names, segment, frame);
    diline_endLine(store, name != DINAME_NONE, name);
}

} // namespace

DisplayNameSet *didisplaynameset_get() { return &g_names; }

const char *didisplaynameset_name(const DisplayNameSet *set, uint16_t offset)
{
    return offset < set->poolUsed ? set->pool + offset : "";
}

// Searches linearly by text, because it is also used after didisplaynameset_sort has broken the
// alphabetical order.
uint16_t didisplaynameset_find(const DisplayNameSet *set, const char *name)
{
    for (int i = 0; i < set->count; i++)
        if (std::strcmp(set->pool + set->entries[i].name, name) == 0) return set->entries[i].name;
    return DINAME_NONE;
}

// With a frame, the position sets swap and the new current one is emptied, so last frame's labels
// remain as the previous set. With a null frame both sets and their states are cleared, and the
// next frame has no labels to keep.
void didisplaynameset_reset(DisplayNameSet *set, const Viewport *frame)
{
    set->count = set->poolUsed = 0;
    set->state = capture(frame);
    diline_dropBoxes(diline_get());
    dihighlightlist_clear();
    if (frame == nullptr) {
        for (RoadNamePosSet &p : set->positions) {
            emptyPositions(&p);
            p.state = {};
        }
        return;
    }
    set->current = 1 - set->current;
    emptyPositions(currentSet(set));
    currentSet(set)->state = set->state;
}

// A number takes precedence over a plain name, and the second name is checked for one before the
// first; without a number the first name is used unless it is empty. Highlights get both names
// before that choice, so a segment reaches them even if its name cannot be stored.
uint16_t didisplaynameset_addSegment(DisplayNameSet *set, const RoadSegment *segment, const Viewport *frame)
{
    char name1[ROAD_NAME_SIZE], name2[ROAD_NAME_SIZE];
    int len1, len2;
    disegment_getNames(segment, name1, name2, &len1, &len2);
    // Names are matched against the rules and drawn as text, not as the map's sort weights.
    if (la_getTransformMode() == 1)
        for (char *name : {name1, name2})
            for (char *c = name; *c != '\0'; c++) *c = char(enaccent_weightToChar(uint8_t(*c)));
    dihighlightlist_collect(dihighlightlist_get(), segment, name1, name2);
    const char *number = isNumber(name2) ? name2 : (isNumber(name1) ? name1 : nullptr);
    if (number != nullptr) {
        char reduced[ROAD_NAME_SIZE];
        std::strcpy(reduced, number);
        diworld_findColourRule(reduced, segmentClass(segment), frame->centre.x, frame->centre.y);
        return didisplaynameset_insert(set, reduced, segment, frame);
    }
    return didisplaynameset_insert(set, name1[0] != '\0' ? name1 : name2, segment, frame);
}

// Entries stay in strcmp order while names are collected, as the binary search relies on it;
// nothing may be inserted between didisplaynameset_sort and the next reset. A name seen before
// returns its first offset, which all its lines share. Once the set holds DINAME_MAX_NAMES, known
// names are refused as well.
uint16_t didisplaynameset_insert(DisplayNameSet *set, const char *name, const RoadSegment *segment, const Viewport *frame)
{
    size_t length = std::strlen(name);
    if (length == 0 || set->count >= DINAME_MAX_NAMES) return DINAME_NONE;
    if (!frame->is3D && frame->scale > kNameScaleLimit && !isNumber(name)) return DINAME_NONE;
    int lo = 0, hi = set->count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        distats_counters.nameCompares++;
        int c = std::strcmp(set->pool + set->entries[mid].name, name);
        if (c == 0) {
            DisplayName &e = set->entries[mid];
            uint32_t cls = uint32_t(segmentClass(segment));
            if (cls < (e.flags & DINAME_CLASS_MASK)) e.flags = (e.flags & ~DINAME_CLASS_MASK) | cls;
            e.flags = onRoute(segment) ? e.flags & ~DINAME_OFF_ROUTE : e.flags | DINAME_OFF_ROUTE;
            // The metres add up saturating: a long road must not wrap round to a short one.
            int32_t sum = int32_t(e.length) - int32_t(segment->length);
            e.length = int16_t(sum < -32768 ? -32768 : sum);
            return e.name;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    if (set->poolUsed + int(length) + 1 > DINAME_POOL_SIZE) return DINAME_NONE;
    uint16_t offset = uint16_t(set->poolUsed);
    std::memcpy(set->pool + offset, name, length + 1);
    set->poolUsed += int(length) + 1;
    std::memmove(&set->entries[lo + 1], &set->entries[lo], sizeof(DisplayName) * size_t(set->count - lo));
    uint32_t flags = uint32_t(segmentClass(segment));
    if (!onRoute(segment)) flags |= DINAME_OFF_ROUTE;
    if (std::strcmp(name, dihighlightlist_get()->name) != 0) flags |= DINAME_NOT_HIGHLIGHTED;
    if (segment->attributes & 0x80) flags |= DINAME_NEVER_PLACED;
    // The extra -1 keeps the value negative even for length 0. Further segments only subtract
    // their length: 100 and 200 m give -301.
    int32_t first = -1 - int32_t(segment->length);
    set->entries[lo] = {offset, int16_t(first < -32768 ? -32768 : first), 65535, flags};
    set->count++;
    return offset;
}

void didisplaynameset_sort(DisplayNameSet *set)
{
    // Insertion sort: stable, in place, and the set holds at most a few hundred names.
    for (int i = 1; i < set->count; i++) {
        DisplayName e = set->entries[i];
        int j = i;
        for (; j > 0 && compareNames(e, set->entries[j - 1]) < 0; j--) set->entries[j] = set->entries[j - 1];
        set->entries[j] = e;
    }
    for (int i = 1; i < set->count; i++)
        if (compareNames(set->entries[i - 1], set->entries[i]) == 0)
            ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 5, "Error: duplicate name found");
}

// Answers 0 when nothing moved on the screen, 1 for a 2D pan, 2 for a 3D move at the same scale
// and heading, 3 for a turned 2D view, 4 for a 3D change of scale or heading, and 5 when no label
// is to be carried over.
int diviewporttransition_compare(const ViewTransitionState *now, const ViewTransitionState *before,
                                 const Viewport *vp, ScreenPoint *offset)
{
    *offset = {0, 0};
    // Mend: the map screen and the destination previews share one display with pictures of other
    // sizes; names placed on the other picture, or none yet, are no continuity.
    if (!now->valid || !before->valid || now->width != before->width || now->height != before->height) return 5;
    if (!now->is3D && !before->is3D && (now->scale > kLastContinuousScale || now->scale != before->scale)) return 5;
    const bool same = now->is3D == before->is3D && now->rotation == before->rotation && now->scale == before->scale;
    // A jump as wide as the screen's bottom edge on the ground leaves nothing to keep.
    const int32_t bottom = 1 - int32_t(vp->viewHeight);
    WorldPoint left, right;
    diviewport_screenToWorld(vp, {0, bottom}, &left);
    diviewport_screenToWorld(vp, {int32_t(vp->viewWidth) - 1, bottom}, &right);
    const int64_t span = worldDistance(left, right), dist = worldDistance(now->centre, before->centre);
    if (dist > span) return 5;
    ScreenPoint a, b;
    // Both centres go through the present view, so their difference is in screen units: an x of 20
    // means the view moved right, and edgeDistance then measures to the right edge.
    diviewport_worldToScreen(vp, now->centre, &a);
    diviewport_worldToScreen(vp, before->centre, &b);
    // Towards where the view went: a pan to the east moves the old centre left on the screen.
    *offset = {a.x - b.x, a.y - b.y};
    if (same) {
        if (dist >= span) return 5;
        if (offset->x == 0 && offset->y == 0) return 0;
        return now->is3D ? 2 : 1;
    }
    if (now->is3D != before->is3D) return 5;
    return now->is3D ? 4 : 3;
}

// Edge distances have to be set before sorting, which uses them. Kept labels take their room
// first; new ones follow until DINAME_MAX_SHOWN are shown or eight entries in a row fail. The
// caller's font is put back at the end, since placing labels changes it.
void didisplaynameset_draw(DisplayNameSet *set, Viewport *viewport)
{
    Placement p = {set, diline_get(), viewport, 0};
    ScreenPoint offset;
    p.transition = diviewporttransition_compare(&set->state, &previousSet(set)->state, viewport, &offset);
    if ((p.transition == 1 || p.transition == 2) && (offset.x != 0 || offset.y != 0))
        for (int i = 0; i < set->count; i++) edgeDistance(&set->entries[i], p.store, offset, viewport);
    didisplaynameset_sort(set);
    GraphFont *font = graph_getFont(nullptr);
    if (!hasFonts()) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 1, "no font for the road names\n");
        return;
    }
    int shown = 0;
    if (p.transition == 5) {
        emptyPositions(previousSet(set));
        emptyPositions(currentSet(set));
    } else {
        shown = keep(&p);
    }
    for (int i = 0, failures = 0; i < set->count && shown < DINAME_MAX_SHOWN && failures <= 7; i++) {
        const DisplayName &e = set->entries[i];
        if (e.flags & DINAME_NEVER_PLACED) continue;
        bool kept = diline_isLabelPlaced(p.store, e.name);
        // Labels from keep are counted in shown already, so here they only end a run of failures.
        int answer = kept ? 1 : placeEntry(&p, &e);
        if (answer == 1) {
            failures = 0;
            if (!kept) shown++;
        } else if (answer == 2) {
            failures++;
        }
    }
    graph_setFont(nullptr, font);
}

// The box follows from the world anchor through the present view; entry is not const because its
// bounds are filled in when unmeasured.
void diroadnamepos_getBox(const RoadNamePosSet *set, RoadNamePos *entry, const Viewport *vp, DisplayLine *out)
{
    ScreenPoint s;
    diviewport_worldToScreen(vp, entry->anchor, &s);
    boxAt(posName(set, entry), &entry->bounds, s, entry->type, out, vp);
}

// ShowMotorwayLabel selects its own font, while a boxed name needs it selected here.
void diroadnamepos_draw(const RoadNamePosSet *set, const RoadNamePos *entry, const Viewport *vp)
{
    ScreenPoint s;
    diviewport_worldToScreen(vp, entry->anchor, &s);
    const char *name = posName(set, entry);
    if (isNumber(name)) {
        ShowMotorwayLabel(name, &s, &entry->anchor, entry->roadClass);
        return;
    }
    selectNameFont(vp, s);
    // The box takes the scheme's label fill (white by day) so that a night scheme can mute it.
    dilabel_drawRoadName(name, s.x, s.y, entry->type, graph_rgbToPixel(255, 0, 0), dicolour_getSchemeColour(4));
}

int diroadnameposset_find(const RoadNamePosSet *set, const char *name)
{
    for (int i = 0; i < set->count; i++)
        if (std::strcmp(posName(set, &set->entries[i]), name) == 0) return i;
    return -1;
}

// The margin widens the box only for the overlap test; the screen test uses the true size.
int diroadnameposset_score(const LabelLineStore *store, const DisplayLine *box, int margin)
{
    if (!didisplayline_isOnScreen(box)) return kBadScore;
    DisplayLine grown = *box;
    didisplayline_grow(&grown, margin);
    return diline_overlapsLabelBox(store, &grown) ? kBadScore : 1;
}

// Acts on names entered afterwards, because didisplaynameset_insert sets the highlight flag when a
// name is first stored.
void diname_setHighlightName(const char *name) { dihighlightlist_setName(name); }

// The names reset and the line clearing have to run before roads are drawn; each road's lines are
// added between openLabelLine and closeLabelLine; the road names step comes last, once the lines
// are complete.
void diname_install(DiNeighbours *table)
{
    table->steps[DISTEP_NAMES_RESET] = stepReset;
    table->steps[DISTEP_LABEL_LINES_CLEAR] = stepClearLines;
    table->steps[DISTEP_HIGHLIGHTS] = stepHighlights;
    table->steps[DISTEP_ROAD_NAMES] = stepRoadNames;
    table->openLabelLine = openLine;
    table->addLabelLine = addLine;
    table->closeLabelLine = closeLine;
}
