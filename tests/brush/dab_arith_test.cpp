#include <gtest/gtest.h>

#include <cstdint>

#include "brush/dab_plain.h"

using vel::brush::div65535;
using vel::brush::divide_by_reciprocal;

// The shortcuts of the plain dab kernel against the plain integer divisions, over the
// operand ranges the kernel produces: a dense stride plus every boundary case.
TEST(DabArithmetic, DivisionBy65535WithoutDivide) {
    const uint32_t top = 65535u * 65535u;
    for (uint32_t x = 0; x < top - 7919u; x += 7919u) ASSERT_EQ(div65535(x), x / 65535u) << x;
    for (uint32_t q = 0; q <= 65535u; ++q) {
        const uint32_t x = q * 65535u;
        ASSERT_EQ(div65535(x), q);
        if (x > 0) {
            ASSERT_EQ(div65535(x - 1), q - 1);
        }
        if (x < top) {
            ASSERT_EQ(div65535(x + 1), (x + 1) / 65535u);
        }
    }
}

// The normal mode's division n / nA through the reciprocal, for numerators up to
// 65535 x nA: the exact multiples of nA and their neighbours are where a rounding error
// would show, checked for every nA.
TEST(DabArithmetic, DivisionByTheAlphaReciprocal) {
    for (uint32_t na = 1; na <= 65535u; ++na) {
        const double reciprocal = 1.0 / static_cast<double>(na);
        for (uint32_t q = 0; q <= 65535u; q = q < 65535u - 257u ? q + 257u : q + 1u) {
            const uint32_t n = q * na;
            ASSERT_EQ(divide_by_reciprocal(n, reciprocal), q) << n << "/" << na;
            if (n > 0) {
                ASSERT_EQ(divide_by_reciprocal(n - 1, reciprocal), (n - 1) / na) << n << "/" << na;
            }
            if (q < 65535u) {
                ASSERT_EQ(divide_by_reciprocal(n + 1, reciprocal), (n + 1) / na) << n << "/" << na;
            }
        }
    }
}
