// The warp pipeline's transforms and the four-corner warp, against positions worked out by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/warp.h"

namespace {

using namespace vel::imaging;

// A w x h picture whose pixel (x, y) is (x, y, x + y, 255) (bytes, so keep w, h < 128).
Picture ramp(int w, int h, int bpp = 4) {
    Picture p;
    p.width = w, p.height = h, p.bpp = bpp;
    // Rows are packed with no padding, so the buffer is exactly w x h x bpp bytes, and at() below
    // indexes it the same way.
    p.pixels.resize(size_t(w) * h * bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p.pixels[(size_t(y) * w + x) * bpp];
            const uint8_t v[4] = {uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
            // Channel c takes v[c % 4], so a one-byte picture keeps only x, and byte 0 always
            // gives the column a pixel came from.
            for (int c = 0; c < bpp; ++c) q[c] = v[c % 4];
        }
    return p;
}

// Every byte is zero, alpha included. When the source's alpha is 255, a destination pixel whose
// alpha is still 0 after a warp was not written.
Picture blank(int w, int h, int bpp = 4) {
    Picture p;
    p.width = w, p.height = h, p.bpp = bpp;
    p.pixels.assign(size_t(w) * h * bpp, 0);
    return p;
}

const uint8_t* at(const Picture& p, int x, int y) {
    return &p.pixels[(size_t(y) * p.width + x) * p.bpp];
}

// Each call builds a fresh one-step pipeline, so nothing carries over between runs. The edge rule
// is attached to the step, while sampling and the background colour go to process().
bool run(Picture& src, Picture& dst, Transform t, WarpSampling s = WarpSampling::Bilinear,
         WarpEdge edge = WarpEdge::Background, uint32_t bg = 0) {
    WarpPipeline pipe;
    pipe.add(t, edge);
    return pipe.process(src.view(), dst.view(), s, bg);
}

TEST(WarpPipeline, WholeOffsetsMoveThePictureUnderEachEdgeRule) {
    Picture src = ramp(10, 8), dst = blank(10, 8);
    for (const WarpSampling s : {WarpSampling::Nearest, WarpSampling::Bilinear, WarpSampling::Bicubic}) {
        // An offset of (3, -2) makes dst (x, y) read src (x - 3, y + 2), so dst (5, 1) reads src
        // (2, 3). Whole offsets land on pixel centres, so every sampling must give the same bytes.
        ASSERT_TRUE(run(src, dst, {TransformKind::Offset, 3, -2}, s, WarpEdge::Background,
                        0x11223344));
        EXPECT_EQ(at(dst, 5, 1)[0], 2);
        EXPECT_EQ(at(dst, 5, 1)[1], 3);
        EXPECT_EQ(at(dst, 1, 1)[0], 0x44);  // from x = -2: background bytes r, g, b, a
        EXPECT_EQ(at(dst, 1, 1)[3], 0x11);
        ASSERT_TRUE(run(src, dst, {TransformKind::Offset, 3, -2}, s, WarpEdge::Wrap));
        EXPECT_EQ(at(dst, 1, 1)[0], 8);  // x = -2 wraps to 8
        EXPECT_EQ(at(dst, 1, 7)[1], 1);  // y = 9 wraps to 1
        ASSERT_TRUE(run(src, dst, {TransformKind::Offset, 3, -2}, s, WarpEdge::Clamp));
        // Under Clamp, dst (1, 7) reads src (-2, 9), which is pulled in to the nearest edge pixel
        // (0, 7).
        EXPECT_EQ(at(dst, 1, 7)[0], 0);
        EXPECT_EQ(at(dst, 1, 7)[1], 7);
    }
}

TEST(WarpPipeline, RadialTransformsKeepTheCentreAndLeaveOutsideTheirRadius) {
    Picture src = ramp(40, 40), dst = blank(40, 40);
    // Every case has radius 10 around the centre, while the three checked corners lie about 25 or
    // more from it.
    const Transform cases[] = {
        {TransformKind::Elliptical, 10, 6, 0, 0},  {TransformKind::Lens, 10, 0, 0},
        {TransformKind::Pinch, 10, 60, 0, 0},      {TransformKind::Pinch, 10, -60, 0, 0},
        {TransformKind::Ripple, 10, 4, 2, 0, 0},   {TransformKind::Spin, 10, 90, 0, 0},
        {TransformKind::SpinWave, 10, 90, 3, 0, 0},
    };
    for (const Transform& t : cases) {
        ASSERT_TRUE(run(src, dst, t)) << int(t.kind);
        // The centre (20, 20) maps to itself.
        EXPECT_EQ(at(dst, 20, 20)[0], 20) << int(t.kind);
        EXPECT_EQ(at(dst, 20, 20)[1], 20) << int(t.kind);
        // Corners lie outside every radius: copied exactly.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 3}, std::pair{2, 38}})
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(at(dst, x, y)[c], at(src, x, y)[c]) << int(t.kind) << " " << x << "," << y;
    }
}

TEST(WarpPipeline, LensMagnifiesTwiceAtTheCentreAndSpinTurnsTheMiddle) {
    Picture src = ramp(41, 41), dst = blank(41, 41);
    // Centre (20.5, 20.5): pixel 24 is 3.5 from it and takes its colour 1.75 from it.
    ASSERT_TRUE(run(src, dst, {TransformKind::Lens, 20, 0, 0}));
    EXPECT_NEAR(at(dst, 24, 20)[0], 22, 1);
    // A spin of 180 degrees with a huge radius turns the middle half way round.
    ASSERT_TRUE(run(src, dst, {TransformKind::Spin, 1e6, 180, 0, 0}, WarpSampling::Nearest));
    EXPECT_NEAR(at(dst, 22, 20)[0], 19, 1);
    EXPECT_NEAR(at(dst, 22, 20)[1], 21, 1);
}

TEST(WarpPipeline, RandomShiftsStayWithinReachAndRepeat) {
    Picture src = ramp(30, 30), a = blank(30, 30), b = blank(30, 30);
    // Clamp and nearest sampling keep every read on a source pixel, so each dst pixel's first two
    // bytes are the src x and y it came from.
    ASSERT_TRUE(run(src, a, {TransformKind::Random, 2, 7}, WarpSampling::Nearest, WarpEdge::Clamp));
    ASSERT_TRUE(run(src, b, {TransformKind::Random, 2, 7}, WarpSampling::Nearest, WarpEdge::Clamp));
    // The same parameters must give the same pixels, so the shifts repeat from run to run.
    EXPECT_EQ(a.pixels, b.pixels);
    int moved = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            EXPECT_LE(std::abs(at(a, x, y)[0] - x), 2);
            EXPECT_LE(std::abs(at(a, x, y)[1] - y), 2);
            moved += at(a, x, y)[0] != x || at(a, x, y)[1] != y;
        }
    // More than 400 of the 900 pixels must have moved, so a transform that leaves the picture as
    // it is fails.
    EXPECT_GT(moved, 400);
    // Only the second parameter changes here, and the result must differ from the first run.
    ASSERT_TRUE(run(src, b, {TransformKind::Random, 2, 8}, WarpSampling::Nearest, WarpEdge::Clamp));
    EXPECT_NE(a.pixels, b.pixels);
}

TEST(WarpPipeline, RefusesWhatItCannotWarp) {
    // Each target breaks one requirement: small is a pixel narrower than the source, and grey has
    // one byte per pixel.
    Picture src = ramp(8, 8), dst = blank(8, 8), small = blank(7, 8), grey = blank(8, 8, 1);
    const std::vector<uint8_t> before = dst.pixels;
    WarpPipeline empty;
    EXPECT_FALSE(empty.process(src.view(), dst.view(), WarpSampling::Bilinear, 0));
    EXPECT_FALSE(run(src, small, {TransformKind::Offset, 1, 1}));
    EXPECT_FALSE(run(src, grey, {TransformKind::Offset, 1, 1}));
    // Source and destination are the same buffer here.
    EXPECT_FALSE(run(src, src, {TransformKind::Offset, 1, 1}));
    EXPECT_FALSE(run(src, dst, {TransformKind::Wave, std::numeric_limits<double>::quiet_NaN(), 4}));
    EXPECT_FALSE(run(src, dst, {TransformKind::Offset, std::numeric_limits<double>::infinity(), 0}));
    // None of the refused calls may have written to dst.
    EXPECT_EQ(dst.pixels, before);
    // Enormous but finite parameters run and stay inside the picture.
    for (const Transform& t : {Transform{TransformKind::Wave, 1e12, 1e-9},
                               Transform{TransformKind::Offset, 1e300, -1e300},
                               Transform{TransformKind::Ripple, 1e9, 0.5, 1e9, 1e9, -1e9},
                               Transform{TransformKind::Marble, 1e-300, 1e15, -1e15},
                               Transform{TransformKind::Random, 1e18, -5}})
        for (const WarpEdge e : {WarpEdge::Background, WarpEdge::Wrap, WarpEdge::Clamp})
            EXPECT_TRUE(run(src, dst, t, WarpSampling::Bicubic, e));
}

TEST(PolygonWarp, CornersOntoThemselvesCopyAndAMovedEdgeLeavesTheRestAlone) {
    Picture src = ramp(20, 10), dst = blank(20, 10);
    // The corners are (0, 9), (0, 0), (19, 0) and (19, 9), which cover the whole 20 x 10 picture.
    const double same[8] = {0, 9, 0, 0, 19, 0, 19, 9};
    ASSERT_TRUE(polygon_warp(src.view(), dst.view(), same, same));
    EXPECT_EQ(dst.pixels, src.pixels);

    // The picture squeezed into the right half: the left half is not written.
    dst = blank(20, 10);
    // The same corner order squeezed into x from 10 to 19, so destination columns 0 to 9 lie
    // outside the quadrilateral.
    const double right[8] = {10, 9, 10, 0, 19, 0, 19, 9};
    ASSERT_TRUE(polygon_warp(src.view(), dst.view(), same, right));
    EXPECT_EQ(at(dst, 5, 5)[3], 0);
    // (10, 0) is where the source's (0, 0) lands, so its red byte is 0.
    EXPECT_EQ(at(dst, 10, 0)[0], 0);
    // (19, 9) is a corner both quadrilaterals share, so it reads src (19, 9).
    EXPECT_EQ(at(dst, 19, 9)[0], 19);
    EXPECT_NEAR(at(dst, 15, 4)[0], 10, 1);  // half way across the picture
}

TEST(PolygonWarp, RefusesCornersThatMakeNoQuadrilateral) {
    Picture src = ramp(20, 10), dst = blank(20, 10);
    const double same[8] = {0, 9, 0, 0, 19, 0, 19, 9};
    // All four corners lie on y = 0, so they enclose no area.
    const double line[8] = {0, 0, 5, 0, 10, 0, 15, 0};
    const double nan[8] = {0, 9, 0, 0, std::numeric_limits<double>::quiet_NaN(), 0, 19, 9};
    EXPECT_FALSE(polygon_warp(src.view(), dst.view(), same, line));
    EXPECT_FALSE(polygon_warp(src.view(), dst.view(), same, nan));
    EXPECT_FALSE(polygon_warp(src.view(), src.view(), same, same));
    // None of the refused calls may have written to dst, so it must still be blank.
    EXPECT_EQ(dst.pixels, blank(20, 10).pixels);
    // Corners far outside dst: every pixel of dst lies inside and is written.
    const double far[8] = {-1e7, 1e7, -1e7, -1e7, 1e7, -1e7, 1e7, 1e7};
    ASSERT_TRUE(polygon_warp(src.view(), dst.view(), same, far));
    // The source's alpha is 255 everywhere, so alpha 255 at a dst pixel shows that pixel was
    // written.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(at(dst, x, y)[3], 255) << x << "," << y;
}

}  // namespace
