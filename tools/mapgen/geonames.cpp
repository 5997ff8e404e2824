// Names that exercise the geocoder on generated cards: accented capitals, blanks against
// hyphens, '#' and '$' road names, a place at two levels, a postal code shared by entries and
// one place in two maps.
#include "mapgen.h"

#include <algorithm>
#include <cstdio>

namespace mapgen {

void addGeocoderNames(RoadMap &m, int)
{
    static const char *const kPlaces[] = {
        "\xC9" "COLE",      // É
        "ECOLES",
        "\xD1" "ANDU",      // Ñ
        "G\xD6" "RLITZ",    // Ö
        "FRAN\xC7" "OIS",   // Ç
        "\xD8" "STERBY",    // Ø
        "STRA\xDF" "BURG",  // ß
        "\xD0" "ALBY",      // Ð
        "SAINT-DENIS",
        "SAINT DENIS",
    };
    const int named = static_cast<int>(std::size(kPlaces));
    // The first districts of every map take the names, so equal names lie in several maps.
    for (int i = 0; i < named && i + 1 < static_cast<int>(m.places.size()); ++i) m.places[static_cast<size_t>(i) + 1].names[0] = kPlaces[i];
    if (m.places.size() > 3) {
        Place &p = m.places[m.places.size() - 1];
        p.names[3] = p.names[4]; // the town again one level down
        m.places[m.places.size() - 2].postal = m.places[m.places.size() - 3].postal;
    }
    // A place shared by neighbouring maps: the same hierarchy in both.
    if (m.places.size() > 12) {
        Place &twin = m.places[12];
        twin.names[0] = "TWINVILLE";
        twin.names[4] = "BORDER";
        twin.names[5] = "MARCHES";
        twin.names[6] = "NORDMARK";
        twin.postal = "99999";
    }
    // Road names that display differently from how they sort.
    int renamed = 0;
    for (Segment &s : m.segments) {
        if (s.roadClass < 5 || s.name1.empty()) continue;
        if (renamed == 0) s.name1 = "GAULLE$AVENUE DE";
        else if (renamed == 1) s.name1 = "#N12"; // a road known by its number (the demo rules shield N)
        else if (renamed == 2) s.name1 = "12 MAI";
        else break;
        ++renamed;
    }
}

} // namespace mapgen
