// Scanner frame assembly: parameters are checked before any byte is taken, rows are
// converted as soon as they are complete, and the picture grows row by row so that a
// device announcing a huge frame and sending little costs little.
#include "platform/scan_frames.h"

#include <algorithm>
#include <cstring>

namespace vel::platform {

namespace {

// Samples per pixel in a streamed row: three interleaved for Rgb, one for grey and for each
// single-colour frame.
int channels_of(ScanFrameKind kind) {
    return kind == ScanFrameKind::Rgb ? 3 : 1;
}

// Bit of each colour a frame kind delivers.
unsigned colour_bits(ScanFrameKind kind) {
    // Grey and Rgb claim all three colour bits at once, so channels_done_ reaches 7 from that one
    // frame and any later frame overlaps it and is refused by begin_frame.
    switch (kind) {
        case ScanFrameKind::Gray:
        case ScanFrameKind::Rgb:
            return 7u;
        case ScanFrameKind::Red:
            return 1u;
        case ScanFrameKind::Green:
            return 2u;
        case ScanFrameKind::Blue:
            return 4u;
    }
    return 0u;
}

// Sample i of a row as an 8-bit value.
uint8_t sample(const uint8_t* row, size_t i, int depth, bool grey) {
    // 16-bit samples are copied out with memcpy, read in machine byte order, and keep their high
    // byte, so 0x12AB becomes 0x12.
    if (depth == 8) return row[i];
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        return static_cast<uint8_t>(v >> 8);
    }
    // 1-bit samples are packed most significant bit first: sample 10 is bit 5 of byte 1.
    const bool bit = (row[i >> 3] >> (7 - (i & 7))) & 1;
    // A set bit is black in a grey frame and full intensity in a colour frame.
    return (bit != grey) ? 255 : 0;
}

}  // namespace

// Spoils the assembly for good, because begin_frame, feed, end_frame and complete all check
// spoiled_. The partial picture is dropped so take() hands out nothing.
bool ScanAssembler::fail() {
    spoiled_ = true;
    open_ = false;
    rgba_.clear();
    return false;
}

bool ScanAssembler::begin_frame(const ScanFrameParameters& p) {
    // ended_last_ refuses any frame after the one marked last, even when colours are still
    // missing.
    if (spoiled_ || open_ || ended_last_) return fail();
    if (p.kind < 0 || p.kind > 4) return fail();
    const auto kind = static_cast<ScanFrameKind>(p.kind);
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return fail();
    if (p.pixels_per_line <= 0 || p.pixels_per_line > max_side_) return fail();
    if (p.lines != -1 && (p.lines <= 0 || p.lines > max_side_)) return fail();
    const size_t samples = size_t(p.pixels_per_line) * size_t(channels_of(kind));
    // Bytes the samples fill, rounded up to a whole byte. For example, 1-bit Rgb of width 5 gives
    // 15 bits, which is 2 bytes. Up to 64 KiB of padding beyond that is accepted.
    const size_t needed = (samples * size_t(p.depth) + 7) / 8;
    if (p.bytes_per_line <= 0 || size_t(p.bytes_per_line) < needed ||
        size_t(p.bytes_per_line) > needed + 65536)
        return fail();
    const unsigned bits = colour_bits(kind);
    if (channels_done_ & bits) return fail();  // a colour twice, or grey after a colour
    // The first frame fixes the width, and the height when it is announced. Later frames must
    // match them, and a later frame announcing -1 must still deliver height_ rows.
    if (channels_done_ == 0) {
        width_ = p.pixels_per_line;
        if (p.lines > 0) {
            height_ = p.lines;
            height_known_ = true;
        }
    } else {
        if (p.pixels_per_line != width_) return fail();
        if (p.lines != -1 && p.lines != height_) return fail();
    }
    frame_ = p;
    open_ = true;
    rows_in_frame_ = 0;
    // The row buffer holds the full pitch, so padding is received along with the samples and then
    // ignored by store_row.
    row_.assign(size_t(p.bytes_per_line), 0);
    row_fill_ = 0;
    return true;
}

void ScanAssembler::store_row() {
    const auto kind = static_cast<ScanFrameKind>(frame_.kind);
    // While the first frame has no announced height, the height grows with each stored row.
    if (channels_done_ == 0 && !height_known_) height_ = rows_in_frame_ + 1;
    const size_t row_bytes = size_t(width_) * 4;
    const size_t end = size_t(rows_in_frame_ + 1) * row_bytes;
    // The picture grows one row at a time, and new bytes are 255. That sets alpha, and also any
    // colour not yet delivered, to full until its frame writes it.
    if (rgba_.size() < end) rgba_.resize(end, 255);
    uint8_t* out = rgba_.data() + size_t(rows_in_frame_) * row_bytes;
    const uint8_t* in = row_.data();
    const int depth = frame_.depth;
    switch (kind) {
        case ScanFrameKind::Gray:
            for (int x = 0; x < width_; ++x) {
                const uint8_t v = sample(in, size_t(x), depth, true);
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v;
            }
            break;
        case ScanFrameKind::Rgb:
            for (int x = 0; x < width_; ++x)
                for (int c = 0; c < 3; ++c)
                    out[4 * x + c] = sample(in, size_t(3 * x + c), depth, false);
            break;
        default: {
            // Red, Green and Blue (2, 3, 4) write only channel 0, 1 or 2 of their pixels.
            const int c = frame_.kind - 2;
            for (int x = 0; x < width_; ++x) out[4 * x + c] = sample(in, size_t(x), depth, false);
        }
    }
    ++rows_in_frame_;
}

bool ScanAssembler::feed(const uint8_t* data, size_t n) {
    if (spoiled_ || !open_) return fail();
    if (n && !data) return fail();
    while (n) {
        const bool first = channels_done_ == 0;
        // A first frame of unknown height is capped at max_side_ rows; every other frame at
        // height_.
        const int limit = (first && !height_known_) ? max_side_ : height_;
        // Checked before copying, so with height 2 and pitch 4 the first 8 bytes fill both rows
        // and a 9th fails.
        if (rows_in_frame_ >= limit) return fail();  // more rows than the frame holds
        const size_t take = std::min(n, row_.size() - row_fill_);
        std::memcpy(row_.data() + row_fill_, data, take);
        row_fill_ += take;
        data += take;
        n -= take;
        if (row_fill_ == row_.size()) {
            store_row();
            row_fill_ = 0;
        }
    }
    return true;
}

bool ScanAssembler::end_frame() {
    if (spoiled_ || !open_) return fail();
    // A half-filled row or an empty frame fails; padding must arrive too.
    if (row_fill_ != 0 || rows_in_frame_ == 0) return fail();
    if (channels_done_ == 0 && !height_known_) {
        height_ = rows_in_frame_;
        height_known_ = true;
    }
    // A first frame of unknown height has just set height_ to its own rows. Later frames must
    // deliver exactly that many.
    if (rows_in_frame_ != height_) return fail();
    channels_done_ |= colour_bits(static_cast<ScanFrameKind>(frame_.kind));
    open_ = false;
    if (frame_.last_frame) ended_last_ = true;
    return true;
}

// All three colour bits and a frame marked last are both needed.
bool ScanAssembler::complete() const {
    return !spoiled_ && !open_ && ended_last_ && channels_done_ == 7u;
}

std::vector<uint8_t> ScanAssembler::take() {
    if (!complete()) return {};
    return std::move(rgba_);
}

}  // namespace vel::platform
