/*
 * Tests how the blend buffer picks up paint from the page planes, the filters and clearing of that
 * buffer, the paint layer's life cycle and alpha blur, and the alpha helpers. Each test builds on
 * the BrushTest fixture: `fill` paints a whole layer, and `blend_at` and `px` read back single
 * pixels. The pick-up tests depend on the order of the setter calls, because size, blend strength,
 * paint colour and mask all shape what lands in the buffer.
 */
#include "brush/paint_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "brush_fixture.h"

using vel::brush::planes;
using vel::brush::settings;

// A size of 10 at (0, 0) starts the pick-up area at (-5, -5). Only buffer pixels with row and
// column 5 or more cover the page and load from it. The rest keep the prefill: the paint colour
// times 256 (10 gives 0x0a00, 30 gives 0x1e00).
TEST_F(BrushTest, PickupAtTheCornerPrefillsAndLoadsTheCoveredPart) {
    VEL_SetSize(10);
    VEL_SetBlendStrength(128);
    VEL_SetColor(10, 20, 30);
    fill(2, 0x4000, 0x5000, 0x6000, 0xffff);
    VEL_CopyBlendBufferSurface(0, 0, 0, 0);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const uint16_t* b = blend_at(c, r);
            if (r >= 5 && c >= 5) {
                // k = 256: ((v x 256) >> 8) + 1
                EXPECT_EQ(b[0], 0x4001);
                EXPECT_EQ(b[1], 0x5001);
                EXPECT_EQ(b[2], 0x6001);
                EXPECT_EQ(b[3], 0xffff);
            } else {
                EXPECT_EQ(b[0], 0x0a00) << c << "," << r;
                EXPECT_EQ(b[2], 0x1e00);
                EXPECT_EQ(b[3], 0);  // (c mod 256) x 256 with c = 0
            }
        }
}

// Each case refills layer 2 and picks up at (20, 20). The checked buffer pixel (1, 1) therefore
// lies well inside the page.
TEST_F(BrushTest, PickupSourcePixelCases) {
    VEL_SetSize(4);
    VEL_SetBlendStrength(1);
    VEL_SetColor(0x80, 0x40, 0xff);
    struct Case {
        uint16_t src[4];
        int c, flag;
        uint16_t expected[4];
    };
    const Case cases[] = {
        // transparent source, c = 0, flag 0: paint colour, alpha 0
        {{1, 2, 3, 0}, 0, 0, {0x8000, 0x4000, 0xff00, 0}},
        // transparent, flag set: alpha ((256 - c) mod 256) x 256
        {{1, 2, 3, 0}, 56, 1, {0x8000, 0x4000, 0xff00, 200 * 256}},
        // c = 256, opaque: paint colour + 1 limited to 0xff00; alpha the paint alpha
        {{0xffff, 0, 0, 0xffff}, 256, 0, {0x8001, 0x4001, 0xff00, 0xffff}},
        // c = 0: the source + 1, at most 0xff00
        {{0xffff, 0x1234, 0, 0x8000}, 0, 0, {0xff00, 0x1235, 1, 0x8000}},
    };
    for (const Case& c : cases) {
        fill(2, c.src[0], c.src[1], c.src[2], c.src[3]);
        VEL_CopyBlendBufferSurface(20, 20, c.c, c.flag);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(blend_at(1, 1)[ch], c.expected[ch]) << ch;
    }
}

TEST_F(BrushTest, PickupHonoursTheMaskAndNeedsBlendStrength) {
    VEL_SetSize(4);
    VEL_SetColor(0, 0, 0);
    fill(2, 0x4000, 0x4000, 0x4000, 0xffff);
    *blend_at(0, 0) = 0x1111;
    VEL_CopyBlendBufferSurface(20, 20, 0, 0);  // blend strength 0: nothing
    EXPECT_EQ(*blend_at(0, 0), 0x1111);
    // With size 4 the area centred on (20, 20) starts at page (18, 18). That is why the mask
    // writes below land on buffer pixels (0, 0) and (1, 0).
    VEL_SetBlendStrength(100);
    vel::writable_mask()[18 * kW + 18] = 0x8000;  // buffer pixel (0, 0)
    vel::writable_mask()[18 * kW + 19] = 0;       // buffer pixel (1, 0)
    VEL_CopyBlendBufferSurface(20, 20, 0, 0);
    // m' = (0x8000 x 65535) >> 16 = 32767; A = trunc(65535 x 32767 / 65535)
    EXPECT_EQ(blend_at(0, 0)[3], 32767);
    EXPECT_EQ(blend_at(1, 0)[3], 0);
    EXPECT_EQ(blend_at(1, 0)[0], 0);  // transparent: paint colour
    // Pixel (2, 0) keeps the fixture's mask and so keeps the full source alpha.
    EXPECT_EQ(blend_at(2, 0)[3], 0xffff);
}

