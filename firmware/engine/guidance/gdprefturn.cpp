// The preferred continuation: arms marked by exclusion of returning carriageways, the node's
// turn records, roundabouts and the first of the class, name and angle rules, then at most
// two selected and ordered left to right.
#include "engine/guidance/gdprefturn.h"

#include "engine/general/mtangle.h"
#include "engine/guidance/enguidegeom.h"
#include "engine/guidance/gdcalcgrade.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/routing/rtroadsegment.h"

#include <cstring>
#include <utility>

namespace {

// Finds which arms at a junction a driver would take as simply carrying on. Every arm gets a mark:
// the from arm and returning carriageways are excluded first, then the node's turn records decide,
// or failing those the roundabout marking and the class, name and angle rules. The marks are
// capped by the strength the class rule allows. One or two marked arms are returned, the left-hand
// one first, which the fork grading relies on; three or more count as no preference. Results
// depend on the map lookups, and nothing is stored between calls.
constexpr int kReturnReach = 300;  // metres followed along a returning carriageway
// 32 of 256 heading units is an eighth of a turn, 45 degrees.
constexpr int kReturnHeading = 32; // how closely it must run back along the approach
constexpr int kReturnSteps = 64;
constexpr int kClassReach = 44, kClassStrong = 32, kNameReach = 24, kAngleReach = 24;
constexpr int kMaxClassRule = 5;
constexpr int kTurnRecord = 3;

struct Arm {
    RoadSegment s;
    bool decoded;
    int roadClass() const { return static_cast<int>((s.attributes & FMT_SEG_CLASS_MASK) >> FMT_SEG_CLASS_SHIFT); }
    bool roundabout() const { return (s.attributes & FMT_SEG_ROUNDABOUT) != 0; }
    bool slip() const { return (s.attributes & FMT_SEG_SLIP_ROAD) != 0; }
};

bool leftHandTraffic(uint32_t node)
{
    uint8_t *sector = road_findSector(node);
    // When no sector is found, right-hand traffic is assumed.
    return sector != nullptr && engeo_drivingSide(svm_getSectorMap(sector)) != 0;
}

// The one segment at `node` other than `arrived` that may be entered there, or 0.
uint32_t onlyWayOn(const RoadNode &n, uint32_t arrived)
{
    uint32_t found = 0;
    int count = static_cast<int>(n.flags & 0xF);
    for (int i = 0; i < count && i < ROAD_MAX_SEGMENTS; ++i) {
        RoadSegment s;
        // The way back and segments that cannot be read are passed over, not counted as ways on.
        if (n.segments[i] == arrived || !road_getSegment(&s, n.segments[i])) continue;
        if (enguide_isNoEntryFrom(&s, n.address) || enguide_isOneWayFrom(&s, n.address)) continue;
        // A second way on makes the choice ambiguous, so 0 means either none or several.
        if (found != 0) return 0;
        found = n.segments[i];
    }
    return found;
}

// Kind-3 records listing F: the segment right after F's last listing is strongly preferred.
bool applyManoeuvres(uint32_t node, const uint32_t *segments, int count, int from, int *marks)
{
    RoadNode n;
    RoadManoeuvre records[ROAD_MAX_SEGMENTS];
    if (!road_getNode(&n, node)) return false;
    int records_ = rtroadnode_getManoeuvres(&n, records);
    bool applied = false;
    for (int r = 0; r < records_; ++r) {
        // The high four bits of the head are the record's kind and the low four the number of
        // segments listed.
        if ((records[r].head >> 4) != kTurnRecord) continue;
        int listed = records[r].head & 0x0F, after = -1;
        // Stops one short of the end, since F needs a successor. In a record A, F, B the match at
        // 1 gives after = 2, so B is marked; with F last the record says nothing.
        for (int k = 0; k + 1 < listed; ++k)
            if (records[r].segments[k] == segments[from]) after = k + 1;
        if (after < 0) continue;
        // Set even if the successor is not among the arms given, and this alone keeps the later
        // rules from running.
        applied = true;
        // No test for exclusion here: a turn record overrules the returning-carriageway check.
        for (int i = 0; i < count; ++i)
            if (segments[i] == records[r].segments[after]) marks[i] = GD_MARK_STRONG;
    }
    return applied;
}

bool applyClassRule(const Arm *arms, const uint8_t *headings, int count, int from, int *marks, int *best)
{
    // Marks are collected in a copy because an arm of lower class number may turn up late in the
    // loop, and then none of them may remain.
    int copy[GD_MAX_ARMS];
    std::memcpy(copy, marks, sizeof(int) * static_cast<size_t>(count));
    int c = arms[from].roadClass(), s = (headings[from] + 128) & 0xFF;
    bool marked = false;
    for (int i = 0; i < count; ++i) {
        if (marks[i] == GD_MARK_EXCLUDED || !arms[i].decoded) continue;
        // A road of lower class number leaves here, so carrying on is not obvious: the rule gives
        // up and caps at weak whatever other rules mark.
        if (arms[i].roadClass() < c) {
            *best = GD_MARK_WEAK;
            return false;
        }
        int off = mtangle_diff(headings[i], s);
        if (arms[i].roadClass() != c || off > kClassReach) continue;
        // An arm of the same class 20 off straight is strong and one 40 off weak. A slip road
        // leaving a road that is not one is weak even when straight.
        bool strong = off <= kClassStrong && !(arms[i].slip() && !arms[from].slip());
        copy[i] = strong ? GD_MARK_STRONG : GD_MARK_WEAK;
        marked = true;
    }
    // Tested after the loop, so the cap on strength applies to classes above 5 as well, though
    // their own marks are dropped.
    if (c > kMaxClassRule || !marked) return false;
    std::memcpy(marks, copy, sizeof(int) * static_cast<size_t>(count));
    return true;
}

bool applyNameRule(const uint32_t *segments, const uint8_t *headings, int count, int from, int *marks)
{
    char fromName[ROAD_NAME_SIZE + 1] = {}, fromNumber[ROAD_NAME_SIZE + 1] = {};
    road_getSegmentNames(segments[from], fromName, fromNumber);
    int s = (headings[from] + 128) & 0xFF;
    bool applied = false;
    for (int i = 0; i < count; ++i) {
        // Beyond 24 units from straight, about 34 degrees, a shared name no longer counts as
        // carrying on.
        if (marks[i] == GD_MARK_EXCLUDED || mtangle_diff(headings[i], s) > kNameReach) continue;
        char name[ROAD_NAME_SIZE + 1] = {}, number[ROAD_NAME_SIZE + 1] = {};
        road_getSegmentNames(segments[i], name, number);
        // Empty names never match, or two unnamed roads would pass as the same one. A number
        // counts only if it begins with '#'.
        bool sameName = fromName[0] != '\0' && std::strcmp(name, fromName) == 0;
        bool sameNumber = fromNumber[0] == '#' && std::strcmp(number, fromNumber) == 0;
        if (!sameName && !sameNumber) continue;
        marks[i] = GD_MARK_STRONG;
        applied = true;
    }
    return applied;
}

void applyAngleRule(const uint8_t *headings, int count, int from, int *marks)
{
    int s = (headings[from] + 128) & 0xFF;
    for (int i = 0; i < count; ++i)
        if (marks[i] != GD_MARK_EXCLUDED && mtangle_diff(headings[i], s) <= kAngleReach) marks[i] = GD_MARK_STRONG;
}

} // namespace

