// The four additive noise kinds: spread, shape, channels and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/channels.h"
#include "imaging/noise.h"
#include "operand_helpers.h"

namespace {
using namespace vel::imaging;
using imaging_test::TestImage;

using NoiseOp = bool (*)(const ImageView&, double, int, uint32_t, int);

// Pairs a noise function with a name for failure messages and a flag that picks which skew check
// applies to it.
struct Kind {
    const char* name;
    NoiseOp add;
    bool skewed;  // one-sided distribution shifted by its mean: positive skew
};

// Each test below loops over every entry, so a kind added here is checked by all of them.
const Kind kKinds[] = {
    {"gaussian", add_gaussian_noise, false},
    {"uniform", add_uniform_noise, false},
    {"negative exponential", add_negative_exponential_noise, true},
    {"rayleigh", add_rayleigh_noise, true},
};

// Grey 128 leaves room both ways, so moderate noise rarely hits the clamps. Alpha defaults to 200
// so that a stray write to it shows.
TestImage mid_grey(int w, int h, int alpha = 200) {
    TestImage img(w, h, 4);
    img.fill_constant({128, 128, 128, uint8_t(alpha)});
    return img;
}

TEST(Noise, HasMeanZeroAndTheGivenVariance) {
    for (const Kind& k : kKinds) {
        TestImage img = mid_grey(200, 150);
        // Variance 100: deviation 10, far from the clamps at 0 and 255.
        ASSERT_TRUE(k.add(img.view(), 100.0, kChannelsColour, 42, 0));
        // Two passes: the first finds the mean, and the second takes central moments around it.
        double sum = 0, sum2 = 0, sum3 = 0, largest = 0;
        double n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Offsets are taken only over the three colour channels; alpha is checked
                    // separately below.
                    const double d = img.at(x, y, c) - 128.0;
                    sum += d;
                    n += 1;
                    largest = std::max(largest, std::fabs(d));
                }
        const double mean = sum / n;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double d = img.at(x, y, c) - 128.0 - mean;
                    sum2 += d * d;
                    sum3 += d * d * d;
                }
        // Skew is the third central moment over the variance to the power 1.5. It is near 0 for a
        // symmetric spread and positive for a long right tail.
        const double var = sum2 / n, skew = sum3 / n / std::pow(var, 1.5);
        EXPECT_NEAR(mean, 0.0, 0.3) << k.name;
        // 90000 samples (200 x 150 x 3) keep the sample variance well inside the tolerance of 6.
        EXPECT_NEAR(var, 100.0, 6.0) << k.name;
        if (k.skewed) {
            EXPECT_GT(skew, 0.4) << k.name;
        } else {
            EXPECT_NEAR(skew, 0.0, 0.1) << k.name;
        }
        // A uniform spread on [-a, a] has variance a²/3, so variance 100 gives a = sqrt(300),
        // about 17.3. The extra 0.5 allows for rounding to whole levels.
        if (k.add == add_uniform_noise) {
            EXPECT_LE(largest, std::sqrt(300.0) + 0.5);
        }
        if (k.add == add_gaussian_noise) {
            // With deviation 10 and 90000 samples, some values should fall past 30.
            EXPECT_GT(largest, 30.0);  // beyond 3 deviations
        }
        // The colour selection must leave alpha at 200.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) ASSERT_EQ(img.at(x, y, 3), 200) << k.name;
        EXPECT_TRUE(img.margins_intact());
    }
}

TEST(Noise, SameSeedSamePicture) {
    for (const Kind& k : kKinds) {
        TestImage a(9, 7, 3), b(9, 7, 3), c(9, 7, 3);
        a.fill_random(1);
        b.fill_random(1);
        c.fill_random(1);
        const std::vector<uint8_t> before = a.pixels();
        // Seed 1235 differs from 1234 by only one, yet it must give a different picture.
        ASSERT_TRUE(k.add(a.view(), 400, 7, 1234, 0));
        ASSERT_TRUE(k.add(b.view(), 400, 7, 1234, 0));
        ASSERT_TRUE(k.add(c.view(), 400, 7, 1235, 0));
        EXPECT_EQ(a.pixels(), b.pixels()) << k.name;
        EXPECT_NE(a.pixels(), c.pixels()) << k.name;
        EXPECT_NE(a.pixels(), before) << k.name;
    }
}

TEST(Noise, ChannelsMonochromeAndNothingToAdd) {
    for (const Kind& k : kKinds) {
        // Only red selected.
        TestImage img = mid_grey(20, 20);
        // Variance 900 gives deviation 30, so most of the 400 red values should move off 128.
        ASSERT_TRUE(k.add(img.view(), 900, 1 /* red */, 7, 0));
        int red_moved = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                red_moved += img.at(x, y, 0) != 128;
                ASSERT_EQ(img.at(x, y, 1), 128);
                ASSERT_EQ(img.at(x, y, 2), 128);
            }
        EXPECT_GT(red_moved, 300) << k.name;
        // Grey grain: one value for all three channels.
        TestImage mono = mid_grey(20, 20);
        // A last argument of 1 must give all three colour channels the same value at each pixel.
        ASSERT_TRUE(k.add(mono.view(), 900, kChannelsColour, 7, 1));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(mono.at(x, y, 0), mono.at(x, y, 1));
                ASSERT_EQ(mono.at(x, y, 0), mono.at(x, y, 2));
            }
        // Alpha selected too.
        TestImage with_alpha = mid_grey(20, 20, 128);
        ASSERT_TRUE(k.add(with_alpha.view(), 900, kChannelsAll, 7, 0));
        int alpha_moved = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) alpha_moved += with_alpha.at(x, y, 3) != 128;
        EXPECT_GT(alpha_moved, 300) << k.name;
        // Strength 0, negative or NaN, or no channel: unchanged. Huge strength: in range.
        TestImage still = mid_grey(5, 5);
        const std::vector<uint8_t> before = still.pixels();
        // None of these calls may change the picture, so one comparison after the last covers all
        // four.
        for (double s : {0.0, -5.0, std::nan("")}) ASSERT_TRUE(k.add(still.view(), s, 7, 3, 0));
        ASSERT_TRUE(k.add(still.view(), 1000, 0, 3, 0));
        EXPECT_EQ(still.pixels(), before) << k.name;
        // An enormous strength must clamp into range without writing into the padding or guard
        // bytes.
        ASSERT_TRUE(k.add(still.view(), 1e300, 7, 3, 0));
        EXPECT_TRUE(still.margins_intact());
        // A default view and a one-byte-per-pixel picture are both refused.
        EXPECT_FALSE(k.add(ImageView{}, 10, 7, 3, 0));
        TestImage grey(3, 3, 1);
        EXPECT_FALSE(k.add(grey.view(), 10, 7, 3, 0));
    }
}

}  // namespace
