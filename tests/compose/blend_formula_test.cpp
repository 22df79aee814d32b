// Every compositing mode against values worked by hand from its formula, or from an
// identity the mode must keep. Each case runs through the blend function and through the
// merge row (both kernel sets, a row long enough for the vector lanes and the tail), so a
// formula written wrongly once, in the template both share, shows as a wrong number.
//
// Notation of the working: channels are fractions of 65280 (16320 = 0.25, 32640 = 0.5,
// 48960 = 0.75); S', D' the premultiplied source and destination; as, ab their alphas.
// Opacity 128 on an opaque source gives u = 65535 x 128 >> 8 = 32767, as = x = 0.4999924;
// destination alpha 32767 is ab = x as well, 16384 is ab = y = 0.2500038. Results are
// trunc(X / a x 65280) and trunc(a x 65535); single precision may land one unit below the
// real-valued working, so every comparison allows one unit.
#include "compose/blend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compose/blend_batch.h"
#include "compose/merge_kernel.h"
#include "platform/cpu.h"

namespace {

using Px = std::array<uint16_t, 4>;
using vel::compose::blend_code_for_name;

constexpr uint16_t kQ = 16320, kH = 32640, k3Q = 48960, kF = 65280, kO = 65535;

struct FormulaCase {
    const char* what;
    const char* name;  // display name; nullptr for code 20, which has none
    int32_t code;
    Px src;
    uint32_t opacity;
    Px dst;
    Px expected;
};

bool near(const Px& a, const Px& b) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(int(a[size_t(c)]) - int(b[size_t(c)])) > 1) return false;
    return true;
}

::testing::AssertionResult gives(const FormulaCase& c) {
    if (c.name && blend_code_for_name(c.name) != c.code)
        return ::testing::AssertionFailure() << "\"" << c.name << "\" is not code " << c.code;
    Px one = c.dst;
    vel::compose::blend_pixel(c.src.data(), c.opacity, c.code, nullptr, one.data(), false);
    if (!near(one, c.expected))
        return ::testing::AssertionFailure()
               << "blend function: " << ::testing::PrintToString(one) << ", worked "
               << ::testing::PrintToString(c.expected);
    // Eleven equal pixels: one vector step of eight plus a scalar tail.
    constexpr int kRow = 11;
    for (bool wide : {false, true}) {
        vel::platform::force_kernel_level(wide ? vel::platform::best_kernel_level() : vel::platform::KernelLevel::Baseline);
        std::vector<uint16_t> src, dst;
        for (int i = 0; i < kRow; ++i) {
            src.insert(src.end(), c.src.begin(), c.src.end());
            dst.insert(dst.end(), c.dst.begin(), c.dst.end());
        }
        vel::compose::merge_row(src.data(), nullptr, dst.data(), kRow, c.opacity,
                                vel::compose::checked_mode(c.code), false);
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
        for (int i = 0; i < kRow; ++i) {
            const Px got{dst[size_t(i) * 4], dst[size_t(i) * 4 + 1], dst[size_t(i) * 4 + 2],
                         dst[size_t(i) * 4 + 3]};
            if (!near(got, c.expected))
                return ::testing::AssertionFailure()
                       << "merge row (" << (wide ? "wide" : "baseline") << ") pixel " << i << ": "
                       << ::testing::PrintToString(got) << ", worked "
                       << ::testing::PrintToString(c.expected);
        }
    }
    return ::testing::AssertionSuccess();
}

template <size_t N>
void check_table(const FormulaCase (&cases)[N]) {
    for (const FormulaCase& c : cases) EXPECT_TRUE(gives(c)) << c.what;
}

}  // namespace

