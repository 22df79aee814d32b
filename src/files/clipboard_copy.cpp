// The three copies: the current layer, a rectangle of it or a host picture onto the
// clipboard as a 32-bit device-independent bitmap.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/mask_plane.h"
#include "engine/page.h"
#include "files/clipboard.h"
#include "imaging/dib.h"
#include "imaging/geometry.h"
#include "mask/mask_build.h"
#include "platform/clipboard.h"
#include "process/ipl_buffers.h"

namespace vel::files {

namespace {

constexpr int kMaxSide = 10000;
// Room the outgoing block leaves for the bitmap's header beyond the pixels.
constexpr size_t kHeaderRoom = 4000;

struct FreeBlock {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

Block zeroed_block(size_t bytes) { return Block(static_cast<uint8_t*>(std::calloc(bytes, 1))); }

// Writes the bitmap of a packed width x height RGBA32 picture into a fresh block and hands
// it to the clipboard. Nothing when the block cannot be had.
void put_picture(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    const size_t capacity = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 +
                            kHeaderRoom;
    Block block = zeroed_block(capacity);
    if (!block) return;
    const imaging::ImageView view{const_cast<uint8_t*>(pixels), width, height, 4,
                                  static_cast<ptrdiff_t>(width) * 4};
    const size_t written = imaging::rgba_to_dib(view, 32, block.get(), capacity);
    if (written) platform::clipboard_put_dib(block.get(), written);
}

// The processing source buffer made afresh from the current layer, with the mask step
// applied when the mask is enabled. Null when it cannot be made.
uint8_t* masked_layer_copy() {
    if (!process::alloc_src32()) return nullptr;
    mask::apply_to_processing_source();
    return process::src32();
}

}  // namespace

void to_clipboard() {
    if (const uint8_t* src = masked_layer_copy()) put_picture(src, page().width, page().height);
    process::free_src32();
}

void to_clipboard_rect(int x0, int y0, int x1, int y1) {
    uint8_t* src = masked_layer_copy();
    if (!src) {
        process::free_src32();
        return;
    }
    const Page& pg = page();
    const int64_t left = std::min(x0, x1), top = std::min(y0, y1);
    const int64_t w = std::max<int64_t>(x0, x1) - left, h = std::max<int64_t>(y0, y1) - top;
    Block block;
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide)
        block = zeroed_block(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!block) {
        process::free_src32();
        return;
    }
    // The rectangle taken out of the page; what lies beyond the page stays transparent
    // black rather than coming from outside the buffer.
    const imaging::ImageView from{src, pg.width, pg.height, 4, static_cast<ptrdiff_t>(pg.width) * 4};
    const imaging::ImageView to{block.get(), static_cast<int>(w), static_cast<int>(h), 4,
                                static_cast<ptrdiff_t>(w) * 4};
    if (left > -kMaxSide * 2 && top > -kMaxSide * 2 && left < pg.width && top < pg.height)
        imaging::overlay(to, from, static_cast<int>(-left), static_cast<int>(-top), 1.0,
                         imaging::OverlayMode::Copy);
    process::free_src32();
    put_picture(block.get(), static_cast<int>(w), static_cast<int>(h));
}

void rgba32_to_clipboard(uint8_t* pixels, int width, int height) {
    if (!pixels) return;
    // The mask covers the page: a picture of another size is not masked.
    const Page& pg = page();
    if (mask_enabled() && width == pg.width && height == pg.height) mask::apply_to_alpha(pixels);
    put_picture(pixels, width, height);
}

}  // namespace vel::files
