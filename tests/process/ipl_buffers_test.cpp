// The processing buffers, their write-back paths and the buffer utilities.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/page.h"
#include "page_fixture.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace {

using IplBuffersTest = TwoLayerPageTest;

// Layer 2 gets a picture whose pixel (x, y) is (x, y, 7, 200) in bytes plus low bytes that
// the 8-bit copies must drop.
void paint_gradient(int w, int h) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint16_t>(x << 8 | 0xff);
            p[1] = static_cast<uint16_t>(y << 8 | 0x80);
            p[2] = 7 << 8;
            p[3] = 200 << 8 | 1;
        }
    VEL_SetRGBA64Layer(px.data(), w * 8, 2);
}

TEST_F(IplBuffersTest, SourceBuffersHoldTheHighBytesOfTheCurrentLayer) {
    paint_gradient(kW, kH);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocSrcBuffer24();
    const uint8_t* s32 = vel::process::src32();
    const uint8_t* s24 = vel::process::src24();
    ASSERT_NE(s32, nullptr);
    ASSERT_NE(s24, nullptr);
    const uint8_t* p = s32 + (5 * kW + 9) * 4;
    EXPECT_EQ(p[0], 9);
    EXPECT_EQ(p[1], 5);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 200);
    const uint8_t* q = s24 + (5 * kW + 9) * 3;
    EXPECT_EQ(q[0], 9);
    EXPECT_EQ(q[1], 5);
    EXPECT_EQ(q[2], 7);
}

TEST_F(IplBuffersTest, UpdateAndSetNeedTheBufferAndReplaceItsContent) {
    VEL_IPLUpdateSrcBuffer32();  // no buffer: nothing happens, nothing is made
    EXPECT_EQ(vel::process::src32(), nullptr);
    const std::vector<uint8_t> red = rgba32(kW, kH, 255, 0, 0, 255);
    VEL_IPLSetSrcBuffer32(red.data());
    EXPECT_EQ(vel::process::src32(), nullptr);

    VEL_IPLAllocSrcBuffer32();
    VEL_IPLSetSrcBuffer32(red.data());
    ASSERT_NE(vel::process::src32(), nullptr);
    EXPECT_EQ(vel::process::src32()[kW * kH * 4 - 4], 255);
    paint_gradient(kW, kH);
    VEL_IPLUpdateSrcBuffer32();
    EXPECT_EQ(vel::process::src32()[kW * kH * 4 - 4], kW - 1);
    VEL_IPLSetSrcBuffer32(nullptr);  // a null host buffer changes nothing
    EXPECT_EQ(vel::process::src32()[kW * kH * 4 - 4], kW - 1);
    VEL_IPLFreeSrcBuffer32();
    EXPECT_EQ(vel::process::src32(), nullptr);
    VEL_IPLFreeSrcBuffer32();  // freeing an absent buffer is harmless
}

TEST_F(IplBuffersTest, PageChangesDiscardEveryBuffer) {
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    VEL_IPLAllocSrcBuffer24();
    VEL_IPLAllocDstBuffer24();
    ASSERT_NE(vel::process::dst24(), nullptr);
    VEL_NewSize(nullptr, kW + 4, kH, 32, 0);
    EXPECT_EQ(vel::process::src32(), nullptr);
    EXPECT_EQ(vel::process::dst32(), nullptr);
    EXPECT_EQ(vel::process::src24(), nullptr);
    EXPECT_EQ(vel::process::dst24(), nullptr);
    VEL_IPLAllocDstBuffer32();
    ASSERT_NE(vel::process::dst32(), nullptr);
    VEL_DeleteImage();
    EXPECT_EQ(vel::process::dst32(), nullptr);
    VEL_IPLAllocSrcBuffer32();  // no page: no buffer
    EXPECT_EQ(vel::process::src32(), nullptr);
}

TEST_F(IplBuffersTest, WriteBackPathsReachTheCurrentLayer) {
    std::vector<uint8_t> pic = rgba32(kW, kH, 10, 20, 30, 255);
    vel::process::write_back_replace(pic.data());
    EXPECT_EQ(VEL_GetRed64(3, 3), 10 << 8);
    EXPECT_EQ(VEL_GetAlpha64(3, 3), 255 << 8);

    VEL_SetLayerAlpha(2, 100 << 8);
    std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3, 50);
    vel::process::write_back_replace_colour(rgb.data());
    EXPECT_EQ(VEL_GetGreen64(3, 3), 50 << 8);

    // A transparent picture merged as Normal leaves the layer as it was; an opaque one at
    // opacity 255 (of 256) covers it all but a trace of the old colour.
    std::vector<uint8_t> clear = rgba32(kW, kH, 200, 200, 200, 0);
    EXPECT_TRUE(vel::process::write_back_merge(clear.data(), 0, 255, false));
    EXPECT_EQ(VEL_GetGreen64(3, 3), 50 << 8);
    std::vector<uint8_t> opaque = rgba32(kW, kH, 200, 201, 202, 255);
    EXPECT_TRUE(vel::process::write_back_merge(opaque.data(), 0, 255, false));
    EXPECT_NEAR(VEL_GetBlue64(3, 3), 202 << 8, 256);
    EXPECT_GT(VEL_GetBlue64(3, 3), 200 << 8);
    EXPECT_FALSE(vel::process::write_back_merge(nullptr, 0, 255, false));
}

TEST_F(IplBuffersTest, FreeColourOfAnAllBlackPageIsOne) {
    VEL_IPLAllocSrcBuffer32();  // the new layer is transparent black
    EXPECT_EQ(vel::process::page_free_colour(vel::process::src32()), 1);
}

}  // namespace
