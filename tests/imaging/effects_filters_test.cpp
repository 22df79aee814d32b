// The filtering numbered effects against direct computations on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/effects.h"

namespace {

using namespace vel::imaging;

// Packed four-byte pixels with no row padding: at returns the first byte of pixel (x, y) and the
// view's stride is exactly w * 4.
struct Bgra {
    int w, h;
    std::vector<uint8_t> px;
    uint8_t* at(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    ImageView view() { return {px.data(), w, h, 4, ptrdiff_t(w) * 4}; }
};

// Every byte comes from a 32-bit linear congruential sequence seeded by seed, taking the top byte
// of each state because the low bits of such a sequence repeat with short periods; the same seed
// always gives the same picture.
Bgra random_picture(int w, int h, uint32_t seed) {
    Bgra p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (uint8_t& b : p.px) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return p;
}

// Repeats the four-byte pixel v over the whole picture; i % 4 picks which of its bytes goes at
// each position.
Bgra flat(int w, int h, std::array<uint8_t, 4> v) {
    Bgra p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < p.px.size(); ++i) p.px[i] = v[i % 4];
    return p;
}

// Adds one effect, sets the given slots in order and runs it in place; returns false when
// add_effect refuses the number (negative index) or execution fails.
bool run(Bgra& p, int number, std::vector<std::pair<int, int32_t>> slots) {
    EffectRunner r;
    const int i = r.add_effect(number);
    if (i < 0) return false;
    for (auto [s, v] : slots) r.set_value(i, s, v);
    return r.execute_on_image(p.view());
}

TEST(NumberedFilters, MaximumAndMinimumTakeTheSquareWindowsExtremes) {
    for (const int radius : {1, 2, 40}) {
        Bgra src = random_picture(9, 7, 3);
        Bgra mx = src, mn = src;
        ASSERT_TRUE(run(mx, 25, {{3, radius}}));
        ASSERT_TRUE(run(mn, 26, {{3, radius}}));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                for (int c = 0; c < 4; ++c) {
                    // hi and lo start at opposite ends of the byte range so the first sample in
                    // the window replaces both. The window is clipped to the 9 x 7 picture, so
                    // radius 40 expects the whole picture's extremes per channel.
                    int hi = 0, lo = 255;
                    for (int j = std::max(0, y - radius); j <= std::min(6, y + radius); ++j)
                        for (int i = std::max(0, x - radius); i <= std::min(8, x + radius); ++i) {
                            hi = std::max<int>(hi, src.at(i, j)[c]);
                            lo = std::min<int>(lo, src.at(i, j)[c]);
                        }
                    ASSERT_EQ(mx.at(x, y)[c], hi) << radius << " " << x << "," << y;
                    ASSERT_EQ(mn.at(x, y)[c], lo) << radius << " " << x << "," << y;
                }
    }
}

TEST(NumberedFilters, FlatPicturesGiveNoEdgesAFlatReliefAndAnUnchangedBump) {
    Bgra edges = flat(6, 5, {40, 90, 200, 177});
    ASSERT_TRUE(run(edges, 19, {{3, 255}, {4, 0}, {5, 0}}));
    // A flat picture has no gradient anywhere, so every colour byte must become 0 while alpha 177
    // passes through.
    EXPECT_EQ(edges.px, flat(6, 5, {0, 0, 0, 177}).px);

    Bgra relief = flat(6, 5, {40, 90, 200, 177});
    ASSERT_TRUE(run(relief, 23, {{3, 200}, {4, 135}, {5, 45}, {7, 0}}));
    EXPECT_EQ(relief.px, flat(6, 5, {128, 128, 128, 177}).px);

    Bgra bump = flat(6, 5, {40, 90, 200, 177});
    ASSERT_TRUE(run(bump, 27, {{3, 100}, {4, 3}, {5, 0}}));
    EXPECT_EQ(bump.px, flat(6, 5, {40, 90, 200, 177}).px);
}

TEST(NumberedFilters, EdgesOfAStepAreSobelMagnitudes) {
    // Columns 0..2 black, 3..5 white: the Sobel x gradient at columns 2 and 3 is 4 x 255.
    Bgra step = flat(6, 4, {0, 0, 0, 255});
    // Only the first three bytes of columns 3..5 are set to 255; alpha is already 255 everywhere.
    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 6; ++x) std::fill_n(step.at(x, y), 3, uint8_t(255));
    ASSERT_TRUE(run(step, 19, {{3, 0}, {4, 0}, {5, 0}}));
    for (int y = 0; y < 4; ++y) {
        // Columns 1 and 5 lie away from the step and stay 0, while 4 x 255 at columns 2 and 3
        // clamps to 255.
        EXPECT_EQ(step.at(1, y)[0], 0);
        EXPECT_EQ(step.at(2, y)[1], 255);
        EXPECT_EQ(step.at(3, y)[2], 255);
        EXPECT_EQ(step.at(5, y)[0], 0);
    }
}

TEST(NumberedFilters, ColorizeKeepsLightnessAndScalesByStrength) {
    Bgra grey = flat(3, 2, {128, 128, 128, 60});
    Bgra none = grey;
    // Slot 5 at 0 must leave the pixels untouched; at 255 the grey turns red.
    ASSERT_TRUE(run(none, 28, {{3, 0}, {4, 255}, {5, 0}}));
    EXPECT_EQ(none.px, grey.px);
    ASSERT_TRUE(run(grey, 28, {{3, 0}, {4, 255}, {5, 255}}));  // hue 0: red at lightness 0.5
    // Byte 2 is red in this byte order; bytes 0 and 1 may be up to 2 to allow for rounding, and
    // alpha 60 is kept.
    EXPECT_EQ(grey.at(1, 1)[2], 255);
    EXPECT_LE(grey.at(1, 1)[1], 2);
    EXPECT_LE(grey.at(1, 1)[0], 2);
    EXPECT_EQ(grey.at(1, 1)[3], 60);
}

}  // namespace
