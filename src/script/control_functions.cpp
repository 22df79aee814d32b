// Result control (flush, merge, single_buffer), user interaction, debugger output and the
// bit operations.
#include <cstring>

#include "platform/script_services.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"
#include "script/run_context.h"
#include "script/script_args.h"
#include "script/script_functions.h"

namespace vel::script {

int flush(lua_State*) {
    RunContext& ctx = run_context();
    process::write_back_replace(ctx.dst);
    std::memcpy(ctx.src, ctx.dst, ctx.bytes());
    return 0;
}

int merge(lua_State* state) {
    RunContext& ctx = run_context();
    const int32_t mode = coord_arg(state, 1);
    // Opacity is a fraction 0..1 made a byte; beyond that range it is held at the ends so
    // that the merge core only ever sees a layer opacity.
    const double scaled = number_arg(state, 2) * 255.0;
    const int32_t opacity = scaled <= 0 ? 0 : scaled >= 255 ? 255 : static_cast<int32_t>(scaled);
    process::write_back_merge(ctx.dst, mode, opacity, true);
    process::update_src32();
    return 0;
}

int single_buffer(lua_State* state) {
    run_context().single_buffer = lua_toboolean(state, 1) != 0;
    return 0;
}

int progress(lua_State*) { return 0; }

int message_box(lua_State* state) {
    const char* text = lua_tolstring(state, 1, nullptr);
    const char* caption = lua_tolstring(state, 2, nullptr);
    platform::show_message_box(text, caption);
    return 0;
}

int is_escape(lua_State* state) {
    lua_pushnumber(state, platform::escape_pressed() ? 1 : 0);
    return 1;
}

int output_debug_string(lua_State* state) {
    platform::debug_output(lua_tolstring(state, 1, nullptr));
    return 0;
}

namespace {
int push_bits(lua_State* state, uint32_t bits) {
    lua_pushnumber(state, static_cast<int32_t>(bits));
    return 1;
}
uint32_t ubits(lua_State* state, int i) { return static_cast<uint32_t>(bits_arg(state, i)); }
}  // namespace

int bit_not(lua_State* state) { return push_bits(state, ~ubits(state, 1)); }
int bit_and(lua_State* state) { return push_bits(state, ubits(state, 1) & ubits(state, 2)); }
int bit_or(lua_State* state) { return push_bits(state, ubits(state, 1) | ubits(state, 2)); }
int bit_xor(lua_State* state) { return push_bits(state, ubits(state, 1) ^ ubits(state, 2)); }

int bit_shfr(lua_State* state) {
    const int32_t a = bits_arg(state, 1);
    const uint32_t n = ubits(state, 2) & 31;
    // Arithmetic shift: the sign bit is copied in.
    return push_bits(state, static_cast<uint32_t>(a >> n));
}

int bit_shfl(lua_State* state) {
    const uint32_t n = ubits(state, 2) & 31;
    return push_bits(state, ubits(state, 1) << n);
}

}  // namespace vel::script
