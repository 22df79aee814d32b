// The lane types of the compositing formulas. A lane holds one pixel's value: `float` for
// the scalar reference, an eight-pixel vector in the kernels (lanes_x8.h). Rgb<L> holds
// the three colour channels of a lane type, and its operators are written once here for
// every lane type; LaneMath<L> supplies what differs between lane types (the exact
// divisions, the square root, the truncation to integers).
//
// Every operation runs in the order it is written, so each vector lane evaluates exactly
// the same sequence of IEEE single-precision operations as the scalar reference.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace vel::compose {

template <class L>
struct Rgb {
    L r, g, b;
};

// The lane helpers of one lane type; specialised for float below and for the vectors in
// lanes_x8.h.
template <class L>
struct LaneMath;

template <>
struct LaneMath<float> {
    using Int = int32_t;
    static float by_65535(float x) { return x / 65535.0f; }
    static float by_65280(float x) { return x / 65280.0f; }
    static float by_195840(float x) { return x / 195840.0f; }
    static float sqrt(float x) { return std::sqrt(x); }
    static int32_t truncate(float x) { return static_cast<int32_t>(x); }
};

// x where m is set, else y: a bool for the scalar lanes, a lane mask for vectors.
template <class M, class L>
inline L pick(const M& m, const L& x, const L& y) {
    return m ? x : y;
}

namespace lanes_detail {
template <class L>
concept Vector = !std::is_same_v<L, float>;
}  // namespace lanes_detail

#define VEL_RGB_OP(op)                                            \
    template <class L>                                            \
    inline Rgb<L> operator op(const Rgb<L>& x, const Rgb<L>& y) { \
        return {x.r op y.r, x.g op y.g, x.b op y.b};              \
    }                                                             \
    template <class L>                                            \
    inline Rgb<L> operator op(const Rgb<L>& x, const L& y) {      \
        return {x.r op y, x.g op y, x.b op y};                    \
    }                                                             \
    template <class L>                                            \
    inline Rgb<L> operator op(const L& x, const Rgb<L>& y) {      \
        return {x op y.r, x op y.g, x op y.b};                    \
    }                                                             \
    template <lanes_detail::Vector L>                             \
    inline Rgb<L> operator op(const Rgb<L>& x, float y) {         \
        return {x.r op y, x.g op y, x.b op y};                    \
    }                                                             \
    template <lanes_detail::Vector L>                             \
    inline Rgb<L> operator op(float x, const Rgb<L>& y) {         \
        return {x op y.r, x op y.g, x op y.b};                    \
    }
VEL_RGB_OP(+)
VEL_RGB_OP(-)
VEL_RGB_OP(*)
VEL_RGB_OP(/)
#undef VEL_RGB_OP

#define VEL_RGB_CMP(op)                                                       \
    template <class L>                                                        \
    inline auto operator op(const Rgb<L>& x, const Rgb<L>& y) {               \
        return Rgb<decltype(x.r op y.r)>{x.r op y.r, x.g op y.g, x.b op y.b}; \
    }                                                                         \
    template <class L>                                                        \
    inline auto operator op(const Rgb<L>& x, const L& y) {                    \
        return Rgb<decltype(x.r op y)>{x.r op y, x.g op y, x.b op y};         \
    }                                                                         \
    template <lanes_detail::Vector L>                                         \
    inline auto operator op(const Rgb<L>& x, float y) {                       \
        return Rgb<decltype(x.r op y)>{x.r op y, x.g op y, x.b op y};         \
    }
VEL_RGB_CMP(<)
VEL_RGB_CMP(>)
VEL_RGB_CMP(<=)
VEL_RGB_CMP(>=)
#undef VEL_RGB_CMP

// Per channel: a mask per channel, or one mask for all three.
template <class M, class L>
inline Rgb<L> select(const Rgb<M>& m, const Rgb<L>& x, const Rgb<L>& y) {
    return {pick(m.r, x.r, y.r), pick(m.g, x.g, y.g), pick(m.b, x.b, y.b)};
}
template <class M, class L>
inline Rgb<L> select(const M& m, const Rgb<L>& x, const Rgb<L>& y) {
    return {pick(m, x.r, y.r), pick(m, x.g, y.g), pick(m, x.b, y.b)};
}
// min as the formulas use it: the first operand unless the second is smaller.
template <class L>
inline Rgb<L> lane_min(const Rgb<L>& x, const Rgb<L>& y) {
    return {pick(y.r < x.r, y.r, x.r), pick(y.g < x.g, y.g, x.g), pick(y.b < x.b, y.b, x.b)};
}
template <class L>
inline Rgb<L> lane_sqrt(const Rgb<L>& x) {
    return {LaneMath<L>::sqrt(x.r), LaneMath<L>::sqrt(x.g), LaneMath<L>::sqrt(x.b)};
}
// (R + G + B) in this order.
template <class L>
inline L lane_sum3(const Rgb<L>& x) {
    return x.r + x.g + x.b;
}

// Clamp into 0..1; NaN becomes 0.
template <class L>
inline L clamp01(L x) {
    const L zero{};
    const L one = zero + 1.0f;
    x = pick(x > zero, x, zero);
    return pick(x < one, x, one);
}

// The premultiplied colour of 16-bit channel values (as lanes) with alpha 0..1:
// channel x alpha / 65280.
template <class L>
inline Rgb<L> premultiply(const Rgb<L>& channels, const L& alpha) {
    using M = LaneMath<L>;
    return {M::by_65280(channels.r * alpha), M::by_65280(channels.g * alpha),
            M::by_65280(channels.b * alpha)};
}

// The stored colour of a composite: X / a per channel, clamped into 0..1.
template <class L>
inline Rgb<L> unpremultiply(const Rgb<L>& x, const L& a) {
    return {clamp01(x.r / a), clamp01(x.g / a), clamp01(x.b / a)};
}

// Colour fractions and an alpha fraction back to 16-bit values, truncated.
template <class L>
inline Rgb<typename LaneMath<L>::Int> colour_channels(const Rgb<L>& fraction) {
    using M = LaneMath<L>;
    return {M::truncate(fraction.r * 65280.0f), M::truncate(fraction.g * 65280.0f),
            M::truncate(fraction.b * 65280.0f)};
}
template <class L>
inline typename LaneMath<L>::Int alpha_channel(const L& fraction) {
    return LaneMath<L>::truncate(fraction * 65535.0f);
}

}  // namespace vel::compose
