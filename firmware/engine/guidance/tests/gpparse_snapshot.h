// Everything the NMEA parser publishes, as one comparable list, for the parser in a
// namespace `ns` (the global one, or the reference of gpparse_reference.h).
#pragma once

#include "engine/guidance/gpparse.h"

#include <array>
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
        /* the slots up to the last one in use (an empty slot is all zeros), which is counted too */                   \
        auto slotValues = [](int slot) {                                                                               \
            return std::array<int64_t, 5>{ns gpparse_getSatPrn(slot), ns gpparse_getSatElevation(slot),                \
                                          ns gpparse_getSatAzimuth(slot), ns gpparse_getSatSnr(slot),                  \
                                          ns gpparse_getUsedPrn(slot)};                                                \
        };                                                                                                             \
        int inUse = GPPARSE_SAT_SLOTS;                                                                                 \
        while (inUse > 0 && slotValues(inUse - 1) == std::array<int64_t, 5>{}) --inUse;                                \
        v.push_back(inUse);                                                                                            \
        for (int slot = 0; slot < inUse; ++slot)                                                                       \
            for (int64_t value : slotValues(slot)) v.push_back(value);                                                 \
        return v;                                                                                                      \
    }()