TEST(BlendFormulas, NormalFamily) {
    const FormulaCase cases[] = {
        {"opaque source replaces", "Normal", 0, {k3Q, kQ, 0, kO}, 256, {kQ, kH, k3Q, kO},
         {k3Q, kQ, 0, kO}},
        // X = S' + D'(1 - as): R = x = 32639.5, G = 1 - x = 32640.5, B = 0.5x + 0.5(1 - x)
        {"half over opaque", "Normal", 0, {kF, 0, kH, kO}, 128, {0, kF, kH, kO},
         {32639, 32640, kH, kO}},
        {"reflect composites as normal", "Reflect", 13, {kF, 0, kH, kO}, 128, {0, kF, kH, kO},
         {32639, 32640, kH, kO}},
        {"glow composites as normal", "Glow", 14, {kF, 0, kH, kO}, 128, {0, kF, kH, kO},
         {32639, 32640, kH, kO}},
        {"code 20 composites as normal", nullptr, 20, {kF, 0, kH, kO}, 128, {0, kF, kH, kO},
         {32639, 32640, kH, kO}},
        // as = ab = x: a = 2x - x^2 = 0.7499924 (49150.75); R = x / a = 1 / (2 - x)
        // = 0.6666633 (43519.8); B = x(1 - x) / a = (1 - x) / (2 - x) = 0.3333367 (21760.2)
        {"half over half", "Normal", 0, {kF, 0, 0, kO}, 128, {0, 0, kF, 32767},
         {43519, 0, 21760, 49150}},
    };
    check_table(cases);
}

TEST(BlendFormulas, MultiplyAndScreen) {
    const FormulaCase cases[] = {
        // Opaque: X = S'D' = (0.5 x 0.5, 0.75 x 0.5, 1 x 0.25); white keeps the destination
        {"opaque product", "Multiply", 1, {kH, k3Q, kF, kO}, 256, {kH, kH, kQ, kO},
         {kQ, 24480, kQ, kO}},
        // base = D'(1 - as) = 0.5(1 - x), S'D' = 0.25x: X = 0.5 - 0.25x = 0.3750019 (24480.1)
        {"half source", "Multiply", 1, {kH, kH, kH, kO}, 128, {kH, kH, kH, kO},
         {24480, 24480, 24480, kO}},
        // base = S'(1 - ab) = 0.5(1 - x), S'D' = 0.25x, a = 1: the same 0.3750019
        {"half destination", "Multiply", 1, {kH, kH, kH, kO}, 256, {kH, kH, kH, 32767},
         {24480, 24480, 24480, kO}},
        // X = S' + D' - S'D': 0.5 + 0.5 - 0.25 = 0.75, 0.25 + 0.75 - 0.1875 = 0.8125
        {"opaque screen", "Screen", 2, {kH, kQ, k3Q, kO}, 256, {kH, k3Q, 0, kO},
         {k3Q, 53040, k3Q, kO}},
        {"screen over black gives the source", "Screen", 2, {k3Q, kQ, 0, kO}, 256, {0, 0, 0, kO},
         {k3Q, kQ, 0, kO}},
        // S' = 0.5x: R = 0.5x + 0.5 - 0.25x = 0.5 + 0.25x (40799.9); G = 0.25 + 0.25x
        // (28559.8); over black: S' = 0.5x (16319.8)
        {"half screen", "Screen", 2, {kH, kH, kH, kO}, 128, {kH, kQ, 0, kO},
         {40799, 28559, 16319, kO}},
    };
    check_table(cases);
}

