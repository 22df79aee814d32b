// Building, converting and applying the mask: expected values worked by hand from the
// value rules (open 65535, protected 0, amount a writes (255 - a) x 256).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/error_detail.h"
#include "imaging/color_models.h"
#include "mask/mask_build.h"
#include "mask_fixture.h"

namespace {

using MaskBuild = MaskTest;

TEST_F(MaskBuild, ClearOpensProtectsOrGraysFromTheMeanColour) {
    struct Case {
        int32_t r, g, b;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, 0, 0, 65535},                 // black opens
        {255, 255, 255, 65535},           // mean 255 < 256 still opens
        {256, 256, 256, 0xfe00},          // 0xff00 - 256
        {0xff00, 0xff00, 0xff00, 0},      // 8-bit white protects
        {0x1000, 0x2000, 0x3003, 57087}, // mean 0x2001: 0xff00 - 0x2001
        {65535, 65535, 65535, 0},         // brighter than 8-bit white: still protected
        {-5000, 0, 0, 65535},             // negative mean opens
    };
    for (const Case& c : cases) {
        fill_mask(1234);
        VEL_ClearMask(c.r, c.g, c.b);
        EXPECT_EQ(mask_at(0, 0), c.expected) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(mask_at(kW - 1, kH - 1), c.expected) << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(MaskBuild, InvertComplementsAndTwiceRestoresEveryValue) {
    for (int i = 0; i < kW * kH; ++i) vel::writable_mask()[i] = static_cast<uint16_t>(i * 331 + 7);
    const std::vector<uint16_t> before = mask_copy();
    VEL_InvertMask();
    EXPECT_EQ(mask_at(0, 0), 65535 - 7);
    EXPECT_EQ(mask_at(1, 0), 65535 - 338);
    VEL_InvertMask();
    EXPECT_EQ(mask_copy(), before);
}

TEST_F(MaskBuild, SaveGivesTheComplementedHighByteAndAFreshMaskIsBlack) {
    std::vector<uint8_t> picture(kW * kH * 3, 77);
    VEL_SaveMask(picture.data(), kW * 3);
    EXPECT_EQ(picture, std::vector<uint8_t>(kW * kH * 3, 0));

    set_mask(1, 0, 0x1234);
    set_mask(2, 0, 0);
    VEL_SaveMask(picture.data(), kW * 3);
    EXPECT_EQ(picture[3], 0xed);
    EXPECT_EQ(picture[5], 0xed);
    EXPECT_EQ(picture[6], 255);
}

TEST_F(MaskBuild, SaveThenLoadKeepsOnlyTheHighByte) {
    const uint16_t values[] = {0, 0x00ff, 0x1234, 0x80ff, 0xfeff, 0xff00, 0xff80, 65535};
    for (int i = 0; i < 8; ++i) set_mask(i, 3, values[i]);
    std::vector<uint8_t> picture(kW * kH * 3);
    VEL_SaveMask(picture.data(), kW * 3);
    VEL_LoadMask(picture.data(), kW * 3, kW, kH);
    const uint16_t expected[] = {0, 0, 0x1200, 0x8000, 0xfe00, 65535, 65535, 65535};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mask_at(i, 3), expected[i]) << i;
}

TEST_F(MaskBuild, LoadAveragesTheBytesAndIsCutToThePage) {
    // A picture wider and taller than the page, with its own pitch: only the page's part is
    // read, and the page's rows come from the picture's rows.
    const int w = kW + 5, h = kH + 3, pitch = w * 3 + 2;
    std::vector<uint8_t> picture(static_cast<size_t>(pitch) * h, 0);
    uint8_t* p = &picture[static_cast<size_t>(2) * pitch + 3 * 3];  // pixel (3, 2)
    p[0] = 10, p[1] = 20, p[2] = 31;                               // g = 61 / 3 = 20
    picture[static_cast<size_t>(pitch) + 4 * 3] = 255;             // (4, 1): g = 85
    picture[static_cast<size_t>(pitch) + 4 * 3 + 1] = 255;
    picture[static_cast<size_t>(pitch) + 4 * 3 + 2] = 255;
    fill_mask(7);
    VEL_LoadMask(picture.data(), pitch, w, h);
    EXPECT_EQ(mask_at(3, 2), 0xff00 - 20 * 256);
    EXPECT_EQ(mask_at(4, 1), 0);
    EXPECT_EQ(mask_at(0, 0), 65535);
    EXPECT_EQ(mask_at(kW - 1, kH - 1), 65535);

    // A smaller picture leaves the rest of the mask alone.
    fill_mask(7);
    VEL_LoadMask(picture.data(), pitch, 2, 1);
    EXPECT_EQ(mask_at(1, 0), 65535);
    EXPECT_EQ(mask_at(2, 0), 7);
    EXPECT_EQ(mask_at(0, 1), 7);
}

TEST_F(MaskBuild, NullPicturesAndShortPitchesAreRefusedWithoutChange) {
    fill_mask(4321);
    VEL_LoadMask(nullptr, kW * 3, kW, kH);
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    std::vector<uint8_t> small(kW * 3 - 1);
    VEL_LoadMask(small.data(), kW * 3 - 1, kW, 1);  // the pitch does not hold a page row
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    VEL_SaveMask(nullptr, kW * 3);
    VEL_CreateMaskFromRGBAImageColor(nullptr, 0, 0, 0, 255);
    VEL_CreateMaskFromRGB24ImageColor(nullptr, 0, 0, 0, 255);
    VEL_CreateMaskFromFloodMask(nullptr, 255);
    VEL_CreateMaskFromDiff_RGBA32(nullptr, nullptr, 0);
    VEL_CreateMaskFromRGBAImageColorRange(nullptr, 0, 0, 0, 100, 255);
    VEL_CreateMaskFromRGBAImageLuminanceRange(nullptr, 0, 0, 0, 100, 255);
    VEL_CreateMaskFromRGBAImageHueRange(nullptr, 0, 0, 0, 100, 255);
    VEL_CreateMaskFromRGBAImageAlphaRange(nullptr, 0, 100, 255);
    VEL_ApplyMaskToAlpha_RGBA32(nullptr);
    VEL_ReplaceFromRGBAImageAlphaRange(nullptr, 0, 100, 0, 0, 0, 0);
    VEL_ColorRGBA32FromFloodMask(nullptr, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 4321));
}

