// The detail channel: a refused call says why, and a later call of the same family that
// completes clears the message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "page_fixture.h"

using ErrorDetailTest = TwoLayerPageTest;

// Each case makes one refused call and reads the detail message straight after it. The expected
// text only has to match the start of the message, so longer messages still pass.
TEST_F(ErrorDetailTest, RefusedCallsSayWhy) {
    // Eight bytes per pixel cover a page-sized 16-bit RGBA buffer, the widest layout any read
    // below is given.
    std::vector<uint8_t> buffer(size_t(kW) * kH * 8);
    // The directory does not exist, so any read or write through this path fails. The brush and
    // shape cases expect the path to appear in their messages exactly as given.
    const std::string missing = "/nonexistent-dir/brush.png";
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* expected;  // the start of the message
    } cases[] = {
        {"slot out of range", [] { VEL_CreateLayer(70, 10, 10); }, "layer 70 is outside 0..63"},
        {"negative slot", [] { VEL_SetLayer(-1); }, "layer -1 is outside 0..63"},
        {"empty slot", [] { VEL_SetLayer(9); }, "layer 9 holds no pixels"},
        {"size not positive", [] { VEL_CreateLayer(5, 0, 10); }, "layer size 0 x 10 is not positive or too wide"},
        {"layer too large for memory", [] { VEL_CreateLayer(5, 200000, 200000); },
         "not enough memory for a layer of 200000 x 200000 pixels"},
        {"unknown mode name", [] { VEL_SetLayerOptions(2, 1, 0, 100, "Multiplyy"); },
         "unknown blend mode name \"Multiplyy\""},
        {"short pitch", [&] { VEL_GetRGBA32Layer(buffer.data(), 10, 2); },
         "row pitch 10 does not hold a row of 16 pixels (64 bytes)"},
        {"odd 16-bit pitch", [&] {
             VEL_GetRGBA64Layer(reinterpret_cast<uint16_t*>(buffer.data()), kW * 8 + 1, 2);
         },
         "a 16-bit buffer needs an even address and an even row pitch"},
        {"read of an empty slot", [&] { VEL_GetRGBA32Layer(buffer.data(), kW * 4, 12); },
         "layer 12 holds no pixels"},
        {"missing brush picture", [&] { VEL_LoadImageBrush(missing.c_str()); },
         "cannot read image brush picture /nonexistent-dir/brush.png"},
        {"missing shape file", [&] {
             VEL_SetSize(10);
             // The shape file is the second string argument; the grit case below passes the
             // missing path as the first string and 2 as the second argument instead of 0.
             VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", missing.c_str(), 0);
         },
         "cannot read brush shape picture /nonexistent-dir/brush.png"},
        {"missing grit file", [&] {
             VEL_SetSize(10);
             VEL_SetTool(1.0f, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, missing.c_str(), "", 0);
         },
         "cannot read grit picture /nonexistent-dir/brush.png"},
        {"picture too large for the brush", [&] {
             std::vector<uint8_t> big(size_t(40) * 40 * 4, 255);
             // The side of 40 is above the maximum of 32 named in the expected message.
             VEL_LoadImageBrushFromRGBA32(big.data(), 40, 40);
         },
         "a picture of 40 x 40 is larger than the maximum brush size 32"},
        {"nothing to save", [] { VEL_SaveImageBrush("/tmp/never-written.png"); },
         "there is no image brush to save"},
    };
    // Resetting with VEL_SetLayer(2) before each case means a layer message left by the previous
    // case cannot match in place of the one this call must set.
    for (const Case& c : cases) {
        VEL_SetLayer(2);  // a completed call of the layer family clears older layer messages
        c.call();
        const std::string detail = VEL_GetLastErrorDetail();
        // rfind with a start of 0 can only match at position 0. It returns 0 when the message
        // begins with the expected text and npos otherwise, so this is a prefix test.
        EXPECT_EQ(detail.rfind(c.expected, 0), 0u) << c.what << ": \"" << detail << "\"";
    }
}

// The brush has to be loaded first. Without it, the save is refused with "there is no image brush
// to save" instead of the write error under test.
TEST_F(ErrorDetailTest, UnwritablePathIsNamed) {
    std::vector<uint8_t> picture(size_t(8) * 8 * 4, 200);
    ASSERT_EQ(VEL_LoadImageBrushFromRGBA32(picture.data(), 8, 8), 1);
    EXPECT_EQ(VEL_SaveImageBrush("/nonexistent-dir/out.png"), 0);
    EXPECT_EQ(std::string(VEL_GetLastErrorDetail()).rfind("cannot write /nonexistent-dir/out.png", 0),
              0u)
        << VEL_GetLastErrorDetail();
}

// The order of the calls matters: 76 leaves a layer message, 79 is a call of another family, 82 is
// a completed layer call, and 85 sets a fresh refusal.
TEST_F(ErrorDetailTest, ClearedByACompletedCallOfTheSameFamilyOnly) {
    VEL_SetLayer(40);
    EXPECT_STRNE(VEL_GetLastErrorDetail(), "");
    // A call of another family leaves the layer family's message.
    VEL_SetSize(12);
    EXPECT_STRNE(VEL_GetLastErrorDetail(), "");
    // A completed call of the same family clears it.
    VEL_SetLayer(2);
    EXPECT_STREQ(VEL_GetLastErrorDetail(), "");
    // A refusal is never cleared by the call that made it.
    EXPECT_EQ(VEL_CreateLayer(-3, 5, 5), 0);
    // Full equality here, not a prefix, so the refusal message must hold nothing beyond this text.
    EXPECT_STREQ(VEL_GetLastErrorDetail(), "layer -3 is outside 0..63");
}
