// Pixel transfer, converters, fills and colour queries.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page.h"
#include "engine/transfer.h"
#include "history/history_ops.h"
#include "velcore.h"

using namespace vel;
using vel::frame::shield;

extern "C" {

// src is read with a stride of rowBytes into layer n over the rectangle x, y, width, height, with
// useMask passed through unchanged.
void VEL_LoadRGBA32Layer(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x, int32_t y,
                         int32_t width, int32_t height, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    // The lambda captures by reference, so every argument is read inside the shield.
    shield([&] { engine::load_rgba32_layer(src, rowBytes, n, x, y, width, height, useMask); });
}
// Only a stride and a mask flag are given; no layer or rectangle is passed here.
void VEL_LoadRGBA32(const uint8_t* src, int32_t rowBytes, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_rgba32(src, rowBytes, useMask); });
}
// This is the same call as VEL_LoadRGBA32Layer but with useMask fixed at 1.
void VEL_LoadRGBA32Into(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t x, int32_t y,
                        int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_rgba32_layer(src, rowBytes, n, x, y, width, height, 1); });
}
// GOOD and GOOD2 differ only in the last bool, false here and true in GOOD2, and neither takes x
// or y.
void VEL_LoadRGBA32Layer_GOOD(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t width,
                              int32_t height, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield(
        [&] { engine::load_rgba32_layer_good(src, rowBytes, n, width, height, useMask, false); });
}
void VEL_LoadRGBA32Layer_GOOD2(const uint8_t* src, int32_t rowBytes, int32_t n, int32_t width,
                               int32_t height, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_rgba32_layer_good(src, rowBytes, n, width, height, useMask, true); });
}
void VEL_LoadRGB24(const uint8_t* src, int32_t rowBytes, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_rgb24(src, rowBytes, useMask); });
}
void VEL_LoadRGB24ToAlpha(const uint8_t* src, int32_t rowBytes, int32_t useMask) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_rgb24_to_alpha(src, rowBytes, useMask); });
}
// This export calls engine::load_bgr24 with an explicit width and height.
void VEL_Load(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::load_bgr24(src, rowBytes, width, height); });
}
// shield's fallback is 0, and its return value becomes the export's result.
int32_t VEL_SetRGBA64Layer(const uint16_t* src, int32_t rowBytes, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return shield(0, [&] { return engine::set_rgba64_layer(src, rowBytes, n); });
}
// set_layer_data receives no stride or size, only the source pointer and layer n.
void VEL_SetLayerData(const uint16_t* src, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::set_layer_data(src, n); });
}
void VEL_CopyLayerData(int32_t from, int32_t to) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::copy_layer_data(from, to); });
}

// The int result of get_rgba32_layer is passed back through shield, with 0 as the fallback.
int32_t VEL_GetRGBA32Layer(uint8_t* dst, int32_t rowBytes, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return shield(0, [&] { return engine::get_rgba32_layer(dst, rowBytes, n); });
}
int32_t VEL_GetRGBA32(uint8_t* dst, int32_t rowBytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return shield(0, [&] { return engine::get_rgba32(dst, rowBytes); });
}
void VEL_GetRGB24(uint8_t* dst, int32_t rowBytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::get_rgb24(dst, rowBytes); });
}
void VEL_GetRGB24FromAlpha(uint8_t* dst, int32_t rowBytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::get_rgb24_from_alpha(dst, rowBytes); });
}
// The whole-layer 64-bit read and the rectangle read below call separate engine functions; the
// rectangle variant adds x, y, width and height.
void VEL_GetRGBA64Layer(uint16_t* dst, int32_t rowBytes, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::get_rgba64_layer(dst, rowBytes, n); });
}
void VEL_GetRGBA64LayerRect(uint16_t* dst, int32_t rowBytes, int32_t n, int32_t x, int32_t y,
                            int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::get_rgba64_layer_rect(dst, rowBytes, n, x, y, width, height); });
}
void VEL_GetLayerData(uint16_t* dst, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::get_layer_data(dst, n); });
}

