// Sharpen, saturation, the push warp, the bump displacement and the plane shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/displace.h"
#include "imaging/enhance.h"
#include "imaging/plane_shapes.h"

namespace {
using namespace vel::imaging;

ImageView view(std::vector<uint8_t>& v, int w, int h, int bpp) {
    return {v.data(), w, h, bpp, static_cast<ptrdiff_t>(w) * bpp};
}

TEST(Enhance, SharpenOvershootsAnEdgeByLevelEighths) {
    // One row of grey 100 100 200 200 (R = G = B), level 8: the whole difference from the
    // four-neighbour mean (up and down are the row itself). x = 1: 100 + (100 - 125) = 75;
    // x = 2: 200 + (200 - 175) = 225. Alpha is kept.
    std::vector<uint8_t> in = {100, 100, 100, 33, 100, 100, 100, 33,
                               200, 200, 200, 33, 200, 200, 200, 33};
    std::vector<uint8_t> out(16);
    ASSERT_TRUE(sharpen(view(in, 4, 1, 4), view(out, 4, 1, 4), 8, 7));
    const int want[4] = {100, 75, 225, 200};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(out[size_t(x) * 4], want[x]) << x;
        EXPECT_EQ(out[size_t(x) * 4 + 3], 33);
    }
    // Only green selected: red and blue copied.
    ASSERT_TRUE(sharpen(view(in, 4, 1, 4), view(out, 4, 1, 4), 8, kChannelGreen));
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[5], 75);
    // Level 0 copies; source and destination may not overlap.
    ASSERT_TRUE(sharpen(view(in, 4, 1, 4), view(out, 4, 1, 4), 0, 7));
    EXPECT_EQ(out, in);
    EXPECT_FALSE(sharpen(view(in, 4, 1, 4), view(in, 4, 1, 4), 5, 7));
}

TEST(Enhance, SaturationScalesAboutTheGrey) {
    // (200, 100, 100): grey (77 x 200 + 150 x 100 + 29 x 100 + 128) >> 8 = 130.
    const struct { double factor; int r, g, b; } cases[] = {
        {1, 200, 100, 100}, {0, 130, 130, 130}, {-3, 130, 130, 130}, {2, 255, 70, 70},
        {0.5, 165, 115, 115},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> px = {200, 100, 100, 9};
        ASSERT_TRUE(scale_saturation(view(px, 1, 1, 4), c.factor));
        EXPECT_EQ(px, (std::vector<uint8_t>{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 9})) << c.factor;
    }
}

// A 64 x 48 picture whose pixel (x, y) is (x, y, x + y, 255).
std::vector<uint8_t> coordinates(int w, int h) {
    std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = v.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            p[3] = 255;
        }
    return v;
}

TEST(Displace, PushMovesTheStartPointToTheEndAndFadesOut) {
    const int w = 64, h = 48;
    std::vector<uint8_t> src = coordinates(w, h), dst(src.size());
    ASSERT_TRUE(push_warp(view(src, w, h, 4), view(dst, w, h, 4), 20, 24, 30, 24));
    auto px = [&](int x, int y) { return dst.data() + (size_t(y) * w + x) * 4; };
    EXPECT_EQ(px(30, 24)[0], 20);  // the content of (20, 24)
    EXPECT_EQ(px(30, 24)[1], 24);
    EXPECT_EQ(px(55, 24)[0], 55);  // beyond R = 20 of (30, 24): copied
    EXPECT_EQ(px(30, 3)[1], 3);
    // Between, the content comes from the left: pixels right of the end point are pushed.
    EXPECT_LT(px(40, 24)[0], 40);
    EXPECT_GT(px(40, 24)[0], 30);
    ASSERT_TRUE(push_warp(view(src, w, h, 4), view(dst, w, h, 4), 5, 5, 5, 5));
    EXPECT_EQ(dst, src);
    EXPECT_FALSE(push_warp(view(src, w, h, 4), view(src, w, h, 4), 1, 1, 9, 9));
}

TEST(Displace, BumpShiftsByTheMapSlopeAndFillsWithTheBackground) {
    const int w = 64, h = 8;
    std::vector<uint8_t> src = coordinates(w, h), dst(src.size());
    std::vector<uint8_t> flat(size_t(w) * h, 77), step(size_t(w) * h, 0);
    ASSERT_TRUE(bump_displacement(view(src, w, h, 4), view(dst, w, h, 4), view(flat, w, h, 1), 10,
                                  0, true));
    EXPECT_EQ(dst, src);  // no slope, no shift
    // The map turns white from column 32: columns 31 and 32 see a full step across their
    // neighbours and fetch from 10 pixels to the right.
    for (int y = 0; y < h; ++y)
        for (int x = 32; x < w; ++x) step[size_t(y) * w + x] = 255;
    ASSERT_TRUE(bump_displacement(view(src, w, h, 4), view(dst, w, h, 4), view(step, w, h, 1), 10,
                                  0x11223344, true));
    EXPECT_EQ(dst[(3 * w + 31) * 4], 41);
    EXPECT_EQ(dst[(3 * w + 32) * 4], 42);
    EXPECT_EQ(dst[(3 * w + 30) * 4], 30);
    // A negative amount near the left edge reaches outside: the background bytes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) step[size_t(y) * w + x] = x >= 2 ? 255 : 0;
    ASSERT_TRUE(bump_displacement(view(src, w, h, 4), view(dst, w, h, 4), view(step, w, h, 1), -10,
                                  0x11223344, false));
    EXPECT_EQ(dst[(2 * w + 1) * 4 + 0], 0x44);
    EXPECT_EQ(dst[(2 * w + 1) * 4 + 3], 0x11);
}

TEST(PlaneShapes, RectangleAndEllipseAreClippedToThePicture) {
    std::vector<uint8_t> p(10 * 6, 0);
    ASSERT_TRUE(fill_rect(view(p, 10, 6, 1), -5, 4, 3, 99, 9));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(p[size_t(y) * 10 + x], (x < 3 && y >= 4) ? 9 : 0);
    std::fill(p.begin(), p.end(), 0);
    // Radii 3 and 2 about (4, 2): the row y = 0 has |x - 4| <= 3 sqrt(1 - 1) = 0.
    ASSERT_TRUE(fill_ellipse(view(p, 10, 6, 1), 4, 2, 3, 2, 5));
    EXPECT_EQ(p[0 * 10 + 4], 5);
    EXPECT_EQ(p[0 * 10 + 3], 0);
    EXPECT_EQ(p[2 * 10 + 1], 5);
    EXPECT_EQ(p[2 * 10 + 0], 0);
    EXPECT_EQ(p[2 * 10 + 7], 5);
    EXPECT_EQ(p[2 * 10 + 8], 0);
    EXPECT_EQ(p[5 * 10 + 4], 0);
}

}  // namespace
