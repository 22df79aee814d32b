// The paint script file that filter scripts write with the paint_ functions: a text file
// of painting commands, one item per line, each line ending in CR LF, under the start
// directory as scripts/luapaint.srp. One process-wide file, open or none.
#pragma once

#include <string>

struct lua_State;

namespace vel::script {

// The file's path: the start directory followed by "scripts/luapaint.srp"; empty when the
// start directory is unset or the path would not fit.
std::string paint_script_path();

bool paint_file_open() noexcept;
// Closes the file without writing a closing line; nothing when none is open.
void close_paint_file() noexcept;

// The paint_ script functions, registered by script_library.cpp.
int paint_open(lua_State* state);
int paint_close(lua_State* state);
int paint_stroke_start(lua_State* state);
int paint_stroke_stop(lua_State* state);
int paint_stroke_pos(lua_State* state);
int paint_select_brush(lua_State* state);
int paint_brush_size(lua_State* state);
int paint_brush_density(lua_State* state);
int paint_brush_opacity(lua_State* state);
int paint_brush_color(lua_State* state);
int paint_set_color_banks(lua_State* state);
int paint_line(lua_State* state);
int paint_spline(lua_State* state);
int paint_dab(lua_State* state);
int paint_filter(lua_State* state);

}  // namespace vel::script
