// Lenient argument reading shared by the script functions: nothing here raises a script
// error.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/lua_headers.h"

namespace vel::script {

// Argument i as a number: 0 when it is missing, not convertible, or not a number (NaN).
inline double number_arg(lua_State* state, int i) {
    const double v = lua_tonumber(state, i);
    return v == v ? v : 0.0;
}

// A coordinate truncated toward zero; values that do not fit 32 bits come back as
// INT32_MIN, which is outside every page.
inline int32_t coord_arg(lua_State* state, int i) {
    const double v = number_arg(state, i);
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The low 32 bits of the argument truncated toward zero, as a signed value.
inline int32_t bits_arg(lua_State* state, int i) {
    const double v = number_arg(state, i);
    if (!std::isfinite(v)) return 0;
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// A channel value 0..1 as a byte: v x 255 truncated, clamped to 0..255.
inline uint8_t channel_byte(double v) {
    const double x = v * 255.0;
    if (!(x > 0)) return 0;
    if (x >= 255.0) return 255;
    return static_cast<uint8_t>(x);
}

}  // namespace vel::script
