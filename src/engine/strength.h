// Per-pixel write strength from the texture plane and the mask, and the strength blend
// that loads and fills use to honour it.
#pragma once

#include <cstdint>

namespace vel::engine {

// Strength l in 0..65535 of the page pixel at `index`; either plane may be absent.
inline uint32_t pixel_strength(const uint8_t* texture, const uint16_t* mask, size_t index) {
    uint32_t l = 65535;
    if (texture) {
        const uint32_t t = texture[index];
        if (t < 128) l = (t * 131070u) >> 8;
    }
    if (mask) {
        const uint32_t m = mask[index];
        if (m != 65535) l = (l * m) >> 16;
    }
    return l;
}

// Blends the 8-bit source value s into the 16-bit destination value d with strength l.
// l = 65535 is a plain copy and l = 0 keeps d.
inline uint16_t strength_blend(uint32_t s, uint32_t d, uint32_t l) {
    if (l == 65535) return static_cast<uint16_t>(s << 8);
    if (l == 0) return static_cast<uint16_t>(d);
    return static_cast<uint16_t>((((s * 256u * l) >> 8) + ((d * (65535u - l)) >> 8)) >> 8);
}

}  // namespace vel::engine
