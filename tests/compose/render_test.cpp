#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "compose_fixture.h"
#include "engine/mask_plane.h"

namespace {

using Bgr = std::array<uint8_t, 3>;

class RenderTest : public ComposeTest {
protected:
    static constexpr int kRowBytes = 3 * 256 + 5;  // wider than any rendered row
    static constexpr int kRows = 100;
    std::vector<uint8_t> out = std::vector<uint8_t>(size_t(kRowBytes) * kRows, 0xAB);

    void SetUp() override {
        ComposeTest::SetUp();
        VEL_SetViewSize(1000, 1000);
    }
    int render(int x, int y, int w, int h) {
        std::fill(out.begin(), out.end(), uint8_t{0xAB});
        return VEL_Render(out.data(), kRowBytes, x, y, w, h);
    }
    Bgr at(int col, int row) const {
        const size_t i = size_t(row) * kRowBytes + size_t(col) * 3;
        return {out[i], out[i + 1], out[i + 2]};
    }
    bool untouched(int col, int row) const { return at(col, row) == Bgr{0xAB, 0xAB, 0xAB}; }
    // Number of written pixels in output row `row`, counted from the left.
    int written_in_row(int row) const {
        int n = 0;
        while (n < 256 && !untouched(n, row)) ++n;
        return n;
    }
    static Bgr bgr(uint8_t r, uint8_t g, uint8_t b) { return {b, g, r}; }
};

}  // namespace

TEST_F(RenderTest, NothingWithoutACurrentLayer) {
    make_layer(1);
    EXPECT_EQ(render(0, 0, 10, 10), 0);
    EXPECT_TRUE(untouched(0, 0));
}

TEST_F(RenderTest, ResultSaysWhetherTheCallDrew) {
    make_layer(1);
    VEL_SetLayer(1);
    EXPECT_EQ(VEL_Render(nullptr, kRowBytes, 0, 0, 10, 10), 0);
    EXPECT_EQ(render(kW, 0, 5, 5), 1);  // outside the page: nothing to draw, not refused
    EXPECT_TRUE(untouched(0, 0));
    EXPECT_EQ(render(0, 0, 5, 5), 1);
    EXPECT_FALSE(untouched(0, 0));
}

TEST_F(RenderTest, CheckerboardWhenEverythingIsHidden) {
    make_layer(1, "Normal", 100, 0);
    make_layer(2, "Normal", 100, 0);
    VEL_SetLayer(2);
    EXPECT_NE(render(0, 0, kW, kH), 0);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(at(32, 0), bgr(0x9F, 0x9F, 0x9F));
    EXPECT_EQ(at(32, 32), bgr(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(at(31, 33), bgr(0x9F, 0x9F, 0x9F));
}

TEST_F(RenderTest, ByteOrderIsBlueGreenRed) {
    make_layer(1);
    fill(1, {65280, 0, 0, 65535});
    VEL_SetLayer(1);
    render(0, 0, 4, 4);
    EXPECT_EQ(at(0, 0), (Bgr{0x00, 0x00, 0xFF}));
}

TEST_F(RenderTest, BackgroundIsOpaqueWhateverItsAlpha) {
    make_layer(1);
    fill(1, {0x1200, 0x3400, 0x5600, 0});
    VEL_SetLayer(1);
    render(0, 0, 40, 1);
    EXPECT_EQ(at(0, 0), bgr(0x12, 0x34, 0x56));
    EXPECT_EQ(at(33, 0), bgr(0x12, 0x34, 0x56));
}

TEST_F(RenderTest, OpaqueNormalHidesTheRedThatAMergeLetsThrough) {
    make_layer(1);
    fill(1, {65280, 0, 0, 65535});
    make_layer(2);
    set(2, 0, 0, {0, 0, 65280, 65280});
    VEL_SetLayer(2);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0, 0, 0xFF));
    Px merged{};
    VEL_MergeRect(merged.data(), 0, 0, 1, 1);
    EXPECT_GT(merged[0], 0);  // 0.39 % of the red
    EXPECT_LT(merged[0], 512);
}

