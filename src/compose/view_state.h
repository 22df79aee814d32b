// View state that the renderer reads: scale, offset, view size and tracing.
#pragma once

#include <cstdint>

namespace vel::compose {

struct ViewState {
    int32_t scale_a = 0, scale_b = 0;  // a = b: 1:1; a > b magnified; a < b reduced
    int32_t offset_x = 0, offset_y = 0;
    int32_t view_width = 0, view_height = 0;
    uint8_t tracing = 0;
    int32_t trace_slot = 0;
};

ViewState& view();

void set_scale(int32_t a, int32_t b) noexcept;
void set_offset(int32_t x, int32_t y) noexcept;
void set_view_size(int32_t width, int32_t height) noexcept;
void set_tracing(int32_t flag) noexcept;

// The view and the batch kernels back at their load-time values.
void reset() noexcept;

// Page creation: scale 1:1 and offset (0, 0).
void reset_view_for_new_page();
// Page creation and resizing: tracing off; with `reset_slot` the trace layer is slot 0 again.
void reset_tracing(bool reset_slot);

}  // namespace vel::compose
