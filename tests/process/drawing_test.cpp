// Rectangles, ellipses, gradients and text drawn on the current layer, and the font
// record and chooser.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/font_chooser.h"
#include "process/drawing.h"
#include "process/ipl_buffers.h"

namespace {

// A page of w x h with the white background in slot 1 and a transparent layer 2, current.
class DrawingPage : public ::testing::Test {
protected:
    void make(int w, int h) {
        w_ = w;
        h_ = h;
        VEL_CreateImage(nullptr, w, h, 32, 0);
        VEL_CreateLayer(1, w, h);
        VEL_CreateLayer(2, w, h);
        VEL_SetLayer(2);
    }
    void SetUp() override { make(24, 20); }
    void TearDown() override {
        VEL_DeleteImage();
        vel::platform::set_font_chooser(nullptr);
        reset_subsystems();
    }
    std::vector<uint16_t> layer() const {
        std::vector<uint16_t> px(size_t(w_) * h_ * 4);
        VEL_GetRGBA64Layer(px.data(), w_ * 8, 2);
        return px;
    }
    const uint16_t* at(const std::vector<uint16_t>& px, int x, int y) const {
        return &px[(size_t(y) * w_ + x) * 4];
    }
    void fill_layer(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const std::vector<uint8_t> pic = solid_rgba32(w_, h_, r, g, b, a);
        VEL_LoadRGBA32(pic.data(), w_ * 4, 0);
    }
    int w_ = 0, h_ = 0;
};

// A colour byte v merged over a transparent pixel lands as v x 256 with alpha
// (255 x 256 x opacity) >> 8 (the merge's transparent-destination case).
constexpr uint16_t merged_alpha(int opacity) { return uint16_t((65280 * opacity) >> 8); }

TEST_F(DrawingPage, RectangleCornersInAnyOrderFillTheSameArea) {
    VEL_IPLRectangle(255, 0, 0, 3, 2, 12, 9, 100);
    const std::vector<uint16_t> ordered = layer();
    fill_layer(0, 0, 0, 0);
    VEL_IPLRectangle(255, 0, 0, 12, 9, 3, 2, 100);
    EXPECT_EQ(layer(), ordered);
    fill_layer(0, 0, 0, 0);
    VEL_IPLRectangle(255, 0, 0, 3, 9, 12, 2, 100);
    EXPECT_EQ(layer(), ordered);
    // Right and bottom edges are exclusive.
    EXPECT_EQ(at(ordered, 3, 2)[3], merged_alpha(254));
    EXPECT_EQ(at(ordered, 11, 8)[0], 65280);
    EXPECT_EQ(at(ordered, 12, 8)[3], 0);
    EXPECT_EQ(at(ordered, 11, 9)[3], 0);
    EXPECT_EQ(at(ordered, 2, 2)[3], 0);
    // The destination buffer is freed, even when the host had made one.
    VEL_IPLAllocDstBuffer32();
    VEL_IPLRectangle(0, 0, 255, 0, 0, 1, 1, 100);
    EXPECT_EQ(vel::process::dst32(), nullptr);
}

TEST_F(DrawingPage, OpacityIsTruncatedTimes255Hundredths) {
    struct Case {
        int percent;
        int weight;
    };
    // 100 x 2.55 computes to 254.99999999999997, 50 x 2.55 to 127.49999999999999.
    for (const Case c : {Case{100, 254}, {50, 127}, {1, 2}, {0, 0}, {250, 254}, {-20, 0}}) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(vel::process::opacity_weight(c.percent), c.weight);
        fill_layer(0, 0, 0, 0);
        VEL_IPLRectangle(0, 200, 0, 0, 0, 4, 4, c.percent);
        const std::vector<uint16_t> px = layer();
        EXPECT_EQ(at(px, 1, 1)[3], merged_alpha(c.weight));
        if (c.weight) {
            EXPECT_EQ(at(px, 1, 1)[1], 200 * 256);
        }
    }
    EXPECT_EQ(merged_alpha(254), 64770);
    EXPECT_EQ(merged_alpha(127), 32385);
}

