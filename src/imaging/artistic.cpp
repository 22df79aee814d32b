/*
 * Artistic effects on 8-bit images: oil paint, watercolour tint, stipple, crackle and gauzy glow
 * on RGB views, and ridge bands on single-channel views. Each public function first checks the
 * views and clamps its parameters. It then packs the source into a Picture with copy_of and reads
 * only from that copy while it builds the result, so writing dst never disturbs the values still
 * being read. Results go back through store, or row by row in fingerprint. Any failed allocation
 * is caught and reported as false, as is a mismatched view or a failed blur or median step.
 */
#include "imaging/artistic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/blur.h"
#include "imaging/effect_params.h"
#include "imaging/rng.h"
#include "imaging/sharpen.h"

namespace vel::imaging {
namespace {

using params::same_rgb;
using params::clamp_param;
using params::clamp_byte;

// The weights 77, 150 and 29 add up to 256, so the sum shifted right by 8 stays within 0..255, and
// the added 128 rounds it; white (255,255,255) gives (256*255+128)>>8 = 255.
uint32_t luma(const uint8_t* p) { return (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8; }

// Rows are packed with no padding, so pixel (x,y) sits at (y*width+x)*bpp in the copy whatever the
// view's row layout.
Picture copy_of(const ImageView& v) {
    Picture p;
    p.width = v.width;
    p.height = v.height;
    p.bpp = v.bpp;
    p.pixels.resize(static_cast<size_t>(v.width) * v.height * v.bpp);
    const size_t row = static_cast<size_t>(v.width) * v.bpp;
    for (int y = 0; y < v.height; ++y) std::memcpy(&p.pixels[y * row], v.row(y), row);
    return p;
}

// Writes the packed rows back row by row; callers check first that dst has the same width, height
// and bpp as the picture.
void store(const Picture& p, const ImageView& dst) {
    const size_t row = static_cast<size_t>(p.width) * p.bpp;
    for (int y = 0; y < p.height; ++y) std::memcpy(dst.row(y), &p.pixels[y * row], row);
}

// A repeatable random value in [0, 1) for a lattice cell.
double cell_random(uint64_t seed, int cx, int cy, int k) {
    // Each of cx, cy and k changes the generator's seed, so the four draws k = 0..3 for one cell
    // differ, and the same seed and cell always give the same value.
    Rng r(seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(cx)) * 0x9E3779B97F4A7C15ull) ^
          (static_cast<uint64_t>(static_cast<uint32_t>(cy)) * 0xC2B2AE3D27D4EB4Full) ^
          (static_cast<uint64_t>(k) << 56));
    return r.uniform();
}

}  // namespace

