// Owned test pictures with padded rows, so that every operation is exercised with a stride
// larger than the packed row, and a guard band after the pixels to catch stray writes.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/image.h"

namespace imaging_test {

struct TestImage {
    static constexpr int kPad = 5;     // extra bytes at the end of every row
    static constexpr int kGuard = 64;  // bytes after the last row
    static constexpr uint8_t kFill = 0xA5;

    int width = 0, height = 0, bpp = 0;
    std::vector<uint8_t> bytes;

    TestImage(int w, int h, int b, int pad = kPad) : width(w), height(h), bpp(b), pad_(pad) {
        bytes.assign(size_t(stride()) * size_t(h) + kGuard, kFill);
    }
    ptrdiff_t stride() const { return ptrdiff_t(width) * bpp + pad_; }
    vel::imaging::ImageView view() { return {bytes.data(), width, height, bpp, stride()}; }
    uint8_t* px(int x, int y) { return bytes.data() + y * stride() + ptrdiff_t(x) * bpp; }
    const uint8_t* px(int x, int y) const {
        return bytes.data() + y * stride() + ptrdiff_t(x) * bpp;
    }
    uint8_t at(int x, int y, int c) const { return px(x, y)[c]; }

    void fill_random(uint32_t seed) {
        std::mt19937 rng(seed);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * bpp; ++i) px(0, y)[i] = uint8_t(rng());
    }
    void fill_constant(const std::vector<uint8_t>& pixel) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < bpp; ++c) px(x, y)[c] = pixel[c % pixel.size()];
    }
    // Only the pixels, row by row.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        for (int y = 0; y < height; ++y) out.insert(out.end(), px(0, y), px(0, y) + width * bpp);
        return out;
    }
    // True when every padding and guard byte still holds the fill value.
    bool margins_intact() const {
        for (int y = 0; y < height; ++y)
            for (int i = width * bpp; i < stride(); ++i)
                if (bytes[size_t(y * stride() + i)] != kFill) return false;
        for (size_t i = size_t(stride()) * height; i < bytes.size(); ++i)
            if (bytes[i] != kFill) return false;
        return true;
    }

private:
    int pad_ = kPad;
};

}  // namespace imaging_test
