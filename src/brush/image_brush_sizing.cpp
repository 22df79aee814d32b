// Sizing and rotating the image brush, through the imaging layer's resamplers and its
// rotation effect.
#include <cstring>

#include "brush/image_brush.h"
#include "brush/picture_source.h"
#include "engine/pixel_rows.h"
#include "imaging/image.h"
#include "imaging/resample.h"

namespace vel::brush {
namespace {

// An RGBA64 plane seen as 8 one-byte channels per pixel, the way the resamplers treat
// 16-bit pictures.
imaging::ImageView bytes_view(const Plane<uint16_t>& plane, int32_t w, int32_t h) {
    return {reinterpret_cast<uint8_t*>(plane.data()), w, h, 8, static_cast<ptrdiff_t>(w) * 8};
}

// Rotation as the host sees it: a positive angle turns clockwise, so the effect gets
// 360 - degrees.
bool rotate_in_place(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees) {
    // Angles past the int range are reduced to a turn first.
    const int64_t turn = int64_t{360} - degrees;
    return rotate_pixels(pixels, w, h,
                         static_cast<int32_t>(turn > INT32_MAX ? turn % 360 : turn));
}

}  // namespace

bool size_image_brush(int32_t s) {
    ImageBrush& ib = image_brush();
    if (!ib.picture || s <= 0) return false;
    if (!ib.sized || ib.sized_side != s) {
        ib.sized_side = 0;
        const size_t side = static_cast<size_t>(s);
        if (!ib.sized.allocate(side * side * 4)) return false;
        ib.sized_side = s;
    }
    ib.rotation_valid = false;
    const imaging::ImageView src = bytes_view(ib.picture, ib.width, ib.height);
    const imaging::ImageView dst = bytes_view(ib.sized, s, s);
    if (s == ib.width && s == ib.height) {
        std::memcpy(ib.sized.data(), ib.picture.data(), ib.picture.bytes());
        return true;
    }
    // A picture wider than the brush shrinks by area averaging; anything else (narrower,
    // or of the brush's width but another height) goes through the plain resize.
    if (s < ib.width) return imaging::resize_decimate(src, dst);
    return imaging::resize_bilinear(src, dst);
}

bool rotate_image_brush(int32_t degrees) {
    ImageBrush& ib = image_brush();
    if (!ib.sized || ib.sized_side <= 0) return false;
    const int32_t w = ib.sized_side, h = ib.sized_side;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (!ib.rotation_valid || !ib.unrotated || !ib.rotated) {
        ib.rotation_valid = false;
        if (ib.rotation_width != w || ib.rotation_height != h) {
            ib.unrotated.reset();
            ib.rotated.reset();
        }
        if (!ib.unrotated && !ib.unrotated.allocate(bytes)) return false;
        if (!ib.rotated && !ib.rotated.allocate(bytes)) return false;
        ib.rotation_width = w;
        ib.rotation_height = h;
        engine::row_rgba64_to_rgba32(ib.unrotated.data(), ib.sized.data(), bytes / 4);
        ib.rotation_valid = true;
    }
    const size_t count = bytes / 4;
    uint8_t* result = ib.rotated.data();
    const uint8_t* unrotated = ib.unrotated.data();
    // The alpha turns on its own, carried in the first channel, so that the colour
    // rotation cannot disturb it.
    std::memset(result, 0, bytes);
    for (size_t i = 0; i < count; ++i) result[i * 4] = unrotated[i * 4 + 3];
    if (!rotate_in_place(result, w, h, degrees)) return false;
    Plane<uint8_t> alpha;
    if (!alpha.allocate(count)) return false;
    for (size_t i = 0; i < count; ++i) alpha.data()[i] = result[i * 4];
    std::memcpy(result, unrotated, bytes);
    if (!rotate_in_place(result, w, h, degrees)) return false;
    for (size_t i = 0; i < count; ++i) result[i * 4 + 3] = alpha.data()[i];
    return true;
}

}  // namespace vel::brush
