// Unsharp mask, sharpen more, the sliding median and dust and scratches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/rng.h"
#include "imaging/sharpen.h"

namespace {

using vel::imaging::ImageView;

std::vector<uint8_t> random_bytes(size_t n, uint64_t seed) {
    vel::imaging::Rng rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng.below(256));
    return v;
}

TEST(SharpenTest, UnsharpMaskMatchesTheDirectFormula) {
    // A 12 x 9 grey picture (one channel shown three times); the reference blur is the
    // exact sampled Gaussian with edges extended, in double precision.
    const int w = 12, h = 9;
    const double sigma = 1.4, amount = 0.8;
    const std::vector<uint8_t> grey = random_bytes(size_t(w) * h, 3);
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (size_t i = 0; i < grey.size(); ++i) px[i * 3] = px[i * 3 + 1] = px[i * 3 + 2] = grey[i];
    std::vector<uint8_t> out(px.size());
    ASSERT_TRUE(vel::imaging::unsharp_mask({px.data(), w, h, 3, w * 3}, {out.data(), w, h, 3, w * 3},
                                           0, amount, sigma, 7));
    const int rad = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0, norm = 0;
            for (int j = -rad; j <= rad; ++j)
                for (int i = -rad; i <= rad; ++i) {
                    const double k = std::exp(-(i * i + j * j) / (2 * sigma * sigma));
                    acc += k * grey[size_t(std::clamp(y + j, 0, h - 1)) * w + std::clamp(x + i, 0, w - 1)];
                    norm += k;
                }
            const double c = grey[size_t(y) * w + x];
            const double expected = std::clamp(c + amount * (c - acc / norm), 0.0, 255.0);
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(out[(size_t(y) * w + x) * 3 + size_t(ch)], expected, 2.0) << x << "," << y;
        }
}

TEST(SharpenTest, UnsharpMaskThresholdKeepsSmallDifferences) {
    // A gentle ramp: every difference from the blur is small, so a threshold of 40 keeps it.
    std::vector<uint8_t> px(16 * 3);
    for (size_t i = 0; i < 16; ++i) px[i * 3] = px[i * 3 + 1] = px[i * 3 + 2] = uint8_t(100 + 2 * i);
    const std::vector<uint8_t> before = px;
    ASSERT_TRUE(vel::imaging::unsharp_mask({px.data(), 16, 1, 3, 48}, {px.data(), 16, 1, 3, 48}, 40, 1.0, 2.0, 7));
    EXPECT_EQ(px, before);
}

TEST(SharpenTest, SharpenMoreLeavesUnselectedChannelsAndFlatAreas) {
    std::vector<uint8_t> px(9 * 3, 90);
    px[4 * 3] = 200;      // a bright red dot in the middle
    px[4 * 3 + 1] = 200;  // and green
    std::vector<uint8_t> out(px.size());
    ASSERT_TRUE(vel::imaging::sharpen_more({px.data(), 9, 1, 3, 27}, {out.data(), 9, 1, 3, 27}, 1, 1.0, 1));
    EXPECT_GT(out[4 * 3], 200);        // red boosted
    EXPECT_EQ(out[4 * 3 + 1], 200);    // green not selected
    EXPECT_LT(out[3 * 3], 90);         // the dot's neighbours pushed down
    EXPECT_EQ(out[0], 90);             // away from the dot nothing changes
}

TEST(SharpenTest, MedianPlaneMatchesBruteForce) {
    const int w = 23, h = 17;
    const std::vector<uint8_t> src = random_bytes(size_t(w) * h, 11);
    // 22: a window wider than the picture, so edge pixels count many times.
    for (const int r : {1, 2, 5, 22}) {
        std::vector<uint8_t> out(src.size());
        ASSERT_TRUE(vel::imaging::median_plane({const_cast<uint8_t*>(src.data()), w, h, 1, w},
                                               {out.data(), w, h, 1, w}, r));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::vector<uint8_t> win;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i)
                        win.push_back(src[size_t(std::clamp(y + j, 0, h - 1)) * w + std::clamp(x + i, 0, w - 1)]);
                std::nth_element(win.begin(), win.begin() + win.size() / 2, win.end());
                ASSERT_EQ(out[size_t(y) * w + x], win[win.size() / 2]) << "r " << r << " at " << x << "," << y;
            }
    }
}

TEST(SharpenTest, DustAndScratchesRemovesSpecksAndKeepsSmoothAreas) {
    // A flat colour with a one-pixel speck and a one-pixel scratch line: both go.
    const int w = 16, h = 10;
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) {
        px[i] = 100;
        px[i + 1] = 150;
        px[i + 2] = 200;
    }
    const std::vector<uint8_t> clean = px;
    for (int c = 0; c < 3; ++c) px[(size_t(3) * w + 5) * 3 + size_t(c)] = 255;
    for (int x = 0; x < w; ++x) px[(size_t(7) * w + x) * 3] = 0;
    ASSERT_TRUE(vel::imaging::dust_and_scratches({px.data(), w, h, 3, w * 3}, {px.data(), w, h, 3, w * 3},
                                                 2, 30, 1.0, 7));
    EXPECT_EQ(px, clean);
    // A smooth ramp stays as it is: its differences from the median are below the threshold.
    std::vector<uint8_t> ramp(size_t(w) * h * 3);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(40 + 9 * ((i / 3) % size_t(w)));
    const std::vector<uint8_t> ramp_before = ramp;
    ASSERT_TRUE(vel::imaging::dust_and_scratches({ramp.data(), w, h, 3, w * 3}, {ramp.data(), w, h, 3, w * 3},
                                                 3, 30, 1.0, 7));
    EXPECT_EQ(ramp, ramp_before);
}

}  // namespace
