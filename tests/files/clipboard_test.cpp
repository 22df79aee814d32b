// Copies, pastes and captures against an in-memory clipboard and screen (the platform
// backend replaced), and against no display at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/mask_plane.h"
#include "imaging/dib.h"
#include "page_fixture.h"
#include "platform/clipboard.h"
#include "velcore.h"

namespace {

// The fake clipboard: one DIB or none; and a fake screen.
std::vector<uint8_t> g_clip;
// Kept apart from g_clip so that a test can empty the clipboard and still keep its bytes.
bool g_has_clip = false;
std::vector<uint8_t> g_screen;
int g_screen_w = 0, g_screen_h = 0;

// Every put succeeds and replaces the previous picture.
bool fake_put(const uint8_t* dib, size_t n) {
    g_clip.assign(dib, dib + n);
    g_has_clip = true;
    return true;
}
bool fake_get(std::vector<uint8_t>& dib) {
    // No picture: the engine sees a failed read.
    if (!g_has_clip) return false;
    dib = g_clip;
    return true;
}
bool fake_capture(std::vector<uint8_t>& rgba, int* w, int* h) {
    // An empty screen is a capture that fails.
    if (g_screen.empty()) return false;
    rgba = g_screen;
    *w = g_screen_w;
    *h = g_screen_h;
    return true;
}
const vel::platform::ClipboardBackend kFake{fake_put, fake_get, fake_capture};

// A picture whose every pixel differs: (x, y) -> (x * 3, y * 5, x + y, alpha).
std::vector<uint8_t> pattern(int w, int h, uint8_t alpha = 255) {
    // Channels wrap at 256. For example (10, 4) gives (30, 20, 14, alpha) and x = 100 gives red
    // 44.
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 3);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = alpha;
        }
    return v;
}

class ClipboardTest : public ::testing::Test {
protected:
    static constexpr int kW = 200;
    static constexpr int kH = 150;

    // Each test starts with an empty clipboard and screen, the fake backend, and a 200 x 150 page
    // with layer 1 current and cleared.
    void SetUp() override {
        g_clip.clear();
        g_has_clip = false;
        g_screen.clear();
        vel::platform::set_clipboard_backend(&kFake);
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayer(1);
        // A new page's mask is enabled and open, which still takes alpha A to
        // (255 x A) >> 8 on copies; the tests that are about the mask turn it on.
        VEL_EnableMask(0);
        clear_layer();
    }
    void TearDown() override {
        // The backend is removed before the page is deleted, so later tests and the no-display
        // test start without it.
        vel::platform::set_clipboard_backend(nullptr);
        VEL_DeleteImage();
        reset_subsystems();
    }

    static void clear_layer() {
        std::vector<uint8_t> zero(static_cast<size_t>(kW) * kH * 4, 0);
        // Loads zeros into layer 1 at the origin with a row pitch of kW x 4 bytes.
        VEL_LoadRGBA32Layer(zero.data(), kW * 4, 1, 0, 0, kW, kH, 0);
    }
    static std::vector<uint8_t> layer() {
        std::vector<uint8_t> v(static_cast<size_t>(kW) * kH * 4);
        // Reads the current layer with a pitch of kW x 4 bytes.
        VEL_GetRGBA32(v.data(), kW * 4);
        return v;
    }
    static const uint8_t* at(const std::vector<uint8_t>& v, int w, int x, int y) {
        return &v[(static_cast<size_t>(y) * w + x) * 4];
    }
    // The clipboard's picture decoded, with its size.
    static std::vector<uint8_t> clip_picture(int* w, int* h) {
        // EXPECT rather than ASSERT lets a helper returning a value report a bad DIB and continue.
        EXPECT_TRUE(vel::imaging::dib_dimensions(g_clip.data(), g_clip.size(), w, h));
        std::vector<uint8_t> v(static_cast<size_t>(*w) * *h * 4);
        EXPECT_TRUE(vel::imaging::dib_to_rgba(g_clip.data(), g_clip.size(),
                                              {v.data(), *w, *h, 4, *w * 4}));
        return v;
    }
    // Puts a picture on the fake clipboard.
    static void offer(const std::vector<uint8_t>& rgba, int w, int h) {
        // The copy matters because VEL_RGBA32ToClipboard may mask a page-sized picture in place,
        // as HostPictureIsMaskedOnlyWhenPageSized shows.
        std::vector<uint8_t> copy = rgba;
        VEL_RGBA32ToClipboard(copy.data(), w, h);
    }
    // The bounding box of the layer's pixels with non-zero alpha: x0, y0, x1, y1.
    static std::array<int, 4> painted_box() {
        const std::vector<uint8_t> v = layer();
        // {kW, kH, -1, -1} is the box of an empty layer. x1 and y1 are exclusive, one past the
        // last painted pixel.
        std::array<int, 4> box{kW, kH, -1, -1};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(v, kW, x, y)[3]) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x + 1);
                    box[3] = std::max(box[3], y + 1);
                }
        return box;
    }
};

