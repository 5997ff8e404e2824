// Any bytes as a receiver's output, handed over in pieces as the read timer takes them: the
// waiting text stays bounded, a position is always on the earth, and every satellite of a
// complete sky view lands on the globe.
#include "uGPSReceiver.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    TNMEAState state;
    // the first byte chooses the piece size, so that sentences are cut at every place
    const size_t piece = size_t(data[0]) * 8 + 1;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (qsizetype at = 0; at < text.size(); at += qsizetype(piece)) {
        CutNMEA(state, text.mid(at, qsizetype(piece)), [&](const QByteArray &sentence) {
            ParseGPS(state, sentence);
            if (!(std::fabs(state.GPSLatitude) <= 90 && std::fabs(state.GPSLongitude) <= 180)) std::abort();
            if (!state.SkyViewComplete) return;
            for (const TOrbPoint &p : SkyPoints(state))
                if (std::abs(int64_t(p.Latitude)) > int64_t(90) * OrbUnitsPerDegree ||
                    std::abs(int64_t(p.Longitude)) > int64_t(180) * OrbUnitsPerDegree)
                    std::abort();
        });
        if (state.NMEABuffer.size() > TNMEAState::kBufferLimit) std::abort();
    }
    return 0;
}
