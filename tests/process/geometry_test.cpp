// Page geometry through the exports: resize with named filters, canvas resize with anchors,
// crop, quarter turns, flips and pan. Expected pixels are worked by hand on small pages
// whose every pixel has its own colour.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/mask_plane.h"
#include "engine/page.h"
#include "page_fixture.h"
#include "process/ipl_buffers.h"
#include "subsystem_reset.h"
#include "velcore.h"

namespace {

using Px = std::array<int, 4>;

// The colour of pixel (x, y) in the test pictures: unique per position, opaque.
Px marked(int x, int y) {
    return {x + 1, y + 1, 7, 255};
}

class GeometryTest : public ::testing::Test {
protected:
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
    }

    // A w x h page with layers 1..layers, every one holding marked() pixels (layer n's
    // blue is 7 + n so that the layers differ) and its options set.
    static void make_page(int w, int h, int layers) {
        VEL_CreateImage(nullptr, w, h, 32, 0);
        for (int n = 1; n <= layers; ++n) {
            ASSERT_EQ(VEL_CreateLayer(n, w, h), 1);
            VEL_SetLayerOptions(n, 1, 0, 100, "Normal");
            load(n, w, h, [n](int x, int y) {
                Px p = marked(x, y);
                p[2] += n;
                return p;
            });
        }
        VEL_SetLayer(layers);
    }

    template <class F>
    static void load(int n, int w, int h, F colour) {
        std::vector<uint8_t> buf(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Px p = colour(x, y);
                for (int c = 0; c < 4; ++c)
                    buf[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(p[c]);
            }
        VEL_LoadRGBA32Layer(buf.data(), w * 4, n, 0, 0, w, h, 0);
    }

    static const vel::LayerRecord& layer(int n) {
        return vel::page().layers[static_cast<size_t>(n)];
    }

    // High bytes of layer n at (x, y).
    static Px at(int n, int x, int y) {
        const uint16_t* p = layer(n).at(x, y);
        return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
    }
    static Px marked_in(int n, int x, int y) {
        Px p = marked(x, y);
        p[2] += n;
        return p;
    }
    static std::vector<uint16_t> copy_of(int n) {
        const vel::LayerRecord& l = layer(n);
        return {l.px(), l.px() + static_cast<size_t>(l.width) * l.height * 4};
    }
};

// ---- Resize --------------------------------------------------------------------------

TEST_F(GeometryTest, EveryNamedResizeRebuildsEveryLayerAtTheNewSize) {
    const char* names[] = {"Area Average", "Nearest Neighbor", "Bilinear", "Bicubic",  "Box",
                           "Triangle",     "Hamming",          "Gaussian", "Bell",     "B-Spline",
                           "Cubic 1",      "Cubic 2",          "Lanczos3", "Mitchell", "Sinc",
                           "Hermite",      "Hanning",          "Catrom"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        make_page(12, 8, 3);
        // A constant picture stays constant under every resize (the weights sum to one).
        load(3, 12, 8, [](int, int) { return Px{90, 140, 210, 255}; });
        VEL_IPLResize(6, 5, name);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(layer(n).width, 6);
            EXPECT_EQ(layer(n).height, 5);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(at(3, x, y), (Px{90, 140, 210, 255}));
        EXPECT_EQ(vel::page().width, 12);  // only VEL_NewSize changes the page
        VEL_DeleteImage();
    }
}

TEST_F(GeometryTest, ResizeFilterNamesMustMatchExactly) {
    for (const char* name : {"lanczos3", "Bicubic ", "LANCZOS3", "Lanczos", "", " Box"}) {
        SCOPED_TRACE(name);
        make_page(8, 6, 2);
        const std::vector<uint16_t> before = copy_of(2);
        VEL_IPLResize(4, 3, name);
        EXPECT_EQ(layer(2).width, 8);
        EXPECT_EQ(copy_of(2), before);
        EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
        VEL_DeleteImage();
    }
    make_page(8, 6, 1);
    VEL_IPLResize(4, 3, nullptr);
    EXPECT_EQ(layer(1).width, 8);
}

// Nearest neighbour doubling copies source pixel floor((o + 1/2) / 2) = o / 2; enlarging
// a constant picture keeps it constant too.
TEST_F(GeometryTest, ResizedPixelsComeFromTheOldPicture) {
    make_page(4, 3, 2);
    VEL_IPLResize(8, 6, "Nearest Neighbor");
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(at(2, x, y), marked_in(2, x / 2, y / 2));
    VEL_DeleteImage();

    make_page(9, 7, 1);
    load(1, 9, 7, [](int, int) { return Px{90, 140, 210, 255}; });
    VEL_IPLResize(4, 11, "Lanczos3");
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(at(1, x, y), (Px{90, 140, 210, 255}));
}

// ---- Canvas resize -------------------------------------------------------------------

struct AnchorCase {
    const char* anchor;
    int old_w, old_h, new_w, new_h;
    int x, y;  // the old picture's offset, worked by hand
};

TEST_F(GeometryTest, AnchorsPlaceTheOldPictureAtTheirOffset) {
    const AnchorCase cases[] = {
        {"MC", 101, 100, 100, 100, 0, 0},   // (100 - 101) / 2 truncates to 0
        {"MR", 101, 100, 100, 100, -1, 0},  // the whole difference
        {"TL", 4, 3, 7, 6, 0, 0},          {"TC", 4, 3, 7, 6, 1, 0},  // 3 / 2 = 1
        {"TR", 4, 3, 7, 6, 3, 0},          {"ML", 4, 3, 7, 6, 0, 1},   {"MC", 4, 3, 7, 6, 1, 1},
        {"MR", 4, 3, 7, 6, 3, 1},          {"BL", 4, 3, 7, 6, 0, 3},   {"BC", 4, 3, 7, 6, 1, 3},
        {"BR", 4, 3, 7, 6, 3, 3},          {"MC", 7, 6, 4, 3, -1, -1},  // -3 / 2 truncates to -1
        {"BR", 7, 6, 4, 3, -3, -3},        {"mc", 7, 6, 4, 3, 0, 0},  // not an anchor: the top left
        {"MCX", 4, 3, 7, 6, 0, 0},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " " + std::to_string(c.old_w) + "x" +
                     std::to_string(c.old_h) + " to " + std::to_string(c.new_w) + "x" +
                     std::to_string(c.new_h));
        make_page(c.old_w, c.old_h, 2);
        VEL_IPLResizePage(c.new_w, c.new_h, c.anchor);
        ASSERT_EQ(layer(2).width, c.new_w);
        ASSERT_EQ(layer(2).height, c.new_h);
        for (int y = 0; y < c.new_h; ++y)
            for (int x = 0; x < c.new_w; ++x) {
                const int ox = x - c.x, oy = y - c.y;
                const bool inside = ox >= 0 && oy >= 0 && ox < c.old_w && oy < c.old_h;
                ASSERT_EQ(at(2, x, y), inside ? marked_in(2, ox, oy) : (Px{0, 0, 0, 0}))
                    << "at " << x << ", " << y;
            }
        VEL_DeleteImage();
    }
}

