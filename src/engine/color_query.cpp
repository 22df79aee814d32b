// Single-pixel colour queries and the RGB24 pixel setter.
#include <algorithm>

#include "engine/host_buffer.h"
#include "engine/page_ops.h"
#include "engine/transfer.h"
#include "engine/mask_plane.h"

namespace vel::engine {
namespace {

bool inside_page(int x, int y) {
    const Page& pg = page();
    return x >= 0 && y >= 0 && x < pg.width && y < pg.height;
}

// The colour of an RGBA64 pixel: -1 when its alpha's high byte is 0, else 0x00RRGGBB.
int encode(const uint16_t* p) {
    if ((p[3] >> 8) == 0) return -1;
    return ((p[0] >> 8) << 16) | ((p[1] >> 8) << 8) | (p[2] >> 8);
}

// Query of a plane of `width` x `height` pixels with row stride `stride` (16-bit units):
// the position is clamped into the page and into the plane.
int query(const uint16_t* plane, int width, int height, int stride, int x, int y) {
    if (!plane) return 0;
    const Page& pg = page();
    const int w = std::min(pg.width, width), h = std::min(pg.height, height);
    if (w <= 0 || h <= 0) return 0;
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return encode(plane + size_t(y) * size_t(stride) + size_t(x) * 4);
}

int query_layer(const LayerRecord* layer, int x, int y) {
    if (!layer) return 0;
    return query(layer->px(), layer->width, layer->height, layer->stride, x, y);
}

}  // namespace

int channel_at(int x, int y, int channel) {
    const LayerRecord* layer = current_layer();
    if (!layer || !inside_page(x, y) || x >= layer->width || y >= layer->height) return 0;
    return layer->at(x, y)[channel];
}

int mask_at(int x, int y) {
    const MaskPlane& m = mask_plane();
    if (!current_layer() || !m.enabled || !mask_exists() || !inside_page(x, y)) return 0;
    return 65535 - mask_row(y)[x];
}

int color_at(int x, int y, const uint16_t* plane) {
    const Page& pg = page();
    if (!aligned16(plane)) return 0;
    return query(plane, pg.width, pg.height, pg.stride, x, y);
}

int color_at_layer(int x, int y, int n) { return query_layer(host_layer(n), x, y); }

int color_at_surface(int x, int y) { return query_layer(current_layer(), x, y); }

int color_at_trace(int x, int y) { return query_layer(layer_if_present(kTraceSlot), x, y); }

void set_pixel_rgb24(uint8_t* buffer, int row_bytes, int x, int y, int red, int green,
                     int blue) {
    if (!host_page_exists() || !host_rows8(buffer, row_bytes, page().width, 3) ||
        !inside_page(x, y))
        return;
    uint8_t* p = buffer + int64_t{y} * row_bytes + int64_t{x} * 3;
    p[0] = static_cast<uint8_t>(red >> 8);
    p[1] = static_cast<uint8_t>(green >> 8);
    p[2] = static_cast<uint8_t>(blue >> 8);
}

}  // namespace vel::engine
