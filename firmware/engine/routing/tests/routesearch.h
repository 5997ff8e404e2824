// A route-search fixture: a written road map, places on its segments as the search takes
// them, one search run to its end, and the path read back as model segment indexes.
#pragma once

#include "routegrid.h"
#include "routemap.h"

#include "engine/routing/rtapi.h"
#include "engine/routing/rtitinerary.h"
#include "engine/routing/rtjourneycalc.h"
#include "engine/routing/rtjourney.h"

#include <algorithm>
#include <map>
#include <vector>

class RouteSearchFixture : public RouteMapFixture {
  protected:
    static constexpr uint8_t kDistance[9] = {255, 128, 0, 0, 255, 0, 0, 0, 255};
    static constexpr uint8_t kTime[9] = {0, 128, 0, 0, 255, 0, 0, 0, 255};

    void writeAndStart()
    {
        write();
        rtapibase_init();
    }
    void TearDown() override
    {
        rtpathcalc_freeNodes();
        RouteMapFixture::TearDown();
    }

    // The place `toEnd1` metres from the segment's first node, travelling toward its second.
    RoadLocation placeOn(int segment, uint32_t toEnd1, oracle::Place *place = nullptr) const
    {
        const mapgen::Segment &s = m.segments[static_cast<size_t>(segment)];
        if (toEnd1 > s.length) toEnd1 = s.length;
        const auto &a = m.nodes[static_cast<size_t>(s.end1)].pos, &b = m.nodes[static_cast<size_t>(s.end2)].pos;
        double t = s.length ? double(toEnd1) / s.length : 0;
        RoadLocation loc{};
        loc.segment = seg(segment);
        loc.fraction = static_cast<uint32_t>(t * 256);
        loc.x = a.x + static_cast<int32_t>((b.x - a.x) * t);
        loc.y = a.y + static_cast<int32_t>((b.y - a.y) * t);
        loc.number = -1;
        loc.towardEnd = 1;
        loc.distToDestNode = static_cast<int32_t>(s.length - toEnd1);
        if (place) *place = {segment, toEnd1, static_cast<uint32_t>(s.length - toEnd1)};
        return loc;
    }

    // `toEnd1` moved off the segment's nodes where the segment is long enough: a place on a node
    // may leave it over any of the node's segments, which these oracles do not follow.
    uint32_t offNode(int segment, uint32_t toEnd1) const
    {
        uint32_t length = m.segments[static_cast<size_t>(segment)].length, margin = RTPATHCALC_NODE_SNAP + 1;
        if (length <= 2 * margin) return toEnd1;
        return std::clamp(toEnd1, margin, length - margin);
    }

    // Runs one search to its end; the final status.
    int search(const uint8_t opts[9], const RoadLocation &from, const RoadLocation &to, int32_t speed = 0)
    {
        RouteOptions o;
        std::memcpy(o.bytes, opts, 9);
        Journey *j = rtapibase_getJourney();
        rtjourney_reset(j);
        int s = rtpathcalc_start(rtapibase_getSearch(), &o, &from, &to, speed, &j->result, nullptr);
        while (s >= 1 && s <= 254) s = rtpathcalc_step(rtapibase_getSearch(), 500);
        return s;
    }
    const RoutePath &result() const { return rtapibase_getJourney()->result; }

    // Runs a journey from `start` through `stops` in slices of `iterations`; the final status.
    int journey(const RouteOptions &opts, const RoadLocation &start, const std::vector<RoadLocation> &stops,
                uint32_t iterations = 1000)
    {
        rtitinerary_clear();
        for (const RoadLocation &l : stops) rtitinerary_append(&l);
        JourneyCalc calc;
        rtjourneycalc_init(&calc);
        if (rtjourneycalc_start(&calc, rtapibase_getSearch(), &opts, &start, 0, rtapibase_getJourney()) != 0) return -99;
        int s = 1;
        while (s >= 1 && s <= 254) s = rtjourneycalc_step(&calc, iterations);
        return s;
    }

    // The model indexes of a path's segments (-1 for an address the model does not have).
    std::vector<int> modelPath(const RoutePath &p) const
    {
        std::map<uint32_t, int> index;
        for (size_t i = 0; i < m.segments.size(); ++i) index[seg(static_cast<int>(i))] = static_cast<int>(i);
        std::vector<int> out;
        for (uint32_t i = 0; p.segments && i < p.segments->count; ++i) {
            auto it = index.find(p.segments->items[i]);
            out.push_back(it == index.end() ? -1 : it->second);
        }
        return out;
    }
};
