// Numbered effects that filter the picture they run on: edges (19), emboss (23), maximum
// (25), minimum (26), bump (27) and colorize (28). Pixels are B, G, R, A; neighbours
// outside the picture repeat its edge pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/effects_internal.h"

namespace vel::imaging::numbered {
namespace {

// A packed copy of the picture, so that a filter reads the old pixels while it writes.
std::vector<uint8_t> copy_of(const ImageView& image) {
    std::vector<uint8_t> copy(size_t(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&copy[size_t(y) * image.width * 4], image.row(y), size_t(image.width) * 4);
    return copy;
}

// The grey (luma) of a B, G, R pixel, 0..255.
inline int luma(const uint8_t* p) { return (p[2] * 77 + p[1] * 150 + p[0] * 29 + 128) >> 8; }

// The grey of the whole picture, packed.
std::vector<int> grey_of(const ImageView& image) {
    std::vector<int> g(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 4) g[size_t(y) * image.width + x] = luma(p);
    }
    return g;
}

inline int clamp_index(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// Square-window maximum (or minimum) of radius r over every channel, as a row pass and a
// column pass.
bool rank_square(const ImageView& image, int r, bool maximum) {
    const int w = image.width, h = image.height;
    r = std::clamp(r, 1, std::max(w, h));
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    const auto pick = [maximum](uint8_t a, uint8_t b) { return maximum ? std::max(a, b) : std::min(a, b); };
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = image.row(y);
        uint8_t* out = &rows[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                uint8_t v = src[x * 4 + c];
                const int x0 = std::max(0, x - r), x1 = std::min(w - 1, x + r);
                for (int k = x0; k <= x1; ++k) v = pick(v, src[k * 4 + c]);
                out[x * 4 + c] = v;
            }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* out = image.row(y);
        const int y0 = std::max(0, y - r), y1 = std::min(h - 1, y + r);
        for (int x = 0; x < w * 4; ++x) {
            uint8_t v = rows[size_t(y0) * w * 4 + x];
            for (int k = y0 + 1; k <= y1; ++k) v = pick(v, rows[size_t(k) * w * 4 + x]);
            out[x] = v;
        }
    }
    return true;
}

}  // namespace

// Effect 19, edges: the Sobel gradient magnitude of each colour channel times (1 + slot 3 /
// 32); magnitudes below slot 5 percent of full scale count as none; slot 4 percent of the
// original picture is mixed back in (0..100). Alpha is kept.
bool run_edge(const EffectEntry& e, const ImageView& image) {
    const double gain = 1.0 + std::clamp(e.slots[3], 0, 255) / 32.0;
    const int keep = std::clamp(e.slots[4], 0, 100);
    const double floor_level = std::clamp(e.slots[5], 0, 100) * 2.55;
    const std::vector<uint8_t> old = copy_of(image);
    const int w = image.width, h = image.height;
    const auto at = [&](int x, int y, int c) {
        return int(old[(size_t(clamp_index(y, h)) * w + clamp_index(x, w)) * 4 + c]);
    };
    for (int y = 0; y < h; ++y) {
        uint8_t* out = image.row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int gx = at(x + 1, y - 1, c) + 2 * at(x + 1, y, c) + at(x + 1, y + 1, c) -
                               at(x - 1, y - 1, c) - 2 * at(x - 1, y, c) - at(x - 1, y + 1, c);
                const int gy = at(x - 1, y + 1, c) + 2 * at(x, y + 1, c) + at(x + 1, y + 1, c) -
                               at(x - 1, y - 1, c) - 2 * at(x, y - 1, c) - at(x + 1, y - 1, c);
                double m = std::sqrt(double(gx) * gx + double(gy) * gy) / 4.0 * gain;
                if (m < floor_level) m = 0;
                const double v = std::min(255.0, m) * (100 - keep) / 100.0 + at(x, y, c) * keep / 100.0;
                out[x * 4 + c] = static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            }
    }
    return true;
}

// Effect 23, emboss: the picture's grey as a relief lit from azimuth slot 4 degrees
// (0 from the right, 90 from above) at elevation slot 5 degrees (90 straight above, flat
// grey), depth slot 3 (1..256, 1 faint); slot 7 percent of the picture's own colour is kept
// (0: grey relief, 100: the colours shaded by the relief). Alpha is kept.
bool run_emboss(const EffectEntry& e, const ImageView& image) {
    const double depth = std::clamp(e.slots[3], 1, 256) / 32.0;
    const double az = e.slots[4] % 360 * std::numbers::pi / 180.0;
    const double el = std::clamp(e.slots[5], 0, 90) * std::numbers::pi / 180.0;
    const int colour = std::clamp(e.slots[7], 0, 100);
    const std::vector<int> g = grey_of(image);
    const int w = image.width, h = image.height;
    const auto at = [&](int x, int y) { return g[size_t(clamp_index(y, h)) * w + clamp_index(x, w)]; };
    // Light direction with y up on screen; the flat surface's brightness maps to mid grey.
    const double lx = std::cos(az) * std::cos(el), ly = std::sin(az) * std::cos(el),
                 lz = std::sin(el);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = image.row(y);
        for (int x = 0; x < w; ++x) {
            const double dx = (at(x + 1, y) - at(x - 1, y)) * depth / 255.0 * 4;
            const double dy = (at(x, y - 1) - at(x, y + 1)) * depth / 255.0 * 4;
            // Surface normal (-dx, -dy, 1), normalised; shade relative to a flat surface.
            const double n = std::sqrt(dx * dx + dy * dy + 1);
            const double shade = (-dx * lx - dy * ly + lz) / n;
            const double flat = lz;
            const double relief = std::clamp(128.0 + (shade - flat) * 255.0, 0.0, 255.0);
            for (int c = 0; c < 3; ++c) {
                const double lit = std::clamp(out[x * 4 + c] * (relief / 128.0), 0.0, 255.0);
                const double v = relief * (100 - colour) / 100.0 + lit * colour / 100.0;
                out[x * 4 + c] = static_cast<uint8_t>(v + 0.5);
            }
        }
    }
    return true;
}

