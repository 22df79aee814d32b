// The mask operations: building the mask plane for a page and setting its flags and
// display options.
#pragma once

#include <cstdint>

namespace vel::mask {

// The mask plane, flags and display options back at their load-time values.
void reset() noexcept;

// Page life cycle.
// A mask of the page's size whose values all read as open (65535), made resident when
// first written; enabled := 1.
bool allocate_plane(int width, int height) noexcept;
void release_plane() noexcept;

void set_enabled(int32_t flag) noexcept;
void set_displayed(int32_t flag) noexcept;
// Colour 1 tints the odd squares of the checker, colour 2 the even ones; `full` chooses
// full strength over half.
void set_display_options(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                         int32_t full) noexcept;

}  // namespace vel::mask
