/*
 * A page-sized plane that stays a single repeated pixel, its fill, until content different from
 * that pixel must be kept, and only then allocates. start records the size, the channel count and
 * the fill; make allocates, writing the fill when asked; copy_whole and copy_in keep uniform
 * content as the fill while nothing is allocated and copy rows otherwise; copy_out reads rows from
 * the plane or reproduces the fill. After release values_ is 0, and make and copy_whole then
 * refuse.
 */
#include "history/under_plane.h"

#include <algorithm>
#include <cstring>

namespace vel::history {
namespace {

// The pixel pattern repeated over `values` values.
void fill_pattern(uint16_t* dst, size_t values, const uint16_t* pixel, int channels) {
    if (channels == 1) {
        std::fill_n(dst, values, pixel[0]);
        return;
    }
    uint64_t word = 0;
    std::memcpy(&word, pixel, sizeof word);
    // One 64-bit word is written per group of four values, the fill taken as four 16-bit channels.
    for (size_t i = 0; i + 4 <= values; i += 4) std::memcpy(dst + i, &word, sizeof word);
}

}  // namespace

bool uniform_values(const uint16_t* src, size_t pixels, int channels) noexcept {
    // A source of zero pixels counts as uniform.
    if (pixels == 0) return true;
    // Compared a chunk at a time with no early exit inside a chunk, so that the inner loop
    // is a plain vectorisable reduction; a difference is found within one chunk of it.
    constexpr size_t kChunk = 2048;
    if (channels == 4) {
        uint64_t first = 0;
        std::memcpy(&first, src, sizeof first);
        for (size_t p = 0; p < pixels; p += kChunk) {
            const size_t n = std::min(kChunk, pixels - p);
            uint64_t diff = 0;
            for (size_t i = 0; i < n; ++i) {
                uint64_t v = 0;
                std::memcpy(&v, src + (p + i) * 4, sizeof v);
                diff |= v ^ first;
            }
            if (diff) return false;
        }
        return true;
    }
    // For other channel counts every value is compared with the very first value, not pixel with
    // pixel.
    const size_t values = pixels * static_cast<size_t>(channels);
    const uint16_t first = src[0];
    for (size_t p = 0; p < values; p += kChunk) {
        const size_t n = std::min(kChunk, values - p);
        uint16_t diff = 0;
        for (size_t i = 0; i < n; ++i) diff = static_cast<uint16_t>(diff | (src[p + i] ^ first));
        if (diff) return false;
    }
    return true;
}

void UnderPlane::start(size_t pixels, int channels, const uint16_t* fill) noexcept {
    release();
    // The fill read below is limited to the clamped count.
    channels_ = std::clamp(channels, 1, kMaxChannels);
    values_ = pixels * static_cast<size_t>(channels_);
    for (int c = 0; c < channels_; ++c) fill_[c] = fill[c];
}

void UnderPlane::release() noexcept {
    plane_.reset();
    values_ = 0;
}

bool UnderPlane::make(bool keep_values) noexcept {
    // An existing plane counts as success whatever keep_values asks.
    if (plane_) return true;
    if (values_ == 0) return false;
    // A zero fill is what new system memory holds already.
    const bool zero = std::all_of(fill_, fill_ + channels_, [](uint16_t v) { return v == 0; });
    // Without keep_values the contents are left unset, for callers such as copy_whole that
    // overwrite every value.
    const bool ok = (keep_values && zero) ? plane_.allocate_zeroed(values_)
                                          : plane_.allocate(values_);
    if (!ok) {
        // release drops values_ to 0, so later calls to make and copy_whole fail instead of
        // retrying.
        release();
        return false;
    }
    if (keep_values && !zero) fill_pattern(plane_.data(), values_, fill_, channels_);
    return true;
}

bool UnderPlane::copy_whole(const uint16_t* src) noexcept {
    if (values_ == 0 || !src) return false;
    const size_t pixels = values_ / static_cast<size_t>(channels_);
    if (!plane_) {
        // A uniform source becomes the new fill with no allocation.
        if (uniform_values(src, pixels, channels_)) {
            for (int c = 0; c < channels_; ++c) fill_[c] = src[c];
            return true;
        }
        if (!make(false)) return false;
    }
    std::memcpy(plane_.data(), src, values_ * sizeof(uint16_t));
    return true;
}

bool UnderPlane::copy_in(const uint16_t* src, size_t src_stride, size_t first,
                         size_t page_values, size_t row_values, size_t rows) noexcept {
    if (!plane_) {
        bool same = true;
        const size_t ch = static_cast<size_t>(channels_);
        // With a stride of 0 every row is the first.
        const size_t distinct_rows = src_stride == 0 ? std::min<size_t>(rows, 1) : rows;
        for (size_t r = 0; r < distinct_rows && same; ++r) {
            const uint16_t* row = src + r * src_stride;
            // The row is uniform and its first pixel is the fill.
            same = uniform_values(row, row_values / ch, channels_) &&
                   std::equal(fill_, fill_ + channels_, row);
        }
        if (same) return true;
        // keep_values is needed because only some rows are copied and the rest of the page must
        // keep reading as the fill.
        if (!make(/*keep_values=*/true)) return false;
    }
    // first and page_values are an offset and a row stride counted in values of the plane.
    uint16_t* dst = plane_.data() + first;
    for (size_t r = 0; r < rows; ++r, dst += page_values, src += src_stride)
        std::memcpy(dst, src, row_values * sizeof(uint16_t));
    return true;
}

void UnderPlane::copy_out(uint16_t* dst, size_t first, size_t page_values, size_t row_values,
                          size_t rows) const noexcept {
    if (plane_) {
        const uint16_t* src = plane_.data() + first;
        for (size_t r = 0; r < rows; ++r, dst += row_values, src += page_values)
            std::memcpy(dst, src, row_values * sizeof(uint16_t));
        return;
    }
    // With no plane every requested value is the fill, so the page offset and stride do not
    // matter.
    fill_pattern(dst, row_values * rows, fill_, channels_);
}

}  // namespace vel::history
