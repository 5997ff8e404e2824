// Everything the NMEA parser publishes, as one comparable list, for the parser in a
// namespace `ns` (the global one, or the reference of gpparse_reference.h).
#pragma once

#include "engine/guidance/gpparse.h"

#include <array>
#include <cstdint>
#include <vector>

// Expands to a captureless lambda called on the spot, so the whole snapshot is one expression that
// can initialise a vector. Pass ns with its colons, as :: or gpref::, since it is put straight
// before each getter's name. The 20 scalars come first, then the number of slots in use, then five
// values a slot. The count is found from the top down, so empty slots below the last used one stay
// in and positions hold. With only used PRNs 4,5,0,9,12,0,0,24 set, inUse is 8 and the list has 20
// + 1 + 8 * 5 = 61 values.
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

// The same state as plain numbers in a fixed array, every slot whether in use or not: equal
// arrays are equal snapshots and the other way round (an unused slot is all zeros). A test that
// compares after every byte fills this instead, as building the list above each time (with the
// sanitizers, at the tests' -O0) was nearly all of its time.
constexpr int GPPARSE_FLAT_SCALARS = 20;
// Each slot takes five values: PRN, elevation, azimuth, SNR and used PRN. Slot 7 thus starts at 20
// + 5 * 7 = 55 and its used PRN is at 59. Callers size their arrays with this constant, and
// GPPARSE_FLAT places the slots by GPPARSE_FLAT_SCALARS. A new scalar therefore needs that
// constant raised with it: written at index 20 with the constant still 20, it would be overwritten
// by the PRN of slot 0.
constexpr int GPPARSE_FLAT_SIZE = GPPARSE_FLAT_SCALARS + 5 * GPPARSE_SAT_SLOTS;

// Fills out, which must have room for GPPARSE_FLAT_SIZE values. Every element is written, so a
// caller may pass an uninitialised array and compare two of them with memcmp, int64_t having no
// padding. The getters are those of GPPARSE_SNAPSHOT, and a new one belongs in both: the reference
// test looks for a difference here but reports it by comparing the lists, so a value present only
// here could differ and still pass. The do-while makes the macro one statement, and the trailing
// underscores keep its locals apart from the names in the caller's argument, which is evaluated
// once.
#define GPPARSE_FLAT(ns, out)                                                                                          \
    do {                                                                                                               \
        int64_t *flat_ = (out);                                                                                        \
        const GpsParseStats stats_ = ns gpparse_getStats();                                                            \
        flat_[0] = ns gpparse_getLongitude();                                                                          \
        flat_[1] = ns gpparse_getLatitude();                                                                           \
        flat_[2] = ns gpparse_getAltitude();                                                                           \
        flat_[3] = ns gpparse_getCourse();                                                                             \
        flat_[4] = ns gpparse_getSpeedKnots();                                                                         \
        flat_[5] = ns gpparse_getTimeOfDay();                                                                          \
        flat_[6] = ns gpparse_getFixMode();                                                                            \
        flat_[7] = ns gpparse_isFixValid();                                                                            \
        flat_[8] = ns gpparse_getDate();                                                                               \
        flat_[9] = ns gpparse_getSatellitesInView();                                                                   \
        flat_[10] = ns gpparse_getGsvTrailer();                                                                        \
        flat_[11] = ns gpparse_getSatellitesWithSignal();                                                              \
        flat_[12] = ns gpparse_getSatellitesUsed();                                                                    \
        flat_[13] = ns gpparse_isSatelliteSetComplete();                                                               \
        flat_[14] = ns gpparse_getLastSentenceKind();                                                                  \
        flat_[15] = ns gpparse_getSource();                                                                            \
        flat_[16] = stats_.overflows;                                                                                  \
        flat_[17] = stats_.bad;                                                                                        \
        flat_[18] = stats_.full;                                                                                       \
        flat_[19] = stats_.total;                                                                                      \
        for (int slot_ = 0; slot_ < GPPARSE_SAT_SLOTS; ++slot_) {                                                      \
            int64_t *s_ = flat_ + GPPARSE_FLAT_SCALARS + 5 * slot_;                                                    \
            s_[0] = ns gpparse_getSatPrn(slot_);                                                                       \
            s_[1] = ns gpparse_getSatElevation(slot_);                                                                 \
            s_[2] = ns gpparse_getSatAzimuth(slot_);                                                                   \
            s_[3] = ns gpparse_getSatSnr(slot_);                                                                       \
            s_[4] = ns gpparse_getUsedPrn(slot_);                                                                      \
        }                                                                                                              \
    } while (0)
