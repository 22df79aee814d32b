// The passes of the separable resampler as used by the driver.
#include "imaging/resample_internal.h"

namespace vel::imaging::detail {

void horizontal_to_mid(const uint8_t* src, int16_t* dst, int channels, const AxisWeights& w) {
    horizontal_to_mid_scalar(src, dst, channels, w);
}

void horizontal_to_bytes(const uint8_t* src, uint8_t* dst, int channels, const AxisWeights& w) {
    horizontal_to_bytes_scalar(src, dst, channels, w);
}

void vertical_to_bytes(const int16_t* const* rows, const int16_t* weights, int taps, int bits,
                       uint8_t* dst, size_t count) {
    vertical_to_bytes_scalar(rows, weights, taps, bits, dst, count);
}

}  // namespace vel::imaging::detail
