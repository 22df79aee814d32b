// Creating, resizing and deleting the page with every plane it owns.
#include <algorithm>
#include <cstring>

#include "brush/brush_planes.h"
#include "brush/random.h"
#include "compose/view_state.h"
#include "document/document.h"
#include "engine/frame.h"
#include "engine/mask_plane.h"
#include "engine/page_ops.h"
#include "engine/plane_pool.h"
#include "engine/workers.h"
#include "engine/texture_plane.h"
#include "history/history_state.h"
#include "mask/mask_ops.h"
#include "process/ipl_buffers.h"

namespace vel::document {
namespace {

int sanitize_side(int side) {
    return (side < 0 || side > kMaxPageSide) ? 100 : side;
}

// The brush size sizes square buffers; a negative value would make them meaningless, and
// its row of values must fit an int.
int sanitize_brush_size(int b) {
    return b < 0 ? 0 : std::min(b, INT32_MAX / 4);
}

void store_page_values(int brush_size, int reserved) {
    Page& pg = page();
    pg.stride = pg.width * 4;
    pg.brush_size = sanitize_brush_size(brush_size);
    pg.brush_stride = pg.brush_size * 4;
    pg.reserved = reserved;
    compose::reset_view_for_new_page();
}

// The planes both page creation and page resizing obtain. False when a grit array could
// not be made.
bool allocate_page_planes(bool zero_blend, bool reset_trace) {
    Page& pg = page();
    brush::allocate_planes(pg.brush_size, zero_blend);
    mask::allocate_plane(pg.width, pg.height);
    compose::reset_tracing(reset_trace);
    history::start_page(pg.width, pg.height);
    const bool grit_made = brush::make_grit_arrays();
    process::release_buffers();
    return grit_made;
}

}  // namespace

bool create_image(void* host_window, int width, int height, int brush_size, int reserved) {
    Page& pg = page();
    frame::set_host_window(host_window);
    pg.width = sanitize_side(width);
    pg.height = sanitize_side(height);
    store_page_values(brush_size, reserved);
    for (LayerRecord& layer : pg.layers) layer.pixels.reset();
    pg.current = nullptr;
    pg.exists = true;
    // The texture plane has the old page's size.
    release_texture();
    return allocate_page_planes(/*zero_blend=*/true, /*reset_trace=*/true);
}

bool new_size(void* host_window, int width, int height, int brush_size, int reserved) {
    Page& pg = page();
    pg.height = sanitize_side(height);
    frame::set_host_window(host_window);
    pg.width = sanitize_side(width);
    release_texture();
    mask::release_plane();
    history::release_all(mask_plane().enabled);
    brush::release_planes();
    process::release_buffers();
    store_page_values(brush_size, reserved);
    // Blocks kept for reuse have the old page's sizes.
    plane_pool::release_spare();
    return allocate_page_planes(/*zero_blend=*/false, /*reset_trace=*/false);
}

void delete_image() {
    mask::release_plane();
    release_texture();
    history::release_all(mask_plane().enabled);
    brush::release_planes();
    brush::delete_grit_arrays();
    for (int n = 0; n < kLayerSlots; ++n) engine::delete_layer(n);
    process::release_buffers();
    page().exists = false;
    // Everything the page owned goes back to the system, kept blocks and worker threads
    // included.
    plane_pool::release_spare();
    workers::stop();
}

}  // namespace vel::document
