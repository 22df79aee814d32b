// The paint_ script functions and the file they write. Lines end in CR LF whatever the
// system's own convention, so that a recorded file reads the same everywhere.
#include "script/paint_recording.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/frame.h"
#include "script/script_args.h"

namespace vel::script {
namespace {
// The one process-wide recording file; while it is null every paint_ writer returns without
// output.
FILE* g_file = nullptr;

constexpr const char* kRelativePath = "scripts/luapaint.srp";
// Bounds the path so that paint_open can copy it, terminator included, into a fixed array.
constexpr size_t kMaxPath = 4096;

// Every item is followed by CR LF; callers must check that g_file is open first.
void line(const char* text) {
    std::fputs(text, g_file);
    std::fputs("\r\n", g_file);
}

// Argument i as text, the way the interpreter turns numbers into strings; values without
// a text form (nil, booleans, tables) give an empty line.
const char* text_arg(lua_State* state, int i) {
    // lua_tolstring turns a number argument into a string in place on the stack, so the pointer
    // stays valid while the argument does.
    const char* text = lua_tolstring(state, i, nullptr);
    return text ? text : "";
}

// Argument i as a colour integer: trunc(v x 255), not clamped to a byte.
long long colour_int(lua_State* state, int i) {
    // For example, 0.5 gives trunc(127.5) = 127 and 2.0 gives 510; the ±9e18 limits keep the cast
    // within long long.
    double v = std::trunc(number_arg(state, i) * 255.0);
    if (v > 9.0e18) v = 9.0e18;
    if (v < -9.0e18) v = -9.0e18;
    return static_cast<long long>(v);
}

// Writes `command` and then the text of arguments 1..count.
int command_with_args(lua_State* state, const char* command, int count) {
    // count may be at most 20; paint_filter uses exactly 20.
    const char* texts[20];
    for (int i = 0; i < count; ++i) texts[i] = text_arg(state, i + 1);
    if (!g_file) return 0;
    line(command);
    for (int i = 0; i < count; ++i) line(texts[i]);
    return 0;
}

void colour_line(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    line(text);
}
}  // namespace

std::string paint_script_path() {
    const char* dir = frame::start_dir();
    if (!dir || !*dir) return {};
    std::string path = dir;
    // A start directory of "/app" or "/app/" both give "/app/scripts/luapaint.srp".
    if (path.back() != '/') path += '/';
    path += kRelativePath;
    // Sizes of 4096 or more are refused, because with the terminator they would overflow
    // paint_open's array.
    if (path.size() >= kMaxPath) return {};
    return path;
}

bool paint_file_open() noexcept { return g_file != nullptr; }

void close_paint_file() noexcept {
    if (!g_file) return;
    std::fclose(g_file);
    g_file = nullptr;
}

int paint_open(lua_State* state) {
    const char* seed = text_arg(state, 1);
    // Any file already open is closed without a ScriptEnd line before a new one is started.
    close_paint_file();
    char path[kMaxPath];
    {
        const std::string p = paint_script_path();
        if (p.empty()) return 0;
        std::memcpy(path, p.c_str(), p.size() + 1);
    }
    // "wb" empties an existing file and keeps the CR LF endings as written.
    g_file = std::fopen(path, "wb");
    if (!g_file) return 0;
    // A fixed header of five lines, followed by the seed text taken from argument 1.
    for (const char* text : {"1554", "Description", "1", " ", "RandomSeed"}) line(text);
    line(seed);
    return 0;
}

int paint_close(lua_State*) {
    if (!g_file) return 0;
    // Only paint_close writes the closing ScriptEnd line.
    line("ScriptEnd");
    close_paint_file();
    return 0;
}

int paint_stroke_start(lua_State* state) {
    const char* a = text_arg(state, 1);
    const char* b = text_arg(state, 2);
    if (!g_file) return 0;
    // Arguments 1 and 2 go between the fixed DrawStart and SmoothPlot2 fields.
    for (const char* text : {"DrawStart", a, b, "-1", "SmoothPlot2", "0", "0", "0", "1", "0"})
        line(text);
    return 0;
}

int paint_stroke_pos(lua_State* state) {
    const char* a = text_arg(state, 1);
    const char* b = text_arg(state, 2);
    const char* c = text_arg(state, 3);
    if (!g_file) return 0;
    // Each position is a SmoothPlot2 item carrying arguments 1..3 and two zero fields.
    for (const char* text : {"SmoothPlot2", a, b, c, "0", "0"}) line(text);
    return 0;
}

int paint_stroke_stop(lua_State*) {
    if (!g_file) return 0;
    // The stroke ends with a fixed SmoothPlot2 item followed by DrawStop.
    for (const char* text : {"SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1"}) line(text);
    return 0;
}

int paint_select_brush(lua_State* state) { return command_with_args(state, "SelectBrush", 3); }
int paint_brush_size(lua_State* state) { return command_with_args(state, "SetBrushSize", 1); }
int paint_brush_density(lua_State* state) {
    return command_with_args(state, "SetBrushDensity", 1);
}
int paint_brush_opacity(lua_State* state) {
    return command_with_args(state, "SetBrushOpacity", 1);
}

int paint_brush_color(lua_State* state) {
    long long rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = colour_int(state, i + 1);
    if (!g_file) return 0;
    line("SetColor");
    for (long long v : rgb) colour_line(v);
    return 0;
}

// Argument 1 is written as text, then arguments 2..13 as twelve colour integers.
int paint_set_color_banks(lua_State* state) {
    const char* text = text_arg(state, 1);
    long long values[12];
    for (int i = 0; i < 12; ++i) values[i] = colour_int(state, i + 2);
    if (!g_file) return 0;
    line("SetColorBanks");
    line(text);
    for (long long v : values) colour_line(v);
    return 0;
}

int paint_line(lua_State* state) { return command_with_args(state, "Line2", 4); }
int paint_spline(lua_State* state) { return command_with_args(state, "Spline", 8); }
int paint_dab(lua_State* state) { return command_with_args(state, "Dab", 3); }
int paint_filter(lua_State* state) { return command_with_args(state, "Filter", 20); }

}  // namespace vel::script
