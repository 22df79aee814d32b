// Despeckle (3 x 3 median) and deinterlacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/channels.h"
#include "imaging/cleanup.h"
#include "operand_helpers.h"

namespace {
using namespace vel::imaging;
using imaging_test::TestImage;

// The expected value is rebuilt from the untouched copy as the median of nine clamped neighbours
// per colour byte; with four bytes per pixel, kChannelsColour must leave the fourth byte
// unchanged.
TEST(Cleanup, DespeckleIsTheMedianOfTheNeighbourhood) {
    for (int bpp : {3, 4}) {
        TestImage img(7, 5, bpp);
        img.fill_random(11);
        // Despeckle works in place on img.view(), so this copy keeps the unfiltered values that
        // the reference medians must come from.
        const TestImage original = img;
        ASSERT_TRUE(despeckle(img.view(), kChannelsColour));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int c = 0; c < bpp; ++c) {
                    if (c == 3) {
                        ASSERT_EQ(img.at(x, y, c), original.at(x, y, c));
                        continue;
                    }
                    std::vector<int> around;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            around.push_back(original.at(std::clamp(x + dx, 0, 6),
                                                         std::clamp(y + dy, 0, 4), c));
                    // Clamping repeats edge pixels, so corner (0, 0) counts itself four times;
                    // nth_element at index 4 puts the fifth smallest of nine, the median, in place
                    // without a full sort.
                    std::nth_element(around.begin(), around.begin() + 4, around.end());
                    ASSERT_EQ(img.at(x, y, c), around[4]) << x << "," << y << " ch " << c;
                }
        EXPECT_TRUE(img.margins_intact());
    }
}

// The speck at (1, 2) has eight neighbours of 20 and itself at 255, so its median is 20; column 3
// sees six values of 20 and three of 230, column 4 the reverse, so the step keeps both levels.
TEST(Cleanup, DespeckleRemovesASpeckAndKeepsAStep) {
    TestImage img(8, 6, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = x < 4 ? 20 : 230;
            uint8_t* p = img.px(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const std::vector<uint8_t> step = img.pixels();
    img.px(1, 2)[0] = 255;  // a lone red speck in the dark half
    // With a channel mask of 0 the speck is still removed and the step comes back byte for byte.
    ASSERT_TRUE(despeckle(img.view(), 0));
    EXPECT_EQ(img.pixels(), step);
    // Only green selected: the speck in red stays.
    img.px(1, 2)[0] = 255;
    ASSERT_TRUE(despeckle(img.view(), 2 /* green */));
    EXPECT_EQ(img.at(1, 2, 0), 255);
}

// Worked from the row levels: mode 5 gives row 1 (10 + 30) / 2 = 20 and row 3 (30 + 50) / 2 = 40;
// mode 6 gives row 2 (200 + 250) / 2 = 225, with rows 0 and 4 taking rows 1 and 3.
TEST(Cleanup, DeinterlaceRebuildsOneField) {
    // Rows 0..4 of levels 10, 200, 30, 250, 50 (all four bytes).
    const int rows[5] = {10, 200, 30, 250, 50};
    auto make = [&](int h) {
        TestImage img(3, h, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 4; ++c) img.px(x, y)[c] = uint8_t(rows[y]);
        return img;
    };
    struct Case {
        int mode, height;
        std::vector<int> want;
    };
    const Case cases[] = {
        {5, 5, {10, 20, 30, 40, 50}},    // odd rows blended
        {1, 5, {10, 10, 30, 30, 50}},    // odd rows copied from above
        {5, 4, {10, 20, 30, 30}},        // a last odd row has only the row above
        {6, 5, {200, 200, 225, 250, 250}},  // even rows blended, edges from their neighbour
        {2, 5, {200, 200, 200, 250, 250}},  // even rows copied from above (row 0 from below)
        {5, 1, {10}},
    };
    for (const Case& c : cases) {
        TestImage img = make(c.height);
        ASSERT_TRUE(deinterlace(img.view(), c.mode));
        for (int y = 0; y < c.height; ++y) {
            // One colour byte and the fourth byte are checked, from different columns.
            EXPECT_EQ(img.at(1, y, 0), c.want[size_t(y)]) << "mode " << c.mode << " row " << y;
            EXPECT_EQ(img.at(2, y, 3), c.want[size_t(y)]);
        }
        EXPECT_TRUE(img.margins_intact());
    }
}

TEST(Cleanup, RefuseOtherOperands) {
    TestImage grey(3, 3, 1);
    EXPECT_FALSE(despeckle(grey.view(), 7));
    EXPECT_FALSE(deinterlace(grey.view(), 5));
    EXPECT_FALSE(despeckle(ImageView{}, 7));
    // In a 1 x 1 picture every neighbour clamps to the pixel itself, so the median over all four
    // bytes selected by mask 15 is the pixel unchanged.
    TestImage tiny(1, 1, 4);
    tiny.fill_random(2);
    const uint8_t before[4] = {tiny.at(0, 0, 0), tiny.at(0, 0, 1), tiny.at(0, 0, 2),
                               tiny.at(0, 0, 3)};
    ASSERT_TRUE(despeckle(tiny.view(), 15));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(tiny.at(0, 0, c), before[c]);
    EXPECT_TRUE(tiny.margins_intact());
}

}  // namespace
