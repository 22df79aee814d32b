/*
 * Registers each entry of a fixed name-to-function table as an interpreter global, in table order
 * and with no upvalues, replacing any global already under that name. The table covers the pixel,
 * colour-model, tool-colour, result-control, bit and paint_ functions as well as debugger output.
 * install_fast_pixels writes over some of these globals, so it has to run after register_library,
 * or the C versions would replace the FFI ones.
 */
#include "script/script_library.h"

#include "script/lua_headers.h"
#include "script/paint_recording.h"
#include "script/script_functions.h"

namespace vel::script {
namespace {
// Pairs the global name a script calls with the C function behind it.
struct Entry {
    const char* name;
    lua_CFunction function;
};

// The registration order is part of the interface: scripts may list the globals.
constexpr Entry kLibrary[] = {
    {"get_value", get_value},
    {"set_value", set_value},
    {"get_rgb", get_rgb},
    {"set_rgb", set_rgb},
    {"get_alpha", get_alpha},
    {"set_alpha", set_alpha},
    {"get_rgba", get_rgba},
    {"set_rgba", set_rgba},
    {"get_hsv", get_hsv},
    {"set_hsv", set_hsv},
    {"get_hsl", get_hsl},
    {"set_hsl", set_hsl},
    {"get_lab", get_lab},
    {"set_lab", set_lab},
    {"get_cmyk", get_cmyk},
    {"set_cmyk", set_cmyk},
    {"get_color", get_color},
    {"get_color1", get_color1},
    {"get_color2", get_color2},
    {"get_color3", get_color3},
    {"get_color4", get_color4},
    {"flush", flush},
    {"merge", merge},
    {"single_buffer", single_buffer},
    {"progress", progress},
    {"message_box", message_box},
    {"is_escape", is_escape},
    {"bit_not", bit_not},
    {"bit_and", bit_and},
    {"bit_or", bit_or},
    {"bit_xor", bit_xor},
    {"bit_shfr", bit_shfr},
    {"bit_shfl", bit_shfl},
    {"paint_open", paint_open},
    {"paint_close", paint_close},
    {"paint_stroke_start", paint_stroke_start},
    {"paint_stroke_stop", paint_stroke_stop},
    {"paint_stroke_pos", paint_stroke_pos},
    {"paint_select_brush", paint_select_brush},
    {"paint_brush_size", paint_brush_size},
    {"paint_brush_density", paint_brush_density},
    {"paint_brush_opacity", paint_brush_opacity},
    {"paint_brush_color", paint_brush_color},
    {"paint_set_color_banks", paint_set_color_banks},
    {"paint_line", paint_line},
    {"paint_spline", paint_spline},
    {"paint_dab", paint_dab},
    {"paint_filter", paint_filter},
    {"output_debug_string", output_debug_string},
};
}  // namespace

void register_library(lua_State* state) {
    for (const Entry& e : kLibrary) {
        lua_pushcclosure(state, e.function, 0);
        // LUA_GLOBALSINDEX is the globals pseudo-index of the Lua 5.1 C interface, which LuaJIT
        // shares.
        lua_setfield(state, LUA_GLOBALSINDEX, e.name);
    }
}

}  // namespace vel::script
