// The filter script functions other than the paint_ recorders. Each takes its arguments
// leniently (script_args.h) and never raises a script error.
#pragma once

struct lua_State;

namespace vel::script {

// Pixel access.
int get_value(lua_State* state);
int set_value(lua_State* state);
int get_rgb(lua_State* state);
int set_rgb(lua_State* state);
int get_alpha(lua_State* state);
int set_alpha(lua_State* state);
int get_rgba(lua_State* state);
int set_rgba(lua_State* state);

// Colour models.
int get_hsv(lua_State* state);
int set_hsv(lua_State* state);
int get_hsl(lua_State* state);
int set_hsl(lua_State* state);
int get_lab(lua_State* state);
int set_lab(lua_State* state);
int get_cmyk(lua_State* state);
int set_cmyk(lua_State* state);

// Colours of the tool settings.
int get_color(lua_State* state);
int get_color1(lua_State* state);
int get_color2(lua_State* state);
int get_color3(lua_State* state);
int get_color4(lua_State* state);

// Result control, user interaction, diagnostics.
int flush(lua_State* state);
int merge(lua_State* state);
int single_buffer(lua_State* state);
int progress(lua_State* state);
int message_box(lua_State* state);
int is_escape(lua_State* state);
int output_debug_string(lua_State* state);

// Bit operations on 32-bit signed integers.
int bit_not(lua_State* state);
int bit_and(lua_State* state);
int bit_or(lua_State* state);
int bit_xor(lua_State* state);
int bit_shfr(lua_State* state);
int bit_shfl(lua_State* state);

}  // namespace vel::script
