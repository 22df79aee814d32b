// Canny edges and the emboss shading.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/edges.h"

namespace {

using vel::imaging::ImageView;

struct Plane {
    int w, h;
    std::vector<uint8_t> px;
    Plane(int w_, int h_, uint8_t v = 0) : w(w_), h(h_), px(size_t(w_) * h_, v) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    ImageView view() { return {px.data(), w, h, 1, w}; }
};

TEST(EdgesTest, CannyFindsAStepAsOneThinLine) {
    for (const bool vertical : {true, false}) {
        Plane src(20, 16), out(20, 16, 7);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) src.at(x, y) = (vertical ? x < 10 : y < 8) ? 40 : 200;
        ASSERT_TRUE(vel::imaging::canny_edges(src.view(), out.view(), 1.0, 0.4, 0.3));
        // Every line across the step has exactly one edge pixel, next to the step.
        const int lines = vertical ? 16 : 20, across = vertical ? 20 : 16, step = vertical ? 10 : 8;
        for (int l = 0; l < lines; ++l) {
            int count = 0, where = -1;
            for (int a = 0; a < across; ++a) {
                const uint8_t v = vertical ? out.at(a, l) : out.at(l, a);
                ASSERT_TRUE(v == 0 || v == 255);
                if (v) {
                    ++count;
                    where = a;
                }
            }
            EXPECT_EQ(count, 1) << "line " << l;
            EXPECT_TRUE(where == step - 1 || where == step) << "line " << l << " edge at " << where;
        }
    }
}

TEST(EdgesTest, CannyHysteresisKeepsOnlyWeakEdgesTouchingStrongOnes) {
    // Two steps: a strong one (0 to 250) and a weak one (0 to 40) far from it. With the strong
    // threshold above the weak step, the weak line survives only when the low threshold is
    // below it and it touches a strong line - here it does not, so it goes.
    Plane src(30, 10), out(30, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) src.at(x, y) = x < 8 ? 0 : x < 20 ? 250 : 250 - 40;
    ASSERT_TRUE(vel::imaging::canny_edges(src.view(), out.view(), 0.8, 0.05, 0.5));
    int strong = 0, weak = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x)
            if (out.at(x, y)) (x < 14 ? strong : weak)++;
    EXPECT_EQ(strong, 10);
    EXPECT_EQ(weak, 0);
    // With a strong threshold below the weak step, both lines are edges.
    ASSERT_TRUE(vel::imaging::canny_edges(src.view(), out.view(), 0.8, 0.05, 0.1));
    weak = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 14; x < 30; ++x) weak += out.at(x, y) != 0;
    EXPECT_EQ(weak, 10);
}

TEST(EdgesTest, CannyOfAFlatPlaneIsEmpty) {
    Plane src(9, 9, 123), out(9, 9, 1);
    ASSERT_TRUE(vel::imaging::canny_edges(src.view(), out.view(), 1.5, 0.3, 0.0));
    EXPECT_EQ(out.px, std::vector<uint8_t>(81, 0));
}

TEST(EdgesTest, EmbossLightsSlopesFacingTheLight) {
    // A relief rising to the right; light from the right (azimuth 0) at 45 degrees.
    Plane height(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) height.at(x, y) = uint8_t(x < 4 ? 50 : 150);
    std::vector<uint8_t> colour(8 * 4 * 3, 100), out(colour.size());
    const ImageView cv{colour.data(), 8, 4, 3, 24}, ov{out.data(), 8, 4, 3, 24};
    ASSERT_TRUE(vel::imaging::emboss_shade(height.view(), 0.0, 0.785, 10, cv, ov));
    EXPECT_EQ(out[(1 * 8 + 0) * 3], 100);  // flat: colour kept
    EXPECT_LT(out[(1 * 8 + 3) * 3], 100);  // the rise faces away from a light on the right
    // Light from the left (azimuth pi) brightens the same slope.
    ASSERT_TRUE(vel::imaging::emboss_shade(height.view(), 3.14159, 0.785, 10, cv, ov));
    EXPECT_GT(out[(1 * 8 + 3) * 3], 100);
    // Depth 0 copies.
    ASSERT_TRUE(vel::imaging::emboss_shade(height.view(), 1.0, 0.3, 0, cv, ov));
    EXPECT_EQ(out, colour);
}

}  // namespace
