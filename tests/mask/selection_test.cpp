// The flood fill, magic wand, rectangle and ellipse selections. Expected masks and pixels
// are worked by hand on small pictures.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

#include "engine/mask_plane.h"
#include "engine/page.h"
#include "mask/selection.h"
#include "mask_fixture.h"
#include "process/ipl_buffers.h"
#include "subsystem_reset.h"
#include "velcore.h"

namespace {

// The 6 x 4 picture of the table below. Letters: A (200, 40, 40), a (203, 42, 40), which
// lies at squared distance 3^2 + 2^2 = 13 from A, B (20, 20, 200), C (40, 200, 40), all
// opaque, and T transparent black. Region tolerance t = trunc(f x 3.9015): f = 3 gives 11
// (a is not similar to A), f = 4 gives 15 (it is). A and the a at (3, 0) touch the A on
// the left only diagonally, through (1, 2) and (2, 3).
constexpr int kTW = 6, kTH = 4;
const char* const kPicture[kTH] = {
    "AABaAA",
    "ABBACA",
    "BABACA",
    "ABAACT",
};

void letter_rgba(char c, uint8_t* p) {
    auto set = [p](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    switch (c) {
        case 'A': set(200, 40, 40, 255); break;
        case 'a': set(203, 42, 40, 255); break;
        case 'B': set(20, 20, 200, 255); break;
        case 'C': set(40, 200, 40, 255); break;
        case 'T': set(0, 0, 0, 0); break;
        case 'F': set(10, 250, 10, 255); break;  // the fill colour, opaque
        case 'K': set(1, 0, 0, 0); break;        // the key colour, erased
        default: set(99, 99, 99, 99); break;
    }
}

std::vector<uint8_t> picture_of(const char* const rows[kTH]) {
    std::vector<uint8_t> v(kTW * kTH * 4);
    for (int y = 0; y < kTH; ++y)
        for (int x = 0; x < kTW; ++x) letter_rgba(rows[y][x], &v[(y * kTW + x) * 4]);
    return v;
}

struct ToolCase {
    const char* label;
    bool fill;  // fill: expected rows are pixels; wand: '#' selected, '.' untouched
    int layer;
    int x, y, f;
    const char* mode;
    const char* expected[kTH];
};

const ToolCase kToolCases[] = {
    // Wand, amount 100: selected pixels become 0, the rest stay 65535.
    {"WandConnectedSeedRegionOnly", false, 2, 0, 0, 4, "Connected",
     {"##....", "#.....", "......", "......"}},
    {"WandConnectedTakesTheNearColour", false, 2, 4, 0, 4, "Connected",
     {"...###", "...#.#", "...#.#", "..##.."}},
    {"WandConnectedBelowTheDistance", false, 2, 4, 0, 3, "Connected",
     {"....##", ".....#", ".....#", "......"}},
    {"WandNonConnectedExact", false, 2, 0, 0, 0, "Non-connected",
     {"##..##", "#..#.#", ".#.#.#", "#.##.."}},
    {"WandNonConnectedNear", false, 2, 0, 0, 4, "Non-connected",
     {"##.###", "#..#.#", ".#.#.#", "#.##.."}},
    // Range modes: f = 5000 is 10 %, T = 25 (channels, luminance), 18 degrees (hue).
    {"WandColorRange", false, 2, 0, 0, 5000, "Color Range",
     {"##.###", "#..#.#", ".#.#.#", "#.##.."}},
    // Luminance: A 93, a 95, B 80, C 93, T 0.
    {"WandLuminanceRange", false, 2, 0, 0, 5000, "Luminance Range",
     {"######", "######", "######", "#####."}},
    // Hue: A 0, a 0.7; B 240 and C 120 are far; the grey T (-1) is one degree off.
    {"WandHueRange", false, 2, 0, 0, 5000, "Hue Range",
     {"##.###", "#..#.#", ".#.#.#", "#.##.#"}},
    {"WandAlphaConnected", false, 2, 0, 0, 0, "Alpha Connected",
     {"######", "######", "######", "#####."}},
    {"WandAlphaConnectedTransparentSeed", false, 2, 5, 3, 0, "Alpha Connected",
     {"......", "......", "......", ".....#"}},
    {"WandAlphaConnectedNotOnTheBackground", false, 1, 0, 0, 0, "Alpha Connected",
     {"......", "......", "......", "......"}},
    {"WandAlphaNonConnected", false, 2, 5, 3, 0, "Alpha Non-connected",
     {"......", "......", "......", ".....#"}},
    {"WandAlphaNonConnectedOpaqueSeed", false, 1, 0, 0, 0, "Alpha Non-connected",
     {"######", "######", "######", "#####."}},
    // Fill in (10, 250, 10); the key colour is (1, 0, 0), since T holds (0, 0, 0).
    {"FillPaintConnected", true, 2, 0, 0, 4, "Paint Connected",
     {"FFBaAA", "FBBACA", "BABACA", "ABAACT"}},
    {"FillPaintConnectedTransparentSeed", true, 2, 5, 3, 0, "Paint Connected",
     {"AABaAA", "ABBACA", "BABACA", "ABAACF"}},
    // Non-connected replaces colour only; the seed colour of a transparent pixel reads as
    // white, which no pixel has.
    {"FillPaintNonConnected", true, 2, 0, 0, 4, "Paint Non-connected",
     {"FFBFFF", "FBBFCF", "BFBFCF", "FBFFCT"}},
    {"FillPaintNonConnectedTransparentSeed", true, 2, 5, 3, 4, "Paint Non-connected",
     {"AABaAA", "ABBACA", "BABACA", "ABAACT"}},
    {"FillEraseConnected", true, 2, 4, 0, 4, "Erase Connected",
     {"AABKKK", "ABBKCK", "BABKCK", "ABKKCT"}},
    {"FillEraseConnectedPaintsTheBackground", true, 1, 4, 0, 4, "Erase Connected",
     {"AABFFF", "ABBFCF", "BABFCF", "ABFFCT"}},
    {"FillEraseNonConnected", true, 2, 0, 0, 4, "Erase Non-connected",
     {"KKBKKK", "KBBKCK", "BKBKCK", "KBKKCT"}},
    {"FillEraseNonConnectedPaintsTheBackground", true, 1, 0, 0, 4, "Erase Non-connected",
     {"FFBFFF", "FBBFCF", "BFBFCF", "FBFFCT"}},
    {"FillPaintAlphaConnected", true, 2, 5, 3, 0, "Paint Alpha Connected",
     {"AABaAA", "ABBACA", "BABACA", "ABAACF"}},
    {"FillPaintAlphaConnectedNotOnTheBackground", true, 1, 5, 3, 0, "Paint Alpha Connected",
     {"AABaAA", "ABBACA", "BABACA", "ABAACT"}},
    {"FillPaintAlphaNonConnected", true, 2, 0, 0, 0, "Paint Alpha Non-Connected",
     {"FFFFFF", "FFFFFF", "FFFFFF", "FFFFFT"}},
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.label;
}

class ToolTable : public ::testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kTW, kTH, 32, 0);
        VEL_CreateLayer(1, kTW, kTH);
        VEL_CreateLayer(2, kTW, kTH);
    }
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
    }
};

