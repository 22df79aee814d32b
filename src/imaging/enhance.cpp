/*
 * Sharpens with a four-neighbour difference and scales saturation about a weighted grey, on 3- or
 * 4-byte pixels. sharpen writes a separate destination and repeats edge pixels as neighbours;
 * scale_saturation works in place. Neither changes the fourth byte.
 */
#include "imaging/enhance.h"

#include <algorithm>
#include <cmath>

namespace vel::imaging {
namespace {
bool rgb_view(const ImageView& v) {
    return v.valid() && (v.bpp == 3 || v.bpp == 4);
}

uint8_t clamp_byte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

bool sharpen(const ImageView& src, const ImageView& dst, int level, int channels) {
    if (!rgb_view(src) || !rgb_view(dst) || src.width != dst.width || src.height != dst.height ||
        src.bpp != dst.bpp)
        return false;
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    const uint8_t* s_first = src.row(0);
    const uint8_t* s_last = src.row(h - 1) + row_len;
    const uint8_t* d_first = dst.row(0);
    const uint8_t* d_last = dst.row(h - 1) + row_len;
    // Overlapping spans are refused, since rows written to dst would later be read back as source
    // neighbours.
    if (s_first < d_last && d_first < s_last) return false;
    level = std::clamp(level, 0, 100);
    // c + level / 8 x (c - m) with m = sum / 4: (32 c + level x (4 c - sum)) / 32, rounded.
    for (int y = 0; y < h; ++y) {
        const uint8_t* up = src.row(std::max(0, y - 1));
        const uint8_t* mid = src.row(y);
        const uint8_t* dn = src.row(std::min(h - 1, y + 1));
        uint8_t* o = dst.row(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(x) * bpp;
            const size_t l = size_t(std::max(0, x - 1)) * bpp, r = size_t(std::min(w - 1, x + 1)) * bpp;
            for (int c = 0; c < bpp; ++c) {
                const int v = mid[i + c];
                // The fourth byte and unselected channels are copied unchanged.
                if (c == 3 || !(channels & (1 << c))) {
                    o[i + c] = static_cast<uint8_t>(v);
                    continue;
                }
                const int sum = mid[l + c] + mid[r + c] + up[i + c] + dn[i + c];
                // Example v 100, neighbour sum 360, level 8: num 3520, q = 3536 / 32 = 110, so 100
                // + 10.
                const int num = 32 * v + level * (4 * v - sum);
                // Round half away from zero on a signed numerator.
                const int q = num >= 0 ? (num + 16) / 32 : -((-num + 16) / 32);
                o[i + c] = clamp_byte(q);
            }
        }
    }
    return true;
}

bool scale_saturation(const ImageView& image, double factor) {
    if (!rgb_view(image)) return false;
    // NaN would pass the clamp below; the upper bound keeps infinity out, which times a zero
    // difference gives NaN.
    if (std::isnan(factor)) factor = 1;
    factor = std::max(0.0, std::min(factor, 1e6));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            const int g = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
            for (int c = 0; c < 3; ++c) {
                // Example factor 2, g 100: c 130 becomes 160, c 200 gives 300, clamped to 255.
                const double v = std::round(g + factor * (p[c] - g));
                p[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
