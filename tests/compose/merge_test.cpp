/*
 * Merging is tested here in three forms. VEL_Merge and VEL_MergeRect flatten the visible layers
 * into buffers of four 16-bit values per pixel. VEL_MergeLayer and VEL_MergePaintLayer blend one
 * layer, or the paint layer, into another. The load and adjust calls run pictures through the same
 * mask and blend rules. Each test builds layers with the fixture, writes a few pixels, merges, and
 * then checks exact values. Output buffers start at 0x5555, so any value a call leaves alone
 * stands out.
 */
#include "compose/merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "compose/blend.h"
#include "compose_fixture.h"
#include "engine/mask_plane.h"

namespace {

class MergeTest : public ComposeTest {
protected:
    // The prefill of 0x5555 shows any value VEL_Merge leaves unwritten. The size test below relies
    // on it, because there the merge must zero every value.
    std::vector<uint16_t> merged() {
        std::vector<uint16_t> out(size_t(kW) * kH * 4, 0x5555);
        VEL_Merge(out.data());
        return out;
    }
    // w is the buffer's row width in pixels; the MergeRect checks pass 4 for their 4-wide
    // rectangles.
    static Px at(const std::vector<uint16_t>& buf, int x, int y, int w = kW) {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {buf[i], buf[i + 1], buf[i + 2], buf[i + 3]};
    }
};

}  // namespace

TEST_F(MergeTest, BackgroundAloneComesBackBitForBit) {
    make_layer(1);
    make_layer(2, "Normal", 100, 0);  // hidden
    set(1, 3, 4, {1, 2, 3, 0});       // even a transparent background pixel is copied
    const auto out = merged();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(at(out, x, y), get(1, x, y));
    // (0, 0) was never set, so this is the background as make_layer creates it: all four channels
    // at 65535.
    EXPECT_EQ(at(out, 0, 0), (Px{65535, 65535, 65535, 65535}));
}

TEST_F(MergeTest, SingleNormalLayerOverHiddenBackgroundIsExact) {
    make_layer(1, "Normal", 100, 0);
    make_layer(2);
    set(2, 1, 1, {1000, 2000, 3000, 4000});
    set(2, 2, 1, {65280, 0, 100, 65280});
    set(2, 3, 1, {500, 600, 700, 0});
    const auto out = merged();
    EXPECT_EQ(at(out, 1, 1), (Px{1000, 2000, 3000, 4000}));
    EXPECT_EQ(at(out, 2, 1), (Px{65280, 0, 100, 65280}));
    // A fully transparent source pixel comes out as zeros in every channel, so its colour is
    // dropped.
    EXPECT_EQ(at(out, 3, 1), (Px{0, 0, 0, 0}));
    // The query returns -1 for a transparent merged pixel. Otherwise it returns 0xRRGGBB built
    // from the high bytes, so (65280, 0, 100) gives 0xFF0000.
    EXPECT_EQ(VEL_GetColorAtMerged(3, 1), -1);
    EXPECT_EQ(VEL_GetColorAtMerged(2, 1), 0xFF0000);
}

TEST_F(MergeTest, LayerMaskRule) {
    make_layer(1, "Normal", 100, 0);
    make_layer(2);
    make_layer(3, "Layer Mask");
    fill(2, {65280, 0, 0, 65280});
    set(3, 0, 0, {0, 0, 0, 65280});              // black: layer 2 gives nothing
    set(3, 1, 0, {65280, 65280, 65280, 65280});  // white: alpha x 65280 / 65536
    // (2, 0) stays transparent: layer 2 unmasked.
    const auto out = merged();
    EXPECT_EQ(at(out, 0, 0)[3], 0);
    // 65280 x 65280 = 65025 x 65536, so the expected alpha is exactly 65025.
    EXPECT_EQ(at(out, 1, 0)[3], (65280u * 65280u) >> 16);
    EXPECT_EQ(at(out, 2, 0)[3], 65280);
    // The same rule holds for merging layer 2 into another layer.
    make_layer(4, "Normal", 100, 0);
    // Merging layer 2 into the hidden layer 4 still goes through the mask layer above layer 2.
    VEL_MergeLayer(2, 4);
    EXPECT_EQ(get(4, 0, 0)[3], 0);
    EXPECT_EQ(get(4, 1, 0)[3], (65280u * 65280u) >> 16);
    EXPECT_EQ(get(4, 2, 0), (Px{65280, 0, 0, 65280}));
}

