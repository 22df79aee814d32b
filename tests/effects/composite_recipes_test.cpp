// The composite recipes on pictures where the effect of their first steps is known: chains
// that start by loading the grey of the layer end grey, a subtracted black changes nothing,
// a merge at opacity 0 changes nothing, and the contrast mask's second branch is exactly its
// imaging operation.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/catalogue.h"
#include "imaging/contrast_mask.h"
#include "process/filter_test_page.h"

namespace {
using namespace vel;

constexpr int kW = 20, kH = 14;

class CompositeRecipes : public FilterPageTest {
protected:
    void SetUp() override { make_page(kW, kH); }
    void put_layer(const std::vector<uint8_t>& px) { VEL_LoadRGBA32(px.data(), kW * 4, 0); }
    std::vector<uint8_t> layer() {
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        VEL_GetRGBA32(px.data(), kW * 4);
        return px;
    }
    static void process(const char* name, std::array<int32_t, 6> s, std::array<int32_t, 8> o = {}) {
        ASSERT_EQ(VEL_IPLImageProcess(0, name, 0, s[0], s[1], s[2], s[3], s[4], s[5], o[0], o[1],
                                      o[2], o[3], o[4], o[5], o[6], o[7], 0, 0, 0, nullptr),
                  1);
    }
    static std::vector<uint8_t> colourful() {
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &px[(size_t(y) * kW + x) * 4];
                p[0] = uint8_t(x * 12), p[1] = uint8_t(200 - y * 9), p[2] = uint8_t((x * y) % 256), p[3] = 255;
            }
        return px;
    }
};

TEST_F(CompositeRecipes, EveryCompositeOfThisGroupIsBuilt) {
    for (const char* name : {"Charcoal", "Color Pencil", "Crayon", "Color Pencil 2", "Emboss3", "Edge3",
                             "Outliner 1", "Outliner 2", "Glow", "Radiant", "Contrast Mask",
                             "Photo Pop", "Photo Detailer"}) {
        const effects::CatalogueRow* row = effects::find_effect(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_NE(row->recipe, nullptr) << name;
    }
}

// "Charcoal" and "Edge3" first load the layer's grey; everything after is grey too (the
// inverted, softened grey dodged over it), so the colour is gone.
TEST_F(CompositeRecipes, GreyFirstChainsEndGrey) {
    for (const char* name : {"Charcoal", "Edge3"}) {
        put_layer(colourful());
        process(name, {300, 600});
        const std::vector<uint8_t> out = layer();
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_NEAR(out[i], out[i + 1], 1) << name << " at " << i / 4;
            ASSERT_NEAR(out[i], out[i + 2], 1) << name << " at " << i / 4;
        }
    }
}

// "Glow" inverts a uniform page and its value blur finds no steps: the subtraction is the
// same everywhere, so the page stays uniform (and changes).
TEST_F(CompositeRecipes, GlowKeepsAUniformPageUniform) {
    std::vector<uint8_t> page(size_t(kW) * kH * 4);
    for (size_t i = 0; i < page.size(); ++i) page[i] = i % 4 == 3 ? 255 : uint8_t(60 + 50 * (i % 4));
    put_layer(page);
    process("Glow", {500});
    const std::vector<uint8_t> out = layer();
    for (size_t i = 4; i < out.size(); ++i) ASSERT_EQ(out[i], out[i % 4]) << i;
    EXPECT_NE(out, page);
}

// "Radiant" merges its blur at opacity trunc(f2 x 2.5): 0 leaves the layer as it was, full
// opacity changes it.
TEST_F(CompositeRecipes, RadiantMergesAtItsOpacity) {
    const std::vector<uint8_t> in = colourful();
    put_layer(in);
    process("Radiant", {500, 0});
    EXPECT_EQ(layer(), in);
    process("Radiant", {500, 1000});
    EXPECT_NE(layer(), in);
}

// "Contrast Mask" with o1 = 0 takes the layer and runs the contrast mask on it (mode o3,
// radius f1 / 18 + 2): the layer becomes exactly that.
TEST_F(CompositeRecipes, ContrastMaskSecondBranchIsTheMaskOperation) {
    for (int32_t o3 : {0, 1}) {
        std::vector<uint8_t> in = colourful(), want = in;
        ASSERT_TRUE(imaging::contrast_mask({want.data(), kW, kH, 4, kW * 4}, o3, 360 * 0.1f / 18.0 + 2));
        put_layer(in);
        process("Contrast Mask", {360}, {0, 0, o3});
        EXPECT_EQ(layer(), want) << o3;
    }
}

// The relief script those two recipes call is not available: its step is skipped and the
// rest of the chain still runs (the inverted grey dodged over the layer changes it).
TEST_F(CompositeRecipes, FailingScriptStepIsSkipped) {
    for (const char* name : {"Color Pencil 2", "Emboss3"}) {
        const std::vector<uint8_t> in = colourful();
        put_layer(in);
        process(name, {500, 500});
        EXPECT_NE(layer(), in) << name;
    }
}

}  // namespace
