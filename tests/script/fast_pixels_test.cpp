// The FFI pixel functions give exactly what the C functions give: the same destination
// bytes and the same values read, for ordinary and for awkward arguments.
#include <gtest/gtest.h>

#include <cstring>

#include "script/fast_pixels.h"
#include "script_page.h"

namespace {

// Runs the same script once through the C pixel functions and once through the FFI ones, then
// compares the results byte for byte and text for text.
class FastPixels : public ScriptPage {
protected:
    void SetUp() override {
        ScriptPage::SetUp();
        // Skips every test here when the interpreter lacks FFI. The base SetUp runs first, so the
        // page is ready either way.
        if (!vel::script::fast_pixels_available()) GTEST_SKIP() << "no FFI in this interpreter";
    }
    struct Outcome {
        std::vector<uint8_t> dst;
        std::vector<std::string> texts;
    };
    // Both buffers are freed, the page is reloaded with bytes i * 37 + 11, and boxes_ is cleared.
    // Every call therefore starts from the same state, and the outcome holds only this run's
    // destination bytes and box texts.
    Outcome outcome(const std::string& body, bool fast) {
        std::vector<uint8_t> pic(size_t(kW) * kH * 4);
        for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint8_t(i * 37 + 11);
        VEL_IPLFreeSrcBuffer32();
        VEL_IPLFreeDstBuffer32();
        load(pic);
        boxes_.clear();
        vel::script::RunArguments args;
        const std::string path = write_script(body);
        args.path = path.c_str();
        vel::script::RunLimits limits;
        limits.fast_pixels = fast;
        vel::script::run_filter(args, limits);
        Outcome o;
        o.dst.assign(vel::process::dst32(), vel::process::dst32() + pic.size());
        for (const Box& b : boxes_) o.texts.push_back(b.text);
        return o;
    }
};

TEST_F(FastPixels, SameResultsAsTheCFunctions) {
    // Every call prints what it returns with all digits, so a differing bit shows.
    const std::string show =
        "local function show(...) local t = {...} for i = 1, select('#', ...) do "
        "t[i] = string.format('%.17g', t[i]) end message_box(select('#', ...) .. ':' .. "
        "table.concat(t, ' ')) end\n";
    // The scripts cover a full-page write with out-of-range values, reads on a grid of fractional
    // and off-page coordinates, and writes with NaN, infinities, strings, tables and booleans.
    // They also cover odd read arguments and how single_buffer, flush and merge work together.
    const char* scripts[] = {
        "for y = 0, height - 1 do for x = 0, width - 1 do local r, g, b = get_rgb(x, y) "
        "set_rgb(x, y, 1 - r, g * 1.7, b - 0.3) end end",
        "for y = -2, height + 1, 0.5 do for x = -2, width + 1, 0.75 do show(get_value(x, y)) "
        "show(get_rgba(x, y)) show(get_alpha(x, y)) end end",
        "set_value(1, 1, 0.5) set_alpha(2, 2, 1/255) set_rgba(3, 3, 0.2, 0.4, 0.6, 0.8) "
        "set_rgb(4, 4, 0/0, 1/0, -1/0) set_rgb('5', ' 0x2 ', '0.5', {}, true) "
        "set_value(-0.9, -0.1, 1) set_value(-1, 0, 0) set_rgba(width, 0, 1, 1, 1, 1) "
        "set_rgb(1e300, 0, 1, 1, 1) set_alpha(0/0, 0/0, 0.999)",
        "show(get_rgb('1', '1')) show(get_rgb(nil, false)) show(get_rgb(0/0, 1)) "
        "show(get_rgba(4294967297, 0)) show(get_value()) show(set_rgb(0, 0, 1, 1, 1))",
        "set_rgb(2, 2, 1, 0, 0) show(get_rgb(2, 2)) single_buffer(true) show(get_rgb(2, 2)) "
        "set_alpha(3, 3, 0) show(get_alpha(3, 3)) single_buffer(false) show(get_alpha(3, 3)) "
        "flush() show(get_rgba(3, 3)) set_value(5, 5, 0.25) merge(MERGE_ADD, 0.5) "
        "show(get_value(5, 5))",
    };
    for (const char* s : scripts) {
        const Outcome c = outcome(show + s, false);
        const Outcome f = outcome(show + s, true);
        EXPECT_EQ(f.dst, c.dst) << s;
        EXPECT_EQ(f.texts, c.texts) << s;
        // Stops a script that calls show from passing trivially with no boxes in either run. s is
        // tested without the show prefix, because the prefix itself defines show.
        EXPECT_FALSE(c.texts.empty() && std::strstr(s, "show(")) << s;
    }
}

}  // namespace
