// The new RGBA buffer and its accessors.
#include "files/new_rgba.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/resample.h"

namespace vel::files {

namespace {
// The single buffer behind new_rgba(). Being constinit, it starts with no block at 0 x 0 before
// any dynamic initialisation runs, which is the same state reset() returns it to.
constinit NewRgba g_buffer{};
constexpr int kMaxSide = 10000;

// Both sides are widened to size_t before multiplying. For example, 10000 x 10000 gives
// 400,000,000 bytes.
size_t block_bytes(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}
}  // namespace

namespace detail {

// This is the one size gate every block passes: each side must be in 1..10000. Both an
// out-of-range size and a malloc failure give null, which callers treat the same way.
uint8_t* allocate_block(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    return static_cast<uint8_t*>(std::malloc(block_bytes(width, height)));
}

void free_block(uint8_t* block) {
    std::free(block);
}

// The buffer takes ownership of `block`, and the previous block is freed first. The caller must
// not free `block` afterwards.
void adopt_new_rgba(uint8_t* block, int width, int height) {
    std::free(g_buffer.pixels);
    g_buffer.pixels = block;
    g_buffer.width = width;
    g_buffer.height = height;
}

}  // namespace detail

const NewRgba& new_rgba() {
    return g_buffer;
}

// Pixels are nulled before the allocation so a failed allocation leaves no dangling pointer. The
// size is stored regardless, so every reader tests pixels rather than width or height.
uint8_t* create_new_rgba(int width, int height) {
    std::free(g_buffer.pixels);
    g_buffer.pixels = nullptr;
    g_buffer.width = width;
    g_buffer.height = height;
    g_buffer.pixels = detail::allocate_block(width, height);
    return g_buffer.pixels;
}

void delete_new_rgba() {
    std::free(g_buffer.pixels);
    g_buffer.pixels = nullptr;
}

// dst must have room for width x height x 4 bytes.
bool copy_new_rgba32(uint8_t* dst) {
    if (!dst || !g_buffer.pixels) return false;
    std::memcpy(dst, g_buffer.pixels, block_bytes(g_buffer.width, g_buffer.height));
    return true;
}

bool copy_new_rgb24(uint8_t* dst) {
    if (!dst || !g_buffer.pixels) return false;
    const size_t n = static_cast<size_t>(g_buffer.width) * static_cast<size_t>(g_buffer.height);
    const uint8_t* s = g_buffer.pixels;
    for (size_t i = 0; i < n; ++i, s += 4, dst += 3) {
        dst[0] = s[0];
        dst[1] = s[1];
        dst[2] = s[2];
    }
    return true;
}

// The result is scaled through a temporary RGBA block and then written out with alpha dropped. dst
// needs w x h x 3 bytes.
bool resized_new_rgb24(uint8_t* dst, int w, int h) {
    if (!dst || !g_buffer.pixels || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    std::vector<uint8_t> scaled(block_bytes(w, h));
    imaging::ImageView src{g_buffer.pixels, g_buffer.width, g_buffer.height, 4,
                           static_cast<ptrdiff_t>(g_buffer.width) * 4};
    imaging::ImageView out{scaled.data(), w, h, 4, static_cast<ptrdiff_t>(w) * 4};
    // The image counts as shrinking only when both sides get smaller. For example, 400 x 300 to
    // 200 x 300 still uses bilinear.
    const bool shrink = w < g_buffer.width && h < g_buffer.height;
    if (!(shrink ? imaging::resize_decimate(src, out) : imaging::resize_bilinear(src, out)))
        return false;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i) {
        dst[3 * i] = scaled[4 * i];
        dst[3 * i + 1] = scaled[4 * i + 1];
        dst[3 * i + 2] = scaled[4 * i + 2];
    }
    return true;
}

bool new_rgba_transparent() {
    if (!g_buffer.pixels) return false;
    const size_t n = static_cast<size_t>(g_buffer.width) * static_cast<size_t>(g_buffer.height);
    for (size_t i = 0; i < n; ++i)
        if (g_buffer.pixels[4 * i + 3] < 255) return true;
    return false;
}

// Unlike delete_new_rgba, this also clears the size to 0 x 0.
void reset() {
    std::free(g_buffer.pixels);
    g_buffer = NewRgba{};
}

}  // namespace vel::files