int gdprefturn_isReturningArm(uint32_t node, uint32_t arm, uint32_t from, int fromHeading)
{
    RoadSegment a, f;
    if (!road_getSegment(&a, arm) || !road_getSegment(&f, from)) return 0;
    // Only two one-way roads can be the halves of a divided road, and a roundabout arm is never a
    // returning one.
    if (!enguide_isOneWay(a.attributes) || !enguide_isOneWay(f.attributes) || (a.attributes & FMT_SEG_ROUNDABOUT))
        return 0;
    // The opposite carriageway lies on the other side in left-hand traffic, so the two segments
    // swap places in the test.
    bool farSide = leftHandTraffic(node) ? !enguide_isLeftOf(arm, from, node) : !enguide_isLeftOf(from, arm, node);
    if (!farSide) return 0;
    uint32_t at = node, segment = arm;
    int travelled = a.length;
    // Follows the arm through plain nodes to the first real junction. The metre limit is checked
    // before each step, so an arm longer than 300 is rejected unfollowed, and the step limit ends
    // a walk round very short segments.
    for (int step = 0; step < kReturnSteps && travelled <= kReturnReach; ++step) {
        RoadSegment s;
        RoadNode n;
        if (!road_getSegment(&s, segment)) return 0;
        uint32_t far = s.end1 == at ? s.end2 : s.end1;
        if (far == 0 || !road_getNode(&n, far)) return 0; // a dead end
        // Two segments mean no choice here, so the walk goes on along the other one.
        if ((n.flags & 0xF) == 2) {
            segment = n.segments[0] == segment ? n.segments[1] : n.segments[0];
            RoadSegment next;
            if (!road_getSegment(&next, segment) || (next.attributes & FMT_SEG_ROUNDABOUT)) return 0;
            travelled += next.length;
            at = far;
            continue;
        }
        uint32_t on = onlyWayOn(n, segment);
        if (on == 0) return 0;
        int h = enguide_getSegmentHeading(on, far);
        // The from arm's heading points back along the approach, so a road on with nearly the same
        // heading leads back: 250 against 0 differs by 6 and passes, while 32 does not.
        return h >= 0 && mtangle_diff(h, fromHeading) < kReturnHeading ? 1 : 0;
    }
    return 0;
}