TEST_F(MaskBuild, WithoutAPageEveryOperationDoesNothing) {
    VEL_DeleteImage();
    std::vector<uint8_t> picture(kW * kH * 4);
    VEL_ClearMask(0, 0, 0);
    VEL_InvertMask();
    VEL_CreateMaskFromImage();
    VEL_CreateMaskFromRGBAImageColor(picture.data(), 0, 0, 0, 255);
    VEL_IPLMaskRectangle(0, 0, 3, 3, 100);
    VEL_IPLMaskWand(0, 0, 0, 100, "Connected");
    VEL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    EXPECT_EQ(vel::process::src32(), nullptr);
}

// The amount's value, wrapping modulo 256, on the builders that take an amount.
TEST_F(MaskBuild, AmountsWriteTheComplementTimes256AndWrap) {
    struct Case {
        int32_t amount;
        uint16_t expected;
    };
    const Case cases[] = {{0, 0xff00}, {255, 0}, {1, 0xfe00}, {128, 0x7f00},
                          {256, 0xff00}, {-1, 0}, {511, 0}, {INT_MIN, 0xff00}};
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 9, 8, 7, 255);
    std::vector<uint8_t> rgb(kW * kH * 3, 5);
    std::vector<uint8_t> flags(kW * kH, 1);
    for (const Case& c : cases) {
        fill_mask(1);
        VEL_CreateMaskFromRGBAImageColor(picture.data(), 9, 8, 7, c.amount);
        EXPECT_EQ(mask_at(5, 5), c.expected) << c.amount;
        fill_mask(1);
        VEL_CreateMaskFromRGB24ImageColor(rgb.data(), 5, 5, 5, c.amount);
        EXPECT_EQ(mask_at(5, 5), c.expected) << c.amount;
        fill_mask(1);
        VEL_CreateMaskFromFloodMask(flags.data(), c.amount);
        EXPECT_EQ(mask_at(5, 5), c.expected) << c.amount;
    }
}

