// Crop, quarter turns, flips and overlay on plain image operands.
#include "imaging/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/workers.h"
#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

using detail::views_overlap;

bool distinct_pair(const ImageView& src, const ImageView& dst) {
    return src.valid() && dst.valid() && src.bpp == dst.bpp && !views_overlap(src, dst);
}

// Copies one pixel of N bytes; N known at compile time so the copy is a single move.
// Moves one pixel unchanged.
template <int N>
struct Copy {
    static void pixel(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, N); }
};

// Moves one RGBA64 pixel keeping 8 bits of each channel, as a trip through RGBA32 does: the
// high bytes, and a pixel whose alpha high byte is 0 becomes all 0.
struct EightBitRgba64 {
    static void pixel(uint8_t* d, const uint8_t* s) {
        uint16_t v[4];
        std::memcpy(v, s, 8);
        const uint16_t keep = (v[3] >> 8) ? 0xFF00 : 0;
        for (uint16_t& c : v) c = static_cast<uint16_t>(c & keep);
        std::memcpy(d, v, 8);
    }
};

template <int N>
inline void copy_pixel(uint8_t* d, const uint8_t* s) {
    Copy<N>::pixel(d, s);
}

// dst(x', y') = src(x, y) along the turn, walked in square tiles so that both pictures are
// read and written a cache-friendly block at a time.
//   right turn (the left column becomes the top row):  x' = h - 1 - y, y' = x
//   left turn (the top row becomes the left column):   x' = y,         y' = w - 1 - x
//   half turn:                                          x' = w - 1 - x, y' = h - 1 - y
// A quarter turn takes four source rows at a time: their pixels in one column are four
// neighbours in one destination row, written as one block (a quarter of the scattered
// writes of pixel-by-pixel copying, which limit the speed of a turn).
template <int N, class Op = Copy<N>>
void quarter_turn_tile(const ImageView& src, const ImageView& dst, bool clockwise, int tx,
                       int x_end, int ty, int y_end) {
    const int w = src.width, h = src.height;
    int y = ty;
    for (; y + 4 <= y_end; y += 4) {
        const uint8_t* rows[4] = {
            src.row(y) + ptrdiff_t(tx) * N, src.row(y + 1) + ptrdiff_t(tx) * N,
            src.row(y + 2) + ptrdiff_t(tx) * N, src.row(y + 3) + ptrdiff_t(tx) * N};
        for (int x = tx; x < x_end; ++x) {
            uint8_t block[4 * N];
            const ptrdiff_t at = ptrdiff_t(x - tx) * N;
            // A right turn puts source row y + 3 first (x' = h - 4 - y), a left turn row y.
            for (int k = 0; k < 4; ++k)
                Op::pixel(block + (clockwise ? 3 - k : k) * N, rows[k] + at);
            uint8_t* d = clockwise ? dst.row(x) + ptrdiff_t(h - 4 - y) * N
                                   : dst.row(w - 1 - x) + ptrdiff_t(y) * N;
            std::memcpy(d, block, 4 * N);
        }
    }
    for (; y < y_end; ++y) {
        const uint8_t* s = src.row(y) + ptrdiff_t(tx) * N;
        for (int x = tx; x < x_end; ++x, s += N) {
            uint8_t* d = clockwise ? dst.row(x) + ptrdiff_t(h - 1 - y) * N
                                   : dst.row(w - 1 - x) + ptrdiff_t(y) * N;
            Op::pixel(d, s);
        }
    }
}

template <int N>
void turn(const ImageView& src, const ImageView& dst, QuarterTurn t) {
    constexpr int kTile = 64;
    const int w = src.width, h = src.height;
    for (int ty = 0; ty < h; ty += kTile) {
        const int y_end = std::min(h, ty + kTile);
        for (int tx = 0; tx < w; tx += kTile) {
            const int x_end = std::min(w, tx + kTile);
            if (t != QuarterTurn::Half) {
                quarter_turn_tile<N>(src, dst, t == QuarterTurn::Clockwise, tx, x_end, ty, y_end);
                continue;
            }
            for (int y = ty; y < y_end; ++y) {
                const uint8_t* s = src.row(y) + ptrdiff_t(tx) * N;
                uint8_t* d = dst.row(h - 1 - y) + ptrdiff_t(w - 1 - tx) * N;
                for (int x = tx; x < x_end; ++x, s += N, d -= N) copy_pixel<N>(d, s);
            }
        }
    }
}

template <int N>
void mirror_rows(const ImageView& image) {
    for (int y = 0; y < image.height; ++y) {
        uint8_t* left = image.row(y);
        uint8_t* right = left + ptrdiff_t(image.width - 1) * N;
        uint8_t tmp[N];
        for (; left < right; left += N, right -= N) {
            std::memcpy(tmp, left, N);
            std::memcpy(left, right, N);
            std::memcpy(right, tmp, N);
        }
    }
}

// d + (s - d) x a / 255 with rounding, for a in 0..255.
inline uint8_t mix255(int s, int d, int a) {
    const int v = s * a + d * (255 - a);
    return static_cast<uint8_t>((v + 127) / 255);
}

}  // namespace

