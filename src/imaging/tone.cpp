#include "imaging/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "imaging/effect_params.h"
#include "imaging/rng.h"

namespace vel::imaging {
namespace {

using params::clamp_param;
using params::clamp_byte;

bool rgb_view(const ImageView& v) { return v.valid() && (v.bpp == 3 || v.bpp == 4); }

// Applies a per-channel table to the first three bytes of every pixel.
void apply_tables(const ImageView& image, const std::array<std::array<uint8_t, 256>, 3>& t) {
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            p[0] = t[0][p[0]];
            p[1] = t[1][p[1]];
            p[2] = t[2][p[2]];
        }
    }
}

// Radius (in half cell sides) of a dot centred in a square cell of half side 1 whose part
// inside the cell covers `coverage` (0..1) of it, for 1024 + 1 coverages. Up to pi / 4 the
// dot is a whole disc; beyond, it is clipped by the cell's sides until it fills the cell.
const std::array<double, 1025>& dot_radius_table() {
    static const std::array<double, 1025> table = [] {
        auto covered = [](double r) {  // area inside the square [-1, 1]^2, over 4
            const double pi = 3.141592653589793;
            if (r <= 1.0) return pi * r * r / 4.0;
            if (r >= std::sqrt(2.0)) return 1.0;
            const double segment = r * r * std::acos(1.0 / r) - std::sqrt(r * r - 1.0);
            return (pi * r * r - 4.0 * segment) / 4.0;
        };
        std::array<double, 1025> t{};
        for (size_t i = 0; i <= 1024; ++i) {
            const double target = i / 1024.0;
            double lo = 0.0, hi = std::sqrt(2.0);
            for (int k = 0; k < 50; ++k) {
                const double mid = 0.5 * (lo + hi);
                (covered(mid) < target ? lo : hi) = mid;
            }
            t[i] = hi;
        }
        return t;
    }();
    return table;
}

}  // namespace

bool invert_colours(const ImageView& image, int keep) {
    if (!rgb_view(image)) return false;
    std::array<std::array<uint8_t, 256>, 3> t{};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            t[c][v] = static_cast<uint8_t>((keep >> c) & 1 ? v : 255 - v);
    apply_tables(image, t);
    return true;
}

bool posterize(const ImageView& image, int levels) {
    if (!rgb_view(image)) return false;
    if (levels < 2 || levels > 255) levels = kPosterizeDefaultLevels;
    std::array<std::array<uint8_t, 256>, 3> t{};
    const int steps = levels - 1;
    for (int v = 0; v < 256; ++v) {
        const int q = (v * steps + 127) / 255;              // nearest step
        const auto out = static_cast<uint8_t>((q * 255 + steps / 2) / steps);
        t[0][v] = t[1][v] = t[2][v] = out;
    }
    apply_tables(image, t);
    return true;
}

bool solarize(const ImageView& image, int threshold) {
    if (!rgb_view(image)) return false;
    if (threshold < 1 || threshold > 254) threshold = 127;
    std::array<std::array<uint8_t, 256>, 3> t{};
    for (int v = 0; v < 256; ++v)
        t[0][v] = t[1][v] = t[2][v] = static_cast<uint8_t>(v > threshold ? 255 - v : v);
    apply_tables(image, t);
    return true;
}

bool histogram_stretch(const ImageView& image, double low, double high, int channels) {
    if (!rgb_view(image)) return false;
    low = clamp_param(low, 0.0, 499.0);
    high = clamp_param(high, 0.0, 499.0);
    std::array<std::array<uint64_t, 256>, 3> hist{};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp)
            for (int c = 0; c < 3; ++c) ++hist[c][p[c]];
    }
    const double total = static_cast<double>(image.width) * image.height;
    std::array<std::array<uint8_t, 256>, 3> t{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) t[c][v] = static_cast<uint8_t>(v);
        if (!((channels >> c) & 1)) continue;
        // The level below which at most `low` per mille of the pixels lie, and likewise
        // from the top.
        const double low_count = total * low / 1000.0, high_count = total * high / 1000.0;
        int lo = 0, hi = 255;
        double acc = 0;
        while (lo < 255 && acc + hist[c][lo] <= low_count) acc += hist[c][lo++];
        acc = 0;
        while (hi > 0 && acc + hist[c][hi] <= high_count) acc += hist[c][hi--];
        // Skip empty ends, so that a picture already spanning 0..255 is not changed.
        while (lo < 255 && hist[c][lo] == 0) ++lo;
        while (hi > 0 && hist[c][hi] == 0) --hi;
        if (hi <= lo) continue;
        for (int v = 0; v < 256; ++v)
            t[c][v] = clamp_byte((v - lo) * 255.0 / (hi - lo));
    }
    apply_tables(image, t);
    return true;
}

