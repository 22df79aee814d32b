/*
 * Tests whole-picture geometry and conversions: exact quarter turns and flips, cropping, overlay
 * with clipping and blending, the free-colour search, grey and channel conversion, and free
 * rotation. Expectations are either built pixel by pixel from the source or come from identities
 * such as four right turns giving the original. Most results are also checked with margins_intact
 * on the TestImage, so any write outside the view fails the test.
 */
#include "imaging/geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <vector>

#include "imaging/convert.h"
#include "imaging/operand_helpers.h"
#include "imaging/rotate.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::ImageView;
using vel::imaging::OverlayMode;
using vel::imaging::QuarterTurn;

// Quarter turns swap width and height and Half keeps them, so out is sized to match; the result is
// returned by value after margins are checked.
TestImage turned(TestImage& src, QuarterTurn t) {
    const bool quarter = t != QuarterTurn::Half;
    TestImage out(quarter ? src.height : src.width, quarter ? src.width : src.height, src.bpp, 3);
    EXPECT_TRUE(vel::imaging::rotate_quarter(src.view(), out.view(), t));
    EXPECT_TRUE(out.margins_intact());
    return out;
}

TEST(QuarterTurns, RightTurnMovesTheLeftColumnToTheTopRow) {
    // 3 x 2:  a b c      right turn (clockwise), 2 x 3:  d a
    //         d e f                                      e b
    //                                                    f c
    TestImage src(3, 2, 1);
    // Letters as one-byte pixels keep the expected layouts readable; i % 3 and i / 3 fill the
    // picture row by row.
    const uint8_t v[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    for (int i = 0; i < 6; ++i) *src.px(i % 3, i / 3) = v[i];
    // Clockwise, the output's top row is the source's left column read bottom to top: d then a.
    EXPECT_EQ(turned(src, QuarterTurn::Clockwise).pixels(),
              (std::vector<uint8_t>{'d', 'a', 'e', 'b', 'f', 'c'}));
    EXPECT_EQ(turned(src, QuarterTurn::CounterClockwise).pixels(),
              (std::vector<uint8_t>{'c', 'f', 'b', 'e', 'a', 'd'}));
    EXPECT_EQ(turned(src, QuarterTurn::Half).pixels(),
              (std::vector<uint8_t>{'f', 'e', 'd', 'c', 'b', 'a'}));
}

TEST(QuarterTurns, TurnsAndFlipsComposeToTheIdentity) {
    // One, three, four and eight byte pixels; 70 x 13 is odd in both directions, and every
    // composition must return the exact original bytes.
    for (int bpp : {1, 3, 4, 8}) {
        SCOPED_TRACE(bpp);
        TestImage src(70, 13, bpp);  // wider than a tile, odd sizes
        src.fill_random(bpp);
        const auto original = src.pixels();

        TestImage r1 = turned(src, QuarterTurn::Clockwise);
        EXPECT_EQ(turned(r1, QuarterTurn::CounterClockwise).pixels(), original);
        TestImage r2 = turned(r1, QuarterTurn::Clockwise);
        TestImage r3 = turned(r2, QuarterTurn::Clockwise);
        EXPECT_EQ(turned(r3, QuarterTurn::Clockwise).pixels(), original);
        EXPECT_EQ(r2.pixels(), turned(src, QuarterTurn::Half).pixels());

        TestImage f = src;
        ASSERT_TRUE(vel::imaging::flip_horizontal(f.view()));
        ASSERT_TRUE(vel::imaging::flip_vertical(f.view()));
        EXPECT_EQ(f.pixels(), r2.pixels());  // both flips are a half turn
        ASSERT_TRUE(vel::imaging::flip_vertical(f.view()));
        ASSERT_TRUE(vel::imaging::flip_horizontal(f.view()));
        EXPECT_EQ(f.pixels(), original);
        EXPECT_TRUE(f.margins_intact());
    }
}

// The 16-bit turn that keeps 8 bits: the plain turn, then each channel's high byte, and all
// 0 where the alpha's high byte is 0. Sizes span several tile rows and columns.
TEST(QuarterTurns, EightBitRgba64TurnIsThePlainTurnNarrowed) {
    TestImage src(70, 133, 8);
    src.fill_random(8);
    // Steps of 3 in x with row (i * 7) % 133 scatter these zero-alpha pixels across many tile
    // rows.
    for (int i = 0; i < 70; i += 3) {  // alphas 0x00xx: the pixel turns into 0
        uint8_t* p = src.px(i, (i * 7) % 133);
        p[7] = 0;
    }
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise);
        TestImage plain =
            turned(src, clockwise ? QuarterTurn::Clockwise : QuarterTurn::CounterClockwise);
        std::vector<uint8_t> expected = plain.pixels();
        // The expectation comes from the plain turn: memcpy reads each eight-byte pixel as four
        // host-order 16-bit words, keeps each word's high byte with the low byte cleared, or
        // zeroes all four when the alpha word's high byte is 0.
        for (size_t at = 0; at < expected.size(); at += 8) {
            uint16_t v[4];
            std::memcpy(v, &expected[at], 8);
            for (uint16_t& c : v) c = (v[3] >> 8) ? uint16_t(c & 0xFF00) : uint16_t(0);
            std::memcpy(&expected[at], v, 8);
        }
        // Both directions swap the sides, so 70 x 133 becomes 133 x 70.
        TestImage out(133, 70, 8, 3);
        ASSERT_TRUE(vel::imaging::rotate_quarter_rgba64_8bit(src.view(), out.view(), clockwise));
        EXPECT_EQ(out.pixels(), expected);
        EXPECT_TRUE(out.margins_intact());
        // A turn from a view onto itself is refused.
        EXPECT_FALSE(vel::imaging::rotate_quarter_rgba64_8bit(src.view(), src.view(), clockwise));
    }
}

