// The neighbourhood operations against direct computations on small pictures: the Gaussian
// against convolution with the true (untruncated) kernel, the rank and mean filters against
// brute force over the window, and the motion blurs' direction and in-place use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/blur.h"
#include "imaging/contrast_mask.h"
#include "imaging/drop_shadow.h"
#include "imaging/mean_filters.h"
#include "imaging/mosaic.h"
#include "imaging/motion_blur.h"
#include "imaging/rank_filters.h"

namespace {
using namespace vel::imaging;

struct Pic {
    int w, h, bpp;
    std::vector<uint8_t> px;
    Pic(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), px(size_t(w_) * h_ * bpp_) {}
    ImageView view() { return {px.data(), w, h, bpp, ptrdiff_t(w) * bpp}; }
    // Channel c of the pixel at (x, y), coordinates clamped (extended edges).
    int at(int x, int y, int c) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[(size_t(y) * w + size_t(x)) * bpp + size_t(c)];
    }
};

Pic noise(int w, int h, int bpp, uint32_t seed) {
    Pic p(w, h, bpp);
    uint32_t s = seed;
    for (uint8_t& v : p.px) {
        s = s * 1664525u + 1013904223u;
        v = uint8_t(s >> 24);
    }
    return p;
}

// The recursive Gaussian (above the direct path's limit) and the direct path agree with the
// exact convolution by the true Gaussian within 0.55 level (0.5 of it is the final rounding).
TEST(NeighbourhoodFilters, GaussianMatchesTheTrueKernel) {
    Pic in = noise(29, 19, 4, 7);
    for (double sigma : {0.6, 2.0, 3.0, 3.5, 7.0, 40.6}) {
        Pic out(in.w, in.h, 4);
        ASSERT_TRUE(gaussian_blur(in.view(), out.view(), sigma));
        const int R = int(std::ceil(10 * sigma)) + 2;
        std::vector<double> k(size_t(2 * R + 1));
        double total = 0;
        for (int i = -R; i <= R; ++i) total += k[size_t(i + R)] = std::exp(-i * i / (2 * sigma * sigma));
        for (double& v : k) v /= total;
        // Separable: rows exactly in double, then columns.
        std::vector<double> across(in.px.size());
        for (int y = 0; y < in.h; ++y)
            for (int x = 0; x < in.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    double acc = 0;
                    for (int i = -R; i <= R; ++i) acc += k[size_t(i + R)] * in.at(x + i, y, c);
                    across[(size_t(y) * in.w + x) * 4 + c] = acc;
                }
        double worst = 0;
        for (int y = 0; y < in.h; ++y)
            for (int x = 0; x < in.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    double acc = 0;
                    for (int j = -R; j <= R; ++j)
                        acc += k[size_t(j + R)] *
                               across[(size_t(std::clamp(y + j, 0, in.h - 1)) * in.w + x) * 4 + c];
                    worst = std::max(worst, std::fabs(acc - out.at(x, y, c)));
                }
        EXPECT_LT(worst, 0.55) << "sigma " << sigma;
    }
}

TEST(NeighbourhoodFilters, RankFiltersMatchBruteForce) {
    for (int bpp : {1, 3, 4}) {
        Pic in = noise(23, 17, bpp, 11u + bpp);
        for (int r : {1, 2, 5, 30})
            for (RankKind kind : {RankKind::Minimum, RankKind::Maximum, RankKind::Midpoint, RankKind::Median}) {
                Pic out(in.w, in.h, bpp);
                ASSERT_TRUE(rank_filter(in.view(), out.view(), r, kind));
                int wrong = 0;
                for (int y = 0; y < in.h; ++y)
                    for (int x = 0; x < in.w; ++x)
                        for (int c = 0; c < bpp; ++c) {
                            std::vector<int> v;
                            for (int j = -r; j <= r; ++j)
                                for (int i = -r; i <= r; ++i) v.push_back(in.at(x + i, y + j, c));
                            std::sort(v.begin(), v.end());
                            const int want = kind == RankKind::Minimum   ? v.front()
                                             : kind == RankKind::Maximum ? v.back()
                                             : kind == RankKind::Midpoint
                                                 ? (v.front() + v.back() + 1) / 2
                                                 : v[(v.size() - 1) / 2];
                            wrong += want != out.at(x, y, c);
                        }
                EXPECT_EQ(wrong, 0) << "bpp " << bpp << " r " << r << " kind " << int(kind);
            }
    }
}

