// The plain dab row with AVX2: eight pixels at a time, each channel in a vector of 32-bit
// lanes. The arithmetic is the scalar row's, lane by lane.
#include "brush/dab_plain.h"
#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <immintrin.h>

namespace vel::brush {
namespace {

#define VEL_AVX2 __attribute__((target("avx2")))

VEL_AVX2 inline __m256i div65535_v(__m256i x) {
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 16)), _mm256_set1_epi32(1));
    return _mm256_srli_epi32(sum, 16);
}

// Coverage V of eight consecutive pixels starting at j.
VEL_AVX2 inline __m256i coverage8(const PlainConstants& c, const PlainRow& row, int32_t j) {
    __m256i v =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.shape + j)));
    if (row.grit) {
        const __m256i g =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.grit + j)));
        v = _mm256_andnot_si256(_mm256_cmpgt_epi32(g, _mm256_set1_epi32(c.density)), v);
    }
    if (c.scale_alpha)
        v = _mm256_srli_epi32(
            _mm256_mullo_epi32(v, _mm256_set1_epi32(static_cast<int32_t>(c.alpha_factor))), 7);
    if (row.tex) {
        const __m256i t =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.tex + j)));
        const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(255), t);
        v = _mm256_blendv_epi8(v, _mm256_srli_epi32(_mm256_mullo_epi32(t, v), 8), below);
    }
    if (row.msk) {
        const __m256i m =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.msk + j)));
        const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(65535), m);
        v = _mm256_blendv_epi8(v, _mm256_srli_epi32(_mm256_mullo_epi32(m, v), 16), below);
    }
    if (c.solid) {
        const __m256i zero = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
        v = _mm256_andnot_si256(zero, _mm256_set1_epi32(65535));
    }
    return v;
}

// Eight pixels (64 bytes) as four channel vectors of 32-bit lanes. The lanes hold the
// pixels in the order 0 1 4 5 2 3 6 7, which the unpacking gives for free and the packing
// undoes; per-pixel inputs are permuted into the same order.
struct Channels {
    __m256i r, g, b, a;
};

// Within each 128-bit lane: R0 G0 B0 A0 R1 G1 B1 A1 <-> R0 R1 G0 G1 B0 B1 A0 A1 (16-bit).
VEL_AVX2 inline __m256i pair_channels() {
    return _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
}
VEL_AVX2 inline __m256i unpair_channels() {
    return _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9,
                            12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
}

VEL_AVX2 inline Channels load8(const uint16_t* px) {
    const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(px)),
                                          pair_channels());
    const __m256i b = _mm256_shuffle_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 16)), pair_channels());
    const __m256i rg = _mm256_unpacklo_epi32(a, b);  // R01 R45 G01 G45 | R23 R67 G23 G67
    const __m256i ba = _mm256_unpackhi_epi32(a, b);
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi16(rg, zero), _mm256_unpackhi_epi16(rg, zero),
            _mm256_unpacklo_epi16(ba, zero), _mm256_unpackhi_epi16(ba, zero)};
}

VEL_AVX2 inline void store8(uint16_t* px, const Channels& c) {
    const __m256i rg = _mm256_packus_epi32(c.r, c.g);
    const __m256i ba = _mm256_packus_epi32(c.b, c.a);
    const __m256i rb = _mm256_unpacklo_epi32(rg, ba);  // R01 B01 R45 B45
    const __m256i ga = _mm256_unpackhi_epi32(rg, ba);  // G01 A01 G45 A45
    const __m256i a = _mm256_unpacklo_epi32(rb, ga);   // R01 G01 B01 A01
    const __m256i b = _mm256_unpackhi_epi32(rb, ga);   // R45 G45 B45 A45
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), _mm256_shuffle_epi8(a, unpair_channels()));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 16),
                        _mm256_shuffle_epi8(b, unpair_channels()));
}

// Unsigned 32-bit lanes to double: flip the sign bit, convert as signed, add 2^31 back.
VEL_AVX2 inline __m256d u32_to_pd(__m128i x) {
    return _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(x, _mm_set1_epi32(INT32_MIN))),
                         _mm256_set1_pd(2147483648.0));
}

