/*
 * Runs one filter script in an embedded Lua interpreter over the processing buffers. run_filter
 * fills the shared run context and copies the source into the destination. It then builds a state
 * under a memory ceiling and an optional instruction budget, sets up the libraries and globals,
 * and loads and calls the script. Only a call that succeeds writes the destination back into the
 * layer. The context is emptied after every run, and reset() also clears the budget.
 */
#include "script/script_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/page.h"
#include "platform/script_services.h"
#include "platform/system.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"
#include "script/fast_pixels.h"
#include "script/lua_headers.h"
#include "script/paint_recording.h"
#include "script/run_context.h"
#include "script/script_library.h"
#include "script/script_loader.h"

namespace vel::script {
namespace {
RunContext g_context;

constexpr const char* kErrorCaption = "Lua Script Error";

// The interpreter's memory, held under a ceiling so that a script that allocates without
// end gets a memory error instead of exhausting the machine.
struct Allocator {
    size_t used = 0;
    size_t ceiling = 0;
};

// Lua's allocation callback. A new_size of 0 frees. Growth returns null when the extra bytes
// exceed what is left under the ceiling, and the interpreter reports that as a memory error.
// Shrinking skips the check. used changes only when realloc succeeds.
void* limited_alloc(void* ud, void* ptr, size_t old_size, size_t new_size) {
    auto* a = static_cast<Allocator*>(ud);
    if (new_size == 0) {
        std::free(ptr);
        a->used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > a->ceiling - a->used) return nullptr;
    void* p = std::realloc(ptr, new_size);
    if (p) a->used = a->used - old_size + new_size;
    return p;
}

// The memory a run may use: what the system can back now, less a margin for the host.
size_t memory_ceiling() {
    const uint64_t backable = platform::backable_bytes();
    const uint64_t ceiling = backable / 2;
    // Clamped so that a build whose size_t is narrower than 64 bits gets SIZE_MAX and not a
    // wrapped value.
    return ceiling > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(ceiling);
}

struct Budget {
    uint64_t remaining = 0;
};
Budget g_budget;
constexpr int kHookStep = 1000;

// The count hook calls this every kHookStep instructions. Each call takes kHookStep from the
// budget, and it raises an error once kHookStep or less remains. With a budget of 2500, the hooks
// at 1000 and 2000 leave 1500 and 500, and the third raises.
void budget_hook(lua_State* state, lua_Debug*) {
    if (g_budget.remaining > kHookStep) {
        g_budget.remaining -= kHookStep;
        return;
    }
    lua_pushstring(state, "the script ran past its instruction budget");
    lua_error(state);
}

lua_State* new_state(Allocator& allocator, size_t limit) {
    // A limit of 0 takes half of what the system can back. The allocator's address is the
    // callback's user data, so it must outlive the state.
    allocator.ceiling = limit ? limit : memory_ceiling();
    lua_State* state = lua_newstate(limited_alloc, &allocator);
    // Some interpreters (LuaJIT on 64-bit systems) only run with their own allocator.
    if (!state) state = luaL_newstate();
    return state;
}

void set_number(lua_State* state, const char* name, double value) {
    lua_pushnumber(state, value);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}

void set_boolean(lua_State* state, const char* name, bool value) {
    lua_pushboolean(state, value);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}

void clear_global(lua_State* state, const char* name) {
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}

// Removes what reaches beyond the interpreter: files, programs, loaded modules, and the
// loaders that would accept precompiled chunks.
void close_system_libraries(lua_State* state) {
    for (const char* name : {"io", "os", "package", "require", "module", "dofile", "loadfile",
                             "load", "loadstring", "debug", "newproxy", "jit", "ffi", "bit"})
        clear_global(state, name);
    lua_getfield(state, LUA_GLOBALSINDEX, "string");
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        lua_setfield(state, -2, "dump");
    }
    // Pops the string field, table or not, and leaves the stack empty.
    lua_settop(state, 0);
}

constexpr const char* kMergeNames[20] = {
    "MERGE_NORMAL",     "MERGE_MULTIPLY",   "MERGE_SCREEN",     "MERGE_DARKEN",
    "MERGE_LIGHTEN",    "MERGE_DIFFERENCE", "MERGE_NEGATION",   "MERGE_EXCLUSIO",
    "MERGE_OVERLAY",    "MERGE_HARD_LIGHT", "MERGE_SOFT_LIGHT", "MERGE_DODGE",
    "MERGE_BURN",       "MERGE_REFLECT",    "MERGE_GLOW",       "MERGE_ADD",
    "MERGE_SUBTRACT",   "MERGE_TEXTURIZE",  "MERGE_TEXTURIZE2", "MERGE_TEXTURIZE3",
};

void set_globals(lua_State* state, const RunArguments& args) {
    const RunContext& ctx = g_context;
    set_number(state, "width", ctx.width);
    set_number(state, "height", ctx.height);
    set_number(state, "bound_x0", 0);
    set_number(state, "bound_y0", 0);
    set_number(state, "bound_x1", ctx.width - 1);
    set_number(state, "bound_y1", ctx.height - 1);
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "sliderVal%d", i + 1);
        // Sliders are thousandths, so 1500 becomes 1.5. Below, flags count only their low byte, so
        // 0x100 is false, and styles become one-based.
        set_number(state, name, args.sliders[i] * 0.001);
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "flagVal%d", i + 1);
        set_boolean(state, name, (args.flags[i] & 0xff) != 0);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "styleVal%d", i + 1);
        set_number(state, name, static_cast<double>(args.styles[i]) + 1);
    }
    // Each merge constant is its index, from MERGE_NORMAL 0 to MERGE_TEXTURIZE3 19.
    for (int i = 0; i < 20; ++i) set_number(state, kMergeNames[i], i);
}