TEST_P(ToolTable, GivesTheHandWorkedResult) {
    const ToolCase& c = GetParam();
    VEL_SetLayer(c.layer);
    const std::vector<uint8_t> picture = picture_of(kPicture);
    VEL_LoadRGBA32(picture.data(), kTW * 4, 0);
    if (c.fill) {
        VEL_IPLFloodFill(10, 250, 10, c.x, c.y, c.f, c.mode);
        std::vector<uint8_t> out(kTW * kTH * 4);
        VEL_GetRGBA32Layer(out.data(), kTW * 4, c.layer);
        EXPECT_EQ(out, picture_of(c.expected));
        EXPECT_EQ(vel::writable_mask()[0], 65535);
    } else {
        VEL_IPLMaskWand(c.x, c.y, c.f, 100, c.mode);
        for (int y = 0; y < kTH; ++y) {
            std::string row;
            for (int x = 0; x < kTW; ++x) {
                const uint16_t m = vel::writable_mask()[y * kTW + x];
                row += m == 0 ? '#' : m == 65535 ? '.' : '?';
            }
            EXPECT_EQ(row, c.expected[y]) << "row " << y;
        }
        std::vector<uint8_t> out(kTW * kTH * 4);
        VEL_GetRGBA32Layer(out.data(), kTW * 4, c.layer);
        EXPECT_EQ(out, picture);  // the wand leaves the layer alone
    }
    EXPECT_EQ(vel::process::src32(), nullptr);  // the working buffer is freed
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ToolTable, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                             return std::string(info.param.label);
                         });

