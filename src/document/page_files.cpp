// A page made from a layer stack read from a file.
#include <cstring>
#include <vector>

#include "document/document.h"
#include "engine/frame.h"
#include "engine/page.h"
#include "files/openraster.h"

namespace vel::document {

bool load_layer_stack(files::LoadedStack& stack) {
    Page& pg = page();
    // The brush size carries over only from an existing page; otherwise it starts at 0.
    const int brush_size = pg.exists ? pg.brush_size : 0;
    create_image(frame::host_window(), stack.width, stack.height, brush_size, pg.reserved);
    int top = 0;
    for (files::LoadedLayer& l : stack.layers) {
        // A failing slot returns at once and leaves the layers made so far on the page.
        if (!create_layer(l.slot, stack.width, stack.height)) return false;
        LayerRecord& layer = pg.layers[static_cast<size_t>(l.slot)];
        std::memcpy(layer.px(), l.pixels.data(), l.pixels.size() * sizeof(uint16_t));
        // Swapping with an empty vector frees each layer's file pixels as soon as they are copied.
        std::vector<uint16_t>().swap(l.pixels);
        set_layer_options(l.slot, l.info.visible ? 1 : 0, l.info.alpha_lock ? 1 : 0, 100,
                          l.mode_name);
        // Options are set at 100 percent first, so the stack's stored opacity then replaces that
        // value.
        layer.opacity = l.opacity;
        if (l.slot > top) top = l.slot;
    }
    // The highest slot read becomes current; top stays 0 for a stack with no layers.
    set_layer(top);
    return true;
}

}  // namespace vel::document
