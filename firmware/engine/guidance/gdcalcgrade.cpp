// The turn grade: turns measured clockwise from the from arm against a reference (the
// preferred arm, straight ahead or a fork's branches), ranked among the arms on the same side.
#include "engine/guidance/gdcalcgrade.h"

#include "engine/general/enlog.h"
#include "engine/general/mtangle.h"

namespace {

// Turns the 8-bit headings of a junction's arms into a grade, a direction and an angle. The
// grading takes the fork path for two preferred arms and the single path otherwise. Both paths
// sort the other arms into a left and a right array, with -1 for an arm not on that side, and rank
// the taken arm only within its own side. Keep and exit manoeuvres go a separate way that yields a
// side and an angle but no grade. No state is kept between calls.
constexpr int kMarkWeak = 2;
constexpr int kMarkStrong = 3;
// In heading units of 256 per turn, so 24 is about 34 degrees.
constexpr int kStraightTolerance = 24; // a preferred arm this far off straight still has a side
constexpr int kForkNearStraight = 7, kForkOffStraight = 9, kForkSpread = 8;

int straight(const uint8_t *headings, int from) { return (headings[from] + 128) & 0xFF; }

// The turn from heading c to arm b, measured clockwise from the from arm.
TurnAngle turnTo(const uint8_t *headings, int from, int b, int c)
{
    return mtangle_turnBetween(headings[from], headings[b], c);
}

// Rank of `target` among the arms of one side, given each arm's turn magnitude (-1: not on it).
int rankOnSide(const int *magnitudes, int count, int target)
{
    int others[GD_MAX_ARMS], n = 0;
    // The target is left out of its own comparison; an arm marked -1 lies on the other side or
    // takes no part.
    for (int i = 0; i < count; ++i)
        if (i != target && magnitudes[i] >= 0) others[n++] = magnitudes[i];
    return gdcalcgrade_rankGrade(magnitudes[target], others, n);
}

} // namespace

int gdcalcgrade_rankGrade(int magnitude, const int *others, int count)
{
    // Rows count the sharper arms (0 to 4 and up), columns the gentler ones (0 to 2 and up). A
    // turn of 64 beside arms of 32 and 96 has one of each and gets kRank[1][1] = 3; a turn alone
    // on its side gets 0.
    static const int8_t kRank[5][3] = {{0, 5, 5}, {1, 3, 4}, {1, 2, 3}, {1, 2, 2}, {1, 1, 1}};
    int less = 0, more = 0;
    for (int i = 0; i < count; ++i) {
        // An arm with an equal magnitude counts in neither total, so two equal turns alone on a
        // side both get 0.
        if (others[i] < magnitude) ++less;
        if (others[i] > magnitude) ++more;
    }
    return kRank[more > 4 ? 4 : more][less > 2 ? 2 : less];
}

int gdcalcgrade_gradeSingle(const uint8_t *headings, int count, int from, int to, int preferred, int mark,
                            int8_t *direction, int16_t *angle)
{
    // Without a preferred arm the sides are split at straight ahead, and `to` can then never equal
    // `preferred`, so the taken arm is always ranked.
    int reference = preferred >= 0 ? headings[preferred] : straight(headings, from);
    int right[GD_MAX_ARMS], left[GD_MAX_ARMS];
    TurnAngle toTurn = turnTo(headings, from, to, reference);
    for (int u = 0; u < count; ++u) {
        right[u] = left[u] = -1;
        // The from arm and the preferred arm stay at -1 on both sides and so never push another
        // arm's rank up or down.
        if (u == from || u == preferred) continue;
        TurnAngle t = turnTo(headings, from, u, reference);
        (mtangle_isClockwiseTurn(t) ? right : left)[u] = static_cast<int>(t.magnitude);
    }
    int grade;
    if (to != preferred) {
        // The same test and reference as in the loop, so the array chosen here is the one that
        // holds the magnitude of `to`.
        bool clockwise = mtangle_isClockwiseTurn(toTurn);
        *direction = clockwise ? 1 : -1;
        grade = rankOnSide(clockwise ? right : left, count, to);
    } else {
        // Against itself the preferred arm would have no side, so its direction is taken from
        // straight ahead. With the from arm at 0, straight is 128: an arm at 140 is 12 off and
        // gets 0, one at 160 is 32 off and gets a side.
        TurnAngle fromStraight = turnTo(headings, from, to, straight(headings, from));
        *direction = fromStraight.magnitude < kStraightTolerance ? 0 : (fromStraight.clockwise ? 1 : -1);
        // Following a strongly preferred arm needs no instruction; only a weak one is graded.
        grade = mark == kMarkWeak ? GD_GRADE_WEAK : GD_GRADE_NONE;
    }
    *angle = static_cast<int16_t>(mtangle_turnToClockwise(toTurn));
    return grade;
}