// Layer 3 gets options 1, 1 at 100 % Normal before the merge. The source pixel still lands
// unchanged in the transparent destination.
TEST_F(MergeTest, MergeLayerIgnoresTheDestinationAlphaLock) {
    make_layer(2);
    make_layer(3);
    VEL_SetLayerOptions(3, 1, 1, 100, "Normal");
    set(2, 0, 0, {100, 200, 300, 40000});
    VEL_MergeLayer(2, 3);
    EXPECT_EQ(get(3, 0, 0), (Px{100, 200, 300, 40000}));
}

TEST_F(MergeTest, MergeLayerBlendsWithTheLayersModeAndOpacity) {
    // "Multiply" at 50 % (opacity trunc(50 x 2.56) = 128): u = 65535 x 128 >> 8 = 32767,
    // as = x = 0.4999924. Opaque destination (0.5, 0.25, 1 of 65280) under an opaque
    // source (0.5, 0.75, 0.25): X = D'(1 - x) + S'x D' per channel, a = 1:
    // 0.5 - 0.25x (24480.1), 0.25 - 0.0625x (14280.1), 1 - 0.75x (40800.4).
    make_layer(2, "Multiply", 50);
    make_layer(3);
    set(2, 5, 6, {32640, 48960, 16320, 65535});
    set(3, 5, 6, {32640, 16320, 65280, 65535});
    VEL_MergeLayer(2, 3);
    const Px got = get(3, 5, 6);
    const Px worked{24480, 14280, 40800, 65535};
    // The tolerance is 1 because the worked values carry fractions (24480.1, 14280.1, 40800.4) and
    // only their whole parts are checked.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[size_t(c)], worked[size_t(c)], 1) << c;
}

TEST_F(MergeTest, MergeRectClipsToThePage) {
    make_layer(1);
    make_layer(2);
    set(2, 0, 0, {256, 512, 768, 65535});
    // 4 x 3 rectangle from (-2, -1): page pixel (0, 0) lands at buffer (2, 1).
    std::vector<uint16_t> out(4 * 3 * 4 + 4, 0x5555);
    // The rectangle is 4 x 3 and starts at (-2, -1). out has one spare pixel past it to catch
    // overruns.
    VEL_MergeRect(out.data(), -2, -1, 4, 3);
    EXPECT_EQ(at(out, 2, 1, 4), (Px{256, 512, 768, 65535}));
    EXPECT_EQ(at(out, 0, 0, 4), (Px{0, 0, 0, 0}));  // outside the page: left at zero
    // Buffer (3, 2) is page (1, 1), where only the background's initial white shows.
    EXPECT_EQ(at(out, 3, 2, 4), (Px{65535, 65535, 65535, 65535}));
    EXPECT_EQ(out.back(), 0x5555);  // nothing past the buffer
    // Wholly outside: zeros only.
    std::vector<uint16_t> far(2 * 2 * 4, 0x5555);
    // This rectangle starts five columns past the page, and every value is zeroed; none is left at
    // 0x5555.
    VEL_MergeRect(far.data(), kW + 5, 0, 2, 2);
    EXPECT_EQ(far, std::vector<uint16_t>(16, 0));
    // Positions outside the page query the nearest page pixel.
    EXPECT_EQ(VEL_GetColorAtMerged(-7, -3), 0x010203);
}

