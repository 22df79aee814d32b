/*
 * Tests single-pixel compositing through blend_pixel and the name table that maps display names to
 * mode codes. Each case goes through the local blend wrapper and compares the returned destination
 * with a fixed pixel, sometimes exactly and sometimes within one unit. The alpha-rewriting modes
 * are checked over a transparent destination, so the result shows the rewritten source itself. A
 * seeded random sweep checks that several codes match Normal. The name checks walk every code up
 * to kHighestBlendCode and back again.
 */
#include "compose/blend.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

using vel::compose::blend_code_for_name;
using vel::compose::blend_pixel;

namespace {

using Px = std::array<uint16_t, 4>;

// Source and destination are taken by value, so the caller's pixels are never written; the blended
// copy of the destination is returned, and a missing mask is passed on as nullptr.
Px blend(Px src, uint32_t opacity, int32_t mode, Px dst, bool lock = false,
         const Px* mask = nullptr) {
    blend_pixel(src.data(), opacity, mode, mask ? mask->data() : nullptr, dst.data(), lock);
    return dst;
}

// "smooth lum, full alpha" -> "SmoothLumFullAlpha": letters and digits only.
std::string test_name(const char* what) {
    // Each run of characters that are not letters or digits is dropped and makes the next kept
    // character upper case, e.g. "tint 1 low" gives "Tint1Low" (toupper leaves the digit as it
    // is).
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Channels at 65535, above the 65280 that the formula tests use as 1.
constexpr Px kWhite{65535, 65535, 65535, 65535};
constexpr Px kEmpty{0, 0, 0, 0};

}  // namespace

TEST(BlendTest, NormalOverWhite) {
    // Full alpha hides the destination completely.
    EXPECT_EQ(blend({65280, 0, 0, 65535}, 256, 0, kWhite), (Px{65280, 0, 0, 65535}));
    // Alpha 65280 (an 8-bit 255) lets 1 - 65280/65535 = 0.39 % of the white show:
    // 65535 x 0.0039 is about 255 in green and blue.
    const Px p = blend({65280, 0, 0, 65280}, 256, 0, kWhite);
    EXPECT_EQ(p[0], 65280);
    EXPECT_NEAR(p[1], 255, 1);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[3], 65535);
}

TEST(BlendTest, TransparentSourceSkipsColourModesButNotAlphaModes) {
    const Px dst{1000, 2000, 3000, 4000};
    // Codes 0 to 20 with source alpha 0 must return the destination bit for bit, not merely within
    // one unit.
    for (int32_t mode = 0; mode <= 20; ++mode)
        EXPECT_EQ(blend({500, 600, 700, 0}, 256, mode, dst), dst) << "mode " << mode;
    // "Alpha Filter" turns a transparent source into opaque white.
    EXPECT_EQ(blend({500, 600, 700, 0}, 256, 21, kEmpty), kWhite);
}

struct AlphaCase {
    const char* what;
    int32_t mode;
    Px src;
    uint32_t opacity;
    // For each case the result is the whole pixel after the alpha mode has rewritten the source,
    // because an empty destination contributes nothing.
    Px expected;  // over a transparent destination: the stage-3 source as integers
};

// Printed by its description, not as raw bytes holding a pointer.
void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.what;
}

// Parameterised over AlphaCase; the PrintTo overload above labels a failing case by its
// description.
class AlphaModeOverEmpty : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaModeOverEmpty, GivesTheRewrittenSource) {
    const AlphaCase& c = GetParam();
    EXPECT_EQ(blend(c.src, c.opacity, c.mode, kEmpty), c.expected) << c.what;
}

