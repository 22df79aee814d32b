// The neighbourhood recipes: their slider mappings, the imaging operation each runs (checked
// against the operation run directly on the same picture), premultiplication around the
// filters that mix pixels, and the recipes that use the source buffer as the caller left it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/effect_call.h"
#include "effects/neighbour_params.h"
#include "imaging/blur.h"
#include "imaging/mean_filters.h"
#include "imaging/mosaic.h"
#include "imaging/motion_blur.h"
#include "imaging/rank_filters.h"
#include "process/filter_test_page.h"

namespace {
using namespace vel;
using imaging::ImageView;

constexpr int kW = 24, kH = 17;

std::vector<uint8_t> opaque_noise(uint32_t seed) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    uint32_t s = seed;
    for (size_t i = 0; i < px.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        px[i] = i % 4 == 3 ? 255 : uint8_t(s >> 24);
    }
    return px;
}

ImageView view(std::vector<uint8_t>& px) { return {px.data(), kW, kH, 4, kW * 4}; }

class NeighbourRecipes : public FilterPageTest {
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
};

effects::EffectCall call_with(std::array<int32_t, 6> s) {
    const int32_t o[8] = {};
    return effects::make_call("x", 0, s.data(), o, 0, 0, 0, nullptr, 100, 50);
}

TEST(NeighbourParams, SlidersMapAsWritten) {
    EXPECT_DOUBLE_EQ(effects::gaussian_radius(call_with({0})), 0.6);
    EXPECT_NEAR(effects::gaussian_radius(call_with({1000})), 40.6, 1e-9);
    EXPECT_DOUBLE_EQ(effects::motion_angle(call_with({0})), -180.0);
    EXPECT_DOUBLE_EQ(effects::motion_angle(call_with({500})), 0.0);
    EXPECT_EQ(effects::window_radius(call_with({1000})), 20);
    EXPECT_EQ(effects::window_radius(call_with({49})), 0);
    EXPECT_EQ(effects::mosaic_cell(call_with({0})), 1);
    EXPECT_EQ(effects::mosaic_cell(call_with({1000})), 50);
    EXPECT_EQ(effects::window_radius(call_with({-100000})), -2000);  // the filters copy
}

// Opaque pictures (premultiplying changes nothing): each refreshing recipe gives what its
// operation gives on the layer.
TEST_F(NeighbourRecipes, EachRecipeRunsItsOperationOnTheLayer) {
    using Op = std::function<bool(ImageView, ImageView)>;
    struct Row {
        const char* name;
        std::array<int32_t, 6> sliders;
        Op op;
    };
    const Row rows[] = {
        {"Gaussian Blur", {0}, [](ImageView s, ImageView d) { return imaging::gaussian_blur(s, d, 0.6); }},
        {"Gaussian Blur", {1000}, [](ImageView s, ImageView d) { return imaging::gaussian_blur(s, d, 40.6); }},
        {"Blur", {500}, [](ImageView s, ImageView d) { return imaging::box_blur(s, d, 1, 0.5f); }},
        {"Blur More", {500, 300}, [](ImageView s, ImageView d) { return imaging::box_blur(s, d, 10, 0.3f); }},
        {"Motion Blur", {0, 500, 100},
         [](ImageView s, ImageView d) { return imaging::motion_blur(s, d, -180, 10, 10, imaging::MotionMode::Linear); }},
        {"Motion Blur", {500, 100, 70},
         [](ImageView s, ImageView d) { return imaging::motion_blur(s, d, 0, 2, 7, imaging::MotionMode::Linear); }},
        {"Radial Blur", {500, 200},
         [](ImageView s, ImageView d) { return imaging::motion_blur(s, d, 0, 10, 20, imaging::MotionMode::Radial); }},
        {"Zoom Blur", {250, 300},
         [](ImageView s, ImageView d) { return imaging::motion_blur(s, d, 0, 5, 30, imaging::MotionMode::Zoom); }},
        {"Mosaic", {100}, [](ImageView s, ImageView d) {
             std::memcpy(d.data, s.data, size_t(kW) * kH * 4);
             return imaging::mosaic(d, 5);
         }},
        {"Arithmetic Mean", {150},
         [](ImageView s, ImageView d) { return imaging::mean_filter(s, d, 3, imaging::MeanKind::Arithmetic); }},
        {"Midpoint", {100},
         [](ImageView s, ImageView d) { return imaging::rank_filter(s, d, 2, imaging::RankKind::Midpoint); }},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> in = opaque_noise(3), want(in.size());
        ASSERT_TRUE(row.op(view(in), view(want)));
        put_layer(in);
        process(row.name, row.sliders);
        EXPECT_EQ(layer(), want) << row.name << " s1 " << row.sliders[0];
    }
}

