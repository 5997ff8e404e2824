// The sky view on the ground: each satellite of a complete set placed at its azimuth and at
// the distance its elevation gives, round the receiver's position.
#include "uGPSReceiver.h"

#include "OrbUtils.h"

#include <algorithm>
#include <cmath>

std::array<TOrbPoint, TNMEAState::kSlots> SkyPoints(const TNMEAState &state)
{
    // metres into globe units: the kilometre's factor over 1000
    constexpr double kMetre = 48.59611231101511879;
    const TOrbPoint receiver = DegreesToPoint(state.GPSLongitude, state.GPSLatitude);
    std::array<TOrbPoint, TNMEAState::kSlots> points{};
    for (size_t i = 0; i < points.size(); ++i) {
        // a receiver's nonsense (elevation 1e300) must not overflow the globe's whole units
        const double metres = ElevationToDistance(state.SatElevation[i]) * kMetre;
        const auto distance =
            int32_t(std::isfinite(metres) ? std::clamp(std::trunc(metres), -2147483648.0, 2147483647.0) : 0);
        const auto bearing = -int32_t(std::trunc(std::fmod(state.SatAzimuth[i], 360) * 1944000000.0 / 360));
        PointAtBearingDistance(receiver, bearing, distance, points[i]);
    }
    return points;
}
