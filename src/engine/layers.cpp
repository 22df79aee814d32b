// The layer table: creating, deleting, selecting, configuring and swapping layers.
#include <algorithm>
#include <cstring>
#include <utility>

#include "brush/texture.h"
#include "compose/blend_modes.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page_ops.h"
#include "history/history_state.h"

namespace vel::engine {

LayerRecord* current_layer() {
    LayerRecord* layer = page().current;
    return (layer && layer->has_pixels()) ? layer : nullptr;
}

LayerRecord* host_current_layer() {
    LayerRecord* layer = current_layer();
    if (!layer) frame::refuse("no current layer (create a layer and select it with VEL_SetLayer)");
    return layer;
}

LayerRecord* host_page_current() {
    LayerRecord* layer = host_current_layer();
    if (layer && !covers_page(*layer)) {
        frame::refuse("the current layer is %d x %d, not the page's %d x %d", layer->width,
                      layer->height, page().width, page().height);
        return nullptr;
    }
    return layer;
}

uint16_t opacity_from_percent(int percent) {
    // Percentages outside 0..100 are limited to it: a weight above 256 or below 0 would
    // make the merge mix beyond the layer's own colours.
    percent = std::clamp(percent, 0, 100);
    return static_cast<uint16_t>(static_cast<int64_t>(percent * 2.56));
}

void recompute_top_layer() {
    Page& pg = page();
    pg.top_layer = 1;
    for (int n = kLayerSlots - 1; n >= 1; --n) {
        if (pg.layers[static_cast<size_t>(n)].has_pixels()) {
            pg.top_layer = n;
            break;
        }
    }
}

int create_layer(int n, int width, int height) {
    return frame::guard("CreateLayer Excpt", 0, [&] {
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
        if (!layer.has_pixels() && !layer.pixels.allocate(values)) {
            // Give back at least the layer's size from the undo history, then retry.
            const int64_t kb = static_cast<int64_t>(values) * 2 / 1024 + 1;
            history::reduce(static_cast<int32_t>(kb > INT32_MAX ? INT32_MAX : kb));
            if (!layer.pixels.allocate(values)) {
                frame::refuse("not enough memory for a layer of %d x %d pixels (%zu MiB)", width,
                              height, values >> 19);
                return 0;
            }
        }
        std::memset(layer.px(), n == kBackgroundSlot ? 0xFF : 0x00, values * 2);
        return 1;
    });
}

void delete_layer(int n) {
    frame::guard("DeleteLayer Excpt", [&] {
        if (!valid_layer_number(n)) {
            frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
            return;
        }
        page().layers[static_cast<size_t>(n)].pixels.reset();
    });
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

int layer_count() {
    int count = 0;
    for (const LayerRecord& layer : page().layers) count += layer.has_pixels() ? 1 : 0;
    return count;
}

void set_layer_options(int n, int visible, int alpha_lock, int opacity_percent,
                       const char* name) {
    if (!valid_layer_number(n)) {
        frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
        return;
    }
    Page& pg = page();
    LayerRecord& layer = pg.layers[static_cast<size_t>(n)];
    if (layer.mode == compose::kTexturize3) release_texture();
    layer.visible = static_cast<uint8_t>(visible);
    layer.alpha_lock = static_cast<uint8_t>(alpha_lock);
    layer.opacity = opacity_from_percent(opacity_percent);
    layer.mode_name[0] = '\0';
    if (name && strnlen(name, kModeNameSize) < static_cast<size_t>(kModeNameSize))
        std::strcpy(layer.mode_name, name);
    layer.mode = compose::blend_code_for_name(name);
    if (name && layer.mode == 0 && std::strcmp(name, "Normal") != 0)
        frame::refuse("unknown blend mode name \"%.60s\": the layer blends as \"Normal\"", name);
    recompute_top_layer();
    if (n != pg.current_number && layer.visible && layer.mode == compose::kTexturize3)
        brush::create_texture(n);
}

void swap_layers(int a, int b) {
    if (!valid_layer_number(a) || !valid_layer_number(b)) {
        frame::refuse("layer %d is outside 0..%d", valid_layer_number(a) ? b : a, kLayerSlots - 1);
        return;
    }
    if (a == b) return;
    Page& pg = page();
    std::swap(pg.layers[static_cast<size_t>(a)], pg.layers[static_cast<size_t>(b)]);
}

}  // namespace vel::engine