TEST(BlendFormulas, DarkenLightenDifference) {
    const FormulaCase cases[] = {
        // Opaque: the per-channel minimum and maximum
        {"darken takes the minimum", "Darken", 3, {kQ, k3Q, kH, kO}, 256, {kH, kH, kH, kO},
         {kQ, kH, kH, kO}},
        {"lighten takes the maximum", "Lighten", 4, {kQ, k3Q, kH, kO}, 256, {kH, kH, kH, kO},
         {kH, k3Q, kH, kO}},
        // as = x, ab = 1. R: D'as = 0.5x > S'ab = 0.25x, X = S' + D'(1 - as) = 0.5 - 0.25x
        // (24480.1); G, B: X = D' + S'(1 - ab) = 0.5
        {"half darken", "Darken", 3, {kQ, k3Q, kH, kO}, 128, {kH, kH, kH, kO},
         {24480, kH, kH, kO}},
        // G: 0.5x < 0.75x, X = 0.75x + 0.5(1 - x) = 0.5 + 0.25x (40799.9); R, B: D' = 0.5
        {"half lighten", "Lighten", 4, {kQ, k3Q, kH, kO}, 128, {kH, kH, kH, kO},
         {kH, 40799, kH, kO}},
        // |S' - D'| when opaque
        {"opaque difference", "Difference", 5, {kQ, k3Q, kH, kO}, 256, {kH, kH, kH, kO},
         {kQ, kQ, 0, kO}},
        {"difference of equal pixels is 0", "Difference", 5, {1234, 40000, kF, kO}, 256,
         {1234, 40000, kF, kO}, {0, 0, 0, kO}},
        // X = S' + D' - 2 min(S', D'x): R 0.25x + 0.5 - 0.5x, G 0.75x + 0.5 - x (both
        // 0.5 - 0.25x, 24480.1), B 0.5x + 0.5 - x = 0.5 - 0.5x (16320.2)
        {"half difference", "Difference", 5, {kQ, k3Q, kH, kO}, 128, {kH, kH, kH, kO},
         {24480, 24480, kQ, kO}},
    };
    check_table(cases);
}

TEST(BlendFormulas, NegationAndExclusion) {
    const FormulaCase cases[] = {
        // X = S' + D' - 2S'D': 0.5 - 0.125, 1 - 0.375, 0.75 - 0.25
        {"opaque negation", "Negation", 6, {kQ, k3Q, kH, kO}, 256, {kQ, kQ, kQ, kO},
         {24480, 40800, kH, kO}},
        {"opaque exclusion", "Exclusion", 7, {kQ, k3Q, kH, kO}, 256, {kQ, kQ, kQ, kO},
         {24480, 40800, kH, kO}},
        // S' = 0.25x, 0.75x, 0.5x over D' = 0.25: X = S' + 0.25 - 0.5S' = 0.25 + 0.5S'
        // = 0.25 + 0.125x (20399.9), 0.25 + 0.375x (28559.8), 0.25 + 0.25x (24479.9)
        {"half exclusion", "Exclusion", 7, {kQ, k3Q, kH, kO}, 128, {kQ, kQ, kQ, kO},
         {20399, 28559, 24479, kO}},
    };
    check_table(cases);
}

