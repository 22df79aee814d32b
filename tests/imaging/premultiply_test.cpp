// Premultiplying and unpremultiplying: the worked edge cases, the 16-bit forms, and the
// table-driven loops bit for bit against the per-pixel formulas.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imaging/premultiply.h"
#include "platform/cpu.h"

namespace {
using namespace vel::imaging;

TEST(Premultiply, HalfAlphaWhiteGoesToHalfAndBack) {
    // 128 / 255 x 256 = 128.5 -> 128; 128 x 255 / 128 = 255.
    uint8_t px[4] = {255, 255, 255, 128};
    premultiply_rgba32(px, 1);
    EXPECT_EQ(px[0], 128);
    EXPECT_EQ(px[1], 128);
    EXPECT_EQ(px[2], 128);
    EXPECT_EQ(px[3], 128);
    unpremultiply_rgba32(px, 1);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 128);
}

TEST(Premultiply, ClearAndOpaquePixelsAreLeftAlone) {
    // Five pixels: the loop's group of four and its tail both skip them.
    std::vector<uint8_t> px = {200, 100, 50, 0,   200, 100, 50, 255, 7, 8, 9, 0,
                               7,   8,   9,  255, 1,   2,   3,  0};
    const std::vector<uint8_t> before = px;
    premultiply_rgba32(px.data(), 5);
    EXPECT_EQ(px, before);
    unpremultiply_rgba32(px.data(), 5);
    EXPECT_EQ(px, before);
}

TEST(Premultiply, TheDivisionIsInDoublePrecisionAndUnpremultiplyClamps) {
    // 147 / 255 x 85 is 49 exactly in rationals but 48.999... in doubles: 48.
    uint8_t a[4] = {84, 84, 84, 147};
    premultiply_rgba32(a, 1);
    EXPECT_EQ(a[0], 48);
    // A colour above its alpha (not a premultiplied value) clamps to 255: 200 x 255 / 100.
    uint8_t b[4] = {200, 50, 0, 100};
    unpremultiply_rgba32(b, 1);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 127);  // 127.5
    EXPECT_EQ(b[2], 0);
}

TEST(Premultiply, SixteenBitFormsSkipOnlyClearPixels) {
    uint16_t px[12] = {65535, 65535, 1000, 32768,  // half alpha
                       500,   400,   300,  65535,  // opaque: times 1
                       9,     8,     7,    0};     // clear: untouched
    premultiply_rgba64(px, 3);
    EXPECT_EQ(px[0], 32768);  // trunc(32768 / 65535 x 65535), no + 1
    EXPECT_EQ(px[2], 500);    // trunc(500.0076)
    EXPECT_EQ(px[4], 500);
    EXPECT_EQ(px[8], 9);
    unpremultiply_rgba64(px, 3);
    EXPECT_EQ(px[0], 65535);  // 32768 x 65535 / 32768
    EXPECT_EQ(px[2], 999);    // trunc(500 x 65535 / 32768) = trunc(999.98)
    EXPECT_EQ(px[4], 500);
    uint16_t over[4] = {60000, 0, 0, 30000};
    unpremultiply_rgba64(over, 1);
    EXPECT_EQ(over[0], 65535);
}

// Every kernel level against the per-pixel formulas, on every (alpha, channel) pair laid
// out so that groups of four and eight mix skipped and worked pixels, plus a short tail.
class PremultiplyLevels : public ::testing::TestWithParam<vel::platform::KernelLevel> {
protected:
    void TearDown() override {
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    }
};

TEST_P(PremultiplyLevels, MatchTheFormulasOnEveryAlphaAndChannel) {
    if (vel::platform::force_kernel_level(GetParam()) != GetParam())
        GTEST_SKIP() << "level not available here";
    std::vector<uint8_t> px;
    std::mt19937 rng(7);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            px.insert(px.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(rng()), uint8_t(a)});
            if (rng() % 5 == 0) px.insert(px.end(), {1, 2, 3, uint8_t(rng() % 2 ? 0 : 255)});
        }
    px.insert(px.end(), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    const size_t n = px.size() / 4;
    for (bool pre : {true, false}) {
        std::vector<uint8_t> fast = px, slow = px;
        if (pre) {
            premultiply_rgba32(fast.data(), n);
            premultiply_rgba32_reference(slow.data(), n);
        } else {
            unpremultiply_rgba32(fast.data(), n);
            unpremultiply_rgba32_reference(slow.data(), n);
        }
        EXPECT_EQ(fast, slow) << (pre ? "premultiply" : "unpremultiply");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PremultiplyLevels,
                         ::testing::Values(vel::platform::KernelLevel::Baseline,
                                           vel::platform::KernelLevel::Avx2),
                         [](const auto& info) {
                             return std::string(vel::platform::kernel_level_name(info.param));
                         });

}  // namespace
