// The vector kernels divide by 65535, 65280 and 195840 through the double-precision
// reciprocal. This checks that it gives the correctly rounded single-precision quotient
// over the numerators that occur: every integer up to 2^24 and the products c x alpha.
#include <gtest/gtest.h>

#include <cstdint>

namespace {

float by_inverse(float x, double divisor) {
    return static_cast<float>(static_cast<double>(x) * (1.0 / divisor));
}

}  // namespace

TEST(ExactDivision, IntegerNumerators) {
    for (uint32_t x = 0; x < (1u << 24); ++x) {
        const float f = static_cast<float>(x);
        ASSERT_EQ(by_inverse(f, 65535.0), f / 65535.0f) << x;
        ASSERT_EQ(by_inverse(f, 65280.0), f / 65280.0f) << x;
        if (x < (1u << 18)) {
            ASSERT_EQ(by_inverse(f, 195840.0), f / 195840.0f) << x;
        }
    }
}

TEST(ExactDivision, PremultipliedProducts) {
    // S' = c x as / 65280 with as = u / 65535: every colour with a spread of alphas.
    for (uint32_t u = 1; u < 65536; u += 97) {
        const float as = static_cast<float>(u) / 65535.0f;
        for (uint32_t c = 0; c < 65536; ++c) {
            const float p = static_cast<float>(c) * as;
            ASSERT_EQ(by_inverse(p, 65280.0), p / 65280.0f) << c << " " << u;
        }
    }
}
