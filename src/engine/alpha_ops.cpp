// Layer-wide alpha operations.
#include "engine/page_ops.h"

namespace vel::engine {
namespace {

// Applies `op` to every alpha value of layer n, walking the layer's own size.
template <class Op>
void for_each_alpha(int n, Op op) {
    // Rows come through at(0, y), honouring the stride. The +3 with a step of 4 touches only
    // alpha, and a missing layer leaves nothing changed.
    LayerRecord* layer = host_layer(n);
    if (!layer) return;
    for (int y = 0; y < layer->height; ++y) {
        uint16_t* p = layer->at(0, y) + 3;
        for (int x = 0; x < layer->width; ++x, p += 4) *p = op(*p);
    }
}

}  // namespace

void invert_alpha(int n) {
    for_each_alpha(n, [](uint16_t a) { return static_cast<uint16_t>(65535 - a); });
}

void invert_alpha_rgba32(uint8_t* buffer) {
    if (!buffer || !host_page_exists()) return;
    const size_t count = page().pixel_count();
    for (size_t i = 0; i < count; ++i) buffer[i * 4 + 3] = static_cast<uint8_t>(255 - buffer[i * 4 + 3]);
}

void set_layer_alpha(int n, int alpha) {
    const auto value = static_cast<uint16_t>(alpha);
    for_each_alpha(n, [value](uint16_t) { return value; });
}

void normalize_layer_alpha(int n) {
    LayerRecord* layer = host_layer(n);
    if (!layer) return;
    const uint32_t opacity = layer->opacity;
    // Opacity 256 leaves alpha as it is, and 128 turns 65535 into 32767. Resetting to 256
    // afterwards keeps the layer's look.
    for_each_alpha(n, [opacity](uint16_t a) { return static_cast<uint16_t>((a * opacity) >> 8); });
    layer->opacity = 256;
}

}  // namespace vel::engine
