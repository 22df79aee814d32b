// Division of eight single-precision lanes by the constants 65535, 65280 and 195840
// without the divider: the product with the double-precision reciprocal, rounded to
// single precision, is the correctly rounded quotient for every finite x >= 0. Why: write
// the divisor as 2^s x m with m odd (65535, 255, 765; all below 2^16). A quotient
// q = x / d of a float x is never a single-precision rounding midpoint (a midpoint needs
// 25 significant bits; q is dyadic only when m divides x's 24-bit significand, leaving at
// most 24 - 8 bits), and its distance to every midpoint is at least 2^-25 / m > 2^-41
// relative to q, because q - M has a nonzero integer numerator over m x 2^(24 - e). The
// double product differs from q by at most two double roundings, under 2^-52 relative,
// so it lies on the same side of every midpoint and rounds to the same float.
// The tests check every integer numerator below 2^24 and the premultiplied products
// c x (u / 65535) for every colour c and a spread of alphas u (every alpha when
// VELCORE_EXHAUSTIVE_TESTS is set).
//
// The eight-lane types are the compiler's vector extensions; these helpers are internal
// and inlined, so the note about the ABI of 32-byte vector arguments concerns no interface.
#pragma once
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel::compose {

typedef float F8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));

inline F8 times_inverse(const F8& x, double inverse) {
    return __builtin_convertvector(__builtin_convertvector(x, D8) * inverse, F8);
}
inline F8 by_65535(const F8& x) {
    return times_inverse(x, 1.0 / 65535.0);
}
inline F8 by_65280(const F8& x) {
    return times_inverse(x, 1.0 / 65280.0);
}
inline F8 by_195840(const F8& x) {
    return times_inverse(x, 1.0 / 195840.0);
}

}  // namespace vel::compose