// One channel of the premultiplied "over" for eight lanes: (d x (nA - k) + s x k) / nA
// through the reciprocal 1 / nA, as divide_by_reciprocal does for one.
VEL_AVX2 inline __m256i over_channel8(__m256i d, __m256i s, __m256i rest, __m256i k, __m256d rec_lo,
                                      __m256d rec_hi) {
    const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(d, rest), _mm256_mullo_epi32(s, k));
    const __m256d lift = _mm256_set1_pd(1e-7);
    const __m128i lo = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(u32_to_pd(_mm256_castsi256_si128(n)), rec_lo), lift));
    const __m128i hi = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(u32_to_pd(_mm256_extracti128_si256(n, 1)), rec_hi), lift));
    return _mm256_set_m128i(hi, lo);
}

// The alpha a painted pixel ends with: nA, or the alpha level when one is set; with the
// blob lock, pixels whose old or new alpha is below 0x2000 keep their alpha.
VEL_AVX2 inline __m256i written_alpha(const PlainConstants& c, __m256i ad, __m256i na,
                                      __m256i painted) {
    __m256i write = painted;
    if (c.blob) {
        const __m256i floor = _mm256_set1_epi32(0x2000);
        const __m256i low =
            _mm256_or_si256(_mm256_cmpgt_epi32(floor, ad), _mm256_cmpgt_epi32(floor, na));
        write = _mm256_andnot_si256(low, write);
    }
    const __m256i value = c.level ? _mm256_set1_epi32(c.level_value) : na;
    return _mm256_blendv_epi8(ad, value, write);
}

// Blends eight pixels at px with coverage v (natural pixel order).
VEL_AVX2 inline void blend8(const PlainConstants& c, uint16_t* px, __m256i v_natural) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones16 = _mm256_set1_epi32(65535);
    const __m256i v =
        _mm256_permutevar8x32_epi32(v_natural, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const __m256i sr = _mm256_set1_epi32(static_cast<int32_t>(c.s[0]));
    const __m256i sg = _mm256_set1_epi32(static_cast<int32_t>(c.s[1]));
    const __m256i sb = _mm256_set1_epi32(static_cast<int32_t>(c.s[2]));
    const __m256i as = _mm256_set1_epi32(static_cast<int32_t>(c.s[3]));
    const Channels d = load8(px);
    const __m256i ad = d.a;

    const __m256i vas = _mm256_mullo_epi32(v, as);
    const __m256i k = div65535_v(vas);
    const __m256i na_over =
        _mm256_add_epi32(div65535_v(_mm256_mullo_epi32(_mm256_sub_epi32(ones16, ad), k)), ad);
    const __m256i rest = _mm256_sub_epi32(na_over, k);
    // Lanes with nA = 0 (transparent destinations) give infinities that are never used.
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d rec_lo = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_castsi256_si128(na_over)));
    const __m256d rec_hi =
        _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_extracti128_si256(na_over, 1)));
    // A transparent destination takes the source colour and alpha (V x As) >> 16.
    const __m256i empty = _mm256_cmpeq_epi32(ad, zero);
    const __m256i na = _mm256_blendv_epi8(na_over, _mm256_srli_epi32(vas, 16), empty);

    const __m256i painted = _mm256_cmpgt_epi32(v, zero);
    Channels out = d;
    if (c.write_color) {
        const __m256i ro =
            _mm256_blendv_epi8(over_channel8(d.r, sr, rest, k, rec_lo, rec_hi), sr, empty);
        const __m256i go =
            _mm256_blendv_epi8(over_channel8(d.g, sg, rest, k, rec_lo, rec_hi), sg, empty);
        const __m256i bo =
            _mm256_blendv_epi8(over_channel8(d.b, sb, rest, k, rec_lo, rec_hi), sb, empty);
        out.r = _mm256_blendv_epi8(d.r, ro, painted);
        out.g = _mm256_blendv_epi8(d.g, go, painted);
        out.b = _mm256_blendv_epi8(d.b, bo, painted);
    }
    if (c.write_alpha) out.a = written_alpha(c, d.a, na, painted);
    store8(px, out);
}

