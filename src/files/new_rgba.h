// The new RGBA buffer: the engine's one holding place for a picture that came from
// outside (a file, the clipboard, a screen capture) before the host decides what to do
// with it. Packed RGBA32 rows, top row first. Page creation and deletion leave it alone.
#pragma once

#include <cstdint>

namespace vel::files {

struct NewRgba {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;  // width x height x 4 bytes, or none
};

// The buffer as it stands (read only).
const NewRgba& new_rgba();

// Makes the buffer at width x height: releases any block, stores the size and obtains
// width x height x 4 bytes. Returns the block, or null when the size is not positive or the
// memory cannot be had (the size is kept all the same). The contents are undefined.
uint8_t* create_new_rgba(int width, int height);

// Replaces the buffer by a picture of width x height whose pixels `fill` writes into the
// new block (fill(block) returns false to give up). The old buffer stays as it was unless
// both the block and the fill succeed. Returns whether the buffer was replaced.
template <class Fill>
bool replace_new_rgba(int width, int height, Fill&& fill);

// Releases the block, if any; the size is kept.
void delete_new_rgba();

// Copies width x height x 4 bytes to dst; false (nothing written) without a block.
bool copy_new_rgba32(uint8_t* dst);
// Writes packed R, G, B rows; false without a block.
bool copy_new_rgb24(uint8_t* dst);
// The buffer scaled to w x h (area averaging when both sides shrink, bilinear otherwise)
// as packed RGB24 rows. False (dst untouched) without a block, for a size that is not
// positive or beyond 10000 per side, or without memory.
bool resized_new_rgb24(uint8_t* dst, int w, int h);
// Whether any pixel's alpha is below 255; false without a block.
bool new_rgba_transparent();

// Back to the load-time state: no block, size 0 x 0.
void reset();

namespace detail {
// Hands over a block obtained with allocate_block to the buffer.
void adopt_new_rgba(uint8_t* block, int width, int height);
uint8_t* allocate_block(int width, int height);
void free_block(uint8_t* block);
}  // namespace detail

template <class Fill>
bool replace_new_rgba(int width, int height, Fill&& fill) {
    uint8_t* block = detail::allocate_block(width, height);
    if (!block) return false;
    bool filled = false;
    try {
        filled = fill(block);
    } catch (...) {
        detail::free_block(block);
        throw;
    }
    if (!filled) {
        detail::free_block(block);
        return false;
    }
    detail::adopt_new_rgba(block, width, height);
    return true;
}

}  // namespace vel::files
