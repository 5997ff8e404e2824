// A hand-written OpenStreetMap extract of tracks (`highway=track`, class 7 on the card) among
// streets, as .osm XML: two closes a car reaches only along a track, a track that would cut a
// corner of the streets, and farm tracks that end in the fields, one of them at a junction of
// tracks alone. The tracks to the closes and the fields are ways of one piece each between their
// nodes (T1-T5, U1, G1, G2, A3, A4, A6), so that the two searches of a route meet on them.
//
//                 F3         F2          48.0100
//                   \       /
//                    F1 (tracks 501-503) 48.0080
//                    |
//   B1               |                   48.0060
//   | \              |
//   |  B0 --TB-- M4 --- M5 --- M6        48.0040   north streets 103, 104
//   | /          |     |     / |
//   B2           |     |   S   |         48.0020   close B: 302-304; S: track 401
//                |     | /     |
//               M1 --- M2 --- M3 --TA-- A0 --- A1   48.0000   south streets 101, 102; close A: 202
//                                       |       |
//                                       A5      A2  47.9980   A5: track 203; A2: end of 202
//  14.9900  14.9940 15.0000 15.0060 15.0120 15.0180 15.0220
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace trackcards {

enum Way : int64_t {
    SOUTH_WEST = 101, SOUTH_EAST = 102, NORTH_WEST = 103, NORTH_EAST = 104, WEST = 105, MIDDLE = 106, EAST = 107,
    TRACK_A = 201, CLOSE_A = 202, STUB_A = 203,
    TRACK_B = 301, CLOSE_B = 302,
    SHORTCUT = 401,
    FARM = 501, FIELD_EAST = 502, FIELD_WEST = 503,
};
enum Node : int64_t { M1 = 1, M2, M3, M4, M5, M6, A0, A1, A2, A5, B0, B1, B2, F1, F2, F3, T1, T2, T3, T4, T5, U1, G1, G2, A3, A4, A6, W1, W2, W3, F4, F5, F6, F7, F8, F9 };

inline std::string osm()
{
    struct At {
        int64_t id;
        double lat, lon;
    };
    const At nodes[] = {{M1, 48.0000, 15.0000}, {M2, 48.0000, 15.0060}, {M3, 48.0000, 15.0120},
                        {M4, 48.0040, 15.0000}, {M5, 48.0040, 15.0060}, {M6, 48.0040, 15.0120},
                        {A0, 48.0000, 15.0180}, {A1, 48.0000, 15.0220}, {A2, 47.9980, 15.0220},
                        {A5, 47.9980, 15.0180}, {B0, 48.0040, 14.9940}, {B1, 48.0060, 14.9900},
                        {B2, 48.0020, 14.9900}, {F1, 48.0080, 15.0060}, {F2, 48.0100, 15.0090},
                        {F3, 48.0100, 15.0030}, {T1, 48.0000, 15.0130}, {T2, 48.0000, 15.0140},
                        {T3, 48.0000, 15.0150}, {T4, 48.0000, 15.0160}, {T5, 48.0000, 15.0170},
                        {U1, 48.0040, 14.9970}, {G1, 48.0053, 15.0060}, {G2, 48.0067, 15.0060}, {A3, 47.9995, 15.0180},
                        {A4, 47.9990, 15.0180}, {A6, 47.9985, 15.0180},
                        {W1, 48.0067, 15.0110}, {W2, 48.0095, 15.0110}, {W3, 48.0095, 15.0070},
                        {F4, 48.0110, 15.0100}, {F5, 48.0105, 15.0080}, {F6, 48.0110, 15.0020},
                        {F7, 48.0105, 15.0040}, {F8, 48.0100, 15.0100}, {F9, 48.0100, 15.0020}};
    struct W {
        int64_t id;
        std::vector<int64_t> nodes;
        const char *highway, *name;
    };
    const W ways[] = {{SOUTH_WEST, {M1, M2}, "residential", "Untere Gasse"},
                      {SOUTH_EAST, {M2, M3}, "residential", "Untere Gasse"},
                      {NORTH_WEST, {M4, M5}, "residential", "Obere Gasse"},
                      {NORTH_EAST, {M5, M6}, "residential", "Obere Gasse"},
                      {WEST, {M1, M4}, "residential", "Westweg"},
                      {MIDDLE, {M2, M5}, "residential", "Mittelweg"},
                      {EAST, {M3, M6}, "residential", "Ostweg"},
                      {TRACK_A, {M3, T1}, "track", ""},
                      {TRACK_A + 3, {T1, T2}, "track", ""},
                      {TRACK_A + 4, {T2, T3}, "track", ""},
                      {TRACK_A + 5, {T3, T4}, "track", ""},
                      {TRACK_A + 6, {T4, T5}, "track", ""},
                      {TRACK_A + 7, {T5, A0}, "track", ""},
                      {CLOSE_A, {A0, A1, A2}, "residential", "Am Anger"},
                      {STUB_A, {A0, A3}, "track", ""},
                      {STUB_A + 3, {A3, A4}, "track", ""},
                      {STUB_A + 4, {A4, A6}, "track", ""},
                      {STUB_A + 5, {A6, A5}, "track", ""},
                      {TRACK_B, {M4, U1}, "track", ""},
                      {TRACK_B + 4, {U1, B0}, "track", ""},
                      {CLOSE_B, {B0, B1}, "residential", "Im Winkel"},
                      {CLOSE_B + 1, {B1, B2}, "residential", "Im Winkel"},
                      {CLOSE_B + 2, {B2, B0}, "residential", "Im Winkel"},
                      {SHORTCUT, {M2, M6}, "track", ""},
                      {FARM, {M5, G1}, "track", ""},
                      {FARM + 3, {G1, G2}, "track", ""},
                      {FARM + 4, {G2, W1, W2, W3, F1}, "track", ""},
                      {FIELD_EAST, {F1, F2}, "track", ""},
                      {FIELD_WEST, {F1, F3}, "track", ""},
                      {FIELD_EAST + 10, {F2, F4}, "track", ""},
                      {FIELD_EAST + 11, {F2, F5}, "track", ""},
                      {FIELD_EAST + 12, {F2, F8}, "track", ""},
                      {FIELD_WEST + 10, {F3, F6}, "track", ""},
                      {FIELD_WEST + 11, {F3, F7}, "track", ""},
                      {FIELD_WEST + 12, {F3, F9}, "track", ""}};
    std::ostringstream o;
    o.precision(8);
    o << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='hand'>\n"
      << " <bounds minlat='47.9970' minlon='14.9890' maxlat='48.0110' maxlon='15.0230'/>\n";
    for (const At &n : nodes) o << " <node id='" << n.id << "' version='1' lat='" << n.lat << "' lon='" << n.lon << "'/>\n";
    for (const W &w : ways) {
        o << " <way id='" << w.id << "' version='1'>\n";
        for (int64_t n : w.nodes) o << "  <nd ref='" << n << "'/>\n";
        o << "  <tag k='highway' v='" << w.highway << "'/>\n";
        if (*w.name) o << "  <tag k='name' v='" << w.name << "'/>\n";
        o << " </way>\n";
    }
    o << "</osm>\n";
    return o.str();
}

} // namespace trackcards