bool crop(const ImageView& src, int left, int top, int right, int bottom, const ImageView& dst) {
    if (!distinct_pair(src, dst)) return false;
    if (left < 0 || top < 0 || right > src.width || bottom > src.height || right <= left ||
        bottom <= top)
        return false;
    if (dst.width != right - left || dst.height != bottom - top) return false;
    const size_t bytes = size_t(dst.width) * dst.bpp;
    for (int y = 0; y < dst.height; ++y)
        std::memcpy(dst.row(y), src.row(top + y) + ptrdiff_t(left) * src.bpp, bytes);
    return true;
}

bool rotate_quarter(const ImageView& src, const ImageView& dst, QuarterTurn t) {
    if (!distinct_pair(src, dst)) return false;
    const bool quarter = t == QuarterTurn::Clockwise || t == QuarterTurn::CounterClockwise;
    if (!quarter && t != QuarterTurn::Half) return false;
    const int want_w = quarter ? src.height : src.width;
    const int want_h = quarter ? src.width : src.height;
    if (dst.width != want_w || dst.height != want_h) return false;
    switch (src.bpp) {
        case 1:
            turn<1>(src, dst, t);
            break;
        case 3:
            turn<3>(src, dst, t);
            break;
        case 4:
            turn<4>(src, dst, t);
            break;
        default:
            turn<8>(src, dst, t);
            break;
    }
    return true;
}

bool rotate_quarter_rgba64_8bit(const ImageView& src, const ImageView& dst, bool clockwise) {
    if (!distinct_pair(src, dst) || src.bpp != 8) return false;
    if (dst.width != src.height || dst.height != src.width) return false;
    // Bands of source tile rows write disjoint destination columns: they run on the workers.
    constexpr int kTile = 64;
    const int w = src.width, h = src.height;
    const int tile_rows = (h + kTile - 1) / kTile;
    workers::for_bands(tile_rows, 1, [&](int first, int last) {
        for (int ty = first * kTile; ty < std::min(h, last * kTile); ty += kTile) {
            const int y_end = std::min(h, ty + kTile);
            for (int tx = 0; tx < w; tx += kTile)
                quarter_turn_tile<8, EightBitRgba64>(src, dst, clockwise, tx,
                                                     std::min(w, tx + kTile), ty, y_end);
        }
    });
    return true;
}

bool flip_horizontal(const ImageView& image) {
    if (!image.valid()) return false;
    switch (image.bpp) {
        case 1:
            mirror_rows<1>(image);
            break;
        case 3:
            mirror_rows<3>(image);
            break;
        case 4:
            mirror_rows<4>(image);
            break;
        default:
            mirror_rows<8>(image);
            break;
    }
    return true;
}

bool flip_vertical(const ImageView& image) {
    if (!image.valid()) return false;
    const size_t bytes = size_t(image.width) * image.bpp;
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.row(top), image.row(top) + bytes, image.row(bottom));
    return true;
}

bool overlay(const ImageView& dst, const ImageView& src, int x, int y, double opacity,
             OverlayMode mode) {
    if (!distinct_pair(src, dst)) return false;
    if (mode != OverlayMode::Copy && mode != OverlayMode::AlphaOver) return false;
    if (!(opacity >= 0.0)) opacity = 0.0;  // NaN counts as 0
    opacity = std::min(opacity, 1.0);
    // The part of src that lands inside dst, in 64-bit so that far-away positions cannot
    // overflow.
    const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(dst.width, int64_t{x} + src.width);
    const int64_t y1 = std::min<int64_t>(dst.height, int64_t{y} + src.height);
    if (x0 >= x1 || y0 >= y1) return true;
    const int bpp = dst.bpp;
    const int cols = static_cast<int>(x1 - x0);
    const auto sx = static_cast<ptrdiff_t>(x0 - x);
    const auto sy = static_cast<int>(y0 - y);
    const int a = static_cast<int>(std::lround(opacity * 255.0));
    if (a == 0) return true;
    const bool alpha_over = mode == OverlayMode::AlphaOver && bpp == 4;
    for (int r = 0; r < static_cast<int>(y1 - y0); ++r) {
        const uint8_t* s = src.row(sy + r) + sx * bpp;
        uint8_t* d = dst.row(static_cast<int>(y0) + r) + x0 * bpp;
        if (!alpha_over) {
            if (a == 255) {
                std::memcpy(d, s, size_t(cols) * bpp);
            } else {
                for (int i = 0; i < cols * bpp; ++i) d[i] = mix255(s[i], d[i], a);
            }
            continue;
        }
        // Straight-alpha "over": with sa the source alpha times the opacity,
        //   out alpha  = sa + da (1 - sa)
        //   out colour = (sc sa + dc da (1 - sa)) / out alpha
        // all in units of 1/255, rounded.
        for (int i = 0; i < cols; ++i, s += 4, d += 4) {
            const int sa = (s[3] * a + 127) / 255;
            if (sa == 0) continue;
            const int t = d[3] * (255 - sa);  // da (1 - sa), in 1/255^2
            const int out255 = sa * 255 + t;  // out alpha, in 1/255^2
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * sa * 255 + d[c] * t + out255 / 2) / out255);
            d[3] = static_cast<uint8_t>((out255 + 127) / 255);
        }
    }
    return true;
}

}  // namespace vel::imaging
