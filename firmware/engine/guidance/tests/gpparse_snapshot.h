// Everything the NMEA parser publishes, as one comparable list, for the parser in a
// namespace `ns` (the global one, or the reference of gpparse_reference.h).
#pragma once

#include "engine/guidance/gpparse.h"

#include <cstdint>
#include <vector>

#define GPPARSE_SNAPSHOT(ns)                                                                                           \
    [] {                                                                                                               \
        std::vector<int64_t> v = {ns gpparse_getLongitude(),                                                           \
                                  ns gpparse_getLatitude(),                                                            \
                                  ns gpparse_getAltitude(),                                                            \
                                  ns gpparse_getCourse(),                                                              \
                                  ns gpparse_getSpeedKnots(),                                                          \
                                  ns gpparse_getTimeOfDay(),                                                           \
                                  ns gpparse_getFixMode(),                                                             \
                                  ns gpparse_isFixValid(),                                                             \
                                  ns gpparse_getDate(),                                                                \
                                  ns gpparse_getSatellitesInView(),                                                    \
                                  ns gpparse_getGsvTrailer(),                                                          \
                                  ns gpparse_getSatellitesWithSignal(),                                                \
                                  ns gpparse_getSatellitesUsed(),                                                      \
                                  ns gpparse_isSatelliteSetComplete(),                                                 \
                                  ns gpparse_getLastSentenceKind(),                                                    \
                                  ns gpparse_getSource(),                                                              \
                                  ns gpparse_getStats().overflows,                                                     \
                                  ns gpparse_getStats().bad,                                                           \
                                  ns gpparse_getStats().full,                                                          \
                                  ns gpparse_getStats().total};                                                        \
        for (int slot = 0; slot < GPPARSE_SAT_SLOTS; ++slot) {                                                         \
            v.push_back(ns gpparse_getSatPrn(slot));                                                                   \
            v.push_back(ns gpparse_getSatElevation(slot));                                                             \
            v.push_back(ns gpparse_getSatAzimuth(slot));                                                               \
            v.push_back(ns gpparse_getSatSnr(slot));                                                                   \
            v.push_back(ns gpparse_getUsedPrn(slot));                                                                  \
        }                                                                                                              \
        return v;                                                                                                      \
    }()
