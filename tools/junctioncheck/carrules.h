// What an extract's tags say to a motor car, read as OpenStreetMap defines them (and not as the
// importer reads them): access on ways and nodes, barriers, one-ways per mode, which restriction
// relations bind a car, and the side of the road traffic keeps to.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace junctioncheck {

using Tags = std::map<std::string, std::string>;

// Where the map allows two readings (a list of open and closing values, an unknown value, a
// direction tag of a general mode beside a plain tag of a specific one), the check takes either:
// a drive there is no finding, and no journey is demanded through it.
// Destination: closed to through traffic; entered only to reach a place on the road or behind it,
// and left only from one.
enum class Access { Open, Private, Closed, Either, Destination };

struct CarAccess {
    Access access = Access::Open;
    std::string why; // the tag that decides, "key=value"; empty when nothing is tagged
};

// One access value or a `a;b` list of them for a private car.
Access carrules_value(const std::string &value);

// A way's access for a car driving along its node order (`forward`) or against it, from the
// hierarchy access < vehicle < motor_vehicle < motorcar, each with :forward/:backward.
CarAccess carrules_wayAccess(const Tags &t, bool forward);

// A node's access for a car passing it: its access tags, else its barrier's own default (a
// bollard or block closes it, a gate or lift gate does not); an unknown barrier either way.
CarAccess carrules_nodeAccess(const Tags &t);

// The one-way rule for cars: oneway:motorcar > oneway:motor_vehicle > oneway:vehicle > oneway,
// implied on rings and motorways.
struct OneWay {
    int along = 0;           // 1 along the node order only, -1 against it only, 0 both ways
    bool reversible = false; // the way changes direction by the hour: no way for a car that cannot tell it
    bool doubtful = false;   // untagged motorway link, or one-way at some hours: one-way in one reading, two-way in the other
    std::string why;
};
OneWay carrules_oneway(const Tags &t);

// How a restriction relation binds a car.
enum class Binding { Binds, Timed, NotForCars, NoBan, Invalid };
struct RestrictionRule {
    Binding binding = Binding::Invalid;
    std::string value; // no_* / only_* when it binds or is timed
    std::string why;   // for the ones left aside
};
// `froms`/`tos`: how many from and to members the relation has (several only for no_entry and
// no_exit).
RestrictionRule carrules_restriction(const Tags &t, size_t froms, size_t tos);

// The side traffic keeps to, from the admin_level=2 boundaries of the extract: their
// `driving_side`, else whether their ISO 3166-1 code is a country driving on the left.
// 1 right, -1 left, 0 both found (boundaries of both kinds in one extract).
int carrules_drivingSide(const std::vector<Tags> &countryBoundaries);

// Whether the relation is an admin_level=2 boundary.
bool carrules_isCountryBoundary(const Tags &t);

// The values of a `a;b` list, trimmed.
std::vector<std::string> carrules_split(const std::string &value);

} // namespace junctioncheck
