/*
 * Checks page creation and deletion and the per-slot layer exports against the engine's own state.
 * It covers the planes a page makes (mask, history copies, brush planes, random tables), layer
 * creation, options, selection, swapping, alpha edits, the texture plane that follows a Texturize3
 * layer, and resizing. Most tests use the PageTest fixture. The PageCreate and PageDelete tests
 * make and delete their own page. Results are read both through exports such as VEL_GetLayerData
 * and directly through vel::page() and the plane accessors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brush/brush_planes.h"
#include "brush/paint_layer.h"
#include "brush/random.h"
#include "brush/texture.h"
#include "engine/page.h"
#include "history/history_state.h"
#include "engine/mask_plane.h"
#include "page_fixture.h"

using vel::page;

namespace {

std::vector<uint16_t> layer_values(int n) {
    // The buffer is page-sized, 4 values per pixel, so this helper only suits layers that have the
    // page's size.
    std::vector<uint16_t> v(page().pixel_count() * 4);
    VEL_GetLayerData(v.data(), n);
    return v;
}

bool all_equal(const std::vector<uint16_t>& v, uint16_t value) {
    return std::all_of(v.begin(), v.end(), [value](uint16_t x) { return x == value; });
}

}  // namespace

TEST(PageCreate, OutOfRangeSidesBecome100AndZeroIsAccepted) {
    // -5 and 20000 are out of range and become 100, while 0 and 10000 are kept. The stride becomes
    // 100 * 4 = 400, the brush argument 16 gives a brush stride of 64, and the last argument is
    // stored as reserved.
    VEL_CreateImage(nullptr, -5, 20000, 16, 7);
    EXPECT_EQ(page().width, 100);
    EXPECT_EQ(page().height, 100);
    EXPECT_EQ(page().stride, 400);
    EXPECT_EQ(page().brush_stride, 64);
    EXPECT_EQ(page().reserved, 7);
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 0, 10000, 16, 0);
    EXPECT_EQ(page().width, 0);
    EXPECT_EQ(page().height, 10000);
    VEL_DeleteImage();
}

TEST_F(PageTest, CreationMakesEveryPlane) {
    EXPECT_EQ(page().current, nullptr);
    const auto& m = vel::mask_plane();
    ASSERT_TRUE(vel::mask_exists());
    EXPECT_EQ(m.enabled, 1);
    EXPECT_EQ(m.stride_bytes, 2 * kW);
    for (int y = 0; y < kH; ++y)
        EXPECT_TRUE(std::all_of(vel::mask_row(y), vel::mask_row(y) + kW,
                                [](uint16_t v) { return v == 65535; }));
    // The history holds a 4-value layer copy and a 1-value mask copy per pixel. usage_kb counts 10
    // bytes per pixel (8 + 2), divided by 1024 and truncated.
    const auto& h = vel::history::state();
    EXPECT_EQ(h.under_layer.size(), size_t(kW) * kH * 4);
    EXPECT_EQ(h.under_mask.size(), size_t(kW) * kH);
    EXPECT_EQ(h.usage_kb, kW * kH * 10 / 1024);
    const auto& b = vel::brush::planes();
    // Each grit plane is (32 + 25) squared values, while the shape plane is 32 x 32.
    for (const auto& grit : b.grit) EXPECT_EQ(grit.size(), size_t(32 + 25) * (32 + 25));
    EXPECT_EQ(b.shape.size(), size_t(32) * 32);
    EXPECT_EQ(b.blend_buffer.stride, 128);
    // The first B^2 x 2 bytes of the blend buffer are cleared.
    const auto* blend = reinterpret_cast<const uint8_t*>(b.blend_buffer.px());
    EXPECT_TRUE(std::all_of(blend, blend + 32 * 32 * 2, [](uint8_t v) { return v == 0; }));
    const auto& r = vel::brush::random_state();
    EXPECT_EQ(r.grit_cells.length, 1000000u);
    EXPECT_EQ(r.grit_values.length, 1000000u);
    // The grit cell and value tables each hold 1,000,000 entries, with every cell below 255 and
    // every value below 254.
    EXPECT_LT(*std::max_element(r.grit_cells.data.data(), r.grit_cells.data.data() + 1000000), 255);
    EXPECT_LT(*std::max_element(r.grit_values.data.data(), r.grit_values.data.data() + 1000000), 254);
}

TEST_F(PageTest, CreateLayerFillsBackgroundWhiteAndOthersClear) {
    ASSERT_EQ(VEL_CreateLayer(1, kW, kH), 1);
    ASSERT_EQ(VEL_CreateLayer(2, kW, kH), 1);
    // Slot 1 is created opaque white at 65535 in every channel; slot 2 is created with all zeros.
    EXPECT_TRUE(all_equal(layer_values(1), 65535));
    EXPECT_TRUE(all_equal(layer_values(2), 0));
    // Re-creating at the same size reuses and clears the block.
    VEL_SetLayerAlpha(2, 1234);
    const uint16_t* before = page().layers[2].px();
    ASSERT_EQ(VEL_CreateLayer(2, kW, kH), 1);
    // The same pointer after re-creating shows the block was reused rather than replaced.
    EXPECT_EQ(page().layers[2].px(), before);
    EXPECT_TRUE(all_equal(layer_values(2), 0));
    EXPECT_EQ(VEL_GetLayerCount(), 2);
}

TEST_F(PageTest, CreateLayerRefusesBadSlotsAndSizes) {
    // Only slots 0..63 are accepted.
    EXPECT_EQ(VEL_CreateLayer(64, kW, kH), 0);
    EXPECT_EQ(VEL_CreateLayer(-1, kW, kH), 0);
    EXPECT_EQ(VEL_CreateLayer(3, 0, kH), 0);
    EXPECT_EQ(VEL_CreateLayer(3, kW, -4), 0);
    // Zero and negative sides are refused too, so no layer exists after these four calls.
    EXPECT_EQ(VEL_GetLayerCount(), 0);
    // A failed creation leaves the slot empty with the requested size recorded.
    EXPECT_EQ(page().layers[3].height, -4);
    EXPECT_FALSE(page().layers[3].has_pixels());
}

TEST_F(PageTest, LayerOptionsStoreOpacityNameAndCode) {
    struct Case {
        int percent;
        uint16_t opacity;
    } opacities[] = {{100, 256}, {50, 128}, {99, 253}, {0, 0}, {1, 2}};
    for (const Case& c : opacities) {
        VEL_SetLayerOptions(4, 1, 0, c.percent, "Normal");
        EXPECT_EQ(page().layers[4].opacity, c.opacity) << c.percent;
    }
    struct Name {
        const char* name;
        int code;
        const char* stored;
    } names[] = {{"Multiply", 1, "Multiply"},
                 {"multiply", 0, "multiply"},
                 {"Multiply ", 0, "Multiply "},
                 {"Luminance Alpha Invert", 40, "Luminance Alpha Invert"},
                 {"Layer Mask", 38, "Layer Mask"},
                 {"Texturize3", 19, "Texturize3"},
                 {nullptr, 0, ""}};
    for (const Name& n : names) {
        VEL_SetLayerOptions(4, 1, 1, 100, n.name);
        EXPECT_EQ(page().layers[4].mode, n.code);
        EXPECT_STREQ(page().layers[4].mode_name, n.stored);
    }
    const std::string sixty(60, 'a');
    // A 60-character name is stored as empty with code 0. The visible and alpha-lock arguments
    // keep only their low byte.
    VEL_SetLayerOptions(4, 0x101, 0x200, 100, sixty.c_str());
    EXPECT_STREQ(page().layers[4].mode_name, "");
    EXPECT_EQ(page().layers[4].mode, 0);
    EXPECT_EQ(page().layers[4].visible, 1);     // low byte of 0x101
    EXPECT_EQ(page().layers[4].alpha_lock, 0);  // low byte of 0x200
    VEL_SetLayerOptions(64, 1, 0, 100, "Screen");  // ignored
}

TEST_F(PageTest, TopLayerNumberFollowsAllocatedSlots) {
    VEL_CreateLayer(0, kW, kH);
    VEL_SetLayerOptions(0, 1, 0, 100, "Normal");
    // With only slot 0 holding pixels, the value is 1, not 0.
    EXPECT_EQ(page().top_layer, 1);
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(5, kW, kH);
    VEL_SetLayerOptions(5, 1, 0, 100, "Normal");
    EXPECT_EQ(page().top_layer, 5);
    // Only option changes recompute it.
    VEL_DeleteLayer(5);
    // Deleting slot 5 leaves the value at 5 until the next option change on slot 1 recomputes it.
    EXPECT_EQ(page().top_layer, 5);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    EXPECT_EQ(page().top_layer, 1);
}

TEST_F(PageTest, DeleteLayerKeepsOptions) {
    VEL_CreateLayer(3, kW, kH);
    VEL_SetLayerOptions(3, 1, 1, 50, "Screen");
    VEL_DeleteLayer(3);
    // Deleting frees only the pixels. Mode 2 (Screen) and opacity 128 (50 percent) remain.
    EXPECT_FALSE(page().layers[3].has_pixels());
    EXPECT_EQ(page().layers[3].mode, 2);
    EXPECT_EQ(page().layers[3].opacity, 128);
    VEL_DeleteLayer(99);
}

TEST_F(PageTest, SetLayerSelectsOnlyExistingSlotsAndCopiesUnderLayer) {
    VEL_SetLayer(2);
    // Selecting an empty slot does not set a current layer.
    EXPECT_EQ(page().current, nullptr);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerAlpha(2, 777);
    VEL_SetLayer(2);
    EXPECT_EQ(VEL_GetLayerNum(), 2);
    EXPECT_EQ(page().current, &page().layers[2]);
    // Selecting a layer copies it into the history's under_layer. Value 3 is the first pixel's
    // alpha, 777.
    EXPECT_EQ(vel::history::state().under_layer.value(3), 777);
    VEL_SetLayer(9);  // empty: nothing changes
    EXPECT_EQ(VEL_GetLayerNum(), 2);
}

TEST_F(PageTest, SwapKeepsCurrentNumberButMovesContent) {
    VEL_CreateLayer(2, kW, kH);
    VEL_CreateLayer(3, kW, kH);
    VEL_SetLayerAlpha(3, 42);
    VEL_SetLayerOptions(3, 1, 0, 50, "Screen");
    VEL_SetLayer(2);
    VEL_SwapLayers(2, 3);
    // The current number stays 2, but slot 2 now holds slot 3's former content and options.
    EXPECT_EQ(VEL_GetLayerNum(), 2);
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 42);
    EXPECT_EQ(page().layers[2].mode, 2);
    // Slot 3 gets slot 2's default opacity of 0, since slot 2 never had options set.
    EXPECT_EQ(page().layers[3].opacity, 0);
    VEL_SwapLayers(2, 64);  // ignored
    EXPECT_EQ(VEL_GetAlpha64(0, 0), 42);
}

TEST_F(PageTest, AlphaOperations) {
    VEL_CreateLayer(2, kW, kH);
    // Only the low 16 bits are kept: 0x12345 is stored as 0x2345.
    VEL_SetLayerAlpha(2, 0x12345);  // low 16 bits
    EXPECT_EQ(page().layers[2].px()[3], 0x2345);
    VEL_InvertAlpha(2);
    EXPECT_EQ(page().layers[2].px()[3], 65535 - 0x2345);
    VEL_SetLayerAlpha(2, 65535);
    VEL_SetLayerOptions(2, 1, 0, 50, "Normal");
    // At 50 percent opacity, alpha 65535 scales by 128/256 to 32767 after truncation, and the
    // opacity then becomes 256.
    VEL_NormalizeLayerAlpha(2);
    EXPECT_TRUE(all_equal(std::vector<uint16_t>{page().layers[2].px()[3],
                                                page().layers[2].px()[kW * kH * 4 - 1]},
                          32767));
    EXPECT_EQ(page().layers[2].opacity, 256);
    // Empty slots and bad numbers do nothing.
    VEL_InvertAlpha(7);
    VEL_SetLayerAlpha(-1, 5);
    VEL_NormalizeLayerAlpha(64);

    std::vector<uint8_t> buffer(kW * kH * 4, 10);
    // Only byte 3 of each pixel is inverted: 10 becomes 245, while the colour bytes stay 10.
    VEL_InvertAlpha_RGBA32(buffer.data());
    EXPECT_EQ(buffer[3], 245);
    EXPECT_EQ(buffer[2], 10);
    EXPECT_EQ(buffer[kW * kH * 4 - 1], 245);
    VEL_InvertAlpha_RGBA32(nullptr);
}

TEST_F(PageTest, TextureFollowsTexturize3Layer) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_CreateLayer(3, kW, kH);
    VEL_SetLayer(2);
    // A visible "Texturize3" layer that is not current builds the plane at once.
    VEL_SetLayerOptions(3, 1, 0, 100, "Texturize3");
    ASSERT_NE(vel::texture_plane(), nullptr);
    EXPECT_EQ(vel::texture_plane()[0], 4);  // transparent black grain
    // Editing it drops the plane; leaving it rebuilds it from its new content.
    VEL_SetLayer(3);
    EXPECT_EQ(vel::texture_plane(), nullptr);
    std::vector<uint8_t> white = PageTest::rgba32(kW, kH, 255, 255, 255, 255);
    VEL_LoadRGBA32(white.data(), kW * 4, 0);
    VEL_SetLayer(2);
    ASSERT_NE(vel::texture_plane(), nullptr);
    EXPECT_EQ(vel::texture_plane()[5], 250);
    // Changing its options drops the plane; making it hidden keeps it dropped.
    VEL_SetLayerOptions(3, 0, 0, 100, "Texturize3");
    EXPECT_EQ(vel::texture_plane(), nullptr);
    // Builds the plane from slot 1, the white background, and returns the plane's pointer. Empty
    // slot 9 gives null.
    void* built = VEL_CreateTexture(1);
    EXPECT_EQ(built, vel::texture_plane());
    EXPECT_EQ(vel::texture_plane()[0], 250);  // white background, 0xffff channels
    VEL_DeleteTexture();
    EXPECT_EQ(VEL_CreateTexture(9), nullptr);
}

TEST_F(PageTest, NewSizeKeepsLayersAndRemakesPlanes) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(2);
    // The page becomes 20 x 30 with a brush argument of 8. The layers keep their old size and slot
    // 2 stays current, while the mask, history and brush shape (8 x 8 = 64) are remade at the new
    // sizes.
    VEL_NewSize(nullptr, 20, 30, 8, 0);
    EXPECT_EQ(page().width, 20);
    EXPECT_EQ(page().height, 30);
    EXPECT_EQ(VEL_GetLayerCount(), 2);
    EXPECT_EQ(VEL_GetLayerNum(), 2);
    EXPECT_EQ(page().layers[2].width, kW);
    EXPECT_EQ(vel::mask_plane().values, size_t(20) * 30);
    EXPECT_EQ(vel::history::state().under_layer.size(), size_t(20) * 30 * 4);
    EXPECT_EQ(vel::brush::planes().shape.size(), size_t(64));
    // Page-sized transfers refuse a layer that no longer has the page's size; transfers
    // that clip against the layer stay inside it.
    std::vector<uint8_t> picture(20 * 30 * 4, 200);
    // Layer 2 no longer has the page's size, so the page-sized read returns 0.
    EXPECT_EQ(VEL_GetRGBA32Layer(picture.data(), 20 * 4, 2), 0);
    VEL_LoadRGBA32Layer(picture.data(), 20 * 4, 2, 0, 0, 20, 30, 1);
    // The load clips against the layer, so the layer's last pixel gets alpha 200 * 256.
    EXPECT_EQ(VEL_GetAlpha64(kW - 1, kH - 1), 200 * 256);
    VEL_LoadRGB24(picture.data(), 20 * 3, 1);
    VEL_Clear(1, 2, 3, 4);
    // Red 1 is stored as 256.
    EXPECT_EQ(VEL_GetRed64(kW - 1, kH - 1), 256);
    EXPECT_EQ(VEL_GetRed64(kW, 0), 0);  // inside the new page, outside the old layer
    EXPECT_EQ(VEL_GetColorAtSurface(19, 29), VEL_GetColorAtSurface(kW - 1, kH - 1));
}

TEST(PageDelete, ReleasesEverythingButKeepsSize) {
    VEL_CreateImage(nullptr, 8, 8, 8, 0);
    VEL_CreateLayer(1, 8, 8);
    VEL_CreateLayer(63, 8, 8);
    VEL_CreateTexture(1);
    // Deletion frees the layers, mask, history copies, texture, blend buffer and random tables.
    // The page width of 8 is kept.
    VEL_DeleteImage();
    EXPECT_EQ(VEL_GetLayerCount(), 0);
    EXPECT_EQ(page().width, 8);
    EXPECT_FALSE(vel::mask_plane().plane);
    EXPECT_FALSE(vel::mask_exists());
    EXPECT_FALSE(vel::history::state().under_layer);
    EXPECT_EQ(vel::history::state().usage_kb, 0);
    EXPECT_EQ(vel::texture_plane(), nullptr);
    EXPECT_FALSE(vel::brush::planes().blend_buffer.pixels);
    EXPECT_FALSE(vel::brush::random_state().grit_cells.data);
    // Calls without a page stay harmless.
    EXPECT_EQ(VEL_GetColorAtSurface(0, 0), 0);
    EXPECT_EQ(VEL_GetMask64(0, 0), 0);
    VEL_Clear(1, 1, 1, 1);
    EXPECT_EQ(VEL_ClearMaskedAlpha(1, 1, 1, 1), 0);
}

// After VEL_DeleteImage the page keeps its size, but calls that walk a page-sized host
// buffer write nothing: the host has no page-sized buffer to give any more.
TEST(PageDelete, PageSizedHostBuffersAreLeftAlone) {
    VEL_CreateImage(nullptr, 8, 8, 8, 0);
    VEL_DeleteImage();
    std::vector<uint8_t> small(16, 7);
    std::vector<uint16_t> small16(16, 7);
    // Each buffer has only 16 values, fewer than an 8 x 8 page needs, so walking it would go past
    // its end. Every count of 7 must stay at 16.
    VEL_ClearRGBA32(small.data(), 8 * 4, 1, 2, 3, 4);
    VEL_ClearRGBA64(small16.data(), 8 * 8, 1, 2, 3, 4);
    VEL_InvertAlpha_RGBA32(small.data());
    VEL_SetAlphaFromRGBAImageColor(small.data(), 7, 7, 7);
    VEL_SetPixelRGB24(small.data(), 8 * 3, 1, 0, 0xffff, 0xffff, 0xffff);
    VEL_GetRGB24FromRGBA64(small.data(), 8 * 3, small16.data(), 8 * 8);
    EXPECT_EQ(std::count(small.begin(), small.end(), 7), 16);
    EXPECT_EQ(std::count(small16.begin(), small16.end(), 7), 16);
    // The detail message names the missing page.
    EXPECT_STREQ(VEL_GetLastErrorDetail(), "there is no page (VEL_CreateImage first)");
}

// A page made over an earlier one of another size gets a paint layer of its own size.
TEST(PageCreate, PaintLayerFollowsANewPageSize) {
    VEL_CreateImage(nullptr, 8, 8, 8, 0);
    VEL_CreatePaintLayer(100, "Normal");
    // The second page is 20 x 12, so the paint layer created next must have that size, not the 8 x
    // 8 of the first.
    VEL_CreateImage(nullptr, 20, 12, 8, 0);
    VEL_CreatePaintLayer(100, "Normal");
    const vel::LayerRecord* p = vel::paint_layer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 20);
    EXPECT_EQ(p->height, 12);
    VEL_DeletePaintLayer();
    VEL_DeleteImage();
}
