#include <gtest/gtest.h>

#include <cstdint>

#include "brush/dab_plain.h"

using vel::brush::div65535;
using vel::brush::scale_by_reciprocal;

// The shortcuts of the plain dab kernel against the plain integer divisions, over the
// operand ranges the kernel produces (the full ranges were checked exhaustively once;
// here a dense stride plus every boundary case).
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

TEST(DabArithmetic, ScalingByTheAlphaReciprocal) {
    for (uint32_t na = 1; na <= 65535u; ++na) {
        const double reciprocal = 65535.0 / static_cast<double>(na);
        // Every t whose quotient is an integer (t a multiple of na / gcd(na, 65535)),
        // the top of the range, and a stride through the rest.
        uint32_t a = na, b = 65535u;
        while (b != 0) {
            const uint32_t r = a % b;
            a = b;
            b = r;
        }
        const uint32_t step = na / a;
        for (uint32_t t = 0; t <= na; t += step)
            ASSERT_EQ(scale_by_reciprocal(t, reciprocal), t * 65535u / na) << t << "/" << na;
        for (uint32_t t = 1; t <= na; t += 97u)
            ASSERT_EQ(scale_by_reciprocal(t, reciprocal), t * 65535u / na) << t << "/" << na;
        ASSERT_EQ(scale_by_reciprocal(na - 1, reciprocal), (na - 1) * 65535u / na);
    }
}