TEST_F(ClipboardTest, CopyOfTheLayerRoundTripsThroughTheClipboard) {
    // Alpha 200 shows that alpha survives the round trip while the mask is disabled.
    const std::vector<uint8_t> pic = pattern(kW, kH, 200);
    VEL_LoadRGBA32Layer(pic.data(), kW * 4, 1, 0, 0, kW, kH, 0);
    VEL_ToClipboard();
    int w = 0, h = 0;
    EXPECT_EQ(clip_picture(&w, &h), pic);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    // The paste brings back the same pixels in the new RGBA buffer.
    ASSERT_EQ(VEL_FromClipboard(), 1);
    ASSERT_EQ(VEL_GetNewRGBAWidth(), kW);
    ASSERT_EQ(VEL_GetNewRGBAHeight(), kH);
    std::vector<uint8_t> back(pic.size());
    VEL_GetNewRGBA32(back.data());
    EXPECT_EQ(back, pic);
}

TEST_F(ClipboardTest, CopyAppliesTheEnabledMaskToAlpha) {
    const std::vector<uint8_t> pic = pattern(kW, kH, 255);
    VEL_LoadRGBA32Layer(pic.data(), kW * 4, 1, 0, 0, kW, kH, 0);
    uint16_t* mask = vel::writable_mask();
    ASSERT_NE(mask, nullptr);
    // Columns 0..49 get mask 0 and the rest 0x8000. Alpha 255 then copies as 0 and (0x80 x 255) >>
    // 8 = 127.
    for (int i = 0; i < kW * kH; ++i) mask[i] = (i % kW) < 50 ? 0 : 0x8000;
    VEL_EnableMask(1);
    VEL_ToClipboard();
    int w = 0, h = 0;
    const std::vector<uint8_t> clip = clip_picture(&w, &h);
    EXPECT_EQ(at(clip, w, 10, 10)[3], 0);
    EXPECT_EQ(at(clip, w, 60, 10)[3], (0x80 * 255) >> 8);
    EXPECT_EQ(at(clip, w, 60, 10)[0], at(pic, kW, 60, 10)[0]);
}

