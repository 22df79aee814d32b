// The layer adjustments and the single built-in filter effects of the catalogue, through
// the public entry point: parameter mappings, settings that change nothing, alpha, seeds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "effects/adjust_params.h"
#include "effects/catalogue.h"
#include "effects/effect_call.h"
#include "process/filter_test_page.h"

namespace {

using Sliders = std::array<int32_t, 6>;
using Options = std::array<int32_t, 8>;

class AdjustRecipesTest : public FilterPageTest {
protected:
    static constexpr int kW = 9, kH = 7;

    // A page with a random picture (alpha 1..255, so no colour is hidden) in the layer.
    std::vector<uint8_t> start(uint32_t seed = 4) {
        make_page(kW, kH);
        std::mt19937 rng(seed);
        std::vector<uint8_t> pic(size_t(kW) * kH * 4);
        for (size_t i = 0; i < pic.size(); ++i)
            pic[i] = static_cast<uint8_t>(i % 4 == 3 ? 1 + rng() % 255 : rng() % 256);
        put(pic);
        return pic;
    }
    void put(const std::vector<uint8_t>& pic) { VEL_LoadRGBA32(pic.data(), kW * 4, 0); }
    std::vector<uint8_t> layer() {
        std::vector<uint8_t> v(size_t(kW) * kH * 4);
        VEL_GetRGBA32Layer(v.data(), kW * 4, 1);
        return v;
    }
    static int32_t effect(const char* name, Sliders s, Options o = {}, int32_t seed = 0) {
        return VEL_IPLImageProcess(0, name, seed, s[0], s[1], s[2], s[3], s[4], s[5], o[0],
                                   o[1], o[2], o[3], o[4], o[5], o[6], o[7], 0, 0, 0, nullptr);
    }
};

constexpr Sliders kMid = {500, 500, 500, 500, 500, 500};

const char* const kAdjustRows[] = {
    "Brightness and Contrast", "Brightness Histogram Equalize", "Brightness Histogram Stretch",
    "Brightness Histogram Stretch HSL", "Gamma", "Histogram Equalize", "Hyper Saturation",
    "Threshold", "Tint", "Duotone", "Adjust Color Balance", "Adjust HSL", "Adjust HSV",
    "Despeckle", "Deinterlace", "Horizontal Flip", "Vertical Flip", "Add Gaussian Noise",
    "Add Uniform Noise", "Add Negative Exponential Noise", "Add Rayleigh Noise",
};
const char* const kBuiltinRows[] = {
    "Anti Alias",      "Adaptive Blur",   "Detail Blur",      "Value Blur", "Hyper Contrast",
    "Adjust Lab",      "Basic Threshold", "Line Art Cleaner", "Bas Relief", "Vignette",
};

// Consecutive cases pin a mapping that is linear on each side of 500: from 0 to 500 the factor
// climbs 11 per 500 (250 gives -4.5), and from 500 to 1000 it climbs 9 per 500 (750 gives 5.5).
TEST(AdjustParams, HyperSaturationFactor) {
    struct Case {
        int32_t slider;
        double factor;
    };
    for (const Case& c : {Case{500, 1.0}, Case{1000, 10.0}, Case{0, -10.0}, Case{750, 5.5},
                          Case{250, -4.5}}) {
        // The function takes the slider already scaled by 0.1, so 750 arrives as 75.0.
        const float f = static_cast<float>(c.slider) * 0.1f;
        EXPECT_NEAR(vel::effects::hyper_saturation_factor(f), c.factor, 1e-5) << c.slider;
    }
}

// Option N is options[N-1], and only its low byte counts: group 3 reads option 3 (1, on), group 4
// reads 257 (low byte 1, on), and group 5 reads 2 (off). An enabled group shifts each channel by
// (slider - 500) / 10, so 900 gives 40 and 100 gives -40.
TEST(AdjustParams, ColourBalanceGroupsFollowTheirOptionsLowByte) {
    const int32_t sliders[6] = {900, 100, 500, 0, 0, 0};
    const int32_t options[8] = {0, 0, 1, 257, 2, 0, 0, 0};
    const auto call =
        vel::effects::make_call("x", 0, sliders, options, 0, 0, 0, nullptr, 4, 4);
    const auto shadows = vel::effects::colour_balance_shift(call, 3);
    const auto midtones = vel::effects::colour_balance_shift(call, 4);
    const auto highlights = vel::effects::colour_balance_shift(call, 5);
    EXPECT_EQ(shadows.red, 40);
    EXPECT_EQ(shadows.green, -40);
    EXPECT_EQ(shadows.blue, 0);
    // A disabled group gives zero shifts, whatever the sliders.
    EXPECT_EQ(midtones.red, 40);  // 257 has low byte 1
    EXPECT_EQ(highlights.red, 0);
    EXPECT_EQ(highlights.green, 0);
}

// Both lists must resolve to a catalogue row that carries a recipe; a name that is present but
// unbuilt fails the second check.
TEST_F(AdjustRecipesTest, EveryRowIsInTheCatalogue) {
    for (const char* name : kAdjustRows) {
        const auto* row = vel::effects::find_effect(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_NE(row->recipe, nullptr) << name;
    }
    for (const char* name : kBuiltinRows) {
        const auto* row = vel::effects::find_effect(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_NE(row->recipe, nullptr) << name;
    }
}

// Each case gets a fresh page holding the same seed-4 picture, and must return it byte for byte.
// With colour balance, either all three range options are off, or the ranges are on but every
// slider sits at 500, which gives a zero shift.
TEST_F(AdjustRecipesTest, NeutralSettingsLeaveThePicture) {
    struct Case {
        const char* name;
        Sliders s;
        Options o;
    };
    const Case cases[] = {
        {"Brightness and Contrast", kMid, {}},
        {"Gamma", kMid, {}},
        {"Hyper Saturation", kMid, {}},
        {"Tint", kMid, {}},
        {"Adjust Color Balance", {900, 100, 700, 500, 0, 0}, {}},  // every range switched off
        {"Adjust Color Balance", kMid, {0, 0, 1, 1, 1}},
        // trunc(100 x 2.55) is 254 in double precision: 1001 is the first slider at 255.
        {"Threshold", {0, 1001, 0, 0, 0, 0}, {}},
        {"Add Gaussian Noise", {0}, {}},
        {"Add Uniform Noise", {0}, {}},
        {"Add Negative Exponential Noise", {0}, {}},
        {"Add Rayleigh Noise", {0}, {}},
    };
    for (const Case& c : cases) {
        // Every pass builds a new page and loads a new copy of the picture, so no case sees what
        // an earlier one left behind.
        const std::vector<uint8_t> pic = start();
        ASSERT_EQ(effect(c.name, c.s, c.o), 1);
        EXPECT_EQ(layer(), pic) << c.name;
        // This is called by hand so that the next start() begins from a clean page; gtest calls it
        // again once the test ends.
        TearDown();
    }
}

// Non-neutral sliders, options 3 to 5 on and seed 5 must leave every alpha byte exactly as it was
// while changing at least one colour byte somewhere.
TEST_F(AdjustRecipesTest, ColourOnlyRowsKeepAlpha) {
    const char* const colour_rows[] = {
        "Brightness and Contrast", "Brightness Histogram Equalize",
        "Brightness Histogram Stretch", "Brightness Histogram Stretch HSL", "Gamma",
        "Hyper Saturation", "Tint", "Duotone", "Adjust Color Balance", "Adjust HSL",
        "Adjust HSV", "Despeckle", "Add Gaussian Noise", "Add Uniform Noise",
        "Add Negative Exponential Noise", "Add Rayleigh Noise",
    };
    for (const char* name : colour_rows) {
        const std::vector<uint8_t> pic = start();
        ASSERT_EQ(effect(name, {800, 200, 650, 700, 300, 100}, {0, 0, 1, 1, 1}, 5), 1);
        const std::vector<uint8_t> out = layer();
        bool colour_moved = false;
        for (size_t i = 0; i < pic.size(); ++i) {
            if (i % 4 == 3)
                ASSERT_EQ(out[i], pic[i]) << name << " byte " << i;
            else
                colour_moved |= out[i] != pic[i];
        }
        EXPECT_TRUE(colour_moved) << name;
        TearDown();
    }
}

// Seed 77 twice must give identical layers and seed 78 a different one; put(pic) reloads the
// original before each run, because the effect wrote into the layer.
TEST_F(AdjustRecipesTest, NoiseRepeatsWithItsSeed) {
    for (const char* name : {"Add Gaussian Noise", "Add Uniform Noise",
                             "Add Negative Exponential Noise", "Add Rayleigh Noise"}) {
        const std::vector<uint8_t> pic = start();
        effect(name, kMid, {}, 77);
        const std::vector<uint8_t> first = layer();
        put(pic);
        effect(name, kMid, {}, 77);
        EXPECT_EQ(layer(), first) << name;
        put(pic);
        effect(name, kMid, {}, 78);
        EXPECT_NE(layer(), first) << name;
        // Option 3 makes grey grain: on a grey picture every pixel stays grey.
        std::vector<uint8_t> grey(pic.size(), 128);
        put(grey);
        // Slider 100 with option 3 on: on an all-128 picture, red, green and blue must stay equal
        // in every pixel.
        effect(name, {100}, {0, 0, 1}, 77);
        const std::vector<uint8_t> out = layer();
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(out[i], out[i + 1]) << name;
            ASSERT_EQ(out[i], out[i + 2]) << name;
        }
        TearDown();
    }
}

TEST_F(AdjustRecipesTest, SaturationFactorsReachThePicture) {
    // Slider 0 (factor -10, taken as 0) turns the picture grey; 1000 (factor 10) pushes a
    // muted colour to the ends.
    std::vector<uint8_t> pic = start();
    ASSERT_EQ(effect("Hyper Saturation", {0}), 1);
    std::vector<uint8_t> out = layer();
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_EQ(out[i], out[i + 1]);
        ASSERT_EQ(out[i], out[i + 2]);
    }
    std::vector<uint8_t> muted(pic.size());
    for (size_t i = 0; i < muted.size(); i += 4) {
        muted[i] = 140;
        muted[i + 1] = 120;
        muted[i + 2] = 110;
        muted[i + 3] = 255;
    }
    put(muted);
    ASSERT_EQ(effect("Hyper Saturation", {1000}), 1);
    out = layer();
    // grey g = 125: red 125 + 10 x 15 = 275 -> 255, blue 125 - 150 -> 0.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 0);
}

TEST_F(AdjustRecipesTest, FlipsAndDeinterlaceMovePixels) {
    const std::vector<uint8_t> pic = start();
    // This returns the four RGBA bytes of pixel (x, y) as a vector, so a whole pixel is compared
    // in one assertion.
    auto px = [](const std::vector<uint8_t>& v, int x, int y) {
        const size_t i = (size_t(y) * kW + size_t(x)) * 4;
        return std::vector<uint8_t>(v.begin() + long(i), v.begin() + long(i) + 4);
    };
    ASSERT_EQ(effect("Horizontal Flip", kMid), 1);
    std::vector<uint8_t> out = layer();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(px(out, x, y), px(pic, kW - 1 - x, y));
    put(pic);
    ASSERT_EQ(effect("Vertical Flip", kMid), 1);
    out = layer();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(px(out, x, y), px(pic, x, kH - 1 - y));
    // Deinterlace: option 3 off blends the odd rows, on copies the row above.
    put(pic);
    ASSERT_EQ(effect("Deinterlace", kMid, {0, 0, 0}), 1);
    out = layer();
    // Only the red byte of row 1 is checked. It must be the mean of rows 0 and 2, rounded up: reds
    // 10 and 13 give (23 + 1) / 2 = 12.
    for (int x = 0; x < kW; ++x)
        EXPECT_EQ(out[size_t(kW + x) * 4], (pic[size_t(x) * 4] + pic[size_t(2 * kW + x) * 4] + 1) / 2);
    put(pic);
    // 257 has low byte 1, so copy mode is on and row 1 repeats row 0 exactly.
    ASSERT_EQ(effect("Deinterlace", kMid, {0, 0, 256 + 1}), 1);  // low byte 1
    out = layer();
    for (int x = 0; x < kW; ++x) EXPECT_EQ(px(out, x, 1), px(pic, x, 0));
}

// After Threshold with every slider at 500, each byte of the layer, alpha included, is 0 or 255.
TEST_F(AdjustRecipesTest, ThresholdAndEqualizeIncludeAlpha) {
    // Threshold at 127 over all four channels: alpha becomes 0 or 255 as well.
    std::vector<uint8_t> pic = start();
    ASSERT_EQ(effect("Threshold", kMid), 1);
    for (uint8_t v : layer()) ASSERT_TRUE(v == 0 || v == 255);
    // Equalising over 0..255 leaves channels of the two levels 0 and 255 and a channel of
    // one level (alpha) as they are.
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = i % 4 == 3 || (i / 4) % 2 ? 255 : 0;
    put(pic);
    // Sliders 0 and 1000 select the full 0..255 range, and the layer must come back unchanged.
    ASSERT_EQ(effect("Histogram Equalize", {0, 1000}), 1);
    EXPECT_EQ(layer(), pic);
}

// The left kW / 2 = 4 columns are opaque white and the rest are all zero. After blurring at full
// strength, any pixel with alpha above 16 must keep its red at 240 or more; pixels that are nearly
// transparent are not checked.
TEST_F(AdjustRecipesTest, BlursWorkOnPremultipliedColour) {
    // An opaque white half next to a transparent half whose hidden colour is black: the
    // blurring filters must not pull the black into the white.
    for (const char* name : {"Anti Alias", "Adaptive Blur", "Detail Blur", "Value Blur"}) {
        // The page is made here rather than through start(), because the picture is drawn by hand
        // instead of at random.
        make_page(kW, kH);
        std::vector<uint8_t> pic(size_t(kW) * kH * 4, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW / 2; ++x)
                for (int c = 0; c < 4; ++c) pic[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)] = 255;
        put(pic);
        ASSERT_EQ(effect(name, {1000, 1000, 1000, 1000, 0, 0}), 1);
        const std::vector<uint8_t> out = layer();
        for (size_t i = 0; i < out.size(); i += 4)
            if (out[i + 3] > 16) {
                ASSERT_GE(out[i], 240) << name << " pixel " << i / 4;
            }
        TearDown();
    }
}

}  // namespace
