// Per-pixel reads and writes of the processing buffers. Reads come from the source buffer
// (the destination while the single-buffer flag is on); writes go to the destination.
// Channels are exchanged as numbers 0..1: a byte b reads as b x (1/255).
#include "script/run_context.h"
#include "script/script_args.h"
#include "script/script_functions.h"

namespace vel::script {
namespace {
constexpr double kInv255 = 1.0 / 255.0;

// The pixel the coordinate arguments 1 and 2 name in the read buffer, or nullptr.
const uint8_t* read_pixel(lua_State* state) {
    const RunContext& ctx = run_context();
    const ptrdiff_t at = ctx.offset(coord_arg(state, 1), coord_arg(state, 2));
    return at < 0 ? nullptr : ctx.read_buffer() + at;
}

// The pixel the coordinate arguments 1 and 2 name in the destination buffer, or nullptr.
uint8_t* write_pixel(lua_State* state) {
    const RunContext& ctx = run_context();
    const ptrdiff_t at = ctx.offset(coord_arg(state, 1), coord_arg(state, 2));
    return at < 0 ? nullptr : ctx.dst + at;
}

int push_channels(lua_State* state, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i) lua_pushnumber(state, p ? p[i] * kInv255 : 0.0);
    return count;
}
}  // namespace

int get_value(lua_State* state) {
    const uint8_t* p = read_pixel(state);
    double v = 0;
    if (p) v = (p[0] * kInv255 + p[1] * kInv255 + p[2] * kInv255) * (1.0 / 3.0);
    lua_pushnumber(state, v);
    return 1;
}

int set_value(lua_State* state) {
    const uint8_t v = channel_byte(number_arg(state, 3));
    if (uint8_t* p = write_pixel(state)) p[0] = p[1] = p[2] = v;
    return 0;
}

int get_rgb(lua_State* state) { return push_channels(state, read_pixel(state), 3); }

int set_rgb(lua_State* state) {
    const uint8_t r = channel_byte(number_arg(state, 3));
    const uint8_t g = channel_byte(number_arg(state, 4));
    const uint8_t b = channel_byte(number_arg(state, 5));
    if (uint8_t* p = write_pixel(state)) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    return 0;
}

int get_alpha(lua_State* state) {
    const uint8_t* p = read_pixel(state);
    lua_pushnumber(state, p ? p[3] * kInv255 : 0.0);
    return 1;
}

int set_alpha(lua_State* state) {
    const uint8_t a = channel_byte(number_arg(state, 3));
    if (uint8_t* p = write_pixel(state)) p[3] = a;
    return 0;
}

int get_rgba(lua_State* state) { return push_channels(state, read_pixel(state), 4); }

int set_rgba(lua_State* state) {
    uint8_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = channel_byte(number_arg(state, 3 + i));
    if (uint8_t* p = write_pixel(state))
        for (int i = 0; i < 4; ++i) p[i] = v[i];
    return 0;
}

}  // namespace vel::script