// The two unnamed ints are ignored, so the conversion always covers width by height from the start
// of src.
void VEL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                 int32_t srcRowBytes, int32_t, int32_t, int32_t width,
                                 int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield(
        [&] { engine::rgba64_to_rgba32_rect(dst, dstRowBytes, src, srcRowBytes, width, height); });
}
void VEL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                                int32_t srcRowBytes, int32_t, int32_t, int32_t width,
                                int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield(
        [&] { engine::rgba64_to_rgb24_rect(dst, dstRowBytes, src, srcRowBytes, width, height); });
}
// The parameter order differs from the Rect variant, with width and height coming before src, but
// both reach the same engine call.
void VEL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstRowBytes, int32_t width, int32_t height,
                             const uint16_t* src, int32_t srcRowBytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield(
        [&] { engine::rgba64_to_rgba32_rect(dst, dstRowBytes, src, srcRowBytes, width, height); });
}
// The size is taken from the page: with a 640 by 480 page, 640 by 480 pixels are converted; when
// host_page_exists is false, dst is left untouched.
void VEL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstRowBytes, const uint16_t* src,
                            int32_t srcRowBytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] {
        if (host_page_exists())
            engine::rgba64_to_rgb24_rect(dst, dstRowBytes, src, srcRowBytes, page().width,
                                         page().height);
    });
}
// The seventh parameter is unnamed and ignored, and srcWidth gives the row width of src.
void VEL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t srcWidth, int32_t, uint8_t* dst) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::rgba64_cut_to_rgba32(src, x, y, width, height, srcWidth, dst); });
}
// Despite the RGBA24 name, this export calls engine::rgba64_cut_to_rgb24.
void VEL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                            int32_t height, int32_t srcWidth, int32_t, uint8_t* dst) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::rgba64_cut_to_rgb24(src, x, y, width, height, srcWidth, dst); });
}
// These four converters call engine with no shield around them.
void VEL_RGBToRGBA(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    engine::rgb_to_rgba(dst, width, height, src);
}
void VEL_RGBAToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    engine::rgba_to_rgb(dst, width, height, src);
}
void VEL_RGBAlphaToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    engine::rgba_alpha_to_rgb(dst, width, height, src);
}
void VEL_RGBToRGBAlpha(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    engine::rgb_to_rgba_alpha(dst, width, height, src);
}

void VEL_Clear(int32_t r, int32_t g, int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::clear(r, g, b, a); });
}
// The masked clears differ from VEL_Clear only in the engine function they call.
void VEL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::clear_masked(r, g, b, a); });
}
// The int result comes back through shield, with 0 as the fallback.
int32_t VEL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return shield(0, [&] { return engine::clear_masked_alpha(r, g, b, a); });
}
// This variant takes a row stride, while VEL_ClearRGBA32Buf below takes width and height.
void VEL_ClearRGBA64(uint16_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::clear_rgba64(dst, rowBytes, r, g, b, a); });
}
void VEL_ClearRGBA32(uint8_t* dst, int32_t rowBytes, int32_t r, int32_t g, int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::clear_rgba32(dst, rowBytes, r, g, b, a); });
}
void VEL_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, int32_t r, int32_t g,
                        int32_t b, int32_t a) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    shield([&] { engine::clear_rgba32_buf(dst, width, height, r, g, b, a); });
}

// The channel index is 0 here, then 1, 2 and 3 for green, blue and alpha; none of these readers is
// shielded.
int32_t VEL_GetRed64(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::channel_at(x, y, 0);
}
int32_t VEL_GetGreen64(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::channel_at(x, y, 1);
}
int32_t VEL_GetBlue64(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::channel_at(x, y, 2);
}
int32_t VEL_GetAlpha64(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::channel_at(x, y, 3);
}
// The mask has its own reader rather than a fifth channel index.
int32_t VEL_GetMask64(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::mask_at(x, y);
}
// The plane is supplied by the caller with no size.
int32_t VEL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::color_at(x, y, plane);
}
int32_t VEL_GetColorAtSurface(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::color_at_surface(x, y);
}
int32_t VEL_GetColorAtLayer(int32_t x, int32_t y, int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::color_at_layer(x, y, n);
}
// The under-layer colour comes from history, not engine.
int32_t VEL_GetColorAtUnderLayer(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return history::color_at_under_layer(x, y);
}
int32_t VEL_GetColorAtTrace(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Transfer);
    return engine::color_at_trace(x, y);
}

}  // extern "C"