// For each pixel a histogram of intensity bins over the (2r+1)x(2r+1) window picks the most common
// bin, and the pixel becomes the mean colour of the window pixels in that bin. The window slides
// along each row: a column leaves and a column enters, so each step costs one column rather than a
// full window. Coordinates are clamped, so edge pixels are counted repeatedly. The fourth channel
// keeps the source's value because out starts as a copy.
bool oil_paint(const ImageView& src, const ImageView& dst, int radius, int levels, int flags) {
    if (!same_rgb(src, dst)) return false;
    radius = std::clamp(radius, 1, 50);
    levels = std::clamp(levels, 1, 256);
    const int w = src.width, h = src.height;
    try {
        Picture s = copy_of(src);
        Picture out = s;
        const int bpp = s.bpp;
        // Each pixel's intensity bin.
        std::vector<uint8_t> bin(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < bin.size(); ++i) {
            const uint8_t* p = &s.pixels[i * bpp];
            const uint32_t v = (flags & kOilBrightest) ? std::max({p[0], p[1], p[2]}) : luma(p);
            // Maps 0..255 onto 0..levels-1; with levels 4 a value of 200 gives 800/256 = 3.
            bin[i] = static_cast<uint8_t>(v * static_cast<uint32_t>(levels) / 256);
        }
        std::vector<uint32_t> count(static_cast<size_t>(levels) + 2), sr(count.size()),
            sg(count.size()), sb(count.size());
        // Bins are stored one place up so that b - 1 and b + 1 always exist.
        auto column = [&](int x, int y, int sign) {
            x = std::clamp(x, 0, w - 1);
            for (int i = -radius; i <= radius; ++i) {
                const size_t k = static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x;
                const size_t b = bin[k] + 1u;
                const uint8_t* p = &s.pixels[k * bpp];
                // Subtracting through the unsigned cast wraps modulo 2^32 and exactly cancels the
                // earlier addition, so the sums stay correct.
                count[b] += static_cast<uint32_t>(sign);
                sr[b] += static_cast<uint32_t>(sign * p[0]);
                sg[b] += static_cast<uint32_t>(sign * p[1]);
                sb[b] += static_cast<uint32_t>(sign * p[2]);
            }
        };
        const bool wide = flags & kOilWide;
        for (int y = 0; y < h; ++y) {
            std::fill(count.begin(), count.end(), 0);
            std::fill(sr.begin(), sr.end(), 0);
            std::fill(sg.begin(), sg.end(), 0);
            std::fill(sb.begin(), sb.end(), 0);
            // Builds the window for x = 0; the columns left of the image clamp to column 0 and are
            // counted again.
            for (int j = -radius; j <= radius; ++j) column(j, y, 1);
            for (int x = 0; x < w; ++x) {
                if (x > 0) {
                    // The column leaving the window is removed and the entering one added, clamped
                    // the same way, so the counts always match the clamped window.
                    column(x - radius - 1, y, -1);
                    column(x + radius, y, 1);
                }
                size_t best = 1;
                uint32_t best_n = 0;
                // The strict comparison keeps the lowest bin on ties. The window always holds
                // (2r+1)^2 pixels, so some bin is non-empty, and n is never zero at the divisions
                // below.
                for (size_t b = 1; b <= static_cast<size_t>(levels); ++b) {
                    const uint32_t n = wide ? count[b - 1] + count[b] + count[b + 1] : count[b];
                    if (n > best_n) {
                        best_n = n;
                        best = b;
                    }
                }
                uint32_t n = count[best], r = sr[best], g = sg[best], bl = sb[best];
                if (wide) {
                    n += count[best - 1] + count[best + 1];
                    r += sr[best - 1] + sr[best + 1];
                    g += sg[best - 1] + sg[best + 1];
                    bl += sb[best - 1] + sb[best + 1];
                }
                uint8_t* o = &out.pixels[(static_cast<size_t>(y) * w + x) * bpp];
                // Adding n/2 rounds the mean to the nearest value instead of truncating it.
                o[0] = static_cast<uint8_t>((r + n / 2) / n);
                o[1] = static_cast<uint8_t>((g + n / 2) / n);
                o[2] = static_cast<uint8_t>((bl + n / 2) / n);
            }
        }
        store(out, dst);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Each channel is median-filtered, and the luma of the softened image gives central-difference
// edges that darken the tone. Each softened value is then lifted a quarter of the way toward white
// and scaled by that tone, and the result is blended with the original by strength.
bool watercolour_tint(const ImageView& src, const ImageView& dst, double strength, int flags) {
    if (!same_rgb(src, dst)) return false;
    strength = clamp_param(strength, 0, 1);
    const int w = src.width, h = src.height;
    const size_t n = static_cast<size_t>(w) * h;
    try {
        Picture s = copy_of(src);
        Picture soft = s;
        const int bpp = s.bpp;
        std::vector<uint8_t> plane(n), filtered(n), light(n);
        const ImageView pv{plane.data(), w, h, 1, w}, fv{filtered.data(), w, h, 1, w};
        for (int c = 0; c < 3; ++c) {
            for (size_t i = 0; i < n; ++i) plane[i] = s.pixels[i * bpp + static_cast<size_t>(c)];
            if (!median_plane(pv, fv, 2)) return false;
            for (size_t i = 0; i < n; ++i) soft.pixels[i * bpp + static_cast<size_t>(c)] = filtered[i];
        }
        for (size_t i = 0; i < n; ++i) light[i] = static_cast<uint8_t>(luma(&soft.pixels[i * bpp]));
        const double edge_gain = (flags & kWatercolourDarkEdges) ? 1.0 : 0.5;
        // A fixed seed makes the grain repeat exactly for the same image size.
        Rng grain(0x5EED);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto L = [&](int xx, int yy) {
                    return static_cast<int>(light[static_cast<size_t>(std::clamp(yy, 0, h - 1)) * w +
                                                  std::clamp(xx, 0, w - 1)]);
                };
                const int gx = L(x + 1, y) - L(x - 1, y), gy = L(x, y + 1) - L(x, y - 1);
                // Gradient length over 128, capped at 1: gx = 64 and gy = 0 give 0.5, so with dark
                // edges the tone is 0.5, and with the default gain of 0.5 it is 0.75.
                const double edge = std::min(1.0, std::sqrt(double(gx * gx + gy * gy)) / 128.0);
                double tone = 1.0 - edge_gain * edge;
                if (flags & kWatercolourGrain) tone *= 1.0 - 0.08 * grain.uniform();
                const size_t i = (static_cast<size_t>(y) * w + x) * bpp;
                for (size_t c = 0; c < 3; ++c) {
                    const double v = soft.pixels[i + c];
                    // v = 100 gives 100 + 155*0.25 = 138.75 before the tone is applied.
                    const double wash = (v + (255.0 - v) * 0.25) * tone;
                    const double o = s.pixels[i + c];
                    // strength 0 leaves the original value and 1 gives the full wash.
                    soft.pixels[i + c] = clamp_byte(o + strength * (wash - o));
                }
            }
        store(soft, dst);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The paper is set to white, and the image is walked in dot x dot cells in row order. Each cell
// draws one random value and places a dot with probability darkness times density. The generator
// is used once per cell in a fixed order, so the same seed, size and dot give the same pattern.
bool stipple(const ImageView& src, const ImageView& dst, int density, int colour, int dot,
             uint64_t seed) {
    if (!same_rgb(src, dst)) return false;
    const double p_scale = std::clamp(density, 0, 100) / 100.0;
    dot = std::clamp(dot, 1, 16);
    const int w = src.width, h = src.height;
    try {
        Picture s = copy_of(src);
        Picture out = s;
        const int bpp = s.bpp;
        // Only the three colour channels are whitened; a fourth channel keeps the source's value.
        for (size_t i = 0; i < out.pixels.size(); i += static_cast<size_t>(bpp))
            out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = 255;
        Rng rng(seed);
        const double r = dot * 0.5;
        for (int cy = 0; cy < h; cy += dot)
            for (int cx = 0; cx < w; cx += dot) {
                // For the partial cells at the right and bottom edges, the sample point is clamped
                // into the image.
                const int mx = std::min(cx + dot / 2, w - 1), my = std::min(cy + dot / 2, h - 1);
                const uint8_t* c = &s.pixels[(static_cast<size_t>(my) * w + mx) * bpp];
                const double dark = 1.0 - luma(c) / 255.0;
                // A luma of 64 gives darkness of about 0.75; at density 100 about three cells in
                // four get a dot, and at density 50 about three in eight.
                if (rng.uniform() >= dark * p_scale) continue;
                for (int y = cy; y < std::min(cy + dot, h); ++y)
                    for (int x = cx; x < std::min(cx + dot, w); ++x) {
                        const double dx = x - cx + 0.5 - r, dy = y - cy + 0.5 - r;
                        // Dots of 1 or 2 pixels fill the whole cell; larger ones keep only the
                        // pixels whose centres lie within the inscribed circle.
                        if (dot > 2 && dx * dx + dy * dy > r * r) continue;
                        uint8_t* o = &out.pixels[(static_cast<size_t>(y) * w + x) * bpp];
                        // A non-zero colour paints the sampled pixel's colour and zero paints
                        // black.
                        for (int k = 0; k < 3; ++k) o[k] = colour ? c[k] : 0;
                    }
            }
        store(out, dst);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool crackle(const ImageView& src, const ImageView& dst, int mode, int size, int width,
             uint64_t seed) {
    if (!same_rgb(src, dst)) return false;
    size = std::clamp(size, 4, 512);
    width = std::clamp(width, 1, 16);
    const int w = src.width, h = src.height;
    try {
        Picture s = copy_of(src);
        const int bpp = s.bpp;
        // Pixel column x belongs to grid index x/size+1. The extra ring of indices lets the 3x3
        // lookups around any pixel stay inside the arrays. The feature point at index i lies in
        // cell i-1, between 0.1 and 0.9 of the cell; with size 16 and i = 1 that is x from 1.6 to
        // 14.4.
        const int gw = w / size + 2, gh = h / size + 2;
        // One feature point per grid cell (grid cells -1 .. gw), a tone tilt per cell.
        const int pw = gw + 2, ph = gh + 2;
        std::vector<double> px(static_cast<size_t>(pw) * ph), py(px.size()), tilt(px.size()),
            tx(px.size()), ty(px.size());
        for (int j = 0; j < ph; ++j)
            for (int i = 0; i < pw; ++i) {
                const size_t k = static_cast<size_t>(j) * pw + i;
                px[k] = (i - 1 + 0.1 + 0.8 * cell_random(seed, i, j, 0)) * size;
                py[k] = (j - 1 + 0.1 + 0.8 * cell_random(seed, i, j, 1)) * size;
                // The tilt is a per-cell brightness factor in [0.94, 1.06], and (tx, ty) adds a
                // gradient of 0.08 per cell width in a random direction.
                tilt[k] = 0.94 + 0.12 * cell_random(seed, i, j, 2);
                const double a = 6.283185307179586 * cell_random(seed, i, j, 3);
                tx[k] = std::cos(a) * 0.08 / size;
                ty[k] = std::sin(a) * 0.08 / size;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double fx = x + 0.5, fy = y + 0.5;
                const int gx = x / size + 1, gy = y / size + 1;
                size_t best = 0;
                double d1 = 1e300;
                for (int j = gy - 1; j <= gy + 1; ++j)
                    for (int i = gx - 1; i <= gx + 1; ++i) {
                        const size_t k = static_cast<size_t>(j) * pw + i;
                        // Squared distance is enough to find the nearest feature point among the
                        // nine candidates.
                        const double d = (px[k] - fx) * (px[k] - fx) + (py[k] - fy) * (py[k] - fy);
                        if (d < d1) {
                            d1 = d;
                            best = k;
                        }
                    }
                // Distance to the nearest cell border: the bisector with every other point.
                double border = 1e300;
                for (int j = gy - 1; j <= gy + 1; ++j)
                    for (int i = gx - 1; i <= gx + 1; ++i) {
                        const size_t k = static_cast<size_t>(j) * pw + i;
                        if (k == best) continue;
                        const double ex = px[k] - px[best], ey = py[k] - py[best];
                        const double len = std::sqrt(ex * ex + ey * ey);
                        if (len <= 0) continue;
                        const double mx = (px[k] + px[best]) * 0.5, my = (py[k] + py[best]) * 0.5;
                        // The distance from the pixel to the bisector between the nearest point
                        // and point k, measured toward k; the smallest over all k is the distance
                        // to the cell's border.
                        border = std::min(border, ((mx - fx) * ex + (my - fy) * ey) / len);
                    }
                // A one-pixel ramp for antialiasing: with width 3, a border distance of 1 gives
                // full crack (1.5 - 1 + 0.5 = 1) and a distance of 2 gives none.
                const double crack = std::clamp(width * 0.5 - border + 0.5, 0.0, 1.0);
                const double tone =
                    tilt[best] + (fx - px[best]) * tx[best] + (fy - py[best]) * ty[best];
                uint8_t* p = &s.pixels[(static_cast<size_t>(y) * w + x) * bpp];
                for (int c = 0; c < 3; ++c) {
                    const double v = std::min(255.0, p[c] * tone);
                    // Mode 0 darkens cracks to 30% of the tone-adjusted value; any other mode
                    // lifts them 70% of the way toward white.
                    const double target = mode == 0 ? v * 0.3 : v + (255.0 - v) * 0.7;
                    p[c] = clamp_byte(v + crack * (target - v));
                }
            }
        store(s, dst);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The image is Gaussian-blurred into a veil whose blur grows with softness, and glow lifts the
// veil up to halfway toward white. Mode 0 screens the veil over the original and any other mode
// keeps the lighter value; mix then blends the result with the original.
bool gauzy(const ImageView& src, const ImageView& dst, double softness, double glow,
           double mix, int mode) {
    if (!same_rgb(src, dst)) return false;
    softness = clamp_param(softness, 0, 1);
    glow = clamp_param(glow, 0, 1);
    mix = clamp_param(mix, 0, 1);
    try {
        Picture s = copy_of(src);
        Picture veil = s;
        if (!gaussian_blur(s.view(), veil.view(), 1.0 + 20.0 * softness)) return false;
        const int bpp = s.bpp;
        for (size_t i = 0; i < s.pixels.size(); i += static_cast<size_t>(bpp))
            for (size_t c = 0; c < 3; ++c) {
                const double o = s.pixels[i + c];
                double g = veil.pixels[i + c];
                g += (255.0 - g) * glow * 0.5;
                // Screen example: o = 100 and g = 200 give 255 - 155*55/255, about 221.6.
                const double b = mode == 0 ? 255.0 - (255.0 - o) * (255.0 - g) / 255.0 : std::max(o, g);
                veil.pixels[i + c] = clamp_byte(o + mix * (b - o));
            }
        store(veil, dst);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Works on single-channel views. The optionally box-blurred values are stretched over their own
// range, times ridges, into bands. Mode 0 gives cosine bands and any other mode gives hard
// half-on, half-off stripes.
bool fingerprint(const ImageView& src, const ImageView& dst, double ridges, int smoothing,
                 int mode) {
    if (!src.valid() || !dst.valid() || src.bpp != 1 || dst.bpp != 1 ||
        src.width != dst.width || src.height != dst.height)
        return false;
    ridges = clamp_param(ridges, 1, 255);
    smoothing = std::clamp(smoothing, 0, 50);
    const int w = src.width, h = src.height;
    try {
        Picture s = copy_of(src);
        Picture sm = s;
        if (smoothing > 0 && !box_blur(s.view(), sm.view(), smoothing, 1.0f)) return false;
        const auto [lo_it, hi_it] = std::minmax_element(sm.pixels.begin(), sm.pixels.end());
        // range is at least 1, so a flat image divides safely: t is 0 everywhere, which gives 255
        // in either mode.
        const double lo = *lo_it, range = std::max(1.0, double(*hi_it) - lo);
        for (int y = 0; y < h; ++y) {
            uint8_t* d = dst.row(y);
            for (int x = 0; x < w; ++x) {
                // With ridges 4, a value halfway through the range gives t = 2, a full number of
                // periods, so cos is 1 and the pixel is 255.
                const double t = (sm.pixels[static_cast<size_t>(y) * w + x] - lo) / range * ridges;
                const double phase = t - std::floor(t);
                d[x] = mode == 0 ? clamp_byte(127.5 + 127.5 * std::cos(6.283185307179586 * t))
                                 : (phase < 0.5 ? 255 : 0);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace vel::imaging