TEST_F(MaskBuild, ExactColourSelectsOnlyEqualBytesAndLeavesTheRest) {
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 9, 8, 7, 0);
    picture[4 * 3 + 2] = 6;    // (3, 0): blue differs
    picture[4 * 4 + 3] = 200;  // (4, 0): alpha differs, still selected
    fill_mask(1);
    VEL_CreateMaskFromRGBAImageColor(picture.data(), 9, 8, 7, 255);
    EXPECT_EQ(mask_at(0, 0), 0);
    EXPECT_EQ(mask_at(3, 0), 1);
    EXPECT_EQ(mask_at(4, 0), 0);
    // A colour outside the byte range matches nothing.
    fill_mask(1);
    VEL_CreateMaskFromRGBAImageColor(picture.data(), 9 + 256, 8, 7, 255);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 1));
    // The flag plane selects only where the byte is exactly 1.
    std::vector<uint8_t> flags(kW * kH, 0);
    flags[1] = 1;
    flags[2] = 2;
    flags[3] = 255;
    VEL_CreateMaskFromFloodMask(flags.data(), 100);
    EXPECT_EQ(mask_at(1, 0), (255 - 100) * 256);
    EXPECT_EQ(mask_at(2, 0), 1);
    EXPECT_EQ(mask_at(3, 0), 1);
}

TEST_F(MaskBuild, DifferenceWritesTheLowSixteenBitsOfTheValue) {
    std::vector<uint8_t> a = solid_rgba32(kW, kH, 1, 2, 3, 4);
    std::vector<uint8_t> b = a;
    b[5 * 4 + 3] = 5;  // (5, 0): alpha differs
    b[6 * 4 + 0] = 0;  // (6, 0): red differs
    fill_mask(9);
    VEL_CreateMaskFromDiff_RGBA32(a.data(), b.data(), 0x12345);
    EXPECT_EQ(mask_at(5, 0), 0x2345);
    EXPECT_EQ(mask_at(6, 0), 0x2345);
    EXPECT_EQ(mask_at(7, 0), 9);
}

// The range builders at the edge of their limit: tolerance 10 gives T = 25.
TEST_F(MaskBuild, RangeBuildersAcceptUpToTheLimitAndNotOneMore) {
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 0, 0, 0, 0);
    auto put = [&](int i, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &picture[static_cast<size_t>(i) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    put(0, 125, 100, 75, 100);  // colour: each channel 25 off (100, 75, 100)
    put(1, 126, 100, 75, 126);  // red 26 off; alpha 26 off
    put(2, 55, 55, 57, 125);    // luminance 167 / 3 = 55
    put(3, 56, 56, 56, 74);     // luminance 56; alpha 26 below
    auto selected = [&](auto build) {
        fill_mask(65535);
        build();
        std::string s;
        for (int i = 0; i < 4; ++i) s += mask_at(i, 0) == 0 ? '#' : '.';
        return s;
    };
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageColorRange(picture.data(), 100, 75, 100, 10, 255);
              }),
              "#...");
    // Reference (30, 30, 32): 92 / 3 = 30.
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageLuminanceRange(picture.data(), 30, 30, 32, 10, 255);
              }),
              "..#.");
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageAlphaRange(picture.data(), 100, 10, 255);
              }),
              "#.#.");
    // 100 % gives T = 256, which accepts every byte; a negative tolerance accepts none.
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageColorRange(picture.data(), 255, 0, 255, 100, 255);
              }),
              "####");
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageAlphaRange(picture.data(), 100, -1, 255);
              }),
              "....");
    // Tolerance 50 gives T = trunc(128.0) = 128: alpha 128 is in, 129 out.
    put(0, 0, 0, 0, 128);
    put(1, 0, 0, 0, 129);
    put(2, 0, 0, 0, 0);
    put(3, 0, 0, 0, 255);
    EXPECT_EQ(selected([&] {
                  VEL_CreateMaskFromRGBAImageAlphaRange(picture.data(), 0, 50, 255);
              }),
              "#.#.");
}

TEST(MaskHue, TheThreeTestsMakeTheDistanceCircular) {
    // Around red (0) with T = 18, hue 350 passes the third test; around 350, hue 0 passes
    // the second. 20 degrees away is outside.
    EXPECT_TRUE(vel::mask::hue_within(350, 0, 18));
    EXPECT_TRUE(vel::mask::hue_within(0, 350, 18));
    EXPECT_FALSE(vel::mask::hue_within(340, 0, 18));
    EXPECT_TRUE(vel::mask::hue_within(18.9, 0, 18));  // trunc(18.9) = 18
    EXPECT_FALSE(vel::mask::hue_within(19, 0, 18));
    // Grey (-1) against grey, and against red with T = 0 the difference is -1.
    EXPECT_TRUE(vel::mask::hue_within(-1, -1, 0));
    EXPECT_FALSE(vel::mask::hue_within(-1, 0, 0));
    EXPECT_TRUE(vel::mask::hue_within(-1, 0, 1));
}

