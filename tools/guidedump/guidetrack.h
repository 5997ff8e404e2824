// A receiver's track along the calculated journey (tools/nmeagen: 1 Hz RMC, GGA and GSA with
// seeded position noise) and its feeding through the GPS parser, with map matching and
// guidance's step after each RMC sentence.
#pragma once

#include "engine/guidance/enguideprompt.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/routing/rtpath.h"
#include "nmeagen.h"

#include <string>
#include <vector>

// The journey's path as the track generator's pieces, in travel order.
inline std::vector<nmeagen::Piece> guidetrack_journeyPath()
{
    std::vector<nmeagen::Piece> path;
    for (int leg = 0; leg < enjourney_getLegCount(); ++leg) {
        const RoutePath *p = enjourney_getLegPath(leg);
        for (uint32_t i = 0; p != nullptr && i < p->segments->count; ++i) {
            SegmentShape shape;
            if (!path_getSegmentShape(p, i, &shape)) continue;
            nmeagen::Piece piece;
            piece.segment = p->segments->items[i];
            for (uint32_t k = 0; k < shape.count && k < RTROUTE_SHAPE_POINTS; ++k)
                piece.points.push_back({double(shape.points[k].x), double(shape.points[k].y)});
            path.push_back(piece);
        }
    }
    return path;
}

inline nmeagen::Track guidetrack_generate(const std::vector<nmeagen::Piece> &path, unsigned seed, double sigma,
                                          double mps)
{
    nmeagen::Options o;
    o.seed = seed;
    o.sigma = sigma;
    o.mps = mps;
    o.maxSeconds = 4 * 3600;
    return nmeagen::generate(path, o);
}

inline std::string guidetrack_alongJourney(unsigned seed, double sigma, double mps)
{
    return guidetrack_generate(guidetrack_journeyPath(), seed, sigma, mps).nmea;
}

// `onFix` after each fix's matching, with guidance's result.
template <typename OnFix> void guidetrack_feed(const std::string &bytes, OnFix onFix)
{
    int taken = 0, accepted = 0;
    while (taken < static_cast<int>(bytes.size())) {
        taken += gpparse_putBytes(reinterpret_cast<const uint8_t *>(bytes.data()) + taken,
                                  static_cast<int>(bytes.size()) - taken, &accepted);
        if (!accepted || gpparse_getLastSentenceKind() != NMEA_KIND_RMC) continue;
        maplock_update();
        onFix(enguide_update());
    }
}
