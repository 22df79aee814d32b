#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/paint_layer.h"
#include "brush_fixture.h"
#include "engine/dirty_rect.h"
#include "history/history_state.h"
#include "platform/cpu.h"

using vel::brush::planes;
using vel::brush::settings;

namespace {
constexpr int kCx = 20, kCy = 20;
}

TEST_F(BrushTest, OpaqueReplaceKeepsFullAlpha) {
    round_tool(5);
    fill(2, 0x1000, 0x2000, 0x3000, 0xffff);
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0x80ff, 0);
    const uint16_t* p = px(2, kCx, kCy);
    // k = 65535 and nA = 65535: an opaque dab replaces the colour exactly.
    EXPECT_EQ(p[0], 0xff00);
    EXPECT_EQ(p[1], 0x8000);  // the low byte of the argument is cleared
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 0xffff);
    EXPECT_EQ(settings().color[1], 0x8000);
    EXPECT_EQ(px(2, kCx + 3, kCy)[0], 0x1000);  // outside the disc
}

TEST_F(BrushTest, TransparentDestinationTakesTheSourceInEveryDirectMode) {
    for (int mode : {0, 5, 32, 33}) {
        round_tool(9, 200);
        VEL_SetMixMode(mode, 128);
        fill(2, 7, 7, 7, 0);
        VEL_DrawDabGrit(kCx, kCy, 0x1200, 0x3400, 0x5600);
        for (int y = kCy - 4; y <= kCy + 4; ++y)
            for (int x = kCx - 4; x <= kCx + 4; ++x) {
                const uint32_t v = *shape_at(x - kCx + 4, y - kCy + 4);
                const uint16_t* p = px(2, x, y);
                if (v == 0) {
                    EXPECT_EQ(p[0], 7);
                    continue;
                }
                EXPECT_EQ(p[0], 0x1200) << mode;
                EXPECT_EQ(p[2], 0x5600) << mode;
                EXPECT_EQ(p[3], (v * 65535u) >> 16) << mode << " " << x << "," << y;
            }
    }
}

TEST_F(BrushTest, AlphaWriteRuleByLayer) {
    struct Case {
        int layer;
        bool paint_layer;
        int alpha_locked, layer_lock;
        bool alpha_changes;
    };
    const Case cases[] = {
        {1, false, 0, 0, false}, {2, false, 0, 0, true}, {2, false, 1, 0, false},
        {2, false, 0, 1, false}, {1, true, 0, 0, true},  {2, true, 1, 1, true},
    };
    for (const Case& c : cases) {
        round_tool(3);
        VEL_SetAlphaLocked(c.alpha_locked);
        VEL_SetLayerOptions(c.layer, 1, c.layer_lock, 100, "Normal");
        VEL_SetLayer(c.layer);
        fill(c.layer, 0, 0, 0, 0x8000);
        if (c.paint_layer) {
            VEL_CreatePaintLayer(100, "Normal");
            vel::LayerRecord* p = vel::paint_layer();
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) p->at(x, y)[3] = 0x8000;
        }
        VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
        const uint16_t* target =
            c.paint_layer ? vel::paint_layer()->at(kCx, kCy) : px(c.layer, kCx, kCy);
        EXPECT_EQ(target[0], 0xff00);  // colour always written
        EXPECT_EQ(target[3] != 0x8000, c.alpha_changes) << c.layer << " " << c.paint_layer;
        VEL_DeletePaintLayer();
        VEL_SetLayerOptions(c.layer, 0, 0, 0, nullptr);
    }
}

TEST_F(BrushTest, EraseWithBlobLockStopsAtTheFloor) {
    round_tool(1);
    VEL_SetBlobLocked(1);
    const uint16_t alphas[] = {0x1000, 0x1fff, 0x2000, 0x3000, 0xffff};
    const uint16_t expected[] = {0x1000, 0x1fff, 0x23ff, 0x23ff, 0x23ff};
    for (int i = 0; i < 5; ++i) {
        uint16_t* p = px(2, 10 + i, 10);
        p[0] = 0x4444;
        p[3] = alphas[i];
        VEL_SetEraseModeOn();
        VEL_DrawDabGrit(10 + i, 10, 0, 0, 0);
        EXPECT_EQ(p[3], expected[i]) << i;
        EXPECT_EQ(p[0], 0x4444);  // erasing never writes colour
    }
    EXPECT_EQ(settings().erase_mode, 0);  // one dab only
    // Without blob lock, erasing with full coverage clears alpha.
    VEL_SetBlobLocked(0);
    VEL_SetEraseModeOn();
    VEL_DrawDabGrit(14, 10, 0, 0, 0);
    EXPECT_EQ(px(2, 14, 10)[3], 0);
}

TEST_F(BrushTest, AlphaLevelIsWrittenExactly) {
    round_tool(7, 255);
    VEL_SetAlphaLevel(0x8000);
    fill(2, 0, 0, 0, 0x100);
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);
    int painted = 0;
    for (int y = kCy - 3; y <= kCy + 3; ++y)
        for (int x = kCx - 3; x <= kCx + 3; ++x)
            if (*shape_at(x - kCx + 3, y - kCy + 3) > 0) {
                EXPECT_EQ(px(2, x, y)[3], 0x8000);
                ++painted;
            }
    EXPECT_GT(painted, 20);
}

TEST_F(BrushTest, DabClippedAtTheTopLeftCorner) {
    round_tool(10);
    std::fill_n(planes().shape.data(), kB * kB, 0);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            *shape_at(c, r) = static_cast<uint16_t>(600 * (r * 10 + c + 1));
    vel::reset_dirty_rect();
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(-3, -3, 0xff00, 0, 0);
    // h = 5: the dab spans -8..1, so page pixels 0..1 take brush rows/columns 8 and 9.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t expected =
                (x < 2 && y < 2) ? ((600u * ((y + 8) * 10 + (x + 8) + 1)) * 65535u) >> 16 : 0;
            ASSERT_EQ(px(2, x, y)[3], expected) << x << "," << y;
        }
    const auto& d = vel::dirty_rect();
    EXPECT_EQ(d.x0, 0);
    EXPECT_EQ(d.y0, 0);
    // A dab wholly outside the page paints nothing but still widens the rectangle.
    VEL_DrawDabGrit(kW + 50, 5, 0xff00, 0, 0);
    EXPECT_EQ(d.x1, kW);
}