TEST(BlendFormulas, OverlayHardLightSoftLight) {
    const FormulaCase cases[] = {
        // Overlay by the destination: 2D' < 1 gives 2S'D' (0.25, 0.375), else
        // 1 - 2(1 - D')(1 - S') = 1 - 2 x 0.25 x 0.25 = 0.875
        {"opaque overlay", "Overlay", 8, {kH, k3Q, k3Q, kO}, 256, {kQ, kQ, k3Q, kO},
         {kQ, 24480, 57120, kO}},
        // Hard light by the source: R 2S' = 1 is not < 1, 1 - 2 x 0.75 x 0.5 = 0.25;
        // G 1 - 2 x 0.75 x 0.25 = 0.625; B 0.875
        {"opaque hard light", "Hard Light", 9, {kH, k3Q, k3Q, kO}, 256, {kQ, kQ, k3Q, kO},
         {kQ, 40800, 57120, kO}},
        // S' = 0.75x. D' = 0.25: base 0.25(1 - x) + 2S'D' 0.375x = 0.25 + 0.125x (20399.9);
        // D' = 0.75: base 0.75(1 - x) + x - 2 x 0.25 x 0.25x = 0.75 + 0.125x (53039.9)
        {"half overlay", "Overlay", 8, {k3Q, k3Q, k3Q, kO}, 128, {kQ, k3Q, kQ, kO},
         {20399, 53039, 20399, kO}},
        // R: 2S' = 0.5x < x: base 0.5(1 - x) + 2 x 0.25x x 0.5 = 0.5 - 0.25x (24480.1);
        // G: 0.5(1 - x) + x - 2 x 0.5 x 0.25x = 0.5 + 0.25x (40799.9);
        // B: 0.25(1 - x) + x - 2 x 0.75 x 0.25x = 0.25 + 0.375x (28559.8)
        {"half hard light", "Hard Light", 9, {kQ, k3Q, k3Q, kO}, 128, {kH, kH, kQ, kO},
         {24480, 40799, 28559, kO}},
        // q = D'. R (2S' < 1): 0.5(1 + (0.5 - 1)(1 - 0.5)) = 0.375.
        // G (D' = 4080 / 65280 = 0.0625, 8D' <= 1): 0.0625(1 + 0.5 x 0.9375 x 2.5)
        // = 0.1357422 (8861.25). B (8D' > 1): 0.25 + 0.5(sqrt(0.25) - 0.25) = 0.375
        {"opaque soft light, three branches", "Soft Light", 10, {kQ, k3Q, k3Q, kO}, 256,
         {kH, 4080, kQ, kO}, {24480, 8861, 24480, kO}},
        // as = x, base = D'(1 - x). R: 0.5(1 - x) + 0.5(x + (0.5x - x) 0.5) = 0.5 - 0.125x
        // (28560.1). G: 0.0625(1 - x) + 0.0625(x + 0.5x x 0.9375 x 2.5) = 0.0991211
        // (6470.6). B: 0.25(1 - x) + 0.25x + 0.5x(0.5 - 0.25) = 0.25 + 0.125x (20399.9)
        {"half soft light", "Soft Light", 10, {kQ, k3Q, k3Q, kO}, 128, {kH, 4080, kQ, kO},
         {28560, 6470, 20399, kO}},
    };
    check_table(cases);
}

TEST(BlendFormulas, DodgeAndBurn) {
    const FormulaCase cases[] = {
        // Opaque: T = S' + D'. R: T = 0.75 < 1, D' / (1 - S') = 0.25 / 0.5 = 0.5.
        // G: white source, T = 1 reaches full, X = 1 (the guard before 1 - S'/as = 0).
        // B: black source keeps the destination, 0.5 / 1
        {"opaque dodge", "Dodge", 11, {kH, kF, 0, kO}, 256, {kQ, 0, kH, kO}, {kH, kF, kH, kO}},
        // S' = 0.75x, 0.5x. R, B: T = 0.75x + 0.5x > x, base + x = 0.5(1 - x) + x
        // = 0.5 + 0.5x (48959.75). G: T = 0.5x + 0.25x < x, 0.25(1 - x) + 0.25x / 0.5
        // = 0.25 + 0.25x (24479.9)
        {"half dodge", "Dodge", 11, {k3Q, kH, kH, kO}, 128, {kH, kQ, kH, kO},
         {48959, 24479, 48959, kO}},
        // Opaque: R: T = 1.25, (T - 1) / S' = 0.25 / 0.5 = 0.5. G: black over white,
        // T = 1 <= 1 gives base 0. B: white source keeps the destination, 0.25 / 1
        {"opaque burn", "Burn", 12, {kH, 0, kF, kO}, 256, {k3Q, kF, kQ, kO}, {kH, 0, kQ, kO}},
        // S' = 0, 0, 0.5x. R: T = D'as = x equals full exactly, so X = base = 1 - x
        // (32640.5), not the quotient 0 / 0 past it. G: T = 0.5x < x, base 0.5(1 - x)
        // (16320.2). B: T = 1.5x, base 1 - x + x(0.5x) / 0.5x = 1
        {"burn at full with a black source", "Burn", 12, {0, 0, kH, kO}, 128, {kF, kH, kF, kO},
         {kH, kQ, kF, kO}},
    };
    check_table(cases);
}

