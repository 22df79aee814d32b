// The exports of the built-in filters and colour adjusters, through the public interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filter_test_page.h"
#include "page_fixture.h"
#include "imaging/effect_script.h"

namespace {

using FilterExportsTest = FilterPageTest;

// The current layer (layer 1) read back as RGBA32.
std::vector<uint8_t> layer_bytes(int w, int h) {
    std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
    VEL_GetRGBA32Layer(v.data(), w * 4, 1);
    return v;
}

void load_layer(const std::vector<uint8_t>& rgba, int w) {
    VEL_LoadRGBA32(rgba.data(), w * 4, 0);
}

TEST_F(FilterExportsTest, PremultiplyExportsCheckTheirBuffers) {
    uint8_t px[8] = {255, 255, 255, 128, 9, 9, 9, 255};
    VEL_AdjustRGBA32PreFilter(px, 2, 1);
    EXPECT_EQ(px[0], 128);
    EXPECT_EQ(px[4], 9);
    VEL_AdjustRGBA32PostFilter(px, 2, 1);
    EXPECT_EQ(px[0], 255);
    VEL_AdjustRGBA32PreFilter(nullptr, 5, 5);
    VEL_AdjustRGBA32PreFilter(px, -1, 5);  // empty sizes: nothing
    VEL_AdjustRGBA32PreFilter(px, 2, 0);
    EXPECT_EQ(px[0], 255);

    alignas(8) uint16_t wide[9] = {0, 65535, 65535, 65535, 32768, 0, 0, 0, 0};
    VEL_AdjustRGBA64PreFilter(wide + 1, 1, 1);
    EXPECT_EQ(wide[1], 32768);
    // A buffer on an odd address is refused with a reason.
    uint8_t* odd = reinterpret_cast<uint8_t*>(wide) + 1;
    std::vector<uint8_t> before(odd, odd + 8);
    VEL_AdjustRGBA64PostFilter(reinterpret_cast<uint16_t*>(odd), 1, 1);
    EXPECT_EQ(std::memcmp(before.data(), odd, 8), 0);
    EXPECT_NE(std::strstr(VEL_GetLastErrorDetail(), "aligned"), nullptr);
}

TEST_F(FilterExportsTest, AlphaCompUnpremultipliesAPageSizedBufferWhenAsked) {
    make_page(3, 2);
    std::vector<uint8_t> page(3 * 2 * 4, 0);
    page[0] = page[1] = page[2] = 128;
    page[3] = 128;
    VEL_AdjustRGBA32ForAlphaComp(0, page.data());
    EXPECT_EQ(page[0], 128);
    VEL_AdjustRGBA32ForAlphaComp(1, page.data());
    EXPECT_EQ(page[0], 255);
    VEL_AdjustRGBA32ForAlphaComp(1, nullptr);
}

TEST_F(FilterExportsTest, AdjustersWorkOnHostBuffers) {
    uint8_t px[8] = {255, 0, 0, 4, 128, 128, 128, 5};
    VEL_ProcessBuffer_HSVAdjust(px, 2, 1, 120, 0, 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[4], 128);
    VEL_ProcessBuffer_HSLAdjust(px, 2, 1, 120, 0, 0);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[7], 5);
    VEL_ProcessBuffer_HSLAdjust(nullptr, 2, 1, 1, 1, 1);
}