class Selection : public MaskTest {
protected:
    // The table's picture in the top-left corner of the 16 x 12 page, B elsewhere.
    static void load_corner_picture() {
        std::vector<uint8_t> page_picture = solid_rgba32(kW, kH, 20, 20, 200, 255);
        const std::vector<uint8_t> small = picture_of(kPicture);
        for (int y = 0; y < kTH; ++y)
            std::memcpy(&page_picture[static_cast<size_t>(y) * kW * 4], &small[y * kTW * 4],
                        kTW * 4);
        VEL_LoadRGBA32(page_picture.data(), kW * 4, 0);
    }
    // Rows y0..y1 of the mask's first x_count columns: '#' protected, '.' otherwise.
    static std::string ellipse_rows(int y0, int y1, int x_count) {
        std::string s;
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < x_count; ++x) s += mask_at(x, y) == 0 ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

TEST_F(Selection, SeedsOutsideThePageChangeNothing) {
    load_corner_picture();
    const std::vector<uint8_t> before = layer8();
    const int seeds[][2] = {{-1, 0}, {0, -1}, {kW, 0}, {0, kH}, {INT_MIN, INT_MAX}, {INT_MAX, 0}};
    for (const auto& s : seeds) {
        VEL_IPLFloodFill(10, 250, 10, s[0], s[1], 4, "Paint Connected");
        VEL_IPLFloodFill(10, 250, 10, s[0], s[1], 4, "Paint Non-connected");
        VEL_IPLMaskWand(s[0], s[1], 4, 100, "Connected");
        VEL_IPLMaskWand(s[0], s[1], 4, 100, "Color Range");
    }
    EXPECT_EQ(layer8(), before);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
}

TEST_F(Selection, ToleranceIsLimitedToZeroAndTheFullScale) {
    EXPECT_EQ(vel::mask::region_tolerance(0), 0);
    EXPECT_EQ(vel::mask::region_tolerance(3), 11);
    EXPECT_EQ(vel::mask::region_tolerance(4), 15);
    EXPECT_EQ(vel::mask::region_tolerance(5000), 19507);  // 10 %: 19507.5
    EXPECT_EQ(vel::mask::region_tolerance(50000), 195075);
    EXPECT_EQ(vel::mask::region_tolerance(-7), 0);
    EXPECT_EQ(vel::mask::region_tolerance(INT_MAX), 195075);

    load_corner_picture();
    // A negative tolerance fills only the seed's own colour: from (4, 0) the a at (3, 0)
    // stays, which cuts the region to four pixels.
    VEL_IPLMaskWand(4, 0, -100, 100, "Connected");
    EXPECT_EQ(mask_at(4, 0), 0);
    EXPECT_EQ(mask_at(5, 2), 0);
    EXPECT_EQ(mask_at(3, 0), 65535);
    EXPECT_EQ(mask_at(3, 1), 65535);
    // A huge tolerance takes the whole page.
    VEL_IPLMaskWand(0, 0, INT_MAX, 100, "Connected");
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 0));
}

TEST_F(Selection, WandAmountsAreLimitedPercentages) {
    load_corner_picture();
    struct Case {
        int32_t d;
        uint16_t expected;
    };
    // trunc(d x 2.559): 100 -> 255 (0), 0 -> 0 (0xff00), 50 -> 127 (128 x 256), 1 -> 2.
    const Case cases[] = {{100, 0},     {0, 0xff00},   {50, 0x8000}, {1, 0xfd00},
                          {150, 0},     {-20, 0xff00}, {INT_MAX, 0}, {INT_MIN, 0xff00}};
    for (const Case& c : cases) {
        fill_mask(1234);
        VEL_IPLMaskWand(0, 0, 0, c.d, "Connected");
        EXPECT_EQ(mask_at(0, 0), c.expected) << c.d;
        EXPECT_EQ(mask_at(2, 0), 1234) << c.d;  // outside the region: untouched
    }
}

