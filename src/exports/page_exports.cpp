// Page and layer table.
#include "brush/texture.h"
#include "document/document.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page_ops.h"
#include "exports/random_array_fault.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// The bool from document::create_image is handed to report_random_array, which records
// "MakeRandArrayByte Excpt" as the last error only when it is false; a true result leaves the last
// error alone, and the export returns normally in both cases.
void VEL_CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize,
                     int32_t reserved) {
    // The DetailScope is a named local, so it stays alive until the function returns and covers
    // all the work the guard runs; every export in this file opens one tagged Family::Layers.
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::guard("CreateImage Excpt", [&] {
        exports::report_random_array(
            document::create_image(hostWindow, width, height, maxBrushSize, reserved));
    });
}
// Same flow as VEL_CreateImage but through document::new_size: a false result sets the
// random-array fault text and nothing else changes here.
void VEL_NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize,
                 int32_t reserved) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::guard("NewSize Excpt", [&] {
        exports::report_random_array(
            document::new_size(hostWindow, width, height, maxBrushSize, reserved));
    });
}
void VEL_DeleteImage(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::guard("DeleteImage Excpt", [] { document::delete_image(); });
}

// guard is given 0 next to the lambda, so the layer number reaches the caller through guard's
// return value rather than straight from create_layer.
int32_t VEL_CreateLayer(int32_t n, int32_t width, int32_t height) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    return frame::guard("CreateLayer Excpt", 0,
                        [&] { return document::create_layer(n, width, height); });
}
// Deletion goes through engine::delete_layer, while creation above goes through
// document::create_layer.
void VEL_DeleteLayer(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::guard("DeleteLayer Excpt", [&] { engine::delete_layer(n); });
}
// shield takes no fault text, unlike the guard calls above.
void VEL_SetLayer(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::shield([&] { document::set_layer(n); });
}
// The number is read straight off page(), with no guard or shield around the access.
int32_t VEL_GetLayerNum(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    return page().current_number;
}
int32_t VEL_GetLayerCount(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    return engine::layer_count();
}
void VEL_SetLayerOptions(int32_t n, int32_t visible, int32_t alphaLock, int32_t opacityPercent,
                         const char* blendModeName) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    frame::shield(
        [&] { document::set_layer_options(n, visible, alphaLock, opacityPercent, blendModeName); });
}
// This swap and the four alpha exports below call engine directly, with nothing wrapping them.
void VEL_SwapLayers(int32_t a, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    engine::swap_layers(a, b);
}

void VEL_InvertAlpha(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    engine::invert_alpha(n);
}
// No width or height travels with the buffer, so its extent is set inside
// engine::invert_alpha_rgba32.
void VEL_InvertAlpha_RGBA32(uint8_t* buffer) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    engine::invert_alpha_rgba32(buffer);
}
void VEL_SetLayerAlpha(int32_t n, int32_t alpha) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    engine::set_layer_alpha(n, alpha);
}
void VEL_NormalizeLayerAlpha(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    engine::normalize_layer_alpha(n);
}

// The nullptr is cast to void* so guard's fallback has the same type as the lambda's result, which
// its explicit -> void* fixes.
void* VEL_CreateTexture(int32_t n) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    return frame::guard("CreateTexture Excpt", static_cast<void*>(nullptr),
                        [&]() -> void* { return brush::create_texture(n); });
}
// release_texture is called unqualified, found through using namespace vel, and with no guard
// around it.
void VEL_DeleteTexture(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Layers);
    release_texture();
}

}  // extern "C"
