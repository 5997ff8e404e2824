// What a car may do where OpenStreetMap's tags speak for it: the access keys from the most
// specific (motorcar) to the most general (access), each per direction; one-ways per mode; and
// the nodes a car cannot pass (closed by their access tags, or barriers that stop cars).
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cstring>

namespace osmimport {

namespace {

// Most specific first: a car is a motorcar, a motor vehicle, a vehicle.
const char *const kAccessKeys[] = {"motorcar", "motor_vehicle", "vehicle", "access"};
const char *const kOnewayKeys[] = {"oneway:motorcar", "oneway:motor_vehicle", "oneway:vehicle", "oneway"};

// Values that let every driver in.
const char *const kOpen[] = {"yes", "permissive", "designated", "discouraged"};
// Values OpenStreetMap defines that keep a car out (a car that is not a bus, taxi, delivery van,
// farm or forest vehicle, nor on official, military or emergency business).
const char *const kClosed[] = {"no",       "agricultural", "forestry",     "psv",      "bus",    "taxi",
                               "minibus",  "hov",          "foot",         "bicycle",  "horse",  "restricted",
                               "military", "official",     "emergency",    "delivery", "permit", "hgv",
                               "goods",    "disabled",     "use_sidepath", "dismount"};

// Barriers that stop a car unless the node's access tags let it through: posts, blocks, gates
// no car fits, things lying across the way.
const char *const kStopping[] = {"bollard",
                                 "block",
                                 "jersey_barrier",
                                 "cycle_barrier",
                                 "motorcycle_barrier",
                                 "stile",
                                 "turnstile",
                                 "full-height_turnstile",
                                 "kissing_gate",
                                 "horse_stile",
                                 "log",
                                 "planter",
                                 "chain",
                                 "bus_trap",
                                 "sump_buster",
                                 "debris",
                                 "tank_trap",
                                 "dragons_teeth",
                                 "fence",
                                 "wall",
                                 "hedge",
                                 "guard_rail",
                                 "ditch",
                                 "city_wall",
                                 "retaining_wall",
                                 "rope",
                                 "wicket_gate", // a door for people in a gate or wall
                                 "spikes"};     // tyre spikes: passed only where the tags let a car
// Barriers a car drives through unless the access tags close them.
const char *const kPassable[] = {"gate",           "lift_gate",   "swing_gate",  "sliding_gate",
                                 "hampshire_gate", "bump_gate",   "entrance",    "toll_booth",
                                 "border_control", "cattle_grid", "kerb",        "height_restrictor",
                                 "yes",            "sally_port"};

// Node tags of features of their own: their access tags speak for the feature (a car park's),
// not for passing the node.
const char *const kFeatureKeys[] = {"amenity", "shop",      "tourism",    "leisure",  "railway",  "public_transport",
                                    "office",  "craft",     "man_made",   "building", "historic", "aeroway",
                                    "power",   "emergency", "healthcare", "sport",    "natural"};

template <size_t N> bool among(const char *const (&list)[N], const std::string &v)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char *s) { return v == s; });
}

