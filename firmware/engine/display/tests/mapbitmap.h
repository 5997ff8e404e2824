// A map bitmap for frame tests: its own pixels at 8 or 16 bits, drawn into by display_update
// with a surface of the same depth current, and read back pixel by pixel.
#pragma once

#include "displaysurface.h"
#include "engine/graphics/grbitmap.h"

#include <cstdint>
#include <vector>

class MapBitmap {
  public:
    MapBitmap(int w, int h, int depth) : screen_(4, 4, depth), w_(w), depth_(depth), pixels_(size_t(w * h), 0xEEEE)
    {
        bitmap_.width = static_cast<uint16_t>(w);
        bitmap_.height = static_cast<uint16_t>(h);
        bitmap_.depth = static_cast<uint8_t>(depth);
        bitmap_.data = pixels_.data();
        graph_buildPalette565(); // 8-bit colours read at 16 bits go through it
    }
    GraphBitmap *get() { return &bitmap_; }
    // y grows upward: row 0 is the top, -(h - 1) the bottom.
    int at(int x, int y) const
    {
        size_t i = size_t(x - y * w_);
        return depth_ == 16 ? pixels_[i] : reinterpret_cast<const uint8_t *>(pixels_.data())[i];
    }
    int depth() const { return depth_; }

  private:
    DisplaySurface screen_; // the current surface whose depth the frame takes
    int w_, depth_;
    std::vector<uint16_t> pixels_;
    GraphBitmap bitmap_{};
};
