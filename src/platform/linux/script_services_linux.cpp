// Linux backends of the script services: message boxes and debugger output go to standard
// error; the Escape key is read from the X server when one can be reached.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/script_services.h"

namespace vel::platform {

void backend_message_box(const char* text, const char* caption) noexcept {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

void backend_debug_output(const char* text) noexcept {
    std::fputs(text ? text : "", stderr);
    std::fflush(stderr);
}

namespace {
// The few X11 entry points the key query needs, loaded at run time so that the library
// neither links against X11 nor needs a display.
using OpenDisplayFn = void* (*)(const char*);
using QueryKeymapFn = int (*)(void*, char[32]);
using KeysymToKeycodeFn = unsigned char (*)(void*, unsigned long);
constexpr unsigned long kEscapeKeysym = 0xff1b;

struct X11Keys {
    bool tried = false;
    void* display = nullptr;
    QueryKeymapFn query_keymap = nullptr;
    unsigned char escape_code = 0;
};
X11Keys g_x11;

void open_x11() noexcept {
    g_x11.tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto open_display = reinterpret_cast<OpenDisplayFn>(dlsym(lib, "XOpenDisplay"));
    auto query_keymap = reinterpret_cast<QueryKeymapFn>(dlsym(lib, "XQueryKeymap"));
    auto to_keycode = reinterpret_cast<KeysymToKeycodeFn>(dlsym(lib, "XKeysymToKeycode"));
    if (!open_display || !query_keymap || !to_keycode) return;
    void* display = open_display(nullptr);
    if (!display) return;
    const unsigned char code = to_keycode(display, kEscapeKeysym);
    if (code == 0) return;
    g_x11.display = display;
    g_x11.query_keymap = query_keymap;
    g_x11.escape_code = code;
}
}  // namespace

bool backend_escape_pressed() noexcept {
    if (!g_x11.tried) open_x11();
    if (!g_x11.display) return false;
    char keys[32] = {};
    g_x11.query_keymap(g_x11.display, keys);
    return (keys[g_x11.escape_code >> 3] >> (g_x11.escape_code & 7)) & 1;
}

}  // namespace vel::platform
