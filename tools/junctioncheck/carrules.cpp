// The tags as OpenStreetMap's wiki defines them for a private motor car.
#include "carrules.h"

#include <algorithm>
#include <cstring>

namespace junctioncheck {

namespace {

// From the most specific mode to the least.
const char *const kModes[] = {"motorcar", "motor_vehicle", "vehicle", "access"};

// Barriers a car cannot pass unless access tags let it (the rest of the known kinds are passed
// unless access tags close them).
const char *const kClosingBarriers[] = {"bollard",        "block",
                                        "jersey_barrier", "log",
                                        "kissing_gate",   "stile",
                                        "turnstile",      "full-height_turnstile",
                                        "cycle_barrier",  "motorcycle_barrier",
                                        "bus_trap",       "sump_buster",
                                        "chain",          "rope",
                                        "fence",          "wall",
                                        "planter",        "debris",
                                        "spikes",         "horse_stile",
                                        "tank_trap",      "dragons_teeth",
                                        "hedge",          "ditch",
                                        "guard_rail",     "city_wall",
                                        "retaining_wall", "barrier_board",
                                        "wicket_gate",    "step"};
// Listed separately from the closing kinds so that a kind in neither list can be told apart and
// read as Either. A value here gives the default result, Open with an empty reason, as if no
// barrier were tagged.
const char *const kPassableBarriers[] = {"gate",           "lift_gate",  "swing_gate",  "sliding_gate",
                                         "hampshire_gate", "bump_gate",  "bar",         "toll_booth",
                                         "border_control", "entrance",   "cattle_grid", "height_restrictor",
                                         "checkpoint",     "sally_port", "no"};

// ISO 3166-1 alpha-2 codes of the countries and territories where traffic keeps left.
const char *const kLeftHand[] = {
    "AG", "AI", "AU", "BB", "BD", "BM", "BN", "BS", "BT", "BW", "CC", "CK", "CX", "CY", "DM", "FJ", "FK", "GB", "GD",
    "GG", "GY", "HK", "ID", "IE", "IM", "IN", "IO", "JE", "JM", "JP", "KE", "KI", "KN", "KY", "LC", "LK", "LS", "MO",
    "MS", "MT", "MU", "MV", "MW", "MY", "MZ", "NA", "NF", "NP", "NR", "NU", "NZ", "PG", "PK", "PN", "SB", "SC", "SG",
    "SH", "SR", "SZ", "TC", "TH", "TK", "TL", "TO", "TT", "TV", "TZ", "UG", "VC", "VG", "VI", "WS", "ZA", "ZM", "ZW"};

// The size is deduced from the array, so entries can be added without touching a count. The
// comparison is by content, exact and case-sensitive.
template <size_t N> bool among(const char *const (&list)[N], const std::string &v)
{
    return std::find_if(std::begin(list), std::end(list), [&](const char *k) { return v == k; }) != std::end(list);
}

// The pointer leads into the tag map, so it holds only while that map lives and keeps the entry. A
// tag present with an empty value gives a non-null pointer, which callers tell apart from a
// missing tag.
const std::string *find(const Tags &t, const std::string &key)
{
    auto it = t.find(key);
    return it == t.end() ? nullptr : &it->second;
}

// Reads one trimmed value, not a list; carrules_value splits first and merges the results.
Access single(const std::string &v)
{
    if (v == "yes" || v == "permissive" || v == "designated") return Access::Open;
    if (v == "destination") return Access::Destination;
    if (v == "private" || v == "customers") return Access::Private;
    // Legal but discouraged, or not known: either reading.
    if (v == "unknown" || v == "discouraged") return Access::Either;
    // Everything not named above closes the road, so `no`, `delivery` and a misspelt value end up
    // here alike.
    return Access::Closed;
}

// The reason keeps the raw value, even a whole list. It is not empty, and carrules_wayAccess
// relies on that to tell a decided way from an untagged one.
CarAccess decided(const std::string &key, const std::string &value)
{
    return {carrules_value(value), key + "=" + value};
}

// The first tag of the hierarchy for one direction: each mode's direction tag, then its plain tag
// (`modeFirst`), or every mode's direction tag before any plain tag.
CarAccess pick(const Tags &t, bool forward, bool modeFirst)
{
    // With motorcar=yes and vehicle:forward=no, a forward drive shows the difference: `modeFirst`
    // stops at motorcar=yes and gives Open, while the other order passes over it, finds
    // vehicle:forward=no and gives Closed.
    const std::string suffix = forward ? ":forward" : ":backward";
    for (const char *mode : kModes) {
        if (const std::string *v = find(t, mode + suffix)) return decided(mode + suffix, *v);
        if (modeFirst)
            if (const std::string *v = find(t, mode)) return decided(mode, *v);
    }
    // Matters only when `modeFirst` is false: otherwise the loop above has already tried each
    // plain tag and found none.
    for (const char *mode : kModes)
        if (const std::string *v = find(t, mode)) return decided(mode, *v);
    return {};
}

// `known` separates a value that says two-way from one not understood, as both return 0.
// `reversible` is only ever set to true here, so the caller must start it at false.
int onewayValue(const std::string &v, bool *reversible, bool *known)
{
    *known = true;
    if (v == "yes" || v == "true" || v == "1") return 1;
    if (v == "-1" || v == "reverse") return -1;
    if (v == "no" || v == "false" || v == "0" || v == "alternating") return 0;
    if (v == "reversible") return *reversible = true, 0;
    *known = false;
    return 0;
}

// The plain `access` key of kModes is left out: this tests vehicle classes named in `except` lists
// and in restriction relation types.
bool coversCars(const std::string &mode) { return mode == "motorcar" || mode == "motor_vehicle" || mode == "vehicle"; }

} // namespace

std::vector<std::string> carrules_split(const std::string &value)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the size so that the last part, which has no `;` after it, is handled
    // too. For "yes; no" (7 characters) start goes 0, 4, 8 and the loop ends with "yes" and "no".
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string part = value.substr(start, end - start);
        // A part of spaces only is emptied here, since the search gives npos and the erase takes
        // everything; the next erase then starts at 0 and does nothing. Such parts are dropped.
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty()) out.push_back(part);
        start = end + 1;
    }
    return out;
}

