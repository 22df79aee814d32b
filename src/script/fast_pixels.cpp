/*
 * Under LuaJIT, runs a Lua chunk that redefines the eight pixel globals with FFI code working on
 * the run context's buffers directly; other builds report no FFI path from both entry points. The
 * chunk receives the context's address as a light userdata and casts it to a struct declared to
 * match RunContext. It caches src, dst, width and height once, when it runs, and reads
 * single_buffer on every call.
 */
#include "script/fast_pixels.h"

#include <cstddef>
#include <cstring>

#include "script/lua_headers.h"
#include "script/run_context.h"

namespace vel::script {

#ifdef LUAJIT_VERSION

// The FFI struct in the chunk hard-codes this layout, so any change to RunContext's member order
// or types must be made in both places, or the chunk reads the wrong fields.
static_assert(offsetof(RunContext, src) == 0 && offsetof(RunContext, dst) == sizeof(void*) &&
              offsetof(RunContext, width) == 2 * sizeof(void*) &&
              offsetof(RunContext, height) == 2 * sizeof(void*) + 4 &&
              offsetof(RunContext, single_buffer) == 2 * sizeof(void*) + 8 &&
              sizeof(bool) == 1);

namespace {
// The run context's layout as the FFI sees it (run_context.h: two pointers, two 32-bit
// sizes, the flag).
constexpr const char* kInstaller = R"lua(
local ctx_address = ...
local ffi = require("ffi")
ffi.cdef[[
typedef struct { uint8_t* src; uint8_t* dst; int32_t width; int32_t height;
                 bool single_buffer; } vel_script_run;
]]
local ctx = ffi.cast("vel_script_run*", ctx_address)
local src, dst = ctx.src, ctx.dst
local W, H = ctx.width, ctx.height
local floor, tonumber, type = math.floor, tonumber, type
local inv = 1 / 255
local third = 1 / 3

-- An argument as the C functions read it: numbers as they are (NaN as 0), strings
-- converted when they hold a number, everything else 0.
local function num(v)
  if type(v) == "number" then
    if v ~= v then return 0 end
    return v
  end
  if type(v) == "string" then
    v = tonumber(v)
    if v and v == v then return v end
  end
  return 0
end

-- Byte offset of the pixel at truncated (x, y), or nil outside the page.
local function at(x, y)
  x, y = num(x), num(y)
  if x > -1 and x < W and y > -1 and y < H then
    if x < 0 then x = 0 end
    if y < 0 then y = 0 end
    return (floor(y) * W + floor(x)) * 4
  end
  return nil
end

-- A channel 0..1 as a byte: v x 255 truncated, held to 0..255.
local function byte(v)
  v = num(v) * 255
  if not (v > 0) then return 0 end
  if v >= 255 then return 255 end
  return floor(v)
end

local function reads()
  if ctx.single_buffer then return dst end
  return src
end

function get_value(x, y)
  local o = at(x, y)
  if not o then return 0 end
  local p = reads()
  return (p[o] * inv + p[o + 1] * inv + p[o + 2] * inv) * third
end

function set_value(x, y, v)
  v = byte(v)
  local o = at(x, y)
  if o then dst[o] = v; dst[o + 1] = v; dst[o + 2] = v end
end

function get_rgb(x, y)
  local o = at(x, y)
  if not o then return 0, 0, 0 end
  local p = reads()
  return p[o] * inv, p[o + 1] * inv, p[o + 2] * inv
end

function set_rgb(x, y, r, g, b)
  r, g, b = byte(r), byte(g), byte(b)
  local o = at(x, y)
  if o then dst[o] = r; dst[o + 1] = g; dst[o + 2] = b end
end

function get_alpha(x, y)
  local o = at(x, y)
  if not o then return 0 end
  return reads()[o + 3] * inv
end

function set_alpha(x, y, a)
  a = byte(a)
  local o = at(x, y)
  if o then dst[o + 3] = a end
end

function get_rgba(x, y)
  local o = at(x, y)
  if not o then return 0, 0, 0, 0 end
  local p = reads()
  return p[o] * inv, p[o + 1] * inv, p[o + 2] * inv, p[o + 3] * inv
end

function set_rgba(x, y, r, g, b, a)
  r, g, b, a = byte(r), byte(g), byte(b), byte(a)
  local o = at(x, y)
  if o then dst[o] = r; dst[o + 1] = g; dst[o + 2] = b; dst[o + 3] = a end
end
)lua";
}  // namespace

bool fast_pixels_available() noexcept { return true; }

bool install_fast_pixels(lua_State* state) {
    const int top = lua_gettop(state);
    // The chunk is named "=pixels", so its error messages show that name and not the source text.
    bool ok = luaL_loadbuffer(state, kInstaller, std::strlen(kInstaller), "=pixels") == 0;
    if (ok) {
        // The chunk copies the buffer pointers and page size right now, so installation has to
        // follow setting them in the run context.
        lua_pushlightuserdata(state, &run_context());
        ok = lua_pcall(state, 1, 0, 0) == 0;
    }
    // Restores the stack after a failed load or call as well, which drops any error message.
    lua_settop(state, top);
    return ok;
}

#else

bool fast_pixels_available() noexcept { return false; }
bool install_fast_pixels(lua_State*) { return false; }

#endif

}  // namespace vel::script
