// Region finding and shape filling on plain operands: the tolerance edge, four-way
// connectivity, clipping and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/region.h"

namespace {

using vel::imaging::ImageView;

// A w x h picture of 3-byte pixels drawn from letters: '.' (0, 0, 0), '#' (200, 40, 40),
// '+' (203, 42, 40) at squared distance 13 from '#'.
struct Letters {
    // Pixels are stored row after row with no padding, three bytes each, so the stride view()
    // reports is w * 3.
    std::vector<uint8_t> px;
    int w, h;
    // rows must not be empty, and each row must be at least as long as the first, because the
    // width is read from rows[0] and every row is indexed up to it.
    explicit Letters(const std::vector<std::string>& rows)
        : w(static_cast<int>(rows[0].size())), h(static_cast<int>(rows.size())) {
        // The buffer is zero-filled first, so '.' and any letter other than '#' and '+' stay (0,
        // 0, 0).
        px.assign(static_cast<size_t>(w) * h * 3, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
                if (rows[y][x] == '#') p[0] = 200, p[1] = 40, p[2] = 40;
                if (rows[y][x] == '+') p[0] = 203, p[1] = 42, p[2] = 40;
            }
    }
    // The fields go in the order data, width, height, bytes per pixel, stride, as in the flag
    // planes built below.
    ImageView view() { return {px.data(), w, h, 3, static_cast<ptrdiff_t>(w) * 3}; }
    // '*' where the red byte is v.
    std::string marked(uint8_t v) const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            // Packed colours put the first byte in the low bits (0x2828c8 below is (200, 40, 40)),
            // so a fill with colour 7 writes red 7 and marked(7) finds it; only the red byte is
            // compared.
            for (int x = 0; x < w; ++x) s += px[(static_cast<size_t>(y) * w + x) * 3] == v ? '*' : '.';
            s += '\n';
        }
        return s;
    }
};

TEST(Region, FloodFillJoinsEdgeNeighboursOnlyAndStopsAtTheTolerance) {
    Letters pic({"##..#",
                 "#.+##",
                 ".#.#.",
                 "..##."});
    // From (0, 0): the diagonal (1, 2) is not joined. The '+' at distance 13 needs t >= 13.
    ASSERT_TRUE(vel::imaging::flood_fill(pic.view(), 0, 0, 7, 12));
    EXPECT_EQ(pic.marked(7), "**...\n*....\n.....\n.....\n");
    // Each fill writes red 7 into the picture it fills, so every run starts from a fresh copy of
    // the same letters.
    Letters pic2({"##..#", "#.+##", ".#.#.", "..##."});
    ASSERT_TRUE(vel::imaging::flood_fill(pic2.view(), 4, 0, 7, 12));
    EXPECT_EQ(pic2.marked(7), "....*\n...**\n...*.\n..**.\n");
    Letters pic3({"##..#", "#.+##", ".#.#.", "..##."});
    // '+' is at 9 + 4 + 0 = 13 from '#', so it joins only once the tolerance reaches 13, which
    // makes the test squared distance <= tolerance; (2, 1) is reached from its neighbour (3, 1).
    ASSERT_TRUE(vel::imaging::flood_fill(pic3.view(), 4, 0, 7, 13));
    EXPECT_EQ(pic3.marked(7), "....*\n..***\n...*.\n..**.\n");
}

TEST(Region, ColourMatchMaskClearsTheFlagsAndMarksTheRegion) {
    Letters pic({"##..#", "#.+##", ".#.#.", "..##."});
    // The flags are prefilled with 9, so the expectation also shows that every flag is rewritten
    // to 0 or 1, not only the matching ones.
    std::vector<uint8_t> flags(20, 9);
    const ImageView f{flags.data(), 5, 4, 1, 5};
    ASSERT_TRUE(vel::imaging::colour_match_mask(pic.view(), f, 2, 1, 13));
    // The seed is the '+' at (2, 1). The '#' pixels joined to it are 1, while the top-left '#'
    // block, though within 13 of the seed colour, is 0 because it is not connected.
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0}));
    // Grey pictures compare 3 x difference^2: 10 and 12 are 12 apart at t = 12, not at 11.
    std::vector<uint8_t> grey{10, 12, 20};
    std::vector<uint8_t> g_flags(3);
    const ImageView g{grey.data(), 3, 1, 1, 3}, gf{g_flags.data(), 3, 1, 1, 3};
    ASSERT_TRUE(vel::imaging::colour_match_mask(g, gf, 0, 0, 12));
    EXPECT_EQ(g_flags, (std::vector<uint8_t>{1, 1, 0}));
    // The same flag plane is reused: the 1 left at index 1 by the previous call goes back to 0.
    ASSERT_TRUE(vel::imaging::colour_match_mask(g, gf, 0, 0, 11));
    EXPECT_EQ(g_flags, (std::vector<uint8_t>{1, 0, 0}));
}

