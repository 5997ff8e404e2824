// A bound drawing surface for the display tests, 8 or 16 bits, whose pixels can be read.
#pragma once

#include "engine/graphics/grmain.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DisplaySurface {
  public:
    DisplaySurface(int w, int h, int depth) : w_(w), depth_(depth), pixels_(static_cast<size_t>(w * h))
    {
        GraphContext c{};
        c.pixels = pixels_.data();
        c.width = w;
        c.height = h;
        c.depth = static_cast<uint32_t>(depth);
        c.clip = {0, -(h - 1), w - 1, 0};
        graph_setContext(&c);
    }
    int at(int x, int y) const
    {
        return depth_ == 16 ? pixels_[size_t(x - y * w_)]
                            : reinterpret_cast<const uint8_t *>(pixels_.data())[x - y * w_];
    }

  private:
    int w_, depth_;
    std::vector<uint16_t> pixels_;
};
