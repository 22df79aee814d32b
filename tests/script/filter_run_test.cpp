// A filter-script run: the copy into the destination, the globals, the write-back of a
// finished run, the error path, the single-buffer read-back and the limits of a run.
#include <gtest/gtest.h>

#include <cstring>

#include "script_page.h"

namespace {

// Adds no members of its own, so the tests use ScriptPage's page, buffers and captured boxes
// directly.
class FilterRun : public ScriptPage {};

// A picture whose pixels all differ: R = 10x + y, G = 200 - y, B = x * 20, A = 100 + x.
std::vector<uint8_t> varied() {
    // Pixel (3, 2), for example, holds R 32, G 198, B 60 and A 103.
    std::vector<uint8_t> v(size_t(ScriptPage::kW) * ScriptPage::kH * 4);
    for (int y = 0; y < ScriptPage::kH; ++y)
        for (int x = 0; x < ScriptPage::kW; ++x) {
            uint8_t* p = &v[(size_t(y) * ScriptPage::kW + x) * 4];
            p[0] = uint8_t(10 * x + y);
            p[1] = uint8_t(200 - y);
            p[2] = uint8_t(x * 20);
            p[3] = uint8_t(100 + x);
        }
    return v;
}

TEST_F(FilterRun, EmptyScriptWritesTheHighBytesBack) {
    // 16-bit channels that are not multiples of 256 come back as their high byte x 256.
    std::vector<uint16_t> px(size_t(kW) * kH * 4);
    // Channel i starts at 0x1234 + 97 i, so channel 0 starts at 0x1234 and must come back as
    // 0x1200.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t(0x1234 + 97 * i);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 0xff80;  // opaque: no alpha weighting
    VEL_SetLayerData(px.data(), 2);
    buffers();
    // An empty script writes nothing, so the layer shows only the round trip through the byte
    // buffers.
    run("");
    EXPECT_TRUE(boxes_.empty());
    const std::vector<uint16_t> out = layer();
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(out[i], (px[i] >> 8) << 8) << "channel " << i;
}

TEST_F(FilterRun, SetRgbEverywhereKeepsAlpha) {
    const std::vector<uint8_t> pic = varied();
    load(pic);
    // 0.5 lands on byte 127 because 0.5 x 255 = 127.5 is truncated, not rounded.
    run("for y = 0, height - 1 do for x = 0, width - 1 do set_rgb(x, y, 1, 0, 0.5) end end");
    // boxes_[0] is read only when the assertion fails, that is, only when a box exists.
    ASSERT_TRUE(boxes_.empty()) << boxes_[0].text;
    const uint8_t* dst = vel::process::dst32();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* d = at8(dst, x, y);
            EXPECT_EQ(d[0], 255);
            EXPECT_EQ(d[1], 0);
            EXPECT_EQ(d[2], 127);
            EXPECT_EQ(d[3], at8(pic.data(), x, y)[3]);
        }
}

TEST_F(FilterRun, GlobalsFromTheArguments) {
    buffers();
    vel::script::RunArguments args;
    const std::string path = write_script(
        "message_box(string.format('%d %d %d %d %d %d', width, height, bound_x0, bound_y0, "
        "bound_x1, bound_y1))\n"
        "message_box(string.format('%.17g %.17g %.17g %.17g', sliderVal1, sliderVal2, "
        "sliderVal6, styleVal1 + styleVal2 * 100))\n"
        "message_box(tostring(flagVal1) .. ' ' .. tostring(flagVal2) .. ' ' .. "
        "tostring(flagVal6) .. ' ' .. type(flagVal3))\n");
    args.path = path.c_str();
    // Sliders arrive divided by 1000, so 250 gives 0.25 and -3 gives -0.003. Styles arrive one
    // higher, so 0 and 4 become 1 and 5, and the sum is 501.
    args.sliders[0] = 250;
    args.sliders[1] = 1000;
    args.sliders[5] = -3;
    args.styles[0] = 0;
    args.styles[1] = 4;
    // A flag of 256 + 1 reads true and 256 reads false, so a flag is not a plain nonzero test. A
    // flag of -1 reads true, and the unset flag 3 is still a boolean.
    args.flags[0] = 256 + 1;
    args.flags[1] = 256;
    args.flags[5] = -1;
    vel::script::run_filter(args);
    ASSERT_EQ(boxes_.size(), 3u);
    // The bounds cover the whole page, from (0, 0) to (kW - 1, kH - 1).
    EXPECT_EQ(numbers(boxes_[0].text), (std::vector<double>{kW, kH, 0, 0, kW - 1, kH - 1}));
    EXPECT_EQ(numbers(boxes_[1].text), (std::vector<double>{0.25, 1.0, -3 * 0.001, 1 + 5 * 100}));
    EXPECT_EQ(boxes_[2].text, "true false true boolean");
}

