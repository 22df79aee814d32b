// The user-facing services filter scripts reach: a modal message box, the state of the
// Escape key and the debugger output. Each has a platform backend (src/platform/linux/)
// and can be replaced by a handler that the host registers.
#pragma once

namespace vel::platform {

// Shows `text` under `caption` with an OK button and returns when it is dismissed.
// Null texts count as empty.
using MessageBoxHandler = void (*)(const char* text, const char* caption, void* user);
void show_message_box(const char* text, const char* caption) noexcept;
// Null restores the backend (on Linux: caption and text written to standard error).
void set_message_box_handler(MessageBoxHandler handler, void* user) noexcept;

// True when the Escape key was pressed since the previous query.
using EscapeKeyHandler = int (*)(void* user);
bool escape_pressed() noexcept;
// Null restores the backend (on Linux: the X11 key state when a display can be opened,
// otherwise never pressed).
void set_escape_key_handler(EscapeKeyHandler handler, void* user) noexcept;

// Passes `text` to the debugger output.
using DebugOutputHandler = void (*)(const char* text, void* user);
void debug_output(const char* text) noexcept;
// Null restores the backend (on Linux: the text written to standard error).
void set_debug_output_handler(DebugOutputHandler handler, void* user) noexcept;

// The backends themselves, whatever handler is registered.
void backend_message_box(const char* text, const char* caption) noexcept;
bool backend_escape_pressed() noexcept;
void backend_debug_output(const char* text) noexcept;

}  // namespace vel::platform
