#include "imaging/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace vel::imaging {

size_t deflate_bound(size_t source_bytes) {
    // compressBound() takes a uLong; our buffers stay far below its range on 64-bit Linux.
    return compressBound(static_cast<uLong>(source_bytes));
}

size_t deflate_buffer(const uint8_t* src, size_t src_bytes, uint8_t* dst, size_t dst_capacity,
                      int level) {
    if (!src || !dst || dst_capacity == 0) return 0;
    z_stream zs{};
    if (deflateInit(&zs, std::clamp(level, 0, 9)) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(src);
    zs.next_out = dst;
    size_t in_left = src_bytes, out_left = dst_capacity;
    // Each round either makes progress or ends with Z_BUF_ERROR (input exhausted or no
    // room left), so the loops always end.
    int rc = Z_OK;
    while (rc == Z_OK) {
        const uInt in_chunk = static_cast<uInt>(std::min<size_t>(in_left, UINT_MAX));
        const uInt out_chunk = static_cast<uInt>(std::min<size_t>(out_left, UINT_MAX));
        zs.avail_in = in_chunk;
        zs.avail_out = out_chunk;
        rc = deflate(&zs, in_left == in_chunk ? Z_FINISH : Z_NO_FLUSH);
        in_left -= in_chunk - zs.avail_in;
        out_left -= out_chunk - zs.avail_out;
    }
    const size_t produced = dst_capacity - out_left;
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? produced : 0;
}

size_t inflate_buffer(const uint8_t* src, size_t src_bytes, uint8_t* dst, size_t dst_capacity) {
    if (!src || !dst || src_bytes == 0 || dst_capacity == 0) return 0;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(src);
    zs.next_out = dst;
    size_t in_left = src_bytes, out_left = dst_capacity;
    // Each round either makes progress or ends with Z_BUF_ERROR (input exhausted or no
    // room left), so the loops always end.
    int rc = Z_OK;
    while (rc == Z_OK) {
        const uInt in_chunk = static_cast<uInt>(std::min<size_t>(in_left, UINT_MAX));
        const uInt out_chunk = static_cast<uInt>(std::min<size_t>(out_left, UINT_MAX));
        zs.avail_in = in_chunk;
        zs.avail_out = out_chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        in_left -= in_chunk - zs.avail_in;
        out_left -= out_chunk - zs.avail_out;
    }
    const size_t produced = dst_capacity - out_left;
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? produced : 0;
}

}  // namespace vel::imaging
