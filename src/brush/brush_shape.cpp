/*
 * Fills the shape plane with the brush's coverage profile, either a disc with a feathered edge or
 * the greyscale of a picture file. set_brush_shape clears the plane and tries the picture first.
 * picture_shape reuses the cached RGBA picture in BrushPlanes when the name and rotation match,
 * else load_cache reads, rotates and stores it. The picture is then resized to the usable side,
 * turned grey and written with the page brush size as row stride. Both routes pass values through
 * scaled_value.
 */
#include "brush/brush_shape.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_planes.h"
#include "brush/picture_source.h"
#include "brush/tool_settings.h"
#include "engine/page.h"

namespace vel::brush {
namespace {

// Shape strengths above 1 would give values past the 16-bit range; they saturate.
uint16_t scaled_value(double m, float strength) {
    // Truncates, then clamps. For example, m = 40000 at strength 0.5 gives 20000, and at strength
    // 2 gives 80000, which saturates to 65535.
    const double v = std::trunc(m * static_cast<double>(strength));
    if (v <= 0.0) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint16_t>(v);
}

void empty_cache(BrushPlanes& p) {
    p.shape_picture.reset();
    p.shape_picture_width = p.shape_picture_height = 0;
    p.shape_picture_name[0] = '\0';
}

// After a load whose name did not fit, the name field stays empty, so that file never matches and
// is read again.
bool cache_matches(const BrushPlanes& p, const char* file, int32_t rotation) {
    return p.shape_picture && p.shape_picture_rotation == rotation &&
           std::strcmp(p.shape_picture_name.data(), file) == 0;
}

// Loads the file into the cache and rotates it. Names that do not fit the cache's name
// field are loaded but not remembered, so they are read again next time.
bool load_cache(BrushPlanes& p, const char* file, int32_t rotation, bool try_script) {
    // The old cache is emptied first, so a failed load leaves nothing cached.
    if (p.shape_picture) empty_cache(p);
    RgbaPicture picture;
    if (!shape_picture_from_file(file, try_script, picture)) return false;
    if (picture.width <= 0 || picture.height <= 0) return false;
    if (!p.shape_picture.allocate(picture.pixels.size())) return false;
    rotate_picture(picture, rotation);  // a failed rotation leaves the picture as it was
    std::memcpy(p.shape_picture.data(), picture.pixels.data(), picture.pixels.size());
    p.shape_picture_width = picture.width;
    p.shape_picture_height = picture.height;
    p.shape_picture_rotation = rotation;
    if (std::strlen(file) < static_cast<size_t>(kShapeNameSize))
        std::strcpy(p.shape_picture_name.data(), file);
    return true;
}

bool picture_shape(const char* file, int32_t rotation, bool try_script) {
    BrushPlanes& p = planes();
    ToolSettings& s = settings();
    if (!cache_matches(p, file, rotation) && !load_cache(p, file, rotation, try_script))
        return false;
    const int32_t side = usable_size();
    if (side <= 0) return false;
    const size_t count = static_cast<size_t>(side) * static_cast<size_t>(side);
    // square holds four bytes per pixel for the resize, and grey one byte per pixel.
    std::vector<uint8_t> square(count * 4), grey(count);
    bool made = resize_to_square(p.shape_picture.data(), p.shape_picture_width,
                                 p.shape_picture_height, square.data(), side);
    if (made) made = grey_from_rgba(square.data(), side, side, grey.data());
    if (made) {
        const int32_t b = page().brush_size;
        uint16_t* shape = p.shape.data();
        for (int32_t r = 0; r < side; ++r)
            for (int32_t c = 0; c < side; ++c)
                shape[static_cast<size_t>(r) * b + c] =
                    scaled_value(grey[static_cast<size_t>(r) * side + c] * 256.0, s.shape_strength);
    }
    // Restarts the countdown that maybe_move_grit waits on, whether or not a shape was made.
    s.drawing_countdown = s.drawing_length;
    return made;
}

}  // namespace

void build_round_shape(uint16_t* shape, int32_t stride, int32_t size, float strength,
                       uint8_t softness, bool invert) {
    const double radius = size * 0.5;
    const int32_t centre = size / 2;
    // Example: size 10 gives radius 5; softness 255 gives feather 5 and inner 0, so at d = 3, m =
    // 65535 x 2 / 5 = 26214. Softness 0 keeps the whole disc at 65535.
    const double feather = radius * softness / 255.0;
    const double inner = radius - feather;
    for (int32_t y = 0; y < size; ++y) {
        uint16_t* row = shape + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            // The distance is truncated to whole pixels before any comparison.
            const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
            // Pixels beyond the radius keep whatever the plane held, which is zero after
            // set_brush_shape.
            if (d > radius) continue;
            double m = 65535.0;
            if (softness > 0 && d > inner) {
                m = 65535.0 * (feather - (d - inner)) / feather;
                m = m < 0.0 ? 0.0 : (m > 65535.0 ? 65535.0 : m);
            }
            // Inverting swaps the ends inside the disc only: 65535 becomes 0 and 0 becomes 65535.
            if (invert) m = std::fabs(std::trunc(m - 65535.0));
            row[x] = scaled_value(m, strength);
        }
    }
}

void set_brush_shape(const char* file, int32_t rotation, bool try_script) {
    BrushPlanes& p = planes();
    const ToolSettings& s = settings();
    // Without an allocated shape plane nothing is changed.
    if (!p.shape) return;
    std::memset(p.shape.data(), 0, p.shape.bytes());
    if (!file) file = "";
    // A null name counts as empty. Names of zero or one character, and pictures that fail, fall
    // back to the round shape.
    if (std::strlen(file) > 1 && picture_shape(file, rotation, try_script)) return;
    build_round_shape(p.shape.data(), page().brush_size, usable_size(), s.shape_strength,
                      s.shape_softness, s.shape_invert != 0);
}

}  // namespace vel::brush
