/*
 * Scanner availability, device choice and reset pass straight to the platform layer. Acquisition
 * scans into a local RGBA vector and copies it into the new RGBA buffer only after the size check
 * passes.
 */
#include "devices/scan.h"

#include <cstring>
#include <vector>

#include "files/new_rgba.h"
#include "platform/scanner.h"

namespace vel::devices {

bool scanner_available() {
    return platform::scanner_available();
}

bool select_scanner() {
    return platform::scanner_select();
}

void set_scan_device(const char* name) {
    platform::set_scan_device(name);
}

bool acquire_into_new_rgba() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!platform::scanner_acquire(rgba, &w, &h)) return false;
    // A 100 x 50 scan must hold exactly 20000 bytes; any other size is refused before the buffer
    // is replaced.
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return false;
    return files::replace_new_rgba(w, h, [&](uint8_t* block) {
        std::memcpy(block, rgba.data(), rgba.size());
        return true;
    });
}

void reset_scanner() {
    platform::reset_scanner();
}

}  // namespace vel::devices
