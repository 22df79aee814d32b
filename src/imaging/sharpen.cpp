/*
 * Runs each sharpening or retouching filter by first taking a packed Picture copy of src and
 * reading every source byte from that copy, so an in-place call never reads a value it has already
 * overwritten. Each filter then builds a second picture of the same size (a box mean, a Gaussian
 * blur or a per-channel median) and passes both to combine. combine applies a per-byte rule to the
 * selected colour channels and copies every other byte into dst. median_plane filters one 8-bit
 * plane and is called once per selected channel by dust_and_scratches. A failed working allocation
 * is caught and reported as false.
 */
#include "imaging/sharpen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/blur.h"
#include "imaging/effect_params.h"

namespace vel::imaging {
namespace {

using params::same_rgb;
using params::clamp_param;
using params::clamp_byte;

// A packed copy of a view (so that src and dst may be the same memory).
Picture copy_of(const ImageView& v) {
    Picture p;
    p.width = v.width;
    p.height = v.height;
    p.bpp = v.bpp;
    p.pixels.resize(static_cast<size_t>(v.width) * v.height * v.bpp);
    const size_t row = static_cast<size_t>(v.width) * v.bpp;
    // Copied row by row because the view's rows may be spaced further apart than width × bpp,
    // while the copy is packed.
    for (int y = 0; y < v.height; ++y) std::memcpy(&p.pixels[y * row], v.row(y), row);
    return p;
}

// dst = f(c, m) per selected channel, c from the copy of src and m from `ref`; other
// bytes copied.
template <class F>
void combine(const Picture& src, const Picture& ref, const ImageView& dst, int channels, F f) {
    const size_t row = static_cast<size_t>(src.width) * src.bpp;
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* s = &src.pixels[y * row];
        const uint8_t* m = &ref.pixels[y * row];
        uint8_t* d = dst.row(y);
        // Both copies are indexed with src's packed row length, and every caller makes ref as a
        // copy of src. Bytes at index 3 and up, and channels whose bit is clear, take the source
        // byte unchanged.
        for (int x = 0; x < dst.width; ++x, s += src.bpp, m += src.bpp, d += dst.bpp)
            for (int c = 0; c < dst.bpp; ++c)
                d[c] = (c < 3 && ((channels >> c) & 1)) ? f(s[c], m[c]) : s[c];
    }
}

}  // namespace