VEL_AVX2 void plain_lanes_avx2(const PlainConstants& c, const PlainRow& row) {
    int32_t j = 0;
    for (; j + 8 <= row.n; j += 8) {
        const __m256i v = coverage8(c, row, j);
        if (_mm256_testz_si256(v, v)) continue;
        blend8(c, row.px + static_cast<size_t>(j) * 4, v);
    }
    if (j < row.n) {
        plain_row_baseline(c, row_tail(row, j));
    }
}

// ((rest x x) + p) >> 8: the primary colour mixed into a carried channel.
VEL_AVX2 inline __m256i primary_mix(__m256i rest, __m256i x, uint32_t p) {
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(rest, x), _mm256_set1_epi32(static_cast<int32_t>(p))),
        8);
}

// ((((65536 - V) x d) >> 8) + ((V x s) >> 8)) >> 8
VEL_AVX2 inline __m256i cover(__m256i rest, __m256i v, __m256i d, __m256i s) {
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(rest, d), 8),
                                              _mm256_srli_epi32(_mm256_mullo_epi32(v, s), 8)),
                             8);
}

// min(((keep x d + bs x s) >> 8) + 1, 65535)
VEL_AVX2 inline __m256i pick_both(__m256i keep, __m256i bs, __m256i d, __m256i s) {
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(keep, d), _mm256_mullo_epi32(bs, s));
    return _mm256_min_epi32(_mm256_add_epi32(_mm256_srli_epi32(sum, 8), _mm256_set1_epi32(1)),
                            _mm256_set1_epi32(65535));
}

