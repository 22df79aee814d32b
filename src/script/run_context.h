// What the script functions of one run work on: the two RGBA32 page buffers, the page
// size and the single-buffer flag. Set when a run starts; the pointers stay valid for the
// whole run (nothing a script can call frees or replaces the buffers).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::script {

struct RunContext {
    uint8_t* src = nullptr;  // IPL source buffer
    uint8_t* dst = nullptr;  // IPL destination buffer
    int32_t width = 0;
    int32_t height = 0;
    bool single_buffer = false;

    // Byte offset of pixel (x, y), or -1 when it is outside the page.
    ptrdiff_t offset(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        return (static_cast<ptrdiff_t>(y) * width + x) * 4;
    }
    const uint8_t* read_buffer() const { return single_buffer ? dst : src; }
    size_t bytes() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
};

RunContext& run_context() noexcept;

}  // namespace vel::script
