// Gradient (Perlin) noise and the two noise planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/noise_gen.h"

namespace {

using vel::imaging::GradientNoise;

TEST(NoiseGenTest, GradientNoiseIsZeroOnTheLatticeBoundedAndSmooth) {
    const GradientNoise n(42);
    double lo = 0, hi = 0;
    for (int j = -3; j < 40; ++j)
        for (int i = -3; i < 40; ++i) {
            ASSERT_EQ(n.at(i, j), 0.0) << i << "," << j;
            for (const double f : {0.13, 0.5, 0.77}) {
                const double v = n.at(i + f, j + f * 0.6);
                ASSERT_LE(std::abs(v), 1.0);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                // Continuity: a step of 1e-4 changes the value by a bounded slope.
                ASSERT_LT(std::abs(n.at(i + f + 1e-4, j + f * 0.6) - v), 1e-3);
            }
        }
    EXPECT_LT(lo, -0.3);  // it really varies, both ways
    EXPECT_GT(hi, 0.3);
    // Continuity across a lattice line: values just either side nearly agree.
    EXPECT_NEAR(n.at(5 - 1e-7, 2.3), n.at(5 + 1e-7, 2.3), 1e-5);
    // The seed picks the pattern.
    const GradientNoise m(43);
    int differ = 0;
    for (int i = 0; i < 50; ++i) differ += n.at(i * 0.37, 1.5) != m.at(i * 0.37, 1.5);
    EXPECT_GT(differ, 40);
}

std::vector<uint8_t> perlin(int w, int h, double persistence, uint64_t seed) {
    std::vector<uint8_t> p(size_t(w) * h);
    EXPECT_TRUE(vel::imaging::perlin_noise({p.data(), w, h, 1, w}, persistence, seed));
    return p;
}

TEST(NoiseGenTest, PerlinPlaneIsRepeatableAndPersistenceAddsDetail) {
    const auto a = perlin(64, 48, 0.5, 9);
    EXPECT_EQ(a, perlin(64, 48, 0.5, 9));
    EXPECT_NE(a, perlin(64, 48, 0.5, 10));
    // Persistence 0 keeps only the smooth first octave: neighbouring pixels differ less than
    // with persistence 1.
    auto roughness = [](const std::vector<uint8_t>& p) {
        double s = 0;
        for (size_t i = 1; i < p.size(); ++i) s += std::abs(int(p[i]) - int(p[i - 1]));
        return s;
    };
    EXPECT_LT(roughness(perlin(64, 48, 0.0, 9)), roughness(perlin(64, 48, 1.0, 9)));
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_LT(*lo, 100);
    EXPECT_GT(*hi, 155);
}

TEST(NoiseGenTest, HugoNoiseIsRepeatableAndSpansTheRange) {
    std::vector<uint8_t> a(40 * 30), b(a.size()), c(a.size());
    ASSERT_TRUE(vel::imaging::hugo_noise({a.data(), 40, 30, 1, 40}, 4, 5.0, 0.5, 1));
    ASSERT_TRUE(vel::imaging::hugo_noise({b.data(), 40, 30, 1, 40}, 4, 5.0, 0.5, 1));
    ASSERT_TRUE(vel::imaging::hugo_noise({c.data(), 40, 30, 1, 40}, 4, 5.0, 0.5, 2));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 255);
    uint8_t one = 3;
    EXPECT_TRUE(vel::imaging::hugo_noise({&one, 1, 1, 1, 1}, 100, -5.0, NAN, 1));
    EXPECT_EQ(one, 128);
}

}  // namespace
