// CIE L*a*b* (D50) to sRGB: Lab -> XYZ relative to D50 -> linear sRGB through the
// Bradford-adapted matrix -> the sRGB transfer curve.
#include "imaging/color_lab.h"

#include <cmath>

namespace vel::imaging {

namespace {

// The D50 white point (X and Z for Y = 1).
constexpr double kWhiteX = 0.96422;
constexpr double kWhiteZ = 0.82521;

// CIE constants of the Lab definition: epsilon = (6/29)^3, kappa = (29/3)^3.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// XYZ relative to D50 to linear sRGB: the inverse of the sRGB primaries' matrix after
// Bradford adaptation from D65 to D50.
constexpr double kXyzToRgb[3][3] = {
    {3.1338561, -1.6168667, -0.4906146},
    {-0.9787684, 1.9161415, 0.0334540},
    {0.0719453, -0.2289914, 1.4052427},
};

double lab_f_inverse(double t) {
    const double cube = t * t * t;
    return cube > kEpsilon ? cube : (116.0 * t - 16.0) / kKappa;
}

double srgb_encode(double linear) {
    if (!(linear > 0.0)) return 0.0;  // also NaN
    if (linear >= 1.0) return 1.0;
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

}  // namespace

void lab_d50_to_srgb(double L, double a, double b, double rgb[3]) {
    const double fy = (L + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double xyz[3] = {
        lab_f_inverse(fx) * kWhiteX,
        L > kKappa * kEpsilon ? fy * fy * fy : L / kKappa,
        lab_f_inverse(fz) * kWhiteZ,
    };
    for (int c = 0; c < 3; ++c)
        rgb[c] = srgb_encode(kXyzToRgb[c][0] * xyz[0] + kXyzToRgb[c][1] * xyz[1] +
                             kXyzToRgb[c][2] * xyz[2]);
}

void lab_d50_to_srgb8(double L, double a, double b, uint8_t rgb[3]) {
    double v[3];
    lab_d50_to_srgb(L, a, b, v);
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(std::lround(v[c] * 255.0));
}

}  // namespace vel::imaging
