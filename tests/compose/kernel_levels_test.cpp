// Rendering and merging a page give the same bytes at every kernel level: the per-pixel
// reference, the baseline lane kernels and the AVX2 ones.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "compose_fixture.h"
#include "platform/cpu.h"

namespace {

using vel::platform::KernelLevel;

// Two layers over a normal one, in these modes; the upper may be a layer mask.
struct Stack {
    // These are the mode names given to make_layer for layers 2 and 3. percent is the opacity of
    // both layers, since run() passes it to each.
    const char* lower;
    const char* upper;
    int percent;
};

constexpr Stack kStacks[] = {
    {"Normal", "Multiply", 100},         {"Overlay", "Soft Light", 73},
    {"Texturize", "Dodge", 100},         {"Darken", "Layer Mask", 100},
    {"Texturize2", "Layer Mask", 40},    {"Alpha Shader Texture2", "Burn", 90},
    {"Luminance Alpha", "Subtract", 55}, {"Alpha Smooth Lum3", "Texturize3", 100},
};

class KernelLevelsTest : public ComposeTest {
protected:
    // Four results are compared byte for byte: the 1:1 view and the 1:3 view at three bytes a
    // pixel, the flattened page, and layer 4 read back after layer 2 is merged into it.
    struct Output {
        std::vector<uint8_t> view_full, view_reduced;
        std::vector<uint16_t> merged, merged_layer;
    };

    // Puts the best level back so that a level forced by run() does not reach later tests, then
    // lets the fixture clean up.
    void TearDown() override {
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
        ComposeTest::TearDown();
    }

    // Random pixels (with transparent, opaque and boundary alphas) in every layer.
    static void fill_random(int n, std::mt19937& rng) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Px p{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
                // pick 0, 1 and 2 replace the alpha with 0, 65535 or 0xFF00, while 3 and 4 keep
                // the random alpha, so about three pixels in five get a boundary alpha.
                const unsigned pick = rng() % 5;
                if (pick == 0) p[3] = 0;
                if (pick == 1) p[3] = 65535;
                if (pick == 2) p[3] = 0xFF00;
                set(n, x, y, p);
            }
    }

    // TearDown followed by SetUp rebuilds the fixture, so every level starts from the same empty
    // state. With the fixed seed 2024 and the same order of draws, every level also gets identical
    // pixels.
    Output run(KernelLevel level, const Stack& stack) {
        TearDown();
        SetUp();
        vel::platform::force_kernel_level(level);
        std::mt19937 rng(2024);
        make_layer(1);
        make_layer(2, stack.lower, stack.percent);
        make_layer(3, stack.upper, stack.percent);
        // This layer is hidden (last argument 0), so it stays out of the views and the page merge
        // and serves only as the target of VEL_MergeLayer.
        make_layer(4, "Normal", 100, 0);
        for (int n = 1; n <= 4; ++n) fill_random(n, rng);
        VEL_SetLayer(2);
        Output out;
        // The view is large enough not to clip the rendered rectangle; without a view size,
        // rendering is refused.
        VEL_SetViewSize(1000, 1000);
        const int row_bytes = kW * 3;
        out.view_full.assign(size_t(row_bytes) * kH, 0);
        EXPECT_EQ(VEL_Render(out.view_full.data(), row_bytes, 0, 0, kW, kH), 1);
        // At 1:3 only every third page row and column is drawn, so most of view_reduced keeps its
        // zeros.
        VEL_SetScale(1, 3);
        out.view_reduced.assign(size_t(row_bytes) * kH, 0);
        EXPECT_EQ(VEL_Render(out.view_reduced.data(), row_bytes, 0, 0, kW, kH), 1);
        VEL_SetScale(1, 1);
        out.merged.assign(size_t(kW) * kH * 4, 0);
        VEL_Merge(out.merged.data());
        // This changes only layer 4, whose pixels are then read out row by row into merged_layer.
        VEL_MergeLayer(2, 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (uint16_t v : get(4, x, y)) out.merged_layer.push_back(v);
        return out;
    }
};

TEST_F(KernelLevelsTest, EveryLevelGivesTheReferenceBytes) {
    for (const Stack& stack : kStacks) {
        const Output reference = run(KernelLevel::Reference, stack);
        for (KernelLevel level : {KernelLevel::Baseline, KernelLevel::Avx2}) {
            const Output fast = run(level, stack);
            // The name comes from the level actually in force, not from level, so the failure
            // messages report the level that really ran.
            const char* name = vel::platform::kernel_level_name(vel::platform::kernel_level());
            EXPECT_EQ(fast.view_full, reference.view_full)
                << stack.lower << " / " << stack.upper << " at " << name;
            EXPECT_EQ(fast.view_reduced, reference.view_reduced)
                << stack.lower << " / " << stack.upper << " at " << name;
            EXPECT_EQ(fast.merged, reference.merged)
                << stack.lower << " / " << stack.upper << " at " << name;
            EXPECT_EQ(fast.merged_layer, reference.merged_layer)
                << stack.lower << " / " << stack.upper << " at " << name;
        }
    }
}

}  // namespace
