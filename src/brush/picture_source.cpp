/*
 * Turns files into the grey pictures grit uses and the RGBA pictures brush shapes use, trying each
 * file first as an effect script and otherwise reading it as a picture file; failures are reported
 * through frame::refuse. A file that loads as a script is never read as a picture. Rotation runs a
 * single effect through an effect runner, and the resize and grey helpers wrap packed buffers in
 * imaging views.
 */
#include "brush/picture_source.h"

#include "engine/error_detail.h"
#include "imaging/convert.h"
#include "imaging/effect_script.h"
#include "imaging/effects.h"
#include "imaging/geometry.h"
#include "imaging/picture_io.h"
#include "imaging/resample.h"

namespace vel::brush {
namespace {

constexpr int kGritCanvasSide = 600;
constexpr int32_t kRotationEffect = 51;

// The picture an effect script draws, bytes B, G, R, A. `loaded` tells whether the file
// is an effect script at all.
bool script_picture(const char* path, imaging::Picture& out, bool* loaded) {
    imaging::EffectScript script;
    *loaded = script.load_file(path);
    return *loaded && script.execute(out);
}

bool grey_of(imaging::Picture& picture, GreyPicture& out) {
    out.width = picture.width;
    out.height = picture.height;
    // The grey pixels start zeroed and are packed, so the view's row stride equals the width.
    out.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    const imaging::ImageView grey{out.pixels.data(), picture.width, picture.height, 1,
                                  static_cast<ptrdiff_t>(picture.width)};
    return imaging::to_grey8(picture.view(), grey);
}

}  // namespace

bool grit_picture_from_file(const char* path, GreyPicture& out) {
    if (!path) return false;
    imaging::Picture picture;
    bool is_script = false;
    if (script_picture(path, picture, &is_script)) {
        // A script's picture is tiled from the top-left corner over a fixed canvas.
        imaging::Picture canvas;
        canvas.width = canvas.height = kGritCanvasSide;
        canvas.bpp = 4;
        canvas.pixels.assign(size_t{kGritCanvasSide} * kGritCanvasSide * 4, 0);
        // Placements step by the picture's own size: a 256 x 256 picture is placed at 0, 256 and
        // 512 on each axis, nine times in all.
        for (int y = 0; y < kGritCanvasSide; y += picture.height)
            for (int x = 0; x < kGritCanvasSide; x += picture.width)
                imaging::overlay(canvas.view(), picture.view(), x, y, 1.0);
        return grey_of(canvas, out);
    }
    // A script that loaded but drew nothing is refused rather than read as a picture file.
    if (is_script) {
        frame::refuse("grit script %.300s draws no picture", path);
        return false;
    }
    if (!imaging::read_picture(path, picture, 4)) {
        frame::refuse("cannot read grit picture %.300s: %s", path, imaging::picture_error());
        return false;
    }
    return grey_of(picture, out);
}

bool shape_picture_from_file(const char* path, bool try_script, RgbaPicture& out) {
    if (!path) return false;
    imaging::Picture picture;
    // Without `try_script` the file goes straight to the picture reader.
    if (try_script) {
        bool is_script = false;
        const bool drawn = script_picture(path, picture, &is_script);
        // A file that is a script is never read as a picture, even when drawing failed.
        if (is_script) {
            if (!drawn) {
                frame::refuse("brush shape script %.300s draws no picture", path);
                return false;
            }
            // Width and height are copied after the move; they are separate fields and not touched
            // by moving the pixels.
            out.pixels = std::move(picture.pixels);
            out.width = picture.width;
            out.height = picture.height;
            return true;
        }
    }
    if (!imaging::read_picture(path, picture, 4)) {
        frame::refuse("cannot read brush shape picture %.300s: %s", path, imaging::picture_error());
        return false;
    }
    out.pixels = std::move(picture.pixels);
    out.width = picture.width;
    out.height = picture.height;
    return true;
}

bool rotate_picture(RgbaPicture& picture, int32_t degrees) {
    // An empty picture has no pixel data to hand to the effect.
    if (picture.pixels.empty()) return false;
    return rotate_pixels(picture.pixels.data(), picture.width, picture.height, degrees);
}

bool rotate_pixels(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees) {
    imaging::EffectRunner runner;
    const int index = runner.add_effect(kRotationEffect);
    // Fails when the effect cannot be added or either value is refused; value 4 set to 100 keeps
    // the picture at its size.
    if (index < 0 || !runner.set_value(index, 3, degrees) || !runner.set_value(index, 4, 100))
        return false;
    return runner.execute_on_image(pixels, w, h);
}

bool resize_to_square(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t side) {
    // The const_cast only fits the view type; the source is read, not written.
    const imaging::ImageView from{const_cast<uint8_t*>(src), w, h, 4,
                                  static_cast<ptrdiff_t>(w) * 4};
    const imaging::ImageView to{dst, side, side, 4, static_cast<ptrdiff_t>(side) * 4};
    // Only the width chooses the resampler, so a picture narrower than `side` but taller is still
    // interpolated.
    return side >= w ? imaging::resize_bilinear(from, to) : imaging::resize_decimate(from, to);
}

bool grey_from_rgba(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst) {
    const imaging::ImageView from{const_cast<uint8_t*>(src), w, h, 4,
                                  static_cast<ptrdiff_t>(w) * 4};
    // `dst` must hold w x h bytes.
    const imaging::ImageView to{dst, w, h, 1, static_cast<ptrdiff_t>(w)};
    return imaging::to_grey8(from, to);
}

}  // namespace vel::brush
