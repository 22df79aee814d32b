// The engine frame: last-error text, start directory, display-change flag, and the
// guard that keeps every C++ exception on this side of the C boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>

namespace vel::frame {

constexpr int kLastErrorSize = 512;
constexpr int kStartDirSize = 1024;

void set_last_error(const char* text);
const char* last_error();

void set_start_dir(const char* dir);
const char* start_dir();

// Raised by the platform's display-change notifier; read and cleared by the host.
void raise_display_changed();
bool take_display_changed();

void* host_window();
void set_host_window(void* window);

// Runs `body`; if anything is thrown, records `message` as the last error and returns
// `failure`. Used by every export that reports a fault by message.
template <class R, class F>
R guard(const char* message, R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        set_last_error(message);
        return failure;
    }
}

template <class F>
void guard(const char* message, F&& body) noexcept {
    static_assert(std::is_void_v<decltype(body())>);
    try {
        body();
    } catch (...) {
        set_last_error(message);
    }
}

// For exports without a message: catch everything and return the failure value quietly.
template <class R, class F>
R shield(R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

template <class F>
void shield(F&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace vel::frame
