/*
 * Tones 3- or 4-byte RGB pixels in place, walking rows through image.row and stepping by bpp so
 * that only the first three bytes of each pixel change. The tint builds one 3x3 matrix per call.
 * Duotone and colour balance first fill per-channel tables indexed by a fixed-point luma, then
 * make a single pass of lookups. All three share the luma and the byte clamp.
 */
#include "imaging/colour_tone.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vel::imaging {
namespace {

bool rgb_view(const ImageView& v) { return v.valid() && (v.bpp == 3 || v.bpp == 4); }

// The weights add up to 256, so a grey comes back unchanged: r = g = b = 200 gives (51200 + 128)
// >> 8 = 200. The 128 rounds to the nearest level.
int luma(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

// The cyclic indices fold each cofactor's sign in: for i = j = 0 they pick rows and columns 1 and
// 2, giving a11 a22 - a12 a21.
Matrix inverse(const Matrix& a) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cofactor of a[j][i] over the determinant (the adjugate's entry).
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            m[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
        }
    return m;
}

// RGB to YIQ (NTSC primaries).
constexpr Matrix kToYiq = {{{0.299, 0.587, 0.114},
                            {0.595716, -0.274453, -0.321263},
                            {0.211456, -0.522591, 0.311135}}};

}  // namespace

bool adjust_tint(const ImageView& image, int32_t degrees) {
    if (!rgb_view(image)) return false;
    // A whole turn such as 720 gives 0 and returns before any pixel is touched; -90 stays -90, and
    // the rotation handles it.
    const int32_t turn = degrees % 360;
    if (turn == 0) return true;
    const double a = turn * 3.141592653589793 / 180.0;
    const Matrix rot = {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
    const Matrix m = multiply(inverse(kToYiq), multiply(rot, kToYiq));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // All three channels are read before any is written, so G and B are computed from the
            // original R.
            const double r = p[0], g = p[1], b = p[2];
            for (int c = 0; c < 3; ++c)
                p[c] = clamp_byte(static_cast<int>(
                    std::lround(m[static_cast<size_t>(c)][0] * r + m[static_cast<size_t>(c)][1] * g +
                                m[static_cast<size_t>(c)][2] * b)));
        }
    }
    return true;
}

bool duotone(const ImageView& image, uint32_t colour, int mode) {
    if (!rgb_view(image)) return false;
    // Red is the low byte (0x00BBGGRR).
    const int tone[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    // One table per channel over the luma.
    std::array<std::array<uint8_t, 256>, 3> ramp{};
    // Mode 0 with a tone of 200: g = 64 gives 100, g = 128 gives 200, and g = 192 gives 200 + 55 x
    // 64 / 127, about 227.7, rounded to 228. Any other mode reaches 200 only at g = 255.
    for (int c = 0; c < 3; ++c)
        for (int g = 0; g < 256; ++g) {
            double v = 0;
            if (mode != 0)
                v = tone[c] * g / 255.0;
            else if (g <= 128)
                v = tone[c] * g / 128.0;
            else
                v = tone[c] + (255 - tone[c]) * (g - 128) / 127.0;
            ramp[static_cast<size_t>(c)][static_cast<size_t>(g)] =
                clamp_byte(static_cast<int>(std::lround(v)));
        }
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // The luma is taken before the pixel is overwritten.
            const size_t g = static_cast<size_t>(luma(p[0], p[1], p[2]));
            for (int c = 0; c < 3; ++c) p[c] = ramp[static_cast<size_t>(c)][g];
        }
    }
    return true;
}

bool adjust_colour_balance(const ImageView& image, const ToneShift& shadows,
                           const ToneShift& midtones, const ToneShift& highlights,
                           int32_t lightness, int preserve_luminosity) {
    if (!rgb_view(image)) return false;
    // Limits each shift, and the lightness, to -255..255 so that sums with a byte stay in int
    // range.
    auto lim = [](int32_t v) { return std::clamp(v, -255, 255); };
    const int s[3] = {lim(shadows.red), lim(shadows.green), lim(shadows.blue)};
    const int m[3] = {lim(midtones.red), lim(midtones.green), lim(midtones.blue)};
    const int h[3] = {lim(highlights.red), lim(highlights.green), lim(highlights.blue)};
    const int light = lim(lightness);
    // The shift of each channel for every luma level.
    std::array<std::array<int, 256>, 3> shift{};
    for (int yl = 0; yl < 256; ++yl) {
        const double t = yl / 255.0;
        // At yl = 0 only the shadows count and at yl = 255 only the highlights; at yl = 128 (t
        // about 0.502) the midtone weight is about 1.
        const double ws = (1 - t) * (1 - t), wm = 4 * t * (1 - t), wh = t * t;
        for (int c = 0; c < 3; ++c)
            shift[static_cast<size_t>(c)][static_cast<size_t>(yl)] =
                static_cast<int>(std::lround(ws * s[c] + wm * m[c] + wh * h[c]));
    }
    for (int y = 0; y < image.height; ++y) {
        uint8_t* p = image.row(y);
        for (int x = 0; x < image.width; ++x, p += image.bpp) {
            // Weights come from the luma of the original pixel, not of the shifted one.
            const int yl = luma(p[0], p[1], p[2]);
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(p[c] + shift[static_cast<size_t>(c)][static_cast<size_t>(yl)], 0, 255);
            if (preserve_luminosity) {
                // The luma weights add up to 256, so adding `d` to all three channels moves the
                // luma back by about `d`, except where the clamp bites.
                const int d = yl - luma(v[0], v[1], v[2]);
                for (int& c : v) c = std::clamp(c + d, 0, 255);
            }
            // Lightness is added after the luma is restored, so it still brightens or darkens.
            for (int c = 0; c < 3; ++c) p[c] = clamp_byte(v[c] + light);
        }
    }
    return true;
}

}  // namespace vel::imaging
