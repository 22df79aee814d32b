// The under layer and the under mask: page-sized planes that are made only when they first
// have to hold something other than one uniform value. Until then every pixel reads as
// that value (the state a new page, a new transparent layer or an untouched mask leaves),
// so a page whose current layer and mask were never painted keeps neither copy resident.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/plane.h"

namespace vel::history {

class UnderPlane {
public:
    static constexpr int kMaxChannels = 4;

    // A page of `pixels` pixels with `channels` values each (4: RGBA64, 1: mask), every
    // pixel reading as `fill` (channels values). Nothing is allocated.
    void start(size_t pixels, int channels, const uint16_t* fill) noexcept;
    // No plane at all: the page has none, or the memory could not be had.
    void release() noexcept;

    // The values the plane holds: page pixels x channels, 0 when released.
    size_t size() const noexcept { return values_; }
    explicit operator bool() const noexcept { return values_ != 0; }
    bool made() const noexcept { return static_cast<bool>(plane_); }
    // The uniform pixel while the plane is not made.
    const uint16_t* fill() const noexcept { return fill_; }
    // Value i, made or not (i below size()).
    uint16_t value(size_t i) const noexcept {
        return plane_ ? plane_.data()[i] : fill_[i % static_cast<size_t>(channels_)];
    }

    // Makes the plane resident. With `keep_values` every pixel gets the uniform value; without,
    // the caller overwrites every value next. False (and the plane released) when the memory
    // cannot be had. True at once when already made.
    bool make(bool keep_values) noexcept;
    // The resident values; nullptr until made.
    uint16_t* data() const noexcept { return plane_.data(); }
    // The resident block itself, for exchanging it with an undo entry's block of the same size.
    Plane<uint16_t>& plane() noexcept { return plane_; }

    // The plane := the page-sized `src` (size() values). A plane not yet made stays so when
    // src is uniform; false when it had to be made and could not be.
    bool copy_whole(const uint16_t* src) noexcept;
    // The plane's rows := `rows` rows of `row_values` values from src (rows `src_stride`
    // values apart; 0 repeats one row), from value `first` on (page rows `page_values` apart). A plane not yet
    // made stays so when the rows hold its uniform value; false when it had to be made and
    // could not be.
    bool copy_in(const uint16_t* src, size_t src_stride, size_t first, size_t page_values,
                 size_t row_values, size_t rows) noexcept;
    // Writes `rows` rows of `row_values` values starting at value `first` into dst (packed
    // rows of row_values, page rows `page_values` apart in the plane).
    void copy_out(uint16_t* dst, size_t first, size_t page_values, size_t row_values,
                  size_t rows) const noexcept;

private:
    Plane<uint16_t> plane_;
    size_t values_ = 0;
    int channels_ = 1;
    uint16_t fill_[kMaxChannels] = {};
};

// True when every pixel of the `pixels` x `channels` values equals the first pixel.
bool uniform_values(const uint16_t* src, size_t pixels, int channels) noexcept;

}  // namespace vel::history
