// The separable resampler's driver, its scalar reference passes, and the public resizes.
#include "imaging/resample.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/resample_internal.h"

namespace vel::imaging {
namespace detail {

// Each view spans from its first byte to the end of its last row's last pixel. The two half-open
// ranges overlap when each one starts before the other ends.
bool views_overlap(const ImageView& a, const ImageView& b) {
    const uint8_t* a_lo = a.data;
    const uint8_t* a_hi = a.row(a.height - 1) + size_t(a.width) * a.bpp;
    const uint8_t* b_lo = b.data;
    const uint8_t* b_hi = b.row(b.height - 1) + size_t(b.width) * b.bpp;
    return a_lo < b_hi && b_lo < a_hi;
}

namespace {

// Rounds to nearest, with halves going up, then clamps into 0..hi. For example, acc = 100 and
// shift = 3 give (100 + 4) >> 3 = 13, which is 12.5 rounded. Negative sums from negative kernel
// lobes clamp to 0.
int32_t clamp_shift(int64_t acc, int shift, int32_t hi) {
    const int64_t round = shift > 0 ? (int64_t{1} << (shift - 1)) : 0;
    const int64_t v = (acc + round) >> shift;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi));
}

}  // namespace

void horizontal_to_mid_reference(const uint8_t* src, int16_t* dst, int channels, const AxisWeights& w,
                              int first) {
    // The weights carry w.bits fractional bits and the result keeps kMidBits of them, so only the
    // difference is shifted away. When shift is 0, nothing is rounded.
    const int taps = w.taps, shift = w.bits - kMidBits;
    for (int o = first; o < w.out_size; ++o) {
        const uint8_t* s = src + size_t(w.start[o]) * channels;
        const int16_t* wt = w.weights.data() + size_t(o) * taps;
        for (int c = 0; c < channels; ++c) {
            int32_t acc = 0;
            // Pixels are interleaved, so channel c of tap k sits at s[k * channels + c]. Each
            // channel is summed on its own.
            for (int k = 0; k < taps; ++k) acc += int32_t{wt[k]} * s[k * channels + c];
            dst[size_t(o) * channels + c] = static_cast<int16_t>(clamp_shift(acc, shift, kMidMax));
        }
    }
}

void horizontal_to_bytes_reference(const uint8_t* src, uint8_t* dst, int channels,
                                const AxisWeights& w, int first) {
    const int taps = w.taps;
    for (int o = first; o < w.out_size; ++o) {
        const uint8_t* s = src + size_t(w.start[o]) * channels;
        const int16_t* wt = w.weights.data() + size_t(o) * taps;
        for (int c = 0; c < channels; ++c) {
            int32_t acc = 0;
            for (int k = 0; k < taps; ++k) acc += int32_t{wt[k]} * s[k * channels + c];
            dst[size_t(o) * channels + c] = static_cast<uint8_t>(clamp_shift(acc, w.bits, 255));
        }
    }
}

void vertical_to_bytes_reference(const int16_t* const* rows, const int16_t* weights, int taps,
                              int bits, uint8_t* dst, size_t count) {
    // The intermediate values already carry kMidBits fractional bits and the weights carry bits
    // more, so both are removed at once to give bytes.
    const int shift = bits + kMidBits;
    for (size_t i = 0; i < count; ++i) {
        int32_t acc = 0;
        for (int k = 0; k < taps; ++k) acc += int32_t{weights[k]} * rows[k][i];
        dst[i] = static_cast<uint8_t>(clamp_shift(acc, shift, 255));
    }
}

namespace {

bool operands_ok(const ImageView& src, const ImageView& dst) {
    return src.valid() && dst.valid() && src.bpp == dst.bpp && !views_overlap(src, dst);
}

void copy_rows(const ImageView& src, const ImageView& dst) {
    const size_t bytes = size_t(src.width) * src.bpp;
    for (int y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), bytes);
}

}  // namespace