TEST_F(BrushTest, DensityOnePaintsOnlyGritZero) {
    round_tool(8);
    VEL_SetTool(1.0f, 2, 128, 128, 0, 0, 100, 0, 0, 0, 0, 0, 0, "", "", 0);
    VEL_SetDensity(1);
    uint8_t* grit = planes().grit_position;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) grit[r * kB + c] = static_cast<uint8_t>((r + c) % 3);
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool painted = px(2, kCx - 4 + c, kCy - 4 + r)[3] != 0;
            EXPECT_EQ(painted, (r + c) % 3 == 0 && *shape_at(c, r) != 0) << c << "," << r;
        }
    // Density 256 paints the background value 255 as well.
    VEL_SetDensity(256);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) grit[r * kB + c] = 255;
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
    EXPECT_NE(px(2, kCx - 2, kCy - 3)[3], 0);
}

TEST_F(BrushTest, MixModeCases) {
    struct Case {
        int mode, amount;
        uint16_t dest[3], paint[3], expected[3];
    };
    const Case cases[] = {
        // Darken at amount 256: the darker per channel; at amount 0: the source.
        {35, 256, {0x2000, 0x9000, 0x5000}, {0x8000, 0x1000, 0x5000}, {0x2000, 0x1000, 0x5000}},
        {35, 0, {0x2000, 0x9000, 0x5000}, {0x8000, 0x1000, 0x5000}, {0x8000, 0x1000, 0x5000}},
        {36, 256, {0x2000, 0x9000, 0x5000}, {0x8000, 0x1000, 0x5000}, {0x8000, 0x9000, 0x5000}},
        // Posterize with shift 16 paints black.
        {295, 254, {0x2000, 0x9000, 0x5000}, {0x8000, 0xff00, 0x5000}, {0, 0, 0}},
        // Add and subtract, clamped.
        {47, 256, {0xc000, 0x1000, 0}, {0x8000, 0x1000, 0}, {0xffff, 0x2000, 0}},
        {48, 256, {0xc000, 0x1000, 0}, {0x8000, 0x1000, 0}, {0x4001, 0, 0}},
        // Three levels per channel, fully mixed.
        {262, 256, {0, 0, 0}, {0x5000, 0x6000, 0xb000}, {0, 0x7fff, 0xffff}},
    };
    for (const Case& c : cases) {
        round_tool(1);
        VEL_SetMixMode(c.mode, c.amount);
        fill(2, c.dest[0], c.dest[1], c.dest[2], 0xffff);
        VEL_DrawDabGrit(kCx, kCy, c.paint[0], c.paint[1], c.paint[2]);
        const uint16_t* p = px(2, kCx, kCy);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(p[ch], c.expected[ch]) << c.mode << " ch " << ch;
        EXPECT_EQ(p[3], 0xffff);
    }
}

TEST_F(BrushTest, BankModesPickByLuminance) {
    VEL_SetColorBanks(10, 0, 0, 0, 20, 0, 0, 0, 30, 40, 40, 40);
    struct Case {
        int mode;
        uint16_t paint;
        int bank;
    };
    const Case cases[] = {{249, 0x7000, 0}, {249, 0x8000, 1}, {250, 0x6000, 1},
                          {250, 0xb000, 2}, {251, 0xc000, 3}, {255, 0x4000, 0}};
    for (const Case& c : cases) {
        round_tool(1);
        VEL_SetMixMode(c.mode, 256);
        fill(2, 0, 0, 0, 0xffff);
        VEL_DrawDabGrit(kCx, kCy, c.paint, c.paint, c.paint);
        const uint16_t* p = px(2, kCx, kCy);
        EXPECT_EQ(p[0], settings().bank_r[c.bank]) << c.mode << " " << c.paint;
        EXPECT_EQ(p[1], settings().bank_g[c.bank]);
        EXPECT_EQ(p[2], settings().bank_b[c.bank]);
    }
}

TEST_F(BrushTest, RemixDoesNotWrapAtWhite) {
    round_tool(4);
    VEL_SetBlendStrength(128);
    VEL_SetBlendRemix(1);
    fill(2, 0xffff, 0xffff, 0xffff, 0xffff);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) std::fill_n(blend_at(c, r), 4, 0xffff);
    VEL_DrawDabGrit(kCx, kCy, 0, 0, 0);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(blend_at(2, 2)[ch], 0xffff) << ch;
    // The coverage blend itself: ((((65536 - V) d) >> 8) + ((V s) >> 8)) >> 8.
    EXPECT_EQ(px(2, kCx, kCy)[0], ((255u + ((65535u * 65535u) >> 8)) >> 8));
}

TEST_F(BrushTest, TempDisableBlendPaintsThePaintColourOnce) {
    round_tool(1);
    VEL_SetBlendStrength(256);
    std::fill_n(blend_at(0, 0), 4, 0x4000);
    fill(2, 0, 0, 0, 0);
    VEL_TempDisableBlend();
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);
    EXPECT_EQ(px(2, kCx, kCy)[0], 0xff00);
    EXPECT_EQ(settings().blend_suppressed, 0);
    VEL_DrawDabGrit(kCx + 5, kCy, 0xff00, 0xff00, 0xff00);
    EXPECT_EQ(px(2, kCx + 5, kCy)[0], 0x4000);  // carried colour
}

TEST_F(BrushTest, NothingWithoutPageOrLayer) {
    round_tool(5);
    VEL_DeleteLayer(2);  // the current slot holds no pixels any more
    vel::reset_dirty_rect();
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
    EXPECT_EQ(vel::dirty_rect().x1, 0);
    VEL_DeleteImage();
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
    VEL_DrawDabGritMask(kCx, kCy);
    VEL_CopyBlendBufferSurface(1, 1, 0, 0);
    VEL_SetTool(1.0f, 3, 100, 100, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    VEL_CreateImage(nullptr, kW, kH, kB, 0);  // the fixture deletes it again
}

TEST_F(BrushTest, VaryWithoutArraysGivesNoJitter) {
    round_tool(3);
    vel::brush::RandomState& r = vel::brush::random_state();
    settings().pixel_color_vary = 50;  // set directly: no array was made
    settings().pixel_lum_vary = 50;
    ASSERT_FALSE(r.pixel_color_vary.data);
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0x8000, 0x8000, 0x8000);
    EXPECT_EQ(px(2, kCx, kCy)[0], 0x8000);
}

TEST_F(BrushTest, MaskMakingDab) {
    round_tool(3);
    uint16_t* mask = vel::writable_mask();
    VEL_SetMaskMakerOn();
    VEL_DrawDabGrit(kCx, kCy, 0, 0, 0);  // dark paint opens: D = 65535
    // m = ((((65536 - V) x m) >> 8) + ((V x w) >> 8)) >> 8 with V = w = m = 65535
    EXPECT_EQ(mask[kCy * kW + kCx], (255u + ((65535u * 65535u) >> 8)) >> 8);
    EXPECT_EQ(settings().mask_maker, 1);                // stays on
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);  // light paint: D = 0
    EXPECT_EQ(mask[kCy * kW + kCx], 0);
    EXPECT_EQ(px(2, kCx, kCy)[3], 0);  // the layer is untouched
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(settings().mask_maker, 0);
}

