// Deflate and inflate of whole buffers (zlib format).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging {

// The most bytes deflating `source_bytes` bytes can produce.
size_t deflate_bound(size_t source_bytes);

// Deflates src into dst (capacity dst_capacity). Returns the compressed length, or 0 when
// the output does not fit or an argument is bad.
size_t deflate_buffer(const uint8_t* src, size_t src_bytes, uint8_t* dst, size_t dst_capacity,
                      int level = 6);

// Inflates src into dst. Returns the inflated length, or 0 when the stream is corrupt,
// incomplete, or would not fit into dst_capacity bytes.
size_t inflate_buffer(const uint8_t* src, size_t src_bytes, uint8_t* dst, size_t dst_capacity);

}  // namespace vel::imaging
