/*
 * Holds the one global random state and builds its byte arrays. make_random_array keeps an array
 * whose length, modulus and seed match, and re-seeds the generator on every call so that it ends
 * in the same place whether the array was kept or rebuilt.
 */
#include "brush/random.h"

namespace vel::brush {
namespace {
constinit RandomState g_random;
}

RandomState& random_state() {
    return g_random;
}

void RandomGenerator::advance(uint64_t steps) {
    // (mul, add) is the map of 2^k steps; (total_mul, total_add) the steps taken so far.
    uint32_t mul = kMultiplier, add = kIncrement;
    uint32_t total_mul = 1, total_add = 0;
    for (; steps; steps >>= 1) {
        if (steps & 1) {
            total_mul *= mul;
            // The maps are powers of the same step and so commute; for steps = 3 the result is x
            // A^3 + C(A^2 + A + 1).
            total_add = total_add * mul + add;
        }
        add = add * mul + add;
        mul *= mul;
    }
    state = state * total_mul + total_add;
}

bool make_random_array(RandomByteArray& array, int32_t modulus, uint32_t length) noexcept {
    RandomState& r = g_random;
    if (array.data && array.length == length && array.modulus == modulus && array.seed == r.seed) {
        r.generator.seed(r.seed);
        // Moving on by `length` matches the `length` draws a rebuild would make.
        r.generator.advance(length);
        return true;
    }
    array.data.reset();
    array.length = 0;
    r.generator.seed(r.seed);
    // A modulus of 0 or below would divide by zero; the generator has been re-seeded even on this
    // failure.
    if (modulus <= 0 || !array.data.allocate(length)) return false;
    uint8_t* bytes = array.data.data();
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(r.generator.draw() % modulus);
    array.length = length;
    array.modulus = modulus;
    array.seed = r.seed;
    return true;
}

bool make_grit_arrays() noexcept {
    // Each call re-seeds, so both arrays reduce the same draw sequence by different moduli.
    const bool cells = make_random_array(g_random.grit_cells, 255, kGritArrayLength);
    const bool values = make_random_array(g_random.grit_values, 254, kGritArrayLength);
    return cells && values;
}

void delete_grit_arrays() noexcept {
    delete_random_array(g_random.grit_cells);
    delete_random_array(g_random.grit_values);
}

void delete_random_array(RandomByteArray& array) noexcept {
    // Modulus and seed stay, but the missing data makes the next make_random_array rebuild.
    array.data.reset();
    array.length = 0;
}

}  // namespace vel::brush
