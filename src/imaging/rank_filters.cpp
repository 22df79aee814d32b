/*
 * Carries out the four rank filters behind rank_filter. Minimum, maximum and midpoint use extreme,
 * which first makes a horizontal pass over every row into a scratch plane. It then makes a
 * vertical pass over that plane in strips of up to 256 bytes, so the square window costs two
 * one-dimensional passes through window_line. The median runs one channel at a time through
 * median_channel_body, choosing at run time between a plain copy and an AVX2-compiled copy; the
 * column histograms in MedianState are reused across channels. Every filter writes a packed plane
 * that rank_filter copies into dst only at the end, which is why src and dst may be one view.
 */
#include "imaging/rank_filters.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/cpu.h"

namespace vel::imaging {
namespace {

// Both views must agree in width, height and bytes per pixel, and a bpp of 8 is refused outright.
bool same_shape(const ImageView& a, const ImageView& b) {
    return a.valid() && b.valid() && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp && a.bpp != 8;
}

struct Min {
    static uint8_t pick(uint8_t a, uint8_t b) { return a < b ? a : b; }
};
struct Max {
    static uint8_t pick(uint8_t a, uint8_t b) { return a > b ? a : b; }
};

// Window extremes along one line of n cells of `lanes` contiguous bytes, cells `step` bytes
// apart, edge cells extended (van Herk / Gil-Werman: running extremes forward and backward
// within blocks of 2r + 1 cells, so each result is one pick of two). pad, fwd and bwd hold
// (n + 2r) x lanes bytes each.
template <class Op>
void window_line(const uint8_t* in, ptrdiff_t step, int n, int lanes, int r, uint8_t* out,
                 ptrdiff_t out_step, uint8_t* pad, uint8_t* fwd, uint8_t* bwd) {
    // Each of the len padded cells repeats the nearest real cell beyond the ends, so with n = 5
    // and r = 2 the padded line reads cells 0,0,0,1,2,3,4,4,4.
    const int len = n + 2 * r, block = 2 * r + 1;
    const size_t L = size_t(lanes);
    for (int i = 0; i < len; ++i)
        std::memcpy(pad + size_t(i) * L, in + std::clamp(i - r, 0, n - 1) * step, L);
    // Forward runs restart at every multiple of block, so fwd[i] is the extreme from the start of
    // i's block up to i.
    for (int i = 0; i < len; ++i) {
        uint8_t* f = fwd + size_t(i) * L;
        const uint8_t* p = pad + size_t(i) * L;
        if (i % block == 0) {
            std::memcpy(f, p, L);
        } else {
            const uint8_t* prev = f - L;
            for (size_t l = 0; l < L; ++l) f[l] = Op::pick(prev[l], p[l]);
        }
    }
    for (int i = len - 1; i >= 0; --i) {
        uint8_t* b = bwd + size_t(i) * L;
        const uint8_t* p = pad + size_t(i) * L;
        // Backward runs restart at each block's last cell and at the padded line's end, whose
        // final block may be short, so bwd[i] is the extreme from i to the end of its block.
        if (i == len - 1 || (i + 1) % block == 0) {
            std::memcpy(b, p, L);
        } else {
            const uint8_t* next = b + L;
            for (size_t l = 0; l < L; ++l) b[l] = Op::pick(next[l], p[l]);
        }
    }
    // Output i covers padded cells i .. i + 2r: the backward run from i to its block's end
    // and the forward run from the next block's start to i + 2r.
    for (int i = 0; i < n; ++i) {
        const uint8_t* b = bwd + size_t(i) * L;
        // A window of 2r + 1 cells crosses at most one block boundary, so these two runs together
        // cover exactly cells i .. i + 2r; when i starts a block, both cover the whole window.
        const uint8_t* f = fwd + size_t(i + 2 * r) * L;
        uint8_t* o = out + i * out_step;
        for (size_t l = 0; l < L; ++l) o[l] = Op::pick(b[l], f[l]);
    }
}

// The window extreme of every sample into `out` (a packed plane of the picture's shape).
template <class Op>
bool extreme(const ImageView& src, int r, std::vector<uint8_t>& out) {
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    constexpr int kStrip = 256;
    std::vector<uint8_t> across, pad, fwd, bwd;
    try {
        out.resize(row_len * size_t(h));
        across.resize(row_len * size_t(h));
        // Scratch is sized for the longer pass: max(w, h) + 2r cells, each as wide as the larger
        // of bpp bytes (for rows) or a 256-byte strip (for columns).
        const size_t cells = size_t(std::max(w, h)) + 2 * size_t(r);
        const size_t lanes = std::max<size_t>(size_t(bpp), kStrip);
        pad.resize(cells * lanes);
        fwd.resize(cells * lanes);
        bwd.resize(cells * lanes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Horizontal pass: each row's pixels are cells of bpp lanes, written packed into across.
    for (int y = 0; y < h; ++y)
        window_line<Op>(src.row(y), bpp, w, bpp, r, across.data() + size_t(y) * row_len, bpp,
                        pad.data(), fwd.data(), bwd.data());
    // Vertical pass: up to 256 adjacent bytes of across form the lanes of each cell, with cells
    // one row apart, so the column work runs over contiguous bytes; a row_len of 600 gives strips
    // of 256, 256 and 88.
    for (size_t x0 = 0; x0 < row_len; x0 += kStrip) {
        const int lanes = int(std::min<size_t>(kStrip, row_len - x0));
        window_line<Op>(across.data() + x0, ptrdiff_t(row_len), h, lanes, r, out.data() + x0,
                        ptrdiff_t(row_len), pad.data(), fwd.data(), bwd.data());
    }
    return true;
}

// Constant-time median (one histogram per column, one for the window, each split into 16
// coarse and 256 fine counts; the window's fine counts of a coarse bucket are brought up to
// date only when the median falls in it). One channel of the picture at a time.
struct MedianState {
    // Per-column histograms over the 2r + 1 rows of the window; a column never counts more than 2r
    // + 1 values.
    std::vector<uint16_t> col_fine, col_coarse;  // w x 256, w x 16
};

// Forced inline so that each wrapper below gets its own copy, compiled under that wrapper's target
// options.
__attribute__((always_inline)) inline void median_channel_body(const ImageView& src, int c, int r,
                                                               uint8_t* out, size_t out_row,
                                                               MedianState& st) {
    const int w = src.width, h = src.height, bpp = src.bpp;
    uint16_t* cf = st.col_fine.data();
    uint16_t* cc = st.col_coarse.data();
    // The histograms are reused across channels, so each channel starts from zero.
    std::memset(cf, 0, st.col_fine.size() * sizeof(uint16_t));
    std::memset(cc, 0, st.col_coarse.size() * sizeof(uint16_t));
    auto value = [&](int x, int y) { return src.row(std::clamp(y, 0, h - 1))[size_t(x) * bpp + c]; };
    // Column histograms for y = 0 cover rows -r .. r, with the rows above the picture counted as
    // row 0.
    for (int j = -r; j <= r; ++j)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = value(x, j);
            ++cf[size_t(x) * 256 + v];
            ++cc[size_t(x) * 16 + (v >> 4)];
        }
    const int last_col = w - 1;
    // This is the 0-based index of the median among the (2r + 1)^2 window values; for r = 1 it is
    // 4, the fifth of nine. With r at most 127 the window holds at most 65025 values, which fits
    // the 16-bit counts.
    const uint32_t rank = uint32_t((2 * r + 1) * (2 * r + 1) - 1) / 2;
    alignas(32) uint16_t kc[16];
    alignas(32) uint16_t kf[16][16];
    int updated[16];
    for (int y = 0; y < h; ++y) {
        // Moving down one row removes row y - r - 1 and adds row y + r in every column histogram,
        // both clamped so the edge rows stand in for rows beyond the picture.
        if (y > 0) {
            const uint8_t* gone = src.row(std::clamp(y - r - 1, 0, h - 1)) + c;
            const uint8_t* come = src.row(std::clamp(y + r, 0, h - 1)) + c;
            for (int x = 0; x < w; ++x) {
                const uint8_t a = gone[size_t(x) * bpp], b = come[size_t(x) * bpp];
                --cf[size_t(x) * 256 + a];
                --cc[size_t(x) * 16 + (a >> 4)];
                ++cf[size_t(x) * 256 + b];
                ++cc[size_t(x) * 16 + (b >> 4)];
            }
        }
        // The window at x = 0: columns -r .. r, the left ones being column 0.
        for (int k = 0; k < 16; ++k) kc[k] = 0;
        for (int j = -r; j <= r; ++j) {
            const uint16_t* col = cc + size_t(std::clamp(j, 0, last_col)) * 16;
            for (int k = 0; k < 16; ++k) kc[k] = uint16_t(kc[k] + col[k]);
        }
        // The sentinel makes x - updated[k] equal 2r + 3 at x = 0, which is above 2r + 1, so every
        // fine histogram is rebuilt on its first use in each row.
        for (int k = 0; k < 16; ++k) updated[k] = -1 - 2 * r - 2;  // stale
        uint8_t* o = out + size_t(y) * out_row + c;
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
                // Moving right adds column x + r and removes column x - r - 1, clamped the same
                // way as the window at x = 0, so repeated edge columns cancel correctly.
                const uint16_t* add = cc + size_t(std::min(x + r, last_col)) * 16;
                const uint16_t* sub = cc + size_t(std::max(x - r - 1, 0)) * 16;
                for (int k = 0; k < 16; ++k) kc[k] = uint16_t(kc[k] + add[k] - sub[k]);
            }
            // Walks the coarse buckets until it reaches the one holding the rank-th value; below
            // then counts the values in all earlier buckets.
            uint32_t below = 0;
            int k = 0;
            while (below + kc[k] <= rank) below += kc[k++];
            uint16_t* fine = kf[k];
            // If the bucket's fine counts were last updated more than 2r + 1 columns ago, the old
            // window shares no column with the new one, and rebuilding from 2r + 1 columns costs
            // no more. Otherwise the window slides column by column from updated[k] to x.
            if (x - updated[k] > 2 * r + 1) {
                for (int i = 0; i < 16; ++i) fine[i] = 0;
                for (int j = x - r; j <= x + r; ++j) {
                    const uint16_t* col = cf + size_t(std::clamp(j, 0, last_col)) * 256 + k * 16;
                    for (int i = 0; i < 16; ++i) fine[i] = uint16_t(fine[i] + col[i]);
                }
            } else {
                for (int xs = updated[k] + 1; xs <= x; ++xs) {
                    const uint16_t* add = cf + size_t(std::min(xs + r, last_col)) * 256 + k * 16;
                    const uint16_t* sub = cf + size_t(std::max(xs - r - 1, 0)) * 256 + k * 16;
                    for (int i = 0; i < 16; ++i) fine[i] = uint16_t(fine[i] + add[i] - sub[i]);
                }
            }
            // kf[k] now matches the window at x, so a later x can resume sliding from here.
            updated[k] = x;
            int i = 0;
            while (below + fine[i] <= rank) below += fine[i++];
            // The median is bucket k's base plus the fine index i; for example, k = 3 and i = 5
            // give 53.
            o[size_t(x) * bpp] = uint8_t(k * 16 + i);
        }
    }
}

void median_channel_plain(const ImageView& src, int c, int r, uint8_t* out, size_t out_row,
                          MedianState& st) {
    median_channel_body(src, c, r, out, out_row, st);
}

#if VEL_X86_KERNELS
// The same body compiled with AVX2 enabled and its calls flattened; it is chosen only when the
// platform reports that level.
__attribute__((target("avx2"), flatten)) void median_channel_avx2(const ImageView& src, int c,
                                                                  int r, uint8_t* out,
                                                                  size_t out_row, MedianState& st) {
    median_channel_body(src, c, r, out, out_row, st);
}
#endif

bool median(const ImageView& src, int r, std::vector<uint8_t>& out) {
    const size_t row_len = size_t(src.width) * size_t(src.bpp);
    MedianState st;
    try {
        out.resize(row_len * size_t(src.height));
        st.col_fine.resize(size_t(src.width) * 256);
        st.col_coarse.resize(size_t(src.width) * 16);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto run = median_channel_plain;
#if VEL_X86_KERNELS
    if (platform::kernel_level() == platform::KernelLevel::Avx2) run = median_channel_avx2;
#endif
    // Channels run one after another, each writing every bpp-th byte of the packed output starting
    // at byte c.
    for (int c = 0; c < src.bpp; ++c) run(src, c, r, out.data(), row_len, st);
    return true;
}

}  // namespace

bool rank_filter(const ImageView& src, const ImageView& dst, int radius, RankKind kind) {
    if (!same_shape(src, dst)) return false;
    const int w = src.width, h = src.height, bpp = src.bpp;
    const size_t row_len = size_t(w) * size_t(bpp);
    // A non-positive radius copies, and memmove keeps the copy correct when src and dst are one
    // view.
    if (radius <= 0) {
        for (int y = 0; y < h; ++y) std::memmove(dst.row(y), src.row(y), row_len);
        return true;
    }
    std::vector<uint8_t> a, b;
    switch (kind) {
        case RankKind::Minimum:
            // Edge cells extend the line, so radii beyond the larger side give the same result as
            // that side; clamping bounds the scratch size without changing the output.
            if (!extreme<Min>(src, std::min(radius, std::max(w, h)), a)) return false;
            break;
        case RankKind::Maximum:
            if (!extreme<Max>(src, std::min(radius, std::max(w, h)), a)) return false;
            break;
        case RankKind::Midpoint: {
            const int r = std::min(radius, std::max(w, h));
            if (!extreme<Min>(src, r, a) || !extreme<Max>(src, r, b)) return false;
            // The rounded-up mean of minimum and maximum; for example, 10 and 13 give 12.
            for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t((a[i] + b[i] + 1) >> 1);
            break;
        }
        case RankKind::Median:
            // The radius is capped at 127 so the window counts stay within 16 bits.
            if (!median(src, std::min(radius, 127), a)) return false;
            break;
        default:
            return false;
    }
    // Results reach dst only after every pass has read all of src, so an in-place call never reads
    // partly written pixels.
    for (int y = 0; y < h; ++y) std::memcpy(dst.row(y), a.data() + size_t(y) * row_len, row_len);
    return true;
}

}  // namespace vel::imaging
