// Rectangles, anti-aliased ellipses and gradient fills on plain operands.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/draw.h"
#include "operand_helpers.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::GradientStop;

struct BppCase {
    int bpp;
    std::vector<uint8_t> expected;  // the pixel the colour (200, 100, 50, 255) leaves
};

class FillRectTest : public ::testing::TestWithParam<BppCase> {};

// Grey of (200, 100, 50): (200 x 299 + 100 x 587 + 50 x 114 + 500) / 1000 = 124.
INSTANTIATE_TEST_SUITE_P(Sizes, FillRectTest,
                         ::testing::Values(BppCase{1, {124}}, BppCase{3, {200, 100, 50}},
                                           BppCase{4, {200, 100, 50, 255}}),
                         [](const auto& info) { return "bpp" + std::to_string(info.param.bpp); });

TEST_P(FillRectTest, FillsTheClippedRectangleOnly) {
    const BppCase& c = GetParam();
    TestImage img(6, 4, c.bpp);
    img.fill_constant({7});
    const uint32_t colour = 200 | 100 << 8 | 50 << 16 | 255u << 24;
    ASSERT_TRUE(vel::imaging::fill_rect(img.view(), -5, -5, 3, 2, colour));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            for (int ch = 0; ch < c.bpp; ++ch)
                EXPECT_EQ(img.at(x, y, ch), (x < 3 && y < 2) ? c.expected[ch] : 7)
                    << x << "," << y;
    EXPECT_TRUE(img.margins_intact());

    // Extreme corners cover the picture; an empty rectangle changes nothing.
    TestImage all(6, 4, c.bpp);
    ASSERT_TRUE(vel::imaging::fill_rect(all.view(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, colour));
    EXPECT_EQ(all.at(5, 3, 0), c.expected[0]);
    EXPECT_TRUE(all.margins_intact());
    TestImage none(6, 4, c.bpp);
    none.fill_constant({7});
    ASSERT_TRUE(vel::imaging::fill_rect(none.view(), 2, 1, 2, 3, colour));
    ASSERT_TRUE(vel::imaging::fill_rect(none.view(), 4, 1, 1, 3, colour));
    EXPECT_EQ(none.pixels(), std::vector<uint8_t>(size_t(6 * 4 * c.bpp), 7));
}

TEST(DrawEllipse, CoverageOfACircleOfRadiusTwo) {
    TestImage img(25, 25, 4);
    img.fill_constant({0});
    // Red with blue in the low byte.
    ASSERT_TRUE(vel::imaging::fill_ellipse(img.view(), 12, 12, 2, 2, 0xFFFF0000u, 1.0));
    // The centre pixel lies wholly inside.
    EXPECT_EQ(img.at(12, 12, 0), 255);
    EXPECT_EQ(img.at(12, 12, 1), 0);
    EXPECT_EQ(img.at(12, 12, 2), 0);
    EXPECT_EQ(img.at(12, 12, 3), 255);
    // Pixel (10, 12) spans x 9.5..10.5, y 11.5..12.5: the circle covers
    // integral over |t| <= 0.5 of (sqrt(4 - t^2) - 1.5) dt = 0.4790 of it: alpha about 122.
    EXPECT_NEAR(img.at(10, 12, 3), 122, 2);
    // The four edge pixels at the same distance get the same weight (within one step: rows
    // are exact across, sampled down), in straight colour.
    EXPECT_EQ(img.at(14, 12, 3), img.at(10, 12, 3));
    EXPECT_NEAR(img.at(12, 10, 3), img.at(10, 12, 3), 1);
    EXPECT_EQ(img.at(12, 14, 3), img.at(12, 10, 3));
    EXPECT_EQ(img.at(10, 12, 0), 255);
    // Beyond the radius nothing changes.
    for (auto [x, y] : {std::pair{9, 12}, {15, 12}, {12, 9}, {12, 15}, {10, 10}, {14, 14}})
        EXPECT_EQ(img.at(x, y, 3), 0) << x << "," << y;
    // The weights add up to the circle's area, 4 pi.
    double area = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) area += img.at(x, y, 3) / 255.0;
    EXPECT_NEAR(area, 4 * M_PI, 0.1);
    EXPECT_TRUE(img.margins_intact());
}

