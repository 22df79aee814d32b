// Seeded noise generators into 8-bit grey planes (bpp 1). The same seed gives the same
// plane on every build.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Two-dimensional gradient (Perlin) noise over a lattice whose permutation is shuffled by
// the seed: 0 at every lattice point, smooth (continuous first derivative) between them,
// within -1..1.
class GradientNoise {
public:
    explicit GradientNoise(uint64_t seed) noexcept;
    double at(double x, double y) const noexcept;

private:
    std::array<uint8_t, 512> perm_{};
};

// Perlin noise: octaves of gradient noise, the first four lattice cells across the plane's
// larger side, each next one twice as fine and `persistence` (0..1, NaN as 0.5) times as
// strong, down to cells of two pixels; the sum is mapped from -1..1 to 0..255.
bool perlin_noise(const ImageView& plane, double persistence, uint64_t seed);

// Hugo noise: value noise (random levels on a lattice, blended with a smooth step), summed
// over `octaves` (1..12) octaves: the first `frequency` cells across the larger side (at
// least 1, at most the side), each next twice as fine and `persistence` (0..1, NaN as 0.5)
// times as strong, normalised to 0..255.
bool hugo_noise(const ImageView& plane, int octaves, double frequency, double persistence,
                uint64_t seed);

}  // namespace vel::imaging