Access carrules_value(const std::string &value)
{
    // Flags are gathered first and ranked afterwards, so the order of the list does not matter:
    // "no;yes" and "yes;no" both give Either, and "destination;no" gives Destination.
    bool open = false, closing = false, privately = false, either = false, destination = false;
    for (const std::string &v : carrules_split(value)) {
        Access a = single(v);
        open = open || a == Access::Open;
        destination = destination || a == Access::Destination;
        privately = privately || a == Access::Private;
        closing = closing || a == Access::Closed;
        either = either || a == Access::Either;
    }
    // A list holding a value a car may use and one it may not reads either way.
    if (either || (open && (closing || privately))) return Access::Either;
    if (open) return Access::Open;
    // `destination;delivery`: a car comes in only for a place there.
    if (destination) return Access::Destination;
    if (privately) return Access::Private;
    // With no flag set the value was empty or held only separators and spaces, which counts as
    // untagged: Open.
    return closing ? Access::Closed : Access::Open;
}

CarAccess carrules_wayAccess(const Tags &t, bool forward)
{
    // Both ways of ranking direction tags against plain ones are tried. Where they disagree on the
    // access, the result is Either and names both tags; where they agree, the mode-first tag is
    // the reason given.
    CarAccess byMode = pick(t, forward, true), byDirection = pick(t, forward, false);
    if (byMode.access != byDirection.access) return {Access::Either, byMode.why + " or " + byDirection.why};
    // An access road for emergency vehicles only: closed to a car its tags do not let in.
    if (byMode.why.empty()) {
        // Looked at only when no access tag decided, so motor_vehicle=yes on such a road still
        // lets the car in.
        const std::string *service = find(t, "service");
        if (service && *service == "emergency_access") return {Access::Closed, "service=emergency_access"};
    }
    return byMode;
}

