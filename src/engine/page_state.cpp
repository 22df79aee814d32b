/*
 * Holds the one page record and looks up layers in its table. layer_if_present is the silent
 * lookup. host_layer runs the same tests but records a refusal, and host_page_layer adds
 * covers_page on top of it.
 */
#include "engine/page.h"

#include "engine/error_detail.h"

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

bool host_page_exists() {
    // This is false after VEL_DeleteImage, even though the page width and height are kept.
    if (!page().exists) frame::refuse("there is no page (VEL_CreateImage first)");
    return page().exists;
}

LayerRecord* host_layer(int n) {
    if (!valid_layer_number(n)) {
        frame::refuse("layer %d is outside 0..%d", n, kLayerSlots - 1);
        return nullptr;
    }
    LayerRecord& layer = page().layers[static_cast<size_t>(n)];
    if (!layer.has_pixels()) {
        frame::refuse("layer %d holds no pixels (create it first)", n);
        return nullptr;
    }
    return &layer;
}

LayerRecord* host_page_layer(int n) {
    LayerRecord* layer = host_layer(n);
    if (layer && !covers_page(*layer)) {
        const Page& pg = page();
        frame::refuse("layer %d is %d x %d, not the page's %d x %d", n, layer->width,
                      layer->height, pg.width, pg.height);
        return nullptr;
    }
    return layer;
}

// The stride must match as well, since page-sized walks step rows by the page's stride.
bool covers_page(const LayerRecord& layer) {
    const Page& pg = page();
    return layer.has_pixels() && layer.width == pg.width && layer.height == pg.height &&
           layer.stride == pg.stride;
}

}  // namespace vel
