// The X11 backend of the clipboard and screen interface (platform/clipboard.h). Each call
// opens its own connection and fails, as the None backend would, when no display is
// reachable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::platform::x11 {

bool put_dib(const uint8_t* dib, size_t n);
bool get_dib(std::vector<uint8_t>& dib);
bool capture(std::vector<uint8_t>& rgba, int* width, int* height);

}  // namespace vel::platform::x11
