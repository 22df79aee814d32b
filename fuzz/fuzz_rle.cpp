// Run-length lines from untrusted bytes: the bounded decoders directly and through the
// exports, including the line loads into a layer and the mask plane.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "history/rle_codec.h"
#include "velcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::history;
    FuzzInput in(data, size);
    const int count = in.range(0, 80);
    const int page_w = in.range(1, 40);
    const int row = in.range(-2, 6);
    const int layer_w = in.range(1, 48);
    const int mode = in.range(0, 3);
    const uint8_t* src = in.rest();
    const size_t n = in.rest_size();

    std::vector<uint16_t> rgba(static_cast<size_t>(count) * 4);
    std::vector<uint16_t> mask(static_cast<size_t>(count));
    if (decode_rgba(src, n, rgba.data(), size_t(count)) > size_t(count)) __builtin_trap();
    if (decode_mask(src, n, mask.data(), size_t(count)) > size_t(count)) __builtin_trap();
    holds_line(src, n, kColorRecordBytes, size_t(count));
    holds_line(src, n, kMaskRecordBytes, size_t(count));

    const int32_t bytes = static_cast<int32_t>(n);
    if (VEL_RLEUncompressRGBA32ToRGBA64Bounded(src, bytes, rgba.data(), count) > count)
        __builtin_trap();
    if (VEL_RLEUncompressG8ToG16Bounded(src, bytes, mask.data(), count) > count)
        __builtin_trap();

    // A page with a page-sized layer, a layer of another width and, in some modes, the mask.
    // Making a page is slow next to the decoding: a page of the same width is kept.
    static int last_page_w = 0;
    if (page_w != last_page_w) VEL_CreateImage(nullptr, page_w, 6, 8, 0);
    last_page_w = page_w;
    VEL_CreateLayer(2, page_w, 6);
    VEL_CreateLayer(3, layer_w, 6);
    VEL_EnableMask(mode & 1);
    VEL_PutRGBA32LayerLineRLEBounded(src, bytes, 2, row);
    VEL_PutRGBA32LayerLineRLEBounded(src, bytes, 3, row);
    VEL_PutMaskLineRLEBounded(src, bytes, row);
    // The encoders read back what was written; their output fits the documented bound.
    std::vector<uint8_t> line(size_t(page_w) * 5);
    if (VEL_GetRGBA32LayerLineRLE(line.data(), 2, row) > page_w * 5) __builtin_trap();
    if (VEL_GetMaskLineRLE(line.data(), row) > page_w * 2) __builtin_trap();
    return 0;
}
