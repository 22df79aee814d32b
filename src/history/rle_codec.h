// The run-length line formats: 5-byte colour records (run length, R, G, B, A bytes) and
// 2-byte mask records (run length, value byte). Runs are found on the high bytes of the
// 16-bit values; decoding restores each byte as the high byte with a zero low byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::history {

constexpr size_t kColorRecordBytes = 5;
constexpr size_t kMaskRecordBytes = 2;
constexpr size_t kMaxRun = 255;
// A source length for callers that cannot tell it: the decoders then trust that the
// source holds a complete line.
constexpr size_t kUnboundedSource = SIZE_MAX;

// Encodes n RGBA64 pixels; returns the bytes written (at most 5 x n, 0 when n is 0).
size_t encode_rgba(const uint16_t* src, uint8_t* dst, size_t n);
// Encodes n 16-bit values; returns the bytes written (at most 2 x n).
size_t encode_mask(const uint16_t* src, uint8_t* dst, size_t n);

// Decodes whole records from src_bytes bytes until n elements are written; a last run
// that would pass n is cut at n, a run of 0 is passed over. Returns the elements written.
size_t decode_rgba(const uint8_t* src, size_t src_bytes, uint16_t* dst, size_t n);
size_t decode_mask(const uint8_t* src, size_t src_bytes, uint16_t* dst, size_t n);

// True when the whole records within src_bytes describe at least n elements.
bool holds_line(const uint8_t* src, size_t src_bytes, size_t record_bytes, size_t n);

}  // namespace vel::history