TEST(BlendFormulas, AddAndSubtract) {
    const FormulaCase cases[] = {
        // Opaque: a = 2 clamps to 1; X = S' + D' = 0.75, 1.25, 1.5 clamp to 1
        {"opaque add", "Add", 15, {kQ, kH, k3Q, kO}, 256, {kH, k3Q, k3Q, kO},
         {k3Q, kF, kF, kO}},
        // a = x + y = 49151 / 65535; X = 0.5x + 0.5y, X / a = 0.5
        {"half add", "Add", 15, {kH, kH, kH, kO}, 128, {kH, kH, kH, 16384}, {kH, kH, kH, 49151}},
        // Opaque: X = S' + D' - 1 = 0.25, -0.25 (0), 0.25
        {"opaque subtract", "Subtract", 16, {k3Q, kQ, kF, kO}, 256, {kH, kH, kQ, kO},
         {kQ, 0, kQ, kO}},
        // S' = x, D' = y: X = x + y - xy, a = x + y: X / a = 1 - xy / (x + y) = 0.8333287
        // (54399.9)
        {"half subtract", "Subtract", 16, {kF, kF, kF, kO}, 128, {kF, kF, kF, 16384},
         {54399, 54399, 54399, 49151}},
    };
    check_table(cases);
}

TEST(BlendFormulas, TexturizeFamily) {
    const FormulaCase cases[] = {
        // L = 3 x 48960 / 195840 = 0.75, e = (0.25, 0.5, 0.75): f = e + 0.25, v = 0.75,
        // X = e + 0.25 x 1.75 = e + 0.4375 = (0.6875, 0.9375, 1.1875 -> 1)
        {"light texture", "Texturize", 17, {k3Q, k3Q, k3Q, kO}, 256, {kQ, kH, k3Q, kO},
         {44880, 61200, kF, kO}},
        // L = 0.25: f = e - 0.25, v = 0.25, X = e - 0.4375 = (-0.1875 -> 0, 0.0625, 0.3125)
        {"dark texture", "Texturize", 17, {kQ, kQ, kQ, kO}, 256, {kQ, kH, k3Q, kO},
         {0, 4080, 20400, kO}},
        // e = (0, 0.25, 0.5): f = e + 0.25 has the mean v = 0.5, so X = e
        {"texture pushed to the middle", "Texturize", 17, {k3Q, k3Q, k3Q, kO}, 256,
         {0, kQ, kH, kO}, {0, kQ, kH, kO}},
        // Texturize2 shifts by the source alone: X = e + 0.4375
        {"light texture2", "Texturize2", 18, {k3Q, k3Q, k3Q, kO}, 256, {0, kQ, kH, kO},
         {28560, 44880, 61200, kO}},
        // e = (0.5, 0.75, 1), L = 0.25: X = e - 0.4375
        {"dark texture2", "Texturize2", 18, {kQ, kQ, kQ, kO}, 256, {kH, k3Q, kF, kO},
         {4080, 20400, 36720, kO}},
        {"texturize3 keeps the destination", "Texturize3", 19, {kF, 0, kQ, kO}, 256,
         {kQ, kH, k3Q, kO}, {kQ, kH, k3Q, kO}},
        {"texturize over nothing stays empty", "Texturize", 17, {kF, kF, kF, kO}, 256,
         {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    check_table(cases);
}

// The alpha modes rewrite the source, then composite it ("Normal", or "Texturize2" for
// the two texture shaders) over the opaque destination (0.25, 0.5, 0.75). Where u ends at
// 65535 the result is the rewritten colour; where it ends at 0, the destination.
TEST(BlendFormulas, AlphaModes) {
    const Px d{kQ, kH, k3Q, kO};
    const Px white{kF, kF, kF, kO};
    const FormulaCase cases[] = {
        // u = 65535 - 0 with R, G, B = 65535 (clamped to 65280 at the store)
        {"filter turns transparent into white", "Alpha Filter", 21, {1, 2, 3, 0}, 256, d, white},
        {"filter hides an opaque source", "Alpha Filter", 21, {1, 2, 3, kO}, 256, d, d},
        {"black outline", "Alpha Black Outline", 22, {kF, kF, kF, 0x8000}, 256, d, {0, 0, 0, kO}},
        // u = 0x1000 < 0x2FFF becomes 65535 - 4096 = 61439, t = 0.9375: X = t + D'(1 - t):
        // 0.953125, 0.96875, 0.984375
        {"tint 1 below the cut", "Alpha Outline Tint 1", 23, {kF, kF, kF, 0x1000}, 256, d,
         {62219, 63239, 64259, kO}},
        // u = 0x2FFF, t = 12287 / 65535 = 0.1874876: t + D'(1 - t) = 0.3906157 (25499.4),
        // 0.5937438 (38759.6), 0.7968719 (52019.8)
        {"tint 1 above the cut", "Alpha Outline Tint 1", 23, {kF, kF, kF, 0x3000}, 256, d,
         {25499, 38759, 52019, kO}},
        // u = 0x7FFF, t = x: 0.25 + 0.75x (40799.6), 0.5 + 0.5x (48959.75), 0.75 + 0.25x
        {"tint 2 above the cut", "Alpha Outline Tint 2", 24, {kF, kF, kF, 0x3000}, 256, d,
         {40799, 48959, 57119, kO}},
        {"invert hides an opaque source", "Alpha Invert", 25, {kF, kF, kF, kO}, 256, d, d},
        {"invert shows a faint source", "Alpha Invert", 25, {kF, kF, kF, 0x1000}, 256, d,
         {62219, 63239, 64259, kO}},
        {"shader paints its alpha", "Alpha Shader", 26, {9, 9, 9, kH}, 256, d, {kH, kH, kH, kO}},
        // u = 0x6FFF: d = (0x7FFF - 0x6FFF) x 2 = 8192 off every channel, opaque
        {"shader colour darkens", "Alpha Shader Color", 27, {k3Q, kH, kQ, 0x6FFF}, 256, d,
         {40768, 24448, 8128, kO}},
        // u = 0x9000: raise 2u - 0xFFFE = 8194 on every channel
        {"shader colour raises", "Alpha Shader Color", 27, {k3Q, kH, kQ, 0x9000}, 256, d,
         {57154, 40834, 24514, kO}},
        // u = 0x7FFF: raise 0, u = 65535, then Texturize2 with L = 0.75: e + 0.4375
        {"texture shader", "Alpha Shader Texture2", 28, {k3Q, k3Q, k3Q, 0x7FFF}, 256, d,
         {44880, 61200, kF, kO}},
        // u = 0x6000: d = 0x3FFE, u = 24576 - 16382 = 8194, Texturize2 with L = 0.75:
        // X = e + 0.25 x 1.75 x 8194 / 65535 = e + 0.0547036
        {"highlight texture, low alpha", "Alpha Highlight Texture2", 29, {k3Q, k3Q, k3Q, 0x6000},
         256, d, {19890, 36210, 52530, kO}},
        // u = 0x9000: colour raised by 8194 to 24514, L = 0.3755208, u = 65535:
        // X = e - (0.5 - L) x 1.75 = e - 0.2178385
        {"highlight texture, high alpha", "Alpha Highlight Texture2", 29, {kQ, kQ, kQ, 0x9000},
         256, d, {2099, 18419, 34739, kO}},
        {"smooth raises to opaque", "Alpha Smooth", 30, {kQ, kQ, kQ, 0x8000}, 256, d,
         {kQ, kQ, kQ, kO}},
        // u = 0x7000: d = 0x0FFF x 4 = 16380, u = 12292, t = 0.1875639: t + D'(1 - t)
        {"smooth lowers", "Alpha Smooth", 30, {kF, kF, kF, 0x7000}, 256, d,
         {25503, 38762, 52021, kO}},
        // u = 0x3FFF: f = 16384 / 32767, 32640 (1 - f) = 16319.5; cut A makes it opaque
        {"smooth lum darkens", "Alpha Smooth Lum", 31, {kH, kH, kH, 0x3FFF}, 256, d,
         {16319, 16319, 16319, kO}},
        // u = 0xBFFE: f = 16383 / 32767, 32640 + 32895 f = 49087.0
        {"smooth lum lightens", "Alpha Smooth Lum", 31, {kH, kH, kH, 0xBFFE}, 256, d,
         {49086, 49086, 49086, kO}},
        // u = 0x1000 < 0x1FFF: cut A gives 0, the destination shows
        {"smooth lum cut", "Alpha Smooth Lum", 31, {kH, kH, kH, 0x1000}, 256, d, d},
        // darkening by f = 16384 / 65535: 32640 (1 - f) = 24479.9
        {"smooth lum2 darkens less", "Alpha Smooth Lum2", 32, {kH, kH, kH, 0x3FFF}, 256, d,
         {24479, 24479, 24479, kO}},
        // pivot 0x8FFE: f = (36862 - 20478) / 30000 = 0.5461333, 32640 (1 - f) = 14814.2
        {"smooth lum3 darkens", "Alpha Smooth Lum3", 33, {kH, kH, kH, 0x4FFE}, 256, d,
         {14814, 14814, 14814, kO}},
        // f = (53246 - 36862) / 28672 = 0.5714286, 32640 + 32895 f = 51437.1
        {"smooth lum3 lightens", "Alpha Smooth Lum3", 33, {kH, kH, kH, 0xCFFE}, 256, d,
         {51437, 51437, 51437, kO}},
        // u = 0x2200: colour 32640 (1 - 28158 / 30000) = 2004; cut B:
        // u = 65535 - (0x23FF - 0x2200) x 64 = 32831, t = 0.5009689: 2004 t + D(1 - t)
        {"smooth lum4 ramp", "Alpha Smooth Lum4", 34, {kH, kH, kH, 0x2200}, 256, d,
         {9148, 17292, 25436, kO}},
        // colour 32640 (1 - 24063 / 32767) = 8670, the same ramp: 8670 t + D(1 - t)
        {"smooth lum5 ramp", "Alpha Smooth Lum5", 35, {kH, kH, kH, 0x2200}, 256, d,
         {12487, 20631, 28775, kO}},
        {"overlay outline", "Alpha Overlay Outline", 36, {kF, kF, kF, 0xFEFF}, 256, d,
         {0, 0, 0, kO}},
        {"highlight cut", "Alpha Highlight", 37, {kF, kF, kF, 0x7F01}, 256, d, d},
        // u = 0x7F00 stays, t = 0.4960708: t + D'(1 - t)
        {"highlight kept", "Alpha Highlight", 37, {kF, kF, kF, 0x7F00}, 256, d,
         {40609, 48832, 57056, kO}},
        {"layer mask is not drawn", "Layer Mask", 38, {kF, kF, kF, kO}, 256, d, d},
        // lum = 32640 whatever the alpha and opacity: white at t = 32640 / 65535, with
        // S' = 65535 t / 65280: R = 0.6254864 (40831.8), G 0.7509653, B 0.8764433
        {"luminance alpha", "Luminance Alpha", 39, {kQ, kH, k3Q, 7}, 3, d,
         {40831, 49023, 57215, kO}},
        // black at t = 1 - 32640 / 65535 = 0.5019455: D'(1 - t) = 0.1245136 ...
        {"luminance alpha invert", "Luminance Alpha Invert", 40, {kQ, kH, k3Q, 7}, 3, d,
         {8128, 16256, 24384, kO}},
    };
    check_table(cases);
}
