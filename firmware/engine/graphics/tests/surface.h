// A drawing surface for the graphics tests: a pixel buffer whose clip leaves a guard
// border, so any write outside the clip shows up in guardIntact().
#pragma once

#include "engine/graphics/grmain.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Owns a pixel buffer and installs it in the graphics context on construction, so drawing calls
// write into it and tests read the pixels back. Rows run down from y = 0 to -(height - 1). Neither
// get nor set checks bounds, so callers must stay within that range.
class TestSurface {
  public:
    static constexpr uint16_t kGuard = 0xA5A5;

    TestSurface(int width, int height, int depth, int guard = 0)
        : width_(width), height_(height), depth_(depth), pixels_(static_cast<size_t>(width * height) * 2)
    {
        fill(kGuard);
        GraphContext c{};
        c.pixels = pixels_.data();
        c.width = width;
        c.height = height;
        c.depth = static_cast<uint32_t>(depth);
        // Left, bottom, right, top, all inclusive: a 20 x 20 surface with guard 2 gets {2, -17,
        // 17, -2}.
        c.clip = {guard, -(height - 1) + guard, width - 1 - guard, -guard};
        graph_setContext(&c);
    }

    // Ignores the clip, so filling with another value also overwrites the guard border and
    // guardIntact() then fails if there is one.
    void fill(uint16_t value)
    {
        for (int y = 0; y > -height_; y--)
            for (int x = 0; x < width_; x++) set(x, y, value);
    }

    int get(int x, int y) const
    {
        // Negating y gives the row: at width 8, (3, -2) is pixel 19, byte 19 at depth 8 or bytes
        // 38 and 39 at depth 16.
        size_t i = static_cast<size_t>(x - y * width_);
        if (depth_ == 8) return pixels_[i];
        uint16_t v;
        std::memcpy(&v, &pixels_[i * 2], 2);
        return v;
    }

    void set(int x, int y, uint16_t value)
    {
        size_t i = static_cast<size_t>(x - y * width_);
        if (depth_ == 8) pixels_[i] = static_cast<uint8_t>(value);
        else std::memcpy(&pixels_[i * 2], &value, 2);
    }

    // Every pixel outside the clip still holds the guard value.
    bool guardIntact() const
    {
        // Read from the global context at call time, so a surface constructed later changes which
        // pixels count as outside.
        const Rect &c = graph_context.clip;
        int guard = depth_ == 8 ? (kGuard & 0xFF) : kGuard;
        for (int y = 0; y > -height_; y--)
            for (int x = 0; x < width_; x++) {
                bool inside = x >= c.left && x <= c.right && y >= c.bottom && y <= c.top;
                if (!inside && get(x, y) != guard) return false;
            }
        return true;
    }

    int countNot(int value) const
    {
        int n = 0;
        for (int y = 0; y > -height_; y--)
            for (int x = 0; x < width_; x++) n += get(x, y) != value;
        return n;
    }

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_, height_, depth_;
    std::vector<uint8_t> pixels_;
};
