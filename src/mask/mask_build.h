// Building, converting and applying the mask plane: clear and invert, the 8-bit mask
// picture (save and load), the current layer's colours or alpha to the mask and back, the
// builders that select pixels of host pictures by exact colour, colour, luminance, hue or
// alpha range, by difference or by a flag plane, and the mask applied to a picture's alpha.
//
// Host pictures are page-sized with packed rows (RGBA32: page width x 4 bytes a row; RGB24:
// page width x 3) unless a pitch is given. Every operation needs a page and its mask plane
// and refuses null pictures; none reports a result. A selection writes the value for its
// amount into the selected pixels only, so repeated calls add to the selection. Every change
// of the mask widens the dirty rectangle over the page, so the undo step the host saves next
// (VEL_SaveUndoBuffer with saveMask) holds the mask as it was.
#pragma once

#include <cstdint>

namespace vel::mask {

// The mask value for selection amount a: (255 - a) x 256 in 16 bits, a taken modulo 256
// (a = 0: 0xff00, a = 255: 0).
constexpr uint16_t amount_value(int32_t amount) {
    return static_cast<uint16_t>((255u - static_cast<uint32_t>(amount)) * 256u);
}
// The range tests' limit for a tolerance percentage: trunc(percent x 2.56).
constexpr int64_t range_limit(int32_t percent) {
    return int64_t{percent} * 256 / 100;
}
// The hue test's limit in degrees: trunc(percent x 1.8) (100 % = 180 degrees).
constexpr int64_t hue_limit(int32_t percent) {
    return int64_t{percent} * 18 / 10;
}

// Every value 65535 when (r + g + b) / 3 < 256, else 0xff00 - (r + g + b) / 3 (0 from 0xff00
// up: a colour brighter than 8-bit white protects fully).
void clear(int32_t r, int32_t g, int32_t b) noexcept;
void invert() noexcept;
// The mask picture: every pixel's bytes 255 - (m >> 8), rows `row_bytes` apart.
void save(uint8_t* rgb24, int32_t row_bytes) noexcept;
// Reads a mask picture of width x height pixels (cut to the page): g = (R + G + B) / 3,
// mask 65535 where g = 0, else 0xff00 - g x 256.
void load(const uint8_t* rgb24, int32_t row_bytes, int32_t width, int32_t height) noexcept;

// The current layer (page-sized) becomes the grey picture of the mask, opaque.
void image_from_mask() noexcept;
// The current layer's alpha becomes the mask value; colours stay.
void alpha_from_mask() noexcept;
// The mask from the current layer's brightness (0 from 65281 up, 65535 below 256).
void mask_from_image() noexcept;
// The mask becomes the current layer's alpha.
void mask_from_alpha() noexcept;

// Where any byte of the RGBA32 pictures a and b differs, the mask becomes value's low 16 bits.
void from_difference(const uint8_t* a, const uint8_t* b, int32_t value) noexcept;
// Where the R, G, B bytes equal (r, g, b) exactly.
void from_colour_rgba(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                      int32_t amount) noexcept;
void from_colour_rgb24(const uint8_t* rgb24, int32_t r, int32_t g, int32_t b,
                       int32_t amount) noexcept;
// Where the flag byte (one per page pixel) is 1.
void from_flag_plane(const uint8_t* flags, int32_t amount) noexcept;
// Range builders on an RGBA32 picture; tolerance is a percentage (see range_limit and
// hue_limit).
void from_colour_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                       int32_t amount) noexcept;
void from_luminance_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                          int32_t tolerance, int32_t amount) noexcept;
void from_hue_range(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t amount) noexcept;
void from_alpha_range(const uint8_t* rgba32, int32_t alpha, int32_t tolerance,
                      int32_t amount) noexcept;

// The HSV hue of 8-bit R, G, B in degrees (-1 for grey), equal to imaging::rgb_to_hsv's.
double hue_of(uint8_t r, uint8_t g, uint8_t b) noexcept;
// The hue range test for pixel hue h and reference hue H (HSV degrees, -1 for grey) and a
// limit of t degrees: trunc(h - H), trunc(h - (H - 360)) or trunc(h - 360 - H) within -t..t.
bool hue_within(double h, double reference, int64_t t) noexcept;

// Every alpha byte of a page-sized RGBA32 picture becomes ((m >> 8) x A) >> 8, whether or
// not the mask is enabled.
void apply_to_alpha(uint8_t* rgba32) noexcept;
// The same on the processing source buffer, when it exists and the mask is enabled.
void apply_to_processing_source() noexcept;
// Every pixel of a page-sized RGBA32 picture whose alpha lies within the range becomes the
// bytes (r, g, b, a).
void replace_alpha_range(uint8_t* rgba32, int32_t alpha, int32_t tolerance, int32_t r,
                         int32_t g, int32_t b, int32_t a) noexcept;
// Every pixel whose flag byte is 1 becomes the bytes (r, g, b, a).
void colour_from_flag_plane(uint8_t* rgba32, const uint8_t* flags, int32_t r, int32_t g,
                            int32_t b, int32_t a) noexcept;

}  // namespace vel::mask
