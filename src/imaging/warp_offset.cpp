// The offset transform and the warp edge rules.
#include "imaging/warp_offset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace {

constexpr int kBackground = -1;  // a source index meaning "the background colour"

// The source index for position i along an axis of n pixels under the edge rule, or
// kBackground.
int place(int64_t i, int n, WarpEdge edge) {
    if (i >= 0 && i < n) return static_cast<int>(i);
    switch (edge) {
        case WarpEdge::Wrap:
            return static_cast<int>(((i % n) + n) % n);
        case WarpEdge::Clamp:
            return i < 0 ? 0 : n - 1;
        case WarpEdge::Background:
            break;
    }
    return kBackground;
}

// An offset split into a whole part and a fraction in 1/256 (0..255), so that
// offset = whole + fraction / 256 to the nearest 1/256. Offsets far beyond both pictures
// are first brought nearer, where that changes no pixel: under Wrap by whole periods of
// the source, otherwise to just past the farthest reach (every position is then outside
// on the same side).
struct Split {
    int64_t whole = 0;
    int fraction = 0;
};
Split split_offset(double d, int src_n, int dst_n, WarpEdge edge) {
    if (edge == WarpEdge::Wrap) d = std::fmod(d, static_cast<double>(src_n));
    const double reach = static_cast<double>(src_n) + dst_n + 2;
    d = std::clamp(d, -reach, reach);
    const double steps = std::round(d * 256.0);  // exact: |d| is far below 2^44
    const auto total = static_cast<int64_t>(steps);
    Split s;
    s.whole = total >> 8;  // floor division by 256
    s.fraction = static_cast<int>(total - s.whole * 256);
    return s;
}

// For destination index o along an axis: the source indices of the two taps at
// o - whole - 1 (weight fraction) and o - whole (weight 256 - fraction).
struct Taps {
    std::vector<int> near;  // o - whole
    std::vector<int> far;   // o - whole - 1
};
Taps axis_taps(int dst_n, int src_n, const Split& s, WarpEdge edge) {
    Taps t;
    t.near.resize(static_cast<size_t>(dst_n));
    t.far.resize(static_cast<size_t>(dst_n));
    for (int o = 0; o < dst_n; ++o) {
        t.near[static_cast<size_t>(o)] = place(int64_t{o} - s.whole, src_n, edge);
        t.far[static_cast<size_t>(o)] = place(int64_t{o} - s.whole - 1, src_n, edge);
    }
    return t;
}

// One destination row of a whole-pixel offset: runs of consecutive source columns are
// copied as blocks, background columns filled with the background pixel.
void copy_row(uint8_t* d, const uint8_t* s, const std::vector<int>& cols, const uint8_t* bg,
              int bpp) {
    const int n = static_cast<int>(cols.size());
    int x = 0;
    while (x < n) {
        const int c = cols[static_cast<size_t>(x)];
        if (!s || c == kBackground) {
            std::memcpy(d + ptrdiff_t(x) * bpp, bg, static_cast<size_t>(bpp));
            ++x;
            continue;
        }
        int run = 1;
        while (x + run < n && cols[static_cast<size_t>(x + run)] == c + run) ++run;
        std::memcpy(d + ptrdiff_t(x) * bpp, s + ptrdiff_t(c) * bpp,
                    static_cast<size_t>(run) * static_cast<size_t>(bpp));
        x += run;
    }
}

// The bytes of a source pixel, or the background pixel for a background index.
inline const uint8_t* tap(const uint8_t* row, int col, const uint8_t* bg, int bpp) {
    return (!row || col == kBackground) ? bg : row + ptrdiff_t(col) * bpp;
}

}  // namespace

WarpEdge warp_edge_from_code(int32_t code) noexcept {
    switch (code) {
        case 2:
            return WarpEdge::Wrap;
        case 3:
            return WarpEdge::Clamp;
        default:
            return WarpEdge::Background;
    }
}

bool warp_offset(const ImageView& src, const ImageView& dst, double dx, double dy,
                 const WarpOptions& options) {
    if (!src.valid() || !dst.valid() || src.bpp != dst.bpp || detail::views_overlap(src, dst))
        return false;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    const int bpp = src.bpp;
    uint8_t bg[8];
    for (int i = 0; i < 8; ++i) bg[i] = static_cast<uint8_t>(options.background >> (8 * (i % 4)));
    const WarpEdge edge = options.edge;
    const Split sx = split_offset(dx, src.width, dst.width, edge);
    const Split sy = split_offset(dy, src.height, dst.height, edge);
    const Taps cols = axis_taps(dst.width, src.width, sx, edge);
    const Taps rows = axis_taps(dst.height, src.height, sy, edge);
    auto source_row = [&](int r) -> const uint8_t* {
        return r == kBackground ? nullptr : src.row(r);
    };

    if (sx.fraction == 0 && sy.fraction == 0) {
        for (int y = 0; y < dst.height; ++y)
            copy_row(dst.row(y), source_row(rows.near[static_cast<size_t>(y)]), cols.near, bg, bpp);
        return true;
    }
    // Bilinear: the near taps weigh 256 - fraction, the far taps the fraction.
    const int fx = sx.fraction, fy = sy.fraction;
    for (int y = 0; y < dst.height; ++y) {
        const uint8_t* near_row = source_row(rows.near[static_cast<size_t>(y)]);
        const uint8_t* far_row = source_row(rows.far[static_cast<size_t>(y)]);
        uint8_t* d = dst.row(y);
        for (int x = 0; x < dst.width; ++x, d += bpp) {
            const int cn = cols.near[static_cast<size_t>(x)], cf = cols.far[static_cast<size_t>(x)];
            const uint8_t* p00 = tap(near_row, cn, bg, bpp);
            const uint8_t* p01 = tap(near_row, cf, bg, bpp);
            const uint8_t* p10 = tap(far_row, cn, bg, bpp);
            const uint8_t* p11 = tap(far_row, cf, bg, bpp);
            for (int c = 0; c < bpp; ++c) {
                const int top = p00[c] * (256 - fx) + p01[c] * fx;
                const int bottom = p10[c] * (256 - fx) + p11[c] * fx;
                d[c] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