std::string tagOf(const Tags &t, const std::string &key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One value. `unknown` says nothing: the less specific keys decide.
CarAccess oneValue(const std::string &v, bool &defined)
{
    defined = true;
    if (v.empty() || v == "unknown") return CarAccess::Unset;
    if (among(kOpen, v)) return CarAccess::Open;
    if (v == "private" || v == "customers") return CarAccess::Private;
    // No through traffic: a car may drive in only to reach a place there.
    if (v == "destination") return CarAccess::Destination;
    defined = among(kClosed, v);
    return CarAccess::Closed;
}

// How far a value lets a car in, the least first.
int openness(CarAccess a)
{
    switch (a) {
    case CarAccess::Unset: return 0;
    case CarAccess::Closed: return 1;
    case CarAccess::Private: return 2;
    case CarAccess::Destination: return 3;
    case CarAccess::Open: return 4;
    }
    return 0;
}

// A value or a list of them (`destination;delivery`): the list lets a car in as far as the
// most open of its values does.
CarAccess valueAccess(const std::string &value, std::string &undefined)
{
    CarAccess best = CarAccess::Unset;
    size_t from = 0;
    while (from <= value.size()) {
        size_t semi = value.find(';', from);
        if (semi == std::string::npos) semi = value.size();
        bool defined = true;
        CarAccess a = oneValue(trimmed(value.substr(from, semi - from)), defined);
        if (!defined) undefined = value;
        if (openness(a) > openness(best)) best = a;
        from = semi + 1;
    }
    return best;
}

// The most specific key that says something for a car, with a direction's suffix before the
// plain key of the same mode; `decided` gets that tag.
CarAccess resolve(const Tags &t, const char *direction, std::vector<std::string> &notes, std::string *decided = nullptr)
{
    for (const char *key : kAccessKeys) {
        for (std::string name : {direction ? std::string(key) + ":" + direction : std::string(), std::string(key)}) {
            if (name.empty()) continue;
            std::string value = tagOf(t, name), undefined;
            if (value.empty()) continue;
            CarAccess a = valueAccess(value, undefined);
            if (!undefined.empty())
                notes.push_back(name + "=" + undefined +
                                " holds a value OpenStreetMap does not define: read as closed to cars");
            if (a == CarAccess::Unset) {
                notes.push_back(name + "=" + value + " says nothing: the less specific tags decide");
                continue;
            }
            if (decided) *decided = name + "=" + value;
            return a;
        }
    }
    return CarAccess::Unset;
}

// Time-limited rules: the card holds no time, so the tags without a condition stand alone.
void noteConditional(const Tags &t, std::vector<std::string> &notes)
{
    for (const auto &[key, value] : t) {
        static const char kSuffix[] = ":conditional";
        constexpr size_t n = sizeof kSuffix - 1;
        if (key.size() <= n || key.compare(key.size() - n, n, kSuffix) != 0) continue;
        std::string base = key.substr(0, key.size() - n);
        for (const char *dir : {":forward", ":backward"}) {
            size_t d = std::strlen(dir);
            if (base.size() > d && base.compare(base.size() - d, d, dir) == 0) base.resize(base.size() - d);
        }
        // Timed one-ways are read by onewayFlags.
        if (among(kAccessKeys, base)) notes.push_back(key + "=" + value + " left out: the card holds no time");
    }
}

} // namespace

namespace {

// The values of a timed rule `v1 @ (cond); v2 @ cond2`, each without its condition; a `;` inside
// a condition's brackets belongs to it.
std::vector<std::string> conditionalValues(const std::string &tag)
{
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char ch : tag) {
        if (ch == '(') ++depth;
        if (ch == ')' && depth > 0) --depth;
        if (ch == ';' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
            continue;
        }
        cur += ch;
    }
    parts.push_back(cur);
    std::vector<std::string> values;
    for (const std::string &p : parts) {
        std::string v = trimmed(p.substr(0, p.find('@')));
        if (!v.empty()) values.push_back(v);
    }
    return values;
}

uint32_t plainOneway(const Tags &t, bool implied, std::vector<std::string> &notes)
{
    for (const char *key : kOnewayKeys) {
        std::string v = tagOf(t, key);
        if (v.empty()) continue;
        if (v == "yes" || v == "true" || v == "1") return 0x02; // not toward end 1
        if (v == "-1" || v == "reverse") return 0x01;           // not toward end 2
        if (v == "no" || v == "false" || v == "0" || v == "alternating") return 0;
        if (v == "reversible") {
            // Its direction changes by the hour: a car may count on neither. A car already on it
            // may still leave it either way.
            notes.push_back(std::string(key) + "=reversible: closed to routing in both directions");
            return FMT_SEG_ONEWAY_MASK;
        }
        notes.push_back(std::string(key) + "=" + v + " holds a value OpenStreetMap does not define: left unread");
    }
    return implied ? 0x02 : 0;
}

} // namespace

uint32_t onewayFlags(const Tags &t, bool implied, std::vector<std::string> &notes)
{
    uint32_t plain = plainOneway(t, implied, notes);
    // The card holds no time: a one-way for some hours is kept at every hour, which can only make
    // a journey longer; an opening for some hours is not.
    for (const char *key : kOnewayKeys) {
        std::string name = std::string(key) + ":conditional", value = tagOf(t, name);
        if (value.empty()) continue;
        uint32_t timed = 0;
        for (const std::string &v : conditionalValues(value)) {
            if (v == "yes" || v == "true" || v == "1") timed |= 0x02;
            else if (v == "-1" || v == "reverse") timed |= 0x01;
        }
        if ((plain | timed) == plain) {
            notes.push_back(name + "=" + value + " left out: the card holds no time, the plain one-way stands");
        } else if ((plain | timed) == FMT_SEG_ONEWAY_MASK) {
            // Kept at every hour it would close the road both ways.
            notes.push_back(name + "=" + value + " left out: kept at every hour it would close the road both ways");
        } else {
            notes.push_back(name + "=" + value + " kept at every hour: the card holds no time");
            plain |= timed;
        }
        break;
    }
    return plain;
}

