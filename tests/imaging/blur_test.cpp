// The Gaussian and box blurs: identities, the impulse response against the Gaussian, and
// in-place use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/blur.h"

namespace {
using namespace vel::imaging;

ImageView plane(std::vector<uint8_t>& v, int w, int h, int bpp = 1) {
    return {v.data(), w, h, bpp, static_cast<ptrdiff_t>(w) * bpp};
}

TEST(Blur, TinyRadiusAndConstantPicturesAreUnchanged) {
    std::vector<uint8_t> in(40 * 30), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 % 256);
    for (double sigma : {0.1, 0.0, -3.0, std::nan("")}) {
        ASSERT_TRUE(gaussian_blur(plane(in, 40, 30), plane(out, 40, 30), sigma));
        EXPECT_EQ(out, in) << sigma;  // 0.1: neighbour weight e^-50 rounds to 0
    }
    std::vector<uint8_t> flat(40 * 30 * 4, 173);
    for (double sigma : {1.0, 2.5, 3.5, 12.0, 1e6}) {
        std::vector<uint8_t> o(flat.size());
        ASSERT_TRUE(gaussian_blur(plane(flat, 40, 30, 4), plane(o, 40, 30, 4), sigma));
        EXPECT_EQ(o, flat) << sigma;
    }
}

// The response to a single bright pixel in a one-row picture (the vertical pass sees the
// same row above and below, so only the horizontal kernel shows) against the sampled
// Gaussian 255 e^(-x^2 / 2 sigma^2) / (sigma sqrt(2 pi)), and the response's spread.
void impulse_matches_gaussian(double sigma, double tolerance) {
    const int w = 401;
    std::vector<uint8_t> in(w, 0), out(w);
    in[200] = 255;
    ASSERT_TRUE(gaussian_blur(plane(in, w, 1), plane(out, w, 1), sigma));
    const double peak = 255 / (sigma * std::sqrt(2 * M_PI));
    double total = 0, spread = 0;
    for (int x = 0; x < w; ++x) {
        const double d = x - 200;
        const double want = peak * std::exp(-d * d / (2 * sigma * sigma));
        EXPECT_NEAR(out[size_t(x)], want, tolerance * 255 / 100 + 1) << "sigma " << sigma << " at " << d;
        total += out[size_t(x)];
        spread += out[size_t(x)] * d * d;
    }
    EXPECT_NEAR(std::sqrt(spread / total), sigma, 0.06 * sigma + 0.3) << sigma;
}

TEST(Blur, ImpulseResponseFollowsTheGaussian) {
    // The tolerance is in percent of full scale (255), plus one level of rounding.
    impulse_matches_gaussian(1.0, 0.5);   // direct convolution
    impulse_matches_gaussian(3.0, 0.5);
    impulse_matches_gaussian(4.0, 0.6);   // three boxes
    impulse_matches_gaussian(10.0, 0.5);
}

TEST(Blur, HugeRadiiSpreadEvenlyWithoutOverflow) {
    // Boxes far wider than the picture see its two edge values almost equally often: a
    // 0 | 255 step ends up at the middle everywhere (boxes of 2^24 and more divide plainly).
    std::vector<uint8_t> step(10 * 3), out(step.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 5; x < 10; ++x) step[size_t(y) * 10 + x] = 255;
    for (double sigma : {1e4, 1e8}) {
        ASSERT_TRUE(gaussian_blur(plane(step, 10, 3), plane(out, 10, 3), sigma));
        for (uint8_t v : out) EXPECT_NEAR(v, 127.5, 1.5) << sigma;
    }
}

TEST(Blur, InPlaceGivesTheSameResultAndMismatchedViewsAreRefused) {
    std::vector<uint8_t> in(23 * 17 * 3), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t((i * 101) >> 3);
    for (double sigma : {1.5, 6.0}) {
        std::vector<uint8_t> same = in;
        ASSERT_TRUE(gaussian_blur(plane(in, 23, 17, 3), plane(out, 23, 17, 3), sigma));
        ASSERT_TRUE(gaussian_blur(plane(same, 23, 17, 3), plane(same, 23, 17, 3), sigma));
        EXPECT_EQ(same, out) << sigma;
    }
    EXPECT_FALSE(gaussian_blur(plane(in, 23, 17, 3), plane(out, 17, 23, 3), 2));
    EXPECT_FALSE(box_blur(plane(in, 23, 17, 3), plane(out, 23, 16, 3), 2, 1));
}

TEST(Blur, BoxBlurBlendsByStrength) {
    // A 1-row step 0 0 0 90 90 90, radius 1: the box gives 0 0 30 60 90 90.
    std::vector<uint8_t> row = {0, 0, 0, 90, 90, 90}, out(6);
    ASSERT_TRUE(box_blur(plane(row, 6, 1), plane(out, 6, 1), 1, 1.0f));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 30, 60, 90, 90}));
    // Half strength halfway: 0 0 15 75 90 90; strength 0 (and NaN) copies; radius 0 counts
    // as 1.
    ASSERT_TRUE(box_blur(plane(row, 6, 1), plane(out, 6, 1), 0, 0.5f));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 15, 75, 90, 90}));
    for (float s : {0.0f, -2.0f, std::nanf("")}) {
        ASSERT_TRUE(box_blur(plane(row, 6, 1), plane(out, 6, 1), 3, s));
        EXPECT_EQ(out, row);
    }
}

}  // namespace
