// A journey filled by the test, leg by leg, from segments of a written map: each leg's path
// over its own lists, whole segment shapes as its partial start and end shapes, a fresh path id.
#pragma once

#include "engine/guidance/enjourney.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtsegmentlist.h"
#include "mapgen.h"

#include <gtest/gtest.h>

#include <vector>

struct HandJourney {
    Journey journey{};
    std::vector<uint32_t> ids[RTROUTE_MAX_LEGS], index[RTROUTE_MAX_LEGS];
    SegmentList segments[RTROUTE_MAX_LEGS]{}, sorted[RTROUTE_MAX_LEGS]{};

    // The whole segment in travel order; driven backward it runs from its second node, flagged.
    static SegmentShape wholeShape(const mapgen::RoadMap &m, int s, bool backward)
    {
        SegmentShape shape{};
        const mapgen::Segment &g = m.segments[static_cast<size_t>(s)];
        std::vector<mapgen::Point> points{m.nodes[static_cast<size_t>(g.end1)].pos};
        points.insert(points.end(), g.shape.begin(), g.shape.end());
        points.push_back(m.nodes[static_cast<size_t>(g.end2)].pos);
        for (size_t i = 0; i < points.size(); ++i) {
            const mapgen::Point &p = points[backward ? points.size() - 1 - i : i];
            shape.points[shape.count++] = {p.x, p.y};
        }
        shape.reversed = backward ? 1 : 0;
        return shape;
    }

    // Leg `leg` over `addresses` (global segment addresses) of model segments `model`, the
    // first and last driven `backward` as flagged.
    void setLeg(int leg, const std::vector<uint32_t> &addresses, const mapgen::RoadMap &m,
                const std::vector<int> &model, bool firstBackward = false, bool lastBackward = false)
    {
        size_t l = static_cast<size_t>(leg);
        ids[l] = addresses;
        index[l].assign(ids[l].size() + 1, 0);
        segments[l] = {static_cast<uint32_t>(ids[l].size()), static_cast<uint32_t>(ids[l].size()), ids[l].data()};
        sorted[l] = {0, static_cast<uint32_t>(index[l].size()), index[l].data()};
        EXPECT_EQ(rtsegmentlist_sort(&segments[l], &sorted[l]), 1);
        RoutePath &path = journey.legs[l].path;
        path.segments = &segments[l];
        path.sortedIndex = &sorted[l];
        path.status = RTSTATUS_DONE;
        path_assignId(&path);
        path.startShape = wholeShape(m, model.front(), firstBackward);
        path.endShape = wholeShape(m, model.back(), lastBackward);
        journey.legs[l].status = RTSTATUS_DONE;
        if (journey.legCount < static_cast<uint32_t>(leg + 1)) journey.legCount = static_cast<uint32_t>(leg + 1);
        enjourney_set(&journey);
    }
};
