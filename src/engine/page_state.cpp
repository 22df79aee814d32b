#include "engine/page.h"

namespace vel {

namespace {
constinit Page g_page;
}

Page& page() { return g_page; }

LayerRecord* layer_if_present(int n) {
    if (!valid_layer_number(n)) return nullptr;
    LayerRecord& layer = page().layers[static_cast<size_t>(n)];
    return layer.has_pixels() ? &layer : nullptr;
}

bool covers_page(const LayerRecord& layer) {
    const Page& pg = page();
    return layer.has_pixels() && layer.width == pg.width && layer.height == pg.height &&
           layer.stride == pg.stride;
}

}  // namespace vel
