// A simulated unit with one road map written from a model the test builds, and the global
// addresses of the model's segments and nodes once the engine has loaded it.
#pragma once

#include "engine/mapdata/tests/mapfixture.h"

class RouteMapFixture : public MapFixture {
  protected:
    mapgen::RoadMap m;
    mapgen::WrittenRoadMap w;

    void write()
    {
        w = mapgen::writeRoadMap(m);
        addMap(m.fileName, w.image);
        ASSERT_GT(startEngine(), 0);
    }
    uint32_t base() const { return mapfile_getMapStart(englobal_getRoadMaps()[0]); }
    uint32_t seg(int i) const { return base() + w.segmentOffset[static_cast<size_t>(i)]; }
    uint32_t node(int i) const { return base() + w.nodeOffset[static_cast<size_t>(i)]; }
};
