// Oil paint, watercolour tint, stipple, crackle, gauzy, fingerprint and scribble.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/artistic.h"
#include "imaging/scribble.h"

namespace {

using vel::imaging::ImageView;

struct Rgb {
    int w, h;
    std::vector<uint8_t> px;
    Rgb(int w_, int h_, uint8_t r, uint8_t g, uint8_t b) : w(w_), h(h_), px(size_t(w_) * h_ * 3) {
        for (size_t i = 0; i < px.size(); i += 3) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
        }
    }
    uint8_t* at(int x, int y) { return &px[(size_t(y) * w + x) * 3]; }
    ImageView view() { return {px.data(), w, h, 3, w * 3}; }
};

TEST(ArtisticTest, OilPaintTakesTheMeanColourOfTheCommonestIntensity) {
    // A 3 x 3 neighbourhood (radius 1) with six dark pixels of two shades and three light
    // ones: the centre becomes the mean of the dark ones.
    Rgb p(3, 3, 200, 200, 200);
    const int dark[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        uint8_t* q = p.at(dark[i][0], dark[i][1]);
        q[0] = q[1] = q[2] = uint8_t(i % 2 ? 20 : 30);
    }
    Rgb out(3, 3, 0, 0, 0);
    ASSERT_TRUE(vel::imaging::oil_paint(p.view(), out.view(), 1, 4, 0));
    EXPECT_EQ(out.at(1, 1)[0], 25);
    // A flat picture stays as it is.
    Rgb flat(7, 5, 10, 120, 240), flat_out(7, 5, 0, 0, 0);
    ASSERT_TRUE(vel::imaging::oil_paint(flat.view(), flat_out.view(), 3, 50, 3));
    EXPECT_EQ(flat_out.px, flat.px);
}

TEST(ArtisticTest, StrengthZeroCopiesAndSeedsRepeat) {
    Rgb p(24, 18, 0, 0, 0);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) p.at(x, y)[0] = uint8_t(x * 10), p.at(x, y)[1] = uint8_t(y * 12);
    Rgb a = p, b = p;
    ASSERT_TRUE(vel::imaging::watercolour_tint(p.view(), a.view(), 0.0, 3));
    EXPECT_EQ(a.px, p.px);
    ASSERT_TRUE(vel::imaging::scribble(p.view(), a.view(), 0, 0, 0, 1));
    EXPECT_EQ(a.px, p.px);
    ASSERT_TRUE(vel::imaging::gauzy(p.view(), a.view(), 0.5, 0.5, 0.0, 0));
    EXPECT_EQ(a.px, p.px);
    // The random effects repeat with their seed and change with it.
    for (int which = 0; which < 3; ++which) {
        auto run = [&](Rgb& out, uint64_t seed) {
            switch (which) {
                case 0: return vel::imaging::stipple(p.view(), out.view(), 80, 0, 1, seed);
                case 1: return vel::imaging::crackle(p.view(), out.view(), 0, 6, 1, seed);
                default: return vel::imaging::scribble(p.view(), out.view(), 0, 0, 100, seed);
            }
        };
        ASSERT_TRUE(run(a, 5));
        ASSERT_TRUE(run(b, 5));
        EXPECT_EQ(a.px, b.px) << which;
        ASSERT_TRUE(run(b, 6));
        EXPECT_NE(a.px, b.px) << which;
    }
}

TEST(ArtisticTest, StippleAndScribbleLeaveWhitePaperWhereThePictureIsWhite) {
    Rgb white(20, 20, 255, 255, 255), out(20, 20, 0, 0, 0);
    ASSERT_TRUE(vel::imaging::stipple(white.view(), out.view(), 100, 0, 3, 1));
    EXPECT_EQ(out.px, white.px);
    ASSERT_TRUE(vel::imaging::scribble(white.view(), out.view(), 1, 0, 100, 1));
    EXPECT_EQ(out.px, white.px);
    // A black picture at full density: stipple inks every dot, scribble draws dark strokes.
    Rgb black(20, 20, 0, 0, 0);
    ASSERT_TRUE(vel::imaging::stipple(black.view(), out.view(), 100, 0, 1, 1));
    EXPECT_EQ(out.px, black.px);
    ASSERT_TRUE(vel::imaging::scribble(black.view(), out.view(), 2, 0, 100, 1));
    int inked = 0;
    for (size_t i = 0; i < out.px.size(); i += 3) inked += out.px[i] < 128;
    EXPECT_GT(inked, 40);
}

TEST(ArtisticTest, CrackleDarkensCellBorders) {
    Rgb p(64, 64, 200, 200, 200), out(64, 64, 0, 0, 0);
    ASSERT_TRUE(vel::imaging::crackle(p.view(), out.view(), 0, 16, 2, 3));
    int dark = 0, kept = 0;
    for (size_t i = 0; i < out.px.size(); i += 3) {
        dark += out.px[i] < 100;
        kept += out.px[i] > 170;
    }
    EXPECT_GT(dark, 64 * 64 / 20);  // a network of cracks
    EXPECT_GT(kept, 64 * 64 / 2);   // most of the surface stays
}

TEST(ArtisticTest, FingerprintBandsFollowTheRidgeCount) {
    // A horizontal ramp 0..255 cut into 4 hard bands alternates black and white 8 times.
    std::vector<uint8_t> src(256), dst(256);
    for (int i = 0; i < 256; ++i) src[size_t(i)] = uint8_t(i);
    ASSERT_TRUE(vel::imaging::fingerprint({src.data(), 256, 1, 1, 256}, {dst.data(), 256, 1, 1, 256}, 4, 0, 1));
    int changes = 0;
    for (size_t i = 1; i < 256; ++i) changes += dst[i] != dst[i - 1];
    EXPECT_EQ(changes, 8);
    EXPECT_EQ(dst[0], 255);
}

}  // namespace
