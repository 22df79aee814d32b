// Rendering and merging split into bands over worker threads give the same bytes as the
// calling thread alone, on random pages that use every blend mode, layer masks, the mask
// tint, tracing, the paint layer and all three scale paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compose/blend_modes.h"
#include "compose/merge.h"
#include "engine/mask_plane.h"
#include "engine/page.h"
#include "engine/paint_layer_plane.h"
#include "engine/workers.h"
#include "subsystem_reset.h"
#include "velcore.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 230;

struct BandCase {
    const char* name;
    uint32_t seed;
    int scale_a, scale_b;
    bool tracing;
    bool mask_tint;
    bool paint_layer;
    bool background;
    int workers;  // the split compared with one worker
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

// A random pixel: a quarter transparent, a quarter opaque as loaded from 8 bits, the rest
// of any alpha.
void random_pixel(std::mt19937& rng, uint16_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint16_t>(rng());
    const uint32_t kind = rng() % 4;
    p[3] = kind == 0 ? 0 : kind == 1 ? 65280 : static_cast<uint16_t>(rng());
}

void fill_random(vel::LayerRecord& layer, std::mt19937& rng) {
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) random_pixel(rng, layer.at(x, y));
}

class BandSplit : public ::testing::TestWithParam<BandCase> {
protected:
    // Every blend mode once, from layer 2 up over a random background, with random
    // opacities; the layer-mask mode sits among them and masks the layer below it.
    void SetUp() override {
        const BandCase& c = GetParam();
        std::mt19937 rng(c.seed);
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_SetViewSize(4 * kW, 4 * kH);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayerOptions(1, c.background ? 1 : 0, 0, 100, "Normal");
        fill_random(vel::page().layers[1], rng);
        for (int mode = 0; mode <= vel::compose::kHighestBlendCode; ++mode) {
            const int n = 2 + mode;
            VEL_CreateLayer(n, kW, kH);
            VEL_SetLayerOptions(n, 1, 0, static_cast<int>(rng() % 101),
                                vel::compose::blend_name_for_code(mode));
            fill_random(vel::page().layers[static_cast<size_t>(n)], rng);
        }
        VEL_SetLayer(2 + static_cast<int>(rng() % 20));
        if (c.paint_layer) {
            VEL_CreatePaintLayer(70, "Multiply");
            fill_random(vel::paint_layer_record(), rng);
        }
        if (c.tracing) {
            VEL_CreateLayer(0, kW, kH);
            fill_random(vel::page().layers[0], rng);
            VEL_SetTracingMode(1);
        }
        if (c.mask_tint) {
            uint16_t* m = vel::writable_mask();
            for (size_t i = 0; i < size_t{kW} * kH; ++i)
                m[i] = rng() % 3 == 0 ? 65535 : static_cast<uint16_t>(rng());
            VEL_SetMaskOptions(255, 0, 0, 0, 0, 255, static_cast<int32_t>(rng() % 2));
            VEL_DisplayMask(1);
        }
        VEL_SetScale(c.scale_a, c.scale_b);
    }
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
    }

    // The whole page rendered with `workers` workers; the bytes of every output row.
    static std::vector<uint8_t> render_with(int workers) {
        VEL_SetWorkerCount(workers);
        const int pitch = 4 * kW * 3 + 5;
        std::vector<uint8_t> out(static_cast<size_t>(pitch) * 4 * kH, 0xA5);
        EXPECT_EQ(VEL_Render(out.data(), pitch, 0, 0, kW, kH), 1);
        return out;
    }
};

TEST_P(BandSplit, RenderEqualsOneThread) {
    const std::vector<uint8_t> one = render_with(1);
    const std::vector<uint8_t> split = render_with(GetParam().workers);
    EXPECT_GT(vel::workers::running_threads(), 0) << "the split ran on the calling thread";
    ASSERT_EQ(one.size(), split.size());
    for (size_t i = 0; i < one.size(); ++i)
        ASSERT_EQ(one[i], split[i]) << "byte " << i;
}

