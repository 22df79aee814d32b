// The HSL and HSV adjusters on packed RGBA32 pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/colour_adjust.h"

namespace {
using namespace vel::imaging;
using Px = std::array<int, 4>;

// Wraps one pixel in a four-byte buffer, adjusts it with a count of 1 and returns the bytes as
// ints, so whole pixels compare and print as numbers.
Px hsl(Px p, int hue, int sat, int light) {
    uint8_t b[4] = {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
    hsl_adjust_rgba32(b, 1, hue, sat, light);
    return {b[0], b[1], b[2], b[3]};
}
Px hsv(Px p, int hue, int sat, int value) {
    uint8_t b[4] = {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
    hsv_adjust_rgba32(b, 1, hue, sat, value);
    return {b[0], b[1], b[2], b[3]};
}

// With the other two amounts at 0 only the hue moves: red turned 120 is green, 240 and -120 are
// blue, 360 and 480 wrap to red and green, and the fourth byte 9 passes through.
TEST(ColourAdjust, HueShiftsTurnThePrimariesAndWrapOnce) {
    const struct { int shift; Px want; } cases[] = {
        {120, {0, 255, 0, 9}}, {240, {0, 0, 255, 9}}, {-120, {0, 0, 255, 9}},
        {360, {255, 0, 0, 9}}, {480, {0, 255, 0, 9}}, {0, {255, 0, 0, 9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hsl({255, 0, 0, 9}, c.shift, 0, 0), c.want) << "HSL " << c.shift;
        EXPECT_EQ(hsv({255, 0, 0, 9}, c.shift, 0, 0), c.want) << "HSV " << c.shift;
    }
}

TEST(ColourAdjust, GreyTintsUnderHslAndStaysGreyUnderHsv) {
    // HSL grey 128: hue 0, S 0 -> 0.5, L = 128/255: m2 = L + 0.5 - L/2 = 0.75098,
    // m1 = 2L - m2 = 0.25294: (191, 64, 64); shifted by 120 it is green.
    EXPECT_EQ(hsl({128, 128, 128, 200}, 0, 50, 0), (Px{191, 64, 64, 200}));
    EXPECT_EQ(hsl({128, 128, 128, 200}, 120, 50, 0), (Px{64, 191, 64, 200}));
    // HSV has no hue for grey: hue and saturation are set to 0, only the value moves.
    EXPECT_EQ(hsv({128, 128, 128, 200}, 120, 50, 0), (Px{128, 128, 128, 200}));
    EXPECT_EQ(hsv({128, 128, 128, 200}, 120, 50, -100), (Px{0, 0, 0, 200}));
    // Value +30 adds 0.30 to 128 / 255 = 0.50196; times 255 that is 204.5, truncated to 204.
    EXPECT_EQ(hsv({128, 128, 128, 200}, 0, 0, 30), (Px{204, 204, 204, 200}));  // 0.80196
}

TEST(ColourAdjust, SaturationAndLightnessClampAtTheirEnds) {
    EXPECT_EQ(hsl({255, 0, 0, 1}, 0, 0, 100), (Px{255, 255, 255, 1}));
    EXPECT_EQ(hsl({255, 0, 0, 1}, 0, 0, -100), (Px{0, 0, 0, 1}));
    EXPECT_EQ(hsl({255, 0, 0, 1}, 0, -100, 0), (Px{127, 127, 127, 1}));  // L 0.5
    EXPECT_EQ(hsv({255, 0, 0, 1}, 0, -100, 0), (Px{255, 255, 255, 1}));  // V 1, S 0
    EXPECT_EQ(hsv({255, 0, 0, 1}, 0, 0, -50), (Px{127, 0, 0, 1}));
}

TEST(ColourAdjust, NoChangeReturnsEachColourWithinOneTruncationStep) {
    std::vector<uint8_t> px;
    // The steps 15, 17 and 51 all divide 255, so each channel's grid includes both 0 and 255.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) px.insert(px.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 7});
    for (int model = 0; model < 2; ++model) {
        std::vector<uint8_t> out = px;
        if (model == 0) hsl_adjust_rgba32(out.data(), out.size() / 4, 0, 0, 0);
        else hsv_adjust_rgba32(out.data(), out.size() / 4, 0, 0, 0);
        // With no adjustment a byte may lose one step to truncation but never gain: each byte is
        // its input or one below.
        for (size_t i = 0; i < px.size(); ++i) {
            ASSERT_LE(out[i], px[i]) << model << " at " << i;
            ASSERT_GE(out[i] + 1, px[i]) << model << " at " << i;
        }
    }
}

}  // namespace
