/*
 * Tone adjustments made in place on 3- or 4-byte pixels, mostly by building a 256-entry table and
 * applying it. apply_lut uses the table on each selected channel; apply_luma_map looks up each
 * pixel's luma and shifts R, G and B by the same amount. Luma or per-channel histograms feed
 * equalize_table and stretch_limits, which derive those tables. The HSL stretch instead converts
 * every pixel twice: once to fill its lightness and saturation histograms and once to rewrite it.
 * Each public function checks the view with rgb_view first and writes nothing when it fails.
 */
#include "imaging/levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "imaging/channels.h"
#include "imaging/color_models.h"

namespace vel::imaging {
namespace {

using Lut = std::array<uint8_t, 256>;
using Histogram = std::array<uint64_t, 256>;

bool rgb_view(const ImageView& v) { return v.valid() && (v.bpp == 3 || v.bpp == 4); }

uint8_t clamp_round(double v) {
    // NaN is the only value unequal to itself; it becomes 0 before clamp and lround can see it.
    if (!(v == v)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// The weights add up to 256, so white gives (256 x 255 + 128) >> 8 = 255 and the result always
// stays a valid index 0..255.
int luma(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8; }

uint64_t pixel_count(const ImageView& v) {
    return static_cast<uint64_t>(v.width) * static_cast<uint64_t>(v.height);
}

// Applies one table to every selected channel.
void apply_lut(const ImageView& image, const Lut& lut, int channels) {
    bool sel[4] = {};
    // The selection is worked out once per channel index so that the pixel loop only tests a bool;
    // indexes at or past bpp are never touched.
    for (int c = 0; c < 4; ++c) sel[c] = channel_selected(channels, c, image.bpp);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp)
            for (int c = 0; c < image.bpp; ++c)
                if (sel[c]) p[c] = lut[p[c]];
    }
}

// Moves R, G, B of every pixel by map[Y] - Y.
void apply_luma_map(const ImageView& image, const Lut& map) {
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            const int yl = luma(p);
            // Example: pixel (200, 100, 50) has luma (15400 + 15000 + 1450 + 128) >> 8 = 124; if
            // map[124] is 150 then d is 26 and the pixel becomes (226, 126, 76). Clamping at 0 or
            // 255 can leave the new luma short of map[Y].
            const int d = map[static_cast<size_t>(yl)] - yl;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(p[c] + d, 0, 255));
        }
    }
}

Histogram luma_histogram(const ImageView& image) {
    Histogram h{};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) ++h[static_cast<size_t>(luma(p))];
    }
    return h;
}

// The equalising table of a histogram onto low..high; identity for a single level.
Lut equalize_table(const Histogram& hist, int low, int high) {
    Lut lut{};
    for (int v = 0; v < 256; ++v) lut[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    uint64_t n = 0;
    for (uint64_t c : hist) n += c;
    uint64_t cdf_min = 0;
    // cdf_min is the count in the first nonzero bin, which is the darkest level present.
    for (uint64_t c : hist)
        if (c) {
            cdf_min = c;
            break;
        }
    // With no pixels, or with every pixel at one level, denom would be 0, so the identity table is
    // kept.
    if (n == 0 || cdf_min == n) return lut;
    const double span = static_cast<double>(high - low);
    const double denom = static_cast<double>(n - cdf_min);
    uint64_t cdf = 0;
    for (size_t v = 0; v < 256; ++v) {
        cdf += hist[v];
        // Levels below the darkest present one have cdf 0 < cdf_min and map to low. Example:
        // counts 1 at level 10 and 3 at level 20, with low 0 and high 255, give cdf_min 1 and
        // denom 3, so 10 maps to 0 and 20 maps to 255.
        const double t = cdf >= cdf_min ? static_cast<double>(cdf - cdf_min) / denom : 0.0;
        lut[v] = clamp_round(low + t * span);
    }
    return lut;
}

void order_range(int& low, int& high) {
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    if (low > high) std::swap(low, high);
}

double clamp_percent(double p) { return p == p ? std::clamp(p, 0.0, 100.0) : 0.0; }

// The stretch limits of a histogram: lo the first level whose cumulative count exceeds
// low_share of n, hi the last level at or above which more than high_share of n lie.
// False when the histogram holds a single level (nothing to stretch).
bool stretch_limits(const Histogram& hist, double low_percent, double high_percent, int& lo,
                    int& hi) {
    uint64_t n = 0;
    int first = -1, last = -1;
    for (int v = 0; v < 256; ++v)
        if (hist[static_cast<size_t>(v)]) {
            n += hist[static_cast<size_t>(v)];
            if (first < 0) first = v;
            last = v;
        }
    if (first < 0 || first == last) return false;
    const double low_share = clamp_percent(low_percent) / 100.0 * static_cast<double>(n);
    const double high_share = clamp_percent(high_percent) / 100.0 * static_cast<double>(n);
    // These defaults remain when no cumulative count exceeds the share, as at 100 percent; then hi
    // <= lo and stretch_level thresholds.
    lo = last;
    uint64_t cum = 0;
    for (int v = 0; v < 256; ++v) {
        cum += hist[static_cast<size_t>(v)];
        // The comparison is strict. Example: 10 pixels with low 20% give a share of 2; counts 1 at
        // 0, 1 at 5 and 8 at 9 reach cum 2 at level 5 (not above 2), so lo becomes 9.
        if (static_cast<double>(cum) > low_share) {
            lo = v;
            break;
        }
    }
    hi = first;
    cum = 0;
    for (int v = 255; v >= 0; --v) {
        cum += hist[static_cast<size_t>(v)];
        if (static_cast<double>(cum) > high_share) {
            hi = v;
            break;
        }
    }
    return true;
}

// The stretch of a continuous level (0..255) between lo and hi, or a threshold at lo.
double stretch_level(double v, int lo, int hi) {
    // hi <= lo happens when the two percentages together swallow the histogram.
    if (hi <= lo) return v <= lo ? 0.0 : 255.0;
    return std::clamp((v - lo) * 255.0 / (hi - lo), 0.0, 255.0);
}

}  // namespace