bool halftone(const ImageView& image, int cell, int mode) {
    if (!rgb_view(image)) return false;
    const int side = std::max(image.width, image.height);
    cell = std::clamp(cell, 1, std::min(256, side));
    const bool grey = mode != 0;
    const int cols = (image.width + cell - 1) / cell;
    // Ink coverage (0 paper .. 1 full ink) of each cell and channel for one row of cells.
    std::vector<double> cover(static_cast<size_t>(cols) * 3);
    std::vector<uint64_t> sum(static_cast<size_t>(cols) * 3);
    std::vector<uint32_t> count(static_cast<size_t>(cols));
    const double half = cell * 0.5;
    const std::array<double, 1025>& radius = dot_radius_table();
    for (int cy = 0; cy * cell < image.height; ++cy) {
        const int y0 = cy * cell, y1 = std::min(image.height, y0 + cell);
        std::fill(sum.begin(), sum.end(), 0);
        std::fill(count.begin(), count.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = image.row(y);
            for (int x = 0; x < image.width; ++x, p += image.bpp) {
                const size_t k = static_cast<size_t>(x / cell);
                if (grey) {
                    sum[k * 3] += (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8;
                } else {
                    sum[k * 3] += p[0];
                    sum[k * 3 + 1] += p[1];
                    sum[k * 3 + 2] += p[2];
                }
                ++count[k];
            }
        }
        for (size_t k = 0; k < static_cast<size_t>(cols); ++k)
            for (size_t c = 0; c < 3; ++c)
                cover[k * 3 + c] = 1.0 - static_cast<double>(sum[k * 3 + c]) / (255.0 * count[k]);
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = image.row(y);
            const double dy = (y - y0) + 0.5 - half;
            for (int x = 0; x < image.width; ++x, p += image.bpp) {
                const size_t k = static_cast<size_t>(x / cell);
                const double dx = (x - static_cast<int>(k) * cell) + 0.5 - half;
                const double d = std::sqrt(dx * dx + dy * dy);
                for (int c = 0; c < (grey ? 1 : 3); ++c) {
                    // A dot whose inked part of the cell is the cell's coverage.
                    const double r = radius[static_cast<size_t>(
                                         std::lround(cover[k * 3 + static_cast<size_t>(c)] * 1024.0))] *
                                     half;
                    const double ink = std::clamp(r - d + 0.5, 0.0, 1.0);
                    const uint8_t v = clamp_byte(255.0 * (1.0 - ink));
                    if (grey) p[0] = p[1] = p[2] = v;
                    else p[c] = v;
                }
            }
        }
    }
    return true;
}

bool colour_noise(const ImageView& image, uint32_t colour, int amount, int mode, uint64_t seed) {
    if (!rgb_view(image)) return false;
    amount = std::clamp(amount, 0, 255);
    const int base[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    const uint32_t span = static_cast<uint32_t>(amount) * 2 + 1;
    Rng rng(seed);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp)
            for (int c = 0; c < 3; ++c) {
                const int n = static_cast<int>(rng.below(span)) - amount;
                const int v = (mode == 0 ? p[c] : base[c]) + n;
                p[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
    }
    return true;
}

bool bevel_edge(const ImageView& image, int width, int profile, int light, double highlight,
                double shadow, double light_level, double shadow_level, double softness) {
    if (!rgb_view(image)) return false;
    width = std::clamp(width, 0, std::max(1, std::min(image.width, image.height) / 2));
    if (width == 0) return true;
    highlight = clamp_param(highlight, 0, 255) / 255.0;
    shadow = clamp_param(shadow, 0, 255) / 255.0;
    light_level = clamp_param(light_level, 0, 255);
    shadow_level = clamp_param(shadow_level, 0, 255);
    const double falloff = clamp_param(softness, 0, 500) / 100.0;
    light &= 3;
    // The light's direction: x to the right, y down, pointing from the surface to the light.
    const double lx = (light == 1 || light == 2) ? 1.0 : -1.0;
    const double ly = (light >= 2) ? 1.0 : -1.0;
    // Strength of the slope at depth t (0 outer edge .. 1 inner edge of the band).
    std::vector<double> slope(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        const double t = (i + 0.5) / width;
        double s;
        if (profile == 1) s = 1.0;
        else if (profile == 2) s = 1.0 - t * t;
        else s = 0.5 + 0.5 * std::cos(3.141592653589793 * t) * std::cos(3.141592653589793 * t);
        // Softness fades the shading toward the inner edge.
        s *= std::pow(1.0 - t, falloff);
        slope[static_cast<size_t>(i)] = s;
    }
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // Distances to the four sides; the nearest side within the band shades the pixel.
            const int dl = x, dr = image.width - 1 - x, dt = y, db = image.height - 1 - y;
            const int d = std::min(std::min(dl, dr), std::min(dt, db));
            if (d >= width) continue;
            // The outward normal of the nearest side, dotted with the light direction.
            double facing;
            if (d == dl) facing = -lx;
            else if (d == dr) facing = lx;
            else if (d == dt) facing = -ly;
            else facing = ly;
            const double s = slope[static_cast<size_t>(d)];
            const double weight = s * (facing > 0 ? highlight : shadow);
            const double target = facing > 0 ? light_level : shadow_level;
            for (int c = 0; c < 3; ++c) p[c] = clamp_byte(p[c] + (target - p[c]) * weight);
        }
    }
    return true;
}

}  // namespace vel::imaging