TEST_F(FilterExportsTest, PhotoPopSharpensContrastsAndSaturatesTheLayer) {
    make_page(4, 3);
    const std::vector<uint8_t> grey = solid_rgba32(4, 3, 128, 128, 128, 255);
    load_layer(grey, 4);
    VEL_IPLUpdateSrcBuffer32();
    // A flat grey is left flat by sharpening; "Hyper Contrast" at 0 (k = 255) maps 128 to
    // 127; saturation 50 is a factor of 1.
    EXPECT_EQ(VEL_IPLPhotoPop(0, 50.0, 0), 1);
    EXPECT_EQ(layer_bytes(4, 3)[5 * 4], 127);
    // Grey 200: k = 255 gives 174. With the flag the pass at value 1 (P1 = 0.001, k = 254)
    // comes first: 200 -> 175, then k = 255: 175 -> 154. Only the low byte of the flag counts.
    const std::vector<uint8_t> light = solid_rgba32(4, 3, 200, 200, 200, 255);
    for (int32_t flag : {0, 0x101, 0x102}) {
        load_layer(light, 4);
        VEL_IPLUpdateSrcBuffer32();
        EXPECT_EQ(VEL_IPLPhotoPop(0, 50.0, flag), 1);
        EXPECT_EQ(layer_bytes(4, 3)[5 * 4], flag == 0x101 ? 154 : 174) << flag;
    }
    // Saturation 0 is a factor of -2, which counts as 0: the colour turns grey.
    load_layer(solid_rgba32(4, 3, 200, 100, 60, 255), 4);
    VEL_IPLUpdateSrcBuffer32();
    EXPECT_EQ(VEL_IPLPhotoPop(0, 0.0, 0), 1);
    const std::vector<uint8_t> greyed = layer_bytes(4, 3);
    EXPECT_EQ(greyed[0], greyed[1]);
    EXPECT_EQ(greyed[1], greyed[2]);
    // Without the source buffer the last step cannot run.
    VEL_IPLFreeSrcBuffer32();
    EXPECT_EQ(VEL_IPLPhotoPop(0, 50.0, 0), 0);
}

TEST_F(FilterExportsTest, DisplacementBumpNeedsBuffersAndAScript) {
    make_page(8, 6);
    std::vector<uint8_t> picture(8 * 6 * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
    load_layer(picture, 8);
    VEL_IPLUpdateSrcBuffer32();
    // A flat tile (background only) has no slope: the layer comes back as the source.
    char dir[] = "/tmp/velcore_bumpXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/flat.vefs";
    vel::imaging::EffectScript script;
    vel::imaging::EffectScriptHeader header;
    header.width = 3;
    header.height = 2;
    header.background = 0xFF808080u;
    script.assign(header, vel::imaging::EffectRunner{});
    ASSERT_TRUE(script.save_file(path.c_str()));
    std::memset(dst(), 1, 8 * 6 * 4);
    VEL_IPLDisplacementBummp(path.c_str(), 12.0, 0);
    EXPECT_EQ(layer_bytes(8, 6), picture);
    EXPECT_EQ(std::memcmp(dst(), picture.data(), picture.size()), 0);
    // An unreadable script or a null path changes nothing.
    std::memset(dst(), 1, 8 * 6 * 4);
    VEL_IPLDisplacementBummp((std::string(dir) + "/missing.vefs").c_str(), 12.0, 0);
    VEL_IPLDisplacementBummp(nullptr, 12.0, 0);
    EXPECT_EQ(dst()[0], 1);
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(FilterExportsTest, BlurMoreBlursAHostBufferInPlace) {
    // One row 0 0 0 90 90 90 in all three channels; radius 5 / 5 = 1, strength 100%.
    std::vector<uint8_t> rgb;
    for (int v : {0, 0, 0, 90, 90, 90}) rgb.insert(rgb.end(), 3, uint8_t(v));
    VEL_BlurMoreBufferRGB24(rgb.data(), 6, 1, 5, 100);
    const int want[6] = {0, 0, 30, 60, 90, 90};
    for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[size_t(x) * 3 + c], want[x]) << x;
    VEL_BlurMoreBufferRGB24(nullptr, 6, 1, 5, 100);
    VEL_BlurMoreBufferRGB24(rgb.data(), 0, 1, 5, 100);
    EXPECT_STRNE(VEL_GetLastError(), "BlurMoreBuffer Excpt");
}

TEST_F(FilterExportsTest, PushLeavesTheSourcePremultipliedAndWritesTheLayer) {
    VEL_WarpPointToPoint(1, 1, 2, 2);  // no page, no buffers: nothing
    make_page(4, 3);
    const std::vector<uint8_t> half = solid_rgba32(4, 3, 255, 255, 255, 128);
    load_layer(half, 4);
    VEL_IPLUpdateSrcBuffer32();
    VEL_WarpPointToPoint(1, 1, 1, 1);
    EXPECT_EQ(src()[0], 128);  // premultiplied in place, and left so
    EXPECT_EQ(get(dst(), 2, 1), (Px{255, 255, 255, 128}));
    EXPECT_EQ(layer_bytes(4, 3)[0], 255);
}

}  // namespace