CarAccess carrules_nodeAccess(const Tags &t)
{
    // Passing a node for a place behind it is passing it: the zone is the roads'.
    for (const char *mode : kModes)
        if (const std::string *v = find(t, mode)) {
            // The first mode tag found settles the node before its barrier is looked at, so a
            // bollard with motor_vehicle=yes is Open.
            CarAccess a = decided(mode, *v);
            if (a.access == Access::Destination) a.access = Access::Open;
            return a;
        }
    const std::string *barrier = find(t, "barrier");
    if (barrier == nullptr) return {};
    if (among(kClosingBarriers, *barrier)) return {Access::Closed, "barrier=" + *barrier};
    if (among(kPassableBarriers, *barrier)) return {};
    // barrier=yes, kerb and kinds the wiki leaves to the access tags a car may or may not pass.
    return {Access::Either, "barrier=" + *barrier};
}

namespace {

// The one-way a `oneway*:conditional` tag sets at some hours (1 along, -1 against, 0 none): the
// values before each `@`, where a condition in brackets may hold `;` of its own.
int timedOneway(const std::string &v)
{
    int along = 0;
    size_t start = 0;
    int depth = 0;
    // Runs one step past the text, where a made-up `;` closes the last rule. In "yes @ (Mo
    // 07:00-09:00; Tu 10:00-12:00)" the inner `;` is met at depth 1 and skipped, so the text stays
    // one rule with the value "yes".
    for (size_t i = 0; i <= v.size(); ++i) {
        char ch = i < v.size() ? v[i] : ';';
        depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        if (ch != ';' || depth > 0) continue;
        std::string rule = v.substr(start, i - start);
        start = i + 1;
        std::string value = rule.substr(0, rule.find('@'));
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        int dir = (value == "yes" || value == "true" || value == "1") ? 1 : (value == "-1" || value == "reverse") ? -1 : 0;
        // 2 marks rules that set opposite directions at different hours. Once reached it stays, as
        // neither 1 nor -1 equals it, and it is returned as 0.
        if (dir != 0) along = along == 0 || along == dir ? dir : 2;
    }
    return along == 2 ? 0 : along;
}

OneWay plainOneway(const Tags &t)
{
    OneWay out;
    for (const char *key : {"oneway:motorcar", "oneway:motor_vehicle", "oneway:vehicle", "oneway"}) {
        const std::string *v = find(t, key);
        if (v == nullptr) continue;
        bool known;
        // An unrecognised value leaves `along` at 0 and the next, more general key is tried. A
        // recognised one ends the search even when it says two-way, so oneway:motorcar=no wins
        // over oneway=yes and over the one-way implied by a roundabout.
        out.along = onewayValue(*v, &out.reversible, &known);
        if (!known) continue;
        out.why = std::string(key) + "=" + *v;
        return out;
    }
    const std::string *junction = find(t, "junction"), *highway = find(t, "highway");
    if (junction && (*junction == "roundabout" || *junction == "circular"))
        return {1, false, false, "junction=" + *junction};
    if (highway && *highway == "motorway") return {1, false, false, "highway=motorway"};
    if (highway && *highway == "motorway_link") return {1, false, true, "highway=motorway_link"};
    return out;
}

} // namespace

OneWay carrules_oneway(const Tags &t)
{
    OneWay out = plainOneway(t);
    // Conditional tags are consulted only when the plain reading leaves the way open in both
    // directions, whether by an explicit oneway=no or for lack of a tag.
    if (out.along != 0 || out.reversible) return out;
    // One-way at some hours only: a car that cannot tell the hour may keep it or not.
    for (const char *key : {"oneway:motorcar:conditional", "oneway:motor_vehicle:conditional",
                            "oneway:vehicle:conditional", "oneway:conditional"})
        if (const std::string *v = find(t, key)) {
            // The most specific conditional tag present decides alone: if it yields no single
            // direction, the more general ones are not tried and the plain result stands.
            if (int along = timedOneway(*v)) return {along, false, true, std::string(key) + "=" + *v};
            break;
        }
    return out;
}

