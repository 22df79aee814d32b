// Plain image operands for the imaging layer. The imaging layer knows nothing of pages
// or layers: every operation takes a pixel pointer, width, height, bytes per pixel and
// row stride, returns success, and writes only inside its operands.
//
// Conventions: 4-byte pixels are R, G, B, A; 3-byte pixels R, G, B; 1-byte pixels grey;
// 8-byte pixels are treated as eight one-byte channels where an operation says so.
// Colours passed as one integer have red in the low byte (0x00BBGGRR). Opacities are
// doubles from 0 to 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::imaging {

// A view of pixels someone else owns.
struct ImageView {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bpp = 0;      // bytes per pixel: 1, 3, 4 or 8
    ptrdiff_t stride = 0;  // bytes from one row to the next

    bool valid() const {
        return data && width > 0 && height > 0 && (bpp == 1 || bpp == 3 || bpp == 4 || bpp == 8) &&
               stride >= static_cast<ptrdiff_t>(width) * bpp;
    }
    uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

// An owned, packed picture (stride = width x bpp).
struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int bpp = 0;

    bool empty() const { return pixels.empty(); }
    ImageView view() {
        return {pixels.data(), width, height, bpp, static_cast<ptrdiff_t>(width) * bpp};
    }
};

// The largest side a decoded or created picture may have unless a caller allows more.
constexpr int kDefaultMaxSide = 10000;

}  // namespace vel::imaging