namespace {

// A stroke that exercises grit, jitter, soft edges, texture-free mixing and the grit
// countdown; used to compare runs.
void jittered_stroke() {
    VEL_SetRandomSeed(1234);
    VEL_SetSize(24);
    VEL_SetAlpha(80);
    VEL_SetColorVary(40);
    VEL_SetPixColorVary(30);
    VEL_SetPixLumVary(20);
    VEL_SetTool(1.0f, 3, 150, 200, 120, 40, 2, 0, 0, 0, 0, 0, 0, "", "", 0);
    VEL_SetDensity(200);
    for (int i = 0; i < 30; ++i) {
        VEL_DrawDabGrit(5 + i, 10 + (i * i) % 17, 0x8000 + i * 256, 0x4000, 0x2000);
        VEL_DecDrawingLength();
    }
    VEL_SetMixMode(253, 200);
    VEL_SetColorBanks(200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int i = 0; i < 10; ++i) VEL_DrawDabGrit(40 - i, 30, 0x2000, 0x2000, 0x2000);
}

}  // namespace

TEST_F(BrushTest, SameSeedAndCallsGiveIdenticalLayers) {
    jittered_stroke();
    const std::vector<uint16_t> first = pixels(2);
    const uint32_t state_after = vel::brush::random_state().generator.state;
    TearDown();
    SetUp();
    jittered_stroke();
    EXPECT_EQ(pixels(2), first);
    EXPECT_EQ(vel::brush::random_state().generator.state, state_after);
    TearDown();
    SetUp();
    VEL_SetRandomSeed(99);
    jittered_stroke();  // re-seeds to 1234 itself: still identical
    EXPECT_EQ(pixels(2), first);
}

