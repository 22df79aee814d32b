#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "brush/dab_plain.h"

using vel::brush::div65535;
using vel::brush::divide_by_reciprocal;

namespace {

// Set VELCORE_EXHAUSTIVE_TESTS to run every operand instead of the sample (minutes).
bool exhaustive() {
    const char* v = std::getenv("VELCORE_EXHAUSTIVE_TESTS");
    return v && *v && *v != '0';
}

}  // namespace

// The shortcuts of the plain dab kernel against the plain integer divisions, over the
// operand ranges the kernel produces: a dense stride plus every boundary case (every
// operand when VELCORE_EXHAUSTIVE_TESTS is set).
TEST(DabArithmetic, DivisionBy65535WithoutDivide) {
    const uint32_t top = 65535u * 65535u;
    const uint32_t stride = exhaustive() ? 1u : 7919u;
    for (uint32_t x = 0; x < top - stride; x += stride) ASSERT_EQ(div65535(x), x / 65535u) << x;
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
// would show. Every nA, with q on a stride of 257 and the top 257 values (every q when
// VELCORE_EXHAUSTIVE_TESTS is set).
TEST(DabArithmetic, DivisionByTheAlphaReciprocal) {
    const uint32_t stride = exhaustive() ? 1u : 257u;
    for (uint32_t na = 1; na <= 65535u; ++na) {
        const double reciprocal = 1.0 / static_cast<double>(na);
        for (uint32_t q = 0; q <= 65535u; q = q < 65535u - 257u ? q + stride : q + 1u) {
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