TEST(NeighbourhoodFilters, MeansMatchBruteForce) {
    Pic in = noise(21, 13, 4, 5);
    // A few zeros, which make the geometric and harmonic means 0 around them.
    in.px[40] = in.px[41] = 0;
    for (int r : {1, 3, 25})
        for (MeanKind kind : {MeanKind::Arithmetic, MeanKind::Geometric, MeanKind::Harmonic}) {
            Pic out(in.w, in.h, 4);
            ASSERT_TRUE(mean_filter(in.view(), out.view(), r, kind));
            double worst = 0;
            for (int y = 0; y < in.h; ++y)
                for (int x = 0; x < in.w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        double sum = 0, logs = 0, inv = 0;
                        bool zero = false;
                        const double n = double(2 * r + 1) * (2 * r + 1);
                        for (int j = -r; j <= r; ++j)
                            for (int i = -r; i <= r; ++i) {
                                const int v = in.at(x + i, y + j, c);
                                sum += v;
                                zero |= v == 0;
                                if (v) logs += std::log(double(v)), inv += 1.0 / v;
                            }
                        const double want = kind == MeanKind::Arithmetic ? sum / n
                                            : zero                      ? 0.0
                                            : kind == MeanKind::Geometric ? std::exp(logs / n)
                                                                          : n / inv;
                        worst = std::max(worst, std::fabs(want - out.at(x, y, c)));
                    }
            // The rounding of the exact mean; the logarithms and reciprocals are summed in
            // 2^-24 steps, which may add a thousandth.
            EXPECT_LE(worst, kind == MeanKind::Arithmetic ? 0.5 : 0.501) << "r " << r << " kind " << int(kind);
        }
}

TEST(NeighbourhoodFilters, ZeroRadiusCopiesAndInPlaceMatches) {
    Pic in = noise(16, 9, 3, 3);
    Pic out(16, 9, 3);
    EXPECT_TRUE(rank_filter(in.view(), out.view(), 0, RankKind::Median));
    EXPECT_EQ(out.px, in.px);
    EXPECT_TRUE(mean_filter(in.view(), out.view(), -4, MeanKind::Harmonic));
    EXPECT_EQ(out.px, in.px);
    for (auto run : {+[](ImageView s, ImageView d) { return rank_filter(s, d, 2, RankKind::Median); },
                     +[](ImageView s, ImageView d) { return mean_filter(s, d, 2, MeanKind::Geometric); },
                     +[](ImageView s, ImageView d) {
                         return motion_blur(s, d, 30, 6, 9, MotionMode::Radial);
                     }}) {
        Pic same = in;
        ASSERT_TRUE(run(in.view(), out.view()));
        ASSERT_TRUE(run(same.view(), same.view()));
        EXPECT_EQ(same.px, out.px);
    }
    Pic other(9, 16, 3);
    EXPECT_FALSE(rank_filter(in.view(), other.view(), 1, RankKind::Maximum));
    EXPECT_FALSE(mean_filter(in.view(), other.view(), 1, MeanKind::Arithmetic));
    EXPECT_FALSE(motion_blur(in.view(), other.view(), 0, 3, 4, MotionMode::Linear));
}

// A linear streak runs along its angle: rows that are constant along x do not change at
// angles 0 and -180 (the same line), and they do at 90.
TEST(NeighbourhoodFilters, MotionBlurFollowsItsAngle) {
    Pic stripes(20, 12, 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 4; ++c) stripes.px[(size_t(y) * 20 + x) * 4 + c] = uint8_t(y % 2 ? 200 : 20);
    for (double angle : {0.0, -180.0, 180.0}) {
        Pic out(20, 12, 4);
        ASSERT_TRUE(motion_blur(stripes.view(), out.view(), angle, 8, 9, MotionMode::Linear));
        EXPECT_EQ(out.px, stripes.px) << angle;
    }
    Pic up(20, 12, 4);
    ASSERT_TRUE(motion_blur(stripes.view(), up.view(), 90, 8, 9, MotionMode::Linear));
    EXPECT_NE(up.px, stripes.px);
    // A one-pixel step blurred along x by a 4-pixel streak of 5 samples (offsets -2 .. 2):
    // the average of the five pixels around each one.
    Pic step = noise(15, 3, 1, 9);
    Pic out(15, 3, 1);
    ASSERT_TRUE(motion_blur(step.view(), out.view(), 0, 4, 5, MotionMode::Linear));
    for (int x = 0; x < 15; ++x) {
        double sum = 0;
        for (int i = -2; i <= 2; ++i) sum += step.at(x + i, 1, 0);
        EXPECT_NEAR(out.at(x, 1, 0), sum / 5, 0.51) << x;
    }
    // One sample or no length copies.
    Pic copy(15, 3, 1);
    ASSERT_TRUE(motion_blur(step.view(), copy.view(), 45, 10, 1, MotionMode::Zoom));
    EXPECT_EQ(copy.px, step.px);
    ASSERT_TRUE(motion_blur(step.view(), copy.view(), 45, 0, 50, MotionMode::Radial));
    EXPECT_EQ(copy.px, step.px);
}

