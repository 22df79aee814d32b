/*
 * Applies a local-contrast mask in place. An inverted-luma mask is built, blurred with
 * gaussian_blur, and then blended into each pixel's R, G and B through soft light or overlay. A
 * 65536-entry table holds the result for every (value, mask) pair, so the last pass is only
 * lookups. Allocation failures give false instead of throwing.
 */
#include "imaging/contrast_mask.h"

#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/blur.h"

namespace vel::imaging {
namespace {

// Soft light of mask s onto d (both 0..1): d darkened toward d^2 or lightened toward
// sqrt-like curve, the usual compositing formula.
double soft_light(double d, double s) {
    if (s <= 0.5) return d - (1 - 2 * s) * d * (1 - d);
    const double e = d <= 0.25 ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
    return d + (2 * s - 1) * (e - d);
}

double overlay(double d, double s) { return d < 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }

}  // namespace

bool contrast_mask(const ImageView& image, int32_t mode, double radius) {
    if (!image.valid() || (image.bpp != 3 && image.bpp != 4)) return false;
    const int w = image.width, h = image.height, bpp = image.bpp;
    std::vector<uint8_t> mask;
    try {
        mask.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < w; ++x, p += bpp) {
            // Dark pixels get a bright mask: grey 0 gives mask 255, which lightens them.
            const int grey = (p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8;
            mask[size_t(y) * w + size_t(x)] = uint8_t(255 - grey);
        }
    }
    // A one-byte-per-pixel view with stride `w`, used as both the source and the target of the
    // blur.
    const ImageView m{mask.data(), w, h, 1, w};
    if (!gaussian_blur(m, m, radius)) return false;
    // Every (value, mask) pair's result, once.
    std::vector<uint8_t> table;
    try {
        table.resize(256 * 256);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Only the low byte decides: mode 0x100 still takes soft light.
    const bool strong = (mode & 0xFF) != 0;
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) {
            // Soft light with s = 1 and d = 0.5: e = sqrt(0.5), about 0.707, so v is about 0.707
            // and the entry is 180.
            const double v = strong ? overlay(d / 255.0, s / 255.0) : soft_light(d / 255.0, s / 255.0);
            table[size_t(s) * 256 + size_t(d)] = uint8_t(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255));
        }
    for (int y = 0; y < h; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < w; ++x, p += bpp) {
            // The mask value picks a 256-byte row of the table, and each channel byte indexes that
            // row.
            const uint8_t* row = table.data() + size_t(mask[size_t(y) * w + size_t(x)]) * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    }
    return true;
}

}  // namespace vel::imaging