// The order matters. SetLayer copies layer 1 into the under layer before the refill with 0x2000.
// From then on, history and the under layer still yield the old 0x1000 + 1, while the surface
// yields the new value.
TEST_F(BrushTest, PickupSources) {
    VEL_SetSize(2);
    VEL_SetBlendStrength(10);
    fill(1, 0x1000, 0, 0, 0xffff);
    VEL_CopyBlendBufferLayer(1, 10, 10, 0);
    EXPECT_EQ(blend_at(0, 0)[0], 0x1001);
    VEL_CopyBlendBufferLayer(7, 10, 10, 0);  // empty slot: nothing
    EXPECT_EQ(blend_at(0, 0)[0], 0x1001);
    VEL_CopyBlendBufferTrace(10, 10, 0);  // no trace layer: nothing
    EXPECT_EQ(blend_at(0, 0)[0], 0x1001);
    VEL_SetLayer(1);  // refreshes the under layer from layer 1
    fill(1, 0x2000, 0, 0, 0xffff);
    VEL_CopyBlendBufferHistory(10, 10, 0);
    EXPECT_EQ(blend_at(0, 0)[0], 0x1001);
    VEL_CopyBlendBufferSurface(10, 10, 0, 0);
    EXPECT_EQ(blend_at(0, 0)[0], 0x2001);
    VEL_CopyBlendBufferUnderLayer(10, 10, 0);
    EXPECT_EQ(blend_at(0, 0)[0], 0x1001);
    VEL_DoCopyBlendBuffer(10, 10, nullptr, 0, 0);  // no plane: nothing
}

TEST_F(BrushTest, MaskCellPickup) {
    VEL_SetSize(4);
    VEL_SetBlendStrength(1);
    VEL_SetColor(0, 0, 0);  // dark paint: v = 0xffff
    // The cells are read as raw 16-bit words with a row stride of 4 x kB, the same layout as the
    // blend buffer.
    uint16_t* cells = planes().blend_buffer.px();
    vel::writable_mask()[0] = 0x1000;
    VEL_DoCopyBlendBufferMask(0, 0, 0);
    // area x0 = y0 = -2: every cell set to v first; page (0, 0) is cell (2, 2)
    EXPECT_EQ(cells[0], 0xffff);
    EXPECT_EQ(cells[2 * 4 * kB + 2], 0x1001);
    EXPECT_EQ(cells[2 * 4 * kB + 3], 0xff00);  // w = 65535 x 256 >= 0xff0000
    VEL_SetColor(255, 255, 255);               // v = 0xff00 - 0xff00 = 0
    VEL_DoCopyBlendBufferMask(20, 20, 128);    // (128 x 0 + 65535 x 128) >> 8 + 1
    EXPECT_EQ(cells[0], 32768);
}

// Every buffer pixel of the 2 x 2 area gets the same input, so pixel (1, 1) shows each filter's
// effect. Kind 17 is expected to leave the pixel as it was.
TEST_F(BrushTest, BlendBufferFiltersAndClear) {
    VEL_SetSize(2);
    struct Case {
        int kind, percent;
        uint16_t in[4], out[4];
    };
    const Case cases[] = {
        {289, 0, {3, 6, 9, 5}, {6, 6, 6, 5}},
        {290, 0, {0, 0xffff, 0x1000, 5}, {0xffff, 0, 0xefff, 5}},
        {291, 50, {32766, 32767, 40000, 5}, {0, 32767, 40000, 5}},
        {292, 50, {32766, 32767, 32768, 5}, {32766, 32767, 0xff00, 5}},
        {17, 50, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col) std::copy(c.in, c.in + 4, blend_at(col, r));
        VEL_FilterBlendBuffer(c.kind, c.percent);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(blend_at(1, 1)[ch], c.out[ch]) << c.kind;
    }
    // Every word is set to 7 so that the clear's extent can be seen.
    std::fill_n(planes().blend_buffer.px(), planes().blend_buffer.pixels.size(), 7);
    VEL_ClearBlendBuffer();
    const uint16_t* b = planes().blend_buffer.px();
    EXPECT_TRUE(std::all_of(b, b + kB * kB, [](uint16_t v) { return v == 0; }));
    // The clear covers only kB x kB words, a quarter of the four-channel buffer. The first word
    // past them keeps its 7.
    EXPECT_EQ(b[kB * kB], 7);
}

