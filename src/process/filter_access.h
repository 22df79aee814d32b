// Pixel access shared by the built-in filters (internal to the filter runner): reads from
// the filter source, writes to the destination, both packed page-sized RGBA32. Reads outside
// the page give 0 and writes outside it are dropped; written values are clamped to bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "process/filter_runner.h"

namespace vel::process::filters {

struct Access {
    const uint8_t* in = nullptr;  // the filter source (may be `out`)
    uint8_t* out = nullptr;       // the destination buffer
    int w = 0, h = 0;             // columns and rows

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    size_t offset(int x, int y) const { return (size_t(y) * size_t(w) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const { return in + offset(x, y); }
    uint8_t* out_at(int x, int y) const { return out + offset(x, y); }

    int lum(int x, int y) const {
        if (!inside(x, y)) return 0;
        const uint8_t* p = at(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Channel c (0 R .. 3 A), 0 outside.
    int channel(int x, int y, int c) const { return inside(x, y) ? at(x, y)[c] : 0; }

    void write_rgb(int x, int y, int r, int g, int b) const {
        if (!inside(x, y)) return;
        uint8_t* p = out_at(x, y);
        p[0] = clamp_byte(r);
        p[1] = clamp_byte(g);
        p[2] = clamp_byte(b);
    }
    void write_rgba(int x, int y, int r, int g, int b, int a) const {
        if (!inside(x, y)) return;
        uint8_t* p = out_at(x, y);
        p[0] = clamp_byte(r);
        p[1] = clamp_byte(g);
        p[2] = clamp_byte(b);
        p[3] = clamp_byte(a);
    }
    // Each channel 0..1 (clamped) written as trunc(value x 255).
    void write_doubles(int x, int y, double r, double g, double b, double a) const {
        if (!inside(x, y)) return;
        uint8_t* p = out_at(x, y);
        p[0] = unit_byte(r);
        p[1] = unit_byte(g);
        p[2] = unit_byte(b);
        p[3] = unit_byte(a);
    }

    static uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
    static uint8_t unit_byte(double v) {
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        return static_cast<uint8_t>(v * 255);
    }
};

// A double truncated toward zero into an int, saturating far outside the int range.
inline int trunc_int(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The filters themselves (builtin_filters.cpp, filter_sweeps.cpp, vignette.cpp).
void grayscale(const Access& a, FilterParams& p);
void invert(const Access& a, FilterParams& p);
void basic_threshold(const Access& a, FilterParams& p);
void line_art_cleaner(const Access& a, FilterParams& p);
void detail_blur(const Access& a, FilterParams& p);
void adaptive_blur(const Access& a, FilterParams& p);
void adjust_lab(const Access& a, FilterParams& p);
void hyper_contrast(const Access& a, FilterParams& p);
void bas_relief(const Access& a, FilterParams& p);
void value_blur(const Access& a, FilterParams& p);
void anti_alias(const Access& a, FilterParams& p);
bool vignette(const Access& a, FilterParams& p);

}  // namespace vel::process::filters