bool sharpen_more(const ImageView& src, const ImageView& dst, int radius, double amount,
                  int channels) {
    if (!same_rgb(src, dst)) return false;
    radius = std::clamp(radius, 1, std::max(src.width, src.height));
    amount = clamp_param(amount, 0, 100);
    try {
        Picture s = copy_of(src);
        Picture mean = s;
        if (!box_blur(s.view(), mean.view(), radius, 1.0f)) return false;
        combine(s, mean, dst, channels,
                [amount](uint8_t c, uint8_t m) { return clamp_byte(c + amount * (c - m)); });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool unsharp_mask(const ImageView& src, const ImageView& dst, int threshold, double amount,
                  double sigma, int channels) {
    if (!same_rgb(src, dst)) return false;
    threshold = std::clamp(threshold, 0, 255);
    amount = clamp_param(amount, 0, 100);
    sigma = clamp_param(sigma, 0.1, 200);
    try {
        Picture s = copy_of(src);
        Picture blurred = s;
        if (!gaussian_blur(s.view(), blurred.view(), sigma)) return false;
        combine(s, blurred, dst, channels, [threshold, amount](uint8_t c, uint8_t g) {
            const int d = c - g;
            // The threshold test uses >=. With threshold 10 and amount 0.5, c = 130 against g =
            // 120 gives d = 10 and 130 + 5 = 135. Threshold 11 keeps 130, and threshold 0 sharpens
            // every byte.
            return std::abs(d) >= threshold ? clamp_byte(c + amount * d) : c;
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool median_plane(const ImageView& src, const ImageView& dst, int radius) {
    if (!src.valid() || !dst.valid() || src.bpp != 1 || dst.bpp != 1 ||
        src.width != dst.width || src.height != dst.height)
        return false;
    const int w = src.width, h = src.height;
    // Column counts must fit 16 bits: 2 radius + 1 <= 65535.
    radius = std::clamp(radius, 0, std::min(32767, std::max(w, h)));
    try {
        // Results collect in a separate buffer and reach dst only at the end, because every output
        // reads unmodified source rows around it and src and dst may alias.
        std::vector<uint8_t> out(static_cast<size_t>(w) * h);
        if (radius == 0) {
            for (int y = 0; y < h; ++y) std::memcpy(&out[static_cast<size_t>(y) * w], src.row(y), w);
        } else {
            const int r = radius;
            // rank is the zero-based position of the median among the (2r + 1)^2 window values.
            // For example, r = 1 gives 9 values and rank 4, the fifth smallest.
            const uint32_t rank = static_cast<uint32_t>((2 * r + 1)) * (2 * r + 1) / 2;
            // Output columns are done in strips so that the strip's column histograms stay
            // in cache.
            constexpr int kStrip = 256;
            // Holds one 256-bin histogram per source column cl .. cr - 1. Each bin counts that
            // column's values over the 2r + 1 rows around y, and rows past an edge count again as
            // the edge row. mult gives each column's weight in the window at x0.
            std::vector<uint16_t> col;
            std::vector<int32_t> mult;
            alignas(64) int32_t hist[256];
            // A window wider than the picture gains nothing from strips.
            const int strip = 2 * r >= w ? w : kStrip;
            for (int x0 = 0; x0 < w; x0 += strip) {
                const int x1 = std::min(w, x0 + strip);
                const int cl = std::max(0, x0 - r), cr = std::min(w, x1 + r);
                const int nc = cr - cl;
                col.assign(static_cast<size_t>(nc) * 256, 0);
                auto column = [&](int cx) { return &col[static_cast<size_t>(cx - cl) * 256]; };
                for (int i = -r; i <= r; ++i) {
                    const uint8_t* row = src.row(std::clamp(i, 0, h - 1));
                    for (int cx = cl; cx < cr; ++cx) ++column(cx)[row[cx]];
                }
                for (int y = 0; y < h; ++y) {
                    if (y > 0) {
                        // Moving down one row drops row y - r - 1 and adds row y + r, both clamped
                        // to the picture. When both clamp to the same row the histogram is
                        // unchanged, so the update is skipped.
                        const uint8_t* gone = src.row(std::clamp(y - r - 1, 0, h - 1));
                        const uint8_t* come = src.row(std::clamp(y + r, 0, h - 1));
                        if (gone != come)
                            for (int cx = cl; cx < cr; ++cx) {
                                --column(cx)[gone[cx]];
                                ++column(cx)[come[cx]];
                            }
                    }
                    // The kernel histogram at x0: columns x0 - r .. x0 + r, edges extended.
                    mult.assign(static_cast<size_t>(nc), 0);
                    // At the left edge, x0 = 0 with r = 2 counts column 0 three times (j = -2, -1,
                    // 0) and columns 1 and 2 once each.
                    for (int j = x0 - r; j <= x0 + r; ++j) ++mult[static_cast<size_t>(std::clamp(j, 0, w - 1) - cl)];
                    std::fill(hist, hist + 256, 0);
                    for (int k = 0; k < nc; ++k) {
                        const int m = mult[static_cast<size_t>(k)];
                        if (!m) continue;
                        const uint16_t* c = &col[static_cast<size_t>(k) * 256];
                        for (int v = 0; v < 256; ++v) hist[v] += m * c[v];
                    }
                    int med = 0;
                    uint32_t below = 0;
                    while (below + static_cast<uint32_t>(hist[med]) <= rank) below += static_cast<uint32_t>(hist[med++]);
                    uint8_t* o = &out[static_cast<size_t>(y) * w];
                    o[x0] = static_cast<uint8_t>(med);
                    for (int x = x0 + 1; x < x1; ++x) {
                        const int a = std::min(x + r, w - 1), s = std::max(x - r - 1, 0);
                        if (a != s) {
                            const uint16_t* ca = column(a);
                            const uint16_t* cs = column(s);
                            int32_t delta = 0;
                            for (int v = 0; v < 256; ++v) hist[v] += ca[v] - cs[v];
                            // delta is the change in the count of values below the current median.
                            // It keeps below exact without rescanning the histogram.
                            for (int v = 0; v < med; ++v) delta += ca[v] - cs[v];
                            below = static_cast<uint32_t>(static_cast<int32_t>(below) + delta);
                            while (below > rank) below -= static_cast<uint32_t>(hist[--med]);
                            while (below + static_cast<uint32_t>(hist[med]) <= rank)
                                below += static_cast<uint32_t>(hist[med++]);
                        }
                        o[x] = static_cast<uint8_t>(med);
                    }
                }
            }
        }
        for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), &out[static_cast<size_t>(y) * w], w);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool dust_and_scratches(const ImageView& src, const ImageView& dst, int radius, int threshold,
                        double strength, int channels) {
    if (!same_rgb(src, dst)) return false;
    radius = std::clamp(radius, 1, std::max(src.width, src.height));
    threshold = std::clamp(threshold, 0, 255);
    strength = clamp_param(strength, 0, 1);
    try {
        Picture s = copy_of(src);
        // med starts as a copy, so bytes of unselected channels and any fourth byte already hold
        // their source values.
        Picture med = s;
        const size_t n = static_cast<size_t>(s.width) * s.height;
        std::vector<uint8_t> plane(n), filtered(n);
        const ImageView pv{plane.data(), s.width, s.height, 1, s.width};
        const ImageView fv{filtered.data(), s.width, s.height, 1, s.width};
        for (int c = 0; c < 3; ++c) {
            if (!((channels >> c) & 1)) continue;
            // Gathers channel c from the interleaved pixels into the plane. The filtered plane is
            // then scattered back into the same channel of med.
            for (size_t i = 0; i < n; ++i) plane[i] = s.pixels[i * s.bpp + c];
            if (!median_plane(pv, fv, radius)) return false;
            for (size_t i = 0; i < n; ++i) med.pixels[i * s.bpp + c] = filtered[i];
        }
        combine(s, med, dst, channels, [threshold, strength](uint8_t c, uint8_t m) {
            // Only bytes that differ by more than threshold move. With c = 200, m = 50, threshold
            // 20 and strength 0.5 the result is 200 + 0.5 × (-150) = 125. Strength 1 gives 50, and
            // strength 0 keeps 200.
            return std::abs(c - m) > threshold ? clamp_byte(c + strength * (m - c)) : c;
        });
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
