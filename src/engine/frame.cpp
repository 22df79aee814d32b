#include "engine/frame.h"

#include <atomic>
#include <cstring>

#include "platform/system.h"

namespace vel::frame {
namespace {

char g_last_error[kLastErrorSize];
char g_start_dir[kStartDirSize];
// Raised from the platform's notifier, which may run on another thread or in a signal
// handler: an atomic flag, taken and cleared in one exchange.
std::atomic<bool> g_display_changed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
void* g_host_window = nullptr;

// Library load: the platform's display-change notifier raises our flag.
[[gnu::constructor]] void on_library_load() {
    platform::set_display_change_callback(&raise_display_changed);
}

}  // namespace

void set_last_error(const char* text) {
    if (!text) text = "";
    const size_t n = strnlen(text, kLastErrorSize - 1);
    std::memcpy(g_last_error, text, n);
    g_last_error[n] = '\0';
}

const char* last_error() { return g_last_error; }

void set_start_dir(const char* dir) {
    if (!dir) return;
    const size_t n = strnlen(dir, kStartDirSize);
    if (n >= kStartDirSize) return;  // too long: the old directory stays
    std::memcpy(g_start_dir, dir, n + 1);
}

const char* start_dir() { return g_start_dir; }

void raise_display_changed() { g_display_changed.store(true, std::memory_order_release); }

bool take_display_changed() { return g_display_changed.exchange(false, std::memory_order_acq_rel); }

void* host_window() { return g_host_window; }
void set_host_window(void* window) { g_host_window = window; }

}  // namespace vel::frame