TEST(QuarterTurns, FlipMirrorsWholePixels) {
    TestImage img(3, 1, 4);
    // Three pixels hold bytes 0..11; the flip reverses pixel order but keeps the byte order inside
    // each pixel.
    for (int i = 0; i < 12; ++i) img.px(0, 0)[i] = uint8_t(i);
    ASSERT_TRUE(vel::imaging::flip_horizontal(img.view()));
    EXPECT_EQ(img.pixels(), (std::vector<uint8_t>{8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}));
}

TEST(QuarterTurns, WrongSizesAndBadViewsAreRefused) {
    TestImage src(4, 3, 4), dst(4, 3, 4);
    // A quarter turn of 4 x 3 needs a 3 x 4 target, a half turn in place is refused, and so are
    // bpp 2, stride 15 (under 4 x 4 = 16) and an empty view.
    EXPECT_FALSE(vel::imaging::rotate_quarter(src.view(), dst.view(), QuarterTurn::Clockwise));
    EXPECT_FALSE(vel::imaging::rotate_quarter(src.view(), src.view(), QuarterTurn::Half));
    ImageView bad = src.view();
    bad.bpp = 2;
    EXPECT_FALSE(vel::imaging::flip_horizontal(bad));
    bad = src.view();
    bad.stride = 15;
    EXPECT_FALSE(vel::imaging::flip_vertical(bad));
    EXPECT_FALSE(vel::imaging::flip_vertical(ImageView{}));
}

TEST(Crop, CutsTheRectangleRightAndBottomExclusive) {
    TestImage src(200, 100, 4);
    src.fill_random(9);
    TestImage dst(100, 50, 4);
    // Arguments are left, top, right, bottom with the right and bottom excluded: 10..110 by 20..70
    // is exactly the 100 x 50 target.
    ASSERT_TRUE(vel::imaging::crop(src.view(), 10, 20, 110, 70, dst.view()));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(dst.at(x, y, c), src.at(x + 10, y + 20, c));
    EXPECT_TRUE(dst.margins_intact());

    // Refused: negative left, a bottom giving height 51, right before left, zero width, a
    // rectangle running past the 200 x 100 source, and width 101.
    const int bad[][4] = {{-1, 20, 99, 70}, {10, 20, 110, 71},   {110, 20, 10, 70},
                          {10, 20, 10, 70}, {101, 51, 201, 101}, {10, 20, 111, 70}};
    for (const auto& r : bad)
        EXPECT_FALSE(vel::imaging::crop(src.view(), r[0], r[1], r[2], r[3], dst.view()))
            << r[0] << ',' << r[1] << ',' << r[2] << ',' << r[3];
}

// Overlay against a plain per-pixel reference, at positions that clip on every side.
TEST(Overlay, ClipsAtEveryEdgeAndCopiesTheRest) {
    for (int bpp : {1, 3, 4, 8}) {
        TestImage src(5, 4, bpp);
        src.fill_random(40 + bpp);
        // Positions clip on each side, lie wholly outside (-5, 0 and 10, 0, for example), or are
        // extreme; 2147483600 + x would overflow int, so the reference below works in long.
        const int positions[][2] = {{0, 0},  {-2, -1},     {8, 7},          {-4, 5},
                                    {3, -3}, {-5, 0},      {10, 0},         {0, -4},
                                    {0, 8},  {-100000, 3}, {2147483600, 0}, {1, 1}};
        for (const auto& p : positions) {
            TestImage dst(10, 8, bpp);
            dst.fill_random(7);
            TestImage want = dst;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    const long dx = long(p[0]) + x, dy = long(p[1]) + y;
                    if (dx < 0 || dy < 0 || dx >= 10 || dy >= 8) continue;
                    for (int c = 0; c < bpp; ++c) want.px(int(dx), int(dy))[c] = src.at(x, y, c);
                }
            ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), p[0], p[1], 1.0));
            EXPECT_EQ(dst.bytes, want.bytes) << "bpp " << bpp << " at " << p[0] << ',' << p[1];
        }
    }
}