TEST(DrawEllipse, OpacityClippingAndBadArguments) {
    TestImage img(8, 6, 3);
    img.fill_constant({255});
    // Black at half opacity over white, every pixel fully covered: weight k = round(127.5)
    // = 128, so each channel becomes (0 x 128 + 255 x 127 + 127) / 255 = 127.
    ASSERT_TRUE(vel::imaging::fill_ellipse(img.view(), 4, 3, 1e6, 1e6, 0xFF000000u, 0.5));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(img.at(x, y, 0), 127);
    EXPECT_TRUE(img.margins_intact());

    TestImage far(8, 6, 4);
    far.fill_constant({9});
    ASSERT_TRUE(vel::imaging::fill_ellipse(far.view(), -1e9, 3e9, 5, 5, 0xFFFFFFFFu, 1.0));
    EXPECT_EQ(far.pixels(), std::vector<uint8_t>(8 * 6 * 4, 9));
    EXPECT_FALSE(vel::imaging::fill_ellipse(far.view(), 1, 1, 0, 5, 0xFFFFFFFFu, 1.0));
    EXPECT_FALSE(vel::imaging::fill_ellipse(far.view(), NAN, 1, 3, 5, 0xFFFFFFFFu, 1.0));
    EXPECT_TRUE(far.margins_intact());
}

GradientStop stop(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {b, g, r, a}; }

TEST(Gradient, LinearTwoStopsRoundToNearest) {
    TestImage img(101, 2, 4);
    const GradientStop stops[] = {stop(0, 0, 0, 0), stop(255, 255, 255, 255)};
    const double pos[] = {0, 100};
    ASSERT_TRUE(vel::imaging::gradient_linear(img.view(), 0, 0, 100, 0, stops, pos, 2));
    // Pixel x sits at x percent: 255 x x / 100 rounded.
    EXPECT_EQ(img.at(0, 0, 0), 0);
    EXPECT_EQ(img.at(25, 1, 0), 64);   // 63.75
    EXPECT_EQ(img.at(50, 0, 3), 128);  // 127.5
    EXPECT_EQ(img.at(100, 1, 2), 255);
    EXPECT_TRUE(img.margins_intact());

    // Starting further right: everything before the start takes the first stop.
    ASSERT_TRUE(vel::imaging::gradient_linear(img.view(), 10, 0, 110, 0, stops, pos, 2));
    EXPECT_EQ(img.at(3, 0, 0), 0);
    EXPECT_EQ(img.at(60, 0, 0), 128);
}

TEST(Gradient, FourStopsAtTheirPositions) {
    TestImage img(101, 1, 3);
    const GradientStop stops[] = {stop(10, 0, 0, 0), stop(0, 20, 0, 0), stop(0, 0, 30, 0),
                                  stop(40, 40, 40, 0)};
    const double pos[] = {0, 33, 66, 99};
    ASSERT_TRUE(vel::imaging::gradient_linear(img.view(), 0, 0, 100, 0, stops, pos, 4));
    const std::vector<std::pair<int, std::vector<int>>> expect = {
        {0, {10, 0, 0}},  {33, {0, 20, 0}},  {66, {0, 0, 30}},
        {99, {40, 40, 40}}, {100, {40, 40, 40}},
        // Half way between 33 and 66 (49.5 is not a pixel; 50 is 17/33 of the way).
        {50, {0, 10, 15}},  // 20 - 20 x 17/33 = 9.70 -> 10; 30 x 17/33 = 15.45 -> 15
    };
    for (const auto& [x, rgb] : expect)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(img.at(x, 0, c), rgb[c]) << "x " << x << " c " << c;
}

TEST(Gradient, RadialDistanceAndDegenerateShapes) {
    TestImage img(12, 12, 1);
    const GradientStop stops[] = {stop(0, 0, 0, 0), stop(255, 255, 255, 0)};
    const double pos[] = {0, 100};
    ASSERT_TRUE(vel::imaging::gradient_radial(img.view(), 10, 0, 0, stops, pos, 2));
    EXPECT_EQ(img.at(0, 0, 0), 0);
    EXPECT_EQ(img.at(4, 3, 0), 128);   // distance 5: 127.5
    EXPECT_EQ(img.at(8, 6, 0), 255);   // distance 10
    EXPECT_EQ(img.at(11, 11, 0), 255); // beyond
    EXPECT_TRUE(img.margins_intact());

    // Zero length and zero radius: the last stop everywhere.
    TestImage flat(4, 3, 4);
    ASSERT_TRUE(vel::imaging::gradient_linear(flat.view(), 2, 2, 2, 2, stops, pos, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(flat.at(x, y, 0), 255);
            EXPECT_EQ(flat.at(x, y, 3), 0);
        }
    ASSERT_TRUE(vel::imaging::gradient_radial(flat.view(), 0, 1, 1, stops, pos, 2));
    EXPECT_EQ(flat.at(1, 1, 0), 255);

    EXPECT_FALSE(vel::imaging::gradient_linear(flat.view(), 0, 0, 1, 1, stops, pos, 0));
    EXPECT_FALSE(vel::imaging::gradient_linear(flat.view(), 0, 0, 1, 1, nullptr, pos, 2));
    const double bad[] = {0, NAN};
    EXPECT_FALSE(vel::imaging::gradient_radial(flat.view(), 5, 0, 0, stops, bad, 2));
    EXPECT_TRUE(flat.margins_intact());
}

}  // namespace
