#include "compose/view_state.h"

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

}  // namespace vel::compose
