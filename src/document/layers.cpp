// The layer operations that reach beyond the layer table: memory taken back from the
// history for a new layer, the texture plane and the under planes kept in step with the
// current layer, and undo selecting each entry's layer.
#include <cstring>

#include "brush/texture.h"
#include "compose/blend_modes.h"
#include "document/document.h"
#include "document/layer_memory.h"
#include "engine/error_detail.h"
#include "engine/page_ops.h"
#include "engine/texture_plane.h"
#include "history/history_ops.h"
#include "history/history_state.h"

namespace vel::document {

bool allocate_layer_pixels(Plane<uint16_t>& plane, size_t values, bool zeroed) noexcept {
    auto obtain = [&] { return zeroed ? plane.allocate_zeroed(values) : plane.allocate(values); };
    if (obtain()) return true;
    // Give back at least the layer's size from the undo history, then retry.
    const int64_t kb = static_cast<int64_t>(values) * 2 / 1024 + 1;
    history::reduce(static_cast<int32_t>(kb > INT32_MAX ? INT32_MAX : kb));
    return obtain();
}

int create_layer(int n, int width, int height) {
    if (!valid_layer_number(n)) {
        frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
        return 0;
    }
    LayerRecord& layer = page().layers[static_cast<size_t>(n)];
    if (layer.has_pixels() && (layer.width != width || layer.height != height))
        layer.pixels.reset();
    layer.width = width;
    layer.height = height;
    // A layer needs a positive size; the pixel count must fit the address space and a
    // row's values an int.
    layer.stride = (width > 0 && width <= INT32_MAX / 4) ? width * 4 : 0;
    if (width <= 0 || height <= 0 || layer.stride == 0) {
        frame::refuse("layer size %d x %d is not positive or too wide", width, height);
        layer.pixels.reset();
        return 0;
    }
    const size_t values = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // A new transparent layer comes zeroed from the allocator, which does not touch memory
    // the system gives zeroed already; the background and a reused block are filled here.
    const bool white = n == kBackgroundSlot;
    const bool reused = layer.has_pixels();
    if (!reused && !allocate_layer_pixels(layer.pixels, values, !white)) {
        frame::refuse("not enough memory for a layer of %d x %d pixels (%zu MiB)", width,
                      height, values >> 19);
        return 0;
    }
    if (white || reused) std::memset(layer.px(), white ? 0xFF : 0x00, values * 2);
    return 1;
}

void set_layer(int n) {
    Page& pg = page();
    LayerRecord* layer = host_layer(n);
    if (!layer) return;
    if (layer->mode == compose::kTexturize3) release_texture();
    if (pg.current_number != n) {
        const LayerRecord* previous = layer_if_present(pg.current_number);
        if (previous && previous->visible && previous->mode == compose::kTexturize3)
            brush::create_texture(pg.current_number);
    }
    pg.current = layer;
    pg.current_number = n;
    history::save_back_buffer(n);
}

void set_layer_options(int n, int visible, int alpha_lock, int opacity_percent, const char* name) {
    if (!valid_layer_number(n)) {
        frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
        return;
    }
    Page& pg = page();
    LayerRecord& layer = pg.layers[static_cast<size_t>(n)];
    if (layer.mode == compose::kTexturize3) release_texture();
    layer.visible = static_cast<uint8_t>(visible);
    layer.alpha_lock = static_cast<uint8_t>(alpha_lock);
    layer.opacity = engine::opacity_from_percent(opacity_percent);
    layer.mode_name[0] = '\0';
    if (name && strnlen(name, kModeNameSize) < static_cast<size_t>(kModeNameSize))
        std::strcpy(layer.mode_name, name);
    layer.mode = compose::blend_code_for_name(name);
    if (name && layer.mode == compose::kNormal && std::strcmp(name, "Normal") != 0)
        frame::refuse("unknown blend mode name \"%.60s\": the layer blends as \"Normal\"", name);
    engine::recompute_top_layer();
    if (n != pg.current_number && layer.visible && layer.mode == compose::kTexturize3)
        brush::create_texture(n);
}

void undo() {
    history::undo(set_layer);
}
void redo() {
    history::redo(set_layer);
}

}  // namespace vel::document