struct ScaleCase {
    int a, b;
    int cols;              // output columns for a 10-pixel-wide rectangle
    std::vector<int> src;  // page column shown in each output column
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "scale " << c.a << ":" << c.b;
}

class RenderScale : public RenderTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RenderScale, ColumnsAndSources) {
    const ScaleCase& c = GetParam();
    make_layer(1);
    // Page column x has red x, so every output column tells which page column it shows.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) set(1, x, y, {uint16_t(x << 8), 0, 0, 65535});
    VEL_SetLayer(1);
    VEL_SetScale(c.a, c.b);
    render(2, 3, 10, 6);
    ASSERT_EQ(written_in_row(0), c.cols);
    for (int i = 0; i < c.cols; ++i) EXPECT_EQ(at(i, 0)[2], c.src[size_t(i)]) << "column " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderScale,
    ::testing::Values(ScaleCase{1, 1, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      ScaleCase{2, 1, 20, {2, 2, 3, 3, 4, 4, 5,  5,  6,  6,
                                           7, 7, 8, 8, 9, 9, 10, 10, 11, 11}},
                      ScaleCase{3, 2, 30, {2, 2, 2, 3, 3, 3, 4, 4, 4, 5,  5,  5,  6,  6,  6,
                                           7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11}},
                      ScaleCase{1, 2, 5, {2, 4, 6, 8, 10}}, ScaleCase{2, 3, 3, {2, 5, 8}},
                      ScaleCase{0, 0, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      ScaleCase{-3, -1, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        auto part = [](int v) { return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v); };
        return "Scale" + part(info.param.a) + "Over" + part(info.param.b);
    });

TEST_F(RenderTest, RowsFollowTheScale) {
    make_layer(1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) set(1, x, y, {0, uint16_t(y << 8), 0, 65535});
    VEL_SetLayer(1);
    VEL_SetScale(2, 1);
    render(0, 1, 3, 4);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(at(0, r)[1], 1 + r / 2);
    EXPECT_TRUE(untouched(0, 8));
    VEL_SetScale(1, 3);
    render(0, 1, 3, 7);
    EXPECT_EQ(at(0, 0)[1], 1);
    EXPECT_EQ(at(0, 1)[1], 4);
    EXPECT_TRUE(untouched(0, 2));
}

TEST_F(RenderTest, ClippingViewSizeAndBadRectangles) {
    make_layer(1);
    VEL_SetLayer(1);
    render(kW - 3, 0, 10, 1);  // clipped to the page's last three columns
    EXPECT_EQ(written_in_row(0), 3);
    render(-5, -1, 10, 3);  // the part inside the page, from the buffer's first pixel
    EXPECT_EQ(written_in_row(0), 5);
    EXPECT_EQ(written_in_row(1), 5);
    EXPECT_TRUE(untouched(0, 2));
    for (auto [x, y, w, h] : std::vector<std::array<int, 4>>{
             {kW, 0, 5, 5}, {0, kH, 5, 5}, {0, 0, 0, 5}, {0, 0, 5, -1}, {-100, 0, 50, 5}}) {
        render(x, y, w, h);
        EXPECT_TRUE(untouched(0, 0)) << x << "," << y << "," << w << "," << h;
    }
    VEL_SetViewSize(4, 2);
    render(0, 0, 10, 10);
    EXPECT_EQ(written_in_row(0), 4);
    EXPECT_EQ(written_in_row(1), 4);
    EXPECT_TRUE(untouched(0, 2));
    VEL_SetViewSize(0, 0);
    EXPECT_EQ(render(0, 0, 10, 10), 0);  // refused until a view size is set
    EXPECT_TRUE(untouched(0, 0));
}

TEST_F(RenderTest, PaintLayerSitsAboveTheCurrentLayer) {
    make_layer(1);
    make_layer(2);
    make_layer(3);
    VEL_SetLayer(2);
    fill(3, {0, 65280, 0, 65280});  // opaque green above the current layer
    make_paint_layer();
    set_paint(0, 0, {65280, 0, 0, 65280});
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0, 0xFF, 0));  // layer 3 covers the paint layer
    VEL_SetLayerOptions(3, 0, 0, 100, "Normal");
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0, 0));
    // A hidden or "Texturize3" current layer still carries the paint layer.
    VEL_SetLayerOptions(2, 0, 0, 100, "Normal");
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0, 0));
    VEL_SetLayerOptions(2, 1, 0, 100, "Texturize3");
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0, 0));
}

