// The merge kernels in eight-pixel lanes: a batch of collected pixels composited into
// integers, and whole merge rows of the colour modes without a layer mask.
// (Eight-lane vectors pass through internal, inlined helpers only: see lanes_x8.h.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include <utility>

#include "compose/blend.h"
#include "compose/blend_kernels.h"
#include "compose/lanes_x8.h"

namespace vel::compose::kernels {
namespace {

using namespace x8;

// Pads the batch to a multiple of eight with transparent sources over opaque black.
void pad(FloatBatch& b) {
    for (int i = b.count; i % 8 != 0; ++i) {
        b.sr[i] = b.sg[i] = b.sb[i] = b.su[i] = b.ssum[i] = 0.0f;
        b.dr[i] = b.dg[i] = b.db[i] = 0.0f;
        b.da[i] = 1.0f;
    }
}

inline void composite_batch_lanes(int32_t mode, FloatBatch& b) {
    pad(b);
    for (int i = 0; i < b.count; i += 8) {
        const F8 as = Math::by_65535(load8(b.su + i));
        const F8 ab = Math::by_65535(load8(b.da + i));
        const Rgb8 D = premultiply(Rgb8{load8(b.dr + i), load8(b.dg + i), load8(b.db + i)}, ab);
        const F8 L = Math::by_195840(load8(b.ssum + i));
        const Composited<F8> out = composite_stored(
            mode, Rgb8{load8(b.sr + i), load8(b.sg + i), load8(b.sb + i)}, as, D, ab, L);
        const Rgb<I8> c = colour_channels(out.colour);
        store8(b.out_r + i, c.r);
        store8(b.out_g + i, c.g);
        store8(b.out_b + i, c.b);
        store8(b.out_a + i, alpha_channel(out.alpha));
    }
}

// A merge row for one lane mode, eight pixels at a time, every stage in vector lanes: the
// skip and the empty-destination copy become lane selections around the single-precision
// composite.
template <bool kAvx2, int32_t kMode>
inline void merge_colour_row_in_mode(const uint16_t* src, uint16_t* dst, int width,
                                     uint32_t opacity, bool alpha_lock) {
    constexpr int32_t mode = kMode;
    constexpr bool clears = blend_mode(mode).clears_empty;
    const I8 zero = {};
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        // Stream ahead: the rows are far larger than the caches.
        __builtin_prefetch(src + 4 * i + 256);
        __builtin_prefetch(dst + 4 * i + 256, 1);
        const Pixels8 s = load_pixels_in<kAvx2>(src + 4 * i);
        const I8 keep = s.a == 0;
        if (!any_lane(~keep)) continue;
        const Pixels8 d = load_pixels_in<kAvx2>(dst + 4 * i);
        const I8 u = (I8)(((U8)s.a * opacity) >> 8);
        const I8 empty = d.a == 0;
        Pixels8 out;
        if (clears)
            out = {zero, zero, zero, d.a};  // an empty destination stays (0, 0, 0, 0)
        else
            out = {s.r, s.g, s.b, alpha_lock ? d.a : u};
        if (any_lane(~(keep | empty))) {
            const F8 as = Math::by_65535(to_lanes(u));
            const F8 ab = Math::by_65535(to_lanes(d.a));
            const Rgb8 D = premultiply(to_lanes(d.r, d.g, d.b), ab);
            const F8 L = Math::by_195840(to_lanes(s.r + s.g + s.b));
            const Composited<F8> result =
                composite_stored(mode, to_lanes(s.r, s.g, s.b), as, D, ab, L);
            const Rgb<I8> c = colour_channels(result.colour);
            const I8 al = alpha_lock ? d.a : alpha_channel(result.alpha);
            out = {pick(empty, out.r, c.r), pick(empty, out.g, c.g), pick(empty, out.b, c.b),
                   pick(empty, out.a, al)};
        }
        out = {pick(keep, d.r, out.r), pick(keep, d.g, out.g), pick(keep, d.b, out.b),
               pick(keep, d.a, out.a)};
        store_pixels_in<kAvx2>(dst + 4 * i, out);
    }
    for (; i < width; ++i) {
        PreparedSource p;
        if (prepare_source(src + 4 * i, opacity, mode, nullptr, p))
            blend_prepared(p, dst + 4 * i, alpha_lock);
    }
}

// One loop per mode, so that each loop holds only its own formula; only the modes the
// table gives to the lane kernels are instantiated.
template <bool kAvx2, int32_t... kModes>
inline void merge_colour_row_dispatch(const uint16_t* src, uint16_t* dst, int width,
                                      uint32_t opacity, int32_t mode, bool alpha_lock,
                                      std::integer_sequence<int32_t, kModes...>) {
    (
        [&] {
            if constexpr (blend_mode(kModes).span == SpanKernel::Lanes)
                if (mode == kModes)
                    merge_colour_row_in_mode<kAvx2, kModes>(src, dst, width, opacity, alpha_lock);
        }(),
        ...);
}

template <bool kAvx2>
inline void merge_colour_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                             int32_t mode, bool alpha_lock) {
    merge_colour_row_dispatch<kAvx2>(src, dst, width, opacity, mode, alpha_lock,
                                     std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}

}  // namespace

// Each kernel is flattened: the formulas and lane helpers are inlined into it, so they
// are compiled for the kernel's own instruction set.
__attribute__((flatten)) void composite_batch_baseline(int32_t mode, FloatBatch& batch) {
    composite_batch_lanes(mode, batch);
}
__attribute__((flatten)) void merge_colour_row_baseline(const uint16_t* src, uint16_t* dst,
                                                        int width, uint32_t opacity, int32_t mode,
                                                        bool alpha_lock) {
    merge_colour_row<false>(src, dst, width, opacity, mode, alpha_lock);
}

#if VEL_X86_KERNELS
__attribute__((target("avx2"), flatten)) void composite_batch_avx2(int32_t mode,
                                                                   FloatBatch& batch) {
    composite_batch_lanes(mode, batch);
}
__attribute__((target("avx2"), flatten)) void merge_colour_row_avx2(const uint16_t* src,
                                                                    uint16_t* dst, int width,
                                                                    uint32_t opacity, int32_t mode,
                                                                    bool alpha_lock) {
    merge_colour_row<true>(src, dst, width, opacity, mode, alpha_lock);
}
#endif

}  // namespace vel::compose::kernels