TEST(Region, SeedsOutsideAndBadOperandsAreRefused) {
    Letters pic({"##", "##"});
    const std::vector<uint8_t> before = pic.px;
    // (-1, 0) and (0, 2) both fall outside the 2 x 2 picture.
    EXPECT_FALSE(vel::imaging::flood_fill(pic.view(), -1, 0, 7, 0));
    EXPECT_FALSE(vel::imaging::flood_fill(pic.view(), 0, 2, 7, 0));
    EXPECT_FALSE(vel::imaging::flood_fill(ImageView{}, 0, 0, 7, 0));
    std::vector<uint8_t> flags(4);
    EXPECT_FALSE(vel::imaging::colour_match_mask(pic.view(), ImageView{flags.data(), 2, 1, 1, 2},
                                                 0, 0, 0));  // flag plane of another size
    // An ellipse with a zero radius is refused.
    EXPECT_FALSE(vel::imaging::paint_ellipse_rgb(pic.view(), 0, 0, 0, 3, 7));
    // None of the refused calls wrote anything.
    EXPECT_EQ(pic.px, before);
}

TEST(Region, ReplaceColourWithinTheToleranceAndOptionallyAlpha) {
    std::vector<uint8_t> px{200, 40, 40, 9, 203, 42, 40, 9, 204, 42, 40, 9};
    const ImageView v{px.data(), 3, 1, 4, 12};
    // (204, 42, 40) is at 16 + 4 = 20 from (200, 40, 40).
    ASSERT_TRUE(vel::imaging::replace_colour(v, 0x2828c8, 0x11030201, 13));
    // The alpha bytes stay 9 because alpha was not requested, even though the replacement's top
    // byte is 0x11.
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 9, 1, 2, 3, 9, 204, 42, 40, 9}));
    // With the last argument true, the replacement's top byte 0x44 goes into alpha; tolerance 0
    // matches only the exact (1, 2, 3).
    ASSERT_TRUE(vel::imaging::replace_colour(v, 0x030201, 0x44050505, 0, true));
    EXPECT_EQ(px, (std::vector<uint8_t>{5, 5, 5, 0x44, 5, 5, 5, 0x44, 204, 42, 40, 9}));
}

TEST(Region, RectanglesIncludeTheirEdgesAndAreClipped) {
    Letters pic({".....", ".....", "....."});
    // The corners (3, 2) and (1, 1) may come in either order and both are painted: columns 1 to 3,
    // rows 1 to 2.
    ASSERT_TRUE(vel::imaging::paint_rect_rgb(pic.view(), 3, 2, 1, 1, 7));
    EXPECT_EQ(pic.marked(7), ".....\n.***.\n.***.\n");
    // The rectangle is clipped to the picture, so only (0, 0) remains of the box reaching from
    // (-100, -100).
    ASSERT_TRUE(vel::imaging::paint_rect_rgb(pic.view(), -100, -100, 0, 0, 7));
    EXPECT_EQ(pic.marked(7), "*....\n.***.\n.***.\n");
    // Nothing is painted, yet the call still succeeds.
    ASSERT_TRUE(vel::imaging::paint_rect_rgb(pic.view(), 5, 0, 100, 100, 8));  // wholly outside
    EXPECT_EQ(pic.marked(8), ".....\n.....\n.....\n");
}

TEST(Region, EllipsesFillThePixelsWithinTheRadii) {
    Letters pic({".......", ".......", ".......", "......."});
    // Radii 3 and 1 about (3, 1): row 1 reaches |dx| <= 3, rows 0 and 2 only dx = 0.
    ASSERT_TRUE(vel::imaging::paint_ellipse_rgb(pic.view(), 3, 1, 3, 1, 7));
    EXPECT_EQ(pic.marked(7), "...*...\n*******\n...*...\n.......\n");
    Letters big({"...", "..."});
    // Radii at the largest int, with the centre off the picture, still cover the whole 3 x 2
    // picture.
    ASSERT_TRUE(vel::imaging::paint_ellipse_rgb(big.view(), -1, -1, 2147483647, 2147483647, 7));
    EXPECT_EQ(big.marked(7), "***\n***\n");
}

TEST(Region, AlphaOfOneColour) {
    std::vector<uint8_t> px{1, 2, 3, 200, 1, 2, 4, 200};
    // Only the exact match (1, 2, 3) loses its alpha; (1, 2, 4), one unit away, keeps 200.
    ASSERT_TRUE(vel::imaging::set_alpha_of_colour({px.data(), 2, 1, 4, 8}, 0x030201, 0));
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 0, 1, 2, 4, 200}));
}

}  // namespace
