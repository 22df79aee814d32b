/*
 * Run-length encodes and decodes lines of RGBA64 pixels and 16-bit mask values, keeping only each
 * value's high byte. Encoders compare values after dropping their low bytes, so values that differ
 * only there join one run, and they cap runs at kMaxRun so that the count fits a record's first
 * byte. Decoders write records back with zero low bytes and stop at n elements or at the last
 * whole record. holds_line lets a caller check that a bounded source describes a full line before
 * decoding it.
 */
#include "history/rle_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vel::history {
namespace {

static_assert(std::endian::native == std::endian::little,
              "pixel words are read as little-endian 64-bit values");

// The high bytes of the four 16-bit channels of a pixel word.
constexpr uint64_t kHighBytes = 0xFF00FF00FF00FF00ull;

uint64_t load_pixel(const uint16_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // With the low bytes masked off, channel values 0x12FF and 0x1200 compare equal.
    return v & kHighBytes;
}

void write_color_record(uint8_t* dst, size_t run, uint64_t high) {
    dst[0] = static_cast<uint8_t>(run);
    // In the little-endian word channel k's high byte sits at bit 16k + 8, so the record stores
    // the channels in memory order.
    dst[1] = static_cast<uint8_t>(high >> 8);
    dst[2] = static_cast<uint8_t>(high >> 24);
    dst[3] = static_cast<uint8_t>(high >> 40);
    dst[4] = static_cast<uint8_t>(high >> 56);
}

// The RGBA64 pixel word of record bytes R, G, B, A: each byte as a high byte.
uint64_t expand_pixel(const uint8_t* rgba) {
    return uint64_t{rgba[0]} << 8 | uint64_t{rgba[1]} << 24 | uint64_t{rgba[2]} << 40 |
           uint64_t{rgba[3]} << 56;
}

}  // namespace

size_t encode_rgba(const uint16_t* src, uint8_t* dst, size_t n) {
    // An empty line writes no record; otherwise src[0] is read.
    if (n == 0) return 0;
    uint64_t current = load_pixel(src);
    size_t run = 1, out = 0;
    for (size_t i = 1; i < n; ++i) {
        const uint64_t v = load_pixel(src + i * 4);
        // Runs longer than 255 are split: 300 equal pixels give records of 255 and 45.
        if (v == current && run < kMaxRun) {
            ++run;
            continue;
        }
        write_color_record(dst + out, run, current);
        out += kColorRecordBytes;
        current = v;
        run = 1;
    }
    // The run still open when the loop ends is always written, so n pixels give between 1 and n
    // records.
    write_color_record(dst + out, run, current);
    return out + kColorRecordBytes;
}

size_t encode_mask(const uint16_t* src, uint8_t* dst, size_t n) {
    if (n == 0) return 0;
    uint8_t current = static_cast<uint8_t>(src[0] >> 8);
    size_t run = 1, out = 0;
    for (size_t i = 1; i < n; ++i) {
        const uint8_t v = static_cast<uint8_t>(src[i] >> 8);
        if (v == current && run < kMaxRun) {
            ++run;
            continue;
        }
        dst[out] = static_cast<uint8_t>(run);
        dst[out + 1] = current;
        out += kMaskRecordBytes;
        current = v;
        run = 1;
    }
    dst[out] = static_cast<uint8_t>(run);
    dst[out + 1] = current;
    return out + kMaskRecordBytes;
}

size_t decode_rgba(const uint8_t* src, size_t src_bytes, uint16_t* dst, size_t n) {
    size_t written = 0;
    for (; written < n && src_bytes >= kColorRecordBytes;
         src += kColorRecordBytes, src_bytes -= kColorRecordBytes) {
        // A run is cut at the remaining count; a run of 0 writes nothing but still uses up its
        // record.
        const size_t run = std::min<size_t>(src[0], n - written);
        const uint64_t pixel = expand_pixel(src + 1);
        uint16_t* d = dst + written * 4;
        for (size_t k = 0; k < run; ++k) std::memcpy(d + k * 4, &pixel, sizeof pixel);
        written += run;
    }
    return written;
}

size_t decode_mask(const uint8_t* src, size_t src_bytes, uint16_t* dst, size_t n) {
    size_t written = 0;
    for (; written < n && src_bytes >= kMaskRecordBytes;
         src += kMaskRecordBytes, src_bytes -= kMaskRecordBytes) {
        const size_t run = std::min<size_t>(src[0], n - written);
        // A value byte of 0x80 becomes 0x8000.
        std::fill_n(dst + written, run, static_cast<uint16_t>(src[1] << 8));
        written += run;
    }
    return written;
}

bool holds_line(const uint8_t* src, size_t src_bytes, size_t record_bytes, size_t n) {
    size_t total = 0;
    for (; total < n && src_bytes >= record_bytes; src += record_bytes, src_bytes -= record_bytes)
        total += src[0];
    return total >= n;
}

}  // namespace vel::history
