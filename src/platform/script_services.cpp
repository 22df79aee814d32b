/*
 * Routes the message box, Escape-key query and debug output either to the handler the host
 * registered or, when none is set, to the platform backend. The handlers and their user pointers
 * sit in one file-local table that each setter overwrites.
 */
#include "platform/script_services.h"

namespace vel::platform {
namespace {
struct Handlers {
    MessageBoxHandler message_box = nullptr;
    void* message_box_user = nullptr;
    EscapeKeyHandler escape = nullptr;
    void* escape_user = nullptr;
    DebugOutputHandler debug = nullptr;
    void* debug_user = nullptr;
};
Handlers g_handlers;
}  // namespace

void show_message_box(const char* text, const char* caption) noexcept {
    // Null texts become empty here, so neither a handler nor the backend ever sees null.
    if (!text) text = "";
    if (!caption) caption = "";
    if (g_handlers.message_box)
        g_handlers.message_box(text, caption, g_handlers.message_box_user);
    else
        backend_message_box(text, caption);
}

void set_message_box_handler(MessageBoxHandler handler, void* user) noexcept {
    g_handlers.message_box = handler;
    // The user pointer is kept only alongside a handler; clearing the handler drops it too.
    g_handlers.message_box_user = handler ? user : nullptr;
}

bool escape_pressed() noexcept {
    // Any non-zero answer from the handler counts as pressed.
    if (g_handlers.escape) return g_handlers.escape(g_handlers.escape_user) != 0;
    return backend_escape_pressed();
}

void set_escape_key_handler(EscapeKeyHandler handler, void* user) noexcept {
    g_handlers.escape = handler;
    g_handlers.escape_user = handler ? user : nullptr;
}

void debug_output(const char* text) noexcept {
    if (!text) text = "";
    if (g_handlers.debug)
        g_handlers.debug(text, g_handlers.debug_user);
    else
        backend_debug_output(text);
}

void set_debug_output_handler(DebugOutputHandler handler, void* user) noexcept {
    g_handlers.debug = handler;
    g_handlers.debug_user = handler ? user : nullptr;
}

}  // namespace vel::platform
