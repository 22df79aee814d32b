// Paint layer, blend buffer and the alpha utilities.
#include "brush/blend_buffer.h"
#include "brush/paint_layer.h"
#include "compose/blend_modes.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "history/history_state.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// When name is null, blend code 0 is passed and blend_code_for_name is never called; otherwise the
// code comes from looking the name up, and the name itself is also passed on unchanged.
void VEL_CreatePaintLayer(int32_t percent, const char* name) {
    // Each export in this file opens a Family::Brush DetailScope that lasts for the whole call.
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] {
        brush::create_paint_layer(percent, name, name ? compose::blend_code_for_name(name) : 0);
    });
}
void VEL_ClearPaintLayer(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([] { brush::clear_paint_layer(); });
}
// Same shape as VEL_ClearPaintLayer but calls brush::clear_paint_layer_old instead.
void VEL_ClearPaintLayer_old(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([] { brush::clear_paint_layer_old(); });
}
void VEL_DeletePaintLayer(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([] { brush::delete_paint_layer(); });
}
// This is the only export in this file that uses guard with a fault text; the rest use shield.
void VEL_BlurPaintLayerAlpha(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::guard("BlurPaintLayerAlpha Excpt", [] { brush::blur_paint_layer_alpha(); });
}

// The surface variant takes a flag, while the layer variant below takes a layer index in its
// place.
void VEL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t c, int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_surface(x, y, c, flag); });
}
void VEL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t c) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_layer(layer, x, y, c); });
}
// The under layer is fetched from history::under_layer() inside the shield, at the moment of the
// call.
void VEL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t c) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_under_layer(x, y, c, history::under_layer()); });
}
// This makes the same call as VEL_CopyBlendBufferUnderLayer, so the two exports behave alike.
void VEL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t c) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_under_layer(x, y, c, history::under_layer()); });
}
void VEL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t c) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_trace(x, y, c); });
}
// The caller supplies the plane with no size, and it is passed on together with x, y, c and flag.
void VEL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t c, int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer(x, y, plane, c, flag); });
}
void VEL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t c) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::copy_blend_buffer_mask(x, y, c); });
}
void VEL_ClearBlendBuffer(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([] { brush::clear_blend_buffer(); });
}
// kind and percent are passed to filter_blend_buffer with no check here.
void VEL_FilterBlendBuffer(int32_t kind, int32_t percent) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::filter_blend_buffer(kind, percent); });
}

// This variant takes only a colour, while the two below also take a caller buffer.
void VEL_SetColorAlpha(int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_color_alpha(r, g, b); });
}
// width and height describe the caller's buffer; VEL_SetAlphaFromRGBAImageColor below passes its
// buffer with no size.
void VEL_SetColorAlphaRGBABuf(uint8_t* buffer, int32_t width, int32_t height, int32_t r, int32_t g,
                              int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_color_alpha_rgba(buffer, width, height, r, g, b); });
}
void VEL_SetAlphaFromRGBAImageColor(uint8_t* buffer, int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_alpha_from_color(buffer, r, g, b); });
}

}  // extern "C"