TEST_F(MergeTest, LayersOfAnotherSizeAreSkipped) {
    make_layer(1);
    make_layer(2);
    set(2, 0, 0, {1, 2, 3, 65535});
    // The page grows by 10 in each direction while both layers keep the old size.
    VEL_NewSize(nullptr, kW + 10, kH + 10, 32, 0);  // layers keep the old size
    std::vector<uint16_t> out(size_t(kW + 10) * (kH + 10) * 4, 0x5555);
    VEL_Merge(out.data());
    EXPECT_EQ(out, std::vector<uint16_t>(out.size(), 0));
    VEL_MergeLayer(2, 1);
    VEL_MergePaintLayer(2);
    // Both merges did nothing and no layer fits the page, so the query finds only a transparent
    // pixel.
    EXPECT_EQ(VEL_GetColorAtMerged(0, 0), -1);
}

TEST_F(MergeTest, PaintLayerMergesItsRectangleAndIsCleared) {
    make_layer(2);
    // The returned record is changed directly to set the paint rectangle's bounds.
    vel::LayerRecord& paint = make_paint_layer();
    set_paint(4, 5, {65280, 0, 0, 65280});
    set_paint(9, 9, {0, 65280, 0, 65280});  // outside the rectangle: not merged
    paint.paint_x0 = 3;
    paint.paint_y0 = 4;
    paint.paint_x1 = 6;
    paint.paint_y1 = 7;
    VEL_MergePaintLayer(2);
    EXPECT_EQ(get(2, 4, 5), (Px{65280, 0, 0, 65280}));
    EXPECT_EQ(get(2, 9, 9), (Px{0, 0, 0, 0}));
    // After the merge, the rectangle is reset to an empty form (x0 = kW, y0 = kH, x1 = y1 = 0) and
    // every paint pixel is zeroed.
    EXPECT_EQ(paint.paint_x0, kW);
    EXPECT_EQ(paint.paint_y0, kH);
    EXPECT_EQ(paint.paint_x1, 0);
    EXPECT_EQ(paint.paint_y1, 0);
    EXPECT_EQ(std::vector<uint16_t>(paint.px(), paint.px() + paint.pixels.size()),
              std::vector<uint16_t>(paint.pixels.size(), 0));
}