TEST_P(BandSplit, MergesEqualOneThread) {
    const size_t values = size_t{kW} * kH * 4;
    struct Result {
        std::vector<uint16_t> flattened, layer_merge, picture_merge;
    };
    auto merges_with = [&](int workers) {
        VEL_SetWorkerCount(workers);
        Result r;
        r.flattened.assign(values, 0);
        VEL_Merge(r.flattened.data());
        // Each layer merged into a copy of the background, then a picture merged on top.
        std::vector<uint16_t> keep(vel::page().layers[1].px(), vel::page().layers[1].px() + values);
        for (int n = 2; n <= 2 + vel::compose::kHighestBlendCode; n += 7) VEL_MergeLayer(n, 1);
        std::mt19937 rng(GetParam().seed + 1);
        std::vector<uint8_t> picture(values);
        for (uint8_t& b : picture) b = static_cast<uint8_t>(rng());
        r.layer_merge.assign(vel::page().layers[1].px(), vel::page().layers[1].px() + values);
        vel::compose::merge_rgba32(picture.data(), vel::page().layers[1],
                                   static_cast<int32_t>(GetParam().seed % 41), 0, 200, true);
        r.picture_merge.assign(vel::page().layers[1].px(), vel::page().layers[1].px() + values);
        std::memcpy(vel::page().layers[1].px(), keep.data(), values * 2);
        return r;
    };
    const Result one = merges_with(1);
    const Result split = merges_with(GetParam().workers);
    EXPECT_GT(vel::workers::running_threads(), 0);
    EXPECT_TRUE(one.flattened == split.flattened);
    EXPECT_TRUE(one.layer_merge == split.layer_merge);
    EXPECT_TRUE(one.picture_merge == split.picture_merge);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BandSplit,
    ::testing::Values(
        BandCase{"OneToOnePlain", 1, 1, 1, false, false, false, true, 2},
        BandCase{"OneToOneEverything", 2, 1, 1, true, true, true, true, 3},
        BandCase{"OneToOneNoBackground", 3, 1, 1, false, true, true, false, 7},
        BandCase{"MagnifiedByThree", 4, 3, 1, true, true, true, true, 2},
        BandCase{"MagnifiedByFourNoBackground", 5, 4, 2, false, false, true, false, 5},
        BandCase{"ReducedByTwo", 6, 1, 2, true, true, true, true, 3},
        BandCase{"ReducedByThreeNoBackground", 7, 2, 3, true, false, false, false, 2}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// The magnified path shows page pixel (x0 + (c - x0) / a, y0 + (r - y0) / a) at output
// (c, r) with the checker and tint of that page pixel: the a x a enlargement of the 1:1
// rendering, byte for byte.
TEST(BandSplitMagnified, IsTheOneToOneRenderingEnlarged) {
    std::mt19937 rng(99);
    VEL_CreateImage(nullptr, kW, kH, 32, 0);
    VEL_SetViewSize(8 * kW, 8 * kH);
    for (int n = 2; n <= 5; ++n) {
        VEL_CreateLayer(n, kW, kH);
        VEL_SetLayerOptions(n, 1, 0, 80, vel::compose::blend_name_for_code(n * 5));
        fill_random(vel::page().layers[static_cast<size_t>(n)], rng);
    }
    VEL_SetLayer(3);
    uint16_t* m = vel::writable_mask();
    for (size_t i = 0; i < size_t{kW} * kH; ++i) m[i] = static_cast<uint16_t>(rng());
    // A rectangle inside the page, so that the checker squares do not start at 0; with and
    // without the tint (the 1:1 path writes untinted opaque pixels by a shorter way).
    const int x = 13, y = 7, w = 200, h = 150;
    for (int tint : {0, 1}) {
        VEL_DisplayMask(tint);
        std::vector<uint8_t> plain(size_t{w} * h * 3);
        VEL_SetScale(1, 1);
        ASSERT_EQ(VEL_Render(plain.data(), w * 3, x, y, w, h), 1);
        for (int a : {2, 5, 8}) {
            SCOPED_TRACE(testing::Message() << "scale " << a << " tint " << tint);
            VEL_SetScale(a, 1);
            const int cols = w * a, rows = h * a;
            std::vector<uint8_t> big(size_t(cols) * rows * 3);
            ASSERT_EQ(VEL_Render(big.data(), cols * 3, x, y, w, h), 1);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(big[(size_t(r) * cols + c) * 3 + k],
                                  plain[(size_t(r / a) * w + c / a) * 3 + k])
                            << "output " << c << ", " << r;
        }
    }
    VEL_DeleteImage();
    reset_subsystems();
}

}  // namespace
