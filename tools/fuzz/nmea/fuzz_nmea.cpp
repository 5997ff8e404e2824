// Feeds arbitrary bytes through the parser's receiver input. Besides the sanitizers, the
// published fix must never leave its ranges: a wrong position is worse than none.
#include "engine/guidance/gpparse.h"

#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkFix() {
    const int32_t latitude = gpparse_getLatitude();
    const int32_t longitude = gpparse_getLongitude();
    check(latitude >= -9000000 && latitude <= 9000000);
    check(longitude >= -18000000 && longitude <= 18000000);
    check(gpparse_getCourse() >= GPS_NONE && gpparse_getCourse() <= 3599999);
    check(gpparse_getSpeedKnots() >= GPS_NONE && gpparse_getSpeedKnots() <= 10000000);
    check(gpparse_getTimeOfDay() >= GPS_NONE && gpparse_getTimeOfDay() <= 86400999);
    check(gpparse_getFixMode() <= 3);
    if (gpparse_isFixValid()) check(latitude != GPS_NONE && longitude != GPS_NONE);
    for (int slot = 0; slot < GPPARSE_SAT_SLOTS; ++slot) {
        check(gpparse_getSatElevation(slot) <= 90);
        check(gpparse_getSatAzimuth(slot) <= 359);
        check(gpparse_getSatSnr(slot) <= 99);
    }
    (void)gpparse_getSpeedKmh();
    (void)gpparse_getSpeedMph();
    (void)gpparse_getSpeedFps();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    gpparse_reset();
    for (size_t i = 0; i < size; ++i) {
        if (gpparse_putChar(data[i])) checkFix();
    }
    checkFix();
    return 0;
}
