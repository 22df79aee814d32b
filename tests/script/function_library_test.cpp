// The script functions: lenient arguments, coordinate truncation, out-of-page results,
// byte conversions, colour models, tool colours, merge and the bit operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "script_page.h"

namespace {

// Checks each script function against the bytes of a known page, either through message-box output
// (eval) or through destination bytes (written).
class Functions : public ScriptPage {
protected:
    // A page whose pixel (x, y) has R = 30x + y, G = 255 - 30x, B = 7y, A = 200; pixel
    // (1, 1) is pure red, (2, 1) mid-grey 128, (3, 1) white, (4, 1) black.
    void SetUp() override {
        ScriptPage::SetUp();
        pic_.resize(size_t(kW) * kH * 4);
        // Pixel (5, 2), for example, gets R 152, G 105, B 14 and A 200. The four fixed pixels on
        // row 1 are then overwritten.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) set(x, y, uint8_t(30 * x + y), uint8_t(255 - 30 * x),
                                             uint8_t(7 * y), 200);
        set(1, 1, 255, 0, 0, 255);
        set(2, 1, 128, 128, 128, 255);
        set(3, 1, 255, 255, 255, 255);
        set(4, 1, 0, 0, 0, 255);
        load(pic_);
    }
    // pic_ is row-major with four bytes per pixel, so (x, y) starts at byte (y * kW + x) * 4.
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &pic_[(size_t(y) * kW + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // The values a script expression yields, through one message box.
    std::vector<double> eval(const std::string& expr) {
        // Wrapping expr in a table constructor keeps every value of a multiple return in last
        // position. %.17g prints each double with enough digits to read back the same value.
        const std::vector<std::string> out =
            texts("local t = {" + expr + "}\nlocal s = {}\n"
                  "for i = 1, #t do s[i] = string.format('%.17g', t[i]) end\n"
                  "message_box(table.concat(s, ' '))\n");
        EXPECT_EQ(out.size(), 1u) << expr;
        return out.empty() ? std::vector<double>{} : numbers(out[0]);
    }
    // The destination pixel after the script `body`.
    std::vector<int> written(const std::string& body, int x, int y) {
        // Cleared first so the check below sees only this run's boxes. Any box, an error included,
        // fails the test.
        boxes_.clear();
        run(body);
        EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
        const uint8_t* p = at8(vel::process::dst32(), x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> pic_;
};

TEST_F(Functions, ReadsDivideBytesBy255) {
    const uint8_t* p = at8(pic_.data(), 5, 2);
    // The expected values multiply by 1.0 / 255 as written, and EXPECT_EQ compares exactly, so the
    // script must produce the same bits as these operations.
    EXPECT_EQ(eval("get_rgba(5, 2)"),
              (std::vector<double>{p[0] * (1.0 / 255), p[1] * (1.0 / 255), p[2] * (1.0 / 255), p[3] * (1.0 / 255)}));
    EXPECT_EQ(eval("get_alpha(5, 2)"), (std::vector<double>{p[3] * (1.0 / 255)}));
    const double v = (p[0] * (1.0 / 255) + p[1] * (1.0 / 255) + p[2] * (1.0 / 255)) * (1.0 / 3.0);
    EXPECT_EQ(eval("get_value(5, 2)"), (std::vector<double>{v}));
}

TEST_F(Functions, CoordinatesTruncateTowardZero) {
    const uint8_t* p00 = at8(pic_.data(), 0, 0);
    const uint8_t* p32 = at8(pic_.data(), 3, 2);
    struct Case {
        const char* call;
        std::vector<double> want;
    } cases[] = {
        {"get_rgb(-1, 0)", {0, 0, 0}},
        {"get_rgb(-0.5, 0)", {p00[0] * (1.0 / 255), p00[1] * (1.0 / 255), p00[2] * (1.0 / 255)}},
        {"get_rgb(0, -0.99)", {p00[0] * (1.0 / 255), p00[1] * (1.0 / 255), p00[2] * (1.0 / 255)}},
        {"get_rgb(3.9, 2.7)", {p32[0] * (1.0 / 255), p32[1] * (1.0 / 255), p32[2] * (1.0 / 255)}},
        {"get_rgb('3', '2')", {p32[0] * (1.0 / 255), p32[1] * (1.0 / 255), p32[2] * (1.0 / 255)}},
        {"get_rgb(width, 0)", {0, 0, 0}},
        {"get_rgb(0, height)", {0, 0, 0}},
        {"get_rgb(1e300, -1e300)", {0, 0, 0}},
        {"get_rgb(0/0, 0)", {p00[0] * (1.0 / 255), p00[1] * (1.0 / 255), p00[2] * (1.0 / 255)}},  // NaN reads 0
        {"get_rgb(4294967296 + 3, 2)", {0, 0, 0}},
        {"get_value(-1, -1)", {0}},
        {"get_alpha(99, 0)", {0}},
        {"get_rgba(-2, 0)", {0, 0, 0, 0}},
    };
    // -0.5 and -0.99 truncate to 0 and stay on the page, while -1 is off it. 3.9, 2.7 reads (3,
    // 2), and NaN reads as 0. 2^32 + 3 stays off the page instead of wrapping to 3. Every off-page
    // read gives zeros.
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), c.want) << c.call;
}

TEST_F(Functions, WritesTruncateAndClamp) {
    // The alpha of (2, 3), which set_rgb and set_value must leave as it was.
    const int a = at8(pic_.data(), 2, 3)[3];
    struct Case {
        const char* body;
        std::vector<int> want;
    } cases[] = {
        {"set_value(2, 3, 0.5)", {127, 127, 127, a}},
        {"set_rgb(2, 3, 1.2, -0.1, 0.999)", {255, 0, 254, a}},
        {"set_rgb(2, 3, '1', {}, nil)", {255, 0, 0, a}},  // lenient: non-numbers read 0
        {"set_rgba(2, 3, 0.2, 0.4, 0.6, 0.8)", {51, 102, 153, 204}},
        {"set_alpha(2.9, 3.1, 0.5)", {at8(pic_.data(), 2, 3)[0], at8(pic_.data(), 2, 3)[1],
                                      at8(pic_.data(), 2, 3)[2], 127}},
        {"set_rgb(2, 3, 0/0, 1/0, -1/0)", {0, 255, 0, a}},
    };
    // Each channel becomes value x 255, truncated and clamped. 1.2 gives 255, -0.1 gives 0, and
    // 0.999 gives 254.745 and so 254. Non-numbers, NaN and -inf give 0, and +inf gives 255.
    for (const Case& c : cases) EXPECT_EQ(written(c.body, 2, 3), c.want) << c.body;
}

TEST_F(Functions, WritesOutsideThePageDoNothing) {
    // The destination starts as a copy of the page. Writes off the page, including a y of 1e12 and
    // a negative CMYK position, must leave it byte-identical to pic_.
    run("set_rgb(-1, 0, 1, 1, 1) set_rgba(width, 0, 1, 1, 1, 1) set_value(0, -1, 1) "
        "set_hsv(0, 1e12, 0, 1, 1) set_cmyk(-5, -5, 0, 0, 0, 0)");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(std::memcmp(vel::process::dst32(), pic_.data(), pic_.size()), 0);
}

TEST_F(Functions, ReadsComeFromTheSourceUntilSingleBuffer) {
    // pic_[0] is the red of (0, 0), which is 0, so the read returns 0 rather than the 1 just
    // written.
    const std::vector<double> v = eval("(function() set_rgb(0, 0, 1, 1, 1) return get_rgb(0, 0) end)()");
    EXPECT_EQ(v[0], pic_[0] * (1.0 / 255));
}

TEST_F(Functions, HsvOfRedGreyAndOutside) {
    // Red reads hue 0 with full saturation and value. Grey reads hue -1 with value 128/255, and
    // off the page reads -1, 0, 0.
    EXPECT_EQ(eval("get_hsv(1, 1)"), (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(eval("get_hsv(2, 1)"), (std::vector<double>{-1, 0, 128 * (1.0 / 255)}));
    EXPECT_EQ(eval("get_hsv(-1, 0)"), (std::vector<double>{-1, 0, 0}));
}

TEST_F(Functions, SetHsvClampsItsArguments) {
    // Hue 400 matching 359 shows the hue is held at 359 rather than wrapped. Saturation and value
    // of 2 are held at 1.
    const std::vector<int> clamped = written("set_hsv(0, 0, 400, 2, 2)", 0, 0);
    EXPECT_EQ(written("set_hsv(0, 0, 359, 1, 1)", 0, 0), clamped);
    // Hue 359 at full saturation and value: red with a trace of blue.
    EXPECT_EQ(clamped[0], 255);
    EXPECT_EQ(clamped[1], 0);
    EXPECT_EQ(clamped[2], 4);  // (1 - 359/60 + 5) x 255 = 4.25
    // Hue -30 and saturation -1 clamp to 0, and value 0.5 gives byte 127. The alpha of 200 is
    // untouched.
    EXPECT_EQ(written("set_hsv(0, 0, -30, -1, 0.5)", 0, 0),
              (std::vector<int>{127, 127, 127, 200}));  // hue 0, no saturation: grey
}

TEST_F(Functions, HslOfRedGreyAndOutside) {
    // Unlike HSV, grey reads hue 0 here, and off the page gives 0, 0, 0. Hue 500, saturation 7 and
    // lightness -3 write black.
    EXPECT_EQ(eval("get_hsl(1, 1)"), (std::vector<double>{0, 1, 0.5}));
    EXPECT_EQ(eval("get_hsl(2, 1)"), (std::vector<double>{0, 0, 128 * (1.0 / 255)}));
    EXPECT_EQ(eval("get_hsl(0, -1)"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(written("set_hsl(0, 0, 120, 1, 0.5)", 0, 0), (std::vector<int>{0, 255, 0, 200}));
    EXPECT_EQ(written("set_hsl(0, 0, 500, 7, -3)", 0, 0), (std::vector<int>{0, 0, 0, 200}));
}

TEST_F(Functions, LabOfWhiteAndBlackAndARoundTrip) {
    const std::vector<double> white = eval("get_lab(3, 1)");
    ASSERT_EQ(white.size(), 3u);
    EXPECT_NEAR(white[0], 100, 1e-3);
    EXPECT_NEAR(white[1], 0, 2e-2);  // the D65 matrix leaves white a trace off neutral
    EXPECT_NEAR(white[2], 0, 2e-2);
    EXPECT_EQ(eval("get_lab(4, 1)"), eval("get_lab(-1, -1)"));
    EXPECT_EQ(eval("get_lab(4, 1)")[0], 0);
    // Lab of a pixel written back lands within one step of the original bytes.
    const std::vector<int> back = written("set_lab(0, 0, get_lab(5, 2))", 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], at8(pic_.data(), 5, 2)[i], 1) << i;
    EXPECT_EQ(written("set_lab(0, 0, 1e300, -1e300, 0/0)", 0, 0)[3], 200);  // no crash
}

TEST_F(Functions, CmykOfWhiteBlackAndOutside) {
    EXPECT_EQ(eval("get_cmyk(3, 1)"), (std::vector<double>{0, 0, 0, 0}));
    // Black and off-page both read k = 1 with no ink, and red reads c 0, m 1, y 1.
    EXPECT_EQ(eval("get_cmyk(4, 1)"), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(eval("get_cmyk(-1, 0)"), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(eval("get_cmyk(1, 1)"), (std::vector<double>{0, 1, 1, 0}));
    // byte = (1 - (k + (1 - k) x c)) x 255: c 0.5, k 0.5 gives 63.75.
    EXPECT_EQ(written("set_cmyk(0, 0, 0.5, 0, 1, 0.5)", 0, 0), (std::vector<int>{63, 127, 0, 200}));
}

TEST_F(Functions, ToolColoursAreHighBytes) {
    // The twelve values are the RGB bytes of colours 1 to 4. VEL_SetColor16 takes 16-bit channels,
    // of which get_color sees only the high byte: 0x80ff gives 128, 0x0100 gives 1 and 0xffff
    // gives 255.
    VEL_SetColorBanks(255, 0, 0, 0, 128, 0, 0, 0, 64, 1, 2, 3);
    VEL_SetColor16(0x80ff, 0x0100, 0xffff);
    EXPECT_EQ(eval("get_color1()"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(eval("get_color2()"), (std::vector<double>{0, 128 * (1.0 / 255), 0}));
    EXPECT_EQ(eval("get_color3()"), (std::vector<double>{0, 0, 64 * (1.0 / 255)}));
    EXPECT_EQ(eval("get_color4()"), (std::vector<double>{1 * (1.0 / 255), 2 * (1.0 / 255), 3 * (1.0 / 255)}));
    EXPECT_EQ(eval("get_color()"), (std::vector<double>{128 * (1.0 / 255), 1 * (1.0 / 255), 1}));
}

TEST_F(Functions, BitOperations) {
    struct Case {
        const char* call;
        double want;
    } cases[] = {
        {"bit_and(6, 3)", 2},          {"bit_or(6, 3)", 7},
        {"bit_xor(6, 3)", 5},          {"bit_not(0)", -1},
        {"bit_not(-1)", 0},            {"bit_shfr(-8, 1)", -4},
        {"bit_shfr(-1, 31)", -1},      {"bit_shfr(256, 36)", 16},
        {"bit_shfl(1, 33)", 2},        {"bit_shfl(1, 31)", -2147483648.0},
        {"bit_and(6.9, -3.9)", 4},     {"bit_or(4294967296 + 5, 0)", 5},
        {"bit_or(2147483648, 0)", -2147483648.0},
        {"bit_and('12', 'x')", 0},     {"bit_xor()", 0},
        {"bit_or(1/0, 0/0)", 0},
    };
    // Arguments truncate to signed 32 bits: 6.9 and -3.9 give 6 and -3, whose and is 4. 2^32 + 5
    // wraps to 5, and 2^31 wraps to -2^31. Shift counts are taken modulo 32, so 36 shifts by 4,
    // and right shifts keep the sign. A non-numeric string, a missing argument, NaN and infinities
    // read as 0.
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), (std::vector<double>{c.want})) << c.call;
}

TEST_F(Functions, MergeAtHalfOpacityUsesByte127) {
    // White merged normally over an opaque black layer: 0.5 gives the opacity byte 127
    // (truncated), the same as 127.9 / 255 and not the same as 128 / 255.
    auto merged = [&](const char* opacity) {
        VEL_IPLFreeSrcBuffer32();
        VEL_IPLFreeDstBuffer32();
        load(solid_rgba32(kW, kH, 0, 0, 0, 255));
        boxes_.clear();
        run(std::string("for y = 0, height - 1 do for x = 0, width - 1 do set_rgb(x, y, 1, 1, 1) "
                        "end end\nmerge(MERGE_NORMAL, ") + opacity + ")\n"
            "message_box(string.format('%.17g', (get_rgb(3, 2))))\nerror('merge only')\n");
        EXPECT_EQ(boxes_.size(), 2u);
        const int channel = at(layer(), 3, 2)[0];
        // The source buffer was refilled from the layer after the merge.
        EXPECT_DOUBLE_EQ(numbers(boxes_[0].text).at(0), (channel >> 8) * (1.0 / 255));
        return channel;
    };
    // 0.5 x 255 = 127.5 truncates to 127, the byte that 127.9 / 255 also gives, while 128 / 255
    // gives 128.
    const int half = merged("0.5");
    EXPECT_EQ(half, merged("127.9 / 255"));
    EXPECT_LT(half, merged("128 / 255"));
    EXPECT_GT(half, 0);
    EXPECT_LT(half, merged("1"));
    EXPECT_EQ(merged("0"), 0);
    EXPECT_EQ(merged("-3"), 0);        // below 0: nothing
    EXPECT_EQ(merged("7"), merged("1"));  // above 1: held at full
}

TEST_F(Functions, MessageBoxTakesAnyTexts) {
    // Numbers become their text. A missing argument, or one that is neither a string nor a number,
    // gives an empty string, as the empty text of the third box and the empty caption of the
    // fourth show.
    run("message_box('text', 'caption') message_box(12, 3.5) message_box() message_box({}, true)");
    ASSERT_EQ(boxes_.size(), 4u);
    EXPECT_EQ(boxes_[0].text, "text");
    EXPECT_EQ(boxes_[0].caption, "caption");
    EXPECT_EQ(boxes_[1].text, "12");
    EXPECT_EQ(boxes_[1].caption, "3.5");
    EXPECT_EQ(boxes_[2].text, "");
    EXPECT_EQ(boxes_[3].caption, "");
}

TEST_F(Functions, IsEscapeWithoutHandlerOrDisplayIsZero) {
    // Skipped when DISPLAY is set. progress returns nothing, so eval sees an empty list.
    if (std::getenv("DISPLAY")) GTEST_SKIP() << "a display may report a real key";
    EXPECT_EQ(eval("is_escape()"), (std::vector<double>{0}));
    EXPECT_EQ(eval("progress(0.5)"), (std::vector<double>{}));
}

}  // namespace
