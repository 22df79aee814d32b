// Merging, view rendering and view state, and the mask and texture weighting of RGBA32
// buffers that merges into layers use.
#include "brush/paint_layer.h"
#include "compose/alpha_weight.h"
#include "compose/merge.h"
#include "compose/render.h"
#include "compose/view_state.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "velcore.h"

using namespace vel;
using vel::frame::shield;

extern "C" {

// Merges layer n with layer m in one shielded call.
void VEL_MergeLayer(int32_t n, int32_t m) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::merge_layer(n, m); });
}
// Merges layer n into the caller's 16-bit buffer over the rectangle given. The pointer and size
// are passed through unchecked.
void VEL_MergeLayerIntoRect(int32_t n, uint16_t* dst, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::merge_layer_into_rect(n, dst, x, y, width, height); });
}
void VEL_MergeLayerInto(int32_t n, uint16_t* dst) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::merge_layer_into(n, dst); });
}
void VEL_MergeRect(uint16_t* dst, int32_t x, int32_t y, int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::merge_rect(dst, x, y, width, height); });
}
// Merges into the caller's 16-bit buffer.
void VEL_Merge(uint16_t* dst) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::merge(dst); });
}
// The paint layer is cleared only when compose::merge_paint_layer returns true, and only after the
// merge, so a failed merge leaves its content in place.
void VEL_MergePaintLayer(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] {
        if (compose::merge_paint_layer(n)) brush::clear_paint_layer();
    });
}
// The merged colour from compose::color_at_merged is returned through frame::guard, with 0 given
// alongside.
int32_t VEL_GetColorAtMerged(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    return frame::guard("VEL_GetColorAtMerged Excpt", 0,
                        [&] { return compose::color_at_merged(x, y); });
}
// The second parameter is unnamed and never read. The remaining arguments, including useMask, go
// to compose::load_rgba32_layer_merged.
void VEL_LoadRGBA32Layer_BAD(uint8_t* src, int32_t, int32_t n, int32_t width, int32_t height,
                             int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    frame::guard("LoadRGBA32Layer Excpt",
                 [&] { compose::load_rgba32_layer_merged(src, n, width, height, useMask); });
}
// Weights the whole buffer in place by mask and texture.
void VEL_AdjustRGBA32ByMaskAndTexture(uint8_t* pixels, int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    shield([&] { compose::weight_rgba32_by_mask_and_texture(pixels, width, height); });
}
// The rectangle variant returns the int produced by
// compose::weight_rgba32_rect_by_mask_and_texture.
int32_t VEL_AdjustRGBA32RectByMaskAndTexture(uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                                             int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    return shield(0, [&] {
        return compose::weight_rgba32_rect_by_mask_and_texture(pixels, x, y, width, height);
    });
}

// rowBytes is passed through as the destination stride, separate from width. The render's int
// result is returned.
int32_t VEL_Render(uint8_t* dst, int32_t rowBytes, int32_t x, int32_t y, int32_t width,
                   int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    return shield(0, [&] { return compose::render(dst, rowBytes, x, y, width, height); });
}
// The view-state setters call compose directly, without frame::shield.
void VEL_SetScale(int32_t a, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    compose::set_scale(a, b);
}
void VEL_SetOffset(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    compose::set_offset(x, y);
}
void VEL_SetViewSize(int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    compose::set_view_size(width, height);
}
// The flag is forwarded unchanged to compose::set_tracing.
void VEL_SetTracingMode(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Compose);
    compose::set_tracing(flag);
}

}  // extern "C"
