// Run-length page rows of a layer and of the mask plane.
#include "engine/page.h"
#include "history/layer_storage.h"
#include "history/rle_codec.h"
#include "engine/mask_plane.h"

namespace vel::history {
namespace {

bool valid_row(int32_t row) {
    return row >= 0 && row < page().height;
}

// Page row `row` of layer n; nullptr unless the layer is present and page-sized.
uint16_t* layer_row(int32_t n, int32_t row) {
    LayerRecord* layer = layer_if_present(n);
    if (!layer || !covers_page(*layer) || !valid_row(row)) return nullptr;
    return layer->at(0, row);
}

// Page row `row` of the mask, to read; nullptr unless the page has a mask.
const uint16_t* mask_row_to_read(int32_t row) {
    if (!valid_row(row) || !mask_exists()) return nullptr;
    return mask_row(row);
}

// The same to write: the mask is made resident first.
uint16_t* mask_row_to_write(int32_t row) {
    if (!valid_row(row) || !mask_exists()) return nullptr;
    uint16_t* m = writable_mask();
    return m ? m + static_cast<size_t>(row) * static_cast<size_t>(page().width) : nullptr;
}

size_t page_width() {
    return static_cast<size_t>(page().width);
}

}  // namespace

int32_t get_layer_line(uint8_t* dst, int32_t n, int32_t row) {
    const uint16_t* src = layer_row(n, row);
    if (!src || !dst) return 0;
    return static_cast<int32_t>(encode_rgba(src, dst, page_width()));
}

bool put_layer_line(const uint8_t* src, size_t src_bytes, int32_t n, int32_t row) {
    uint16_t* dst = layer_row(n, row);
    if (!dst || !src) return false;
    if (src_bytes != kUnboundedSource &&
        !holds_line(src, src_bytes, kColorRecordBytes, page_width()))
        return false;
    decode_rgba(src, src_bytes, dst, page_width());
    return true;
}

int32_t get_mask_line(uint8_t* dst, int32_t row) {
    const uint16_t* src = mask_row_to_read(row);
    if (!src || !dst) return 0;
    return static_cast<int32_t>(encode_mask(src, dst, page_width()));
}

bool put_mask_line(const uint8_t* src, size_t src_bytes, int32_t row) {
    if (!src) return false;
    uint16_t* dst = mask_row_to_write(row);
    if (!dst) return false;
    if (src_bytes != kUnboundedSource &&
        !holds_line(src, src_bytes, kMaskRecordBytes, page_width()))
        return false;
    decode_mask(src, src_bytes, dst, page_width());
    return true;
}

}  // namespace vel::history
