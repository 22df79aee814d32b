/*
 * Adds seeded random noise to 3- or 4-byte pixels in place. Each public function runs add_noise
 * with a sampler functor that returns values of mean zero and variance one. add_noise scales those
 * values by the square root of strength and adds them to the selected channels. One Rng, seeded
 * once per call, is drawn from pixel by pixel and channel by channel in row order, so the same
 * seed and settings reproduce the same picture.
 */
#include "imaging/noise.h"

#include <algorithm>
#include <cmath>

#include "imaging/channels.h"
#include "imaging/rng.h"

namespace vel::imaging {
namespace {

// Unit-variance, zero-mean samples of each kind.
struct Gaussian {
    double operator()(Rng& rng) const { return rng.gaussian(); }
};
struct Uniform {
    // A uniform value on -1..1 has variance 1/3, so multiplying by sqrt(3) gives variance one.
    double operator()(Rng& rng) const { return (rng.uniform() * 2.0 - 1.0) * 1.7320508075688772; }
};
struct NegativeExponential {
    // Exponential of rate 1 (mean 1, variance 1), less its mean.
    double operator()(Rng& rng) const { return -std::log1p(-rng.uniform()) - 1.0; }
};
struct Rayleigh {
    // Rayleigh of scale s has variance (4 - pi) / 2 s^2 and mean s sqrt(pi / 2).
    static constexpr double kScale = 1.5263997455328482;  // sqrt(2 / (4 - pi))
    static constexpr double kMean = 1.9130583802711005;   // kScale x sqrt(pi / 2)
    double operator()(Rng& rng) const {
        // sqrt(-2 ln(1 - u)) is a Rayleigh sample of scale 1 by inverse transform; scaling and
        // subtracting the mean give mean 0 and variance 1.
        return kScale * std::sqrt(-2.0 * std::log1p(-rng.uniform())) - kMean;
    }
};

template <class Sample>
bool add_noise(const ImageView& image, double strength, int channels, uint32_t seed,
               int monochrome, Sample sample) {
    if (!image.valid() || (image.bpp != 3 && image.bpp != 4)) return false;
    // Written so that a NaN strength also returns true with no change.
    if (!(strength > 0)) return true;
    // Strength is a variance; e.g. strength 100 gives a deviation of 10 levels.
    const double sigma = std::sqrt(std::min(strength, 1e6));
    bool sel[4] = {};
    bool any = false;
    // Records which channels the mask selects for this pixel size; with none selected nothing is
    // drawn from the generator.
    for (int c = 0; c < 4; ++c) any |= sel[c] = channel_selected(channels, c, image.bpp);
    if (!any) return true;
    Rng rng(seed);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // In monochrome mode one draw per pixel is shared by all selected channels; otherwise
            // each selected channel draws its own, so the sequence used depends on the mode and
            // the mask.
            double shared = monochrome ? sample(rng) * sigma : 0.0;
            for (int c = 0; c < image.bpp; ++c) {
                if (!sel[c]) continue;
                const double d = monochrome ? shared : sample(rng) * sigma;
                // Clamped before rounding, so lround only sees 0..255; e.g. 250 + 8.6 becomes 255.
                const double v = std::clamp(p[c] + d, 0.0, 255.0);
                p[c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    }
    return true;
}

}  // namespace

bool add_gaussian_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                        int monochrome) {
    return add_noise(image, strength, channels, seed, monochrome, Gaussian{});
}

bool add_uniform_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                       int monochrome) {
    return add_noise(image, strength, channels, seed, monochrome, Uniform{});
}

bool add_negative_exponential_noise(const ImageView& image, double strength, int channels,
                                    uint32_t seed, int monochrome) {
    return add_noise(image, strength, channels, seed, monochrome, NegativeExponential{});
}

bool add_rayleigh_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                        int monochrome) {
    return add_noise(image, strength, channels, seed, monochrome, Rayleigh{});
}

}  // namespace vel::imaging