// Effect 25, maximum: every channel (alpha too) becomes the largest value in the square of
// radius slot 3 pixels (at least 1) around the pixel.
bool run_maximum(const EffectEntry& e, const ImageView& image) {
    return rank_square(image, e.slots[3], true);
}

// Effect 26, minimum: the smallest value in the square of radius slot 3 (at least 1).
bool run_minimum(const EffectEntry& e, const ImageView& image) {
    return rank_square(image, e.slots[3], false);
}

// Effect 27, bump: the picture's colours shaded by its own grey as a height map, lit from
// the upper left; slot 3 depth (1..256), slot 4 softness: the radius of the box blur of the
// height map (1 none .. 51), slot 5 brightness shift in percent (-25..25). Alpha is kept.
bool run_bump(const EffectEntry& e, const ImageView& image) {
    const double depth = std::clamp(e.slots[3], 1, 256) / 24.0;
    const int soft = std::clamp(e.slots[4], 1, 51) - 1;
    const double shift = std::clamp(e.slots[5], -25, 25) / 100.0;
    const int w = image.width, h = image.height;
    std::vector<int> g = grey_of(image);
    if (soft > 0) {  // box blur, rows then columns, edges repeated
        std::vector<int> tmp(g.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -soft; k <= soft; ++k) sum += g[size_t(y) * w + clamp_index(x + k, w)];
                tmp[size_t(y) * w + x] = sum / (2 * soft + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -soft; k <= soft; ++k) sum += tmp[size_t(clamp_index(y + k, h)) * w + x];
                g[size_t(y) * w + x] = sum / (2 * soft + 1);
            }
    }
    const auto at = [&](int x, int y) { return g[size_t(clamp_index(y, h)) * w + clamp_index(x, w)]; };
    const double l = 1 / std::sqrt(3.0);  // light from the upper left, 45 degrees up
    for (int y = 0; y < h; ++y) {
        uint8_t* out = image.row(y);
        for (int x = 0; x < w; ++x) {
            const double dx = (at(x + 1, y) - at(x - 1, y)) * depth / 255.0;
            const double dy = (at(x, y + 1) - at(x, y - 1)) * depth / 255.0;
            const double n = std::sqrt(dx * dx + dy * dy + 1);
            const double shade = (dx * l + dy * l + l) / n / l + shift;  // 1 on flat ground
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = static_cast<uint8_t>(std::clamp(out[x * 4 + c] * shade + 0.5, 0.0, 255.0));
        }
    }
    return true;
}

// Effect 28, colorize: every pixel takes hue slot 3 (0..255 round the colour wheel, 0 red)
// and saturation slot 4 (0..255) at its own lightness; slot 5 is the strength (0 leaves the
// picture, 255 colours it fully). Alpha is kept.
bool run_colorize(const EffectEntry& e, const ImageView& image) {
    const double hue = std::clamp(e.slots[3], 0, 255) / 256.0 * 6.0;
    const double sat = std::clamp(e.slots[4], 0, 255) / 255.0;
    const int strength = std::clamp(e.slots[5], 0, 255);
    // The hue's fully saturated colour, r, g, b in 0..1.
    const double f = hue - std::floor(hue);
    const int sector = static_cast<int>(hue) % 6;
    const double up = f, down = 1 - f;
    const double table[6][3] = {{1, up, 0}, {down, 1, 0}, {0, 1, up},
                                {0, down, 1}, {up, 0, 1}, {1, 0, down}};
    const double* pure = table[sector];
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += 4) {
            const double light = (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 510.0;
            const double chroma = (1 - std::fabs(2 * light - 1)) * sat;
            const double m = light - chroma / 2;
            const double rgb[3] = {m + chroma * pure[0], m + chroma * pure[1], m + chroma * pure[2]};
            for (int c = 0; c < 3; ++c) {
                const int v = static_cast<int>(std::clamp(rgb[2 - c], 0.0, 1.0) * 255 + 0.5);  // B, G, R
                p[c] = static_cast<uint8_t>((v * strength + p[c] * (255 - strength) + 127) / 255);
            }
        }
    }
    return true;
}

}  // namespace vel::imaging::numbered