TEST(NeighbourhoodFilters, MosaicFillsCellsWithTheirMean) {
    Pic p = noise(7, 5, 4, 2);
    const Pic in = p;
    ASSERT_TRUE(mosaic(p.view(), 3));
    // Cell (1, 1) covers x 3..5, y 3..4; the last column of cells is one pixel wide.
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 6; ++x) sum += in.at(x, y, c);
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 6; ++x) EXPECT_EQ(p.at(x, y, c), (sum + 3) / 6);
        EXPECT_EQ(p.at(6, 0, c), (in.at(6, 0, c) + in.at(6, 1, c) + in.at(6, 2, c) + 1) / 3);
    }
    Pic q = in;
    ASSERT_TRUE(mosaic(q.view(), -5));
    EXPECT_EQ(q.px, in.px);
}

TEST(NeighbourhoodFilters, DropShadowFallsBehindThePicture) {
    // An opaque 4 x 4 square in the top-left corner of a clear 10 x 10 picture.
    Pic p(10, 10, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* q = &p.px[(size_t(y) * 10 + x) * 4];
            q[0] = 200, q[1] = 100, q[2] = 50, q[3] = 255;
        }
    Picture out;
    ASSERT_TRUE(drop_shadow(p.view(), 5, 0, 0x000000FF, 0, 0, true, out));
    ASSERT_EQ(out.width, 15);
    ASSERT_EQ(out.height, 10);
    auto px = [&](int x, int y) { return &out.pixels[(size_t(y) * out.width + x) * 4]; };
    EXPECT_EQ(px(1, 1)[0], 200);  // the picture stays on top
    EXPECT_EQ(px(7, 2)[0], 255);  // the red shadow, moved 5 to the right
    EXPECT_EQ(px(7, 2)[3], 255);
    EXPECT_EQ(px(7, 6)[3], 0);    // nothing below the square's shadow
    // Half transparency, a soft edge, and the shadow alone.
    ASSERT_TRUE(drop_shadow(p.view(), 5, 4, 0, 50, 90, false, out));
    EXPECT_EQ(out.width, 16);
    EXPECT_EQ(out.height, 21);
    EXPECT_EQ(px(1, 1)[0], 0);    // the picture is left out
    EXPECT_GT(px(1, 7)[3], 20);   // softened, and at most half opaque
    EXPECT_LE(px(1, 7)[3], 128);
    Pic rgb(3, 3, 3);
    EXPECT_FALSE(drop_shadow(rgb.view(), 1, 1, 0, 0, 0, true, out));
}

TEST(NeighbourhoodFilters, ContrastMaskOpensShadowsAndTamesHighlights) {
    // Left half dark, right half bright: the mask lifts the dark side and lowers the
    // bright one; a mid grey is left about where it was.
    Pic p(16, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c) p.px[(size_t(y) * 16 + x) * 4 + c] = uint8_t(c == 3 ? 77 : x < 8 ? 40 : 220);
    for (int mode : {0, 1}) {
        Pic q = p;
        ASSERT_TRUE(contrast_mask(q.view(), mode, 2.0));
        EXPECT_GT(q.at(1, 1, 0), 40) << mode;
        EXPECT_LT(q.at(14, 1, 0), 220) << mode;
        EXPECT_EQ(q.at(1, 1, 3), 77);  // alpha untouched
    }
    Pic grey(5, 5, 3);
    std::fill(grey.px.begin(), grey.px.end(), uint8_t(128));
    ASSERT_TRUE(contrast_mask(grey.view(), 0, 1.0));
    for (uint8_t v : grey.px) EXPECT_NEAR(v, 128, 1);
}

}  // namespace