void gdcalcgrade_forkDirections(const uint8_t *headings, int from, const int preferred[2], const int marks[2],
                                int middle, int out[2])
{
    out[0] = -1;
    out[1] = 1;
    int p0 = preferred[0], p1 = preferred[1], s = straight(headings, from);
    // Only with no arm between two distinct branches may one of them count as straight on;
    // otherwise they stay left and right.
    if (middle == 0 && headings[p0] != headings[p1]) {
        TurnAngle t0 = turnTo(headings, from, p0, s), t1 = turnTo(headings, from, p1, s);
        int a0 = static_cast<int>(t0.magnitude), a1 = static_cast<int>(t1.magnitude);
        // The right-hand branch is not right of straight, so it becomes the straight one and the
        // other stays left; the next case mirrors this. For branches astride straight, one must be
        // within 7, the other at least 9 off and more than 8 further: 3 and 20 make the left one
        // straight, 7 and 14 leave both sides as they are.
        if (!mtangle_isClockwiseTurn(t1)) out[1] = 0;
        else if (t0.clockwise) out[0] = 0;
        else if (a0 <= kForkNearStraight && a1 >= kForkOffStraight && a1 > a0 + kForkSpread) out[0] = 0;
        else if (a1 <= kForkNearStraight && a0 >= kForkOffStraight && a0 > a1 + kForkSpread) out[1] = 0;
    }
    // Runs last so that it overrides the geometry: a weak branch beside a strong one gets its side
    // back and is not called straight.
    if (marks[0] == kMarkWeak && marks[1] == kMarkStrong) out[0] = -1;
    if (marks[1] == kMarkWeak && marks[0] == kMarkStrong) out[1] = 1;
}

int gdcalcgrade_gradeFork(const uint8_t *headings, int count, int from, int to, const int preferred[2],
                          const int marks[2], int8_t *direction, int16_t *angle)
{
    int left[GD_MAX_ARMS], right[GD_MAX_ARMS], group[GD_MAX_ARMS];
    TurnAngle turns[GD_MAX_ARMS];
    int middle = 0;
    for (int u = 0; u < count; ++u) {
        left[u] = right[u] = -1;
        group[u] = 0;
        // This turn remains for the from arm and both branches, so a taken branch reports its
        // angle and not one from straight ahead.
        turns[u] = mtangle_makeTurn(0, 1);
        if (u == from || u == preferred[0] || u == preferred[1]) continue;
        TurnAngle fromP1 = turnTo(headings, from, u, headings[preferred[1]]);
        TurnAngle fromP0 = turnTo(headings, from, u, headings[preferred[0]]);
        // Right of the right-hand branch is group 1, left of the left-hand branch is -1, and what
        // lies between is group 0. This relies on preferred[0] being the left-hand branch.
        if (mtangle_isClockwiseTurn(fromP1)) {
            group[u] = 1;
            turns[u] = fromP1;
            right[u] = static_cast<int>(fromP1.magnitude);
        } else {
            turns[u] = fromP0;
            if (mtangle_isClockwiseTurn(fromP0)) {
                ++middle;
            } else {
                group[u] = -1;
                left[u] = static_cast<int>(fromP0.magnitude);
            }
        }
    }
    int grade;
    if (to == preferred[0] || to == preferred[1]) {
        int dirs[2];
        gdcalcgrade_forkDirections(headings, from, preferred, marks, middle, dirs);
        int taken = to == preferred[0] ? 0 : 1;
        *direction = static_cast<int8_t>(dirs[taken]);
        grade = dirs[taken] != 0 && marks[taken] == kMarkWeak ? GD_GRADE_WEAK_FORK : GD_GRADE_WEAK;
    } else {
        *direction = static_cast<int8_t>(group[to]);
        // An arm between the branches has no side to be ranked on, so it gets the weak grade with
        // direction 0.
        grade = group[to] == 0 ? GD_GRADE_WEAK : rankOnSide(group[to] < 0 ? left : right, count, to);
    }
    *angle = static_cast<int16_t>(mtangle_turnToClockwise(turns[to]));
    return grade;
}

int gdcalcgrade_calcGrade(const uint8_t *headings, int count, int from, int to, const int preferred[2],
                          const int marks[2], int preferredCount, int8_t *direction, int16_t *angle)
{
    if (preferredCount == 2)
        return gdcalcgrade_gradeFork(headings, count, from, to, preferred, marks, direction, angle);
    return gdcalcgrade_gradeSingle(headings, count, from, to, preferredCount == 1 ? preferred[0] : -1,
                                   preferredCount == 1 ? marks[0] : 0, direction, angle);
}

void gdcalcgrade_keepDirection(const uint32_t *segments, const uint8_t *headings, int count, int from, int to,
                               uint32_t otherBranch, int style, int8_t *direction, int16_t *angle)
{
    int other = -1;
    if (count == 3) {
        // The three indices add up to 3, so the remaining one follows by subtraction: from 0 and
        // to 2 leave 1. `from` and `to` must differ.
        other = 3 - from - to;
    } else if (style != 6 && otherBranch != 0) {
        for (int i = 0; i < count && other < 0; ++i)
            if (segments[i] == otherBranch) other = i;
        if (other < 0)
            ENLOG_ERROR_LIMIT(LOG_CH_GUIDANCE, 2, "Bifurcation fault: otherBranch =  %d\n",
                              static_cast<int>(otherBranch));
    }
    // Reached without a match for exits, for a missing record and after the logged fault: the
    // first arm that is neither `from` nor `to` stands in. If there is none, the direction becomes
    // -1.
    for (int i = 0; i < count && other < 0; ++i)
        if (i != from && i != to) other = i;
    *direction = other >= 0 && mtangle_isClockwiseTurn(turnTo(headings, from, to, headings[other])) ? 1 : -1;
    *angle = static_cast<int16_t>((headings[to] - straight(headings, from)) & 0xFF);
}