TEST(Overlay, OpacityMixesAndAlphaOverComposites) {
    TestImage src(1, 1, 4), dst(1, 1, 4);
    const uint8_t s[] = {200, 100, 0, 128};
    std::copy(s, s + 4, src.px(0, 0));
    const uint8_t d[] = {0, 100, 255, 255};

    std::copy(d, d + 4, dst.px(0, 0));
    // Opacity 0.5 becomes a weight of 128/255: byte 0 gives 200 x 128 / 255 = 100.4, so 100; byte
    // 2 gives 255 x 127 / 255 = 127; alpha (128 x 128 + 255 x 127) / 255 = 191.25, so 191.
    ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), 0, 0, 0.5));
    // 0.5 -> 128/255 of the source: (s * 128 + d * 127) / 255, rounded (alpha 191.25).
    EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>{100, 100, 127, 191}));

    std::copy(d, d + 4, dst.px(0, 0));
    // With AlphaOver the source alpha 128 gives the same colour weights, while the opaque
    // destination keeps alpha 255.
    ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), 0, 0, 1.0, OverlayMode::AlphaOver));
    // sa = 128: colour = (s * 128 + d * 127) / 255 rounded, alpha stays opaque.
    EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>{100, 100, 127, 255}));

    // Over a transparent pixel the source comes through unchanged.
    std::fill_n(dst.px(0, 0), 4, uint8_t{0});
    ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), 0, 0, 1.0, OverlayMode::AlphaOver));
    EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>{200, 100, 0, 128}));

    // Opacity 0 (and NaN) change nothing.
    std::copy(d, d + 4, dst.px(0, 0));
    ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), 0, 0, 0.0));
    // A NaN opacity must change nothing, the same as 0.
    ASSERT_TRUE(vel::imaging::overlay(dst.view(), src.view(), 0, 0, std::nan("")));
    EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>(d, d + 4)));
}

TEST(Overlay, RefusesMismatchedOrOverlappingOperands) {
    TestImage a(4, 4, 4), b(2, 2, 3);
    // Refused: different pixel sizes, a source that is the destination itself, and an empty
    // source.
    EXPECT_FALSE(vel::imaging::overlay(a.view(), b.view(), 0, 0, 1.0));
    EXPECT_FALSE(vel::imaging::overlay(a.view(), a.view(), 1, 1, 1.0));
    EXPECT_FALSE(vel::imaging::overlay(a.view(), ImageView{}, 0, 0, 1.0));
}

TEST(FreeColour, AllBlackGivesOne) {
    TestImage img(6, 5, 4);
    img.fill_constant({0, 0, 0, 77});
    // All-black pixels use colour 0, so the first free colour is 1; alpha 77 plays no part.
    EXPECT_EQ(vel::imaging::find_free_colour(img.view()), 1);
}

TEST(FreeColour, SearchesByteTwoThenByteOneThenLowestByteZero) {
    // Every first byte occurs with (byte1, byte2) = (0, 0), and (5, 1, 0) is missing from
    // the (byte1 = 1) group: the answer is 5 | 1 << 8. Alpha plays no part.
    TestImage img(256 + 255, 1, 4);
    // 256 pixels with bytes 1 and 2 at 0, then 255 pixels with byte 1 at 1 and 5 skipped, fill the
    // 511-wide row exactly; the answer is 5 | 1 << 8 = 261.
    int x = 0;
    for (int b0 = 0; b0 < 256; ++b0, ++x) {
        uint8_t* p = img.px(x, 0);
        p[0] = uint8_t(b0), p[1] = 0, p[2] = 0, p[3] = uint8_t(b0);
    }
    for (int b0 = 0; b0 < 256; ++b0) {
        if (b0 == 5) continue;
        uint8_t* p = img.px(x++, 0);
        p[0] = uint8_t(b0), p[1] = 1, p[2] = 0, p[3] = 0;
    }
    EXPECT_EQ(vel::imaging::find_free_colour(img.view()), 5 | 1 << 8);
}