TEST_F(Selection, UnknownModeNamesDoNothingButFreeTheBuffer) {
    load_corner_picture();
    const std::vector<uint8_t> before = layer8();
    const char* names[] = {"connected", "Connected ", "", nullptr, "Non-Connected",
                           "Paint Alpha Non-connected", "Paint connected", "Erase Connected\n"};
    for (const char* n : names) {
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLFloodFill(10, 250, 10, 0, 0, 4, n);
        EXPECT_EQ(vel::process::src32(), nullptr);
        VEL_IPLMaskWand(0, 0, 4, 100, n);
        EXPECT_EQ(vel::process::src32(), nullptr);
    }
    // Fill names are not wand names and the reverse.
    VEL_IPLMaskWand(0, 0, 4, 100, "Paint Connected");
    VEL_IPLFloodFill(10, 250, 10, 0, 0, 4, "Connected");
    EXPECT_EQ(layer8(), before);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
}

TEST_F(Selection, FillHonoursTheMask) {
    load_corner_picture();
    set_mask(1, 0, 0);  // protected: keeps A
    VEL_IPLFloodFill(10, 250, 10, 0, 0, 4, "Paint Connected");
    const std::vector<uint8_t> out = layer8();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<uint8_t>{10, 250, 10, 255, 200, 40, 40, 255}));
}

TEST_F(Selection, RectangleSelectsItsPixelsAndQuantisesTheRest) {
    fill_mask(0x1234);
    set_mask(0, 0, 0xff80);
    set_mask(15, 11, 0x00ff);
    VEL_IPLMaskRectangle(5, 4, 2, 1, 0);  // corners in any order, edges included
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 4;
            uint16_t expected = inside ? 65535 : 0x1200;
            if (x == 0 && y == 0) expected = 65535;  // 0xff80 passes through 8 bits as open
            if (x == 15 && y == 11) expected = 0;
            EXPECT_EQ(mask_at(x, y), expected) << x << "," << y;
        }
    VEL_IPLMaskRectangle(2, 1, 2, 1, 100);
    EXPECT_EQ(mask_at(2, 1), 0);
    VEL_IPLMaskRectangle(3, 1, 3, 1, 50);  // e = 127
    EXPECT_EQ(mask_at(3, 1), 0x8000);
}

TEST_F(Selection, RectanglesOutsideThePageAreClipped) {
    VEL_IPLMaskRectangle(-5, -5, 1, 1, 100);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(mask_at(x, y), x <= 1 && y <= 1 ? 0 : 65535) << x << "," << y;
    fill_mask(0x1234);
    VEL_IPLMaskRectangle(20, 20, 30, 30, 100);  // wholly outside: only the quantising
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 0x1200));
    VEL_IPLMaskRectangle(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 100);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 0));
}

TEST_F(Selection, EllipseRadiiAreAtLeastTwo) {
    // Corners 2 pixels apart: radii 1 become 2, centre (5 + 2, 5 + 2): the 13 pixels with
    // dx^2 + dy^2 <= 4.
    VEL_IPLMaskEllipse(7, 7, 5, 5, 100);
    EXPECT_EQ(ellipse_rows(4, 10, 11),
              "...........\n"
              ".......#...\n"
              "......###..\n"
              ".....#####.\n"
              "......###..\n"
              ".......#...\n"
              "...........\n");
}

TEST_F(Selection, EllipseFillsTheBoundingBoxShape) {
    // Radii 5 and 3 about (5, 3): rows dy = 0, 1, 2, 3 reach |dx| <= 5, 4, 3, 0.
    VEL_IPLMaskEllipse(0, 0, 10, 6, 100);
    EXPECT_EQ(ellipse_rows(0, 7, 12),
              ".....#......\n"
              "..#######...\n"
              ".#########..\n"
              "###########.\n"
              ".#########..\n"
              "..#######...\n"
              ".....#......\n"
              "............\n");
}

