// Negative, posterize, solarize, histogram stretch, halftone, coloured noise and bevel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/tone.h"

namespace {

using vel::imaging::ImageView;

// One row of RGBA pixels whose channels run through every level 0..255 (R rising, G
// falling, B rising by 7), alpha 99.
struct Ramp {
    std::vector<uint8_t> px = std::vector<uint8_t>(256 * 4);
    Ramp() {
        for (int i = 0; i < 256; ++i) {
            px[size_t(i) * 4] = uint8_t(i);
            px[size_t(i) * 4 + 1] = uint8_t(255 - i);
            px[size_t(i) * 4 + 2] = uint8_t((i * 7) & 255);
            px[size_t(i) * 4 + 3] = 99;
        }
    }
    ImageView view() { return {px.data(), 256, 1, 4, 256 * 4}; }
};

// Checks that every channel of every pixel went through `f`, alpha untouched.
template <class F>
void expect_levels(const Ramp& before, const Ramp& after, F f) {
    for (size_t i = 0; i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(after.px[i * 4 + c], f(before.px[i * 4 + c])) << "pixel " << i << " channel " << c;
        ASSERT_EQ(after.px[i * 4 + 3], 99);
    }
}

TEST(ToneTest, PointOperationsFollowTheirFormulas) {
    const Ramp before;
    {
        Ramp r;
        ASSERT_TRUE(vel::imaging::invert_colours(r.view(), 0));
        expect_levels(before, r, [](int v) { return 255 - v; });
    }
    {
        Ramp r;
        ASSERT_TRUE(vel::imaging::solarize(r.view(), 0));
        expect_levels(before, r, [](int v) { return v > 127 ? 255 - v : v; });
    }
    {
        Ramp r;
        ASSERT_TRUE(vel::imaging::solarize(r.view(), 200));
        expect_levels(before, r, [](int v) { return v > 200 ? 255 - v : v; });
    }
    for (const int levels : {0, 2, 4, 5, 255}) {
        Ramp r;
        ASSERT_TRUE(vel::imaging::posterize(r.view(), levels));
        const int n = levels < 2 ? 4 : levels;
        expect_levels(before, r, [n](int v) {
            const double step = 255.0 / (n - 1);
            return int(std::lround(std::round(v / step) * step));
        });
    }
}

TEST(ToneTest, NegativeKeepsTheChannelsAskedFor) {
    Ramp r;
    ASSERT_TRUE(vel::imaging::invert_colours(r.view(), 2 | 4));
    const Ramp before;
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(r.px[i * 4], 255 - before.px[i * 4]);
        EXPECT_EQ(r.px[i * 4 + 1], before.px[i * 4 + 1]);
        EXPECT_EQ(r.px[i * 4 + 2], before.px[i * 4 + 2]);
    }
}

TEST(ToneTest, HistogramStretchSpansTheFullRange) {
    // Levels 50..150 in red, a constant green, blue not selected.
    std::vector<uint8_t> px(101 * 3);
    for (int i = 0; i <= 100; ++i) {
        px[size_t(i) * 3] = uint8_t(50 + i);
        px[size_t(i) * 3 + 1] = 77;
        px[size_t(i) * 3 + 2] = uint8_t(50 + i);
    }
    ASSERT_TRUE(vel::imaging::histogram_stretch({px.data(), 101, 1, 3, 303}, 0, 0, 1 | 2));
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(px[size_t(i) * 3], std::lround(i * 255.0 / 100.0)) << i;
        EXPECT_EQ(px[size_t(i) * 3 + 1], 77);  // a single level is left alone
        EXPECT_EQ(px[size_t(i) * 3 + 2], 50 + i);
    }
}

TEST(ToneTest, HalftoneDotsCarryTheInk) {
    // A white half and a black half, 8-pixel cells: white cells stay white, black ones
    // fill with ink, and a mid grey cell gets a dot covering about half of it.
    const int w = 24, h = 8;
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = x < 8 ? 255 : x < 16 ? 0 : 128;
            for (int c = 0; c < 3; ++c) px[(size_t(y) * w + x) * 3 + size_t(c)] = v;
        }
    ASSERT_TRUE(vel::imaging::halftone({px.data(), w, h, 3, w * 3}, 8, 1));
    double ink[3] = {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink[x / 8] += (255 - px[(size_t(y) * w + x) * 3]) / 255.0;
    EXPECT_EQ(ink[0], 0.0);
    EXPECT_NEAR(ink[1], 64.0, 3.0);
    EXPECT_NEAR(ink[2], 32.0, 3.0);
    // The grey cell's dot is centred: its centre is inked, its corner is not.
    EXPECT_EQ(px[(size_t(4) * w + 20) * 3], 0);
    EXPECT_EQ(px[(size_t(0) * w + 16) * 3], 255);
}

TEST(ToneTest, ColourNoiseIsSeededAndBounded) {
    std::vector<uint8_t> a(64 * 3, 100), b = a, c = a;
    ASSERT_TRUE(vel::imaging::colour_noise({a.data(), 64, 1, 3, 192}, 0, 20, 0, 5));
    ASSERT_TRUE(vel::imaging::colour_noise({b.data(), 64, 1, 3, 192}, 0, 20, 0, 5));
    ASSERT_TRUE(vel::imaging::colour_noise({c.data(), 64, 1, 3, 192}, 0, 20, 0, 6));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (uint8_t v : a) EXPECT_LE(std::abs(v - 100), 20);
    // Fill mode: the given colour (red low byte) carries the noise.
    std::vector<uint8_t> f(64 * 3, 0);
    ASSERT_TRUE(vel::imaging::colour_noise({f.data(), 64, 1, 3, 192}, 0x00C86410, 5, 1, 1));
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_LE(std::abs(f[i * 3] - 0x10), 5);
        EXPECT_LE(std::abs(f[i * 3 + 1] - 0x64), 5);
        EXPECT_LE(std::abs(f[i * 3 + 2] - 0xC8), 5);
    }
}

TEST(ToneTest, BevelLightsOneSideAndShadesTheOther) {
    const int w = 20, h = 20;
    std::vector<uint8_t> px(size_t(w) * h * 3, 128);
    ASSERT_TRUE(vel::imaging::bevel_edge({px.data(), w, h, 3, w * 3}, 4, 1, 0, 255, 255, 255, 0, 0));
    auto at = [&](int x, int y) { return px[(size_t(y) * w + x) * 3]; };
    EXPECT_EQ(at(0, 10), 255);   // left side faces the top-left light
    EXPECT_EQ(at(10, 0), 255);   // top side as well
    EXPECT_EQ(at(19, 10), 0);    // right side in shadow
    EXPECT_EQ(at(10, 19), 0);
    EXPECT_EQ(at(10, 10), 128);  // inside the band nothing changes
    EXPECT_EQ(at(4, 10), 128);
}

TEST(ToneTest, RefusesWrongViews) {
    uint8_t one = 0;
    EXPECT_FALSE(vel::imaging::posterize({&one, 1, 1, 1, 1}, 4));
    EXPECT_FALSE(vel::imaging::invert_colours({}, 0));
    EXPECT_FALSE(vel::imaging::halftone({nullptr, 1, 1, 3, 3}, 4, 0));
}

}  // namespace