TEST_F(BrushTest, PaintLayerLifeCycle) {
    EXPECT_EQ(vel::paint_layer(), nullptr);
    VEL_CreatePaintLayer(50, "Multiply");
    vel::LayerRecord* p = vel::paint_layer();
    ASSERT_NE(p, nullptr);
    // The opacity percent is scaled to 256ths, so 50 gives 128 and 100 gives 256.
    EXPECT_EQ(p->opacity, 128);
    EXPECT_EQ(p->mode, 1);
    EXPECT_STREQ(p->mode_name, "Multiply");
    EXPECT_EQ(p->visible, 1);
    // The painted rectangle starts out empty, with x0 = kW beyond x1 = 0, so the first dab can
    // widen it.
    EXPECT_EQ(p->paint_x0, kW);
    EXPECT_EQ(p->paint_x1, 0);
    p->at(3, 3)[0] = 99;
    VEL_CreatePaintLayer(100, "Screen");  // keeps the pixels
    EXPECT_EQ(p->at(3, 3)[0], 99);
    EXPECT_EQ(p->opacity, 256);
    VEL_CreatePaintLayer(100, std::string(60, 'a').c_str());  // name too long: kept
    EXPECT_STREQ(p->mode_name, "Screen");
    VEL_CreatePaintLayer(100, nullptr);
    EXPECT_STREQ(p->mode_name, "Screen");

    p->paint_x0 = 2;
    p->paint_y0 = 1;
    p->paint_x1 = 4;
    p->paint_y1 = 3;
    // The old clear empties only the painted rectangle, with x1 and y1 exclusive, then resets the
    // rectangle (paint_y0 back to kH). Pixels outside it keep what they held.
    VEL_ClearPaintLayer_old();
    EXPECT_EQ(p->at(2, 1)[0], 0);
    EXPECT_EQ(p->at(3, 2)[3], 0);
    EXPECT_EQ(p->at(4, 2)[3], 0xffff);  // x1 exclusive
    EXPECT_EQ(p->at(0, 0)[1], 0xffff);
    EXPECT_EQ(p->paint_y0, kH);
    VEL_ClearPaintLayer();
    const std::vector<uint16_t> all(p->px(), p->px() + p->pixels.size());
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint16_t v) { return v == 0; }));
    VEL_DeletePaintLayer();
    EXPECT_EQ(vel::paint_layer(), nullptr);
    VEL_ClearPaintLayer();  // absent: nothing
    // Blurring without a paint layer must also do nothing.
    VEL_BlurPaintLayerAlpha();
}

TEST_F(BrushTest, BlurredPaintLayerAlphaKeepsSolidPaint) {
    VEL_CreatePaintLayer(100, "Normal");
    vel::LayerRecord* p = vel::paint_layer();
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) p->at(x, y)[3] = 0xffff;
    p->at(5, 5)[3] = 0x9000;
    p->at(5, 5)[0] = 1234;
    // The blur averages the alpha's high byte over each 3 x 3 neighbourhood and shifts the result
    // back up by 8. Averages of 240 or more become fully opaque, and the colour channels are left
    // untouched.
    VEL_BlurPaintLayerAlpha();
    EXPECT_EQ(p->at(15, 15)[3], 0xffff);        // 255 >= 240 stays opaque
    EXPECT_EQ(p->at(9, 9)[3], (255 / 9) << 8);  // the corner sees one painted pixel
    EXPECT_EQ(p->at(5, 5)[3], (0x90 / 9) << 8);
    EXPECT_EQ(p->at(5, 5)[0], 1234);
    EXPECT_EQ(p->at(30, 30)[3], 0);
}

TEST_F(BrushTest, AlphaUtilities) {
    fill(2, 1, 2, 3, 255);
    px(2, 0, 0)[3] = 256;
    // Per these checks, a layer alpha of 255 still counts as transparent: that pixel takes the
    // colour with alpha 0. An alpha of 256 leaves the pixel unchanged.
    VEL_SetColorAlpha(255, 255, 255);
    EXPECT_EQ(px(2, 1, 1)[0], 0xffff);
    EXPECT_EQ(px(2, 1, 1)[3], 0);
    EXPECT_EQ(px(2, 0, 0)[0], 1);
    EXPECT_EQ(px(2, 0, 0)[3], 256);

    std::vector<uint8_t> buf = {1, 2, 3, 0, 4, 5, 6, 7};
    // In the 8-bit buffer only pixels with alpha 0 take the new colour. The second pixel, with
    // alpha 7, stays as it was.
    VEL_SetColorAlphaRGBABuf(buf.data(), 2, 1, 9, 8, 7);
    EXPECT_EQ(buf, (std::vector<uint8_t>{9, 8, 7, 0, 4, 5, 6, 7}));
    // A null buffer must be ignored.
    VEL_SetColorAlphaRGBABuf(nullptr, 2, 1, 9, 8, 7);

    std::vector<uint8_t> page(static_cast<size_t>(kW) * kH * 4, 200);
    page[4] = 10;
    page[5] = 20;
    page[6] = 30;
    // Only the pixel matching the colour exactly, pixel 1, loses its alpha. Pixel 0 keeps its 200.
    VEL_SetAlphaFromRGBAImageColor(page.data(), 10, 20, 30);
    EXPECT_EQ(page[7], 0);
    EXPECT_EQ(page[3], 200);
}
