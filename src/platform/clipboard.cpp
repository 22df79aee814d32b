// Chooses the clipboard and screen backend for each call: an installed one, else X11,
// whose calls fail like the None backend's when no display is reachable.
#include "platform/clipboard.h"

#include "platform/linux/x11_backend.h"
#include "platform/linux/x11_connection.h"

namespace vel::platform {

namespace {

constexpr int kDefaultTimeoutMs = 2000;

const ClipboardBackend* installed = nullptr;
int timeout_ms = kDefaultTimeoutMs;

}  // namespace

bool clipboard_put_dib(const uint8_t* dib, size_t n) {
    if (installed) return installed->put_dib && installed->put_dib(dib, n);
    return x11::put_dib(dib, n);
}

bool clipboard_get_dib(std::vector<uint8_t>& dib) {
    dib.clear();
    if (installed) return installed->get_dib && installed->get_dib(dib);
    return x11::get_dib(dib);
}

bool capture_screen(std::vector<uint8_t>& rgba, int* width, int* height) {
    rgba.clear();
    if (installed) return installed->capture && installed->capture(rgba, width, height);
    return x11::capture(rgba, width, height);
}

void set_clipboard_backend(const ClipboardBackend* backend) { installed = backend; }

const char* clipboard_backend_name() {
    if (installed) return "custom";
    return x11::display_reachable() ? "x11" : "none";
}

void set_clipboard_timeout_ms(int ms) { timeout_ms = ms >= 1 ? ms : kDefaultTimeoutMs; }

int clipboard_timeout_ms() { return timeout_ms; }

}  // namespace vel::platform
