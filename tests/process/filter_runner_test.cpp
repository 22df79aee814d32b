// The filter runner and the twelve built-in filters: hand-worked pixels on small pages.
#include <gtest/gtest.h>

#include "filter_test_page.h"
#include "process/filter_access.h"
#include "process/filter_runner.h"

namespace {

using FilterRunnerTest = FilterPageTest;
using Rows = std::vector<std::vector<int>>;

TEST_F(FilterRunnerTest, MissingBuffersDoNothingAndUnknownNamesLeaveTheCopy) {
    make_page(4, 3);
    fill_grey(src(), {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    fill_grey(dst(), {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);

    // A name differing in case or spacing is not a filter: the source copy stays.
    EXPECT_EQ(run("grayscale", 0, {}), 0);
    EXPECT_EQ(std::memcmp(src(), dst(), 4 * 3 * 4), 0);
    EXPECT_EQ(run("Invert ", 0, {}), 0);
    EXPECT_EQ(std::memcmp(src(), dst(), 4 * 3 * 4), 0);
    EXPECT_EQ(run(nullptr, 0, {}), 0);
    // With chain set nothing is copied and an unknown name changes nothing.
    set(dst(), 0, 0, {99, 98, 97, 96});
    EXPECT_EQ(run("Nothing", 1, {}), 0);
    EXPECT_EQ(get(dst(), 0, 0), (Px{99, 98, 97, 96}));

    VEL_IPLFreeDstBuffer32();
    EXPECT_EQ(run("Invert", 0, {500}), 0);
    EXPECT_EQ(vel::process::filter_params().p[0], 0);  // the block was not even set
    VEL_IPLAllocDstBuffer32();
    VEL_IPLFreeSrcBuffer32();
    std::memset(dst(), 7, 4 * 3 * 4);
    EXPECT_EQ(run("Invert", 1, {}), 0);
    EXPECT_EQ(dst()[0], 7);
}

TEST_F(FilterRunnerTest, TheParameterBlockTakesThousandthsAndLowBytes) {
    make_page(2, 2);
    EXPECT_EQ(run("Grayscale", 3, {1000, 500, -250, 1, 0, 2000},
                  {70000, -1, 0x1FF, 0x102, 3, 4, 5, 6}),
              1);
    const auto& p = vel::process::filter_params();
    EXPECT_DOUBLE_EQ(p.p[0], 1.0);
    EXPECT_DOUBLE_EQ(p.p[1], 0.5);
    EXPECT_DOUBLE_EQ(p.p[2], -0.25);
    EXPECT_DOUBLE_EQ(p.p[5], 2.0);
    EXPECT_EQ(p.q1, 70000);
    EXPECT_EQ(p.q2, -1);
    EXPECT_EQ(p.q[0], 0xFF);
    EXPECT_EQ(p.q[1], 2);
    EXPECT_EQ(p.chain, 3);
    EXPECT_EQ(p.right, 1);
    EXPECT_EQ(p.bottom, 1);
}

TEST_F(FilterRunnerTest, GrayscaleInvertAndThresholdWorkOnColourAndKeepAlpha) {
    make_page(3, 1);
    set(src(), 0, 0, {10, 20, 40, 77});     // lum 23
    set(src(), 1, 0, {126, 127, 128, 5});  // lum 127
    set(src(), 2, 0, {127, 128, 129, 6});  // lum 128
    EXPECT_EQ(run("Grayscale", 0, {}), 1);
    EXPECT_EQ(get(dst(), 0, 0), (Px{23, 23, 23, 77}));
    EXPECT_EQ(run("Invert", 0, {}), 1);
    EXPECT_EQ(get(dst(), 0, 0), (Px{245, 235, 215, 77}));
    // P1 = 0.5: 127.5 > 127 gives black, 127.5 < 128 white.
    EXPECT_EQ(run("Basic Threshold", 0, {500}), 1);
    EXPECT_EQ(get(dst(), 1, 0), (Px{0, 0, 0, 5}));
    EXPECT_EQ(get(dst(), 2, 0), (Px{255, 255, 255, 6}));
    // Chained: Invert then Grayscale reads the inverted destination.
    run("Invert", 0, {});
    run("Grayscale", 1, {});
    EXPECT_EQ(get(dst(), 0, 0), (Px{231, 231, 231, 77}));  // (245 + 235 + 215) / 3
}

TEST_F(FilterRunnerTest, HyperContrastUsesAtLeastOneAsItsDivisor) {
    make_page(2, 1);
    set(src(), 0, 0, {255, 1, 0, 255});    // L = 0.5
    set(src(), 1, 0, {128, 128, 128, 9});  // L = 128 / 255
    // P1 = 0: k = 255. Channel 1: dark 255 - 254^2 / 255 = 2, bright 0 -> trunc(1) = 1.
    // Grey 128: dark 255 - 16129 / 255 = 192, bright 16384 / 255 = 64 -> 127.
    run("Hyper Contrast", 0, {0});
    EXPECT_EQ(get(dst(), 0, 0), (Px{255, 1, 0, 255}));
    EXPECT_EQ(get(dst(), 1, 0), (Px{127, 127, 127, 9}));
    // P1 = 1 makes trunc((1 - P1) x 255) = 0 and larger P1 negative: k = 1, a hard split.
    for (int32_t v : {1000, 2000}) {
        run("Hyper Contrast", 0, {v});
        EXPECT_EQ(get(dst(), 0, 0), (Px{255, 0, 0, 255})) << v;
        EXPECT_EQ(get(dst(), 1, 0), (Px{255, 255, 255, 9})) << v;
    }
}

TEST_F(FilterRunnerTest, ValueBlurWorksInPlaceSweepBySweep) {
    make_page(6, 2);
    fill_grey(src(), {{90, 0, 0, 0, 0, 0}, {90, 0, 0, 0, 0, 0}});
    // P1 = 0.5 halves each drop; P2 = 1 leaves rises alone. Sweep 1 runs right along row 0,
    // each step seeing the pixel the previous step wrote (90, 45, 22, 11, 5, 2: 2 - 0 is not
    // above 2); sweep 4 does the same along row 1; then the rows agree and the vertical
    // sweeps find nothing. Reading a copy instead would stop at 45.
    EXPECT_EQ(run("Value Blur", 0, {500, 1000}), 1);
    const Rows expected = {{90, 45, 22, 11, 5, 2}, {90, 45, 22, 11, 5, 2}};
    EXPECT_EQ(red_rows(dst()), expected);
    EXPECT_EQ(get(dst(), 3, 1), (Px{11, 11, 11, 255}));
    EXPECT_EQ(vel::process::filter_params().chain, 1);  // it sets chain for what follows
    EXPECT_EQ(red_rows(src())[0][1], 0);                  // the source is not touched
}

TEST_F(FilterRunnerTest, AntiAliasBlendsOnlyStaircaseStepsInPlace) {
    make_page(6, 2);
    fill_grey(src(), {{200, 0, 0, 0, 0, 0}, {200, 200, 200, 200, 200, 0}});
    // P1 = 0.5, P3 = 0.9 (drops above 25.5 whose diagonal is not darker), P4 = 0 (rises
    // never qualify). Sweep 1 along row 0 with the row below as diagonal: 100, then 50 and
    // 25 from the pixels just written; 25 - 0 is not above 25.5. The second vertical sweep
    // (upward, right to left) finds (1, 1) = 200 over 100 with its diagonal (0, 0) = 200
    // not darker and blends (1, 0) to 150. Nothing else qualifies.
    EXPECT_EQ(run("Anti Alias", 0, {500, 0, 900, 0}), 1);
    const Rows expected = {{200, 150, 50, 25, 0, 0}, {200, 200, 200, 200, 200, 0}};
    EXPECT_EQ(red_rows(dst()), expected);
}

TEST_F(FilterRunnerTest, AdaptiveBlurReadsTheDestinationWhenChained) {
    make_page(4, 3);
    const Rows rows = {{0, 0, 0, 0}, {0, 200, 200, 0}, {0, 0, 0, 0}};
    // P1 = 0.5: neighbours more than 127.5 darker give case 1 (weight P2 = 0.5).
    // (1, 1): s = 100; t1 = 100, t2 = 100 + (100 + 100) = 300, t3 = 400, (100 + 400) / 4 = 125;
    // alpha: s = 127, t1 = 254, t2 = 508, t3 = 762, 1016 / 4 = 254.
    // (2, 1) from the source: its left is 200, so the right neighbour decides: 125 again.
    fill_grey(src(), rows);
    run("Adaptive Blur", 0, {500, 500, 500});
    EXPECT_EQ(get(dst(), 1, 1), (Px{125, 125, 125, 254}));
    EXPECT_EQ(get(dst(), 2, 1), (Px{125, 125, 125, 254}));
    // Chained, (2, 1) sees the 125 just written on its left: t1 = trunc(100 + 62.5) = 162,
    // t2 = 262, t3 = 362, 462 / 4 = 115.
    fill_grey(dst(), rows);
    run("Adaptive Blur", 1, {500, 500, 500});
    EXPECT_EQ(get(dst(), 1, 1), (Px{125, 125, 125, 254}));
    EXPECT_EQ(get(dst(), 2, 1), (Px{115, 115, 115, 254}));
    EXPECT_EQ(get(dst(), 0, 1), (Px{0, 0, 0, 255}));  // border pixels are never filtered
}

TEST_F(FilterRunnerTest, DetailBlurTakesTheNineMeanWhereDetailStandsOut) {
    make_page(4, 3);
    const Rows rows = {{0, 0, 0, 0}, {0, 90, 0, 0}, {0, 0, 0, 0}};
    // (1, 1): lum 90, mean 10, difference 80 > P1 x 255 = 5.1: each channel's mean, 90 / 9
    // = 10 and alpha 2295 / 9 = 255. (2, 1) from the source: mean 10, difference 10: 10.
    fill_grey(src(), rows);
    run("Detail Blur", 0, {20});
    EXPECT_EQ(get(dst(), 1, 1), (Px{10, 10, 10, 255}));
    EXPECT_EQ(get(dst(), 2, 1), (Px{10, 10, 10, 255}));
    // Chained, (2, 1) sees 10 on its left: mean 1, difference 1: left as it is.
    fill_grey(dst(), rows);
    run("Detail Blur", 1, {20});
    EXPECT_EQ(get(dst(), 1, 1), (Px{10, 10, 10, 255}));
    EXPECT_EQ(get(dst(), 2, 1), (Px{0, 0, 0, 255}));
}

TEST_F(FilterRunnerTest, BasReliefLightensAgainstTheComparedPixel) {
    make_page(4, 3);
    for (uint8_t* b : {src(), dst()}) {
        fill_grey(b, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        set(b, 1, 1, {255, 0, 0, 255});
        set(b, 2, 1, {255, 0, 0, 255});
    }
    // Q1 = 0 (left), P1 = 0.5. (1, 1) is lighter than black on its left: L 0.5 -> 0.75, S
    // stays 1: HSL (0, 1, 0.75) = (255, 127, 127). (2, 1) equals its left in the source: as
    // it was.
    run("Bas Relief", 0, {500}, {0});
    EXPECT_EQ(get(dst(), 1, 1), (Px{255, 127, 127, 255}));
    EXPECT_EQ(get(dst(), 2, 1), (Px{255, 0, 0, 255}));
    // Chained, (2, 1) is darker than the new (255, 127, 127): L 0.5 -> 0.25: (127, 0, 0).
    run("Bas Relief", 1, {500}, {0});
    EXPECT_EQ(get(dst(), 2, 1), (Px{127, 0, 0, 255}));
    // Any other direction compares a pixel with itself: nothing changes.
    std::vector<uint8_t> before(dst(), dst() + 4 * 3 * 4);
    run("Bas Relief", 1, {500}, {3});
    EXPECT_EQ(std::memcmp(before.data(), dst(), before.size()), 0);
}

TEST_F(FilterRunnerTest, VignetteWithoutBlurRadiusKeepsTheShapeSharp) {
    make_page(16, 12);
    fill_grey(src(), Rows(12, std::vector<int>(16, 200)));
    // P5 = 0.25: half sizes e = 4, f = 3 about (8, 6). Q5 = 0 with P6 = 1: outside 0, shape
    // 255. Q4 = 1 makes the weight the alpha. P4 = 0 blurs with radius 0.1, which leaves
    // the plane as drawn.
    // Rectangle (Q6 = 1): x 4 .. 11, y 3 .. 8.
    EXPECT_EQ(run("Vignette", 0, {0, 0, 0, 0, 250, 1000}, {0, 0, 0, 1, 0, 1}), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 4 && x < 12 && y >= 3 && y < 9;
            ASSERT_EQ(get(dst(), x, y), (Px{200, 200, 200, in ? 255 : 0})) << x << "," << y;
        }
    // Ellipse (Q6 = 0): ((x - 8) / 4)^2 + ((y - 6) / 3)^2 <= 1.
    run("Vignette", 0, {0, 0, 0, 0, 250, 1000}, {0, 0, 0, 1, 0, 0});
    EXPECT_EQ(get(dst(), 8, 6)[3], 255);
    EXPECT_EQ(get(dst(), 12, 6)[3], 255);
    EXPECT_EQ(get(dst(), 13, 6)[3], 0);
    EXPECT_EQ(get(dst(), 8, 9)[3], 255);
    EXPECT_EQ(get(dst(), 8, 10)[3], 0);
    EXPECT_EQ(get(dst(), 11, 8)[3], 0);  // 0.5625 + 0.444 > 1
    // A radius of 1 (P4 = 0.02) softens the edge.
    run("Vignette", 0, {0, 0, 0, 20, 250, 1000}, {0, 0, 0, 1, 0, 1});
    const int edge = get(dst(), 3, 5)[3];
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST_F(FilterRunnerTest, VignetteFadesTheColourOutsideTheShape) {
    make_page(16, 12);
    fill_grey(src(), Rows(12, std::vector<int>(16, 200)), 90);
    // Q3 = 1 fades to (P1, P2, P3) = (0 -> 0.001, 0.5, 1) where the weight is 0: bytes
    // trunc(0.255) = 0, trunc(127.5) = 127, 255; inside the shape the colour stays.
    run("Vignette", 0, {0, 500, 1000, 0, 250, 1000}, {0, 0, 1, 0, 0, 1});
    EXPECT_EQ(get(dst(), 0, 0), (Px{0, 127, 255, 90}));
    EXPECT_EQ(get(dst(), 8, 6), (Px{200, 200, 200, 90}));
    EXPECT_DOUBLE_EQ(vel::process::filter_params().p[0], 0.001);
    // Q5 = 1: background 0, shape P6 = 0.2 -> 51, weight inverted: the centre gets
    // t = 1 - 51 / 255 = 0.8 -> trunc((0.8 x 200 / 255 + 0.2 x 0.5) x 255) = 185 in green.
    run("Vignette", 0, {0, 500, 1000, 0, 250, 200}, {0, 0, 1, 0, 1, 1});
    EXPECT_EQ(get(dst(), 8, 6)[1], 185);
    EXPECT_EQ(get(dst(), 0, 0), (Px{200, 200, 200, 90}));  // weight 1 outside
}

TEST(FilterAccess, ByteReadAsDoubleAndWrittenBackIsUnchanged) {
    // trunc(v / 255 x 255) = v for every byte, so channels a filter reads as doubles and
    // writes back without mixing stay exactly as they were.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(vel::process::filters::Access::unit_byte(v / 255.0), v);
}

TEST_F(FilterRunnerTest, LineArtCleanerWhitensSpecksAndLoadsTheThreshold) {
    make_page(5, 5);
    Rows rows(5, std::vector<int>(5, 230));
    rows[2][2] = 40;  // a lone dark speck
    rows[0][0] = 10;  // a dark border pixel is never cleaned
    fill_grey(src(), rows);
    // P1 = 0.5 thresholds to black and white; the speck (lum 0) has the nine mean
    // 8 x 255 / 9 = 226 > 0 + P2 x 255 = 51: white.
    EXPECT_EQ(run("Line Art Cleaner", 0, {500, 200}), 1);
    EXPECT_EQ(get(dst(), 2, 2), (Px{255, 255, 255, 255}));
    EXPECT_EQ(get(dst(), 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(get(dst(), 1, 1), (Px{255, 255, 255, 255}));
    // The thresholded picture went into the layer and the source.
    EXPECT_EQ(get(src(), 2, 2), (Px{0, 0, 0, 255}));
    std::vector<uint8_t> layer(5 * 5 * 4);
    VEL_GetRGBA32Layer(layer.data(), 5 * 4, 1);
    EXPECT_EQ(layer[(2 * 5 + 2) * 4], 0);
    EXPECT_EQ(layer[(2 * 5 + 2) * 4 + 3], 255);
}

TEST_F(FilterRunnerTest, AdjustLabAtTheMidpointsKeepsColours) {
    make_page(3, 1);
    set(src(), 0, 0, {255, 255, 255, 1});
    set(src(), 1, 0, {255, 0, 0, 2});
    set(src(), 2, 0, {0, 0, 0, 3});
    // P = 0.5 moves nothing: the Lab round trip returns each colour within a step.
    run("Adjust Lab", 0, {500, 500, 500});
    for (int x = 0; x < 3; ++x) {
        const Px s = get(src(), x, 0), d = get(dst(), x, 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[size_t(c)], s[size_t(c)], 1) << x;
        EXPECT_EQ(d[3], s[3]);
    }
    // L* + 100 (P1 = 1) turns black white; L* - 100 turns white black.
    run("Adjust Lab", 0, {1000, 500, 500});
    EXPECT_GE(get(dst(), 2, 0)[0], 254);
    run("Adjust Lab", 0, {0, 500, 500});
    EXPECT_EQ(get(dst(), 0, 0), (Px{0, 0, 0, 1}));
}

}  // namespace