// The error value on top of the stack as text for the message box.
const char* error_text(lua_State* state) {
    // Numbers convert to text, and other non-string values give null, hence the fixed message.
    const char* text = lua_tolstring(state, -1, nullptr);
    return text ? text : "(error object is not a string)";
}
}  // namespace

RunContext& run_context() noexcept { return g_context; }

bool single_buffer() noexcept { return g_context.single_buffer; }
void set_single_buffer(bool on) noexcept { g_context.single_buffer = on; }

void run_filter(const RunArguments& args, const RunLimits& limits) noexcept {
    uint8_t* src = process::src32();
    uint8_t* dst = process::dst32();
    if (!src || !dst) return;
    const Page& pg = page();
    // single_buffer starts off in every run.
    g_context = RunContext{src, dst, pg.width, pg.height, false};
    // dst starts as a copy of src, so pixels the script never writes keep their source values.
    std::memcpy(dst, src, g_context.bytes());

    Allocator allocator;
    lua_State* state = new_state(allocator, limits.memory_limit);
    if (!state) {
        platform::show_message_box("not enough memory to start the interpreter", kErrorCaption);
        return;
    }
    luaL_openlibs(state);
    register_library(state);
    if (limits.fast_pixels) install_fast_pixels(state);
    // The libraries are opened before the names are cleared, so the cleared names are gone
    // whatever luaL_openlibs added.
    if (!limits.system_libraries) close_system_libraries(state);
    set_globals(state, args);
    if (limits.instruction_budget) {
        g_budget.remaining = limits.instruction_budget;
        lua_sethook(state, budget_hook, LUA_MASKCOUNT, kHookStep);
#ifdef LUAJIT_VERSION
        // Compiled code does not call count hooks: a budgeted run is interpreted only.
        luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
#endif
    }

    if (load_script_file(state, args.path) != 0) {
        platform::show_message_box(error_text(state), kErrorCaption);
        lua_settop(state, 0);
    } else if (lua_pcall(state, 0, 1, 0) != 0) {
        platform::show_message_box(error_text(state), kErrorCaption);
        lua_settop(state, 0);
    } else {
        lua_settop(state, 0);
        process::write_back_replace(g_context.dst);
    }

    // This runs on the error paths too. With the flag on, src takes the destination, so the next
    // run, which copies src into dst, starts from what this one wrote.
    if (g_context.single_buffer) std::memcpy(g_context.src, g_context.dst, g_context.bytes());
    close_paint_file();
    lua_close(state);
    g_context = RunContext{};
}

void reset() noexcept {
    close_paint_file();
    g_context = RunContext{};
    // run_filter leaves the budget at whatever remained, and only reset clears it.
    g_budget = Budget{};
}

}  // namespace vel::script