bool adjust_brightness_contrast(const ImageView& image, double brightness, double contrast,
                                int pivot) {
    if (!rgb_view(image)) return false;
    brightness = brightness == brightness ? std::clamp(brightness, -1.0, 1.0) : 0.0;
    contrast = contrast == contrast ? std::clamp(contrast, -1.0, 1.0) : 0.0;
    // Contrast 0 gives k = 1 on either side; at contrast 1 the floor caps k at 1000, which pushes
    // every level off the pivot to 0 or 255.
    const double k = contrast < 0 ? 1.0 + contrast : 1.0 / std::max(1.0 - contrast, 1e-3);
    double p = 128.0;
    if (pivot == 0) {
        const Histogram h = luma_histogram(image);
        double sum = 0;
        for (size_t v = 0; v < 256; ++v) sum += static_cast<double>(h[v]) * static_cast<double>(v);
        // A valid view has at least one pixel, so the division is safe; any pivot other than 0
        // keeps 128.
        p = sum / static_cast<double>(pixel_count(image));
    }
    Lut lut{};
    for (int v = 0; v < 256; ++v)
        lut[static_cast<size_t>(v)] = clamp_round((v + brightness * 255.0 - p) * k + p);
    // Only R, G and B are passed, so alpha is never changed here.
    apply_lut(image, lut, kChannelsColour);
    return true;
}

bool adjust_gamma(const ImageView& image, double gamma, int channels) {
    if (!rgb_view(image)) return false;
    gamma = gamma == gamma ? std::clamp(gamma, 0.01, 100.0) : 1.0;
    Lut lut{};
    for (int v = 0; v < 256; ++v)
        lut[static_cast<size_t>(v)] = clamp_round(255.0 * std::pow(v / 255.0, 1.0 / gamma));
    apply_lut(image, lut, colour_if_none(channels));
    return true;
}

bool histogram_equalize(const ImageView& image, int low, int high, int channels) {
    if (!rgb_view(image)) return false;
    order_range(low, high);
    channels = colour_if_none(channels);
    // All histograms are counted before any channel is rewritten. Each apply_lut call with 1 << c
    // touches only channel c, so every table is built from the original data.
    Histogram hist[4] = {};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp)
            for (int c = 0; c < image.bpp; ++c) ++hist[c][p[c]];
    }
    for (int c = 0; c < image.bpp; ++c) {
        if (!channel_selected(channels, c, image.bpp)) continue;
        apply_lut(image, equalize_table(hist[c], low, high), 1 << c);
    }
    return true;
}

bool brightness_histogram_equalize(const ImageView& image, int low, int high) {
    if (!rgb_view(image)) return false;
    order_range(low, high);
    apply_luma_map(image, equalize_table(luma_histogram(image), low, high));
    return true;
}

bool brightness_histogram_stretch(const ImageView& image, double low_percent,
                                  double high_percent) {
    if (!rgb_view(image)) return false;
    int lo = 0, hi = 255;
    // An empty or single-level histogram counts as success and leaves the picture unchanged.
    if (!stretch_limits(luma_histogram(image), low_percent, high_percent, lo, hi)) return true;
    Lut map{};
    for (int v = 0; v < 256; ++v)
        map[static_cast<size_t>(v)] = clamp_round(stretch_level(v, lo, hi));
    apply_luma_map(image, map);
    return true;
}

bool brightness_histogram_stretch_hsl(const ImageView& image, double low_percent,
                                      double high_percent, int stretch_saturation) {
    if (!rgb_view(image)) return false;
    Histogram lh{}, sh{};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            double hue = 0, s = 0, l = 0;
            rgb_to_hsl(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, hue, s, l);
            // l and s lie in 0..1, so their levels scaled by 255 index bins 0..255.
            ++lh[clamp_round(l * 255.0)];
            ++sh[clamp_round(s * 255.0)];
        }
    }
    int llo = 0, lhi = 255, slo = 0, shi = 255;
    const bool do_l = stretch_limits(lh, low_percent, high_percent, llo, lhi);
    const bool do_s =
        stretch_saturation != 0 && stretch_limits(sh, low_percent, high_percent, slo, shi);
    // When neither histogram can be stretched, the pixels skip the HSL round trip, whose rounding
    // could otherwise change bytes.
    if (!do_l && !do_s) return true;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            double hue = 0, s = 0, l = 0;
            rgb_to_hsl(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, hue, s, l);
            // The unrounded level is stretched, so lightness that falls between bins is not
            // quantised.
            if (do_l) l = stretch_level(l * 255.0, llo, lhi) / 255.0;
            if (do_s) s = stretch_level(s * 255.0, slo, shi) / 255.0;
            double r = 0, g = 0, b = 0;
            hsl_to_rgb(hue, s, l, r, g, b);
            p[0] = clamp_round(r * 255.0);
            p[1] = clamp_round(g * 255.0);
            p[2] = clamp_round(b * 255.0);
        }
    }
    return true;
}

bool threshold(const ImageView& image, int low, int high, int channels) {
    if (!rgb_view(image)) return false;
    order_range(low, high);
    Lut lut{};
    for (int v = 0; v < 256; ++v)
        lut[static_cast<size_t>(v)] = v < low ? 0 : v >= high ? 255 : static_cast<uint8_t>(v);
    apply_lut(image, lut, colour_if_none(channels));
    return true;
}

}  // namespace vel::imaging
