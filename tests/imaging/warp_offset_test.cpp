// The offset warp and its edge rules, on small pictures worked by hand.
#include "imaging/warp_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "operand_helpers.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::warp_offset;
using vel::imaging::WarpEdge;
using vel::imaging::WarpOptions;

// A 1-byte picture of one row: value x * 10 + 10 at column x.
TestImage ramp(int w, int h = 1) {
    TestImage img(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *img.px(x, y) = static_cast<uint8_t>(x * 10 + 10 + y);
    return img;
}

std::vector<int> row_of(const TestImage& img, int y = 0) {
    std::vector<int> v;
    for (int x = 0; x < img.width; ++x) v.push_back(img.at(x, y, 0));
    return v;
}

TEST(WarpOffset, WholeOffsetsUnderEachEdgeRule) {
    // 10 20 30 40 50 moved right by 2 (or left by 3).
    struct Case {
        WarpEdge edge;
        double dx;
        std::vector<int> want;
    };
    const Case cases[] = {
        {WarpEdge::Background, 2, {99, 99, 10, 20, 30}},
        {WarpEdge::Wrap, 2, {40, 50, 10, 20, 30}},
        {WarpEdge::Clamp, 2, {10, 10, 10, 20, 30}},
        {WarpEdge::Background, -3, {40, 50, 99, 99, 99}},
        {WarpEdge::Wrap, -3, {40, 50, 10, 20, 30}},
        {WarpEdge::Clamp, -3, {40, 50, 50, 50, 50}},
        {WarpEdge::Wrap, 5 * 1000003 + 2, {40, 50, 10, 20, 30}},  // whole periods
        {WarpEdge::Clamp, 1e300, {10, 10, 10, 10, 10}},
        {WarpEdge::Background, -1e300, {99, 99, 99, 99, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.edge) << " by " << c.dx);
        TestImage src = ramp(5), dst(5, 1, 1);
        ASSERT_TRUE(warp_offset(src.view(), dst.view(), c.dx, 0, WarpOptions{c.edge, 99}));
        EXPECT_EQ(row_of(dst), c.want);
        EXPECT_EQ(dst.bytes[dst.bytes.size() - 1], TestImage::kFill);  // nothing past the rows
    }
}

TEST(WarpOffset, VerticalOffsetsAndTheBackgroundPixel) {
    // 4-byte pixels: the background is r | g << 8 | b << 16 | a << 24.
    TestImage src(2, 3, 4), dst(2, 3, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c) src.px(x, y)[c] = static_cast<uint8_t>(y * 10 + c);
    ASSERT_TRUE(
        warp_offset(src.view(), dst.view(), 0, -1, WarpOptions{WarpEdge::Background, 0x04030201u}));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(dst.at(1, 0, c), 10 + c);
        EXPECT_EQ(dst.at(1, 1, c), 20 + c);
        EXPECT_EQ(dst.at(0, 2, c), c + 1);
    }
}

// Half a pixel right: each output is the mean of its two neighbours (weights 128 / 256),
// rounded half up: (10 + 20) / 2 = 15; at the left edge the clamped tap repeats 10.
TEST(WarpOffset, FractionalOffsetsMixNeighbours) {
    TestImage src = ramp(4), dst(4, 1, 1);
    ASSERT_TRUE(warp_offset(src.view(), dst.view(), 0.5, 0, WarpOptions{WarpEdge::Clamp, 0}));
    EXPECT_EQ(row_of(dst), (std::vector<int>{10, 15, 25, 35}));
    ASSERT_TRUE(warp_offset(src.view(), dst.view(), 0.25, 0, WarpOptions{WarpEdge::Wrap, 0}));
    // column 0: 0.25 x 40 + 0.75 x 10 = 17.5 -> 18; column 1: 0.25 x 10 + 0.75 x 20 = 17.5
    EXPECT_EQ(row_of(dst), (std::vector<int>{18, 18, 28, 38}));
}

TEST(WarpOffset, RefusesBadOperandsAndNonFiniteOffsets) {
    TestImage src = ramp(4), dst(4, 1, 1), wide(4, 1, 4);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(warp_offset(src.view(), dst.view(), inf, 0, {}));
    EXPECT_FALSE(warp_offset(src.view(), dst.view(), 0, std::nan(""), {}));
    EXPECT_FALSE(warp_offset(src.view(), wide.view(), 0, 0, {}));
    EXPECT_FALSE(warp_offset(src.view(), src.view(), 1, 0, {}));
    EXPECT_EQ(row_of(dst), (std::vector<int>(4, TestImage::kFill)));
    EXPECT_EQ(vel::imaging::warp_edge_from_code(2), WarpEdge::Wrap);
    EXPECT_EQ(vel::imaging::warp_edge_from_code(3), WarpEdge::Clamp);
    EXPECT_EQ(vel::imaging::warp_edge_from_code(0), WarpEdge::Background);
    EXPECT_EQ(vel::imaging::warp_edge_from_code(-7), WarpEdge::Background);
}

}  // namespace
