// The dirty rectangle: the part of the page painted since the undo history last saved.
// Everything that paints into the current layer widens it; the history stores and
// resets it.
#pragma once

#include <cstdint>

namespace vel {

struct DirtyRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive bounds
};

DirtyRect& dirty_rect() noexcept;

// Widens the rectangle to cover (x0, y0)-(x1, y1), bounds inclusive.
void widen_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept;

// Empty: (page width - 1, page height - 1)-(0, 0).
void reset_dirty_rect() noexcept;

}  // namespace vel