TEST_F(GeometryTest, GrownCanvasIsWhiteInTheBackgroundAndClearElsewhere) {
    make_page(4, 3, 3);
    VEL_IPLResizePage(6, 5, "TL");
    EXPECT_EQ(at(1, 3, 2), marked_in(1, 3, 2));
    EXPECT_EQ(at(3, 3, 2), marked_in(3, 3, 2));
    for (const auto& [x, y] : {std::pair{5, 0}, std::pair{0, 4}, std::pair{5, 4}}) {
        EXPECT_EQ(at(1, x, y), (Px{255, 255, 255, 255}));
        EXPECT_EQ(at(2, x, y), (Px{0, 0, 0, 0}));
        EXPECT_EQ(at(3, x, y), (Px{0, 0, 0, 0}));
    }
}

// ---- Crop and quarter turns ----------------------------------------------------------

TEST_F(GeometryTest, CropCutsEveryLayerToTheRectangle) {
    make_page(200, 100, 2);
    VEL_IPLCrop(10, 20, 110, 70);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(layer(n).width, 100);
        EXPECT_EQ(layer(n).height, 50);
        EXPECT_EQ(at(n, 0, 0), marked_in(n, 10, 20));
        EXPECT_EQ(at(n, 99, 49), marked_in(n, 109, 69));
    }
    EXPECT_EQ(vel::page().width, 200);
}

TEST_F(GeometryTest, QuarterTurnsSwapTheSidesButNotThePageSize) {
    make_page(300, 200, 2);
    VEL_IPLRotateRight();
    EXPECT_EQ(layer(1).width, 200);
    EXPECT_EQ(layer(1).height, 300);
    EXPECT_EQ(layer(2).width, 200);
    EXPECT_EQ(vel::page().width, 300);
    EXPECT_EQ(vel::page().height, 200);
    VEL_NewSize(nullptr, 200, 300, 32, 0);
    EXPECT_EQ(vel::page().width, 200);
    VEL_IPLAllocSrcBuffer32();  // the current layer is page-sized again
    ASSERT_NE(vel::process::src32(), nullptr);
    EXPECT_EQ(vel::process::src32()[3], 255);
}