TEST_F(RenderTest, LayerMaskMasksTheEntryBelowIt) {
    make_layer(1, "Normal", 100, 0);
    make_layer(2);
    make_layer(3, "Layer Mask");
    fill(2, {65280, 0, 0, 65280});
    fill(3, {0, 0, 0, 65280});  // black mask: layer 2 hidden
    VEL_SetLayer(3);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0xFF, 0xFF));  // checkerboard only
    // With layer 2 current, the paint layer sits between: layer 2 shows, the paint
    // layer is masked instead.
    VEL_SetLayer(2);
    make_paint_layer();
    set_paint(0, 0, {0, 65280, 0, 65280});
    render(0, 0, 1, 1);
    // Layer 2's red at alpha 65280 over the light checker square:
    // ((65280 x 65280) >> 8 + (255 x 65535) >> 8) >> 8 = 65279, byte 0xFE.
    EXPECT_EQ(at(0, 0), bgr(0xFE, 0, 0));
}

TEST_F(RenderTest, TracingBlendsHalfWayToTheTraceLayer) {
    make_layer(0);
    fill(0, {65535, 65535, 65535, 0});  // its alpha is ignored
    make_layer(1);
    fill(1, {0, 0x2000, 65280, 65535});
    VEL_SetLayer(1);
    VEL_SetTracingMode(1);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0x7F, 0x8F, 0xFF));
    VEL_SetTracingMode(0);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0, 0x20, 0xFF));
}

TEST_F(RenderTest, MaskTint) {
    make_layer(1);
    fill(1, {0, 0, 0, 65535});
    VEL_SetLayer(1);
    uint16_t* m = vel::writable_mask();
    m[0] = 0;      // protected, even square
    m[32] = 0;     // protected, odd square
    m[1] = 65535;  // open: no tint
    VEL_SetMaskOptions(255, 0, 0, 0, 0, 255, 1);
    VEL_DisplayMask(1);
    render(0, 0, 33, 1);
    // Full strength, v = 0: the tint colour itself (65280 x 65535 >> 8 >> 16 = 254).
    EXPECT_EQ(at(0, 0), bgr(0, 0, 254));
    EXPECT_EQ(at(32, 0), bgr(254, 0, 0));
    EXPECT_EQ(at(1, 0), bgr(0, 0, 0));
    // Half strength: v = 0x7FFF mixes half of the tint.
    VEL_SetMaskOptions(255, 0, 0, 0, 0, 255, 0);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0, 0, ((65535u - 0x7FFF) * 65280u >> 8) >> 16));
    // No tint while the mask is disabled.
    VEL_EnableMask(0);
    render(0, 0, 1, 1);
    EXPECT_EQ(at(0, 0), bgr(0, 0, 0));
}

TEST_F(RenderTest, LayersOfAnotherSizeAreLeftOut) {
    make_layer(1);
    make_layer(2);
    fill(2, {65280, 0, 0, 65280});
    VEL_SetLayer(2);
    VEL_NewSize(nullptr, kW * 2, kH * 2, 32, 0);
    VEL_SetViewSize(1000, 1000);
    render(0, 0, 100, 50);
    EXPECT_EQ(at(0, 0), bgr(0xFF, 0xFF, 0xFF));   // checkerboard: no layer fits
    EXPECT_EQ(at(99, 0), bgr(0x9F, 0x9F, 0x9F));  // and the whole new page is drawn
}
