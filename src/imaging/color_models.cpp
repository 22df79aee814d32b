#include "imaging/color_models.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace vel::imaging {
namespace {
uint8_t byte_of(double channel) {
    const double v = std::trunc(channel * 255.0);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// One channel of HSL to RGB for hue h (degrees).
double hsl_channel(double m1, double m2, double h) {
    if (h < 0) h += 360;
    else if (h > 360) h -= 360;
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

double linearise(double c) {
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

double encode(double c) {
    return c > 0.0031308 ? 1.055 * std::pow(c, 1 / 2.4) - 0.055 : 12.92 * c;
}

constexpr double kWhiteX = 95.047;
constexpr double kWhiteY = 100.0;
constexpr double kWhiteZ = 108.883;

double lab_f(double t) {
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

double lab_f_inverse(double f) {
    const double cube = f * f * f;
    return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
}
}  // namespace

void rgb_to_hsv(double r, double g, double b, double& h, double& s, double& v) noexcept {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    v = max;
    if (max == min) {
        h = -1;
        return;
    }
    const double d = max - min;
    s = d / max;
    if (r == max) h = (g - b) / d;
    else if (g == max) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
}

void hsv_to_rgb(double h, double s, double v, double& r, double& g, double& b) noexcept {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    if (h == 360) h = 0;
    h /= 60;
    const double i = std::floor(h);
    const double f = h - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (static_cast<int>(i)) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
}

void rgb_to_hsl(double r, double g, double b, double& h, double& s, double& l) noexcept {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    l = (max + min) / 2;
    if (max == min) {
        h = 0;
        s = 0;
        return;
    }
    const double d = max - min;
    s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
    // Each channel's share ((max - c) / 6 + d / 2) / d; only the two the hue needs are
    // computed (each costs two divisions).
    const auto share = [max, d](double c) { return ((max - c) / 6 + d / 2) / d; };
    if (r == max) h = share(b) - share(g);
    else if (g == max) h = 1.0 / 3 + share(r) - share(b);
    else h = 2.0 / 3 + share(g) - share(r);
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    h *= 360;
}

void hsl_to_rgb(double h, double s, double l, double& r, double& g, double& b) noexcept {
    if (s == 0) {
        r = g = b = l;
        return;
    }
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    r = hsl_channel(m1, m2, h + 120);
    g = hsl_channel(m1, m2, h);
    b = hsl_channel(m1, m2, h - 120);
}

void hsl_to_rgb(double h, double s, double l, uint8_t rgb[3]) noexcept {
    double r = 0, g = 0, b = 0;
    hsl_to_rgb(h, s, l, r, g, b);
    rgb[0] = byte_of(r);
    rgb[1] = byte_of(g);
    rgb[2] = byte_of(b);
}

void rgb_to_xyz(double r, double g, double b, double& x, double& y, double& z) noexcept {
    r = linearise(r) * 100;
    g = linearise(g) * 100;
    b = linearise(b) * 100;
    x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
}

void rgb8_to_xyz(uint8_t r, uint8_t g, uint8_t b, double& x, double& y, double& z) noexcept {
    // The linearised channel x 100 for each byte: exactly what rgb_to_xyz computes.
    static const auto kLinear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) t[size_t(v)] = linearise(v / 255.0) * 100;
        return t;
    }();
    const double R = kLinear[r], G = kLinear[g], B = kLinear[b];
    x = 0.4124 * R + 0.3576 * G + 0.1805 * B;
    y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
}

void xyz_to_rgb(double x, double y, double z, double& r, double& g, double& b) noexcept {
    x /= 100;
    y /= 100;
    z /= 100;
    r = encode(3.2406 * x - 1.5372 * y - 0.4986 * z);
    g = encode(-0.9689 * x + 1.8758 * y + 0.0415 * z);
    b = encode(0.0557 * x - 0.2040 * y + 1.0570 * z);
}

uint8_t encoded_byte_reference(double linear) noexcept {
    return byte_of(encode(linear));
}

namespace {
// The smallest linear value whose encoded byte is at least k, for k = 1 .. 255 (entry 0
// unused): the byte of a linear value is the number of thresholds at or below it. Found once
// by bisection over the bit patterns of the doubles in 0 .. 2 (ordered like their values;
// byte 255 needs a little more than 1, whose encoding 1.055 - 0.055 falls just short of 1),
// against the formula itself, so the search gives exactly the formula's bytes.
// `start` maps a linear value in bucket i (of 4096 over 0 .. 1) to the byte of the bucket's
// lowest value, from where a step or two over the thresholds finds the byte.
struct EncodeThresholds {
    static constexpr int kBuckets = 4096;
    double t[257] = {};  // t[256]: past every value
    uint8_t start[kBuckets + 1] = {};
    EncodeThresholds() {
        for (int k = 1; k < 256; ++k) {
            uint64_t lo = std::bit_cast<uint64_t>(0.0), hi = std::bit_cast<uint64_t>(2.0);
            while (hi - lo > 1) {
                const uint64_t mid = lo + (hi - lo) / 2;
                if (encoded_byte_reference(std::bit_cast<double>(mid)) >= k) hi = mid;
                else lo = mid;
            }
            t[k] = std::bit_cast<double>(hi);
        }
        t[256] = std::numeric_limits<double>::infinity();
        int k = 0;
        for (int i = 0; i <= kBuckets; ++i) {
            const double low = double(i) / kBuckets;
            while (k < 255 && t[k + 1] <= low) ++k;
            start[i] = static_cast<uint8_t>(k);
        }
    }
};
}  // namespace

uint8_t encoded_byte(double linear) noexcept {
    static const EncodeThresholds kT;
    if (!(linear >= kT.t[1])) return 0;
    if (linear >= kT.t[255]) return 255;
    // Here 0 < linear < t[255] < 2; the bucket's byte is at most the answer.
    int k = kT.start[std::min(EncodeThresholds::kBuckets, static_cast<int>(linear * EncodeThresholds::kBuckets))];
    while (kT.t[k + 1] <= linear) ++k;
    return static_cast<uint8_t>(k);
}

void xyz_to_rgb8(double x, double y, double z, uint8_t rgb[3]) noexcept {
    x /= 100;
    y /= 100;
    z /= 100;
    rgb[0] = encoded_byte(3.2406 * x - 1.5372 * y - 0.4986 * z);
    rgb[1] = encoded_byte(-0.9689 * x + 1.8758 * y + 0.0415 * z);
    rgb[2] = encoded_byte(0.0557 * x - 0.2040 * y + 1.0570 * z);
}

void xyz_to_lab(double x, double y, double z, double& l, double& a, double& b) noexcept {
    const double fx = lab_f(x / kWhiteX);
    const double fy = lab_f(y / kWhiteY);
    const double fz = lab_f(z / kWhiteZ);
    l = 116 * fy - 16;
    a = 500 * (fx - fy);
    b = 200 * (fy - fz);
}

void lab_to_xyz(double l, double a, double b, double& x, double& y, double& z) noexcept {
    const double fy = (l + 16) / 116;
    const double fx = a / 500 + fy;
    const double fz = fy - b / 200;
    x = std::max(0.0, lab_f_inverse(fx) * kWhiteX);
    y = std::max(0.0, lab_f_inverse(fy) * kWhiteY);
    z = std::max(0.0, lab_f_inverse(fz) * kWhiteZ);
}

void lab_to_rgb8(double l, double a, double b, uint8_t rgb[3]) noexcept {
    double x = 0, y = 0, z = 0;
    lab_to_xyz(l, a, b, x, y, z);
    xyz_to_rgb8(x, y, z, rgb);
}

void cmy_to_cmyk(double& c, double& m, double& y, double& k) noexcept {
    k = std::min({1.0, c, m, y});
    if (k != 1) {
        c = (c - k) / (1 - k);
        m = (m - k) / (1 - k);
        y = (y - k) / (1 - k);
    } else {
        c = m = y = 0;
    }
}

uint8_t cmyk_channel_to_byte(double value, double k) noexcept {
    return byte_of(1 - (k + (1 - k) * value));
}

}  // namespace vel::imaging
