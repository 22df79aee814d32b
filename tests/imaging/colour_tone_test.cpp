// Tint, duotone and colour balance.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/colour_tone.h"
#include "operand_helpers.h"

namespace {
using namespace vel::imaging;
using imaging_test::TestImage;

// Integer luma with weights summing to 256; adding 128 rounds before the shift, so grey 128 gives
// (256 x 128 + 128) >> 8 = 128.
int luma(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8; }

// A 1 x 1 picture of four bytes per pixel, fourth byte 255 unless given.
TestImage one_pixel(int r, int g, int b, int a = 255) {
    TestImage img(1, 1, 4);
    uint8_t* p = img.px(0, 0);
    p[0] = uint8_t(r);
    p[1] = uint8_t(g);
    p[2] = uint8_t(b);
    p[3] = uint8_t(a);
    return img;
}

TEST(ColourTone, TintTurnsChromaAndKeepsGreyAndAlpha) {
    TestImage img(12, 9, 4);
    img.fill_random(3);
    const std::vector<uint8_t> before = img.pixels();
    // The same image is turned by 0, then 360, then -720 degrees; whole turns must leave every
    // byte as it was.
    for (int turn : {0, 360, -720}) {
        ASSERT_TRUE(adjust_tint(img.view(), turn));
        EXPECT_EQ(img.pixels(), before) << turn;
    }
    // Half a turn takes red to a cyan of about the same luma.
    TestImage red = one_pixel(255, 0, 0, 77);
    // Checked as cyan: red channel 0, green above 120 and within 2 of blue, and the fourth byte 77
    // kept.
    ASSERT_TRUE(adjust_tint(red.view(), 180));
    EXPECT_EQ(red.at(0, 0, 0), 0);
    EXPECT_GT(red.at(0, 0, 1), 120);
    EXPECT_NEAR(red.at(0, 0, 1), red.at(0, 0, 2), 2);
    EXPECT_EQ(red.at(0, 0, 3), 77);
    // Grey has no chroma to turn.
    TestImage grey = one_pixel(90, 90, 90);
    ASSERT_TRUE(adjust_tint(grey.view(), 123));
    EXPECT_EQ(grey.at(0, 0, 0), 90);
    EXPECT_EQ(grey.at(0, 0, 1), 90);
    EXPECT_EQ(grey.at(0, 0, 2), 90);
    // A turn and its opposite come back (a muted colour that clamps nowhere).
    TestImage muted = one_pixel(130, 110, 95);
    ASSERT_TRUE(adjust_tint(muted.view(), 70));
    EXPECT_GT(muted.at(0, 0, 2), 120);  // orange turned toward violet
    ASSERT_TRUE(adjust_tint(muted.view(), -70));
    EXPECT_NEAR(muted.at(0, 0, 0), 130, 2);
    EXPECT_NEAR(muted.at(0, 0, 1), 110, 2);
    EXPECT_NEAR(muted.at(0, 0, 2), 95, 2);
}

TEST(ColourTone, DuotoneRamps) {
    struct Case {
        int mode, grey;
        int want[3];
    };
    // Colour (200, 100, 50).
    const Case cases[] = {
        {0, 0, {0, 0, 0}},       {0, 64, {100, 50, 25}}, {0, 128, {200, 100, 50}},
        {0, 255, {255, 255, 255}}, {1, 0, {0, 0, 0}},    {1, 51, {40, 20, 10}},
        {1, 255, {200, 100, 50}},
    };
    for (const Case& c : cases) {
        TestImage img = one_pixel(c.grey, c.grey, c.grey, 5);
        // The colour packs red in the low byte. Mode 0 ramps black, colour at grey 128, white at
        // 255, so grey 64 gives half the colour; mode 1 ramps black to colour, so grey 51 = 0.2
        // gives (40, 20, 10).
        ASSERT_TRUE(duotone(img.view(), 200 | 100 << 8 | 50 << 16, c.mode));
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(img.at(0, 0, ch), c.want[ch]) << c.mode << " " << c.grey << " " << ch;
        EXPECT_EQ(img.at(0, 0, 3), 5);
    }
}

TEST(ColourTone, ColourBalanceWeighsTheTonalRanges) {
    TestImage img(10, 10, 4);
    img.fill_random(8);
    const std::vector<uint8_t> before = img.pixels();
    ASSERT_TRUE(adjust_colour_balance(img.view(), {}, {}, {}, 0, 0));
    EXPECT_EQ(img.pixels(), before);
    ASSERT_TRUE(adjust_colour_balance(img.view(), {}, {}, {}, 0, 1));
    EXPECT_EQ(img.pixels(), before);

    // Shadows act fully on black and not on white; highlights the other way round; the
    // middle range fully at mid-grey.
    TestImage black = one_pixel(0, 0, 0), white = one_pixel(255, 255, 255);
    const ToneShift red_up{50, 0, 0}, blue_down{0, 0, -50}, green_up{0, 40, 0};
    // Black takes the full shadows shift: red +50 gives 50, and blue clamps at 0. White takes the
    // full highlights shift: blue becomes 255 - 50 = 205, and red stays clamped at 255.
    ASSERT_TRUE(adjust_colour_balance(black.view(), red_up, {}, blue_down, 0, 0));
    ASSERT_TRUE(adjust_colour_balance(white.view(), red_up, {}, blue_down, 0, 0));
    EXPECT_EQ(black.at(0, 0, 0), 50);
    EXPECT_EQ(black.at(0, 0, 2), 0);
    EXPECT_EQ(white.at(0, 0, 0), 255);
    EXPECT_EQ(white.at(0, 0, 2), 205);
    TestImage mid = one_pixel(128, 128, 128, 9);
    // Mid-grey takes green +40 in full from the midtones; red gets a quarter of the shadows' 50,
    // 12.5, hence the tolerance of one; the 20 appears in both expected channels.
    ASSERT_TRUE(adjust_colour_balance(mid.view(), red_up, green_up, blue_down, 20, 0));
    EXPECT_EQ(mid.at(0, 0, 1), 128 + 40 + 20);
    EXPECT_NEAR(mid.at(0, 0, 0), 128 + 12 + 20, 1);  // shadows weigh a quarter at mid-grey
    EXPECT_EQ(mid.at(0, 0, 3), 9);

    // Preserving luminosity: the colour moves, the luma does not.
    TestImage keep = one_pixel(128, 128, 128);
    // With the last argument 1, midtones red +60 still lifts red above green, but the rounded luma
    // stays at 128 within one.
    ASSERT_TRUE(adjust_colour_balance(keep.view(), {}, {60, 0, 0}, {}, 0, 1));
    EXPECT_GT(keep.at(0, 0, 0), keep.at(0, 0, 1));
    EXPECT_NEAR(luma(keep.px(0, 0)), 128, 1);
}

TEST(ColourTone, RefuseOtherOperands) {
    // All three refuse a picture of one byte per pixel, and tint also refuses an empty view.
    TestImage grey(2, 2, 1);
    EXPECT_FALSE(adjust_tint(grey.view(), 10));
    EXPECT_FALSE(duotone(grey.view(), 0xFF, 0));
    EXPECT_FALSE(adjust_colour_balance(grey.view(), {}, {}, {}, 1, 0));
    EXPECT_FALSE(adjust_tint(ImageView{}, 10));
}

}  // namespace
