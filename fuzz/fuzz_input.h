// Reads fuzzer input bytes as little numbers, then hands out what is left.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t u8() { return size_ ? (--size_, *data_++) : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // A value in lo..hi (inclusive) from one byte.
    int range(int lo, int hi) { return lo + u8() % (hi - lo + 1); }

    const uint8_t* rest() const { return data_; }
    size_t rest_size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    const uint8_t* data_;
    size_t size_;
};
