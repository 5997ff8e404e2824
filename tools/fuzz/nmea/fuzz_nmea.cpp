// Feeds arbitrary bytes through the parser's receiver input, byte by byte and in bulk. Besides
// the sanitizers, the published fix must never leave its ranges (a wrong position is worse
// than none), and both entries must publish the same.
#include "engine/guidance/gpparse.h"
#include "engine/guidance/tests/gpparse_snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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
    const std::vector<int64_t> byByte = GPPARSE_SNAPSHOT(::);

    // In chunks whose sizes come from the data, as the main loop hands over what waits.
    gpparse_reset();
    const int total = static_cast<int>(size);
    for (int at = 0; at < total;) {
        const int chunk = std::min(total - at, 1 + data[at] % 97);
        int accepted = 0;
        const int taken = gpparse_putBytes(data + at, chunk, &accepted);
        check(taken > 0 && taken <= chunk && (taken == chunk || accepted));
        if (accepted) checkFix();
        at += taken;
    }
    check(GPPARSE_SNAPSHOT(::) == byByte);
    return 0;
}
