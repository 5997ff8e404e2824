// Writes RGB images as PNG through libpng (test card, contact sheet, benchmarks' proofs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // width * height * 3
    RgbImage(int w, int h, uint8_t grey = 0) : width(w), height(h), rgb(static_cast<size_t>(w * h * 3), grey) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t *p = &rgb[static_cast<size_t>((y * width + x) * 3)];
        p[0] = r, p[1] = g, p[2] = b;
    }
};

bool pngout_save(const std::string &path, const RgbImage &image);
