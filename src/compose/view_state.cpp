/*
 * Keeps the single view state the renderer reads in one file-local object, which plain setters
 * overwrite field by field with no checks, plus resets for load time, new pages and tracing.
 */
#include "compose/view_state.h"

#include "compose/blend_batch.h"
#include "engine/page.h"

namespace vel::compose {
namespace {
// constinit gives the state its default values at compile time.
constinit ViewState g_view;
}

ViewState& view() {
    return g_view;
}

// View size and tracing are left as they are.
void reset_view_for_new_page() {
    g_view.scale_a = 1;
    g_view.scale_b = 1;
    g_view.offset_x = 0;
    g_view.offset_y = 0;
}

void set_scale(int32_t a, int32_t b) noexcept {
    g_view.scale_a = a;
    g_view.scale_b = b;
}

void set_offset(int32_t x, int32_t y) noexcept {
    g_view.offset_x = x;
    g_view.offset_y = y;
}

void set_view_size(int32_t width, int32_t height) noexcept {
    g_view.view_width = width;
    g_view.view_height = height;
}

void set_tracing(int32_t flag) noexcept {
    g_view.tracing = static_cast<uint8_t>(flag);
}

void reset() noexcept {
    // Every field back to its default, including scale 0:0.
    g_view = ViewState{};
}

void reset_tracing(bool reset_slot) {
    g_view.tracing = 0;
    if (reset_slot) g_view.trace_slot = kTraceSlot;
}

}  // namespace vel::compose