TEST_F(MaskBuild, HueRangeOnPicturesAroundZeroAndForGrey) {
    // Hues: (240, 0, 40) 350, (240, 0, 80) 340, (255, 0, 0) 0, (240, 60, 0) 15, (240, 80, 0) 20,
    // (128, 128, 128) and (0, 0, 0) grey.
    const uint8_t colours[][3] = {{240, 0, 40}, {240, 0, 80}, {255, 0, 0}, {240, 60, 0},
                                  {240, 80, 0}, {128, 128, 128}, {0, 0, 0}};
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 0, 0, 255, 255);  // blue, 240
    for (int i = 0; i < 7; ++i) std::memcpy(&picture[static_cast<size_t>(i) * 4], colours[i], 3);
    auto selected = [&](int r, int g, int b, int tolerance) {
        fill_mask(65535);
        VEL_CreateMaskFromRGBAImageHueRange(picture.data(), r, g, b, tolerance, 255);
        std::string s;
        for (int i = 0; i < 8; ++i) s += mask_at(i, 0) == 0 ? '#' : '.';
        return s;
    };
    // Red, tolerance 10 (T = 18): 350 and 15 are near, 340 and 20 not; greys (-1) are one
    // degree from 0.
    EXPECT_EQ(selected(255, 0, 0, 10), "#.##.##.");
    // Tolerance 12 (T = 21) takes 340 and 20 too.
    EXPECT_EQ(selected(255, 0, 0, 12), "#######.");
    // Around 350 hue 0 passes the second test.
    EXPECT_EQ(selected(240, 0, 40, 10), "###..##.");
    // A grey reference (-1) takes the greys at any tolerance, reds of hue up to T - 1 and,
    // through the third test, hues from 359 - T up: tolerance 9 (T = 16) takes hue 15,
    // tolerance 8 (T = 14) does not; both take 350.
    EXPECT_EQ(selected(100, 100, 100, 0), ".....##.");
    EXPECT_EQ(selected(100, 100, 100, 9), "#.##.##.");
    EXPECT_EQ(selected(100, 100, 100, 8), "#.#..##.");
}

TEST_F(MaskBuild, LayerBrightnessAndAlphaToTheMaskAndBack) {
    fill_layer(0, 0, 0, 65535);
    VEL_CreateMaskFromImage();
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
    fill_layer(0xff00, 0xff00, 0xff00, 65535);
    VEL_CreateMaskFromImage();
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 0));
    set_layer_px(1, 0, 0x1000, 0x2000, 0x3003, 0);  // L = 0x2001
    set_layer_px(2, 0, 255, 256, 257, 0);           // L = 256
    set_layer_px(3, 0, 65281, 65281, 65280, 0);     // L = 65280
    VEL_CreateMaskFromImage();
    EXPECT_EQ(mask_at(1, 0), 0xff00 - 0x2001);
    EXPECT_EQ(mask_at(2, 0), 0xff00 - 256);
    EXPECT_EQ(mask_at(3, 0), 0);

    set_layer_px(4, 0, 1, 2, 3, 0x1234);
    VEL_CreateMaskFromAlpha();
    EXPECT_EQ(mask_at(4, 0), 0x1234);
    set_mask(4, 0, 0x4321);
    VEL_CreateAlphaFromMask();
    EXPECT_EQ(layer_px(4, 0)[3], 0x4321);
    EXPECT_EQ(layer_px(4, 0)[2], 3);  // colour untouched
}

TEST_F(MaskBuild, ImageFromMaskShowsOpenBlackAndProtectedWhite) {
    fill_layer(1, 2, 3, 4);
    set_mask(0, 0, 65535);
    set_mask(1, 0, 0);
    set_mask(2, 0, 0x1000);
    set_mask(3, 0, 0x00ff);  // 65535 - 255 = 0xff00
    VEL_CreateImageFromMask();
    const uint16_t expected[] = {0, 0xff00, 0xefff, 0xff00};
    for (int x = 0; x < 4; ++x) {
        const uint16_t* p = layer_px(x, 0);
        EXPECT_EQ(p[0], expected[x]) << x;
        EXPECT_EQ(p[1], expected[x]) << x;
        EXPECT_EQ(p[2], expected[x]) << x;
        EXPECT_EQ(p[3], 65535) << x;
    }
}

