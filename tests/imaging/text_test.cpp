// Text layout and drawing with the system's fonts (the default font when a face is not
// installed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/text.h"
#include "operand_helpers.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::LogicalFont;
using vel::imaging::TextBlend;
using vel::imaging::TextLayout;
using vel::imaging::TextRect;

// A negative height asks for the character height, a positive one for the cell height, and 0 for a
// fallback size. The copy takes at most sizeof face_name - 1 bytes, so the copy never writes the
// last byte, and a longer name is cut short.
LogicalFont font_of(int height, const char* face = "DejaVu Sans") {
    LogicalFont f;
    f.height = height;
    std::strncpy(f.face_name, face, sizeof f.face_name - 1);
    return f;
}

// Bytes are packed as r | g << 8 | b << 16 | a << 24, so this is red 255 with alpha 255.
constexpr uint32_t kRed = 255 | 255u << 24;

// Images start all zero, so a nonzero alpha (channel 3) marks a pixel the text drew on.
int ink(const TestImage& img, int x, int y) { return img.at(x, y, 3); }

TEST(TextLayout, NewlinesStartLinesOneLineHeightApart) {
    TextLayout lay;
    // "\r\n" counts as one break and the lone "\r" as another, which gives the empty third line.
    const char* text = "Ab\nCd\r\n\rE";
    ASSERT_TRUE(vel::imaging::layout_text(text, std::strlen(text), font_of(-20), 1000, 1000, lay));
    ASSERT_EQ(lay.lines.size(), 4u);  // "Ab", "Cd", "", "E"
    EXPECT_GT(lay.line_height, 20);   // the cell is taller than the character height
    for (size_t i = 0; i < lay.lines.size(); ++i)
        EXPECT_EQ(lay.lines[i].baseline, lay.ascent + int(i) * lay.line_height);
    EXPECT_EQ(lay.lines[0].count, 2u);
    EXPECT_EQ(lay.lines[2].count, 0u);
    EXPECT_EQ(lay.glyphs[lay.lines[1].first].x, 0);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    const char* text = "aaa bbb ccc";
    const LogicalFont f = font_of(-16);
    TextLayout one;
    ASSERT_TRUE(vel::imaging::layout_text(text, std::strlen(text), f, 100000, 1000, one));
    ASSERT_EQ(one.lines.size(), 1u);
    // The 11 characters place 9 glyphs: aaa at 0..2, bbb at 3..5 and ccc at 6..8.
    ASSERT_EQ(one.glyphs.size(), 9u);  // spaces place no glyph
    const int c_start = one.glyphs[6].x;

    // Room up to where "ccc" begins: "aaa bbb" stays, "ccc" wraps to the start of line 2.
    TextLayout two;
    ASSERT_TRUE(vel::imaging::layout_text(text, std::strlen(text), f, c_start, 1000, two));
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].count, 6u);
    EXPECT_EQ(two.glyphs[6].x, 0);
    EXPECT_LE(two.lines[0].ink_right, c_start);

    // Less room than "aaa bbb": three lines.
    TextLayout three;
    // The width ends at the middle 'b', so "bbb" no longer fits after "aaa" and each word gets its
    // own line.
    ASSERT_TRUE(vel::imaging::layout_text(text, std::strlen(text), f, one.glyphs[4].x, 1000, three));
    EXPECT_EQ(three.lines.size(), 3u);

    // A word wider than the line is broken between characters, one at least per line,
    // and no line runs past the width.
    const char* word = "WWWWWWWWWW";
    TextLayout broken;
    ASSERT_TRUE(vel::imaging::layout_text(word, std::strlen(word), f, 30, 10000, broken));
    EXPECT_GT(broken.lines.size(), 2u);
    size_t placed = 0;
    for (const auto& line : broken.lines) {
        EXPECT_GE(line.count, 1u);
        placed += line.count;
    }
    EXPECT_EQ(placed, 10u);

    // Lines that would start below the height limit are not laid out.
    TextLayout cut;
    // A height limit of 1 lets only the first line start, so wrapping stops after one line.
    ASSERT_TRUE(vel::imaging::layout_text(word, std::strlen(word), f, 30, 1, cut));
    EXPECT_EQ(cut.lines.size(), 1u);
}

