// The plain dab kernel: paint colour, normal mode, no erase, no per-pixel jitter and no
// rotation, which is what most strokes are made of. A scalar row function serves every
// case; a vector one (x86-64 with AVX2, chosen at run time) serves rows whose brush
// columns are consecutive. Both give exactly the general loop's integer results.
#pragma once

#include <cstdint>

namespace vel::brush {

// x / 65535 for 0 <= x <= 65535^2, without a division: checked for every such x.
inline uint32_t div65535(uint32_t x) {
    return (x + (x >> 16) + 1) >> 16;
}

// Scaling by 65535 / nA, the last step of the normal mode, with one division per pixel:
// q = trunc(t x (65535 / nA) + 1e-7) equals the integer quotient (t x 65535) / nA for
// 0 <= t <= nA <= 65535. The two roundings (of 65535 / nA and of the product) move the
// product by at most 65535 x 2^-52 < 2e-11, and the addition by less than 1e-11. When
// the true quotient is an integer, the 1e-7 lifts any value just below it back over it;
// otherwise the true quotient lies at least 1 / nA >= 1.5e-5 below the next integer, far
// more than the error plus 1e-7. Checked for every such t and nA.
inline uint32_t scale_by_reciprocal(uint32_t t, double reciprocal) {
    return static_cast<uint32_t>(static_cast<double>(t) * reciprocal + 1e-7);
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

void plain_row_scalar(const PlainConstants& c, const PlainRow& row);
// Consecutive columns only (row.cols == nullptr). Returns false when the processor
// lacks AVX2; the caller then uses the scalar row.
bool plain_row_vector(const PlainConstants& c, const PlainRow& row);

}  // namespace vel::brush
