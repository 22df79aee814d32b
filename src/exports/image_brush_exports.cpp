// Image brush and blob exports.
#include "brush/image_brush.h"
#include "brush/tool_settings.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page.h"
#include "velcore.h"

using namespace vel;

namespace {
// The brush side S as the brush planes can serve it, and the maximum brush size B.
int32_t brush_side() {
    return brush::usable_size();
}
int32_t max_brush() {
    // Read from the page on every call, so a change to brush_size is seen by the next load.
    return page().brush_size;
}
}  // namespace

extern "C" {

int32_t VEL_LoadImageBrush(const char* fileName) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // Each loader is given the maximum brush size and reports success as 1 or 0.
    return frame::guard("LoadImageBrush Excpt", 0, [&] {
        return brush::load_image_brush_file(fileName, max_brush()) ? 1 : 0;
    });
}
int32_t VEL_LoadImageBrushFromRGBA32(const uint8_t* rgba, int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("LoadImageBrushFromRGBA32 Excpt", 0, [&] {
        return brush::load_image_brush_rgba32(rgba, width, height, max_brush()) ? 1 : 0;
    });
}
int32_t VEL_LoadImageBrushArray(const char* fileName) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("LoadImageBrushArray Excpt", 0, [&] {
        return brush::load_image_brush_strip_file(fileName, max_brush()) ? 1 : 0;
    });
}
int32_t VEL_CopyFromImageBrushArray(float position) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // The lambda returns 0 after copying, so this export reports 0 and carries no success flag.
    return frame::shield(0, [&] {
        brush::copy_from_strip(position);
        return 0;
    });
}
int32_t VEL_FillImageBrush(int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("FillImageBrush Excpt", 0, [&] {
        // The result says whether an image brush exists after the fill, not whether
        // fill_image_brush did anything; with no brush it returns 0.
        brush::fill_image_brush(brush_side(), r, g, b);
        return brush::has_image_brush() ? 1 : 0;
    });
}
int32_t VEL_ColorImageBrush(int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("ColorImageBrush Excpt", 0, [&] {
        // As with the fill, the answer comes from has_image_brush.
        brush::color_image_brush(brush_side(), r, g, b);
        return brush::has_image_brush() ? 1 : 0;
    });
}
int32_t VEL_CopyToImageBrush(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("CopyToImageBrush Excpt", 0, [&] {
        // The blend buffer is copied at the usable side S, not the maximum size B.
        brush::copy_blend_buffer_to_image_brush(brush_side());
        return brush::has_image_brush() ? 1 : 0;
    });
}
int32_t VEL_SizeImageBrush(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    return frame::guard("SizeImageBrush Excpt", 0,
                        [&] { return brush::size_image_brush(brush_side()) ? 1 : 0; });
}
int32_t VEL_RotateImageBrush(int32_t degrees) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // degrees is passed through, and the rotation's bool comes back as 1 or 0.
    return frame::guard("RotateImageBrush Excpt", 0,
                        [&] { return brush::rotate_image_brush(degrees) ? 1 : 0; });
}
int32_t VEL_CopyFromImageBrush(int32_t percent) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // percent goes with the usable side to the copy, and its int32 result is returned as is.
    return frame::guard("SizeImageBrush Excpt", 0,
                        [&] { return brush::copy_image_brush_to_blend(brush_side(), percent); });
}
int32_t VEL_CopyFromImageBrushRotate(int32_t percent) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // The lambda returns 1 after the rotated copy, so 1 comes back whenever the copy returns
    // normally.
    return frame::shield(0, [&] {
        brush::copy_rotated_to_blend(percent);
        return 1;
    });
}
int32_t VEL_SaveImageBrush(const char* fileName) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // save_image_brush's bool becomes 1 or 0.
    return frame::guard("SaveImageBrush Excpt", 0,
                        [&] { return brush::save_image_brush(fileName) ? 1 : 0; });
}
int32_t VEL_CreateBlobFromImage(int32_t n, int32_t mode) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // n and mode go to create_blob_from_image unchanged.
    return frame::shield(0, [&] { return brush::create_blob_from_image(n, mode) ? 1 : 0; });
}

}  // extern "C"
