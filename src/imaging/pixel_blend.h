// Laying a colour over one pixel with a weight: the step shared by the shape and text
// drawing of the imaging layer.
#pragma once

#include <cstdint>

namespace vel::imaging::detail {

// Mixes colour (r, g, b) into the pixel `p` of `bpp` bytes with weight k (1..255: the
// colour's alpha times its coverage). 4-byte pixels: straight-alpha "over" (the pixel's
// alpha becomes k + A x (255 - k) / 255, its colour the alpha-weighted mean); 3-byte pixels
// mix R, G, B; 1-byte pixels mix the grey level. Each result is rounded to nearest.
inline void blend_over(uint8_t* p, int bpp, int r, int g, int b, int grey, int k) {
    if (bpp == 4) {
        const int wa = p[3] * (255 - k);  // the pixel's own share, x 255
        const int oa = k * 255 + wa;      // the new alpha x 255; > 0 as k > 0
        const int half = oa / 2;
        p[0] = static_cast<uint8_t>((r * k * 255 + p[0] * wa + half) / oa);
        p[1] = static_cast<uint8_t>((g * k * 255 + p[1] * wa + half) / oa);
        p[2] = static_cast<uint8_t>((b * k * 255 + p[2] * wa + half) / oa);
        p[3] = static_cast<uint8_t>((oa + 127) / 255);
    } else if (bpp == 3) {
        const int w = 255 - k;
        p[0] = static_cast<uint8_t>((r * k + p[0] * w + 127) / 255);
        p[1] = static_cast<uint8_t>((g * k + p[1] * w + 127) / 255);
        p[2] = static_cast<uint8_t>((b * k + p[2] * w + 127) / 255);
    } else {
        p[0] = static_cast<uint8_t>((grey * k + p[0] * (255 - k) + 127) / 255);
    }
}

// The same over premultiplied 4-byte pixels: every channel, alpha included, becomes
// (source x k + pixel x (255 - k)) / 255 with the source alpha 255. Other sizes as above.
inline void blend_over_premultiplied(uint8_t* p, int bpp, int r, int g, int b, int grey,
                                     int k) {
    if (bpp != 4) {
        blend_over(p, bpp, r, g, b, grey, k);
        return;
    }
    const int w = 255 - k;
    p[0] = static_cast<uint8_t>((r * k + p[0] * w + 127) / 255);
    p[1] = static_cast<uint8_t>((g * k + p[1] * w + 127) / 255);
    p[2] = static_cast<uint8_t>((b * k + p[2] * w + 127) / 255);
    p[3] = static_cast<uint8_t>((255 * k + p[3] * w + 127) / 255);
}

}  // namespace vel::imaging::detail