// Test names come from test_name, so two descriptions that differ only in punctuation or spacing
// would give the same name.
INSTANTIATE_TEST_SUITE_P(
    Table, AlphaModeOverEmpty,
    ::testing::Values(
        AlphaCase{"invert keeps 0", 25, {10, 20, 30, 0}, 256, {10, 20, 30, 0}},
        AlphaCase{"invert 1000", 25, {10, 20, 30, 1000}, 256, {10, 20, 30, 64535}},
        AlphaCase{"luminance alpha, any alpha",
                  39,
                  {30000, 30000, 30000, 0},
                  256,
                  {65535, 65535, 65535, 30000}},
        AlphaCase{"luminance alpha, any opacity",
                  39,
                  {30000, 30000, 30000, 5},
                  3,
                  {65535, 65535, 65535, 30000}},
        AlphaCase{"luminance alpha invert", 40, {30000, 30000, 30000, 9}, 100, {0, 0, 0, 35535}},
        AlphaCase{"black outline edge", 22, {9, 9, 9, 1000}, 256, {0, 0, 0, 65535}},
        AlphaCase{"black outline solid", 22, {9, 9, 9, 0xFF00}, 256, {9, 9, 9, 0xFF00}},
        AlphaCase{"tint 1 low", 23, {1, 2, 3, 0x1000}, 256, {1, 2, 3, 65535 - 0x1000}},
        AlphaCase{"tint 1 high", 23, {1, 2, 3, 0x3000}, 256, {1, 2, 3, 0x2FFF}},
        AlphaCase{"tint 2 high", 24, {1, 2, 3, 0x3000}, 256, {1, 2, 3, 0x7FFF}},
        AlphaCase{"shader", 26, {1, 2, 3, 0x1234}, 256, {0x1234, 0x1234, 0x1234, 65535}},
        AlphaCase{"shader colour darkens",
                  27,
                  {10000, 100, 9000, 0x7000},
                  256,
                  {10000 - 0x1FFE, 0, 9000 - 0x1FFE, 65535}},
        AlphaCase{"shader colour raises",
                  27,
                  {5000, 65000, 0, 0x9000},
                  256,
                  {5000 + 0x2002, 65535, 0x2002, 65535}},
        AlphaCase{"smooth high", 30, {1, 2, 3, 0x8000}, 256, {1, 2, 3, 65535}},
        AlphaCase{"smooth low", 30, {1, 2, 3, 0x7000}, 256, {1, 2, 3, 0x7000 - 0x3FFC}},
        AlphaCase{"highlight cut", 37, {1, 2, 3, 0x7F01}, 256, {1, 2, 3, 0}},
        AlphaCase{"layer mask hides itself", 38, {1, 2, 3, 65535}, 256, {1, 2, 3, 0}},
        // Lightening at full alpha uses a factor just above 1: kept at 65535, not wrapped.
        AlphaCase{"smooth lum, full alpha",
                  31,
                  {0, 100, 65535, 65535},
                  256,
                  {65535, 65535, 65535, 65535}},
        // Darkening by more than the colour holds stops at 0 (u = 0 stays transparent).
        AlphaCase{"smooth lum3, dark", 33, {30000, 0, 100, 0}, 256, {0, 0, 0, 0}},
        AlphaCase{"texture shader clears", 28, {1, 2, 3, 0x9000}, 256, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<AlphaCase>& info) { return test_name(info.param.what); });

// Source alpha 1 and opacity 17 make no difference: mode 39 yields the same pixel as
// opaque-opacity Normal of white whose alpha equals the grey level 30000.
TEST(BlendTest, LuminanceAlphaCompositesAsNormalOfWhite) {
    const Px dst{12000, 30000, 50000, 40000};
    EXPECT_EQ(blend({30000, 30000, 30000, 1}, 17, 39, dst),
              blend({65535, 65535, 65535, 30000}, 256, 0, dst));
}

TEST(BlendTest, ReflectGlowAndUnknownCodesEqualNormal) {
    // The fixed seed makes every run draw the same 2000 pixel pairs, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> ch(0, 65535);
    for (int i = 0; i < 2000; ++i) {
        const Px src{uint16_t(ch(rng)), uint16_t(ch(rng)), uint16_t(ch(rng)), uint16_t(ch(rng))};
        const Px dst{uint16_t(ch(rng)), uint16_t(ch(rng)), uint16_t(ch(rng)), uint16_t(ch(rng))};
        // The modulo spreads opacity over 0 to 256, which includes both no opacity and full
        // opacity.
        const uint32_t o = uint32_t(ch(rng)) % 257;
        const Px normal = blend(src, o, 0, dst);
        // Besides 13, 14 and the unnamed 20, codes 41, -1 and 1000, which lie outside the table,
        // must also fall back to Normal; ASSERT stops at the first mismatch.
        for (int32_t mode : {13, 14, 20, 41, -1, 1000})
            ASSERT_EQ(blend(src, o, mode, dst), normal) << "mode " << mode;
    }
}

TEST(BlendTest, AddSaturatesAlphaAndSumsColours) {
    // as + ab > 1: alpha 65535, colour (S' + D') / 1. Red: S' = D' = 20000 x t / 65280
    // with t = 40000 / 65535 = 0.6103609, so (S' + D') x 65280 = 40000 t = 24414.4.
    const Px p = blend({20000, 0, 65280, 40000}, 256, 15, {20000, 0, 65280, 40000});
    // Both alphas are 0.61, so the sum is 1.22 and saturates at 65535.
    EXPECT_EQ(p[3], 65535);
    EXPECT_NEAR(p[0], 24414, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 65280);  // clamped at 1
}

TEST(BlendTest, EmptyDestination) {
    const Px src{1000, 2000, 3000, 40000};
    // The texturize codes 17 to 19 leave an empty destination empty. Multiply at opacity 128 keeps
    // the colour and halves the alpha: 40000 x 128 >> 8 = 20000.
    for (int32_t mode : {17, 18, 19}) EXPECT_EQ(blend(src, 256, mode, kEmpty), kEmpty);
    EXPECT_EQ(blend(src, 128, 1, kEmpty), (Px{1000, 2000, 3000, 20000}));
}

TEST(BlendTest, AlphaLockKeepsTheDestinationAlpha) {
    // With lock set, the result alpha equals the destination alpha (30000). Over an empty pixel
    // the colour is still written while the alpha stays 0.
    EXPECT_EQ(blend({65280, 0, 0, 65535}, 256, 0, {0, 0, 65280, 30000}, true)[3], 30000);
    EXPECT_EQ(blend({65280, 0, 0, 65535}, 256, 0, kEmpty, true), (Px{65280, 0, 0, 0}));
}

TEST(BlendTest, LayerMaskFactorScalesTheSourceAlpha) {
    const Px grey{30000, 30000, 30000, 1};
    const Px transparent{0, 0, 0, 0};
    // (65535 x 30000) >> 16 = 29999.
    EXPECT_EQ(blend({7, 8, 9, 65535}, 256, 0, kEmpty, false, &grey)[3], 29999);
    // A transparent mask pixel does not mask.
    EXPECT_EQ(blend({7, 8, 9, 65535}, 256, 0, kEmpty, false, &transparent)[3], 65535);
}

TEST(BlendTest, ModeNamesCompareExactly) {
    EXPECT_EQ(blend_code_for_name("Multiply"), 1);
    EXPECT_EQ(blend_code_for_name("Luminance Alpha Invert"), 40);
    // Names must match exactly, including case and trailing spaces. A miss returns 0, which is
    // also Normal's code.
    EXPECT_EQ(blend_code_for_name("multiply"), 0);
    EXPECT_EQ(blend_code_for_name("Multiply "), 0);
    EXPECT_EQ(blend_code_for_name("Layer Mask"), 38);
    EXPECT_EQ(blend_code_for_name(nullptr), 0);
}

TEST(BlendTest, EveryModeNameLeadsBackToItsCode) {
    // A name written twice in the table would hide the later mode behind the earlier one.
    int named = 0;
    // Only kUnnamed may lack a name; every other code must map to a name and back again, and there
    // must be 40 named codes.
    for (int32_t code = 0; code <= vel::compose::kHighestBlendCode; ++code) {
        const char* name = vel::compose::blend_name_for_code(code);
        if (!name) {
            EXPECT_EQ(code, vel::compose::kUnnamed);
            continue;
        }
        ++named;
        EXPECT_EQ(blend_code_for_name(name), code) << name;
    }
    EXPECT_EQ(named, 40);
    // Codes outside 0 to kHighestBlendCode give nullptr instead of reading past the table.
    EXPECT_EQ(vel::compose::blend_name_for_code(-1), nullptr);
    EXPECT_EQ(vel::compose::blend_name_for_code(vel::compose::kHighestBlendCode + 1), nullptr);
}
