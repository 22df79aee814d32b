// The layer table: deleting, counting and swapping layers, the current layer.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page_ops.h"

namespace vel::engine {

// A selected slot whose pixels were deleted still sits in page().current, but it is reported as no
// layer.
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
    // When host_current_layer fails it has already refused, so only the size mismatch adds a
    // refusal here.
    if (layer && !covers_page(*layer)) {
        frame::refuse("the current layer is %d x %d, not the page's %d x %d", layer->width,
                      layer->height, page().width, page().height);
        return nullptr;
    }
    return layer;
}

uint16_t opacity_from_percent(int percent) noexcept {
    // Percentages outside 0..100 are limited to it: a weight above 256 or below 0 would
    // make the merge mix beyond the layer's own colours.
    percent = std::clamp(percent, 0, 100);
    // Truncates rather than rounds. For example, 50 gives 128 and 100 gives 256.
    return static_cast<uint16_t>(static_cast<int64_t>(percent * 2.56));
}

// Scans from slot 63 down to slot 1, so the trace slot 0 never counts. With no layers, top_layer
// stays at the background slot 1.
void recompute_top_layer() noexcept {
    Page& pg = page();
    pg.top_layer = 1;
    for (int n = kLayerSlots - 1; n >= 1; --n) {
        if (pg.layers[static_cast<size_t>(n)].has_pixels()) {
            pg.top_layer = n;
            break;
        }
    }
}

void delete_layer(int n) noexcept {
    if (!valid_layer_number(n)) {
        frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
        return;
    }
    // Only the pixels are freed; size, opacity and mode stay in the record. top_layer is not
    // recomputed here, and a current layer in this slot reads as none afterwards.
    page().layers[static_cast<size_t>(n)].pixels.reset();
}

int layer_count() noexcept {
    int count = 0;
    // Counts all 64 slots, including the trace slot.
    for (const LayerRecord& layer : page().layers) count += layer.has_pixels() ? 1 : 0;
    return count;
}

void swap_layers(int a, int b) {
    if (!valid_layer_number(a) || !valid_layer_number(b)) {
        // The message names a if a is invalid, otherwise b.
        frame::refuse("layer %d is outside 0..%d", valid_layer_number(a) ? b : a, kLayerSlots - 1);
        return;
    }
    if (a == b) return;
    Page& pg = page();
    // Whole records swap, options included. page().current points at a slot, so the current layer
    // becomes whatever now fills that slot.
    std::swap(pg.layers[static_cast<size_t>(a)], pg.layers[static_cast<size_t>(b)]);
}

}  // namespace vel::engine
