// The warp recipes: which corners and centres each passes, the "as is" source, and the
// transparent surroundings of the corner warps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/effect_page.h"

namespace {

int32_t effect(const char* name, std::vector<int32_t> s, int32_t o1 = 0) {
    s.resize(6, 500);
    return VEL_IPLImageProcess(0, name, 1, s[0], s[1], s[2], s[3], s[4], s[5], o1, 0, 0, 0, 0,
                               0, 0, 0, 10, 20, 30, nullptr);
}

// An opaque picture with a different colour at every pixel.
std::vector<int> ramp(int x, int y) { return {x * 2 % 256, y * 2 % 256, (x + y) % 256, 255}; }

TEST(CornerWarps, CentredSlidersMapTheCornersOntoThemselves) {
    for (const char* name : {"Perspective", "Warp", "Stretch", "Skew"}) {
        EffectPage page(60, 40, ramp);
        const std::vector<uint16_t> before = page.layer();
        EXPECT_EQ(effect(name, {}), 1);
        EXPECT_EQ(page.layer(), before) << name;
    }
}

TEST(CornerWarps, PerspectiveAndSkewMoveTheLeftCornersHalfAPage) {
    {
        // "Perspective" s1 = 0: the left corners meet in the middle of the left edge.
        EffectPage page(100, 100, ramp);
        effect("Perspective", {0});
        EXPECT_EQ(page.at(0, 10, 3), 0);   // above the moved top-left corner: transparent
        EXPECT_EQ(page.at(0, 90, 3), 0);   // below the moved bottom-left corner
        EXPECT_EQ(page.at(50, 50, 3), 255);
        EXPECT_EQ(page.at(99, 0, 0), ramp(99, 0)[0]);  // the right corners stay
        EXPECT_EQ(page.at(99, 99, 1), ramp(99, 99)[1]);
        EXPECT_EQ(page.at(0, 10, 0), 10);  // the cleared colour is the call's (10, 20, 30)
    }
    {
        // "Skew" s1 = 0: both left corners 50 pixels down.
        EffectPage page(100, 100, ramp);
        effect("Skew", {0});
        EXPECT_EQ(page.at(0, 20, 3), 0);
        EXPECT_EQ(page.at(1, 60, 3), 255);
        EXPECT_NEAR(page.at(0, 50, 1), 0, 2);  // the old top-left pixel arrives at y = 50
        EXPECT_EQ(page.at(99, 0, 0), ramp(99, 0)[0]);
    }
}

TEST(PipelineWarps, SpinWithCentredSlidersTurnsAboutThePageCentre) {
    // Rings around the page centre look the same however far they turn about it.
    const auto rings = [](int x, int y) {
        const double r = std::hypot(x - 40.0, y - 30.0);
        const int v = int(127.5 + 127.5 * std::cos(r / 3));
        return std::vector<int>{v, v, v, 255};
    };
    EffectPage page(80, 60, rings);
    effect("Spin", {500, 900, 500, 500});
    for (int y = 10; y < 50; y += 7)
        for (int x = 10; x < 70; x += 7) EXPECT_NEAR(page.at(x, y, 0), rings(x, y)[0], 24) << x << "," << y;
    EffectPage moved(80, 60, rings);
    effect("Spin", {500, 900, 700, 500});  // the centre 0.4 page widths to the right
    int differ = 0;
    for (int y = 10; y < 50; y += 7)
        for (int x = 10; x < 70; x += 7) differ += std::abs(moved.at(x, y, 0) - rings(x, y)[0]) > 40;
    EXPECT_GT(differ, 5);
}

TEST(PipelineWarps, AsIsWarpsStartFromTheSourceTheCallerLeft) {
    EffectPage page(16, 12, ramp);
    std::vector<uint8_t> other(16 * 12 * 4);
    for (size_t i = 0; i < other.size(); ++i) other[i] = i % 4 == 3 ? 255 : 77;
    VEL_IPLSetSrcBuffer32(other.data());
    effect("Offset", {});  // centred: no movement
    for (int c = 0; c < 3; ++c) EXPECT_EQ(page.at(5, 5, c), 77);
    // "Lens" refreshes the source from the layer first.
    page.restore();
    VEL_IPLSetSrcBuffer32(other.data());
    effect("Lens", {0});
    EXPECT_EQ(page.at(5, 5, 0), ramp(5, 5)[0]);
}

TEST(PipelineWarps, OffsetEdgeOptionWrapsTheMovedPicture) {
    EffectPage page(20, 10, ramp);
    effect("Offset", {750, 500}, 2);  // c_w(75) = w / 2 to the right, wrapped
    EXPECT_EQ(page.at(10, 3, 0), ramp(0, 3)[0]);
    EXPECT_EQ(page.at(0, 3, 0), ramp(10, 3)[0]);
    EXPECT_EQ(page.at(0, 3, 3), 255);
    page.restore();
    effect("Offset", {750, 500}, 0);  // background: transparent where nothing arrives
    EXPECT_EQ(page.at(0, 3, 3), 0);
}

}  // namespace