bool carTagsLetIn(const Tags &t)
{
    std::vector<std::string> ignored;
    for (const char *direction : {"forward", "backward"}) {
        CarAccess a = resolve(t, direction, ignored);
        if (a == CarAccess::Open || a == CarAccess::Destination || a == CarAccess::Private) return true;
    }
    return false;
}

uint32_t accessFlags(const Tags &t, std::vector<std::string> &notes)
{
    noteConditional(t, notes);
    std::vector<std::string> forwardNotes, backwardNotes;
    CarAccess forward = resolve(t, "forward", forwardNotes), backward = resolve(t, "backward", backwardNotes);
    // The notes of the plain keys come twice, once per direction.
    for (const std::string &n : forwardNotes) notes.push_back(n);
    for (const std::string &n : backwardNotes)
        if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
    // An access road for emergency vehicles is closed to cars unless its tags let them in.
    CarAccess untagged = tagOf(t, "service") == "emergency_access" ? CarAccess::Closed : CarAccess::Open;
    if (forward == CarAccess::Unset) forward = untagged;
    if (backward == CarAccess::Unset) backward = untagged;
    uint32_t zone = 0;
    if (forward == CarAccess::Destination || backward == CarAccess::Destination) {
        // Closed to through traffic one way is closed to it both ways: a car that may come in
        // only to reach a place may not drive through the other way either, and read as closed
        // one way it stranded a place behind it.
        bool other = (forward == CarAccess::Destination ? backward : forward) == CarAccess::Open;
        if (other) notes.push_back("destination in one direction only: read as such both ways");
        if (forward == CarAccess::Open || forward == CarAccess::Destination) forward = CarAccess::Private;
        if (backward == CarAccess::Open || backward == CarAccess::Destination) backward = CarAccess::Private;
        zone = FMT_SEG_DESTINATION;
    }
    bool privateForward = forward == CarAccess::Private, privateBackward = backward == CarAccess::Private;
    if (privateForward && privateBackward) return FMT_SEG_NO_ENTRY_MASK | zone;
    uint32_t flags = 0;
    if (privateForward != privateBackward) {
        CarAccess &own = privateForward ? forward : backward, other = privateForward ? backward : forward;
        // The no-entry bits bar both ways: beside an open direction the private one is closed
        // instead; beside a closed one they bar the road.
        if (other == CarAccess::Open) {
            notes.push_back("private in one direction only: read as closed that way");
            own = CarAccess::Closed;
        } else {
            flags |= FMT_SEG_NO_ENTRY_MASK;
            own = CarAccess::Open;
        }
    }
    if (forward == CarAccess::Closed) flags |= 0x01;  // not toward end 2
    if (backward == CarAccess::Closed) flags |= 0x02; // not toward end 1
    return flags | zone;
}

bool nodeClosedToCars(const Tags &t, std::string &why, std::vector<std::string> &notes, bool *privately,
                      bool *destination)
{
    if (privately) *privately = false;
    if (destination) *destination = false;
    std::string barrier = tagOf(t, "barrier");
    bool feature =
        std::any_of(std::begin(kFeatureKeys), std::end(kFeatureKeys), [&](const char *k) { return t.count(k) > 0; });
    if (barrier.empty() && feature) return false;
    noteConditional(t, notes);
    for (const char *key : kAccessKeys)
        for (const char *dir : {":forward", ":backward"})
            if (!tagOf(t, std::string(key) + dir).empty())
                notes.push_back(std::string(key) + dir + "=" + tagOf(t, std::string(key) + dir) +
                                " left out: the card holds no direction at a node");
    std::string decided;
    CarAccess a = resolve(t, nullptr, notes, &decided);
    if (a != CarAccess::Unset) {
        why = decided;
        if (privately) *privately = a == CarAccess::Private || a == CarAccess::Destination;
        if (destination) *destination = a == CarAccess::Destination;
        return a != CarAccess::Open;
    }
    if (barrier.empty()) return false;
    if (among(kStopping, barrier)) {
        why = "barrier=" + barrier;
        return true;
    }
    if (!among(kPassable, barrier))
        notes.push_back("barrier=" + barrier + " is no barrier OpenStreetMap defines: read as passable");
    return false;
}

} // namespace osmimport
