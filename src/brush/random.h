// The engine's one random generator and its random byte arrays. The sequence is fixed so
// that the same seed and the same calls always give the same strokes.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel::brush {

// 32-bit linear congruential generator: state = state x 214013 + 2531011 (mod 2^32);
// each draw yields (state >> 16) & 32767.
struct RandomGenerator {
    uint32_t state = 0;
    void seed(uint32_t s) { state = s; }
    int32_t draw() {
        state = state * kMultiplier + kIncrement;
        return static_cast<int32_t>((state >> 16) & 32767u);
    }
    // Moves the state on by `steps` draws in logarithmic time: the composition of n steps
    // is again a linear map state x A + C, found by repeated squaring.
    void advance(uint64_t steps);

    static constexpr uint32_t kMultiplier = 214013u;
    static constexpr uint32_t kIncrement = 2531011u;
};

// A block of pseudo-random bytes: byte i = low 8 bits of (draw mod modulus).
struct RandomByteArray {
    Plane<uint8_t> data;
    int32_t modulus = 0;
    uint32_t seed = 0;
    uint32_t length = 0;
};

struct RandomState {
    uint32_t seed = 0;  // the random seed the host sets
    RandomGenerator generator;
    RandomByteArray grit_cells;   // modulus 255, 1,000,000 bytes
    RandomByteArray grit_values;  // modulus 254, 1,000,000 bytes
    RandomByteArray pixel_color_vary;
    RandomByteArray pixel_lum_vary;
};

RandomState& random_state();

constexpr uint32_t kGritArrayLength = 1000000;

// Makes (or keeps, when length, modulus and seed already match) a random byte array,
// re-seeding the generator with the random seed first. A kept array leaves the generator
// exactly where making it would have: re-seeded and moved on by the array's length. On
// failure returns false and leaves the array without data; the export that led here
// reports it.
bool make_random_array(RandomByteArray& array, int32_t modulus, uint32_t length) noexcept;
void delete_random_array(RandomByteArray& array) noexcept;

// The two grit arrays every page has: made at page creation, deleted with the page.
// False when either could not be made (both are tried).
bool make_grit_arrays() noexcept;
void delete_grit_arrays() noexcept;

}  // namespace vel::brush