TEST_F(MaskBuild, ApplyToAlphaScalesByTheHighByteEvenWhenDisabled) {
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 1, 2, 3, 200);
    set_mask(0, 0, 0x8000);  // (128 x 200) >> 8 = 100
    set_mask(1, 0, 0);
    // Open: (255 x 200) >> 8 = 199.
    VEL_EnableMask(0);
    VEL_ApplyMaskToAlpha_RGBA32(picture.data());
    EXPECT_EQ(picture[3], 100);
    EXPECT_EQ(picture[7], 0);
    EXPECT_EQ(picture[11], 199);
    EXPECT_EQ(picture[8], 1);  // colour untouched
}

TEST_F(MaskBuild, ApplyToTheProcessingSourceOnlyWithTheBufferAndTheMaskEnabled) {
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();  // no buffer: nothing
    fill_layer(0xff00, 0xff00, 0xff00, 0xff00);
    VEL_IPLAllocSrcBuffer32();
    set_mask(0, 0, 0x8000);
    VEL_EnableMask(0);
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();
    EXPECT_EQ(vel::process::src32()[3], 255);
    VEL_EnableMask(1);
    VEL_ApplyMaskToAlpha_IPLSrcRGBA();
    EXPECT_EQ(vel::process::src32()[3], 127);  // (128 x 255) >> 8
    EXPECT_EQ(vel::process::src32()[7], 254);  // (255 x 255) >> 8
}

TEST_F(MaskBuild, ReplaceByAlphaRangeAndColourFromFlags) {
    std::vector<uint8_t> picture = solid_rgba32(kW, kH, 1, 2, 3, 0);
    picture[3] = 25;
    picture[7] = 26;
    VEL_ReplaceFromRGBAImageAlphaRange(picture.data(), 0, 10, 9, 8, 7, 6);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin(), picture.begin() + 12),
              (std::vector<uint8_t>{9, 8, 7, 6, 1, 2, 3, 26, 9, 8, 7, 6}));
    std::vector<uint8_t> flags(kW * kH, 0);
    flags[1] = 1;
    flags[2] = 3;
    VEL_ColorRGBA32FromFloodMask(picture.data(), flags.data(), 40, 50, 60, 70);
    EXPECT_EQ(std::vector<uint8_t>(picture.begin() + 4, picture.begin() + 12),
              (std::vector<uint8_t>{40, 50, 60, 70, 9, 8, 7, 6}));
}

TEST_F(MaskBuild, MaskChangesAreUndoneByTheHostsSavedStep) {
    VEL_SetUndoLevels(4);
    VEL_SetUndoMB(64);
    VEL_SaveUndoBuffer(1, 1);  // the state before: an open mask
    VEL_IPLMaskRectangle(2, 2, 5, 5, 100);
    EXPECT_EQ(mask_at(3, 3), 0);
    VEL_SaveUndoBuffer(1, 1);
    VEL_Undo();
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
}

}  // namespace

namespace {

// The mask's hue is the colour models' HSV hue, double for double, on a sample of colours
// that covers every ordering of the channels, ties and greys.
TEST(MaskHue, EqualsTheColourModelsHue) {
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7) {
                double h = -1, s = 0, v = 0;
                vel::imaging::rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0, h, s, v);
                ASSERT_EQ(vel::mask::hue_of(uint8_t(r), uint8_t(g), uint8_t(b)), h)
                    << r << " " << g << " " << b;
            }
}

}  // namespace

namespace {

// Large pages remember each colour's answer: the mask must be the one the per-pixel test
// gives, whatever order the colours come in.
TEST(MaskHue, LargePagesGiveThePerPixelAnswer) {
    constexpr int w = 1024, h = 1024;
    VEL_CreateImage(nullptr, w, h, 32, 0);
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4);
    uint32_t s = 99;
    for (size_t i = 0; i < picture.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        picture[i] = uint8_t(s >> 24), picture[i + 1] = uint8_t(s >> 16 & 0x1f),
        picture[i + 2] = uint8_t(s >> 8 & 0x1f);
    }
    VEL_CreateMaskFromRGBAImageHueRange(picture.data(), 255, 0, 0, 7, 255);
    const double reference = vel::mask::hue_of(255, 0, 0);
    size_t wrong = 0, selected = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const uint8_t* p = &picture[i * 4];
        const bool near = vel::mask::hue_within(vel::mask::hue_of(p[0], p[1], p[2]), reference, 12);
        selected += near;
        wrong += (vel::writable_mask()[i] == 0) != near;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(selected, 0u);
    EXPECT_LT(selected, static_cast<size_t>(w) * h);
    VEL_DeleteImage();
    reset_subsystems();
}

}  // namespace
