// The display-change notifier shared by every backend. The Linux backend has no event
// source for display mode changes yet; tests and future backends call
// notify_display_changed() to raise the engine's flag.
#include "platform/system.h"

namespace vel::platform {
namespace {
DisplayChangeCallback g_callback = nullptr;
}

void set_display_change_callback(DisplayChangeCallback callback) { g_callback = callback; }

void notify_display_changed() {
    if (g_callback) g_callback();
}

}  // namespace vel::platform
