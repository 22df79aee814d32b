// The colour-only effects on the RGB24 pair, run through the catalogue's entry point.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/sharpen.h"
#include "process/filter_test_page.h"

namespace {

using Pixels = std::vector<uint8_t>;

// Each test builds a kW by kH page with make_page, loads an 8-bit picture into the current layer,
// runs one catalogue row through VEL_IPLImageProcess and reads the layer back at 8 bits per
// channel.
class Colour24RecipesTest : public FilterPageTest {
protected:
    // A page whose layer holds a varied picture: colour ramps, a dark blob with a bright
    // speck in it, and alpha varying from 40 to 255 (never 0, so colours stay readable).
    void SetUp() override { make_page(kW, kH); }

    Pixels picture() const {
        Pixels px(size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &px[(size_t(y) * kW + x) * 4];
                // The blob is the 5 x 5 square with x and y in 3..7. Its red and green are fixed
                // dark values, while blue and alpha keep following the ramps.
                const bool blob = x >= 3 && x < 8 && y >= 3 && y < 8;
                // Outside the blob, red rises by 12 per column, from 30 at x = 0 to 186 at x = 13.
                // Green falls by 9 per row, from 200 to 110 at y = 10.
                p[0] = uint8_t(blob ? 20 : 30 + 12 * x);
                p[1] = uint8_t(blob ? 30 : 200 - 9 * y);
                p[2] = uint8_t((x * 37 + y * 11) % 256);
                p[3] = uint8_t(40 + (x + y) * 7);
            }
        // The speck at (5, 5) lies inside the blob and is written after the loop, so its 250
        // overrides the blob colour. Its alpha stays 40 + 10 * 7 = 110.
        uint8_t* speck = &px[(size_t(5) * kW + 5) * 4];
        speck[0] = speck[1] = speck[2] = 250;
        return px;
    }
    void set_layer(const Pixels& px) {
        std::vector<uint16_t> wide(px.size());
        // Repeating the byte in both halves spreads 0..255 over the full 16-bit range, so 128
        // becomes 0x8080 and 255 becomes 0xFFFF. The stride kW * 8 is four 16-bit channels per
        // pixel.
        for (size_t i = 0; i < px.size(); ++i) wide[i] = uint16_t(px[i] << 8 | px[i]);
        // ASSERT_GT in a void helper returns only from the helper, so a failed load does not stop
        // the calling test.
        ASSERT_GT(VEL_SetRGBA64Layer(wide.data(), kW * 8, 1), 0);
    }
    Pixels layer() {
        Pixels px(size_t(kW) * kH * 4);
        EXPECT_GT(VEL_GetRGBA32Layer(px.data(), kW * 4, 1), 0);
        return px;
    }
    // The six sliders, eight options, seed and RGB triple are passed in the order
    // VEL_IPLImageProcess takes them. The options default to zero and the seed to 7.
    static void apply(const std::string& name, std::array<int32_t, 6> s,
                      std::array<int32_t, 8> o = {}, int32_t seed = 7,
                      std::array<int32_t, 3> rgb = {0, 0, 0}) {
        ASSERT_EQ(VEL_IPLImageProcess(0, name.c_str(), seed, s[0], s[1], s[2], s[3], s[4], s[5],
                                      o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], rgb[0],
                                      rgb[1], rgb[2], nullptr),
                  1);
    }
    // The layer's colour as an RGB24 picture.
    static Pixels rgb24_of(const Pixels& rgba) {
        // The alpha byte of each pixel is dropped, so 154 pixels give 616 RGBA bytes in and 462
        // RGB bytes out.
        Pixels out(rgba.size() / 4 * 3);
        for (size_t i = 0; i < rgba.size() / 4; ++i)
            for (size_t c = 0; c < 3; ++c) out[i * 3 + c] = rgba[i * 4 + c];
        return out;
    }
    static Pixels colour_only(const Pixels& rgba) { return rgb24_of(rgba); }
    // The view borrows the buffer, with 3 channels and a stride of kW * 3 = 42 bytes. The vector
    // must outlive it and must not be resized while it is in use.
    vel::imaging::ImageView view(Pixels& rgb) { return {rgb.data(), kW, kH, 3, kW * 3}; }

    static constexpr int kW = 14, kH = 11;
};

const char* const kRows[] = {
    "Oil Paint", "Watercolor Tint", "Stipple", "Dust and Scratches", "Sharpen", "Sharpen More",
    "Unsharp Mask", "Crackle", "Gausy", "Scribble", "Emboss", "Edge2", "Negative",
    "Posterize", "Solarize", "Histogram Stretch", "Halftone", "Color Noise", "Bevel",
    "Grayscale", "Fingerprint", "Hugo Noise", "Perlin Noise"};

