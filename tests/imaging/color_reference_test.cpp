// The colour-model conversions against independent references: a table of HSV and HSL
// values computed by Python's colorsys (tests/data/colour/make_hsv_hsl_table.py) and
// published CIE L*a*b* values of sRGB colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/color_models.h"

namespace {
using namespace vel::imaging;

struct Row {
    int r, g, b;
    double hsv_h, hsv_s, hsv_v, hsl_h, hsl_s, hsl_l;
};

std::vector<Row> load_table() {
    std::ifstream in(std::string(VELCORE_TEST_DATA) + "/colour/hsv_hsl_table.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Row r{};
        s >> r.r >> r.g >> r.b >> r.hsv_h >> r.hsv_s >> r.hsv_v >> r.hsl_h >> r.hsl_s >> r.hsl_l;
        if (s) rows.push_back(r);
    }
    return rows;
}

// Hues compared on the circle (359.9999 and 0 are neighbours).
double hue_gap(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

TEST(ColorReference, HsvAndHslMatchColorsysBothWays) {
    const std::vector<Row> rows = load_table();
    ASSERT_EQ(rows.size(), 616u);
    for (const Row& t : rows) {
        SCOPED_TRACE(::testing::Message() << t.r << " " << t.g << " " << t.b);
        const double r = t.r / 255.0, g = t.g / 255.0, b = t.b / 255.0;
        const bool grey = t.r == t.g && t.g == t.b;

        double h = 0, s = 0.75, v = 0;
        rgb_to_hsv(r, g, b, h, s, v);
        EXPECT_NEAR(v, t.hsv_v, 1e-12);
        if (grey) {
            EXPECT_EQ(h, -1);      // no hue
            EXPECT_EQ(s, 0.75);    // saturation output untouched
        } else {
            EXPECT_LT(hue_gap(h, t.hsv_h), 1e-9);
            EXPECT_NEAR(s, t.hsv_s, 1e-12);
        }
        // Back from the reference's values.
        double rr = 0, gg = 0, bb = 0;
        hsv_to_rgb(t.hsv_h, t.hsv_s, t.hsv_v, rr, gg, bb);
        EXPECT_NEAR(rr, r, 1e-9);
        EXPECT_NEAR(gg, g, 1e-9);
        EXPECT_NEAR(bb, b, 1e-9);

        double hl = 0, sl = 0, l = 0;
        rgb_to_hsl(r, g, b, hl, sl, l);
        EXPECT_LT(hue_gap(hl, t.hsl_h), 1e-9);
        EXPECT_NEAR(sl, t.hsl_s, 1e-9);
        EXPECT_NEAR(l, t.hsl_l, 1e-12);
        hsl_to_rgb(t.hsl_h, t.hsl_s, t.hsl_l, rr, gg, bb);
        EXPECT_NEAR(rr, r, 1e-9);
        EXPECT_NEAR(gg, g, 1e-9);
        EXPECT_NEAR(bb, b, 1e-9);
        // The byte round trip truncates: the same byte or one below.
        uint8_t back[3];
        hsl_to_rgb(hl, sl, l, back);
        const int want[3] = {t.r, t.g, t.b};
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(back[c], want[c]);
            EXPECT_GE(back[c], want[c] - 1);
        }
    }
}

TEST(ColorReference, LabOfSecondariesGreysAndBlackMatchPublishedValues) {
    // CIE L*a*b* (D65, 2 degrees) of sRGB colours as published in colour-science tables.
    const struct { int r, g, b; double L, a, bb; } cases[] = {
        {255, 255, 0, 97.14, -21.55, 94.48},   // yellow
        {0, 255, 255, 91.11, -48.09, -14.13},  // cyan
        {255, 0, 255, 60.32, 98.23, -60.82},   // magenta
        {0, 0, 0, 0.0, 0.0, 0.0},
        {128, 128, 128, 53.59, 0.0, 0.0},      // mid grey
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b);
        double x = 0, y = 0, z = 0, L = 0, a = 0, b = 0;
        rgb_to_xyz(c.r / 255.0, c.g / 255.0, c.b / 255.0, x, y, z);
        xyz_to_lab(x, y, z, L, a, b);
        EXPECT_NEAR(L, c.L, 0.05);
        EXPECT_NEAR(a, c.a, 0.2);
        EXPECT_NEAR(b, c.bb, 0.2);
        // The byte table gives exactly the values of the general conversion.
        double x8 = 0, y8 = 0, z8 = 0;
        rgb8_to_xyz(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), x8, y8, z8);
        EXPECT_EQ(x8, x);
        EXPECT_EQ(y8, y);
        EXPECT_EQ(z8, z);
    }
}

}  // namespace

namespace {

TEST(ColorReference, EncodedByteTableMatchesTheFormulaOnEveryBoundary) {
    using namespace vel::imaging;
    // Around each byte boundary (the linear value whose encoding is k / 255, from the
    // inverse curve) and on a spread of values from below 0 to above 1.
    for (int k = 1; k < 256; ++k) {
        const double e = k / 255.0;
        const double linear = e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
        double c = linear;
        for (int i = 0; i < 64; ++i) c = std::nextafter(c, 0.0);
        for (int i = 0; i < 128; ++i, c = std::nextafter(c, 2.0))
            ASSERT_EQ(encoded_byte(c), encoded_byte_reference(c)) << k << " " << c;
    }
    for (int i = -1000; i <= 13000; ++i) {
        const double c = i / 10000.0 + 1e-7 * (i % 7);
        ASSERT_EQ(encoded_byte(c), encoded_byte_reference(c)) << c;
    }
    for (double c : {0.0031308, std::nextafter(0.0031308, 1.0), -5.0, 7.0})
        EXPECT_EQ(encoded_byte(c), encoded_byte_reference(c)) << c;
}

}  // namespace