RestrictionRule carrules_restriction(const Tags &t, size_t froms, size_t tos)
{
    const std::string *type = find(t, "type");
    if (type == nullptr) return {Binding::Invalid, {}, "no type"};
    if (type->rfind("restriction:", 0) == 0) {
        // 12 is the length of "restriction:", so only the vehicle class is tested:
        // type=restriction:hgv is set aside, type=restriction:motorcar goes on.
        if (!coversCars(type->substr(12))) return {Binding::NotForCars, {}, "type=" + *type};
    } else if (*type != "restriction") {
        return {Binding::Invalid, {}, "type=" + *type};
    }
    if (const std::string *except = find(t, "except"))
        for (const std::string &mode : carrules_split(*except))
            if (coversCars(mode)) return {Binding::NotForCars, {}, "except=" + *except};
    std::string value;
    for (const char *key : {"restriction:motorcar", "restriction:motor_vehicle", "restriction:vehicle", "restriction"})
        if (const std::string *v = find(t, key)) {
            value = *v;
            break;
        }
    // Keeps the first timing tag found, as the reason for a Timed result. A conditional tag also
    // supplies the value if no plain one did: "no_left_turn @ (Mo-Fr)" gives "no_left_turn " and
    // the trim below drops the last space.
    std::string timedBy;
    for (const char *key :
         {"hour_on", "hour_off", "day_on", "day_off", "restriction:conditional", "restriction:motorcar:conditional",
          "restriction:motor_vehicle:conditional", "restriction:vehicle:conditional"})
        if (const std::string *v = find(t, key)) {
            if (timedBy.empty()) timedBy = std::string(key) + "=" + *v;
            if (value.empty() && std::strstr(key, "conditional")) value = v->substr(0, v->find('@'));
        }
    value.erase(value.find_last_not_of(' ') + 1);
    if (value.empty()) {
        // No value for cars was found, so a remaining `restriction:` key, such as restriction:hgv,
        // means the relation is for other vehicles rather than malformed.
        for (const auto &[key, v] : t)
            if (key.rfind("restriction:", 0) == 0) return {Binding::NotForCars, {}, key + "=" + v};
        return {Binding::Invalid, {}, "no restriction value"};
    }
    // Must come before the prefix test, which "no_right_turn_on_red" would pass as a ban. The size
    // test keeps the start position of the comparison from wrapping below zero.
    if (value.size() > 7 && value.compare(value.size() - 7, 7, "_on_red") == 0)
        return {Binding::NoBan, value, "restriction=" + value};
    if (value.rfind("no_", 0) != 0 && value.rfind("only_", 0) != 0)
        return {Binding::Invalid, value, "restriction=" + value};
    // Several from ways only for no_entry, several to ways only for no_exit.
    if (froms == 0 || tos == 0 || (froms > 1 && value != "no_entry") || (tos > 1 && value != "no_exit"))
        return {Binding::Invalid, value, std::to_string(froms) + " from and " + std::to_string(tos) + " to ways"};
    // Comes after the shape checks, so a timed relation with unusable members is Invalid, not
    // Timed.
    if (!timedBy.empty()) return {Binding::Timed, value, timedBy};
    return {Binding::Binds, value, {}};
}

bool carrules_isCountryBoundary(const Tags &t)
{
    const std::string *type = find(t, "type"), *boundary = find(t, "boundary"), *level = find(t, "admin_level");
    return type && *type == "boundary" && boundary && *boundary == "administrative" && level && *level == "2";
}

int carrules_drivingSide(const std::vector<Tags> &countryBoundaries)
{
    bool left = false, right = false;
    for (const Tags &t : countryBoundaries) {
        // Each boundary counts for exactly one side. An explicit driving_side beats the country
        // code, and a boundary with neither tag counts as right.
        bool isLeft = false;
        if (const std::string *side = find(t, "driving_side")) {
            isLeft = *side == "left";
        } else {
            const std::string *code = find(t, "ISO3166-1:alpha2");
            if (code == nullptr) code = find(t, "ISO3166-1");
            isLeft = code != nullptr && among(kLeftHand, *code);
        }
        (isLeft ? left : right) = true;
    }
    if (left && right) return 0;
    // An empty list sets neither flag and so gives 1, the right-hand side.
    return left ? -1 : 1;
}

} // namespace junctioncheck
