// Mask flags and display options; building, converting and applying the mask; the
// selection and fill tools.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "mask/mask_build.h"
#include "mask/mask_ops.h"
#include "mask/selection.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// The flag is passed as an int32_t, not folded to 0 or 1 here.
void VEL_EnableMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_enabled(flag);
}
void VEL_DisplayMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_displayed(flag);
}
// Two RGB triples and the full flag are passed in argument order.
void VEL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                        int32_t full) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_display_options(r1, g1, b1, r2, g2, b2, full);
}

}  // extern "C"


extern "C" {

// The calls in this block run outside guard and shield, unlike the selection and fill tools at the
// end.
void VEL_ClearMask(int32_t r, int32_t g, int32_t b) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The three channels go to mask::clear as given, with no range check here.
    mask::clear(r, g, b);
}
void VEL_InvertMask(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::invert();
}
void VEL_SaveMask(uint8_t* buffer, int32_t rowBytes) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // Only the buffer and rowBytes are passed, whereas LoadMask also gives width and height.
    mask::save(buffer, rowBytes);
}
void VEL_LoadMask(const uint8_t* buffer, int32_t rowBytes, int32_t width, int32_t height) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::load(buffer, rowBytes, width, height);
}
void VEL_CreateImageFromMask(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // These four conversions take no arguments.
    mask::image_from_mask();
}
void VEL_CreateAlphaFromMask(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::alpha_from_mask();
}
void VEL_CreateMaskFromImage(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::mask_from_image();
}
void VEL_CreateMaskFromAlpha(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::mask_from_alpha();
}
void VEL_CreateMaskFromDiff_RGBA32(const uint8_t* a, const uint8_t* b, int32_t value) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // a and b go to mask::from_difference with value passed unchanged.
    mask::from_difference(a, b, value);
}
void VEL_CreateMaskFromRGBAImageColor(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                      int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The RGBA and RGB24 forms take the same colour and amount arguments and differ in the pixel
    // format named.
    mask::from_colour_rgba(rgba, r, g, b, amount);
}
void VEL_CreateMaskFromRGB24ImageColor(const uint8_t* rgb, int32_t r, int32_t g, int32_t b,
                                       int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::from_colour_rgb24(rgb, r, g, b, amount);
}
void VEL_CreateMaskFromFloodMask(const uint8_t* flags, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The flood mask is given as the flags plane along with amount.
    mask::from_flag_plane(flags, amount);
}
void VEL_CreateMaskFromRGBAImageColorRange(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                           int32_t tolerance, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The colour, luminance and hue range builders share one argument order: buffer, r, g, b,
    // tolerance, amount.
    mask::from_colour_range(rgba, r, g, b, tolerance, amount);
}
void VEL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba, int32_t r, int32_t g,
                                               int32_t b, int32_t tolerance, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::from_luminance_range(rgba, r, g, b, tolerance, amount);
}
void VEL_CreateMaskFromRGBAImageHueRange(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                         int32_t tolerance, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::from_hue_range(rgba, r, g, b, tolerance, amount);
}
void VEL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba, int32_t alpha, int32_t tolerance,
                                           int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The alpha range builder takes a single alpha target in place of r, g, b.
    mask::from_alpha_range(rgba, alpha, tolerance, amount);
}
void VEL_ApplyMaskToAlpha_RGBA32(uint8_t* rgba) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The mask is applied to the caller's buffer here, and to the processing source in the next
    // export.
    mask::apply_to_alpha(rgba);
}
void VEL_ApplyMaskToAlpha_IPLSrcRGBA(void) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    mask::apply_to_processing_source();
}
void VEL_ReplaceFromRGBAImageAlphaRange(uint8_t* rgba, int32_t alpha, int32_t tolerance,
                                        int32_t r, int32_t g, int32_t b, int32_t a) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // alpha and tolerance come before the replacement colour r, g, b, a.
    mask::replace_alpha_range(rgba, alpha, tolerance, r, g, b, a);
}
void VEL_ColorRGBA32FromFloodMask(uint8_t* rgba, const uint8_t* flags, int32_t r, int32_t g,
                                  int32_t b, int32_t a) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The colour r, g, b, a is passed with both the rgba buffer and the flags plane.
    mask::colour_from_flag_plane(rgba, flags, r, g, b, a);
}

void VEL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                      const char* modeName) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // From here the tools run under guard, each with its own fault text; modeName picks the mode
    // by string.
    frame::guard("IPLFloodFill Excpt",
                 [&] { mask::flood_fill(r, g, b, x, y, tolerance, modeName); });
}
void VEL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t amount,
                     const char* modeName) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The wand takes tolerance and amount, and a mode by name like the flood fill.
    frame::guard("IPLMaskWand Excpt", [&] { mask::wand(x, y, tolerance, amount, modeName); });
}
void VEL_IPLMaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    // The rectangle and ellipse are given two points and an amount, in the same order.
    frame::guard("IPLMaskRectangle Excpt", [&] { mask::rectangle(x1, y1, x2, y2, amount); });
}
void VEL_IPLMaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t amount) {
    const frame::DetailScope detail_scope(frame::Family::Mask);
    frame::guard("IPLMaskEllipse Excpt", [&] { mask::ellipse(x1, y1, x2, y2, amount); });
}

}  // extern "C"
