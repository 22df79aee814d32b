#include "brush/texture.h"

#include <algorithm>
#include <cstring>

#include "engine/page.h"
#include "engine/plane.h"
#include "engine/texture_plane.h"

namespace vel::brush {

uint8_t* create_texture(int layer_number) noexcept {
    Plane<uint8_t>& g_texture = texture_storage();
    const LayerRecord* layer = layer_if_present(layer_number);
    if (!layer) return nullptr;
    const Page& pg = page();
    const size_t count = pg.pixel_count();
    if (count == 0) return nullptr;
    if (!g_texture || g_texture.size() != count) {
        if (!g_texture.allocate(count)) return nullptr;
    }
    // A layer smaller than the page (after a page resize, before the layers are
    // re-created) only covers part of the page; the rest gets 255, "no effect".
    const int w = std::min(pg.width, layer->width);
    const int h = std::min(pg.height, layer->height);
    if (w < pg.width || h < pg.height) std::memset(g_texture.data(), 255, count);
    for (int y = 0; y < h; ++y) {
        const uint16_t* src = layer->at(0, y);
        uint8_t* dst = g_texture.data() + static_cast<size_t>(y) * static_cast<size_t>(pg.width);
        for (int x = 0; x < w; ++x, src += 4) {
            uint32_t t = (uint32_t{src[0]} + src[1] + src[2]) / 768;
            if (t > 250) t = 250;
            if (t <= 3) t = 4;
            dst[x] = static_cast<uint8_t>(t);
        }
    }
    return g_texture.data();
}

}  // namespace vel::brush
