// The example filter scripts shipped in examples/scripts, run on a small page.
#include <gtest/gtest.h>

#include "script_page.h"

namespace {

// Runs the scripts under examples/scripts on the page that ScriptPage provides, and compares the
// layer with the 8-bit picture that was loaded.
class ExampleScripts : public ScriptPage {
protected:
    // The arguments are taken by value, so setting path here leaves the caller's copy alone. The
    // path string must outlive run_filter because args.path points into it. Any message box counts
    // as a test failure, so an example must run silently.
    void run_example(const char* name, vel::script::RunArguments args = {}) {
        const std::string path = std::string(VELCORE_TEST_DATA) + "/../../examples/scripts/" + name;
        args.path = path.c_str();
        vel::script::run_filter(args);
        for (const Box& b : boxes_) ADD_FAILURE() << name << ": " << b.text;
    }
    // Byte i holds i * 53 + 7 modulo 256, so neighbouring channels differ (7, 60 and 113 for the
    // first three). Each fourth byte, the alpha, is then set to 255.
    std::vector<uint8_t> picture() {
        std::vector<uint8_t> v(size_t(kW) * kH * 4);
        for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 53 + 7);
        for (size_t i = 3; i < v.size(); i += 4) v[i] = 255;
        return v;
    }
    // Keeps the high byte of each 16-bit layer channel, so 0xAB12 gives 0xAB and the layer
    // compares directly with an 8-bit picture.
    std::vector<uint8_t> layer8() const {
        const std::vector<uint16_t> px = layer();
        std::vector<uint8_t> out(px.size());
        for (size_t i = 0; i < px.size(); ++i) out[i] = uint8_t(px[i] >> 8);
        return out;
    }
};

TEST_F(ExampleScripts, InvertTwiceIsTheIdentity) {
    const std::vector<uint8_t> pic = picture();
    load(pic);
    run_example("invert.lua");
    std::vector<uint8_t> once = layer8();
    // Colour channels come out as 255 minus the input, while alpha, every fourth byte, is
    // untouched.
    for (size_t i = 0; i < pic.size(); ++i)
        ASSERT_EQ(once[i], i % 4 == 3 ? pic[i] : 255 - pic[i]) << i;
    // Called between the two runs, because the second inversion must give back the original
    // picture for the final check to pass.
    VEL_IPLUpdateSrcBuffer32();
    run_example("invert.lua");
    EXPECT_EQ(layer8(), pic);
}

TEST_F(ExampleScripts, ChannelMixerKeepsOrSwaps) {
    const std::vector<uint8_t> pic = picture();
    load(pic);
    vel::script::RunArguments args;
    // A slider of 1000 reaches the script as 1.0. The same args are reused, so the second run
    // keeps it.
    args.sliders[0] = 1000;
    run_example("channel_mixer.lua", args);
    EXPECT_EQ(layer8(), pic);
    // With flag one on, the mixer must swap green and blue; red is not checked.
    args.flags[0] = 1;
    run_example("channel_mixer.lua", args);
    const std::vector<uint8_t> swapped = layer8();
    for (size_t i = 0; i < pic.size(); i += 4) {
        EXPECT_EQ(swapped[i + 1], pic[i + 2]);
        EXPECT_EQ(swapped[i + 2], pic[i + 1]);
    }
}

TEST_F(ExampleScripts, HsvShiftTurnsRedToCyan) {
    load(solid_rgba32(kW, kH, 255, 0, 0, 255));
    vel::script::RunArguments args;
    args.sliders[0] = 500;   // half a turn
    args.sliders[1] = 1000;  // saturation kept
    run_example("hsv_shift.lua", args);
    const std::vector<uint8_t> out = layer8();
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 255);
}

TEST_F(ExampleScripts, PosterizeMergeAtNoOpacityLeavesTheLayer) {
    const std::vector<uint8_t> pic = picture();
    load(pic);
    vel::script::RunArguments args;
    // Style 1 with the slider left at 0 must leave the picture unchanged, and raising the slider
    // to 1000 must change it.
    args.styles[0] = 1;
    run_example("posterize_merge.lua", args);
    EXPECT_EQ(layer8(), pic);
    args.sliders[0] = 1000;
    run_example("posterize_merge.lua", args);
    EXPECT_NE(layer8(), pic);
}

TEST_F(ExampleScripts, RecordStrokesWritesAClosedPaintScript) {
    std::filesystem::create_directories(dir_ / "scripts");
    const std::string start = dir_.string() + "/";
    VEL_SetStartDir(start.c_str());
    load(picture());
    run_example("record_strokes.lua");
    VEL_SetStartDir("");
    std::ifstream in(dir_ / "scripts" / "luapaint.srp", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.rfind("1554\r\nDescription\r\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 11), "ScriptEnd\r\n");
    size_t strokes = 0;
    // Each search resumes one past the last match, so every DrawStart line is counted once.
    for (size_t at = text.find("DrawStart\r\n"); at != std::string::npos;
         at = text.find("DrawStart\r\n", at + 1))
        ++strokes;
    EXPECT_EQ(strokes, 4u);
}

}  // namespace