TEST(FreeColour, EveryColourPresentHasNoAnswerAndOneMissingIsFound) {
    // 4096 x 4096 = 2^24 pixels, one per 24-bit value c split into byte 0 (low), byte 1 and byte
    // 2, so no colour is free.
    TestImage img(4096, 4096, 4, 0);
    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) {
            const uint32_t c = uint32_t(y) * 4096 + uint32_t(x);
            uint8_t* p = img.px(x, y);
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255;
        }
    EXPECT_EQ(vel::imaging::find_free_colour(img.view()), vel::imaging::kNoFreeColour);
    // Replace colour 0x123456 by a duplicate of 0.
    const uint32_t gone = 0x123456;
    // Because c = y x 4096 + x, gone % 4096 and gone / 4096 find the pixel holding that colour;
    // setting it to 0 leaves 0 twice and the gone colour nowhere.
    uint8_t* p = img.px(int(gone % 4096), int(gone / 4096));
    p[0] = p[1] = p[2] = 0;
    EXPECT_EQ(vel::imaging::find_free_colour(img.view()), int32_t(gone));
}

TEST(Convert, GreyUsesRec601WeightsInUnitsOf256) {
    TestImage src(5, 1, 4), grey(5, 1, 1);
    const uint8_t px[5][4] = {
        {255, 255, 255, 0}, {0, 0, 0, 255}, {255, 0, 0, 9}, {0, 255, 0, 9}, {0, 0, 255, 9}};
    for (int x = 0; x < 5; ++x) std::copy(px[x], px[x] + 4, src.px(x, 0));
    ASSERT_TRUE(vel::imaging::to_grey8(src.view(), grey.view()));
    // The expected bytes match (77 B0 + 150 B1 + 29 B2 + 128) >> 8 with alpha ignored: 255 in byte
    // 0 gives (19635 + 128) >> 8 = 77, and white gives 255.
    EXPECT_EQ(grey.pixels(), (std::vector<uint8_t>{255, 0, 77, 149, 29}));
    EXPECT_TRUE(grey.margins_intact());
    // A grey target one pixel narrower is refused.
    TestImage wrong(4, 1, 1);
    EXPECT_FALSE(vel::imaging::to_grey8(src.view(), wrong.view()));
}

TEST(Convert, SplitAndCombineAnySubsetOfPlanes) {
    TestImage src(9, 4, 4);
    src.fill_random(3);
    std::vector<TestImage> planes(4, TestImage(9, 4, 1));
    std::vector<ImageView> views;
    for (auto& p : planes) views.push_back(p.view());
    ASSERT_TRUE(vel::imaging::split_channels(src.view(), views));
    TestImage back(9, 4, 4);
    back.fill_constant({0});
    ASSERT_TRUE(vel::imaging::combine_channels(back.view(), views));
    EXPECT_EQ(back.pixels(), src.pixels());

    // Only the fourth plane taken, written into the first channel of another picture.
    TestImage alpha(9, 4, 1), other(9, 4, 4);
    other.fill_random(8);
    const auto before = other;
    // Empty views skip their channel, so only byte 3 goes to the alpha plane; combining one plane
    // writes only channel 0 and must leave bytes 1..3 as before.
    std::vector<ImageView> only_alpha = {{}, {}, {}, alpha.view()};
    ASSERT_TRUE(vel::imaging::split_channels(src.view(), only_alpha));
    std::vector<ImageView> first = {alpha.view()};
    ASSERT_TRUE(vel::imaging::combine_channels(other.view(), first));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(other.at(x, y, 0), src.at(x, y, 3));
            for (int c = 1; c < 4; ++c) EXPECT_EQ(other.at(x, y, c), before.at(x, y, c));
        }
    // More planes than channels, or a plane of the wrong size, are refused.
    std::vector<ImageView> five(5);
    // Five planes for four channels are refused, and so is a 3 x 3 plane for a 9 x 4 picture.
    EXPECT_FALSE(vel::imaging::split_channels(src.view(), five));
    TestImage small(3, 3, 1);
    std::vector<ImageView> wrong = {small.view()};
    EXPECT_FALSE(vel::imaging::combine_channels(other.view(), wrong));
}