// A 3 x 2 picture
//     a b c          right (clockwise):  d a     left (counter-clockwise):  c f
//     d e f                              e b                                b e
//                                        f c                                a d
TEST_F(GeometryTest, RightTurnsClockwiseAndLeftCounterClockwise) {
    make_page(3, 2, 1);
    VEL_IPLRotateRight();
    const int right[3][2][2] = {{{0, 1}, {0, 0}}, {{1, 1}, {1, 0}}, {{2, 1}, {2, 0}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(at(1, x, y), marked_in(1, right[y][x][0], right[y][x][1]));
    VEL_DeleteImage();

    make_page(3, 2, 1);
    VEL_IPLRotateLeft();
    const int left[3][2][2] = {{{2, 0}, {2, 1}}, {{1, 0}, {1, 1}}, {{0, 0}, {0, 1}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(at(1, x, y), marked_in(1, left[y][x][0], left[y][x][1]));
}

// On a 7 x 9 page every pixel: a right turn puts old (x, y) at (h - 1 - y, x), so the old
// bottom-left corner becomes the top-left; a left turn puts it at (y, w - 1 - x).
TEST_F(GeometryTest, QuarterTurnsMoveEveryPixel) {
    const int w = 7, h = 9;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        make_page(w, h, 1);
        right ? VEL_IPLRotateRight() : VEL_IPLRotateLeft();
        ASSERT_EQ(layer(1).width, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int nx = right ? h - 1 - y : y, ny = right ? x : w - 1 - x;
                ASSERT_EQ(at(1, nx, ny), marked_in(1, x, y)) << x << ", " << y;
            }
        EXPECT_EQ(at(1, 0, 0), marked_in(1, right ? 0 : w - 1, right ? h - 1 : 0));
        VEL_DeleteImage();
    }
}

TEST_F(GeometryTest, RebuiltLayersKeepTheirOptionsAndLoseTheLowBytes) {
    make_page(5, 4, 3);
    VEL_SetLayerOptions(2, 0, 1, 50, "Multiply");
    std::vector<uint16_t> px(5 * 4 * 4, 0x12ab);
    VEL_SetRGBA64Layer(px.data(), 5 * 8, 3);
    VEL_IPLRotateLeft();
    EXPECT_EQ(layer(2).visible, 0);
    EXPECT_EQ(layer(2).alpha_lock, 1);
    EXPECT_EQ(layer(2).opacity, 128);
    EXPECT_STREQ(layer(2).mode_name, "Multiply");
    EXPECT_NE(layer(2).mode, 0);
    // The alpha lock does not apply to the rebuilt picture: its alpha is the turned one.
    EXPECT_EQ(at(2, 0, 0), marked_in(2, 4, 0));
    EXPECT_EQ(layer(3).at(1, 1)[0], 0x1200);
    EXPECT_EQ(layer(3).at(1, 1)[3], 0x1200);
}

TEST_F(GeometryTest, TraceLayerAndLayersOfAnotherSizeAreLeftAlone) {
    make_page(6, 4, 2);
    ASSERT_EQ(VEL_CreateLayer(0, 6, 4), 1);
    ASSERT_EQ(VEL_CreateLayer(5, 3, 3), 1);
    const std::vector<uint16_t> trace = copy_of(0), odd = copy_of(5);
    VEL_IPLCrop(1, 1, 5, 3);
    EXPECT_EQ(layer(1).width, 4);
    EXPECT_EQ(layer(2).width, 4);
    EXPECT_EQ(layer(0).width, 6);
    EXPECT_EQ(copy_of(0), trace);
    EXPECT_EQ(layer(5).width, 3);
    EXPECT_EQ(copy_of(5), odd);
}

// ---- Refusals ------------------------------------------------------------------------

TEST_F(GeometryTest, SizesAndRectanglesThePageCannotTakeChangeNothing) {
    make_page(16, 12, 2);
    const std::vector<uint16_t> before = copy_of(2);
    auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(layer(2).width, 16);
        EXPECT_EQ(layer(2).height, 12);
        EXPECT_EQ(copy_of(2), before);
        EXPECT_NE(std::string(VEL_GetLastErrorDetail()), "");
    };
    const int sizes[][2] = {{0, 10},
                            {10, 0},
                            {-5, 10},
                            {10, -1},
                            {10001, 10},
                            {10, 10001},
                            {INT32_MIN, INT32_MIN},
                            {INT32_MAX, 1}};
    for (const auto& s : sizes) {
        VEL_IPLResize(s[0], s[1], "Box");
        unchanged(("resize " + std::to_string(s[0]) + " x " + std::to_string(s[1])).c_str());
        VEL_IPLResizePage(s[0], s[1], "MC");
        unchanged(("canvas " + std::to_string(s[0]) + " x " + std::to_string(s[1])).c_str());
    }
    const int rects[][4] = {{-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 17, 5},
                            {0, 0, 5, 13}, {5, 5, 5, 6},  {5, 5, 6, 5},
                            {6, 5, 5, 6},  {5, 6, 6, 5},  {INT32_MIN, 0, INT32_MAX, 5}};
    for (const auto& r : rects) {
        VEL_IPLCrop(r[0], r[1], r[2], r[3]);
        unchanged(("crop " + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " +
                   std::to_string(r[2]) + ", " + std::to_string(r[3]))
                      .c_str());
    }
    VEL_IPLCrop(0, 0, 16, 12);  // the whole page is a rectangle inside it
    EXPECT_EQ(copy_of(2), before);
    VEL_IPLResize(10000, 1, "Box");  // the largest side the page takes
    EXPECT_EQ(layer(2).width, 10000);
}

TEST_F(GeometryTest, GeometryWithoutAPageDoesNothing) {
    VEL_IPLResize(10, 10, "Box");
    VEL_IPLResizePage(10, 10, "TL");
    VEL_IPLCrop(0, 0, 1, 1);
    VEL_IPLRotateLeft();
    VEL_IPLRotateRight();
    VEL_IPLFlipHorizontal();
    VEL_IPLFlipVertical();
    VEL_IPLPan(1, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_STREQ(VEL_GetLastError(), "");
    for (const vel::LayerRecord& l : vel::page().layers) EXPECT_FALSE(l.has_pixels());
}

// A layer whose new pixels cannot be had keeps its old size and pixels; the old block is
// released only after the new one exists, so the layer is never lost.
TEST_F(GeometryTest, LayerThatCannotBeMadeAgainKeepsItsOldPixels) {
#ifdef VELCORE_UNDER_ASAN
    GTEST_SKIP() << "address-space limits do not mix with the sanitizer's shadow memory";
#endif
    const int status = run_in_child([] {
        make_page(64, 64, 2);
        const std::vector<uint16_t> before = copy_of(2);
        // Room for the new-size scratch buffer (100 MB) but not for a layer (200 MB).
        if (!limit_address_space(160u << 20)) return 10;
        VEL_IPLResize(5000, 5000, "Box");
        if (layer(1).width != 64 || layer(2).width != 64) return 1;
        if (copy_of(2) != before) return 2;
        if (std::string(VEL_GetLastErrorDetail()).find("keeps its old size") == std::string::npos)
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// ---- Flips ---------------------------------------------------------------------------

TEST_F(GeometryTest, FlipsMirrorEveryLayerAndAlphaLockKeepsAlpha) {
    make_page(4, 3, 3);
    // Layer 2: alpha varies along x and y, alpha lock on. Layer 3: the same, unlocked.
    auto varied = [](int x, int y) { return Px{10 * x + 1, 10 * y + 1, 3, 50 + 40 * x + 10 * y}; };
    load(2, 4, 3, varied);
    load(3, 4, 3, varied);
    VEL_SetLayerOptions(2, 1, 1, 100, "Normal");
    VEL_IPLFlipHorizontal();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Px mirrored = varied(3 - x, y), here = varied(x, y);
            EXPECT_EQ(at(2, x, y), (Px{mirrored[0], mirrored[1], mirrored[2], here[3]}));
            EXPECT_EQ(at(3, x, y), mirrored);
            EXPECT_EQ(at(1, x, y), marked_in(1, 3 - x, y));
        }
    EXPECT_EQ(layer(2).alpha_lock, 1);
    VEL_IPLFlipHorizontal();
    VEL_IPLFlipVertical();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Px mirrored = varied(x, 2 - y), here = varied(x, y);
            EXPECT_EQ(at(2, x, y), (Px{mirrored[0], mirrored[1], mirrored[2], here[3]}));
            EXPECT_EQ(at(3, x, y), mirrored);
        }
}

// ---- Pan -----------------------------------------------------------------------------

class PanTest : public GeometryTest {
protected:
    static constexpr int kW = 16, kH = 4;
    void SetUp() override {
        make_page(kW, kH, 2);
        load(2, kW, kH, [](int, int) { return Px{0, 0, 200, 255}; });  // opaque blue
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        // The source: column x has red x + 1, opaque.
        std::vector<uint8_t> src(kW * kH * 4);
        for (int i = 0; i < kW * kH; ++i) {
            src[i * 4] = static_cast<uint8_t>(i % kW + 1);
            src[i * 4 + 3] = 255;
        }
        VEL_IPLSetSrcBuffer32(src.data());
    }
    static Px dst_at(int x, int y) {
        const uint8_t* p = vel::process::dst32() + (y * kW + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(PanTest, EdgeModeZeroLeavesTheUncoveredColumnsToTheLayer) {
    VEL_IPLPan(10, 0, 0, 255, 255, 255, 255, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x < 10) {
                EXPECT_EQ(dst_at(x, y), (Px{0, 0, 0, 0}));
                EXPECT_EQ(at(2, x, y), (Px{0, 0, 200, 255}));  // the layer's own pixels
            } else {
                EXPECT_EQ(dst_at(x, y), (Px{x - 10 + 1, 0, 0, 255}));
                // Merged at opacity 255 of 256 over opaque blue: all but a trace of the red.
                const Px p = at(2, x, y);
                EXPECT_NEAR(p[0], x - 10 + 1, 1);
                EXPECT_LE(p[2], 1);
                EXPECT_EQ(p[3], 255);
            }
        }
}

// Shifted right by 3: destination column x reads source column x - 3, whose red is x - 2.
// Columns 0..2 read -3..-1: wrapped to 13..15 (red 14..16), clamped to 0 (red 1), or the
// background colour.
TEST_F(PanTest, EdgeModesFillTheUncoveredColumns) {
    struct Case {
        int mode;
        Px column0, column2;
    };
    const Case cases[] = {
        {2, {14, 0, 0, 255}, {16, 0, 0, 255}},
        {3, {1, 0, 0, 255}, {1, 0, 0, 255}},
        {1, {9, 80, 70, 255}, {9, 80, 70, 255}},
        {7, {9, 80, 70, 255}, {9, 80, 70, 255}},  // unknown modes fill with the colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        VEL_IPLPan(3, 0, c.mode, 9 + 256, 80, 70, 255, 0);  // colour arguments: low bytes
        EXPECT_EQ(dst_at(0, 1), c.column0);
        EXPECT_EQ(dst_at(2, 3), c.column2);
        EXPECT_EQ(dst_at(3, 0), (Px{1, 0, 0, 255}));
        EXPECT_EQ(dst_at(15, 2), (Px{13, 0, 0, 255}));
    }
}

// Through the mask: where the mask protects (value 0) the moved alpha becomes 0, so the
// merge leaves the layer as it was; without the flag the mask is not consulted.
TEST_F(PanTest, ThroughMaskKeepsProtectedPixels) {
    vel::MaskPlane& mask = vel::mask_plane();
    ASSERT_NE(vel::writable_mask(), nullptr);
    mask.enabled = 1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) vel::writable_mask()[y * kW + x] = x < 8 ? 0 : 65535;
    VEL_IPLPan(0, 0, 2, 0, 0, 0, 0, 0x100);  // only the low byte of the flag counts: off
    EXPECT_NEAR(at(2, 3, 1)[0], 4, 1);
    load(2, kW, kH, [](int, int) { return Px{0, 0, 200, 255}; });
    VEL_IPLPan(0, 0, 2, 0, 0, 0, 0, 1);
    EXPECT_EQ(at(2, 3, 1), (Px{0, 0, 200, 255}));
    EXPECT_EQ(dst_at(3, 1)[3], 0);
    EXPECT_NEAR(at(2, 12, 1)[0], 13, 1);
    EXPECT_EQ(dst_at(12, 1), (Px{13, 0, 0, 255}));
}

TEST_F(PanTest, PanNeedsBothBuffersAndAPageSizedCurrentLayer) {
    const std::vector<uint16_t> before = copy_of(2);
    VEL_IPLFreeDstBuffer32();
    VEL_IPLPan(1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(copy_of(2), before);
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()).find("buffers"), std::string::npos);
    VEL_IPLAllocDstBuffer32();
    VEL_IPLPan(INT32_MIN, INT32_MAX, 0, 0, 0, 0, 0, 0);  // wholly outside: a clear merge
    EXPECT_EQ(copy_of(2), before);
    VEL_IPLPan(INT32_MIN, INT32_MAX, 2, 0, 0, 0, 0, 0);
    VEL_IPLPan(INT32_MAX, INT32_MIN, 3, 0, 0, 0, 0, 0);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

}  // namespace
