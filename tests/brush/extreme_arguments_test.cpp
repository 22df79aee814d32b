// Arguments at the ends of the int range, as the export fuzzer found them: stroke points,
// mix amounts, densities, pressures and sizes that used to overflow int arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "brush/random.h"
#include "brush/tablet.h"
#include "engine/texture_plane.h"
#include "brush_fixture.h"
#include "engine/page.h"
#include "platform/tablet_feed.h"

namespace {

class ExtremeArgumentsTest : public BrushTest {
protected:
    static std::vector<uint16_t> blend_buffer() {
        const vel::LayerRecord& b = vel::brush::planes().blend_buffer;
        return {b.px(), b.px() + static_cast<size_t>(kB) * kB * 4};
    }
    // The blend buffer after a pick-up at (x, y) with share c and flag.
    static std::vector<uint16_t> pickup(int32_t x, int32_t y, int32_t c, int32_t flag) {
        VEL_ClearBlendBuffer();
        VEL_CopyBlendBufferSurface(x, y, c, flag);
        return blend_buffer();
    }
};

TEST_F(ExtremeArgumentsTest, PickUpFarOutsideThePageMatchesAnyPointOutside) {
    round_tool(9);
    VEL_SetBlendStrength(128);
    VEL_SetColor(10, 200, 30);
    fill(2, 0x1200, 0x3400, 0x5600, 0xffff);
    for (int32_t flag : {0, 1}) {
        const std::vector<uint16_t> outside = pickup(-1000, -1000, 40, flag);
        EXPECT_EQ(pickup(INT_MIN + 1, INT_MIN + 1, 40, flag), outside);
        EXPECT_EQ(pickup(INT_MAX - 1, INT_MAX - 1, 40, flag), outside);
        EXPECT_EQ(pickup(INT_MIN, 5, 40, flag), pickup(-1000, 5, 40, flag));
    }
}

TEST_F(ExtremeArgumentsTest, DabsFarOutsideThePagePaintNothing) {
    round_tool(9);
    fill(2, 0, 0, 0, 0);
    for (int32_t c : {INT_MIN, INT_MIN + 3, INT_MAX - 5, INT_MAX}) {
        VEL_DrawDabGrit(c, 10, 0xffff, 0, 0);
        VEL_DrawDabGrit(10, c, 0xffff, 0, 0);
        VEL_DrawDabGrit(c, c, 0xffff, 0, 0);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(px(2, x, y)[3], 0) << x << "," << y;
}

TEST_F(ExtremeArgumentsTest, SettingsAtTheIntEndsKeepTheirSign) {
    VEL_SetMixMode(33, INT_MAX);
    EXPECT_GT(vel::brush::settings().posterize_shift, 0);
    VEL_SetMixMode(33, INT_MIN);
    EXPECT_LT(vel::brush::settings().posterize_shift, 0);
    // Density INT_MIN paints nowhere, and the drawing countdown stays at its lowest.
    VEL_SetDensity(INT_MIN);
    EXPECT_EQ(vel::brush::settings().density, INT_MIN);
    vel::brush::settings().drawing_countdown = INT_MIN;
    VEL_DecDrawingLength();
    EXPECT_EQ(vel::brush::settings().drawing_countdown, INT_MIN);
}

TEST_F(ExtremeArgumentsTest, LayersWhoseRowsDoNotFitAnIntAreRefused) {
    EXPECT_EQ(VEL_CreateLayer(3, INT_MIN, 5), 0);
    EXPECT_EQ(VEL_CreateLayer(3, INT_MAX, 1), 0);
    EXPECT_EQ(VEL_CreateLayer(3, INT_MAX / 4 + 1, 1), 0);
    EXPECT_FALSE(layer(3).has_pixels());
}

TEST_F(ExtremeArgumentsTest, HugeBrushSizeKeepsItsRowInAnInt) {
    VEL_CreateImage(nullptr, 8, 8, INT_MAX, 0);
    const vel::Page& pg = vel::page();
    EXPECT_GT(pg.brush_size, 0);
    EXPECT_EQ(int64_t{pg.brush_stride}, int64_t{pg.brush_size} * 4);
}

TEST_F(ExtremeArgumentsTest, HugeBrushSizeWithoutPlanesMakesNoJitterArrays) {
    // The planes of such a brush cannot be had, so no dab can use a jitter array; none of
    // three times the size (1.6 GB here) is made, and the call says it made nothing.
    VEL_CreateImage(nullptr, 8, 8, INT_MAX, 0);
    VEL_SetLastError("");
    VEL_SetPixColorVary(10);
    VEL_SetPixLumVary(10);
    EXPECT_EQ(vel::brush::random_state().pixel_color_vary.length, 0u);
    EXPECT_EQ(vel::brush::random_state().pixel_lum_vary.length, 0u);
    EXPECT_STREQ(VEL_GetLastError(), "MakeRandArrayByte Excpt");
}

TEST_F(ExtremeArgumentsTest, NewPageDropsTheOldPagesTexture) {
    ASSERT_NE(VEL_CreateTexture(2), nullptr);
    VEL_CreateImage(nullptr, kW + 9, kH + 7, kB, 0);
    EXPECT_EQ(vel::texture_plane(), nullptr);
    // Weighting by mask and texture reads only planes of the new page's size.
    VEL_CreateLayer(2, kW + 9, kH + 7);
    ASSERT_NE(VEL_CreateTexture(2), nullptr);
    std::vector<uint8_t> picture((kW + 9) * (kH + 7) * 4, 200);
    VEL_AdjustRGBA32ByMaskAndTexture(picture.data(), kW + 9, kH + 7);
}

TEST(ExtremeTabletPressure, RampAfterAHugePressureStopsAtFull) {
    vel::platform::TabletFeed feed;
    vel::brush::forget_tablet();
    vel::platform::use_tablet_backend(&feed);
    feed.axis = {0, 1, 0, 0};
    int window = 0;
    ASSERT_NE(VEL_InitTablet(&window), 0);
    feed.push(0, 1, 1, 0xffffffffu);
    ASSERT_EQ(VEL_ReadTabletPackets(), 1);
    const int32_t huge = VEL_ReadTabletPressure(0);
    EXPECT_GE(huge, 100);
    // Without a packet: the pressure as it was, then full.
    EXPECT_EQ(VEL_ReadTabletPressure(200), huge);
    EXPECT_EQ(VEL_ReadTabletPressure(200), 100);
    VEL_CloseTablet();
    vel::brush::forget_tablet();
    vel::platform::use_tablet_backend(nullptr);
}

}  // namespace
