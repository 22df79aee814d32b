// The plain dab kernel: paint colour, normal mode, no erase, no per-pixel jitter and no
// rotation, which is what most strokes are made of. A scalar row function serves every
// case; a vector one (x86-64 with AVX2, chosen at run time) serves rows whose brush
// columns are consecutive. Both give exactly the general loop's integer results.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::brush {

// x / 65535 for 0 <= x <= 65535^2, without a division. The tests check every multiple
// of 65535 and its neighbours and a dense stride between them (every x when the
// environment variable VELCORE_EXHAUSTIVE_TESTS is set).
inline uint32_t div65535(uint32_t x) {
    return (x + (x >> 16) + 1) >> 16;
}

// The normal mode's colour, n / nA for n = d x (nA - k) + s x k <= 65535 x nA, with one
// division per pixel: q = trunc(n x (1 / nA) + 1e-7) equals the integer quotient n / nA
// for 1 <= nA <= 65535. n < 2^32 is exact in double; the two roundings (of 1 / nA and of
// the product) move the product by at most 65536 x 2^-52 < 2e-11, and the addition by
// less than 1e-11. When the true quotient is an integer, the 1e-7 lifts any value just
// below it back over it; otherwise the true quotient lies at least 1 / nA >= 1.5e-5 below
// the next integer, far more than the error plus 1e-7. The tests check every nA with the
// multiples q x nA and their neighbours for q on a stride of 257 and the top 257 values
// (every q when VELCORE_EXHAUSTIVE_TESTS is set).
inline uint32_t divide_by_reciprocal(uint32_t n, double reciprocal) {
    return static_cast<uint32_t>(static_cast<double>(n) * reciprocal + 1e-7);
}

// One channel of the normal mode over a destination with alpha: the destination keeps
// the weight nA - k, the source k.
inline uint32_t over_channel(uint32_t d, uint32_t s, uint32_t k, uint32_t na, double reciprocal) {
    const uint32_t n = d * (na - k) + s * k;
    return na == 65535u ? div65535(n) : divide_by_reciprocal(n, reciprocal);
}

// Settings of one plain dab.
struct PlainConstants {
    uint32_t s[4];  // source colour and alpha
    bool scale_alpha;
    uint32_t alpha_factor;
    int32_t density;
    bool solid, write_color, write_alpha, blob, level;
    uint16_t level_value;
};

// One row: n target pixels and, per pixel j, the brush column cols[j] (nullptr:
// consecutive columns from 0) of shape and grit, and the page's texture and mask.
struct PlainRow {
    uint16_t* px;
    const uint16_t* shape;
    const uint8_t* grit;  // nullptr: no grit
    const uint8_t* tex;   // nullptr: no texture
    const uint16_t* msk;  // nullptr: mask off
    const int32_t* cols;
    int32_t n;
};

// The part of a consecutive-column row from pixel j on: what a vector row hands to the
// baseline kernel when fewer than one vector step of pixels are left.
inline PlainRow row_tail(const PlainRow& row, int32_t j) {
    PlainRow tail = row;
    tail.px += static_cast<size_t>(j) * 4;
    tail.shape += j;
    if (tail.grit) tail.grit += j;
    if (tail.tex) tail.tex += j;
    if (tail.msk) tail.msk += j;
    tail.n = row.n - j;
    return tail;
}

void plain_row_baseline(const PlainConstants& c, const PlainRow& row);

// Coverage of pixel j at brush column bc: grit, shape, opacity, texture, mask; 0 = skip.
inline uint32_t plain_coverage(const PlainConstants& c, const PlainRow& row, int32_t j,
                               int32_t bc) {
    if (row.grit && row.grit[bc] > c.density) return 0;
    uint32_t v = row.shape[bc];
    if (c.scale_alpha) v = (v * c.alpha_factor) >> 7;
    if (row.tex && row.tex[j] < 255) v = (row.tex[j] * v) >> 8;
    if (row.msk && row.msk[j] < 65535) v = (row.msk[j] * v) >> 16;
    if (v != 0 && c.solid) v = 65535;
    return v;
}

// The carried dab (smudging and wet mixing) in normal mode: the source is the blend
// buffer's pixel at the brush position, optionally mixed with the primary colour
// (strength 0..256) and scaled by its alpha in image brush mode; with remix the buffer
// picks up the canvas (blend strength 1..256).
struct CarriedConstants {
    PlainConstants plain;
    uint32_t primary;       // 0..256
    uint32_t primary_p[4];  // primary x start colour
    bool image_brush;
    bool remix;
    uint32_t blend_strength;  // 1..256
};

// One row; `cells` is the blend-buffer row of the brush row (pixels of 4 channels).
void carried_row_baseline(const CarriedConstants& c, const PlainRow& row, uint16_t* cells);
// The AVX2 rows, for the AVX2 kernel level only (platform/cpu.h). Consecutive columns
// only (row.cols == nullptr); they return false, leaving the row to the baseline one, for
// other rows, for rows shorter than one vector step and in builds without the x86 kernels.
bool carried_row_avx2(const CarriedConstants& c, const PlainRow& row, uint16_t* cells);
bool plain_row_avx2(const PlainConstants& c, const PlainRow& row);

}  // namespace vel::brush