TEST_F(Colour24RecipesTest, EveryRowChangesColourOnlyAndRepeats) {
    for (const char* name : kRows) {
        SCOPED_TRACE(name);
        const Pixels before = picture();
        Pixels results[2];
        // Both runs start from the same layer, a refreshed source and seed 7, so equal results
        // show that a row gives the same output for the same input.
        for (Pixels& result : results) {
            set_layer(before);
            VEL_IPLUpdateSrcBuffer32();  // "as is" rows read S as the caller left it
            apply(name, {500, 500, 500, 500, 500, 500}, {0, 0, 0, 0, 0, 0, 0, 0});
            result = layer();
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_NE(colour_only(results[0]), colour_only(before));
        // Alpha bytes sit at every fourth index starting at 3, and each one must come through
        // unchanged.
        for (size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(results[0][i], before[i]);
    }
}

TEST_F(Colour24RecipesTest, UnsharpMaskRunsAtLeastOnceAndRepeatsByTheFourthSlider) {
    const Pixels before = picture();
    // s1 0: threshold 0; s2 1000: amount 1; s3 500: deviation 2.2.
    Pixels once = rgb24_of(before), twice;
    Pixels tmp(once.size());
    ASSERT_TRUE(vel::imaging::unsharp_mask(view(once), view(tmp), 0, 1.0, 2.2, 7));
    once = tmp;
    twice = once;
    ASSERT_TRUE(vel::imaging::unsharp_mask(view(twice), view(tmp), 0, 1.0, 2.2, 7));
    twice = tmp;
    ASSERT_NE(once, twice);
    // An s4 of 0, -500 or 199 must give a single pass and 200 must give two. This places the
    // switch between 199 and 200.
    for (const auto& [s4, expected] : {std::pair{0, &once}, std::pair{-500, &once},
                                       std::pair{199, &once}, std::pair{200, &twice}}) {
        SCOPED_TRACE(s4);
        set_layer(before);
        apply("Unsharp Mask", {0, 1000, 500, s4, 0, 0});
        EXPECT_EQ(rgb24_of(layer()), *expected);
    }
}

TEST_F(Colour24RecipesTest, DustAndScratchesRadiusIsAtLeastTwo) {
    const Pixels before = picture();
    // Each call filters a fresh RGB copy of the same picture, so the expected results do not
    // depend on the order in which they are computed.
    auto expected = [&](int radius) {
        Pixels rgb = rgb24_of(before), out(rgb.size());
        // s2 1000: threshold trunc(255 - 255.9) = 0; s3 1000: strength 1.
        EXPECT_TRUE(vel::imaging::dust_and_scratches(view(rgb), view(out), radius, 0, 1.0, 7));
        return out;
    };
    // Radii 1, 2 and 3 give different pictures, so a radius raised to 2 can be seen in the output.
    ASSERT_NE(expected(2), expected(3));
    ASSERT_NE(expected(2), expected(1));
    // An s1 of 10, 0 or -70 must all give radius 2, and 30 must give radius 3.
    for (const auto& [s1, radius] : {std::pair{10, 2}, std::pair{0, 2}, std::pair{-70, 2},
                                     std::pair{30, 3}}) {
        SCOPED_TRACE(s1);
        set_layer(before);
        apply("Dust and Scratches", {s1, 1000, 1000, 0, 0, 0});
        EXPECT_EQ(rgb24_of(layer()), expected(radius));
    }
}

TEST_F(Colour24RecipesTest, SourceOnlyRowsWorkOnTheLayerColour) {
    const Pixels before = picture();
    set_layer(before);
    apply("Negative", {0, 0, 0, 0, 0, 0});
    const Pixels after = layer();
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], i % 4 == 3 ? before[i] : 255 - before[i]) << i;
}

TEST_F(Colour24RecipesTest, GrayscaleReadsTheSourceBufferAsTheCallerLeftIt) {
    set_layer(picture());
    // S holds a flat colour the layer does not have: the grey comes from S.
    uint8_t* s = src();
    for (int i = 0; i < kW * kH; ++i) {
        s[i * 4] = 200;
        s[i * 4 + 1] = 100;
        s[i * 4 + 2] = 0;
        s[i * 4 + 3] = 255;
    }
    apply("Grayscale", {});
    const Pixels after = layer();
    const int grey = after[0];
    // For this colour, 0.299 * 200 + 0.587 * 100 = 118.5, and the 6 allows for other weightings
    // and rounding.
    EXPECT_NEAR(grey, 0.299 * 200 + 0.587 * 100, 6.0);  // a luminance of S's colour
    for (size_t i = 0; i < after.size(); i += 4) {
        ASSERT_EQ(after[i], grey);
        ASSERT_EQ(after[i + 1], grey);
        ASSERT_EQ(after[i + 2], grey);
    }
}

TEST_F(Colour24RecipesTest, Edge2ShowsAStepAsOneWhiteLine) {
    Pixels px(size_t(kW) * kH * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Columns 0..6 are 30 and columns 7..13 are 220, so the step lies between x = 6 and x = 7.
        const bool right = (i / 4) % kW >= 7;
        px[i] = px[i + 1] = px[i + 2] = right ? 220 : 30;
        px[i + 3] = 255;
    }
    set_layer(px);
    apply("Edge2", {0, 500, 500, 0, 0, 0});
    const Pixels after = layer();
    for (int y = 0; y < kH; ++y) {
        int white = 0;
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &after[(size_t(y) * kW + x) * 4];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            ASSERT_TRUE(p[0] == 0 || p[0] == 255);
            if (p[0]) {
                ++white;
                EXPECT_TRUE(x == 6 || x == 7) << x;
            }
        }
        EXPECT_EQ(white, 1) << "row " << y;
    }
}

TEST_F(Colour24RecipesTest, NoiseRowsFollowTheSeed) {
    for (const char* name : {"Perlin Noise", "Hugo Noise", "Color Noise", "Stipple"}) {
        SCOPED_TRACE(name);
        Pixels seeded[2];
        for (int k = 0; k < 2; ++k) {
            set_layer(picture());
            // Only the seed differs between the two runs (100, then 101), so any difference in
            // output comes from the seed.
            apply(name, {300, 300, 300, 0, 0, 0}, {}, 100 + k);
            seeded[k] = layer();
        }
        EXPECT_NE(seeded[0], seeded[1]);
    }
}

}  // namespace
