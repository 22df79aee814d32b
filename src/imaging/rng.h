// A small seeded random source for the imaging layer's noise and randomising effects:
// SplitMix64, so that the same seed gives the same sequence on every platform and build
// (std::mt19937's distributions are not specified bit for bit across libraries).
#pragma once

#include <cmath>
#include <cstdint>

namespace vel::imaging {

class Rng {
public:
    explicit Rng(uint64_t seed = 0) noexcept : state_(seed ^ 0x6A09E667F3BCC909ull) {}

    uint64_t next() noexcept {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t next_u32() noexcept { return static_cast<uint32_t>(next() >> 32); }
    // Uniform in [0, 1).
    double uniform() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [0, n) for n > 0 (0 for n <= 0).
    uint32_t below(uint32_t n) noexcept {
        return n ? static_cast<uint32_t>((static_cast<uint64_t>(next_u32()) * n) >> 32) : 0;
    }
    // Standard normal (mean 0, deviation 1), Box-Muller with the pair's second value kept.
    double gaussian() noexcept {
        if (has_spare_) {
            has_spare_ = false;
            return spare_;
        }
        double u = 0.0;
        do u = uniform(); while (u <= 0.0);
        const double v = uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        spare_ = r * std::sin(6.283185307179586 * v);
        has_spare_ = true;
        return r * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t state_;
    double spare_ = 0.0;
    bool has_spare_ = false;
};

}  // namespace vel::imaging