// The carried dab (normal mode) for eight pixels at px whose blend-buffer cells are at
// cells: the straight coverage blend of the scalar row, and the pick-up with remix.
VEL_AVX2 inline void carried8(const CarriedConstants& c, uint16_t* px, uint16_t* cells,
                              __m256i v_natural) {
    const PlainConstants& pc = c.plain;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones16 = _mm256_set1_epi32(65535);
    __m256i v = _mm256_permutevar8x32_epi32(v_natural, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const __m256i painted = _mm256_cmpgt_epi32(v, zero);
    const Channels d = load8(px);
    Channels s = load8(cells);
    if (c.image_brush) {
        const __m256i low = _mm256_and_si256(_mm256_cmpgt_epi32(ones16, s.a), painted);
        const __m256i scaled = _mm256_max_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(v, s.a), 16),
                                                _mm256_set1_epi32(1));
        v = _mm256_blendv_epi8(v, scaled, low);
        s.a = _mm256_blendv_epi8(s.a, ones16, low);
    }
    if (c.primary != 0) {
        const __m256i rest = _mm256_set1_epi32(static_cast<int32_t>(256 - c.primary));
        s.r = primary_mix(rest, s.r, c.primary_p[0]);
        s.g = primary_mix(rest, s.g, c.primary_p[1]);
        s.b = primary_mix(rest, s.b, c.primary_p[2]);
        s.a = primary_mix(rest, s.a, c.primary_p[3]);
    }
    const __m256i empty = _mm256_cmpeq_epi32(d.a, zero);
    const __m256i clear_source = _mm256_cmpeq_epi32(s.a, zero);
    const __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(65536), v);
    const __m256i na = _mm256_blendv_epi8(cover(rest, v, d.a, s.a),
                                          _mm256_srli_epi32(_mm256_mullo_epi32(v, s.a), 16), empty);
    if (c.remix) {
        // The destination as the blend saw it: black where it was transparent.
        const __m256i dr = _mm256_andnot_si256(empty, d.r);
        const __m256i dg = _mm256_andnot_si256(empty, d.g);
        const __m256i db = _mm256_andnot_si256(empty, d.b);
        const __m256i bs = _mm256_set1_epi32(static_cast<int32_t>(c.blend_strength));
        const __m256i keep = _mm256_set1_epi32(static_cast<int32_t>(256 - c.blend_strength));
        Channels cell;
        // Picked colour: both mixed, the source over a transparent destination, the
        // destination under a transparent source.
        cell.r = _mm256_blendv_epi8(_mm256_blendv_epi8(pick_both(keep, bs, dr, s.r), s.r, empty),
                                    dr, clear_source);
        cell.g = _mm256_blendv_epi8(_mm256_blendv_epi8(pick_both(keep, bs, dg, s.g), s.g, empty),
                                    dg, clear_source);
        cell.b = _mm256_blendv_epi8(_mm256_blendv_epi8(pick_both(keep, bs, db, s.b), s.b, empty),
                                    db, clear_source);
        const __m256i alpha_both = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(keep, d.a), _mm256_mullo_epi32(bs, s.a)), 8);
        const __m256i alpha_source = _mm256_srli_epi32(_mm256_mullo_epi32(bs, s.a), 8);
        const __m256i alpha_dest = _mm256_srli_epi32(_mm256_mullo_epi32(keep, d.a), 8);
        cell.a = _mm256_blendv_epi8(_mm256_blendv_epi8(alpha_both, alpha_source, empty), alpha_dest,
                                    clear_source);
        const Channels old = load8(cells);
        cell.r = _mm256_blendv_epi8(old.r, cell.r, painted);
        cell.g = _mm256_blendv_epi8(old.g, cell.g, painted);
        cell.b = _mm256_blendv_epi8(old.b, cell.b, painted);
        cell.a = _mm256_blendv_epi8(old.a, cell.a, painted);
        store8(cells, cell);
    }
    Channels out = d;
    if (pc.write_color) {
        // The blend; a transparent source keeps the destination, a transparent destination
        // takes the source.
        const __m256i ro = _mm256_blendv_epi8(
            _mm256_blendv_epi8(cover(rest, v, d.r, s.r), d.r, clear_source), s.r, empty);
        const __m256i go = _mm256_blendv_epi8(
            _mm256_blendv_epi8(cover(rest, v, d.g, s.g), d.g, clear_source), s.g, empty);
        const __m256i bo = _mm256_blendv_epi8(
            _mm256_blendv_epi8(cover(rest, v, d.b, s.b), d.b, clear_source), s.b, empty);
        out.r = _mm256_blendv_epi8(d.r, ro, painted);
        out.g = _mm256_blendv_epi8(d.g, go, painted);
        out.b = _mm256_blendv_epi8(d.b, bo, painted);
    }
    if (pc.write_alpha) out.a = written_alpha(pc, d.a, na, painted);
    store8(px, out);
}

VEL_AVX2 void carried_lanes_avx2(const CarriedConstants& c, const PlainRow& row, uint16_t* cells) {
    int32_t j = 0;
    for (; j + 8 <= row.n; j += 8) {
        const __m256i v = coverage8(c.plain, row, j);
        if (_mm256_testz_si256(v, v)) continue;
        carried8(c, row.px + static_cast<size_t>(j) * 4, cells + static_cast<size_t>(j) * 4, v);
    }
    if (j < row.n) {
        carried_row_baseline(c, row_tail(row, j), cells + static_cast<size_t>(j) * 4);
    }
}

}  // namespace

bool plain_row_avx2(const PlainConstants& c, const PlainRow& row) {
    if (row.cols || row.n < 8) return false;
    plain_lanes_avx2(c, row);
    return true;
}

bool carried_row_avx2(const CarriedConstants& c, const PlainRow& row, uint16_t* cells) {
    if (row.cols || row.n < 8) return false;
    carried_lanes_avx2(c, row, cells);
    return true;
}

}  // namespace vel::brush

#else

// Built without the x86 kernels: the baseline rows serve every level.
namespace vel::brush {
bool plain_row_avx2(const PlainConstants&, const PlainRow&) {
    return false;
}
bool carried_row_avx2(const CarriedConstants&, const PlainRow&, uint16_t*) {
    return false;
}
}  // namespace vel::brush

#endif
