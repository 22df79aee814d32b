#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "brush/paint_layer.h"
#include "brush_fixture.h"
#include "engine/dirty_rect.h"
#include "history/history_state.h"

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
    uint16_t* mask = vel::mask_plane().plane.data();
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
    auto run = [this](vel::brush::DabKernel kernel) {
        vel::brush::set_dab_kernel(kernel);
        vel::brush::RandomGenerator g;
        g.seed(77);
        for (int n : {1, 2}) {
            vel::LayerRecord& l = layer(n);
            for (size_t i = 0; i < l.pixels.size(); ++i)
                l.px()[i] =
                    static_cast<uint16_t>(g.draw() * 2 + (i % 4 == 3 && i % 7 == 0 ? 1 : 0));
        }
        uint16_t* mask = vel::mask_plane().plane.data();
        for (int i = 0; i < kW * kH; ++i)
            mask[i] = i % 3 ? 65535 : static_cast<uint16_t>(g.draw() * 2);
        VEL_CreateTexture(1);
        struct Step {
            int size, softness, alpha, mode, paint_layer, grit, solid, blob, level;
            int blend, remix, primary, image, scale;
        };
        const Step steps[] = {
            {17, 200, 100, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {9, 0, 57, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {30, 255, 100, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {12, 90, 20, 32, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
            {5, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {21, 128, 100, 32, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
            {15, 128, 70, 32, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
            {19, 60, 100, 32, 0, 3, 0, 0, 0x9000, 0, 0, 0, 0, 0},
            {25, 30, 100, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {11, 255, 100, 32, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
            {23, 200, 100, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13},
            {20, 180, 100, 32, 0, 0, 0, 0, 0, 200, 1, 0, 0, 0},
            {16, 100, 60, 32, 0, 2, 0, 0, 0, 90, 1, 70, 0, 0},
            {18, 220, 100, 32, 1, 0, 0, 0, 0, 256, 1, 0, 1, 0},
            {26, 140, 100, 32, 0, 0, 0, 1, 0, 128, 0, 256, 1, 17},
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
    const std::vector<uint16_t> general = run(vel::brush::DabKernel::General);
    const std::vector<uint16_t> scalar = run(vel::brush::DabKernel::Scalar);
    const std::vector<uint16_t> vector = run(vel::brush::DabKernel::Vector);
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
    for (vel::brush::DabKernel kernel : {vel::brush::DabKernel::General,
                                         vel::brush::DabKernel::Scalar,
                                         vel::brush::DabKernel::Vector}) {
        vel::brush::set_dab_kernel(kernel);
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
