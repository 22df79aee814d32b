// Brightness and contrast, gamma, histogram equalisation and stretching, threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/channels.h"
#include "imaging/levels.h"
#include "operand_helpers.h"

namespace {
using namespace vel::imaging;
using imaging_test::TestImage;

// A one-row picture of grey levels with the given alpha.
TestImage grey_row(const std::vector<int>& levels, int alpha = 255, int bpp = 4) {
    TestImage img(static_cast<int>(levels.size()), 1, bpp);
    for (int x = 0; x < img.width; ++x) {
        uint8_t* p = img.px(x, 0);
        p[0] = p[1] = p[2] = static_cast<uint8_t>(levels[size_t(x)]);
        if (bpp == 4) p[3] = static_cast<uint8_t>(alpha);
    }
    return img;
}

std::vector<int> reds(const TestImage& img) {
    std::vector<int> out;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) out.push_back(img.at(x, y, 0));
    return out;
}

TEST(Levels, HistogramEqualizeFollowsTheCumulativeHistogram) {
    // Levels 10, 10, 50, 200: cumulative counts 2, 3, 4, the darkest count 2, so over 0..255
    // they go to 0, (3 - 2) / 2 x 255 = 127.5 -> 128 and 255; over 0..100 to 0, 50, 100.
    struct Case {
        int low, high;
        std::vector<int> want;
    };
    for (const Case& c : {Case{0, 255, {0, 0, 128, 255}}, Case{0, 100, {0, 0, 50, 100}},
                          Case{100, 0, {0, 0, 50, 100}}, Case{20, 20, {20, 20, 20, 20}}}) {
        TestImage img = grey_row({10, 10, 50, 200});
        ASSERT_TRUE(histogram_equalize(img.view(), c.low, c.high, kChannelsColour));
        EXPECT_EQ(reds(img), c.want) << c.low << ".." << c.high;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, 0, 3), 255);
        EXPECT_TRUE(img.margins_intact());
    }
}

TEST(Levels, HistogramEqualizeSelectsChannelsAndKeepsASingleLevel) {
    TestImage img = grey_row({10, 10, 50, 200}, 255);
    // Alpha varies so that selecting it shows; red alone selected besides it.
    const uint8_t alphas[4] = {0, 40, 40, 90};
    for (int x = 0; x < 4; ++x) img.px(x, 0)[3] = alphas[x];
    ASSERT_TRUE(histogram_equalize(img.view(), 0, 255, 1 | kChannelAlpha));
    EXPECT_EQ(reds(img), (std::vector<int>{0, 0, 128, 255}));
    EXPECT_EQ(img.at(2, 0, 1), 50);  // green not selected
    EXPECT_EQ(img.at(0, 0, 3), 0);
    EXPECT_EQ(img.at(1, 0, 3), 170);  // cumulative 3 of 4, darkest count 1: 2 / 3 x 255
    EXPECT_EQ(img.at(3, 0, 3), 255);
    // A flat channel (every pixel the same level) has nothing to spread.
    TestImage flat = grey_row({77, 77, 77}, 200);
    ASSERT_TRUE(histogram_equalize(flat.view(), 0, 255, kChannelsAll));
    EXPECT_EQ(reds(flat), (std::vector<int>{77, 77, 77}));
    EXPECT_EQ(flat.at(1, 0, 3), 200);
}