TEST(TextLayout, HeightSignSelectsCharacterOrCellHeight) {
    TextLayout cell, chars, fallback;
    ASSERT_TRUE(vel::imaging::layout_text("x", 1, font_of(40), 1000, 1000, cell));
    ASSERT_TRUE(vel::imaging::layout_text("x", 1, font_of(-40), 1000, 1000, chars));
    ASSERT_TRUE(vel::imaging::layout_text("x", 1, font_of(0), 1000, 1000, fallback));
    // A cell of 40 pixels: ascent plus descent of about 40.
    EXPECT_NEAR(cell.ascent + (cell.line_height - cell.ascent), 40, 2);
    EXPECT_GT(chars.line_height, cell.line_height);
    EXPECT_LT(fallback.line_height, cell.line_height);
}

TEST(DrawText, InkStaysInsideItsRectangle) {
    TestImage img(60, 40, 4);
    img.fill_constant({0});
    // The rectangle is left, top, right, bottom, with right and bottom exclusive: x must stay in
    // 10..39 and y in 8..29.
    const TextRect rect{10, 8, 40, 30};
    ASSERT_TRUE(vel::imaging::draw_text(img.view(), "WWW WWW WWW WWW", font_of(-14), rect,
                                        kRed, TextBlend::Straight));
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (ink(img, x, y) == 0) continue;
            ++inked;
            EXPECT_TRUE(x >= 10 && x < 40 && y >= 8 && y < 30) << x << "," << y;
        }
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(img.margins_intact());
}

TEST(DrawText, OffPageAndBadInputDrawNothing) {
    TestImage img(20, 10, 3);
    img.fill_constant({50});
    const std::vector<uint8_t> before = img.pixels();
    const LogicalFont f = font_of(-12);
    // Origins at the int32 limits, and an empty rectangle (left equal to right), still return true
    // but must draw nothing.
    for (const TextRect r : {TextRect{INT32_MAX, 0, 20, 10}, TextRect{0, INT32_MAX, 20, 10},
                             TextRect{INT32_MIN, INT32_MIN, INT32_MIN + 5, 10},
                             TextRect{5, 5, 5, 10}})
        EXPECT_TRUE(vel::imaging::draw_text(img.view(), "Hello", f, r, kRed, TextBlend::Straight));
    EXPECT_TRUE(vel::imaging::draw_text(img.view(), "", f, {0, 0, 20, 10}, kRed,
                                        TextBlend::Straight));
    EXPECT_FALSE(vel::imaging::draw_text(img.view(), nullptr, f, {0, 0, 20, 10}, kRed,
                                         TextBlend::Straight));
    EXPECT_EQ(img.pixels(), before);

    // Far to the left: only the end of a long line can show.
    EXPECT_TRUE(vel::imaging::draw_text(img.view(), "MMMMMMMMMMMMMMMMMMMMMMMMM", f,
                                        {INT32_MIN / 2, 0, 20, 10}, kRed, TextBlend::Straight));
    EXPECT_TRUE(img.margins_intact());
}

TEST(DrawText, MissingAndUnterminatedFaceNamesFallBackToTheDefaultFont) {
    TestImage fallback(40, 20, 4), plain(40, 20, 4), odd(40, 20, 4);
    for (TestImage* t : {&fallback, &plain, &odd}) t->fill_constant({0});
    ASSERT_TRUE(vel::imaging::draw_text(fallback.view(), "Ag", font_of(-14, "No Such Face 0x7f"),
                                        {0, 0, 40, 20}, kRed, TextBlend::Straight));
    ASSERT_TRUE(vel::imaging::draw_text(plain.view(), "Ag", font_of(-14, ""), {0, 0, 40, 20},
                                        kRed, TextBlend::Straight));
    EXPECT_EQ(fallback.pixels(), plain.pixels());
    LogicalFont unterminated = font_of(-14);
    // The face name is filled with 'Q' and has no terminating zero, so the name must be read only
    // up to its fixed size.
    std::memset(unterminated.face_name, 'Q', sizeof unterminated.face_name);
    EXPECT_TRUE(vel::imaging::draw_text(odd.view(), "Ag", unterminated, {0, 0, 40, 20}, kRed,
                                        TextBlend::Straight));
    EXPECT_TRUE(odd.margins_intact());
}

