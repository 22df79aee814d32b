// Weight tables of the separable resampler: which source pixels feed each output pixel and
// with what fixed-point weights.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "imaging/resample_internal.h"

namespace vel::imaging::detail {
namespace {

// The most precision any weight gets. With 8-bit inputs and kernels whose absolute weights
// sum to at most 2, 22 bits keep every sum inside 31 bits; narrower weights are chosen
// when the largest weight would not fit 16 bits or the sums would overflow.
constexpr int kMaxWeightBits = 22;

// The weights of one output before quantisation: the first source index and the values.
struct RawSpan {
    int first = 0;
    int count = 0;
};

// Fills `values` (room for `cap`) with the normalised weights of output `o` and returns the
// span. Pixel j's centre lies at j + 0.5; output o's centre at (o + 0.5) x in / out.
RawSpan raw_weights(int o, int in_size, int out_size, WeightKind kind, const KernelSpec& kernel,
                    int cap, double* values) {
    const double scale = double(in_size) / double(out_size);
    RawSpan span;
    if (kind == WeightKind::Area) {
        // Output o covers [o scale, (o + 1) scale) of the source; each source pixel weighs
        // by the length of its overlap with that interval.
        const double lo = o * scale, hi = (o + 1) * scale;
        int first = std::clamp(static_cast<int>(std::floor(lo)), 0, in_size - 1);
        int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, in_size - 1);
        last = std::min(last, first + cap - 1);
        span.first = first;
        for (int j = first; j <= last; ++j) {
            const double overlap = std::min(hi, j + 1.0) - std::max(lo, double(j));
            values[span.count++] = std::max(overlap, 0.0);
        }
    } else {
        const double stretch = (kind == WeightKind::Scaled && scale > 1.0) ? scale : 1.0;
        const double support = kernel.support * stretch;
        const double centre = (o + 0.5) * scale;
        int first = static_cast<int>(std::floor(centre - support + 0.5));
        int end = static_cast<int>(std::floor(centre + support + 0.5));
        first = std::clamp(first, 0, in_size - 1);
        end = std::clamp(end, first + 1, in_size);
        end = std::min(end, first + cap);
        span.first = first;
        // The distance from pixel j's centre to the output centre, in source pixels, is
        // ((2j + 1) out - (2o + 1) in) / (2 out). The numerator is formed exactly in integers,
        // so a mirrored output sees exactly the negated distances and mirrored weights.
        const double denominator = 2.0 * out_size * stretch;
        for (int j = first; j < end; ++j) {
            const int64_t numerator =
                (int64_t{2} * j + 1) * out_size - (int64_t{2} * o + 1) * in_size;
            values[span.count++] = kernel.fn(double(numerator) / denominator);
        }
    }
    double sum = 0.0;
    for (int k = 0; k < span.count; ++k) sum += values[k];
    if (std::fabs(sum) < 1e-9) {
        // Nothing of the kernel landed on a pixel centre: take the nearest pixel.
        const int nearest = std::clamp(static_cast<int>(std::floor((o + 0.5) * scale)), span.first,
                                       span.first + span.count - 1);
        for (int k = 0; k < span.count; ++k) values[k] = (span.first + k == nearest) ? 1.0 : 0.0;
        sum = 1.0;
    }
    for (int k = 0; k < span.count; ++k) values[k] /= sum;
    // Drop zero weights at the end so that the padded tap count stays small. Leading zeros
    // stay: the first index must never decrease from one output to the next, because the
    // vertical pass keeps only a window of rows that moves down.
    while (span.count > 1 && values[span.count - 1] == 0.0) --span.count;
    return span;
}

}  // namespace

bool build_weights(int in_size, int out_size, WeightKind kind, const KernelSpec& kernel,
                   int max_input, int min_bits, AxisWeights& out) {
    if (in_size <= 0 || out_size <= 0 || max_input <= 0) return false;
    if (kind != WeightKind::Area && (!kernel.fn || !(kernel.support > 0.0))) return false;
    try {
        const double scale = double(in_size) / double(out_size);
        const double stretch = scale > 1.0 ? scale : 1.0;
        const double reach = kind == WeightKind::Area     ? stretch
                             : kind == WeightKind::Scaled ? 2.0 * kernel.support * stretch
                                                          : 2.0 * kernel.support;
        const int cap = static_cast<int>(std::min<double>(in_size, std::ceil(reach) + 2.0));

        std::vector<double> raw(size_t(out_size) * size_t(cap));
        std::vector<RawSpan> spans(static_cast<size_t>(out_size));
        int taps = 1;
        double max_weight = 0.0, max_abs_sum = 0.0;
        for (int o = 0; o < out_size; ++o) {
            double* v = raw.data() + size_t(o) * cap;
            spans[o] = raw_weights(o, in_size, out_size, kind, kernel, cap, v);
            taps = std::max(taps, spans[o].count);
            double abs_sum = 0.0;
            for (int k = 0; k < spans[o].count; ++k) {
                max_weight = std::max(max_weight, std::fabs(v[k]));
                abs_sum += std::fabs(v[k]);
            }
            max_abs_sum = std::max(max_abs_sum, abs_sum);
        }

        // The widest precision such that every rounded weight (plus the correction that
        // makes the sum exact, at most taps / 2 units) fits 16 bits and no sum of products
        // (plus rounding) can leave 31 bits.
        auto fits = [&](int b) {
            const double one = std::ldexp(1.0, b);
            const bool weight_fits = max_weight * one + taps < 32767.0;
            const bool sum_fits =
                (max_abs_sum * one + taps) * double(max_input) + one < 2147483647.0;
            return weight_fits && sum_fits;
        };
        int bits = kMaxWeightBits;
        while (bits > min_bits && !fits(bits)) --bits;
        // Even the least precision the caller accepts can overflow (huge inputs): refuse.
        if (bits < 1 || !fits(bits)) return false;
        const int32_t one = int32_t{1} << bits;

        out.in_size = in_size;
        out.out_size = out_size;
        out.taps = taps;
        out.bits = bits;
        out.start.assign(size_t(out_size), 0);
        out.weights.assign(size_t(out_size) * size_t(taps), 0);
        for (int o = 0; o < out_size; ++o) {
            const double* v = raw.data() + size_t(o) * cap;
            const RawSpan& s = spans[o];
            // Every output reads exactly `taps` pixels: shift the window left where it
            // would run past the end and pad with zero weights.
            const int start = std::min(s.first, in_size - taps);
            const int offset = s.first - start;
            int16_t* w = out.weights.data() + size_t(o) * taps;
            // Each weight is rounded as the difference of the rounded running sums, so the
            // rounding errors do not pile up: every partial sum is within half a unit of
            // the exact one, which keeps wide kernels (large reductions) accurate, and the
            // weights sum to the rounded total, exactly one.
            double running = 0.0;
            int64_t previous = 0;
            int32_t sum = 0;
            int largest = offset;
            for (int k = 0; k < s.count; ++k) {
                running += v[k];
                const int64_t rounded = std::llround(running * one);
                const auto q = static_cast<int32_t>(rounded - previous);
                previous = rounded;
                w[offset + k] = static_cast<int16_t>(q);
                sum += q;
                if (std::fabs(v[k]) > std::fabs(v[largest - offset])) largest = offset + k;
            }
            // Should floating-point noise leave the total a unit off, the largest weight
            // takes the difference: a constant input must give that constant back.
            w[largest] = static_cast<int16_t>(w[largest] + (one - sum));
            out.start[o] = start;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging::detail
