/*
 * Tests for moving pixels between host buffers and the page's 16-bit layers: loads from 8-bit
 * RGBA, RGB and BGR, reads back, verbatim 64-bit copies, colour queries, fills, and converters
 * that touch only host buffers. Layer channels hold each host byte times 256, so a byte of 10
 * reads back as 2560. Masked operations use a per-pixel strength from the mask plane: 0 leaves the
 * destination, 65535 copies, and values between blend. Clipping tests place rectangles over the
 * page edges and check which pixels land. The last test holds the fast row kernels to a scalar
 * reference byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/texture_plane.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "engine/strength.h"
#include "history/history_state.h"
#include "engine/mask_plane.h"
#include "page_fixture.h"

using vel::page;

namespace {

// Points at the four uint16_t channels of layer n at (x, y); the tests read and write them as red,
// green, blue, alpha at indices 0 to 3.
uint16_t* px(int n, int x, int y) { return page().layers[size_t(n)].at(x, y); }

// Writes one value into every entry of the mask plane, so each pixel gets the same strength.
void set_mask_everywhere(uint16_t value) {
    std::fill_n(vel::writable_mask(), vel::mask_plane().values, value);
}

class TransferTest : public TwoLayerPageTest {
protected:
    // Loads a single RGBA32 pixel (stride 4, size 1 x 1) into layer n at (0, 0).
    void load_pixel(int n, const uint8_t rgba[4], int use_mask) {
        VEL_LoadRGBA32Layer(rgba, 4, n, 0, 0, 1, 1, use_mask);
    }
};

}  // namespace

// A source alpha of 0 with no mask clears all four channels, even the colours; with the options
// set below the layer keeps its alpha of 5000 and only takes the colours, 10, 20, 30 becoming
// 2560, 5120, 7680.
TEST_F(TransferTest, UnmaskedLoadClearsTransparentPixelsUnlessAlphaLocked) {
    const uint8_t clear_px[4] = {10, 20, 30, 0};
    VEL_SetLayerAlpha(2, 5000);
    load_pixel(2, clear_px, 0);
    EXPECT_EQ(std::vector<uint16_t>(px(2, 0, 0), px(2, 0, 0) + 4),
              (std::vector<uint16_t>{0, 0, 0, 0}));
    VEL_SetLayerAlpha(2, 5000);
    VEL_SetLayerOptions(2, 1, 1, 100, "Normal");
    load_pixel(2, clear_px, 0);
    EXPECT_EQ(std::vector<uint16_t>(px(2, 0, 0), px(2, 0, 0) + 4),
              (std::vector<uint16_t>{2560, 5120, 7680, 5000}));
}

TEST_F(TransferTest, LoadClipsAtNegativePositionAndLayerEdge) {
    // Source columns 0..5 hold red values 0..5; placed at x = -3 only columns 3..5 land.
    std::vector<uint8_t> src(6 * 2 * 4, 255);
    // Twelve pixels form two rows of six, and i % 6 gives both rows the red values 0 to 5.
    for (int i = 0; i < 12; ++i) src[size_t(i) * 4] = uint8_t(i % 6);
    // At y = -1 source row 0 falls above the page and row 1 lands at y = 0; at x = -3 source
    // columns 3 to 5 land at x = 0 to 2, so column 3 stays transparent.
    VEL_LoadRGBA32Layer(src.data(), 6 * 4, 2, -3, -1, 6, 2, 0);
    EXPECT_EQ(VEL_GetRed64(0, 0), 3 * 256);
    EXPECT_EQ(VEL_GetRed64(2, 0), 5 * 256);
    EXPECT_EQ(VEL_GetAlpha64(3, 0), 0);
    EXPECT_EQ(VEL_GetAlpha64(0, 1), 0);  // the second source row lands at y = 0 only
    // At the far corner only one pixel lies inside the layer.
    VEL_LoadRGBA32Layer(src.data(), 6 * 4, 2, kW - 1, kH - 1, 6, 2, 0);
    EXPECT_EQ(VEL_GetRed64(kW - 1, kH - 1), 0);
    EXPECT_EQ(VEL_GetAlpha64(kW - 1, kH - 1), 65280);
    // Wholly outside: nothing, and no overflow on huge sizes.
    VEL_LoadRGBA32Layer(src.data(), 6 * 4, 2, kW, 0, 6, 2, 0);
    // The width of INT32_MAX must be clipped without adding it to x; from kW - 12 only the 12
    // columns up to the right edge are written.
    VEL_LoadRGBA32Layer(src.data(), 6 * 4, 2, kW - 12, 5, INT32_MAX, 1, 0);  // 12 pixels land
    VEL_LoadRGBA32Layer(src.data(), 6 * 4, 2, -INT32_MAX, 0, 6, 2, 0);
}

// A mask value of 32768 gives the strength l = (65535 x 32768) >> 16 = 32767.
constexpr uint32_t kHalf = 32767;

TEST_F(TransferTest, MaskedLoadWorkedNumbers) {
    set_mask_everywhere(32768);
    ASSERT_EQ(vel::engine::pixel_strength(nullptr, vel::writable_mask(), 0), kHalf);
    const uint8_t red[4] = {255, 0, 0, 200};
    // Over an opaque black destination: the strength blend.
    VEL_SetLayerAlpha(2, 65280);
    load_pixel(2, red, 1);
    // Red: 65280 x 32767 >> 8 = 8355585, >> 8 = 32638; the black destination adds nothing.
    EXPECT_EQ(px(2, 0, 0)[0], ((255u * 256 * kHalf) >> 8) >> 8);
    // Alpha: (51200 x 32767 >> 8) + (65280 x 32768 >> 8) = 6553400 + 8355840, and >> 8 gives
    // 58239.
    EXPECT_EQ(px(2, 0, 0)[3], (((200u * 256 * kHalf) >> 8) + ((65280u * (65535 - kHalf)) >> 8)) >> 8);
    // Over a transparent destination: colours copied, alpha scaled by the strength.
    VEL_SetLayerAlpha(2, 0);
    load_pixel(2, red, 1);
    EXPECT_EQ(px(2, 0, 0)[0], 65280);
    // 51200 x 32767 >> 16 = 25599.
    EXPECT_EQ(px(2, 0, 0)[3], (200u * 256 * kHalf) >> 16);
    // A transparent source lowers the alpha of a painted destination; colours stay.
    const uint8_t hole[4] = {9, 9, 9, 0};
    VEL_SetLayerAlpha(2, 60000);
    px(2, 0, 0)[1] = 1234;
    load_pixel(2, hole, 1);
    EXPECT_EQ(px(2, 0, 0)[1], 1234);
    // 60000 x 32768 >> 16 = 30000: the hole removes half the destination alpha.
    EXPECT_EQ(px(2, 0, 0)[3], (60000u * (65535 - kHalf)) >> 16);
    // A protected pixel stays; an open one is a plain copy.
    set_mask_everywhere(0);
    load_pixel(2, red, 1);
    // Red is still 65280 from the load over transparency, as the hole load kept colours.
    EXPECT_EQ(px(2, 0, 0)[0], 65280);
    set_mask_everywhere(65535);
    load_pixel(2, red, 1);
    // Strength 65535 copies: alpha 200 x 256.
    EXPECT_EQ(px(2, 0, 0)[3], 200 * 256);
}

TEST(Strength, TextureAndMaskFactors) {
    const uint8_t texture[] = {127, 128, 0, 250};
    const uint16_t mask[] = {65535, 32768, 65535, 0};
    // Texture byte 127 gives 65023 while 128 already gives full strength; a null plane leaves its
    // factor out.
    EXPECT_EQ(vel::engine::pixel_strength(texture, nullptr, 0), 65023u);
    EXPECT_EQ(vel::engine::pixel_strength(texture, nullptr, 1), 65535u);
    EXPECT_EQ(vel::engine::pixel_strength(texture, nullptr, 2), 0u);
    // Texture 128 is full strength, so the result is the mask's 32767 alone.
    EXPECT_EQ(vel::engine::pixel_strength(texture, mask, 1), 32767u);
    EXPECT_EQ(vel::engine::pixel_strength(nullptr, mask, 3), 0u);
    // strength_blend(source byte, destination value, strength): (65280 x 32768) >> 16 = 32640;
    // full strength gives the byte times 256, zero strength the destination unchanged.
    EXPECT_EQ(vel::engine::strength_blend(255, 0, 32768), 32640);
    EXPECT_EQ(vel::engine::strength_blend(7, 999, 65535), 7 * 256);
    EXPECT_EQ(vel::engine::strength_blend(7, 999, 0), 999);
}

TEST_F(TransferTest, RoundTripOfEveryByteValue) {
    std::vector<uint8_t> src(kW * kH * 4), back(kW * kH * 4);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i % 256);
    // Setting the low bit makes every alpha nonzero, as an unmasked load clears pixels whose alpha
    // is 0 and the round trip would then differ.
    for (size_t i = 3; i < src.size(); i += 4) src[i] |= 1;  // keep every pixel visible
    VEL_LoadRGBA32(src.data(), kW * 4, 0);
    // The return value is the number of rows written, kH here.
    EXPECT_EQ(VEL_GetRGBA32(back.data(), kW * 4), kH);
    EXPECT_EQ(src, back);
    EXPECT_EQ(VEL_GetRed64(0, 0), 0);
    src.assign(src.size(), 200);
    VEL_LoadRGBA32(src.data(), kW * 4, 0);
    // Every byte is 200, so green reads 200 x 256 = 51200.
    EXPECT_EQ(VEL_GetGreen64(3, 3), 51200);
    VEL_GetRGBA32(back.data(), kW * 4);
    EXPECT_EQ(back[5], 200);
}

TEST_F(TransferTest, ColourQueries) {
    uint16_t* p = px(2, 0, 0);
    p[0] = 0xFF00, p[1] = 0x8000, p[2] = 0x0100, p[3] = 0xFF00;
    // The result packs the high bytes of red, green and blue: 0xFF, 0x80, 0x01.
    EXPECT_EQ(VEL_GetColorAtSurface(0, 0), 0xFF8001);
    EXPECT_EQ(VEL_GetColorAtSurface(-10, 0), 0xFF8001);  // clamped to column 0
    p[3] = 255;  // high byte 0
    // An alpha with a high byte of 0 counts as transparent and reads as -1.
    EXPECT_EQ(VEL_GetColorAtSurface(0, 0), -1);
    EXPECT_EQ(VEL_GetColorAtLayer(kW + 5, kH + 5, 1), 0xFFFFFF);
    EXPECT_EQ(VEL_GetColorAtLayer(0, 0, 7), 0);
    EXPECT_EQ(VEL_GetColorAt(0, 0, nullptr), 0);
    EXPECT_EQ(VEL_GetColorAt(3, 3, page().layers[1].px()), 0xFFFFFF);
    // Before layer 0 exists the trace query gives 0; once created it reads as transparent.
    EXPECT_EQ(VEL_GetColorAtTrace(0, 0), 0);
    VEL_CreateLayer(0, kW, kH);
    EXPECT_EQ(VEL_GetColorAtTrace(0, 0), -1);
    // The under layer holds the copy taken when layer 2 was selected (transparent).
    EXPECT_EQ(VEL_GetColorAtUnderLayer(0, 0), -1);
    VEL_SetLayer(1);
    EXPECT_EQ(VEL_GetColorAtUnderLayer(0, 0), 0xFFFFFF);
    // Channel queries: inside the page only.
    EXPECT_EQ(VEL_GetBlue64(0, 0), 65535);
    EXPECT_EQ(VEL_GetBlue64(-1, 0), 0);
    EXPECT_EQ(VEL_GetBlue64(0, kH), 0);
    // The mask as the host sees it: 65535 minus the value.
    vel::writable_mask()[kW + 2] = 1000;
    // Mask index kW + 2 is pixel (2, 1); 65535 - 1000 = 64535.
    EXPECT_EQ(VEL_GetMask64(2, 1), 64535);
    EXPECT_EQ(VEL_GetMask64(kW, 1), 0);
    vel::mask_plane().enabled = 0;
    // With the mask disabled the query gives 0 even inside the page.
    EXPECT_EQ(VEL_GetMask64(2, 1), 0);
}

TEST_F(TransferTest, LoadBgrAndRgb24Forms) {
    std::vector<uint8_t> bgr(kW * kH * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) bgr[i] = 1, bgr[i + 1] = 2, bgr[i + 2] = 3;
    // The first byte of each triple lands in blue and the third in red, so red reads 3 x 256 and
    // blue 256; every pixel becomes opaque.
    VEL_Load(bgr.data(), kW * 3, kW + 100, kH + 100);  // clipped to the page
    EXPECT_EQ(VEL_GetRed64(5, 5), 3 * 256);
    EXPECT_EQ(VEL_GetBlue64(5, 5), 256);
    EXPECT_EQ(VEL_GetAlpha64(kW - 1, kH - 1), 65535);

    std::vector<uint8_t> rgb(kW * kH * 3, 100);
    VEL_SetLayerAlpha(2, 4000);
    // The RGB24 load sets colours only: green 100 x 256 and the alpha of 4000 stays.
    VEL_LoadRGB24(rgb.data(), kW * 3, 0);
    EXPECT_EQ(VEL_GetGreen64(1, 1), 25600);
    EXPECT_EQ(VEL_GetAlpha64(1, 1), 4000);

    // Alpha from the red byte, only where the layer is not transparent, through the mask of
    // each pixel's own position.
    px(2, 3, 2)[3] = 0;
    vel::writable_mask()[2 * kW + 4] = 32768;
    // Pixel (5, 2) keeps a full-strength mask and takes red 100 x 256 as alpha; (3, 2) stays
    // transparent; (4, 2) blends 100 into 4000 at half strength.
    VEL_LoadRGB24ToAlpha(rgb.data(), kW * 3, 1);
    EXPECT_EQ(VEL_GetAlpha64(3, 2), 0);
    EXPECT_EQ(VEL_GetAlpha64(5, 2), 25600);
    EXPECT_EQ(VEL_GetAlpha64(4, 2), vel::engine::strength_blend(100, 4000, kHalf));

    std::vector<uint8_t> out(kW * kH * 3);
    VEL_GetRGB24FromAlpha(out.data(), kW * 3);
    // The alpha byte 100 at (5, 2) is written to the channels of the RGB24 output, green included.
    EXPECT_EQ(out[(2 * kW + 5) * 3 + 1], 100);
    VEL_GetRGB24(out.data(), kW * 3);
    EXPECT_EQ(out[0], 100);
}

TEST_F(TransferTest, VerbatimCopiesAndRectangleClipping) {
    std::vector<uint16_t> block(kW * kH * 4);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint16_t(i * 7);
    VEL_SetLayerData(block.data(), 2);
    std::vector<uint16_t> back(block.size());
    VEL_GetRGBA64Layer(back.data(), kW * 8, 2);
    EXPECT_EQ(back, block);
    VEL_CopyLayerData(2, 1);
    VEL_GetLayerData(back.data(), 1);
    EXPECT_EQ(back, block);
    // Layer 3 is refused with 0 rows; layer 1 takes all kH rows.
    EXPECT_EQ(VEL_SetRGBA64Layer(block.data(), kW * 8, 3), 0);
    EXPECT_EQ(VEL_SetRGBA64Layer(block.data(), kW * 8, 1), kH);

    // A rectangle hanging over the page's top-left corner: only the inside lands, at the
    // position that corresponds to it.
    std::vector<uint16_t> rect(4 * 3 * 4, 0xBEEF);
    // The 4 x 3 rectangle starts at (-1, -2), so only its row 2, columns 1 to 3, lies on the page
    // at (0..2, 0); rect pixel (1, 2) gets page pixel (0, 0) and rect[0] keeps its 0xBEEF.
    VEL_GetRGBA64LayerRect(rect.data(), 4 * 8, 2, -1, -2, 4, 3);
    EXPECT_EQ(rect[0], 0xBEEF);
    EXPECT_EQ(rect[(2 * 4 + 1) * 4], block[0]);
    EXPECT_EQ(rect[(2 * 4 + 3) * 4 + 3], block[2 * 4 + 3]);
    VEL_GetRGBA64LayerRect(rect.data(), 4 * 8, 2, kW - 2, kH - 1, 4, 3);
    // From (kW - 2, kH - 1) the rectangle's first pixel is inside the page and read as it is.
    EXPECT_EQ(rect[0], block[((kH - 1) * kW + kW - 2) * 4]);
    VEL_GetRGBA64LayerRect(rect.data(), 4 * 8, 2, 1000, 1000, 4, 3);  // outside: nothing
}

TEST_F(TransferTest, OlderLoadVariants) {
    const uint8_t clear_px[4] = {10, 20, 30, 0};
    VEL_SetLayerAlpha(2, 9);
    // This variant takes no position: stride, layer, width, height, mask flag; it writes at (0, 0)
    // and keeps alpha 0.
    VEL_LoadRGBA32Layer_GOOD(clear_px, 4, 2, 1, 1, 0);  // copies transparent pixels as they are
    EXPECT_EQ(VEL_GetRed64(0, 0), 2560);
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 0);

    set_mask_everywhere(32768);
    const uint8_t red[4] = {255, 0, 0, 200};
    VEL_SetLayerAlpha(2, 0);
    VEL_LoadRGBA32Layer_GOOD(red, 4, 2, 1, 1, 1);  // strength blend even over transparency
    // Here the red blends with the earlier 2560 although the destination alpha was set to 0.
    EXPECT_EQ(VEL_GetRed64(0, 0), vel::engine::strength_blend(255, 2560, kHalf));
    VEL_SetLayerAlpha(2, 0);
    VEL_LoadRGBA32Layer_GOOD2(red, 4, 2, 1, 1, 1);
    EXPECT_EQ(VEL_GetRed64(0, 0), 65280);
    // GOOD2 copies the colour over transparency and sets alpha (200 x 32767) >> 8 = 25599.
    EXPECT_EQ(VEL_GetAlpha64(0, 0), (200 * kHalf) >> 8);
}

TEST_F(TransferTest, Fills) {
    VEL_Clear(1, 2, 3, 4);
    // Alpha byte 4 becomes 4 x 256 = 1024.
    EXPECT_EQ(VEL_GetAlpha64(kW - 1, kH - 1), 1024);
    // ClearMasked: open pixels filled, partly masked ones blended with alpha made opaque,
    // protected ones unchanged.
    auto* m = vel::writable_mask();
    m[0] = 65535, m[1] = 32768, m[2] = 0;
    std::fill(m + 3, m + kW * kH, uint16_t{65535});
    VEL_ClearMasked(255, 0, 0, 128);
    EXPECT_EQ(VEL_GetRed64(0, 0), 65280);
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 128 * 256);
    // The half-masked pixel blends red 255 into the earlier 1 x 256.
    EXPECT_EQ(VEL_GetRed64(1, 0), vel::engine::strength_blend(255, 256, 32768));
    EXPECT_EQ(VEL_GetAlpha64(1, 0), 65535);
    EXPECT_EQ(VEL_GetRed64(2, 0), 256);
    // ClearMaskedAlpha blends alpha too: it is the masked load of a flat picture.
    VEL_Clear(0, 0, 0, 255);
    // The masked alpha fill returns 1; with fill alpha 0 the open pixel goes to 0, the half pixel
    // to (65280 x 32768) >> 16 = 32640, and the protected one keeps 65280.
    EXPECT_EQ(VEL_ClearMaskedAlpha(255, 255, 255, 0), 1);
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 0);
    EXPECT_EQ(VEL_GetAlpha64(1, 0), (65280u * (65535 - kHalf)) >> 16);
    EXPECT_EQ(VEL_GetAlpha64(2, 0), 65280);
    vel::mask_plane().enabled = 0;
    VEL_ClearMasked(9, 9, 9, 9);
    // Once the mask is disabled the protected pixel (2, 0) is filled too.
    EXPECT_EQ(VEL_GetRed64(2, 0), 9 * 256);

    std::vector<uint16_t> b64(kW * kH * 4);
    VEL_ClearRGBA64(b64.data(), kW * 8, 1, 2, 3, 0xFFFF);
    EXPECT_EQ(b64[kW * kH * 4 - 1], 0xFFFF);
    EXPECT_EQ(b64[4], 1);
    std::vector<uint8_t> b32(kW * kH * 4);
    VEL_ClearRGBA32(b32.data(), kW * 4, 5, 6, 7, 8);
    EXPECT_EQ(b32[kW * kH * 4 - 2], 7);
    // Arguments 2, 2 fill four packed pixels, bytes 0 to 15, so byte 16 keeps the earlier 5.
    VEL_ClearRGBA32Buf(b32.data(), 2, 2, 9, 9, 9, 9);
    EXPECT_EQ(b32[15], 9);
    EXPECT_EQ(b32[16], 5);
}

TEST_F(TransferTest, ConvertersBetweenHostBuffers) {
    const uint16_t src64[8] = {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0xFF00, 0x00FF, 0x8080, 0x0101};
    uint8_t out[8] = {};
    // Each 16-bit value gives its high byte: 0x1234 becomes 0x12.
    VEL_GetRGBA32FromRGBA64Rect(out, 8, src64, 16, 100, 100, 2, 1);  // x, y do not offset
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
              (std::vector<uint8_t>{0x12, 0x56, 0x9A, 0xDE, 0xFF, 0x00, 0x80, 0x01}));
    uint8_t rgb[6] = {};
    VEL_GetRGB24FromRGBA64Rect(rgb, 6, src64, 16, 0, 0, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6),
              (std::vector<uint8_t>{0x12, 0x56, 0x9A, 0xFF, 0x00, 0x80}));
    uint8_t untouched[4] = {7, 7, 7, 7};
    // A width of 0 writes nothing.
    VEL_GetRGBA32FromRGBA64Rect(untouched, 4, src64, 16, 0, 0, 0, 1);
    EXPECT_EQ(untouched[0], 7);

    // Cut a 1 x 2 rectangle at (1, 0) out of an image two pixels wide.
    const uint16_t img[16] = {1 << 8, 2 << 8, 3 << 8, 4 << 8, 5 << 8, 6 << 8, 7 << 8, 8 << 8,
                              9 << 8, 10 << 8, 11 << 8, 12 << 8, 13 << 8, 14 << 8, 15 << 8, 16 << 8};
    uint8_t cut[8] = {};
    // With x = 1, y = 0, a 1 x 2 cut of a 2-pixel-wide image takes pixel (1, 0), values 5 to 8,
    // and (1, 1), values 13 to 16, as high bytes.
    VEL_RGBA64RectToRGBA32(img, 1, 0, 1, 2, 2, 0, cut);
    EXPECT_EQ(std::vector<uint8_t>(cut, cut + 8), (std::vector<uint8_t>{5, 6, 7, 8, 13, 14, 15, 16}));
    uint8_t cut24[6] = {};
    VEL_RGBA64RectToRGBA24(img, 1, 0, 1, 2, 2, 0, cut24);
    EXPECT_EQ(std::vector<uint8_t>(cut24, cut24 + 6), (std::vector<uint8_t>{5, 6, 7, 13, 14, 15}));
    // x = 2 starts past a row two pixels wide, so cut keeps 5 from the previous call.
    VEL_RGBA64RectToRGBA32(img, 2, 0, 1, 1, 2, 0, cut);  // beyond the row: refused
    EXPECT_EQ(cut[0], 5);

    const uint8_t rgb_src[6] = {10, 20, 30, 40, 50, 61};
    uint8_t rgba[8] = {0, 0, 0, 99, 0, 0, 0, 98};
    // Colours are copied in and each existing alpha, 99 and 98, stays.
    VEL_RGBToRGBA(rgba, 2, 1, rgb_src);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{10, 20, 30, 99, 40, 50, 61, 98}));
    VEL_RGBToRGBAlpha(rgba, 2, 1, rgb_src);
    // Alpha becomes the mean of the colours: (10 + 20 + 30) / 3 = 20.
    EXPECT_EQ(rgba[3], 20);
    EXPECT_EQ(rgba[7], 50);  // (40 + 50 + 61) / 3
    uint8_t back[6] = {};
    VEL_RGBAToRGB(back, 2, 1, rgba);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>(rgb_src, rgb_src + 6)));
    VEL_RGBAlphaToRGB(back, 2, 1, rgba);
    // The alpha byte is spread to all three colours as grey.
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{20, 20, 20, 50, 50, 50}));
}

TEST_F(TransferTest, SetPixelRgb24StaysInsideThePage) {
    std::vector<uint8_t> buffer((kW + 1) * kH * 3, 0);
    // x = kW and y = -1 lie outside the page although the buffer is one pixel wider, so nothing is
    // written.
    VEL_SetPixelRGB24(buffer.data(), (kW + 1) * 3, kW, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    VEL_SetPixelRGB24(buffer.data(), (kW + 1) * 3, 0, -1, 0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), long(buffer.size()));
    VEL_SetPixelRGB24(buffer.data(), (kW + 1) * 3, 1, 1, 0x1234, 0xAB00, 0x00FF);
    const uint8_t* p = buffer.data() + (kW + 1) * 3 + 3;
    // Pixel (1, 1) starts one row, (kW + 1) x 3 bytes, plus 3 bytes in, and receives the high
    // bytes 0x12, 0xAB, 0x00.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0x12, 0xAB, 0x00}));
}

TEST_F(TransferTest, BadInputDoesNothing) {
    std::vector<uint8_t> buffer(kW * kH * 4, 1);
    // Layers -1, 64 and 5 are all refused by each call below, which returns 0 where it returns a
    // value.
    for (int n : {-1, 64, 5}) {
        VEL_LoadRGBA32Layer(buffer.data(), kW * 4, n, 0, 0, kW, kH, 1);
        EXPECT_EQ(VEL_GetRGBA32Layer(buffer.data(), kW * 4, n), 0);
        EXPECT_EQ(VEL_SetRGBA64Layer(reinterpret_cast<uint16_t*>(buffer.data()), kW * 8, n), 0);
        EXPECT_EQ(VEL_GetColorAtLayer(0, 0, n), 0);
        VEL_CopyLayerData(n, 2);
        VEL_GetLayerData(nullptr, n);
    }
    VEL_LoadRGBA32Layer(nullptr, kW * 4, 2, 0, 0, kW, kH, 0);
    VEL_LoadRGBA32(nullptr, 0, 1);
    VEL_LoadRGB24(nullptr, 0, 0);
    VEL_LoadRGB24ToAlpha(nullptr, 0, 0);
    VEL_Load(nullptr, 0, kW, kH);
    EXPECT_EQ(VEL_GetRGBA32(nullptr, 0), 0);
    VEL_GetRGB24(nullptr, 0);
    VEL_ClearRGBA64(nullptr, 0, 0, 0, 0, 0);
    // A width of -1 writes nothing.
    VEL_ClearRGBA32Buf(buffer.data(), -1, 5, 0, 0, 0, 0);
    VEL_RGBToRGBA(nullptr, 2, 2, buffer.data());
    // After all the refused calls pixel (0, 0) is still transparent.
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 0);
}

// The vectorised row kernels give the same bytes as plain scalar code.
TEST(PixelRows, FastKernelsMatchScalarReference) {
    // The fixed seed makes the random bytes the same in each run.
    std::mt19937 rng(7);
    // Counts from 0 to 1001 include sizes on both sides of 4 and 16 and a long odd row.
    for (size_t count : {0, 1, 3, 4, 5, 15, 16, 17, 63, 1001}) {
        std::vector<uint8_t> src(count * 4);
        for (auto& b : src) b = uint8_t(rng());
        // Every third pixel gets alpha 0 so both kernels meet transparent pixels.
        for (size_t i = 0; i < count; i += 3) src[i * 4 + 3] = 0;  // some transparent pixels
        // Four spare entries keep the fill value unless a kernel writes past count, which the
        // comparison would show.
        std::vector<uint16_t> fast(count * 4 + 4, 0xAAAA), ref(count * 4 + 4, 0xAAAA);
        vel::engine::row_rgba32_to_rgba64(fast.data(), src.data(), count);
        vel::engine::row_rgba32_to_rgba64_reference(ref.data(), src.data(), count);
        EXPECT_EQ(fast, ref) << count;

        std::vector<uint16_t> wide(count * 4);
        for (auto& v : wide) v = uint16_t(rng());
        std::vector<uint8_t> f8(count * 4 + 4, 0x55), r8(count * 4 + 4, 0x55);
        vel::engine::row_rgba64_to_rgba32(f8.data(), wide.data(), count);
        vel::engine::row_rgba64_to_rgba32_reference(r8.data(), wide.data(), count);
        EXPECT_EQ(f8, r8) << count;
    }
}