TEST_F(Selection, EllipsesPartlyOrWhollyOutsideStayInThePage) {
    VEL_IPLMaskEllipse(-10, -10, 4, 4, 100);  // centre (-3, -3), radius 7: takes (0, 0), (3, 0)
    EXPECT_EQ(mask_at(3, 0), 0);
    EXPECT_EQ(mask_at(4, 0), 65535);
    EXPECT_EQ(mask_at(0, 0), 0);
    EXPECT_EQ(mask_at(kW - 1, kH - 1), 65535);
    VEL_IPLMaskEllipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100);  // the page lies inside
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 0));
    fill_mask(65535);
    VEL_IPLMaskEllipse(INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX, 100);
    VEL_IPLMaskEllipse(1000, 1000, 2000, 3000, 100);
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
}

// A spiral path one pixel wide through the whole page, walls one pixel wide between its
// laps: white path on black. Returns the number of path pixels.
size_t draw_spiral(std::vector<uint8_t>& rgba, int w, int h) {
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    size_t count = 0;
    int x = 0, y = 0;
    auto mark = [&] {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        if (p[0] == 0) ++count;
        p[0] = p[1] = p[2] = 255;
    };
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    auto walk = [&](int dir, int steps) {
        for (int i = 0; i < steps; ++i) {
            x += dx[dir];
            y += dy[dir];
            mark();
        }
    };
    mark();
    walk(0, w - 1);
    walk(1, h - 1);
    walk(2, w - 1);
    for (int lw = w - 3, lh = h - 3; lw > 0 && lh > 0; lw -= 2, lh -= 2) {
        walk(3, lh);
        walk(0, lw);
        lw -= 2;
        lh -= 2;
        if (lw <= 0 || lh <= 0) break;
        walk(1, lh);
        walk(2, lw);
    }
    return count;
}

TEST(SelectionMaze, ASpiralThroughTheWholePageIsFilled) {
    constexpr int w = 1001, h = 801;
    VEL_CreateImage(nullptr, w, h, 32, 0);
    VEL_CreateLayer(1, w, h);
    VEL_CreateLayer(2, w, h);
    VEL_SetLayer(2);
    std::vector<uint8_t> maze;
    const size_t path = draw_spiral(maze, w, h);
    ASSERT_GT(path, static_cast<size_t>(w) * h / 3);
    VEL_LoadRGBA32(maze.data(), w * 4, 0);
    VEL_IPLFloodFill(10, 250, 10, 0, 0, 0, "Paint Connected");
    std::vector<uint8_t> out(maze.size());
    VEL_GetRGBA32Layer(out.data(), w * 4, 2);
    size_t filled = 0, walls_changed = 0;
    for (size_t i = 0; i < out.size(); i += 4) {
        if (maze[i] == 255) filled += out[i] == 10 && out[i + 1] == 250;
        else walls_changed += out[i] != 0 || out[i + 1] != 0;
    }
    EXPECT_EQ(filled, path);
    EXPECT_EQ(walls_changed, 0u);
    VEL_DeleteImage();
    reset_subsystems();
}

}  // namespace

namespace {

// After a page resize the layers keep their old size until the host makes them again; the
// tools refuse such a layer rather than fill it from a blank copy.
TEST_F(Selection, LayersOfAnotherSizeAreRefused) {
    load_corner_picture();
    VEL_DeleteLayer(2);
    VEL_CreateLayer(2, kW - 3, kH + 5);
    VEL_SetLayer(2);
    std::vector<uint16_t> before(static_cast<size_t>(kW - 3) * (kH + 5) * 4);
    std::memcpy(before.data(), vel::page().current->px(), before.size() * 2);
    VEL_IPLFloodFill(10, 250, 10, 0, 0, 50000, "Paint Connected");
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    VEL_IPLMaskWand(0, 0, 50000, 100, "Connected");
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    EXPECT_EQ(0, std::memcmp(before.data(), vel::page().current->px(), before.size() * 2));
    EXPECT_EQ(mask_copy(), std::vector<uint16_t>(kW * kH, 65535));
}

}  // namespace
