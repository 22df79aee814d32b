// Tool settings, brush shapes and dabs.
#include "brush/brush_shape.h"
#include "brush/dab.h"
#include "brush/tool_settings.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "exports/random_array_fault.h"
#include "velcore.h"

using namespace vel;

namespace {
// Converting to uint8_t keeps only the value modulo 256, so 300 becomes 44 and -1 becomes 255;
// nothing is clamped.
uint8_t low_byte(int32_t v) {
    return static_cast<uint8_t>(v);
}
}  // namespace

extern "C" {

// The signed seed becomes unsigned modulo 2^32, so -1 reaches brush::set_random_seed as 4294967295
// and non-negative seeds pass unchanged.
void VEL_SetRandomSeed(int32_t seed) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_random_seed(static_cast<uint32_t>(seed)); });
}
// The three channels reach brush::set_color exactly as given, with no range check or scaling in
// this wrapper.
void VEL_SetColor(int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_color(r, g, b); });
}
// Same shape as VEL_SetColor, but routed to brush::set_color16; the channels are not converted
// here.
void VEL_SetColor16(int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_color16(r, g, b); });
}
// The twelve channels are packed three per bank, bank 0 first, so rgb[3..5] hold r1, g1, b1. The
// array lives on this function's stack until it returns, and the lambda captures it by reference.
void VEL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1,
                       int32_t r2, int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
    frame::shield([&] { brush::set_color_banks(rgb); });
}
// This and the following setters wrap a single brush call in frame::shield under the Brush detail
// family.
void VEL_SetBlendStrength(int32_t s) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_blend_strength(s); });
}
void VEL_SetBlendPrimaryColorStrength(int32_t s) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_primary_strength(s); });
}
void VEL_SetBlendRemix(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_blend_remix(flag); });
}
void VEL_SetDensity(int32_t d) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_density(d); });
}
void VEL_SetAlpha(int32_t percent) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_alpha(percent); });
}
void VEL_SetColorVary(int32_t v) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_color_vary(v); });
}
// This and the next few setters call brush directly, with no frame::shield around the call, unlike
// the setters above.
void VEL_SetAlphaLocked(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_alpha_locked(flag);
}
void VEL_SetColorLocked(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_color_locked(flag);
}
void VEL_SetBlobLocked(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_blob_locked(flag);
}
void VEL_SetAlphaLevel(int32_t level) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_alpha_level(level);
}
void VEL_SetImageBrushMode(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_image_brush_mode(flag);
}
void VEL_SetSolidBrushMode(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_solid_mode(flag);
}
// Mode and degrees are forwarded together in one call.
void VEL_SetRotateBrushMode(int32_t mode, int32_t degrees) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_rotate_mode(mode, degrees); });
}
// Mode and amount are forwarded together, so one call sets both.
void VEL_SetMixMode(int32_t mode, int32_t amount) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_mix_mode(mode, amount); });
}
// This and the following no-argument calls also run without frame::shield.
void VEL_DecDrawingLength(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::dec_drawing_length();
}
void VEL_TempDisableBlend(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::suppress_blend();
}
void VEL_SetMaskMakerOn(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_mask_maker_on();
}
void VEL_SetEraseModeOn(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    brush::set_erase_mode_on();
}
void VEL_SetSize(int32_t size) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_size(size); });
}
void VEL_SetScaleSize(int32_t count) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::set_scale_size(count); });
}
// The setter's result is passed straight to exports::report_random_array inside the same shielded
// body.
void VEL_SetPixColorVary(int32_t v) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { exports::report_random_array(brush::set_pixel_color_vary(v)); });
}
// Same pattern as VEL_SetPixColorVary, but for luminance.
void VEL_SetPixLumVary(int32_t v) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { exports::report_random_array(brush::set_pixel_lum_vary(v)); });
}

// Gathers every tool argument into one brush::ToolArguments and applies them with a single
// brush::set_tool call.
void VEL_SetTool(float shapeStrength, int32_t gritSize, int32_t gritCellThreshold,
                 int32_t gritPixelThreshold, int32_t softness, int32_t colorVary,
                 int32_t drawingLength, int32_t blendStrength, int32_t primaryStrength,
                 int32_t blendRemix, int32_t reservedA, int32_t invert, int32_t reservedB,
                 const char* gritFile, const char* shapeFile, int32_t rotation) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    // frame::guard gets a message naming this call; the other setters here use frame::shield with
    // no message.
    frame::guard("SetTool Excpt", [&] {
        brush::ToolArguments a;
        a.shape_strength = shapeStrength;
        a.grit_size = gritSize;
        a.grit_cell_threshold = gritCellThreshold;
        a.grit_pixel_threshold = gritPixelThreshold;
        // The five byte-sized fields go through low_byte, so an invert of 257 arrives as 1 and 256
        // arrives as 0.
        a.shape_softness = low_byte(softness);
        a.color_vary = colorVary;
        a.drawing_length = drawingLength;
        a.blend_strength = blendStrength;
        a.primary_strength = primaryStrength;
        a.blend_remix = low_byte(blendRemix);
        a.reserved_a = low_byte(reservedA);
        a.shape_invert = low_byte(invert);
        a.reserved_b = low_byte(reservedB);
        // The file name pointers are assigned as received; no null check is made here.
        a.grit_file = gritFile;
        a.shape_file = shapeFile;
        a.shape_rotation = rotation;
        // The tool is applied only after every field of `a` has been filled.
        brush::set_tool(a);
    });
}

// The two shape entries differ only in the third argument to brush::set_brush_shape: true here,
// false in the _ORIGINAL entry.
void VEL_SetBrushShape(const char* file, int32_t rotation) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::guard("SetBrushShape Excpt", [&] { brush::set_brush_shape(file, rotation, true); });
}
void VEL_SetBrushShape_ORIGINAL(const char* file, int32_t rotation) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::guard("SetBrushShape Excpt", [&] { brush::set_brush_shape(file, rotation, false); });
}

// Draws one dab at (x, y) in the colour given.
void VEL_DrawDabGrit(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::draw_dab(x, y, r, g, b); });
}
// The mask variant takes only a position, with no colour.
void VEL_DrawDabGritMask(int32_t x, int32_t y) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Brush);
    frame::shield([&] { brush::draw_dab_mask(x, y); });
}

}  // extern "C"
