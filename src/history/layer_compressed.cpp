// Whole layers as deflate-compressed RGBA32 images.
#include <climits>
#include <new>

#include "engine/page.h"
#include "engine/transfer.h"
#include "history/layer_storage.h"
#include "imaging/deflate.h"

namespace vel::history {
namespace {

constexpr int kDefaultLevel = 6;

int compression_level(int32_t level) {
    // Any level outside 0..9, such as -1 or 10, falls back to 6.
    return (level >= 0 && level <= 9) ? level : kDefaultLevel;
}

}  // namespace

int32_t get_layer_compressed(uint8_t* dst, int32_t dst_size, int32_t n, int32_t level) {
    if (!layer_if_present(n) || !dst || dst_size <= 0) return 0;
    const Page& pg = page();
    const size_t bytes = pg.pixel_count() * 4;
    Plane<uint8_t> image;
    if (!image.allocate(bytes)) throw std::bad_alloc();
    // A layer whose size differs from the page cannot be read page-sized.
    if (engine::get_rgba32_layer(image.data(), pg.width * 4, n) == 0) return 0;
    const size_t produced = imaging::deflate_buffer(
        image.data(), bytes, dst, static_cast<size_t>(dst_size), compression_level(level));
    // A length that cannot be an int32 is reported as 0, the same as a failure.
    return produced <= INT32_MAX ? static_cast<int32_t>(produced) : 0;
}

void load_layer_compressed(const uint8_t* src, int32_t src_size, int32_t n) {
    const LayerRecord* layer = layer_if_present(n);
    if (!layer || !src || src_size <= 0 || layer->width <= 0 || layer->height <= 0 ||
        layer->width > INT32_MAX / 4)
        return;
    const size_t bytes = static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height) * 4;
    Plane<uint8_t> image;
    if (!image.allocate(bytes)) return;
    // Only an exact inflated length loads; a short or failing stream returns with the layer
    // unchanged.
    if (imaging::inflate_buffer(src, static_cast<size_t>(src_size), image.data(), bytes) != bytes)
        return;
    engine::load_rgba32_layer(image.data(), layer->width * 4, n, 0, 0, layer->width, layer->height,
                              0);
}

}  // namespace vel::history
