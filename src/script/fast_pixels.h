// With LuaJIT, the plain pixel functions (get_value, set_value, get_rgb, set_rgb,
// get_alpha, set_alpha, get_rgba, set_rgba) are replaced by script functions that reach the
// processing buffers through the FFI, so that the compiler traces through them instead of
// crossing into C for every pixel. They keep every rule of the C functions: lenient
// arguments, truncated coordinates, out-of-page results, byte conversion, and the
// single-buffer flag read on every call.
#pragma once

struct lua_State;

namespace vel::script {

// True when this build's interpreter has the FFI path.
bool fast_pixels_available() noexcept;

// Installs the FFI functions over the C ones just registered. Must run while the
// interpreter's module loader is still open. False (the C functions stay) when the
// interpreter has no FFI or the installation fails.
bool install_fast_pixels(lua_State* state);

}  // namespace vel::script
