#include "brush/picture_source.h"

namespace vel::brush {

// The imaging layer's file readers, effect scripts and resampling are wired in here.
// Until they are available every file is treated as unreadable, which gives the
// procedural grit and the round shape.
bool grit_picture_from_file(const char* /*path*/, GreyPicture& /*out*/) {
    return false;
}

bool shape_picture_from_file(const char* /*path*/, bool /*try_script*/, RgbaPicture& /*out*/) {
    return false;
}

bool rotate_picture(RgbaPicture& /*picture*/, int32_t /*degrees*/) {
    return false;
}

bool resize_to_square(const uint8_t* /*src*/, int32_t /*w*/, int32_t /*h*/, uint8_t* /*dst*/,
                      int32_t /*side*/) {
    return false;
}

// Rec. 601 luma weights in 8-bit fixed point (77 + 150 + 29 = 256).
void grey_from_rgba(const uint8_t* src, size_t count, uint8_t* dst) {
    for (size_t i = 0; i < count; ++i, src += 4)
        dst[i] = static_cast<uint8_t>((src[0] * 77u + src[1] * 150u + src[2] * 29u) >> 8);
}

}  // namespace vel::brush