TEST_F(BrushTest, FastPathMatchesTheGeneralLoop) {
    // Random canvas, texture, mask and soft shapes; the specialised loop must give the
    // same bits as the general one.
    auto run = [this](vel::platform::KernelLevel level) {
        vel::platform::force_kernel_level(level);
        vel::brush::RandomGenerator g;
        g.seed(77);
        for (int n : {1, 2}) {
            vel::LayerRecord& l = layer(n);
            for (size_t i = 0; i < l.pixels.size(); ++i)
                l.px()[i] =
                    static_cast<uint16_t>(g.draw() * 2 + (i % 4 == 3 && i % 7 == 0 ? 1 : 0));
        }
        uint16_t* mask = vel::writable_mask();
        for (int i = 0; i < kW * kH; ++i)
            mask[i] = i % 3 ? 65535 : static_cast<uint16_t>(g.draw() * 2);
        VEL_CreateTexture(1);
        struct Step {
            int size, softness, alpha, mode, paint_layer, grit, solid, blob, level;
            int blend, remix, primary, image, scale, lock;
        };
        const Step steps[] = {
            {17, 200, 100, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {9, 0, 57, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {30, 255, 100, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {12, 90, 20, 32, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
            {5, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {21, 128, 100, 32, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {15, 128, 70, 32, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
            {19, 60, 100, 32, 0, 3, 0, 0, 0x9000, 0, 0, 0, 0, 0, 0},
            {25, 30, 100, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {11, 255, 100, 32, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
            {23, 200, 100, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0},
            {20, 180, 100, 32, 0, 0, 0, 0, 0, 200, 1, 0, 0, 0, 0},
            {16, 100, 60, 32, 0, 2, 0, 0, 0, 90, 1, 70, 0, 0, 0},
            {18, 220, 100, 32, 1, 0, 0, 0, 0, 256, 1, 0, 1, 0, 0},
            {26, 140, 100, 32, 0, 0, 0, 1, 0, 128, 0, 256, 1, 17, 0},
            // Colour lock: the plain kernel, the carried kernel with pick-up, a paint layer.
            {17, 200, 100, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
            {20, 180, 100, 32, 0, 0, 0, 0, 0, 200, 1, 0, 0, 0, 1},
            {30, 255, 100, 32, 1, 0, 0, 0, 0x9000, 0, 0, 0, 0, 0, 1},
            {18, 120, 100, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
            {16, 100, 60, 32, 0, 2, 0, 0, 0, 90, 1, 70, 0, 0, 1},
        };
        int i = 0;
        for (const Step& s : steps) {
            VEL_SetSize(s.size);
            if (s.scale) VEL_SetScaleSize(s.scale);
            VEL_SetAlpha(s.alpha);
            VEL_SetTool(1.0f, s.grit, 150, 150, s.softness, 0, 1, s.blend, s.primary, s.remix, 0, 0,
                        0, "", "", 0);
            VEL_SetDensity(128);
            VEL_SetMixMode(s.mode, 128);
            VEL_SetSolidBrushMode(s.solid);
            VEL_SetBlobLocked(s.blob);
            VEL_SetAlphaLevel(s.level);
            VEL_SetImageBrushMode(s.image);
            VEL_SetColorLocked(s.lock);
            if (s.paint_layer) VEL_CreatePaintLayer(100, "Normal");
            if (s.blend) VEL_CopyBlendBufferSurface(3 + i * 5, 5 + i * 3, 40, 0);
            for (int k = 0; k < 3; ++k)
                VEL_DrawDabGrit(3 + i * 5 + k * 3, 5 + i * 3 + k, g.draw() * 2, g.draw() * 2,
                                g.draw() * 2);
            ++i;
        }
        std::vector<uint16_t> out = pixels(2);
        const vel::LayerRecord& blend = planes().blend_buffer;
        out.insert(out.end(), blend.px(), blend.px() + blend.pixels.size());
        if (vel::LayerRecord* p = vel::paint_layer())
            out.insert(out.end(), p->px(), p->px() + p->pixels.size());
        VEL_DeletePaintLayer();
        VEL_DeleteTexture();
        return out;
    };
    const std::vector<uint16_t> general = run(vel::platform::KernelLevel::Reference);
    const std::vector<uint16_t> scalar = run(vel::platform::KernelLevel::Baseline);
    const std::vector<uint16_t> vector = run(vel::platform::KernelLevel::Avx2);
    ASSERT_EQ(scalar.size(), general.size());
    EXPECT_TRUE(scalar == general);
    EXPECT_TRUE(vector == general);
}

TEST_F(BrushTest, SmudgeMovesColourAlongTheStrokeWithinThePickedRange) {
    // Left half one colour, right half another; a smudge stroke from left to right with
    // pick-up and remix drags the left colour into the right half, and every channel
    // stays within the range of the two colours (the pick-up's + 1 allows a unit or two).
    const uint16_t left[3] = {0x8000, 0x2000, 0x4000}, right[3] = {0x3000, 0x6000, 0x1000};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint16_t* p = px(2, x, y);
            std::copy(x < kW / 2 ? left : right, (x < kW / 2 ? left : right) + 3, p);
            p[3] = 0xffff;
        }
    VEL_SetSize(9);
    VEL_SetAlpha(100);
    VEL_SetTool(1.0f, 0, 0, 0, 150, 0, 0, 200, 0, 1, 0, 0, 0, "", "", 0);
    VEL_SetColor(0, 0xff, 0);  // the paint colour is never used by the carried route
    VEL_CopyBlendBufferSurface(10, 20, 0, 0);
    for (int x = 10; x <= 40; x += 2) VEL_DrawDabGrit(x, 20, 0, 0xff00, 0);
    const uint16_t lo[3] = {0x3000, 0x2000, 0x1000}, hi[3] = {0x8000, 0x6000, 0x4000};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_GE(px(2, x, y)[ch], lo[ch]) << x << "," << y;
                ASSERT_LE(px(2, x, y)[ch], hi[ch] + 2) << x << "," << y;
            }
    // Past the border the stroke carried some of the left colour.
    const uint16_t* moved = px(2, kW / 2 + 4, 20);
    EXPECT_GT(moved[0], right[0] + 0x400);
    EXPECT_LT(moved[1], right[1] - 0x400);
    // Away from the stroke nothing changed.
    EXPECT_EQ(px(2, kW / 2 + 4, 2)[0], right[0]);
}

TEST_F(BrushTest, CarriedColourWithPrimaryStrengthAndImageBrushMode) {
    round_tool(1);
    VEL_SetBlendStrength(64);
    VEL_SetBlendPrimaryColorStrength(128);
    uint16_t* cell = blend_at(0, 0);
    cell[0] = 0x1000;
    cell[1] = 0x2000;
    cell[2] = 0x3000;
    cell[3] = 0xffff;
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
    const uint16_t* p = px(2, kCx, kCy);
    // s = ((256 - p) x carried + p x paint) >> 8 per channel, alpha included
    EXPECT_EQ(p[0], (128 * 0x1000 + 128 * 0xff00) >> 8);
    EXPECT_EQ(p[1], (128 * 0x2000) >> 8);
    EXPECT_EQ(p[2], (128 * 0x3000) >> 8);
    EXPECT_EQ(p[3], (65535u * 65535u) >> 16);  // transparent destination: (V x As) >> 16

    // Image brush mode: the carried alpha scales coverage and the source becomes opaque.
    VEL_SetBlendPrimaryColorStrength(0);
    VEL_SetImageBrushMode(1);
    cell[3] = 0x8000;
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0, 0, 0);
    const uint32_t v = (65535u * 0x8000u) >> 16;
    EXPECT_EQ(px(2, kCx, kCy)[3], (v * 65535u) >> 16);
    EXPECT_EQ(px(2, kCx, kCy)[0], 0x1000);
}

TEST_F(BrushTest, PixelJitterStaysWithinItsRange) {
    VEL_SetRandomSeed(9);
    round_tool(16);
    VEL_SetPixColorVary(10);  // delta = (10 - 2 (b mod 10)) x 128: -1024 .. +1280
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0x8000, 0x8000, 0x8000);
    std::vector<int> seen;
    for (int y = kCy - 8; y < kCy + 8; ++y)
        for (int x = kCx - 8; x < kCx + 8; ++x) {
            const uint16_t* p = px(2, x, y);
            if (p[3] == 0) continue;
            const int delta = p[0] - 0x8000;
            EXPECT_GE(delta, -1024);
            EXPECT_LE(delta, 1280);
            EXPECT_EQ(delta % 256, 0);
            EXPECT_EQ(p[1], p[0]);  // one delta for every channel of a pixel
            seen.push_back(delta);
        }
    std::sort(seen.begin(), seen.end());
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 5);

    // Luminance jitter with plv 64: v = (96 + (b mod 64)) / 256 moves each channel at
    // most a quarter of the way to black or towards white.
    VEL_SetPixColorVary(0);
    VEL_SetPixLumVary(64);
    fill(2, 0, 0, 0, 0);
    VEL_DrawDabGrit(kCx, kCy, 0x8000, 0x4000, 0xc000);
    for (int y = kCy - 8; y < kCy + 8; ++y)
        for (int x = kCx - 8; x < kCx + 8; ++x) {
            const uint16_t* p = px(2, x, y);
            if (p[3] == 0) continue;
            EXPECT_GE(p[0], 0x8000 - 0x8000 / 4);
            EXPECT_LE(p[0], 0x8000 + (65535 - 0x8000) / 4);
            EXPECT_LE(p[1], p[0]);  // the same move for every channel keeps their order
            EXPECT_LE(p[0], p[2]);
        }
}

TEST_F(BrushTest, RotatedBrushTurnsTheShape) {
    auto bar_dab = [this](int mode, int degrees) {
        round_tool(9);
        std::fill_n(planes().shape.data(), kB * kB, 0);
        for (int c = 0; c < 9; ++c) *shape_at(c, 4) = 65535;  // a horizontal bar
        VEL_SetRotateBrushMode(mode, degrees);
        fill(2, 0, 0, 0, 0);
        VEL_DrawDabGrit(kCx, kCy, 0xff00, 0, 0);
        int row = 0, column = 0;
        for (int i = -4; i <= 4; ++i) {
            row += px(2, kCx + i, kCy)[3] != 0;
            column += px(2, kCx, kCy + i)[3] != 0;
        }
        return std::pair<int, int>(row, column);
    };
    const auto flat = bar_dab(0, 90);
    EXPECT_EQ(flat.first, 9);
    EXPECT_EQ(flat.second, 1);
    EXPECT_EQ(bar_dab(1, 0), flat);  // mode 1 at 0 degrees samples the shape as it is
    const auto turned = bar_dab(1, 90);
    EXPECT_GE(turned.second, 7);
    EXPECT_LE(turned.first, 3);
}

TEST_F(BrushTest, WorkedRuleResults) {
    // Each case worked by hand from the rules: a one-pixel brush of the given shape
    // strength over one destination pixel.
    VEL_SetColorBanks(0, 0, 0, 0x80, 0x80, 0x80, 0xff, 0xff, 0xff, 0, 0, 0);
    struct Case {
        const char* what;
        int mode, amount;
        float strength;
        uint16_t dest[4], paint[3], expected[4];
    };
    const Case cases[] = {
        // multiply: dp = sp = 32768 x 65535 / 65535 = 32768, 32768 x 32768 / 65535 = 16384
        {"multiply",
         33,
         0,
         1.0f,
         {0x8000, 0x8000, 0x8000, 0xffff},
         {0x8000, 0x8000, 0x8000},
         {16384, 16384, 16384, 0xffff}},
        // darken at half coverage (V = 32767): min gives 0x2000, then
        // ((((0x2000 V) >> 8) + (((65536 - V) 0x2000) >> 8)) >> 8) + 1 = 8193, alpha 65534
        {"darken half",
         35,
         256,
         0.5f,
         {0x2000, 0x2000, 0x2000, 0xffff},
         {0x8000, 0x8000, 0x8000},
         {8193, 8193, 8193, 65534}},
        // relief: mid grey, alpha = (R + G + B) / 3 of the paint
        {"relief",
         340,
         256,
         1.0f,
         {1, 2, 3, 0xffff},
         {0x3000, 0x6000, 0x9000},
         {0x7fff, 0x7fff, 0x7fff, 0x6000}},
        // gradient below the middle: u = (2 x 0x4000) >> 8 = 128 between banks 0 and 1
        {"gradient",
         252,
         256,
         1.0f,
         {0, 0, 0, 0xffff},
         {0x4000, 0x4000, 0x4000},
         {0x4000, 0x4000, 0x4000, 0xffff}},
        // a half-transparent destination takes on the paint first (t = 65535):
        // d = ((65535 x 0x4000) >> 8) >> 8 = 16383, lighten keeps the source 16384
        {"translucent lighten",
         36,
         256,
         1.0f,
         {0xf000, 0xf000, 0xf000, 0x8000},
         {0x4000, 0x4000, 0x4000},
         {0x4000, 0x4000, 0x4000, 0xffff}},
        // posterize with shift 0 (amount 127) keeps the colour
        {"posterize 0",
         295,
         127,
         1.0f,
         {0, 0, 0, 0xffff},
         {0x1200, 0x3400, 0x5600},
         {0x1200, 0x3400, 0x5600, 0xffff}},
    };
    for (const Case& c : cases) {
        VEL_SetSize(1);
        VEL_SetAlpha(100);
        VEL_SetTool(c.strength, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        VEL_SetMixMode(c.mode, c.amount);
        uint16_t* p = px(2, kCx, kCy);
        std::copy(c.dest, c.dest + 4, p);
        VEL_DrawDabGrit(kCx, kCy, c.paint[0], c.paint[1], c.paint[2]);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(p[ch], c.expected[ch]) << c.what << " ch " << ch;
    }
}

TEST_F(BrushTest, RandomBankModesDrawOncePerPaintedPixel) {
    VEL_SetRandomSeed(31);
    round_tool(3);  // nine pixels, all inside the disc
    VEL_SetMixMode(253, 256);
    fill(2, 0, 0, 0, 0xffff);
    vel::brush::RandomGenerator g;
    g.seed(vel::brush::random_state().generator.state);
    VEL_DrawDabGrit(kCx, kCy, 0x1000, 0x1000, 0x1000);
    for (int i = 0; i < 9; ++i) g.draw();
    EXPECT_EQ(vel::brush::random_state().generator.state, g.state);
    EXPECT_EQ(px(2, kCx, kCy)[0], 0);  // dark source: bank 0, black
}

TEST_F(BrushTest, SameSeededStrokeTwiceInOneProcess) {
    // The second stroke finds the jitter arrays already made for the same seed; the
    // generator must still stand where a fresh build of them would leave it.
    jittered_stroke();
    const std::vector<uint16_t> first = pixels(2);
    const uint32_t state_after = vel::brush::random_state().generator.state;
    fill(2, 0, 0, 0, 0);
    jittered_stroke();
    EXPECT_EQ(vel::brush::random_state().generator.state, state_after);
    EXPECT_TRUE(pixels(2) == first);
}

TEST(RandomGenerator, AdvanceEqualsThatManyDraws) {
    for (uint32_t seed : {0u, 1u, 1234u, 0xdeadbeefu}) {
        for (uint64_t steps : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull, 1000000ull}) {
            vel::brush::RandomGenerator drawn, jumped;
            drawn.seed(seed);
            jumped.seed(seed);
            for (uint64_t i = 0; i < steps; ++i) drawn.draw();
            jumped.advance(steps);
            EXPECT_EQ(jumped.state, drawn.state) << seed << " " << steps;
        }
    }
}

TEST_F(BrushTest, OpaquePaintReplacesAndPaintOverItselfChangesNothing) {
    // Opaque white over any colour and alpha reads back as 255, and a thousand light
    // dabs of a colour over that same colour leave it as it was, in every dab kernel.
    for (vel::platform::KernelLevel level :
         {vel::platform::KernelLevel::Reference, vel::platform::KernelLevel::Baseline,
          vel::platform::KernelLevel::Avx2}) {
        vel::platform::force_kernel_level(level);
        round_tool(21);
        for (uint16_t alpha : {uint16_t{0xffff}, uint16_t{0x8000}, uint16_t{0x0101}}) {
            fill(2, 0x1234, 0x8000, 0xfe00, alpha);
            VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);
            std::vector<uint8_t> rgba(kW * kH * 4);
            ASSERT_EQ(VEL_GetRGBA32Layer(rgba.data(), kW * 4, 2), kH);
            const uint8_t* centre = &rgba[(kCy * kW + kCx) * 4];
            EXPECT_EQ(centre[0], 255) << alpha;
            EXPECT_EQ(centre[1], 255) << alpha;
            EXPECT_EQ(centre[2], 255) << alpha;
            EXPECT_EQ(centre[3], 255) << alpha;
        }
        for (uint16_t alpha : {uint16_t{0xffff}, uint16_t{0xc000}}) {
            fill(2, 0x6400, 0x9600, 0xc800, alpha);
            VEL_SetSize(21);
            VEL_SetAlpha(3);
            VEL_SetTool(1.0f, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
            for (int i = 0; i < 1000; ++i)
                VEL_DrawDabGrit(kCx + i % 5, kCy + i % 3, 0x6400, 0x9600, 0xc800);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint16_t* p = px(2, x, y);
                    ASSERT_EQ(p[0], 0x6400) << x << "," << y;
                    ASSERT_EQ(p[1], 0x9600) << x << "," << y;
                    ASSERT_EQ(p[2], 0xc800) << x << "," << y;
                }
        }
    }
}

namespace {

struct MixCase {
    const char* what;
    int mode, amount;
    float strength;  // 1.0: V = 65535; 0.5: V = 32767
    bool carried;    // the source comes from the blend buffer (any 16-bit value)
    uint16_t src[3], dest[4], expected[4];
};

}  // namespace

// Every mix mode against values worked by hand from its rule: a one-pixel brush over one
// destination pixel. With amount 256, mix(s, M) = ((256 M) >> 4) >> 4 = M, and with
// V = 65535 and an opaque destination neither the translucent-destination adjustment nor
// the partial coverage applies: the pixel becomes M with alpha As = 65535. Sources with a
// low byte (and 65535) come through the blend buffer; paint keeps only the high byte.
// Banks: 0 = (0x1000, 0x2000, 0x3000), 1 = (0x4000, 0x5000, 0x6000),
// 2 = (0x7000, 0x8000, 0x9000), 3 = (0xa000, 0xb000, 0xc000).
TEST_F(BrushTest, MixModeFormulas) {
    VEL_SetColorBanks(0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0, 0xb0, 0xc0);
    constexpr uint16_t O = 0xffff;
    const MixCase cases[] = {
        // ---- per-channel modes 34..48; s = (0x4000, 0x8000, 0xc000) unless shown ----
        // 65535 - ((65535 - d)(65535 - s) >> 16): over black (65535 x 49151) >> 16 = 49150
        // leaves 16385; 65535 - (32767 x 32767 >> 16 = 16383) = 49152; 65535 - 12287
        {"screen", 34, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0, 0x8000, 0x4000, O},
         {16385, 49152, 53248, O}},
        // amount 128: ((128 s) >> 4 + (128 M) >> 4) >> 4 = (s + M) / 2 rounded down
        {"screen half mixed", 34, 128, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0, 0x8000, 0x4000, O}, {16384, 40960, 51200, O}},
        {"darken", 35, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {0x4000, 0x3000, 0xc000, O}},
        {"lighten", 36, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {0x6000, 0x8000, 0xc000, O}},
        // |d - s| both ways round
        {"difference", 37, 256, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0x6000, 0x3000, 0xc000, O}, {0x2000, 0x5000, 0, O}},
        {"difference of equal colours", 37, 256, 1.0f, false, {0x1200, 0x8000, 0xff00},
         {0x1200, 0x8000, 0xff00, O}, {0, 0, 0, O}},
        // 65535 - |65535 - d - s|: 65535 - 24575, 65535 - 20479, 65535 - |-32769|;
        // then 65535 - |-12289| ... with d = 0xf000: 65535 - 12289 = 53246
        {"negation", 38, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {40960, 45056, 32766, O}},
        {"negation past white", 38, 256, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0xf000, 0x3000, 0x8000, O}, {53246, 45056, 49150, O}},
        // d + s - (d s >> 15): 24576 + 16384 - 12288, 12288 + 32768 - 12288,
        // 49152 + 49152 - 73728
        {"exclusion", 39, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {28672, 32768, 24576, O}},
        // by d: d < 0x7fff gives d s >> 15 (12288, 12288); d = 0xc000:
        // 65535 - (16383 x 16383 >> 15) = 65535 - 8191
        {"overlay", 40, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {12288, 12288, 57344, O}},
        // by s: s = 0x8000 takes the screen side: 65535 - (53247 x 32767 >> 15) = 12290
        {"hard light", 41, 256, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0x6000, 0x3000, 0xc000, O}, {12288, 12290, 57344, O}},
        // fs = 0.2500038, fd = 0.3750057: fd (2 fs + (1 - 2 fs) fd) = 0.2578154 (16896.2);
        // fs = 0.5000076 >= 0.5, fd = 0.1875029: 2 fd (1 - fs) + sqrt(fd)(2 fs - 1)
        // = 0.1875038 (12288.2); fs = fd = 0.7500191: 0.3749904 + 0.4330292 (52953.9)
        {"soft light", 42, 256, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0x6000, 0x3000, 0xc000, O}, {16896, 12288, 52953, O}},
        // fd = 0.2500038: fs = 0.125 gives fd (0.25 + 0.75 fd) = 0.1093769 (7168.1);
        // fs = 0.7500191: 0.1249924 + 0.5000038 x 0.5000381 = 0.375 (24576.2);
        // fs = 0.9961089: 0.0019456 + 0.5000038 x 0.9922179 = 0.4980735 (32640.2)
        {"soft light square root side", 42, 256, 1.0f, false, {0x2000, 0xc000, 0xff00},
         {0x4000, 0x4000, 0x4000, O}, {7168, 24576, 32640, O}},
        // min(d x 65536 / (65535 - s), 65535): 24576 x 65536 / 49151 = 32768.7,
        // 12288 x 65536 / 32767 = 24576.8, 49152 x 65536 / 16383 past 65535
        {"dodge", 43, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {32768, 24576, 65535, O}},
        // s = 65535 is white before the division; 8192 x 65536 / 61439 = 8738.3,
        // 8192 x 65536 / 32767 = 16384.5
        {"dodge with a white source", 43, 256, 1.0f, true, {0xffff, 0x1000, 0x8000},
         {0x2000, 0x2000, 0x2000, O}, {65535, 8738, 16384, O}},
        // max(65535 - (65535 - d) x 65536 / s, 0): 40959 x 65536 / 16384 and
        // 53247 x 65536 / 32768 exceed 65535; 65535 - 16383 x 65536 / 49152 = 43691
        {"burn", 44, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {0, 0, 43691, O}},
        // s = 0 gives 0 before the division; 65535 - 255 x 2 = 65025
        {"burn with a black source", 44, 256, 1.0f, false, {0, 0x8000, 0x8000},
         {0x6000, 0xff00, 0x2000, O}, {0, 65025, 0, O}},
        // min(d^2 / (65535 - s), 65535): 24576^2 / 49151 = 12288.2, 12288^2 / 32767 =
        // 4608.1, 49152^2 / 16383 past 65535
        {"reflect", 45, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {12288, 4608, 65535, O}},
        {"reflect with a white source", 45, 256, 1.0f, true, {0xffff, 0x1000, 0x8000},
         {0x2000, 0x2000, 0x2000, O}, {65535, 1092, 2048, O}},
        // min(s^2 / (65535 - d), 65535): 16384^2 / 40959 = 6553.8, 32768^2 / 53247 =
        // 20165.4, 49152^2 / 16383 past 65535
        {"glow", 46, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {6553, 20165, 65535, O}},
        // d = 65535 is white before the division; d = 0xfff0: 49152^2 / 15 past 65535
        {"glow over white", 46, 256, 1.0f, false, {0x4000, 0x8000, 0xc000},
         {0xffff, 0x3000, 0xfff0, O}, {65535, 20165, 65535, O}},
        {"add", 47, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {40960, 45056, 65535, O}},
        {"subtract", 48, 256, 1.0f, false, {0x4000, 0x8000, 0xc000}, {0x6000, 0x3000, 0xc000, O},
         {0, 0, 32769, O}},
        // ---- bank and threshold modes; L = (R + G + B) / 3 of the source ----
        {"249 below the middle", 249, 256, 1.0f, true, {0x7ffe, 0x7ffe, 0x7ffe},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"249 at the middle", 249, 256, 1.0f, true, {0x7fff, 0x7fff, 0x7fff},
         {0x800, 0x900, 0xa00, O}, {0x4000, 0x5000, 0x6000, O}},
        // amount 128: (s + bank 0) / 2, rounded down by the shifts
        {"249 half mixed", 249, 128, 1.0f, true, {0x7ffe, 0x7ffe, 0x7ffe},
         {0x800, 0x900, 0xa00, O}, {0x47ff, 0x4fff, 0x57ff, O}},
        {"250 first third", 250, 256, 1.0f, true, {0x5554, 0x5554, 0x5554},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"250 second third", 250, 256, 1.0f, true, {0x5555, 0x5555, 0x5555},
         {0x800, 0x900, 0xa00, O}, {0x4000, 0x5000, 0x6000, O}},
        {"250 last third", 250, 256, 1.0f, true, {0xaaaa, 0xaaaa, 0xaaaa},
         {0x800, 0x900, 0xa00, O}, {0x7000, 0x8000, 0x9000, O}},
        {"251 first quarter", 251, 256, 1.0f, true, {0x3ffe, 0x3ffe, 0x3ffe},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"251 second quarter", 251, 256, 1.0f, true, {0x3fff, 0x3fff, 0x3fff},
         {0x800, 0x900, 0xa00, O}, {0x4000, 0x5000, 0x6000, O}},
        {"251 third quarter", 251, 256, 1.0f, true, {0xbffe, 0xbffe, 0xbffe},
         {0x800, 0x900, 0xa00, O}, {0x7000, 0x8000, 0x9000, O}},
        {"251 last quarter", 251, 256, 1.0f, true, {0xbfff, 0xbfff, 0xbfff},
         {0x800, 0x900, 0xa00, O}, {0xa000, 0xb000, 0xc000, O}},
        // L = 0x4000: u = 0x8000 >> 8 = 128, q = (bank 1 + bank 0) / 2;
        // L = 0xc000: u = (0x18000 - 0xfffe) >> 8 = 128, q = (bank 2 + bank 1) / 2
        {"252 lower gradient", 252, 256, 1.0f, false, {0x4000, 0x4000, 0x4000},
         {0x800, 0x900, 0xa00, O}, {0x2800, 0x3800, 0x4800, O}},
        {"252 upper gradient", 252, 256, 1.0f, false, {0xc000, 0xc000, 0xc000},
         {0x800, 0x900, 0xa00, O}, {0x5800, 0x6800, 0x7800, O}},
        {"253 dark paints bank 0", 253, 256, 1.0f, false, {0x4000, 0x4000, 0x4000},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"253 light paints the canvas", 253, 256, 1.0f, true, {0x7fff, 0x7fff, 0x7fff},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"254 middle paints the canvas", 254, 256, 1.0f, true, {0x7fff, 0x7fff, 0x7fff},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"254 light paints bank 0", 254, 256, 1.0f, false, {0x8000, 0x8000, 0x8000},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"255 dark", 255, 256, 1.0f, true, {0x4ffe, 0x4ffe, 0x4ffe}, {0x800, 0x900, 0xa00, O},
         {0x1000, 0x2000, 0x3000, O}},
        {"255 middle low", 255, 256, 1.0f, true, {0x4fff, 0x4fff, 0x4fff},
         {0x800, 0x900, 0xa00, O}, {0x4fff, 0x4fff, 0x4fff, O}},
        {"255 middle high", 255, 256, 1.0f, true, {0xbfff, 0xbfff, 0xbfff},
         {0x800, 0x900, 0xa00, O}, {0xbfff, 0xbfff, 0xbfff, O}},
        {"255 light", 255, 256, 1.0f, false, {0xc000, 0xc000, 0xc000}, {0x800, 0x900, 0xa00, O},
         {0x4000, 0x5000, 0x6000, O}},
        {"256 keeps dark", 256, 256, 1.0f, true, {0x4ffe, 0x4ffe, 0x4ffe},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"256 paints the rest", 256, 256, 1.0f, true, {0x4fff, 0x4fff, 0x4fff},
         {0x800, 0x900, 0xa00, O}, {0x4fff, 0x4fff, 0x4fff, O}},
        // keep means the adjusted destination and its alpha: Ad = 0xf000,
        // t = ((4095 x 65535) >> 16) x 3 = 12282, d = ((53253 x 0x8000) >> 8 +
        // (12282 x 0x1000) >> 8) >> 8 = (6816384 + 196512) >> 8 = 27394
        {"256 keeps a translucent canvas", 256, 256, 1.0f, false, {0x1000, 0x1000, 0x1000},
         {0x8000, 0x8000, 0x8000, 0xf000}, {27394, 27394, 27394, 0xf000}},
        {"257 paints up to the top", 257, 256, 1.0f, true, {0xbfff, 0xbfff, 0xbfff},
         {0x800, 0x900, 0xa00, O}, {0xbfff, 0xbfff, 0xbfff, O}},
        {"257 keeps light", 257, 256, 1.0f, false, {0xc000, 0xc000, 0xc000},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"258 keeps below", 258, 256, 1.0f, true, {0x4ffe, 0x4ffe, 0x4ffe},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"258 paints from the bottom", 258, 256, 1.0f, true, {0x4fff, 0x4fff, 0x4fff},
         {0x800, 0x900, 0xa00, O}, {0x4fff, 0x4fff, 0x4fff, O}},
        {"258 paints to the top", 258, 256, 1.0f, true, {0xbfff, 0xbfff, 0xbfff},
         {0x800, 0x900, 0xa00, O}, {0xbfff, 0xbfff, 0xbfff, O}},
        {"258 keeps above", 258, 256, 1.0f, false, {0xc000, 0xc000, 0xc000},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"259 paints up to its bound", 259, 256, 1.0f, true, {0x2fff, 0x2fff, 0x2fff},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        {"259 keeps past it", 259, 256, 1.0f, false, {0x3000, 0x3000, 0x3000},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"260 keeps below its bound", 260, 256, 1.0f, true, {0xdffe, 0xdffe, 0xdffe},
         {0x800, 0x900, 0xa00, O}, {0x800, 0x900, 0xa00, O}},
        {"260 paints from it", 260, 256, 1.0f, true, {0xdfff, 0xdfff, 0xdfff},
         {0x800, 0x900, 0xa00, O}, {0x1000, 0x2000, 0x3000, O}},
        // four levels per channel at their edges: 0x2aa9 -> 0, 0x2aaa -> 0x5555,
        // 0x7ffe -> 0x5555; 0x7fff -> 0xaaaa, 0xd554 -> 0xaaaa, 0xd555 -> 0xffff
        {"261 low levels", 261, 256, 1.0f, true, {0x2aa9, 0x2aaa, 0x7ffe},
         {0x800, 0x900, 0xa00, O}, {0, 0x5555, 0x5555, O}},
        {"261 high levels", 261, 256, 1.0f, true, {0x7fff, 0xd554, 0xd555},
         {0x800, 0x900, 0xa00, O}, {0xaaaa, 0xaaaa, 0xffff, O}},
        // three levels: 0x5554 -> 0, 0x5555 -> 0x7fff, 0xa9ff -> 0x7fff; 0xaaaa -> 0xffff
        {"262 low levels", 262, 256, 1.0f, true, {0x5554, 0x5555, 0xa9ff},
         {0x800, 0x900, 0xa00, O}, {0, 0x7fff, 0x7fff, O}},
        {"262 high levels", 262, 256, 1.0f, true, {0xaaaa, 0, 0xffff}, {0x800, 0x900, 0xa00, O},
         {0xffff, 0, 0xffff, O}},
        // amount 190: shift trunc(16 x 63 / 127) = 7, (s >> 7) << 7, not mixed
        {"posterize by 7", 295, 190, 1.0f, true, {0x1234, 0x5678, 0x9abc},
         {0x800, 0x900, 0xa00, O}, {0x1200, 0x5600, 0x9a80, O}},
        // amount 0: shift -16, taken modulo 32 is 16
        {"posterize by -16", 295, 0, 1.0f, true, {0x1234, 0x5678, 0x9abc},
         {0x800, 0x900, 0xa00, O}, {0, 0, 0, O}},
        // relief at V = 32767 over Ad = 0x8000: d counts as 0x7fff, so
        // ((0x7fff V >> 8) + ((65536 - V) 0x7fff >> 8)) >> 8 = 32766, + 1; L = 0x6000,
        // nA = ((0x6000 V >> 8) + ((65536 - V) 0x8000 >> 8)) >> 8 = 28672
        {"relief at half coverage", 340, 256, 0.5f, false, {0x3000, 0x6000, 0x9000},
         {1, 2, 3, 0x8000}, {0x7fff, 0x7fff, 0x7fff, 28672}},
        // ---- direct rules at half coverage over Ad = 0x8000 ----
        // k = 32767, nA = (32767 x 32767) / 65535 + 32768 = 49151;
        // (d (nA - k) + s k) / nA = (32768 x 16384 + 65280 x 32767) / 49151 = 54442.6,
        // 32768 for s = d, 32768 x 16384 / 49151 = 10922.9
        {"normal at half coverage", 32, 0, 0.5f, false, {0xff00, 0x8000, 0},
         {0x8000, 0x8000, 0x8000, 0x8000}, {54442, 32768, 10922, 49151}},
        // dp = 32768 x 32768 / 65535 = 16384, sp = 32767 s / 65535 = 32639, 16383, 0:
        // R = (32768 x 16384 + 32767 x 32639 + 16384 x 32639) / 49151 = 43561.3,
        // G = (32768 x 16384 + 32767 x 16383 + 16384 x 16383) / 49151 = 27305.4,
        // B = 32768 x 16384 / 49151 = 10922.9
        {"multiply at half coverage", 33, 0, 0.5f, false, {0xff00, 0x8000, 0},
         {0x8000, 0x8000, 0x8000, 0x8000}, {43561, 27305, 10922, 49151}},
    };
    for (const MixCase& c : cases) {
        VEL_SetSize(1);
        VEL_SetAlpha(100);
        VEL_SetTool(c.strength, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        VEL_SetMixMode(c.mode, c.amount);
        VEL_SetBlendStrength(c.carried ? 256 : 0);
        if (c.carried) {
            uint16_t* cell = blend_at(0, 0);
            std::copy(c.src, c.src + 3, cell);
            cell[3] = 0xffff;
        } else {
            for (uint16_t v : c.src) ASSERT_EQ(v & 0xff, 0) << c.what << ": paint keeps the high byte";
        }
        uint16_t* p = px(2, kCx, kCy);
        std::copy(c.dest, c.dest + 4, p);
        VEL_DrawDabGrit(kCx, kCy, c.src[0], c.src[1], c.src[2]);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(p[ch], c.expected[ch]) << c.what << " ch " << ch;
    }
}

// Colour lock: the colour stays as it was while the alpha follows the rule, in every
// kernel and on every route. Solid mode gives every painted pixel V = 65535, so the
// alpha is worked once: plain normal k = 65535, nA = (32767 x 65535) / 65535 + 0x8000
// = 65535; carried normal ((1 x 0x8000) >> 8 = 128, + (65535 x 65535) >> 8 = 16776703)
// >> 8 = 65534; mix mode lighten nA = As = 65535.
TEST_F(BrushTest, ColourLockKeepsTheColourWhileTheAlphaChanges) {
    struct Route {
        const char* what;
        int mode, blend;
        uint16_t alpha;
    };
    const Route routes[] = {{"paint colour", 32, 0, 65535},
                            {"carried colour", 32, 256, 65534},
                            {"mix mode", 36, 0, 65535}};
    for (vel::platform::KernelLevel kernel : {vel::platform::KernelLevel::Reference,
                                         vel::platform::KernelLevel::Baseline,
                                         vel::platform::KernelLevel::Avx2}) {
        for (const Route& r : routes) {
            vel::platform::force_kernel_level(kernel);
            round_tool(21);
            VEL_SetMixMode(r.mode, 256);
            VEL_SetSolidBrushMode(1);
            VEL_SetColorLocked(1);
            VEL_SetBlendStrength(r.blend);
            for (int row = 0; row < 21; ++row)
                for (int col = 0; col < 21; ++col) {
                    uint16_t* cell = blend_at(col, row);
                    cell[0] = 0xff00;
                    cell[1] = cell[2] = 0;
                    cell[3] = 0xffff;
                }
            fill(2, 0x1000, 0x2000, 0x3000, 0x8000);
            VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);
            int painted = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint16_t* p = px(2, x, y);
                    ASSERT_EQ(p[0], 0x1000) << r.what << " " << x << "," << y;
                    ASSERT_EQ(p[1], 0x2000) << r.what << " " << x << "," << y;
                    ASSERT_EQ(p[2], 0x3000) << r.what << " " << x << "," << y;
                    const int bx = x - kCx + 10, by = y - kCy + 10;
                    const bool inside = bx >= 0 && bx < 21 && by >= 0 && by < 21 &&
                                        *shape_at(bx, by) != 0;
                    ASSERT_EQ(p[3], inside ? r.alpha : 0x8000) << r.what << " " << x << "," << y;
                    painted += inside;
                }
            EXPECT_GT(painted, 200) << r.what;
            // Unlocked, the same dab writes the colour.
            VEL_SetColorLocked(0);
            VEL_DrawDabGrit(kCx, kCy, 0xff00, 0xff00, 0xff00);
            EXPECT_GT(px(2, kCx, kCy)[0], 0xf000) << r.what;
        }
    }
}
