/*
 * Computes ellipse chord half widths: a double square root gives a first guess, and unsigned
 * 128-bit products then move it to the exact answer.
 */
#include "imaging/ellipse_span.h"

#include <algorithm>
#include <cmath>

namespace vel::imaging {
namespace {
__extension__ typedef unsigned __int128 Wide;

Wide square(int64_t v) {
    // Negating inside the 128-bit type keeps the magnitude of INT64_MIN.
    const auto a = static_cast<Wide>(v < 0 ? -static_cast<Wide>(v) : static_cast<Wide>(v));
    return a * a;
}
}  // namespace

int64_t ellipse_half_width(int64_t rx, int64_t ry, int64_t dy) noexcept {
    const Wide rx2 = square(rx), ry2 = square(ry), dy2 = square(dy);
    if (dy2 > ry2) return -1;
    // d^2 ry^2 <= rx^2 (ry^2 - dy^2): a floating estimate, then corrected exactly.
    const Wide num = rx2 * (ry2 - dy2);
    const double ratio = static_cast<double>(dy) / static_cast<double>(ry);
    auto d = static_cast<int64_t>(static_cast<double>(rx) *
                                  std::sqrt(std::max(0.0, 1 - ratio * ratio)));
    // Example rx = ry = 5, dy = 3: num = 400, guess 4; 4 fits (400 <= 400), 5 does not, so 4.
    auto fits = [&](int64_t v) { return square(v) * ry2 <= num; };
    while (d > 0 && !fits(d)) --d;
    while (fits(d + 1)) ++d;
    return d;
}

}  // namespace vel::imaging