// The row of the first line's underline: full ink from the left edge to the line's end.
TEST(DrawText, UnderlineAndStrikeOutAddFullRowsOfInk) {
    for (const bool strike : {false, true}) {
        SCOPED_TRACE(strike ? "strike-out" : "underline");
        LogicalFont f = font_of(-20);
        TestImage bare(80, 40, 4), barred(80, 40, 4);
        bare.fill_constant({0});
        barred.fill_constant({0});
        ASSERT_TRUE(vel::imaging::draw_text(bare.view(), "nun", f, {2, 2, 80, 40}, kRed,
                                            TextBlend::Straight));
        (strike ? f.strike_out : f.underline) = 1;
        ASSERT_TRUE(vel::imaging::draw_text(barred.view(), "nun", f, {2, 2, 80, 40}, kRed,
                                            TextBlend::Straight));
        TextLayout lay;
        // The layout uses the rectangle's size, 80 - 2 by 40 - 2, and its coordinates are then
        // shifted by the rectangle's origin of 2.
        ASSERT_TRUE(vel::imaging::layout_text("nun", 3, f, 78, 38, lay));
        ASSERT_EQ(lay.lines.size(), 1u);
        const int right = 2 + lay.lines[0].ink_right;
        int full_rows = 0;
        for (int y = 0; y < 40; ++y) {
            bool full = true, bare_full = true;
            for (int x = 2; x < right; ++x) {
                full = full && ink(barred, x, y) == 255;
                bare_full = bare_full && ink(bare, x, y) == 255;
            }
            // Only rows that are full in the barred image but not in the plain one count, so rows
            // already filled by glyph strokes are left out.
            if (full && !bare_full) {
                ++full_rows;
                // Below the baseline for an underline, above it for a strike-out.
                const int baseline = 2 + lay.lines[0].baseline;
                EXPECT_TRUE(strike ? y < baseline : y >= baseline) << y;
                // The bar stops at ink_right: the column just past it matches the plain image.
                EXPECT_EQ(ink(barred, right, y), ink(bare, right, y));
            }
        }
        EXPECT_GE(full_rows, 1);
    }
}

// Over transparent black, straight blending keeps the text colour at every coverage, while
// premultiplied blending leaves colour x coverage / 255 (rounded).
TEST(DrawText, BlendModesOverTransparentPixels) {
    const uint32_t colour = 200 | 100 << 8 | 40 << 16 | 255u << 24;
    for (const TextBlend mode : {TextBlend::Straight, TextBlend::Premultiplied}) {
        TestImage img(50, 30, 4);
        img.fill_constant({0});
        ASSERT_TRUE(vel::imaging::draw_text(img.view(), "Sa", font_of(-22), {1, 1, 50, 30},
                                            colour, mode));
        int partial = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                const int a = ink(img, x, y);
                if (a == 0) continue;
                if (a < 255) ++partial;
                const int want[3] = {200, 100, 40};
                for (int c = 0; c < 3; ++c) {
                    const int expected =
                        mode == TextBlend::Straight ? want[c] : (want[c] * a + 127) / 255;
                    EXPECT_EQ(img.at(x, y, c), expected) << x << "," << y;
                }
            }
        // More than 5 pixels must have partial coverage, so both formulas are tested on
        // anti-aliased edge pixels and not only on full ink.
        EXPECT_GT(partial, 5);  // anti-aliased edges
    }
}

TEST(DrawText, FontRecordBytesRoundTrip) {
    uint8_t bytes[60];
    // Byte i holds (i x 7 + 1) mod 256, so bytes 0..3 are 1, 8, 15, 22, and every field reads a
    // different value.
    for (int i = 0; i < 60; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    const LogicalFont f = vel::imaging::font_from_bytes(bytes);
    // Little-endian height from bytes 1, 8, 15, 22.
    EXPECT_EQ(f.height, 1 | 8 << 8 | 15 << 16 | 22 << 24);
    EXPECT_EQ(f.italic, bytes[20]);
    EXPECT_EQ(f.pitch_and_family, bytes[27]);
    EXPECT_EQ(static_cast<uint8_t>(f.face_name[0]), bytes[28]);
    uint8_t back[60];
    vel::imaging::font_to_bytes(f, back);
    // Writing back has to reproduce all 60 bytes, including the bytes no field is checked against
    // above.
    EXPECT_EQ(std::memcmp(back, bytes, 60), 0);
}

}  // namespace