bool resize_separable(const ImageView& src, const ImageView& dst, WeightKind kind,
                      const KernelSpec& kernel) {
    // This check runs before anything is written, so a false return here leaves dst untouched.
    if (!operands_ok(src, dst)) return false;
    try {
        const int channels = src.bpp;
        const bool do_h = src.width != dst.width;
        const bool do_v = src.height != dst.height;
        // When both sizes match, no weights are built and the rows are copied byte for byte.
        if (!do_h && !do_v) {
            copy_rows(src, dst);
            return true;
        }
        AxisWeights hw, vw;
        // When only the width changes, a single horizontal pass writes bytes straight into dst.
        // Its weights are sized for 8-bit inputs.
        if (!do_v) {
            if (!build_weights(src.width, dst.width, kind, kernel, 255, 1, hw)) return false;
            for (int y = 0; y < dst.height; ++y)
                horizontal_to_bytes(src.row(y), dst.row(y), channels, hw);
            return true;
        }
        // The horizontal weights get at least kMidBits fractional bits, so the shift in the pass
        // to intermediate values, bits - kMidBits, is never negative. The vertical weights are
        // sized for inputs up to kMidMax.
        if (do_h && !build_weights(src.width, dst.width, kind, kernel, 255, kMidBits, hw))
            return false;
        if (!build_weights(src.height, dst.height, kind, kernel, kMidMax, 1, vw)) return false;

        // Ring of intermediate rows: source row r lives in slot r % taps. Output rows read
        // windows that only move down, so `taps` slots always hold the current window.
        const int taps = vw.taps;
        const size_t row_values = size_t(dst.width) * channels;
        std::vector<int16_t> ring(row_values * size_t(taps));
        std::vector<const int16_t*> window(static_cast<size_t>(taps));
        int next = 0;  // the next source row to filter
        for (int y = 0; y < dst.height; ++y) {
            const int first = vw.start[y];
            // Source rows above the window are skipped and never filtered, as when a reduction's
            // windows jump ahead. Rows at or past first that were already filtered stay in their
            // slots.
            next = std::max(next, first);
            // Each new row overwrites the slot of the row taps positions above it, which no later
            // window needs. For example, with taps = 4 and first moving from 0 to 2, rows 4 and 5
            // replace rows 0 and 1 in slots 0 and 1.
            for (; next < first + taps; ++next) {
                int16_t* slot = ring.data() + size_t(next % taps) * row_values;
                if (do_h) {
                    horizontal_to_mid(src.row(next), slot, channels, hw);
                } else {
                    // Without a width change, row_values equals the source row's byte count.
                    // Shifting left by kMidBits puts the bytes on the intermediate scale; for
                    // example, 200 becomes 12800.
                    const uint8_t* s = src.row(next);
                    for (size_t i = 0; i < row_values; ++i)
                        slot[i] = static_cast<int16_t>(s[i] << kMidBits);
                }
            }
            // The window lists the rows in source order, first through first + taps - 1, whatever
            // order their slots are in.
            for (int k = 0; k < taps; ++k)
                window[k] = ring.data() + size_t((first + k) % taps) * row_values;
            vertical_to_bytes(window.data(), vw.weights.data() + size_t(y) * taps, taps, vw.bits,
                              dst.row(y), row_values);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace detail

using detail::KernelSpec;
using detail::WeightKind;

bool resize_filtered(const ImageView& src, const ImageView& dst, Filter f) {
    const KernelSpec kernel = detail::kernel_spec(f);
    // A filter value outside the table yields a null function and fails before any work is done.
    if (!kernel.fn) return false;
    return detail::resize_separable(src, dst, WeightKind::Scaled, kernel);
}

bool resize_bilinear(const ImageView& src, const ImageView& dst) {
    return detail::resize_separable(src, dst, WeightKind::Pointwise, detail::bilinear_kernel());
}

bool resize_bicubic(const ImageView& src, const ImageView& dst) {
    return detail::resize_separable(src, dst, WeightKind::Pointwise, detail::bicubic_kernel());
}

bool resize_decimate(const ImageView& src, const ImageView& dst) {
    // Area weights are requested with an empty kernel spec.
    return detail::resize_separable(src, dst, WeightKind::Area, KernelSpec{});
}

bool resample_nearest(const ImageView& src, const ImageView& dst) {
    if (!detail::operands_ok(src, dst)) return false;
    try {
        const int bpp = src.bpp;
        // Destination pixel o takes the source pixel under its centre:
        // floor((o + 1/2) in / out) = ((2o + 1) in) / (2 out).
        std::vector<int32_t> column(size_t(dst.width));
        // column holds byte offsets into a source row. With src.width = 5 and dst.width = 2, x = 0
        // gives 5 / 4 = 1 and x = 1 gives 15 / 4 = 3, the pixels under centres 1.25 and 3.75. The
        // 64-bit product keeps (2x + 1) * width from overflowing.
        for (int x = 0; x < dst.width; ++x)
            column[x] =
                static_cast<int32_t>((int64_t{2} * x + 1) * src.width / (int64_t{2} * dst.width)) *
                bpp;
        for (int y = 0; y < dst.height; ++y) {
            // The row index uses the same centre rule as the columns, applied to the heights.
            const auto sy =
                static_cast<int>((int64_t{2} * y + 1) * src.height / (int64_t{2} * dst.height));
            const uint8_t* s = src.row(sy);
            uint8_t* d = dst.row(y);
            for (int x = 0; x < dst.width; ++x, d += bpp) std::memcpy(d, s + column[x], bpp);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool resize(const ImageView& src, const ImageView& dst, const ResizeChoice& choice) {
    switch (choice.method) {
        case ResizeMethod::AreaAverage:
            return resize_decimate(src, dst);
        case ResizeMethod::NearestNeighbor:
            return resample_nearest(src, dst);
        case ResizeMethod::Bilinear:
            return resize_bilinear(src, dst);
        case ResizeMethod::Bicubic:
            return resize_bicubic(src, dst);
        case ResizeMethod::Filtered:
            return resize_filtered(src, dst, choice.filter);
    }
    // This is reached only for a method value outside the enum's named cases.
    return false;
}

}  // namespace vel::imaging
