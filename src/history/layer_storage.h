// The host's storage forms for layers and the mask: run-length page rows and whole
// layers as deflate-compressed RGBA32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::history {

// Encodes page row `row` of layer n (page-sized) into dst; the bytes written, or 0 when
// the layer, the row or dst is not usable. dst must hold 5 x page width bytes.
int32_t get_layer_line(uint8_t* dst, int32_t n, int32_t row);
// Decodes a page row into layer n. With kUnboundedSource the caller vouches for a
// complete line; with a known length an incomplete line writes nothing. True if written.
bool put_layer_line(const uint8_t* src, size_t src_bytes, int32_t n, int32_t row);

// The same for the mask plane (dst must hold 2 x page width bytes).
int32_t get_mask_line(uint8_t* dst, int32_t row);
bool put_mask_line(const uint8_t* src, size_t src_bytes, int32_t row);

// Layer n as page-sized RGBA32, deflated into dst; the compressed length, or 0 when the
// layer is not usable or dst is too small. `level` 0..9 picks the compression level,
// other values the default. Throws std::bad_alloc when the temporary image cannot be had.
int32_t get_layer_compressed(uint8_t* dst, int32_t dst_size, int32_t n, int32_t level);
// Inflates src into a layer-sized RGBA32 image and loads it into layer n. A stream that
// is corrupt or does not inflate to exactly the layer's size leaves the layer unchanged.
void load_layer_compressed(const uint8_t* src, int32_t src_size, int32_t n);

}  // namespace vel::history