TEST_F(DrawingPage, EllipseTakesTheMinimumRadiiAndBlueLowColour) {
    // (10, 10)-(12, 11): radii (2 / 2, 1 / 2) raised to 2 and 2, centre (12, 12).
    VEL_IPLEllipse(255, 0, 0, 12, 11, 10, 10, 100);
    const std::vector<uint16_t> px = layer();
    const uint16_t* centre = at(px, 12, 12);
    EXPECT_EQ(centre[0], 65280);  // red, not blue: the colour reaches the ellipse intact
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], merged_alpha(254));
    for (auto [x, y] : {std::pair{10, 12}, {14, 12}, {12, 10}, {12, 14}}) {
        EXPECT_GT(at(px, x, y)[3], 0) << x << "," << y;
        EXPECT_LT(at(px, x, y)[3], merged_alpha(254)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{9, 12}, {15, 12}, {12, 9}, {12, 15}, {11, 11 - 2}})
        EXPECT_EQ(at(px, x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(vel::process::dst32(), nullptr);

    // Corners far outside the page: no fault, nothing outside the page written.
    VEL_SetLastError("");
    VEL_IPLEllipse(0, 255, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100);
    VEL_IPLRectangle(0, 255, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 100);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST(GradientStops, CountsPlaceColoursAndAlphas) {
    const int32_t colours[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    vel::process::GradientStops s;
    struct Case {
        int count;
        int stops;
        std::vector<double> positions;
    };
    for (const Case& c : {Case{4, 4, {0, 33, 66, 99}}, {3, 3, {0, 50, 100}}, {2, 2, {0, 100}},
                         {9, 4, {0, 33, 66, 99}}}) {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(vel::process::gradient_stops(colours, c.count, s));
        ASSERT_EQ(s.count, c.stops);
        for (int i = 0; i < c.stops; ++i) {
            EXPECT_EQ(s.positions[i], c.positions[size_t(i)]);
            // Blue, green, red of colour i + 1; alpha 0.
            EXPECT_EQ(s.bgra[i][0], 3 * i + 3);
            EXPECT_EQ(s.bgra[i][1], 3 * i + 2);
            EXPECT_EQ(s.bgra[i][2], 3 * i + 1);
            EXPECT_EQ(s.bgra[i][3], 0);
        }
    }
    for (const int count : {0, 1}) {
        ASSERT_TRUE(vel::process::gradient_stops(colours, count, s));
        ASSERT_EQ(s.count, 2);
        EXPECT_EQ(s.bgra[0][3], count == 0 ? 255 : 0);
        EXPECT_EQ(s.bgra[1][3], count == 0 ? 0 : 255);
        EXPECT_EQ(s.bgra[1][2], 1);  // colour 1 at both ends
        EXPECT_EQ(s.positions[1], 100);
    }
    EXPECT_FALSE(vel::process::gradient_stops(colours, -1, s));
}

class GradientPage : public DrawingPage {
protected:
    void SetUp() override { make(101, 3); }
};

TEST_F(GradientPage, FourColoursLinearAcrossThePage) {
    VEL_IPLGradient(10, 0, 0, 0, 20, 0, 0, 0, 30, 40, 40, 40, 4, 0, 0, 100, 0, "Linear");
    const std::vector<uint16_t> px = layer();
    // Stop alphas 0 inverted to 255, merged at 255 over transparent: 65025.
    const std::vector<std::pair<int, std::vector<int>>> expect = {
        {0, {10, 0, 0}}, {33, {0, 20, 0}}, {66, {0, 0, 30}}, {99, {40, 40, 40}}, {100, {40, 40, 40}}};
    for (const auto& [x, rgb] : expect)
        for (int y = 0; y < 3; ++y) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(at(px, x, y)[c], rgb[c] * 256) << x;
            EXPECT_EQ(at(px, x, y)[3], merged_alpha(255));
        }
    EXPECT_EQ(vel::process::dst32(), nullptr);
}

TEST_F(GradientPage, CountsZeroAndOneFadeAfterTheAlphaInversion) {
    // Count 0: stop alphas 255 -> 0, inverted to 0 -> 255: transparent at the start.
    VEL_IPLGradient(200, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 100, 0, "Linear");
    std::vector<uint16_t> px = layer();
    EXPECT_EQ(at(px, 0, 1)[3], 0);
    // Half way the stop alpha is round(127.5) = 128, inverted 127: (127 x 256 x 255) >> 8.
    EXPECT_EQ(at(px, 50, 1)[3], (127 * 256 * 255) >> 8);
    EXPECT_EQ(at(px, 100, 1)[0], 200 * 256);
    EXPECT_EQ(at(px, 100, 1)[3], merged_alpha(255));

    fill_layer(0, 0, 0, 0);
    VEL_IPLGradient(200, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 100, 0, "Linear");
    px = layer();
    EXPECT_EQ(at(px, 0, 1)[3], merged_alpha(255));
    EXPECT_EQ(at(px, 100, 1)[3], 0);
}

TEST_F(GradientPage, AnyOtherKindIsRadial) {
    // Black at the centre (50, 1), white from radius 50 on.
    for (const char* kind : {"Radial", "linear", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(kind ? kind : "null");
        fill_layer(0, 0, 0, 0);
        VEL_IPLGradient(0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 2, 50, 1, 100, 1, kind);
        const std::vector<uint16_t> px = layer();
        EXPECT_EQ(at(px, 50, 1)[0], 0);
        EXPECT_EQ(at(px, 0, 1)[0], 65280);
        EXPECT_EQ(at(px, 100, 1)[0], 65280);
        EXPECT_EQ(at(px, 75, 1)[0], 128 * 256);  // 127.5 rounds up
    }
    // A negative count draws nothing and says why.
    fill_layer(0, 0, 0, 0);
    VEL_IPLGradient(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, -3, 0, 0, 100, 0, "Linear");
    EXPECT_EQ(at(layer(), 50, 1)[3], 0);
    EXPECT_NE(std::string(VEL_GetLastErrorDetail()).find("negative"), std::string::npos);
}

class TextPage : public DrawingPage {
protected:
    void SetUp() override {
        make(80, 40);
        VEL_SetFont("DejaVu Sans", -16, 400, 0, 0, 0);
    }
};

TEST_F(TextPage, NeedsTheSourceBufferAndText) {
    EXPECT_EQ(VEL_IPLText(255, 0, 0, 2, 2, 0, 0, 0, 0, "Hi", 0), 0);
    VEL_IPLAllocSrcBuffer32();
    EXPECT_EQ(VEL_IPLText(255, 0, 0, 2, 2, 0, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(VEL_IPLText(255, 0, 0, 2, 2, 0, 0, 0, 0, "", 0), 1);
    for (const int32_t v : {INT_MIN, -100000, 100000, INT_MAX})
        EXPECT_EQ(VEL_IPLText(255, 0, 0, v, v, 0, 0, 0, 0, "far away", 0), 1);
    std::vector<uint16_t> px = layer();
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 0);
}

TEST_F(TextPage, DrawsBelowAndRightOfItsCornerOnly) {
    VEL_IPLAllocSrcBuffer32();
    ASSERT_EQ(VEL_IPLText(0, 0, 255, 30, 12, 0, 0, 0, 0, "Wy\nWy", 0), 1);
    const std::vector<uint16_t> px = layer();
    int inked = 0, lower = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            if (at(px, x, y)[3] == 0) continue;
            ++inked;
            EXPECT_TRUE(x >= 30 && y >= 12) << x << "," << y;
            EXPECT_EQ(at(px, x, y)[2], 65280);  // straight colour at every coverage
            if (y >= 12 + 18) ++lower;          // the second line, one line height down
        }
    EXPECT_GT(inked, 20);
    EXPECT_GT(lower, 5);
}

TEST_F(TextPage, UnderlinedTextWrapsAtThePageEdge) {
    VEL_SetFont("", -12, 0, 0, 1, 0);
    VEL_IPLAllocSrcBuffer32();
    ASSERT_EQ(VEL_IPLText(255, 0, 0, 20, 0, 0, 0, 0, 0, "wrap these words", 0), 1);
    const std::vector<uint16_t> px = layer();
    // The underline rows are fully covered: opaque red. Count them: one per line at least,
    // and the text needs several lines in the 60 pixels left of the page.
    int bar_rows = 0;
    for (int y = 0; y < 40; ++y) {
        int run = 0;
        for (int x = 20; x < 80 && at(px, x, y)[3] == 65280; ++x) ++run;
        if (run >= 15) ++bar_rows;
        if (run) {
            EXPECT_EQ(at(px, 20, y)[0], 65280);
        }
    }
    EXPECT_GE(bar_rows, 2);
}

// Alpha mode 4 premultiplies the layer's copy and unpremultiplies it again: a pixel of
// (100, 50, 0, 128) away from the text becomes trunc(128/255 x 101) = 50 and back
// min(255, trunc(50 x 255 / 128)) = 99; green 25 and back 49. Mode 0 leaves it.
TEST_F(TextPage, AlphaModesAndThePremultipliedRoundTrip) {
    for (const int mode : {0, 4, 0x104}) {
        SCOPED_TRACE(mode);
        fill_layer(100, 50, 0, 128);
        VEL_SetFont("", -14, 0, 0, 1, 0);
        VEL_IPLAllocSrcBuffer32();
        ASSERT_EQ(VEL_IPLText(255, 0, 0, 2, 2, 0, 0, 0, 0, "Tx", mode), 1);
        const std::vector<uint16_t> px = layer();
        const bool premultiplied = (mode & 0xff) != 0;
        const uint16_t* far = at(px, 70, 35);
        EXPECT_EQ(far[0], (premultiplied ? 99 : 100) * 256);
        EXPECT_EQ(far[1], (premultiplied ? 49 : 50) * 256);
        EXPECT_EQ(far[3], 128 * 256);
        // The underline covers its pixels fully: opaque text colour in both modes.
        bool found = false;
        for (int y = 2; y < 40 && !found; ++y)
            if (at(px, 3, y)[3] == 65280 && at(px, 4, y)[3] == 65280) {
                EXPECT_EQ(at(px, 3, y)[0], 65280);
                EXPECT_EQ(at(px, 3, y)[1], 0);
                found = true;
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(TextPage, FontRecordLayoutAndExports) {
    VEL_SetFont("DejaVu Serif", -20, 700, 1, 1, 0);
    uint8_t rec[60];
    ASSERT_EQ(VEL_GetFontRecord(rec), 1);
    const uint8_t head[28] = {0xEC, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,    0,    0xBC, 0x02, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rec, head, 28), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(rec + 28), "DejaVu Serif");
    EXPECT_EQ(VEL_GetFontRecord(nullptr), 0);
    EXPECT_EQ(VEL_SetFontRecord(nullptr), 0);

    // A face name of 40 characters keeps 31 and its terminator.
    VEL_SetFont("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0, 0, 0, 0, 0);
    VEL_GetFontRecord(rec);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 28)),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

    // An unterminated face name in a host record still draws (with the default font).
    std::memset(rec + 28, 'Z', 32);
    ASSERT_EQ(VEL_SetFontRecord(rec), 1);
    VEL_IPLAllocSrcBuffer32();
    EXPECT_EQ(VEL_IPLText(0, 0, 0, 0, 0, 0, 0, 0, 0, "ok", 0), 1);
}

// Font chooser backends for the tests.
struct ChooserLog {
    int calls = 0;
    bool second_from_record = true;
    bool second_record_zero = false;
    vel::platform::FontDialogError first_error = vel::platform::FontDialogError::None;
};
ChooserLog g_log;

int32_t failing_then_choosing(const vel::platform::FontChooserRequest& r,
                              vel::platform::FontDialogError* error) {
    if (++g_log.calls == 1) {
        *error = g_log.first_error;
        return 0;
    }
    g_log.second_from_record = r.init_from_record;
    g_log.second_record_zero = true;
    for (int i = 0; i < vel::platform::kFontRecordSize; ++i)
        g_log.second_record_zero = g_log.second_record_zero && r.record[i] == 0;
    r.record[0] = 42;
    return 1;
}

TEST_F(TextPage, ChooserCancelledReturnsZeroAndRecordsNothing) {
    VEL_SetLastError("before");
    EXPECT_EQ(VEL_ChooseFont(), 0);  // the default backend: no dialog, like a cancel
    EXPECT_STREQ(VEL_GetLastError(), "before");
    uint8_t rec[60];
    VEL_GetFontRecord(rec);
    EXPECT_EQ(rec[0], 0xF0);  // the record (height -16) stays

    g_log = {};
    g_log.first_error = vel::platform::FontDialogError::None;
    vel::platform::set_font_chooser(failing_then_choosing);
    EXPECT_EQ(VEL_ChooseFont(), 0);
    EXPECT_EQ(g_log.calls, 1);
    EXPECT_STREQ(VEL_GetLastError(), "before");
}

TEST_F(TextPage, ChooserFailureRecordsItsMessageAndRetriesWithAClearedRecord) {
    using E = vel::platform::FontDialogError;
    const std::vector<std::pair<E, const char*>> table = {
        {E::DialogFailure, "Font Err: CDERR_DIALOGFAILURE"},
        {E::FindResourceFailure, "Font Err: CDERR_FINDRESFAILURE"},
        {E::Initialization, "Font Err: CDERR_INITIALIZATION"},
        {E::LoadResourceFailure, "Font Err: CDERR_LOADRESFAILURE"},
        {E::LoadStringFailure, "Font Err: CDERR_LOADSTRFAILURE"},
        {E::LockResourceFailure, "Font Err: CDERR_LOCKRESFAILURE"},
        {E::MemoryAllocationFailure, "Font Err: CDERR_MEMALLOCFAILURE"},
        {E::MemoryLockFailure, "Font Err: CDERR_MEMLOCKFAILURE"},
        {E::NoFonts, "Font Err: CFERR_NOFONTS"},
        {E::MaxLessThanMin, "Font Err: CFERR_MAXLESSTHANMIN"},
        {E::Other, "Font Err: Other Error"},
        {static_cast<E>(999), "Font Err: Other Error"},
    };
    vel::platform::set_font_chooser(failing_then_choosing);
    for (const auto& [error, message] : table) {
        SCOPED_TRACE(message);
        VEL_SetFont("DejaVu Sans", -16, 400, 0, 0, 0);
        g_log = {};
        g_log.first_error = error;
        VEL_SetLastError("");
        EXPECT_EQ(VEL_ChooseFont(), 1);
        EXPECT_EQ(g_log.calls, 2);
        EXPECT_FALSE(g_log.second_from_record);
        EXPECT_TRUE(g_log.second_record_zero);
        EXPECT_STREQ(VEL_GetLastError(), message);
        uint8_t rec[60];
        VEL_GetFontRecord(rec);
        EXPECT_EQ(rec[0], 42);  // the second dialog's choice
    }
}

}  // namespace
