// Pictures for grit and brush shapes, taken from an effect script file or a picture
// file through the imaging layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::brush {

struct GreyPicture {
    std::vector<uint8_t> pixels;  // w x h bytes, packed
    int32_t width = 0, height = 0;
};

struct RgbaPicture {
    std::vector<uint8_t> pixels;  // w x h x 4 bytes, packed
    int32_t width = 0, height = 0;
};

// Grit source: an effect script's picture tiled over a 600 x 600 canvas, or a picture
// file as it is, converted to grey. False when the file gives neither.
bool grit_picture_from_file(const char* path, GreyPicture& out);

// Shape source. With `try_script`, a file that loads as an effect script is run into a
// picture (channels swapped to B, G, R, A) and is never read as a picture file, even if
// running it fails. Otherwise the file is read as a picture (R, G, B, A).
bool shape_picture_from_file(const char* path, bool try_script, RgbaPicture& out);

// Rotates the picture in place by `degrees` about its centre (same size, scale 100 %).
bool rotate_picture(RgbaPicture& picture, int32_t degrees);
// The same for packed w x h 4-byte pixels; every channel turns on its own.
bool rotate_pixels(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees);

// Resizes a 4-channel picture to side x side: enlarging (side >= source width) by
// interpolation, reducing by averaging. Width and height are resized independently.
bool resize_to_square(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t side);

// 8-bit grey of w x h 4-channel pixels taken as R, G, B, A (packed rows).
bool grey_from_rgba(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst);

}  // namespace vel::brush