TEST(Convert, SwapRedBlueAndAlphaFill) {
    TestImage img(2, 2, 4);
    img.fill_constant({1, 2, 3, 4});
    // swap_red_blue exchanges bytes 0 and 2 and fill_alpha sets byte 3; both refuse one-byte
    // pixels.
    ASSERT_TRUE(vel::imaging::swap_red_blue(img.view()));
    EXPECT_EQ(img.at(1, 1, 0), 3);
    EXPECT_EQ(img.at(1, 1, 2), 1);
    ASSERT_TRUE(vel::imaging::fill_alpha(img.view(), 200));
    EXPECT_EQ(img.pixels(),
              (std::vector<uint8_t>{3, 2, 1, 200, 3, 2, 1, 200, 3, 2, 1, 200, 3, 2, 1, 200}));
    EXPECT_TRUE(img.margins_intact());
    TestImage grey(2, 2, 1);
    EXPECT_FALSE(vel::imaging::swap_red_blue(grey.view()));
    EXPECT_FALSE(vel::imaging::fill_alpha(grey.view(), 1));
}

TEST(FreeRotation, BoundingSizes) {
    int w = 0, h = 0;
    // The bounding box of the turned rectangle: at pi / 2 300 x 200 gives exactly 200 x 300
    // despite cos(pi / 2) not being exactly 0 in floating point.
    ASSERT_TRUE(vel::imaging::rotated_size(300, 200, std::numbers::pi / 2, &w, &h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
    ASSERT_TRUE(vel::imaging::rotated_size(100, 100, std::numbers::pi / 4, &w, &h));
    // 141.42 becomes 142, so the size is rounded up, not to the nearest.
    EXPECT_EQ(w, 142);  // 100 sqrt 2 = 141.42
    EXPECT_EQ(h, 142);
    ASSERT_TRUE(vel::imaging::rotated_size(7, 3, 0.0, &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    // 9000 x (cos 0.7 + sin 0.7) is about 12680 on each side, which is refused; a zero width is
    // refused too.
    EXPECT_FALSE(vel::imaging::rotated_size(9000, 9000, 0.7, &w, &h));  // over the side limit
    EXPECT_FALSE(vel::imaging::rotated_size(0, 5, 0.1, &w, &h));
}

TEST(FreeRotation, QuarterAnglesMatchTheExactTurns) {
    using vel::imaging::RotateQuality;
    TestImage src(6, 4, 4);
    src.fill_random(12);
    // Every quality must give exactly the quarter-turn pixels at plus and minus pi / 2 and the
    // original at 2 pi.
    for (auto q : {RotateQuality::Nearest, RotateQuality::Bilinear, RotateQuality::Bicubic}) {
        TestImage ccw(4, 6, 4), cw(4, 6, 4), same(6, 4, 4);
        ASSERT_TRUE(vel::imaging::rotate_image(src.view(), ccw.view(), std::numbers::pi / 2, q));
        ASSERT_TRUE(vel::imaging::rotate_image(src.view(), cw.view(), -std::numbers::pi / 2, q));
        ASSERT_TRUE(vel::imaging::rotate_image(src.view(), same.view(), 2 * std::numbers::pi, q));
        EXPECT_EQ(ccw.pixels(), turned(src, QuarterTurn::CounterClockwise).pixels());
        EXPECT_EQ(cw.pixels(), turned(src, QuarterTurn::Clockwise).pixels());
        EXPECT_EQ(same.pixels(), src.pixels());
        EXPECT_TRUE(ccw.margins_intact());
    }
}

TEST(FreeRotation, CornersOfATiltedPictureGetTheBackground) {
    TestImage src(20, 20, 4);
    src.fill_constant({10, 20, 30, 255});
    int w = 0, h = 0;
    // 20 x sqrt 2 = 28.3 makes the target 29 x 29; the background 0x04030201, stored low byte
    // first, is the pixel 1, 2, 3, 4.
    ASSERT_TRUE(vel::imaging::rotated_size(20, 20, std::numbers::pi / 4, &w, &h));
    TestImage dst(w, h, 4);
    ASSERT_TRUE(vel::imaging::rotate_image(src.view(), dst.view(), std::numbers::pi / 4,
                                           vel::imaging::RotateQuality::Bilinear, 0x04030201u));
    EXPECT_EQ(dst.pixels().size(), size_t(w) * h * 4);
    const uint8_t bg[] = {1, 2, 3, 4};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(dst.at(0, 0, c), bg[c]);
        EXPECT_EQ(dst.at(w - 1, h - 1, c), bg[c]);
        // The centre maps back inside the constant source, while both corners fall outside it and
        // take the background.
        EXPECT_EQ(dst.at(w / 2, h / 2, c), src.at(0, 0, c));  // the middle is inside
    }
    EXPECT_TRUE(dst.margins_intact());
    // With a sixth argument of 0.0 the call fails.
    EXPECT_FALSE(vel::imaging::rotate_image(src.view(), dst.view(), 0.3,
                                            vel::imaging::RotateQuality::Bilinear, 0, 0.0));
}

}  // namespace
