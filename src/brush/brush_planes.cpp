/*
 * Owns the single BrushPlanes instance, reached through planes(), and sizes its planes for a
 * maximum brush side. Each grit buffer gets kGritMargin extra on both axes, the shape plane side
 * squared values and the blend buffer four 16-bit channels per cell. Releasing also drops the
 * paint layer pixels and empties the cached shape picture.
 */
#include "brush/brush_planes.h"

#include <cstring>

#include "engine/paint_layer_plane.h"

namespace vel::brush {
namespace {
constinit BrushPlanes g_planes;
}

BrushPlanes& planes() {
    return g_planes;
}

bool allocate_planes(int b, bool zero_blend) {
    BrushPlanes& p = g_planes;
    bool ok = true;
    // A zero or negative size gives side 0: the shape plane and blend buffer get no length, while
    // each grit buffer still gets 25 x 25 bytes.
    const size_t side = b > 0 ? static_cast<size_t>(b) : 0;
    const size_t grit_bytes = (side + kGritMargin) * (side + kGritMargin);
    // ok is put last so that every buffer is still tried after one fails.
    for (auto& grit : p.grit) ok = grit.allocate(grit_bytes) && ok;
    p.grit_position = p.grit[0].data();
    ok = p.shape.allocate(side * side) && ok;
    LayerRecord& blend = p.blend_buffer;
    blend.width = b;
    blend.height = b;
    blend.stride = b * 4;
    if (blend.pixels.allocate(side * side * 4)) {
        if (zero_blend) std::memset(blend.px(), 0, side * side * 2);
    } else {
        ok = false;
    }
    return ok;
}

void release_planes() {
    BrushPlanes& p = g_planes;
    for (auto& grit : p.grit) grit.reset();
    p.grit_position = nullptr;
    p.shape.reset();
    p.blend_buffer.pixels.reset();
    paint_layer_record().pixels.reset();
    p.shape_picture.reset();
    p.shape_picture_width = p.shape_picture_height = 0;
    p.shape_picture_name[0] = '\0';
    p.shape_picture_rotation = 0;
}

}  // namespace vel::brush
