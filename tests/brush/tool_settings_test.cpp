/*
 * Checks how the brush setters and the tool setup fill the global `settings()`, `random_state()`
 * and `planes()` records, by reading each derived field straight back. It covers size and
 * dab-count clamping, the scale table, colour packing, strength complements, the seeded random
 * arrays and the procedural grit buffers with their placement. `VEL_SetRandomSeed` comes before
 * the call that builds random data, so the new seed takes part in that build. Several tests write
 * `drawing_countdown` by hand to force or hold back a new grit placement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/grit.h"
#include "brush_fixture.h"

using vel::brush::random_state;
using vel::brush::settings;

TEST(RandomGenerator, FollowsTheLinearCongruentialSequence) {
    // state = state x 214013 + 2531011, draw = (state >> 16) & 32767: from seed 1 the
    // sequence starts 41, 18467, 6334, 26500, 19169.
    vel::brush::RandomGenerator g;
    // Every draw is compared in order, so a single wrong step in the state update changes all five
    // values.
    g.seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(g.draw(), e);
}

TEST_F(BrushTest, ScaleTableCases) {
    // `size` is the brush size, `count` the requested dab count, `n` the `dab_count` expected
    // after clamping, and `first` the leading `scale_table` entries.
    struct Case {
        int size, count, n;
        std::vector<int> first;
    };
    // Worked case {10, 4}: step 10 / 4 = 2.5 and offset 1.25 give trunc(1.25), trunc(3.75),
    // trunc(6.25), trunc(8.75) = 1, 3, 6, 8.
    const Case cases[] = {
        {40, 0, 1, {20}},            // below 1 becomes 1; step 40, c = 20
        {40, 5000, 40, {0, 1, 2}},   // above S becomes S; step 1, c = 0.5
        {40, 20, 20, {1, 3, 5, 7}},  // step 2: 1, 3, 5, ..., 39
        {10, 4, 4, {1, 3, 6, 8}},    // step 2.5, c = 1.25
    };
    for (const Case& c : cases) {
        VEL_SetSize(c.size);
        VEL_SetScaleSize(c.count);
        // The streamed size and count name the failing case, since all four share one loop.
        EXPECT_EQ(settings().dab_count, c.n) << c.size << " " << c.count;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(settings().scale_table[i], c.first[i])
                << c.size << " " << c.count << " " << i;
    }
    // The last entry of the step-2 table is 1 + 19 x 2 = 39, the top row of a size-40 brush.
    VEL_SetSize(40);
    VEL_SetScaleSize(20);
    EXPECT_EQ(settings().scale_table[19], 39);
}

TEST_F(BrushTest, SizeIsClampedToTheMaximumBrushSize) {
    // 5000 is above kB, so both the size and the dab count stop at kB.
    VEL_SetSize(5000);
    EXPECT_EQ(settings().size, kB);
    EXPECT_EQ(settings().dab_count, kB);
    VEL_SetSize(10);
    EXPECT_EQ(settings().size, 10);
    // After the size drops to 10 the table holds one entry per row, 0 to 9.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(settings().scale_table[i], i);
}

TEST_F(BrushTest, ColourAndBankSetters) {
    // 8-bit inputs land in the high byte (255 to 0xff00, 128 to 0x8000), and alpha is set to
    // 0xffff.
    VEL_SetColor(255, 0, 128);
    EXPECT_EQ(settings().color[0], 0xff00);
    EXPECT_EQ(settings().color[1], 0);
    EXPECT_EQ(settings().color[2], 0x8000);
    EXPECT_EQ(settings().color[3], 0xffff);
    VEL_SetColor(0x1ff, 0x100, 0x80);  // only the low byte counts
    EXPECT_EQ(settings().color[0], 0xff00);
    EXPECT_EQ(settings().color[1], 0);
    // The 16-bit setter keeps the low 16 bits, so 0x12345 becomes 0x2345.
    VEL_SetColor16(0x12345, 7, 65535);
    EXPECT_EQ(settings().color[0], 0x2345);
    EXPECT_EQ(settings().color[1], 7);
    // The twelve values go r, g, b per bank over four banks, each shifted up 8 bits: bank_g[1] is
    // the fifth value (5 to 0x500) and bank_b[3] the twelfth (12 to 0xc00); alpha is not passed
    // and reads 0xffff.
    VEL_SetColorBanks(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(settings().bank_r[0], 0x100);
    EXPECT_EQ(settings().bank_g[1], 0x500);
    EXPECT_EQ(settings().bank_b[3], 0xc00);
    EXPECT_EQ(settings().bank_a[2], 0xffff);
}

TEST_F(BrushTest, StrengthComplementsAreKeptForZero) {
    // The complement is 256 - strength: 100 gives 156.
    VEL_SetBlendStrength(100);
    EXPECT_EQ(settings().blend_complement, 156);
    // A zero strength is stored, but the previous complement is kept instead of becoming 256; the
    // primary strength follows the same rule (256 - 56 = 200 survives a 0).
    VEL_SetBlendStrength(0);
    EXPECT_EQ(settings().blend_strength, 0);
    EXPECT_EQ(settings().blend_complement, 156);
    VEL_SetBlendPrimaryColorStrength(56);
    VEL_SetBlendPrimaryColorStrength(0);
    EXPECT_EQ(settings().primary_complement, 200);
}

TEST_F(BrushTest, NumericSetters) {
    VEL_SetDensity(1);
    EXPECT_EQ(settings().density, 0);
    // The alpha factor is the percentage times 1.28, truncated: 100 gives 128 and 33 gives 42.
    VEL_SetAlpha(100);
    EXPECT_EQ(settings().alpha_factor, 128);
    VEL_SetAlpha(33);
    EXPECT_EQ(settings().alpha_factor, 42);  // trunc(42.24)
    // A second argument of 254 leaves a complement of 256 - 254 = 2.
    VEL_SetMixMode(35, 254);
    EXPECT_EQ(settings().mix_complement, 2);
    EXPECT_EQ(settings().posterize_shift, 16);
    VEL_SetMixMode(295, 0);
    EXPECT_EQ(settings().posterize_shift, -16);
    VEL_SetRotateBrushMode(1, 90);
    // At 90 degrees the sine is 1 and the cosine 0; the cosine gets the wider tolerance because
    // the float cosine of a quarter turn is not exactly zero.
    EXPECT_NEAR(settings().rotate_sin, 1.0f, 1e-6f);
    EXPECT_NEAR(settings().rotate_cos, 0.0f, 1e-5f);
    settings().drawing_countdown = 2;
    VEL_DecDrawingLength();
    EXPECT_EQ(settings().drawing_countdown, 1);
}

TEST_F(BrushTest, RandomArraysAreRemadeOnlyWhenSomethingChanged) {
    VEL_SetRandomSeed(7);
    VEL_SetPixColorVary(10);
    auto& a = random_state().pixel_color_vary;
    ASSERT_TRUE(a.data);
    // One byte per draw: 3 x kB bytes, each a draw taken modulo 1000.
    EXPECT_EQ(a.length, 3u * kB);
    EXPECT_EQ(a.modulus, 1000);
    const std::vector<uint8_t> first(a.data.data(), a.data.data() + a.length);
    a.data.data()[0] ^= 0xff;  // a marker that survives when nothing is remade
    // The seed is unchanged and only the vary amount differs, so the marker must still be there:
    // the array was not rebuilt.
    VEL_SetPixColorVary(20);
    EXPECT_EQ(a.data.data()[0], static_cast<uint8_t>(first[0] ^ 0xff));
    // A new seed forces a rebuild with different bytes.
    VEL_SetRandomSeed(8);
    VEL_SetPixColorVary(20);
    const std::vector<uint8_t> second(a.data.data(), a.data.data() + a.length);
    EXPECT_NE(first, second);
    // Returning to seed 7 rebuilds exactly the first array, so its content depends on the seed
    // alone.
    VEL_SetRandomSeed(7);
    VEL_SetPixColorVary(20);
    EXPECT_EQ(std::vector<uint8_t>(a.data.data(), a.data.data() + a.length), first);
    // The bytes are the low 8 bits of draws modulo 1000.
    vel::brush::RandomGenerator g;
    g.seed(7);
    for (uint32_t i = 0; i < a.length; ++i)
        ASSERT_EQ(first[i], static_cast<uint8_t>(g.draw() % 1000)) << i;
}

TEST_F(BrushTest, ProceduralGritValuesAndPlacement) {
    VEL_SetRandomSeed(3);
    VEL_SetSize(20);
    // The drawing-length argument of 5 loads the countdown; grit is built for the size-20 brush
    // from seed 3.
    VEL_SetTool(1.0f, 4, 128, 200, 0, 0, 5, 0, 0, 0, 0, 0, 0, "", "", 0);
    auto& p = vel::brush::planes();
    EXPECT_EQ(settings().drawing_countdown, 5);
    // A fresh tool starts its placement at the start of buffer 19, the last of the 20 buffers
    // scanned below.
    EXPECT_EQ(p.grit_position, p.grit[19].data());
    int set = 0, background = 0;
    for (int k = 0; k < 20; ++k) {
        const uint8_t* g = p.grit[k].data();
        for (size_t i = 0; i < p.grit[k].size(); ++i) {
            // Grit values are 0 to 253, with 255 as background; 254 never appears.
            ASSERT_TRUE(g[i] <= 253 || g[i] == 255);
            (g[i] == 255 ? background : set) += 1;
        }
    }
    EXPECT_GT(set, 0);
    EXPECT_GT(background, 0);
    // Neighbouring buffers differ, so each buffer gets its own draws.
    EXPECT_NE(std::memcmp(p.grit[0].data(), p.grit[1].data(), p.grit[0].size()), 0);
    // A dab with the countdown run out moves to another buffer, offset by at most 24.
    settings().drawing_countdown = 0;
    vel::brush::take_new_grit_placement();
    const int k = vel::brush::current_grit_buffer();
    EXPECT_NE(k, 19);
    const ptrdiff_t off = p.grit_position - p.grit[k].data();
    // Buffers are rows of kB bytes, so off / kB is the row offset and off % kB the column offset.
    EXPECT_LE(off / kB, 24);
    EXPECT_LE(off % kB, 24);
    // Taking a placement reloads the countdown from the drawing length, 5.
    EXPECT_EQ(settings().drawing_countdown, 5);
}

TEST_F(BrushTest, SameSeedGivesSameGrit) {
    // Concatenates every grit buffer so that one comparison covers them all.
    auto snapshot = [] {
        std::vector<uint8_t> all;
        for (auto& g : vel::brush::planes().grit)
            all.insert(all.end(), g.data(), g.data() + g.size());
        return all;
    };
    VEL_SetSize(16);
    VEL_SetRandomSeed(11);
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    const auto first = snapshot();
    // Seed 12 must change the grit, and seed 11 must give it back byte for byte.
    VEL_SetRandomSeed(12);
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_NE(snapshot(), first);
    VEL_SetRandomSeed(11);
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(BrushTest, ToolWithoutGritLeavesTheGritBuffers) {
    VEL_SetSize(16);
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    const auto& g = vel::brush::planes().grit[4];
    const std::vector<uint8_t> before(g.data(), g.data() + g.size());
    // A cell size of 0, and then a path that cannot be read, must both leave buffer 4 as it was.
    VEL_SetTool(1.0f, 0, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(std::vector<uint8_t>(g.data(), g.data() + g.size()), before);
    VEL_SetTool(1.0f, 0, 100, 180, 0, 0, 1, 0, 0, 0, 0, 0, 0, "/no/such/grit.png", "", 0);
    EXPECT_EQ(std::vector<uint8_t>(g.data(), g.data() + g.size()), before);
}

TEST_F(BrushTest, LargeGritCellsStayInsideTheRandomArrays) {
    // Cells of 600 pixels read far more bytes per band than remain after a late start.
    VEL_SetSize(kB);
    VEL_SetTool(1.0f, 600, 256, 256, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    const auto& g = vel::brush::planes().grit[0];
    EXPECT_NE(g.data()[0], 255);  // every cell and pixel is filled at threshold 256
    // These calls carry no expectations; they only have to return, the negative cell size being
    // refused.
    VEL_SetTool(1.0f, 1, 256, 256, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    VEL_SetTool(1.0f, -5, 256, 256, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);  // refused
}

TEST_F(BrushTest, ToolDerivesItsStoredValuesAndClearsOneShotFlags) {
    VEL_TempDisableBlend();
    VEL_SetMaskMakerOn();
    VEL_SetEraseModeOn();
    VEL_SetMixMode(40, 100);
    VEL_SetSize(8);
    // The arguments checked below are 0x1ff for softness, 100 for blend strength and 56 for
    // primary strength.
    VEL_SetTool(0.5f, 0, 1, 2, 0x1ff, 4, 6, 100, 56, 1, 9, 1, 3, nullptr, nullptr, 45);
    const auto& s = settings();
    // Only the values the tool transforms are checked here; what they do is checked by
    // behaviour (grit, shapes, dabs) in the tests around this one.
    EXPECT_EQ(s.shape_softness, 0xff);      // low byte of 0x1ff
    EXPECT_EQ(s.blend_complement, 156);     // 256 - blend strength 100
    EXPECT_EQ(s.primary_complement, 200);   // 256 - primary strength 56
    EXPECT_EQ(s.mix_mode, 32);              // a new tool goes back to plain painting
    // The one-shot switches last until the next tool only.
    EXPECT_EQ(s.blend_suppressed, 0);
    EXPECT_EQ(s.mask_maker, 0);
    EXPECT_EQ(s.erase_mode, 0);
}

TEST_F(BrushTest, GritPlacementMovesOnceTheDrawingLengthIsCountedDown) {
    VEL_SetSize(8);
    // Drawing length 3: three countdown steps keep the grit where it is, the dab after them
    // takes a new placement.
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 3, 100, 0, 1, 0, 0, 0, "", "", 0);
    const uint8_t* start = vel::brush::planes().grit_position;
    ASSERT_NE(start, nullptr);
    for (int step = 0; step < 3; ++step) {
        // The countdown is still above zero, so the dab keeps the current placement.
        VEL_DrawDabGrit(8, 8, 0xff00, 0, 0);
        EXPECT_EQ(vel::brush::planes().grit_position, start) << "after " << step << " steps";
        VEL_DecDrawingLength();
    }
    // Three decrements took the countdown from 3 to 0, so this dab moves the grit.
    VEL_DrawDabGrit(8, 8, 0xff00, 0, 0);
    EXPECT_NE(vel::brush::planes().grit_position, start);
}

TEST_F(BrushTest, SizeSetForALargerPageIsServedAtTheSmallerSide) {
    VEL_SetSize(60);
    VEL_SetScaleSize(10);  // table reaches row 57
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 100, 0, 1, 0, 0, 0, "", "", 0);
    // The page is rebuilt with planes of side 16, smaller than the size-60 brush already set.
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, kW, kH, 16, 0);  // planes of side 16 now
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(2);
    // The usable size is cut to the plane side, 16.
    EXPECT_EQ(vel::brush::usable_size(), 16);
    EXPECT_EQ(vel::brush::usable_dab_count(), 0);  // the table samples past the planes
    VEL_SetTool(1.0f, 3, 100, 180, 0, 0, 1, 100, 0, 1, 0, 0, 0, "", "", 0);
    // These draws run with the oversized settings still in place, with the countdown at 0 so that
    // a new placement is taken.
    VEL_CopyBlendBufferSurface(5, 5, 0, 0);
    settings().drawing_countdown = 0;
    VEL_DrawDabGrit(10, 10, 0xff00, 0, 0);
    // Once the planes are smaller, a new size of 60 is stored as 16.
    VEL_SetSize(60);
    EXPECT_EQ(settings().size, 16);
    VEL_DrawDabGrit(10, 10, 0xff00, 0, 0);
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, kW, kH, kB, 0);  // what the fixture expects to delete
}