TEST_F(ClipboardTest, RectangleCopyHasTheRectangleSizeWhateverTheCornerOrder) {
    const std::vector<uint8_t> pic = pattern(kW, kH);
    VEL_LoadRGBA32Layer(pic.data(), kW * 4, 1, 0, 0, kW, kH, 0);
    struct Case {
        int x0, y0, x1, y1, w, h, left, top;
    };
    // Corners come in any order. For (30, 40)-(5, 20) the copy is 25 x 20 from (5, 20); for (17,
    // 3)-(60, 9) it is 43 x 6 from (17, 3).
    for (const Case& c : {Case{0, 0, 10, 10, 10, 10, 0, 0}, Case{30, 40, 5, 20, 25, 20, 5, 20},
                          Case{17, 3, 60, 9, 43, 6, 17, 3}}) {
        g_has_clip = false;
        VEL_ToClipboardRect(c.x0, c.y0, c.x1, c.y1);
        ASSERT_TRUE(g_has_clip) << c.x0 << "," << c.y0;
        int w = 0, h = 0;
        const std::vector<uint8_t> clip = clip_picture(&w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(0, std::memcmp(at(clip, w, x, y), at(pic, kW, c.left + x, c.top + y), 4));
    }
}

TEST_F(ClipboardTest, RectangleCopyBeyondThePageIsTransparentThere) {
    const std::vector<uint8_t> pic = pattern(kW, kH);
    VEL_LoadRGBA32Layer(pic.data(), kW * 4, 1, 0, 0, kW, kH, 0);
    // The rectangle is x from kW - 4 to kW + 6 and y from -3 to 5, giving 10 x 8. Its row 3 is
    // page row 0, and column 5 is x = kW + 1, off the page.
    VEL_ToClipboardRect(kW - 4, -3, kW + 6, 5);
    int w = 0, h = 0;
    const std::vector<uint8_t> clip = clip_picture(&w, &h);
    ASSERT_EQ(w, 10);
    ASSERT_EQ(h, 8);
    EXPECT_EQ(0, std::memcmp(at(clip, w, 0, 3), at(pic, kW, kW - 4, 0), 4));
    EXPECT_EQ(at(clip, w, 5, 3)[3], 0);  // right of the page
    EXPECT_EQ(at(clip, w, 0, 0)[3], 0);  // above the page
    // Empty and absurd rectangles put nothing on the clipboard.
    g_has_clip = false;
    // Zero width: x0 equals x1.
    VEL_ToClipboardRect(5, 5, 5, 50);
    // Width from the int32 minimum to the maximum does not fit in an int32.
    VEL_ToClipboardRect(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 4);
    EXPECT_FALSE(g_has_clip);
}

TEST_F(ClipboardTest, HostPictureIsMaskedOnlyWhenPageSized) {
    uint16_t* mask = vel::writable_mask();
    // An all-zero mask makes any masked pixel fully transparent.
    for (int i = 0; i < kW * kH; ++i) mask[i] = 0;
    VEL_EnableMask(1);
    std::vector<uint8_t> page_sized = pattern(kW, kH);
    VEL_RGBA32ToClipboard(page_sized.data(), kW, kH);
    EXPECT_EQ(page_sized[3], 0);  // masked in place
    std::vector<uint8_t> small = pattern(8, 8);
    VEL_RGBA32ToClipboard(small.data(), 8, 8);
    EXPECT_EQ(small, pattern(8, 8));
    int w = 0, h = 0;
    EXPECT_EQ(clip_picture(&w, &h), pattern(8, 8));
    // A null picture must be ignored without touching memory.
    VEL_RGBA32ToClipboard(nullptr, 8, 8);  // nothing, no crash
}

TEST_F(ClipboardTest, CentredPasteOfFortyByThirtyAtHundredPutsTheCornerAt80And85) {
    offer(pattern(40, 30), 40, 30);
    // Centred placement: 100 - 40 / 2 = 80 and 100 - 30 / 2 = 85, so the picture spans (80, 85) to
    // (120, 115).
    ASSERT_EQ(VEL_FromClipboardInto(100, 100, 1), 1);
    const std::array<int, 4> box = painted_box();
    EXPECT_EQ(box, (std::array<int, 4>{80, 85, 120, 115}));
    const std::vector<uint8_t> v = layer();
    EXPECT_EQ(0, std::memcmp(at(v, kW, 80 + 7, 85 + 9), at(pattern(40, 30), 40, 7, 9), 4));
    // The paste released the picture.
    std::vector<uint8_t> probe(40 * 30 * 4, 0xAB);
    // After the paste nothing is held, so the read leaves the 0xAB fill untouched.
    VEL_GetNewRGBA32(probe.data());
    EXPECT_EQ(probe[0], 0xAB);
}

TEST_F(ClipboardTest, SizedPasteScalesTheLongerSideAndLeavesAnExactSizeAlone) {
    offer(pattern(400, 200), 400, 200);
    // 400 x 200 at size 100: the longer side becomes 100 and the other 200 x 100 / 400 = 50.
    VEL_FromClipboardIntoEX2(0, 0, 100, 0, 0, 0);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{0, 0, 100, 50}));

    // A 100 x 100 picture at size 100 is not resampled, and the angle 360 does not turn
    // it: the smooth path (premultiplied resampling) would change these half-transparent
    // colours, so it must give what the plain path gives.
    const std::vector<uint8_t> pic = pattern(100, 100, 7);
    std::vector<std::vector<uint8_t>> results;
    // The pairs are (angle, smooth), passed as the fourth and sixth arguments.
    for (const auto& [angle, smooth] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{360, 1}}) {
        clear_layer();
        offer(pic, 100, 100);
        VEL_FromClipboardIntoEX2(10, 20, 100, angle, 0, smooth);
        EXPECT_EQ(painted_box(), (std::array<int, 4>{10, 20, 110, 120})) << angle << smooth;
        results.push_back(layer());
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}

