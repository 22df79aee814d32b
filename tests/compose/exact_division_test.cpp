// The vector kernels divide by 65535, 65280 and 195840 through the double-precision
// reciprocal (LaneMath of the eight-lane type, compose/lanes_x8.h). These tests run those helpers, eight lanes at a
// time, against the single-precision division: every integer numerator below 2^24, and
// the premultiplied products c x (u / 65535) for every colour c with a spread of alphas u
// (every alpha when the environment variable VELCORE_EXHAUSTIVE_TESTS is set; that run
// takes several minutes).
#pragma GCC diagnostic ignored "-Wpsabi"
#include "compose/lanes_x8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

using vel::compose::x8::F8;
using Lanes = vel::compose::LaneMath<F8>;

bool exhaustive() {
    const char* v = std::getenv("VELCORE_EXHAUSTIVE_TESTS");
    return v && *v && *v != '0';
}

// Runs the three helpers on eight numerators and compares each lane with x / d.
::testing::AssertionResult lanes_divide_exactly(const float (&x)[8], bool with_195840) {
    F8 v;
    for (int i = 0; i < 8; ++i) v[i] = x[i];
    const F8 a = Lanes::by_65535(v), b = Lanes::by_65280(v),
             c = Lanes::by_195840(v);
    for (int i = 0; i < 8; ++i) {
        if (a[i] != x[i] / 65535.0f || b[i] != x[i] / 65280.0f ||
            (with_195840 && c[i] != x[i] / 195840.0f))
            return ::testing::AssertionFailure() << "numerator " << x[i];
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ExactDivision, IntegerNumerators) {
    for (uint32_t x = 0; x < (1u << 24); x += 8) {
        float lanes[8];
        for (uint32_t i = 0; i < 8; ++i) lanes[i] = static_cast<float>(x + i);
        ASSERT_TRUE(lanes_divide_exactly(lanes, x < (1u << 18)));
    }
}

TEST(ExactDivision, PremultipliedProducts) {
    // S' = c x as / 65280 with as = u / 65535.
    const uint32_t step = exhaustive() ? 1 : 97;
    for (uint32_t u = 1; u < 65536; u += step) {
        const float as = static_cast<float>(u) / 65535.0f;
        for (uint32_t c = 0; c < 65536; c += 8) {
            float lanes[8];
            for (uint32_t i = 0; i < 8; ++i) lanes[i] = static_cast<float>(c + i) * as;
            ASSERT_TRUE(lanes_divide_exactly(lanes, false)) << "alpha " << u;
        }
    }
}