TEST_F(FilterRun, MergeConstantsAreTheBlendCodes) {
    buffers();
    const char* names[20] = {"NORMAL",     "MULTIPLY",   "SCREEN",    "DARKEN",
                             "LIGHTEN",    "DIFFERENCE", "NEGATION",  "EXCLUSIO",
                             "OVERLAY",    "HARD_LIGHT", "SOFT_LIGHT", "DODGE",
                             "BURN",       "REFLECT",    "GLOW",      "ADD",
                             "SUBTRACT",   "TEXTURIZE",  "TEXTURIZE2", "TEXTURIZE3"};
    // The constants are 0 to 19 in the order of names. MERGE_EXCLUSION is checked on its own
    // because it must be absent.
    std::string body = "message_box(tostring(MERGE_EXCLUSION))\n";
    for (const char* n : names) body += std::string("message_box(tostring(MERGE_") + n + "))\n";
    const std::vector<std::string> out = texts(body);
    ASSERT_EQ(out.size(), 21u);
    EXPECT_EQ(out[0], "nil");  // the exclusion constant has no final N
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i + 1], std::to_string(i)) << names[i];
}

TEST_F(FilterRun, SyntaxErrorShowsOneBoxAndLeavesTheLayer) {
    load(varied());
    const std::vector<uint16_t> before = layer();
    // The unfinished for loop fails to compile, so the set_rgb before it never runs. The message
    // names the script file s.lua and the second script line.
    run("set_rgb(0, 0, 1, 1, 1)\nfor x = 1 do\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
    EXPECT_NE(boxes_[0].text.find("s.lua:2"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(layer(), before);
}

TEST_F(FilterRun, MissingFileShowsOneBox) {
    load(varied());
    const std::vector<uint16_t> before = layer();
    vel::script::RunArguments args;
    // A path in the temporary folder that is never written.
    const std::string path = (dir_ / "absent.lua").string();
    args.path = path.c_str();
    vel::script::run_filter(args);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
    EXPECT_NE(boxes_[0].text.find("absent.lua"), std::string::npos);
    EXPECT_EQ(layer(), before);
}

TEST_F(FilterRun, RuntimeErrorSkipsTheWriteBackButKeepsWhatWasFlushed) {
    load(varied());
    // The first pixel is written and flushed, and the second is only written. The error then skips
    // the normal write-back at the end of the run.
    run("set_rgb(0, 0, 1, 1, 1)\nflush()\nset_rgb(1, 0, 1, 1, 1)\nerror('stop here')\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
    EXPECT_NE(boxes_[0].text.find("stop here"), std::string::npos);
    const std::vector<uint16_t> out = layer();
    // Byte 255 returns as 255 x 256 = 65280.
    EXPECT_EQ(at(out, 0, 0)[0], 255 * 256);                     // flushed
    // varied()[4] is the red byte of pixel (1, 0), which is 10, so the layer holds 2560 there.
    EXPECT_EQ(at(out, 1, 0)[0], uint16_t(varied()[4] * 256));  // written after the flush only
}

TEST_F(FilterRun, ErrorWithATableValueStillReports) {
    buffers();
    // The error value is a table, not a string, yet one box still appears.
    run("error({})");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
}

TEST_F(FilterRun, SingleBufferReadsItsOwnWrites) {
    load(varied());
    // Before single_buffer, the read comes from the source, so r is the old red of (2, 1), which
    // is 21. After it, the write to (3, 1) is read straight back, so g is 1.
    const std::vector<std::string> out = texts(
        "set_rgb(2, 1, 1, 0, 0)\n"
        "local r = get_rgb(2, 1)\n"
        "single_buffer(true)\n"
        "set_rgb(3, 1, 0, 1, 0)\n"
        "local _, g = get_rgb(3, 1)\n"
        "message_box(string.format('%.17g %.17g', r, g))\n");
    ASSERT_EQ(out.size(), 1u);
    const std::vector<double> v = numbers(out[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0], varied()[(1 * kW + 2) * 4] * (1.0 / 255));  // before: the old colour
    EXPECT_DOUBLE_EQ(v[1], 1.0);
    // After the run the source buffer equals the result.
    EXPECT_EQ(std::memcmp(vel::process::src32(), vel::process::dst32(), size_t(kW) * kH * 4), 0);
}

TEST_F(FilterRun, SingleBufferIsClearedForTheNextRun) {
    load(varied());
    run("single_buffer(1)");
    const std::vector<std::string> out =
        texts("set_rgb(0, 0, 0, 0, 0)\nlocal r = get_rgb(0, 0)\nmessage_box(tostring(r > 0))");
    EXPECT_EQ(out, std::vector<std::string>{"false"});
}

// A global set by one run is nil in the next, so each run starts with fresh globals.
TEST_F(FilterRun, GlobalsDoNotSurviveARun) {
    buffers();
    run("left_behind = 5");
    EXPECT_EQ(texts("message_box(tostring(left_behind))"), std::vector<std::string>{"nil"});
}

TEST_F(FilterRun, NothingWithoutBothBuffers) {
    // With only the source buffer, and then with only the destination, the script does not run at
    // all: no box appears, not even an error.
    VEL_IPLAllocSrcBuffer32();
    run("message_box('ran')");
    EXPECT_TRUE(boxes_.empty());
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    run("message_box('ran')");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FilterRun, PrecompiledChunksAreRefused) {
    buffers();
    // A binary-chunk header followed by 64 filler bytes. Loading it must fail with an error box
    // rather than run.
    std::string chunk = "\x1bLua\x51";
    chunk += std::string(64, '\xff');
    run(chunk);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
}

TEST_F(FilterRun, HashLineIsSkippedAndLinesKeepTheirNumbers) {
    buffers();
    run("#!/usr/bin/env lua\nlocal x = 1\nerror('line three')\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(":3:"), std::string::npos) << boxes_[0].text;
}

TEST_F(FilterRun, EscapeHandlerStopsAPollingLoop) {
    load(varied());
    const std::vector<uint16_t> before = layer();
    int polls = 0;
    // The handler counts its calls in polls and reports escape from the 50th call on. polls ending
    // at exactly 50 shows one handler call per is_escape and none after the error.
    vel::platform::set_escape_key_handler(
        [](void* user) { return ++*static_cast<int*>(user) >= 50 ? 1 : 0; }, &polls);
    run("set_rgb(0, 0, 1, 1, 1)\nwhile true do if is_escape() == 1 then error('cancelled') end end");
    EXPECT_EQ(polls, 50);
    ASSERT_EQ(boxes_.size(), 1u);
    // The cancel is an error, so the set_rgb before the loop never reaches the layer.
    EXPECT_EQ(layer(), before);
}

TEST_F(FilterRun, InstructionBudgetEndsAnEndlessLoop) {
    buffers();
    vel::script::RunArguments args;
    const std::string path = write_script("while true do end");
    args.path = path.c_str();
    vel::script::RunLimits limits;
    // With a budget of 100000 instructions, the endless loop ends in an error box whose text
    // mentions the budget.
    limits.instruction_budget = 100000;
    vel::script::run_filter(args, limits);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("budget"), std::string::npos);
}

TEST_F(FilterRun, ClosedSystemLibrariesAreGone) {
    buffers();
    vel::script::RunArguments args;
    const std::string path = write_script(
        "message_box(type(io) .. type(os) .. type(loadstring) .. type(string.dump) .. type(math))");
    args.path = path.c_str();
    vel::script::RunLimits limits;
    // io, os, loadstring and string.dump must be nil, while math stays a table.
    limits.system_libraries = false;
    vel::script::run_filter(args, limits);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "nilnilnilniltable");
}

TEST_F(FilterRun, RunawayAllocationEndsInAnError) {
    buffers();
    // Doubling a string without end: the interpreter's memory runs out, not the machine's.
    vel::script::RunArguments args;
    const std::string path = write_script("local s = 'x' while true do s = s .. s end");
    args.path = path.c_str();
    vel::script::RunLimits limits;
    // 32 << 20 is 33554432 bytes, or 32 MiB. A one-byte string that keeps doubling passes it
    // within 25 doublings.
    limits.memory_limit = size_t(32) << 20;
    vel::script::run_filter(args, limits);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Lua Script Error");
}

TEST_F(FilterRun, DebugOutputReachesTheHandler) {
    buffers();
    // Strings and numbers are appended as text with nothing between them. The table adds nothing,
    // so the handler sees 'one 2'.
    run("output_debug_string('one ') output_debug_string(2) output_debug_string({})");
    EXPECT_EQ(debug_, "one 2");
}

}  // namespace