TEST(Levels, GammaMatchesThePowerCurve) {
    std::vector<int> all(256);
    for (int v = 0; v < 256; ++v) all[size_t(v)] = v;
    for (double g : {0.5, 1.0, 2.2}) {
        TestImage img = grey_row(all, 99, 3);
        ASSERT_TRUE(adjust_gamma(img.view(), g, 0));
        for (int v = 0; v < 256; ++v) {
            const int want = static_cast<int>(std::lround(255.0 * std::pow(v / 255.0, 1.0 / g)));
            ASSERT_EQ(img.at(v, 0, 0), want) << "gamma " << g << " level " << v;
            ASSERT_EQ(img.at(v, 0, 2), want);
        }
        EXPECT_TRUE(img.margins_intact());
    }
    // Gamma 0 (the bottom of the slider) and NaN stay defined; alpha is kept.
    TestImage img = grey_row({0, 128, 255}, 99);
    ASSERT_TRUE(adjust_gamma(img.view(), 0.0, 0));
    EXPECT_EQ(reds(img), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(img.at(1, 0, 3), 99);
    TestImage same = grey_row({0, 128, 255});
    ASSERT_TRUE(adjust_gamma(same.view(), std::nan(""), 0));
    EXPECT_EQ(reds(same), (std::vector<int>{0, 128, 255}));
}

TEST(Levels, BrightnessContrastEnds) {
    struct Case {
        double brightness, contrast;
        std::vector<int> want;
    };
    // Levels 0, 100, 128, 200, 255 about the mid-grey pivot.
    const Case cases[] = {
        {0, 0, {0, 100, 128, 200, 255}},
        {1, 0, {255, 255, 255, 255, 255}},
        {-1, 0, {0, 0, 0, 0, 0}},
        {0.2, 0, {51, 151, 179, 251, 255}},
        {0, -1, {128, 128, 128, 128, 128}},
        {0, -0.5, {64, 114, 128, 164, 192}},
        {0, 1, {0, 0, 128, 255, 255}},
        {0, 0.5, {0, 72, 128, 255, 255}},
        {5, -7, {128, 128, 128, 128, 128}},  // outside -1..1: the ends
    };
    for (const Case& c : cases) {
        TestImage img = grey_row({0, 100, 128, 200, 255}, 17);
        ASSERT_TRUE(adjust_brightness_contrast(img.view(), c.brightness, c.contrast, 1));
        EXPECT_EQ(reds(img), c.want) << c.brightness << " " << c.contrast;
        EXPECT_EQ(img.at(2, 0, 3), 17);
    }
    // Pivot 0 turns about the mean luma: full flattening gives the mean.
    TestImage img = grey_row({0, 0, 90, 90});
    ASSERT_TRUE(adjust_brightness_contrast(img.view(), 0, -1, 0));
    EXPECT_EQ(reds(img), (std::vector<int>{45, 45, 45, 45}));
}

TEST(Levels, BrightnessStretchClipsTheGivenShares) {
    struct Case {
        double low, high;
        std::vector<int> want;
    };
    // Levels 10, 10, 50, 200 (and 120 once for the 20 % cases, five pixels).
    const Case cases[] = {
        // 10 .. 200 onto 0 .. 255: 50 -> 40 x 255 / 190 = 53.7.
        {0, 0, {0, 0, 54, 255}},
        // More than 50 % must lie below lo: lo = 50; more than 25 % at or above hi: hi = 50
        // -> threshold at 50.
        {50, 25, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        TestImage img = grey_row({10, 10, 50, 200});
        ASSERT_TRUE(brightness_histogram_stretch(img.view(), c.low, c.high));
        EXPECT_EQ(reds(img), c.want) << c.low << " " << c.high;
    }
    // 20 % of five pixels is one: lo is the first level with more than one pixel at or
    // below it (10), hi the last with more than one at or above it (120).
    TestImage five = grey_row({10, 10, 50, 120, 200});
    ASSERT_TRUE(brightness_histogram_stretch(five.view(), 20, 20));
    EXPECT_EQ(reds(five), (std::vector<int>{0, 0, 93, 255, 255}));
    // A picture of one brightness stays.
    TestImage flat = grey_row({60, 60});
    ASSERT_TRUE(brightness_histogram_stretch(flat.view(), 0, 0));
    EXPECT_EQ(reds(flat), (std::vector<int>{60, 60}));
}

TEST(Levels, BrightnessOnlyOperationsKeepColourDifferences) {
    // A muted colour between a dark and a light grey: the stretch (luma 20 .. 230) moves its
    // R, G and B by the same amount (luma 105 -> 103).
    TestImage img(3, 1, 4);
    const uint8_t a[4] = {120, 100, 90, 255}, b[4] = {20, 20, 20, 255}, c[4] = {230, 230, 230, 255};
    std::copy(a, a + 4, img.px(0, 0));
    std::copy(b, b + 4, img.px(1, 0));
    std::copy(c, c + 4, img.px(2, 0));
    ASSERT_TRUE(brightness_histogram_stretch(img.view(), 0, 0));
    EXPECT_EQ(img.at(0, 0, 0), 118);
    EXPECT_EQ(img.at(0, 0, 1), 98);
    EXPECT_EQ(img.at(0, 0, 2), 88);
    EXPECT_EQ(img.at(1, 0, 0), 0);
    EXPECT_EQ(img.at(2, 0, 2), 255);
    // Equalising the brightness of a grey picture is equalising its channels.
    TestImage grey = grey_row({10, 10, 50, 200});
    ASSERT_TRUE(brightness_histogram_equalize(grey.view(), 0, 255));
    EXPECT_EQ(reds(grey), (std::vector<int>{0, 0, 128, 255}));
    EXPECT_EQ(grey.at(2, 0, 2), 128);
}

TEST(Levels, HslStretchMovesLightnessAndKeepsHue) {
    // Greys: HSL lightness is the level itself, so the stretch matches the luma one.
    TestImage grey = grey_row({10, 10, 50, 200});
    ASSERT_TRUE(brightness_histogram_stretch_hsl(grey.view(), 0, 0, 0));
    EXPECT_EQ(reds(grey), (std::vector<int>{0, 0, 54, 255}));
    // Pure dark red and mid red: lightness 0.2 and 0.4 go to 0 and 1 (black, white); a third
    // pixel at 0.3 becomes 0.5, pure red again at full strength.
    TestImage red(3, 1, 4);
    const uint8_t levels[3] = {102, 204, 153};
    for (int x = 0; x < 3; ++x) {
        uint8_t* p = red.px(x, 0);
        p[0] = levels[x];
        p[1] = p[2] = 0;
        p[3] = 255;
    }
    ASSERT_TRUE(brightness_histogram_stretch_hsl(red.view(), 0, 0, 0));
    EXPECT_EQ(red.at(0, 0, 0), 0);
    EXPECT_EQ(red.at(1, 0, 1), 255);
    EXPECT_EQ(red.at(2, 0, 0), 255);
    EXPECT_EQ(red.at(2, 0, 1), 0);
    EXPECT_EQ(red.at(2, 0, 2), 0);
    // Already spanning black to white: nothing moves.
    TestImage full(16, 8, 4);
    full.fill_random(5);
    full.px(0, 0)[0] = full.px(0, 0)[1] = full.px(0, 0)[2] = 0;
    full.px(1, 0)[0] = full.px(1, 0)[1] = full.px(1, 0)[2] = 255;
    const std::vector<uint8_t> before = full.pixels();
    ASSERT_TRUE(brightness_histogram_stretch_hsl(full.view(), 0, 0, 0));
    EXPECT_EQ(full.pixels(), before);
}

TEST(Levels, ThresholdBand) {
    struct Case {
        int low, high;
        std::vector<int> want;
    };
    const Case cases[] = {
        {127, 127, {0, 0, 255, 255, 255}},
        {100, 200, {0, 100, 127, 255, 255}},
        {200, 100, {0, 100, 127, 255, 255}},
        {0, 255, {0, 100, 127, 200, 255}},
        {-50, 999, {0, 100, 127, 200, 255}},
    };
    for (const Case& c : cases) {
        TestImage img = grey_row({0, 100, 127, 200, 255}, 128);
        ASSERT_TRUE(threshold(img.view(), c.low, c.high, kChannelsColour));
        EXPECT_EQ(reds(img), c.want) << c.low << " " << c.high;
        EXPECT_EQ(img.at(1, 0, 3), 128);
    }
    TestImage img = grey_row({100}, 100);
    ASSERT_TRUE(threshold(img.view(), 127, 127, kChannelsAll));
    EXPECT_EQ(img.at(0, 0, 3), 0);
}

TEST(Levels, RefuseOtherOperands) {
    TestImage grey(3, 3, 1);
    TestImage ok(3, 3, 4);
    ImageView none{};
    for (const ImageView& v : {grey.view(), none}) {
        EXPECT_FALSE(adjust_brightness_contrast(v, 0.1, 0.1, 1));
        EXPECT_FALSE(adjust_gamma(v, 2, 0));
        EXPECT_FALSE(histogram_equalize(v, 0, 255, 7));
        EXPECT_FALSE(brightness_histogram_equalize(v, 0, 255));
        EXPECT_FALSE(brightness_histogram_stretch(v, 1, 1));
        EXPECT_FALSE(brightness_histogram_stretch_hsl(v, 1, 1, 1));
        EXPECT_FALSE(threshold(v, 1, 2, 7));
    }
    ImageView narrow = ok.view();
    narrow.stride = 3;
    EXPECT_FALSE(adjust_gamma(narrow, 2, 0));
}

}  // namespace