// The "as is" recipes read S without refreshing it: the layer is replaced by the filtered
// picture the caller left in S.
TEST_F(NeighbourRecipes, AsIsRecipesUseTheSourceBufferAsLeft) {
    using Op = std::function<bool(ImageView, ImageView)>;
    const std::pair<const char*, Op> rows[] = {
        {"Median", [](ImageView s, ImageView d) { return imaging::rank_filter(s, d, 2, imaging::RankKind::Median); }},
        {"Maximum2", [](ImageView s, ImageView d) { return imaging::rank_filter(s, d, 2, imaging::RankKind::Maximum); }},
        {"Minimum2", [](ImageView s, ImageView d) { return imaging::rank_filter(s, d, 2, imaging::RankKind::Minimum); }},
        {"Geometric Mean", [](ImageView s, ImageView d) { return imaging::mean_filter(s, d, 2, imaging::MeanKind::Geometric); }},
        {"Harmonic Mean", [](ImageView s, ImageView d) { return imaging::mean_filter(s, d, 2, imaging::MeanKind::Harmonic); }},
    };
    for (const auto& [name, op] : rows) {
        std::vector<uint8_t> on_layer = opaque_noise(1), left = opaque_noise(2), want(left.size());
        ASSERT_TRUE(op(view(left), view(want)));
        put_layer(on_layer);
        std::memcpy(src(), left.data(), left.size());
        process(name, {100});
        EXPECT_EQ(layer(), want) << name;
    }
}

// Colour under clear pixels does not bleed into the blur: a red opaque half next to a clear
// half whose colour is green stays pure red where it is opaque.
TEST_F(NeighbourRecipes, BlursWorkOnPremultipliedColour) {
    for (const char* name : {"Gaussian Blur", "Motion Blur", "Arithmetic Mean", "Blur More"}) {
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &px[(size_t(y) * kW + x) * 4];
                if (x < kW / 2) p[0] = 255, p[3] = 255;
                else p[1] = 255, p[3] = 0;
            }
        put_layer(px);
        process(name, {500, 500, 500});
        const std::vector<uint8_t> out = layer();
        const uint8_t* edge = &out[(size_t(8) * kW + kW / 2 - 1) * 4];
        EXPECT_LT(edge[3], 255) << name;  // the clear half did blur in
        EXPECT_GE(edge[0], 250) << name;
        EXPECT_LE(edge[1], 2) << name;
    }
}

TEST_F(NeighbourRecipes, DropShadowDrawsOverTheDestination) {
    // S: an opaque white 6 x 6 square at (2, 2) on a clear picture; D: clear. Distance 5
    // (s1 = 50), hard edge (s2 = 0), angle 0 (s3 = 0): a black shadow to the right.
    std::vector<uint8_t> s(size_t(kW) * kH * 4, 0);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) std::memset(&s[(size_t(y) * kW + x) * 4], 255, 4);
    std::memcpy(src(), s.data(), s.size());
    std::memset(dst(), 0, s.size());
    process("Drop Shadow", {50, 0, 0});
    const std::vector<uint8_t> out = layer();
    auto px = [&](int x, int y) { return &out[(size_t(y) * kW + x) * 4]; };
    EXPECT_EQ(px(4, 4)[0], 255);  // the square
    EXPECT_EQ(px(4, 4)[3], 255);
    EXPECT_EQ(px(11, 4)[0], 0);  // its shadow
    EXPECT_EQ(px(11, 4)[3], 255);
    EXPECT_EQ(px(11, 10)[3], 0);  // nothing under it
    // Whatever an earlier effect left in D does not reach the layer.
    std::memcpy(src(), s.data(), s.size());
    std::memset(dst(), 0x7F, s.size());
    process("Drop Shadow", {50, 0, 0});
    EXPECT_EQ(layer(), out);
}

}  // namespace
