/*
 * Writes a processed page-sized buffer back into the current layer, either loaded straight through
 * the engine or merged by the compose core. All three calls first need the current page number to
 * name a layer that covers_page accepts.
 */
#include "process/write_back.h"

#include "compose/alpha_weight.h"
#include "compose/merge.h"
#include "engine/page.h"
#include "engine/transfer.h"

namespace vel::process {
namespace {
// Null both when no layer has the current number and when covers_page rejects the layer.
LayerRecord* current_page_layer() {
    LayerRecord* layer = layer_if_present(page().current_number);
    return layer && covers_page(*layer) ? layer : nullptr;
}
}  // namespace

bool write_back_replace(const uint8_t* rgba32) noexcept {
    const Page& pg = page();
    if (!rgba32 || !current_page_layer()) return false;
    // The buffer is page-sized: the load covers the page part of the layer only.
    engine::load_rgba32_layer(rgba32, pg.width * 4, pg.current_number, 0, 0, pg.width, pg.height,
                              1);
    return true;
}

void write_back_replace_colour(const uint8_t* rgb24) noexcept {
    if (!rgb24 || !current_page_layer()) return;
    engine::load_rgb24(rgb24, page().width * 3, 1);
}

bool write_back_merge(uint8_t* rgba32, int32_t mode, int32_t opacity, bool weight) noexcept {
    LayerRecord* layer = current_page_layer();
    if (!rgba32 || !layer) return false;
    const Page& pg = page();
    // The weighting rewrites the caller's buffer in place, so a caller that reuses it afterwards
    // sees the weighted alpha.
    if (weight) compose::weight_rgba32_by_mask_and_texture(rgba32, pg.width, pg.height);
    return compose::merge_rgba32(rgba32, *layer, mode, 0, opacity,
                                 layer->alpha_lock != 0);
}

}  // namespace vel::process