TEST_F(ClipboardTest, ScaledPasteSizesFollowTheFactor) {
    const std::vector<uint8_t> pic = pattern(40, 30);
    struct Case {
        float scale;
        std::array<int, 4> box;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<int, 4> nothing{kW, kH, -1, -1};
    // Scale 0.5 gives 20 x 15 at (90, 93), since 15 / 2 = 7. Scale 2 gives 80 x 60 at (60, 70).
    // Zero and negative scales give one pixel at the centre; NaN and 1e9 give nothing.
    for (const Case& c : {Case{1.0f, {80, 85, 120, 115}}, Case{0.5f, {90, 93, 110, 108}},
                          Case{2.0f, {60, 70, 140, 130}}, Case{0.0f, {100, 100, 101, 101}},
                          Case{-3.0f, {100, 100, 101, 101}}, Case{nan, nothing},
                          Case{1e9f, nothing}}) {
        clear_layer();
        offer(pic, 40, 30);
        // The scaled paste returns 0 in every case here, whether it painted or not.
        EXPECT_EQ(VEL_FromClipboardIntoEX(100, 100, c.scale, 0, 1, 0), 0);
        EXPECT_EQ(painted_box(), c.box) << c.scale;
    }
}

// The scaled paste turns through the rotation with single-precision radians, so even a
// full or a quarter turn may give a bounding box one pixel larger; the picture keeps its
// place and (for the quarter turn) swaps its sides.
TEST_F(ClipboardTest, ScaledPasteTurnsAboutTheCentre) {
    const std::vector<uint8_t> pic = pattern(40, 30);
    struct Case {
        int angle;
        int w, h;
    };
    // 90 and -270 are the same quarter turn and swap the sides; 360 and 720 keep them.
    for (const Case& c : {Case{360, 40, 30}, Case{90, 30, 40}, Case{-270, 30, 40}, Case{720, 40, 30}}) {
        clear_layer();
        offer(pic, 40, 30);
        VEL_FromClipboardIntoEX(100, 100, 1.0f, c.angle, 1, 0);
        const std::array<int, 4> box = painted_box();
        EXPECT_GE(box[2] - box[0], c.w) << c.angle;
        EXPECT_LE(box[2] - box[0], c.w + 1) << c.angle;
        EXPECT_GE(box[3] - box[1], c.h) << c.angle;
        EXPECT_LE(box[3] - box[1], c.h + 1) << c.angle;
        EXPECT_LE(std::abs(box[0] - (100 - c.w / 2)), 1) << c.angle;
        EXPECT_LE(std::abs(box[1] - (100 - c.h / 2)), 1) << c.angle;
    }
}

TEST_F(ClipboardTest, PastesPartlyOutsideThePageWriteOnlyThePixelsOnIt) {
    const std::vector<uint8_t> pic = pattern(40, 30);
    offer(pic, 40, 30);
    // The paste at the origin is the reference that every shifted paste is compared against.
    VEL_FromClipboardIntoEX2(0, 0, 40, 0, 0, 0);
    const std::vector<uint8_t> whole = layer();
    struct Case {
        int x, y;
    };
    // The last case keeps only the picture's column 39 and row 0, so the box is (0, kH - 1) to (1,
    // kH).
    for (const Case& c : {Case{-10, -5}, Case{kW - 20, kH - 10}, Case{-39, kH - 1}}) {
        clear_layer();
        offer(pic, 40, 30);
        VEL_FromClipboardIntoEX2(c.x, c.y, 40, 0, 0, 0);
        const std::vector<uint8_t> part = layer();
        const std::array<int, 4> box = painted_box();
        EXPECT_EQ(box[0], std::max(c.x, 0));
        EXPECT_EQ(box[1], std::max(c.y, 0));
        EXPECT_EQ(box[2], std::min(c.x + 40, kW));
        EXPECT_EQ(box[3], std::min(c.y + 30, kH));
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x)
                ASSERT_EQ(0, std::memcmp(at(part, kW, x, y), at(whole, kW, x - c.x, y - c.y), 4))
                    << c.x << "," << c.y;
    }
    // Wholly outside: nothing.
    clear_layer();
    offer(pic, 40, 30);
    VEL_FromClipboardIntoEX2(kW, 0, 40, 0, 0, 0);
    // Coordinates at the int32 extremes must clip to nothing without overflow.
    VEL_FromClipboardIntoEX2(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 40, 0, 1, 0);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{kW, kH, -1, -1}));

    // The plain paste clips the same way and loads the picture's own pixels.
    clear_layer();
    offer(pic, 40, 30);
    // Third argument 0 places the corner at (x, y), not the centre. At (-10, -5) the page's (0, 0)
    // shows the picture's (10, 5).
    ASSERT_EQ(VEL_FromClipboardInto(-10, -5, 0), 1);
    const std::vector<uint8_t> plain = layer();
    EXPECT_EQ(painted_box(), (std::array<int, 4>{0, 0, 30, 25}));
    EXPECT_EQ(0, std::memcmp(at(plain, kW, 0, 0), at(pic, 40, 10, 5), 4));
    EXPECT_EQ(0, std::memcmp(at(plain, kW, 29, 24), at(pic, 40, 39, 29), 4));
}

