#include "compose/view_state.h"

#include "compose/blend_batch.h"
#include "engine/page.h"

namespace vel::compose {
namespace {
constinit ViewState g_view;
}

ViewState& view() {
    return g_view;
}

void reset_view_for_new_page() {
    g_view.scale_a = 1;
    g_view.scale_b = 1;
    g_view.offset_x = 0;
    g_view.offset_y = 0;
}

void reset() noexcept {
    g_view = ViewState{};
    use_wide_batch_kernels(true);
}

void reset_tracing(bool reset_slot) {
    g_view.tracing = 0;
    if (reset_slot) g_view.trace_slot = kTraceSlot;
}

}  // namespace vel::compose