void gdprefturn_findPreferred(uint32_t node, const uint32_t *segments, const uint8_t *headings, int count, int from,
                              int preferred[2], int marks[2], int *preferredCount)
{
    *preferredCount = 0;
    // Arguments out of range give a count of 0 and leave `preferred` and `marks` unwritten.
    if (count <= 0 || count > GD_MAX_ARMS || from < 0 || from >= count) return;
    Arm arms[GD_MAX_ARMS];
    int mark[GD_MAX_ARMS];
    int best = GD_MARK_STRONG;
    for (int i = 0; i < count; ++i) {
        arms[i].decoded = road_getSegment(&arms[i].s, segments[i]) != 0;
        mark[i] = i == from ? GD_MARK_EXCLUDED : GD_MARK_NONE;
    }
    // Must come before the rules, which skip excluded arms; otherwise the opposite carriageway
    // could be marked as the way on.
    for (int i = 0; i < count; ++i)
        if (mark[i] != GD_MARK_EXCLUDED && gdprefturn_isReturningArm(node, segments[i], segments[from], headings[from]))
            mark[i] = GD_MARK_EXCLUDED;
    if (!applyManoeuvres(node, segments, count, from, mark)) {
        // From a roundabout, its other roundabout arms are marked strong. The rules below still
        // run and may add to these marks.
        if (arms[from].decoded && arms[from].roundabout())
            for (int i = 0; i < count; ++i)
                if (mark[i] != GD_MARK_EXCLUDED && arms[i].decoded && arms[i].roundabout()) mark[i] = GD_MARK_STRONG;
        // The first rule that applies ends the chain, but a class rule that fails may still have
        // lowered `best` for the two after it.
        if (!applyClassRule(arms, headings, count, from, mark, &best) &&
            !applyNameRule(segments, headings, count, from, mark))
            applyAngleRule(headings, count, from, mark);
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (mark[i] < GD_MARK_WEAK) continue;
        // A third marked arm makes the junction unclear. The two already written remain in the
        // arrays, so only the count tells whether they are valid.
        if (n == 2) {
            *preferredCount = 0;
            return;
        }
        preferred[n] = i;
        // With `best` at weak, strong marks from the roundabout, name or angle rules come out as
        // weak.
        marks[n++] = mark[i] > best ? best : mark[i];
    }
    // Clockwise from the from arm, the left-hand branch comes first: with that arm at 0, branches
    // at 150 and 100 are swapped to 100, 150. The marks move with them to stay paired.
    if (n == 2 && mtangle_clockwise(headings[from], headings[preferred[1]]) <
                      mtangle_clockwise(headings[from], headings[preferred[0]])) {
        std::swap(preferred[0], preferred[1]);
        std::swap(marks[0], marks[1]);
    }
    *preferredCount = n;
}