TEST_F(ClipboardTest, PasteWithoutABitmapUsesThePictureAlreadyHeldThenNothing) {
    offer(pattern(20, 10), 20, 10);
    // This paste reads the clipboard into the held picture.
    ASSERT_EQ(VEL_FromClipboard(), 1);
    g_has_clip = false;
    // With no bitmap on the clipboard the call fails but leaves the held picture as it was.
    EXPECT_EQ(VEL_FromClipboard(), 0);
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 20);  // the buffer as it was
    EXPECT_EQ(VEL_FromClipboardInto(5, 5, 0), 1);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{5, 5, 25, 15}));
    // The paste released it: the next one has nothing to place.
    clear_layer();
    EXPECT_EQ(VEL_FromClipboardInto(5, 5, 0), 0);
    // Neither the scaled nor the sized paste finds a picture after the release.
    VEL_FromClipboardIntoEX(5, 5, 2.0f, 30, 0, 1);
    VEL_FromClipboardIntoEX2(5, 5, 50, 30, 0, 1);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{kW, kH, -1, -1}));
}

TEST_F(ClipboardTest, UnreadableOrOversizedBitmapsAreNoPicture) {
    // A header that claims 20000 x 1 pixels with all its bytes present.
    std::vector<uint8_t> dib(40 + 20000 * 4, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // BITMAPINFOHEADER fields: header size 40, width 20000, height 1, one plane, 32 bits per
    // pixel.
    put32(0, 40);
    put32(4, 20000);
    put32(8, 1);
    dib[12] = 1;
    dib[14] = 32;
    g_clip = dib;
    g_has_clip = true;
    // Refused for its size although every pixel byte is present.
    EXPECT_EQ(VEL_FromClipboard(), 0);
    // 30 bytes are shorter than the 40-byte header.
    g_clip.assign(30, 0x41);
    EXPECT_EQ(VEL_FromClipboard(), 0);
    EXPECT_EQ(VEL_FromClipboardInto(0, 0, 0), 0);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{kW, kH, -1, -1}));
}

TEST_F(ClipboardTest, ScreenCaptureIsOpaqueAndPastesAtTheOrigin) {
    g_screen_w = 30;
    g_screen_h = 20;
    // Alpha 0 on the screen checks that a capture comes back with alpha 255.
    g_screen = pattern(30, 20, 0);
    ASSERT_EQ(VEL_ScreenCapture(), 1);
    std::vector<uint8_t> got(30 * 20 * 4);
    VEL_GetNewRGBA32(got.data());
    EXPECT_EQ(got, pattern(30, 20, 255));
    // The capture is pasted with its corner at the page origin, 30 x 20.
    ASSERT_EQ(VEL_ScreenCaptureInto(), 1);
    EXPECT_EQ(painted_box(), (std::array<int, 4>{0, 0, 30, 20}));
    const std::vector<uint8_t> v = layer();
    EXPECT_EQ(0, std::memcmp(at(v, kW, 29, 19), at(got, 30, 29, 19), 4));
    g_screen.clear();
    // An empty fake screen makes the capture fail.
    EXPECT_EQ(VEL_ScreenCapture(), 0);
}

TEST(ClipboardWithoutDisplay, CopiesDoNothingAndPastesFindNoPicture) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    // With no backend and no DISPLAY, the selected backend is reported as "none".
    vel::platform::set_clipboard_backend(nullptr);
    EXPECT_STREQ(vel::platform::clipboard_backend_name(), "none");
    VEL_CreateImage(nullptr, 32, 32, 16, 0);
    VEL_CreateLayer(1, 32, 32);
    VEL_SetLayer(1);
    VEL_ToClipboard();
    VEL_ToClipboardRect(0, 0, 10, 10);
    std::vector<uint8_t> pic = pattern(8, 8);
    VEL_RGBA32ToClipboard(pic.data(), 8, 8);
    EXPECT_EQ(VEL_FromClipboard(), 0);
    EXPECT_EQ(VEL_FromClipboardInto(0, 0, 1), 0);
    EXPECT_EQ(VEL_FromClipboardIntoEX(0, 0, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(VEL_FromClipboardIntoEX2(0, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(VEL_ScreenCapture(), 0);
    EXPECT_EQ(VEL_ScreenCaptureInto(), 0);
    VEL_DeleteImage();
    reset_subsystems();
    // DISPLAY is restored only if it was set before.
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