TEST_F(MergeTest, EmptyPaintRectangleMergesNothingButClears) {
    make_layer(2);
    // A new paint layer has an empty rectangle, so nothing is merged, yet the merge still clears
    // its pixels.
    make_paint_layer();
    set_paint(1, 1, {65280, 0, 0, 65280});
    VEL_MergePaintLayer(2);
    EXPECT_EQ(get(2, 1, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(vel::paint_layer_record().at(1, 1)[3], 0);
}

TEST_F(MergeTest, PaintRectangleBeyondThePageIsClipped) {
    make_layer(2);
    vel::LayerRecord& paint = make_paint_layer();
    set_paint(kW - 1, kH - 1, {1, 2, 3, 65535});
    // Bounds 50 past every page edge are clipped to the page, so the corner pixel is still merged.
    paint.paint_x0 = -50;
    paint.paint_y0 = -50;
    paint.paint_x1 = kW + 50;
    paint.paint_y1 = kH + 50;
    VEL_MergePaintLayer(2);
    EXPECT_EQ(get(2, kW - 1, kH - 1), (Px{1, 2, 3, 65535}));
}

TEST_F(MergeTest, BadLayerNumbersAndBuffersDoNothing) {
    make_layer(2);
    std::vector<uint16_t> out(16, 0x5555);
    // The calls below use layer numbers -1, 64, 7 and 99 (none of them made), a null buffer, a
    // negative width, a null rectangle buffer and a missing paint layer. out must keep all 16
    // prefilled values.
    VEL_MergeLayer(-1, 2);
    VEL_MergeLayer(2, 64);
    VEL_MergeLayer(7, 2);
    VEL_MergeLayerIntoRect(2, nullptr, 0, 0, 2, 2);
    VEL_MergeLayerIntoRect(99, out.data(), 0, 0, 2, 2);
    VEL_MergeLayerIntoRect(2, out.data(), 0, 0, -2, 2);
    VEL_MergeRect(nullptr, 0, 0, 5, 5);
    VEL_MergePaintLayer(2);  // no paint layer
    EXPECT_EQ(out, std::vector<uint16_t>(16, 0x5555));
}

TEST_F(MergeTest, LoadThroughTheMergeCore) {
    make_layer(2);
    make_layer(3);
    VEL_SetLayer(2);
    set(2, 0, 0, {9, 9, 9, 9});
    set(3, 0, 0, {7, 7, 7, 7});
    std::vector<uint8_t> picture(size_t(kW) * kH * 4, 0);
    picture[0] = 255;
    picture[3] = 255;
    VEL_LoadRGBA32Layer_BAD(picture.data(), 0, 3, kW, kH, 0);
    // Cleared, then "Normal" at opacity 255: alpha (65280 x 255) >> 8.
    EXPECT_EQ(get(3, 0, 0), (Px{65280, 0, 0, (65280 * 255) >> 8}));
    // An all-zero picture pixel leaves the cleared layer transparent at (1, 0).
    EXPECT_EQ(get(3, 1, 0), (Px{0, 0, 0, 0}));
    // The current layer is not the one loaded: it keeps its pixels.
    EXPECT_EQ(get(2, 0, 0), (Px{9, 9, 9, 9}));
}

TEST_F(MergeTest, LoadWithMaskWeightsTheAlphaAndKeepsProtectedPixels) {
    make_layer(2);
    VEL_SetLayer(2);
    set(2, 1, 0, {9, 9, 9, 9});
    // Mask values run per pixel in row order, so m[0] and m[1] weigh layer pixels (0, 0) and (1,
    // 0).
    uint16_t* m = vel::writable_mask();
    m[0] = 32768;  // half open
    m[1] = 0;      // protected
    std::vector<uint8_t> picture(size_t(kW) * kH * 4, 0);
    for (int i = 0; i < 2; ++i) {
        picture[size_t(i) * 4] = 255;
        picture[size_t(i) * 4 + 3] = 200;
    }
    VEL_LoadRGBA32Layer_BAD(picture.data(), 0, 2, kW, kH, 1);
    // Weight 32767 of 65535: alpha byte trunc(0.49999 x 200) = 99; the mask clear made
    // the pixel opaque black first, so the merge blends over it.
    EXPECT_EQ(picture[3], 99);
    EXPECT_EQ(picture[7], 0);
    EXPECT_EQ(get(2, 0, 0)[3], 65535);
    EXPECT_EQ(get(2, 1, 0), (Px{9, 9, 9, 9}));
}

TEST_F(MergeTest, AdjustRectSkipsTheRowsAndColumnsOutsideThePage) {
    std::fill_n(vel::writable_mask(), vel::mask_plane().values, uint16_t{32768});
    const int w = 12, h = 12;
    std::vector<uint8_t> buf(size_t(w) * h * 4, 200);
    // The rectangle is 12 x 12 from (-10, -10), so only buffer columns and rows 10 and 11 lie on
    // the page. Only their alphas change, 200 becoming 99 under the mask value 32768.
    EXPECT_EQ(VEL_AdjustRGBA32RectByMaskAndTexture(buf.data(), -10, -10, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(buf[(size_t(y) * w + x) * 4 + 3], (x >= 10 && y >= 10) ? 99 : 200)
                << x << "," << y;
    EXPECT_EQ(buf[0], 200);  // colours untouched
    VEL_EnableMask(0);
    // The call returns 0 once the mask is disabled.
    EXPECT_EQ(VEL_AdjustRGBA32RectByMaskAndTexture(buf.data(), 0, 0, w, h), 0);
}
