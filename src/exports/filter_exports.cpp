// Built-in filters and colour adjusters.
#include <cstddef>

#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/host_buffer.h"
#include "engine/page.h"
#include "imaging/colour_adjust.h"
#include "imaging/premultiply.h"
#include "process/filter_ops.h"
#include "process/filter_runner.h"
#include "velcore.h"

using namespace vel;

namespace {
// Pixels of a packed width x height buffer; 0 for a null buffer or an empty size.
size_t packed_count(const void* pixels, int32_t width, int32_t height) {
    // Any null pointer or non-positive side gives 0, so the adjusters below are handed a count of
    // 0.
    if (!pixels || width <= 0 || height <= 0) return 0;
    // Both sides are widened before multiplying so the product is taken in size_t: 50000 x 50000
    // gives 2,500,000,000, which would not fit in int32_t.
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// A 16-bit buffer must be 2-byte aligned for its uint16_t accesses.
size_t packed_count16(const uint16_t* pixels, int32_t width, int32_t height) {
    const size_t n = packed_count(pixels, width, height);
    // Alignment is checked only when there are pixels; a misaligned buffer is refused and reported
    // as 0 pixels, so callers pass on an empty count rather than the real size.
    if (n && !engine::aligned16(pixels)) {
        frame::refuse("the RGBA64 buffer is not 2-byte aligned");
        return 0;
    }
    return n;
}
}  // namespace

extern "C" {

void VEL_AdjustRGBA32PreFilter(uint8_t* pixels, int32_t width, int32_t height) {
    // Each export opens a DetailScope tagged with its family before any other work, and it lives
    // for the rest of the call.
    const frame::DetailScope detail_scope(frame::Family::Process);
    // A 640 x 480 buffer is premultiplied as 307,200 packed RGBA32 pixels; the post filter below
    // reverses it over the same count.
    imaging::premultiply_rgba32(pixels, packed_count(pixels, width, height));
}
void VEL_AdjustRGBA32PostFilter(uint8_t* pixels, int32_t width, int32_t height) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    imaging::unpremultiply_rgba32(pixels, packed_count(pixels, width, height));
}
void VEL_AdjustRGBA64PreFilter(uint16_t* pixels, int32_t width, int32_t height) {
    // The 64-bit pair uses packed_count16, so a buffer off a 2-byte boundary is refused and given
    // a count of 0.
    const frame::DetailScope detail_scope(frame::Family::Process);
    imaging::premultiply_rgba64(pixels, packed_count16(pixels, width, height));
}
void VEL_AdjustRGBA64PostFilter(uint16_t* pixels, int32_t width, int32_t height) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    imaging::unpremultiply_rgba64(pixels, packed_count16(pixels, width, height));
}
// Works on the page's own pixel count, not a caller size, so pixels must hold at least
// page().pixel_count() RGBA32 pixels; nothing happens when flag is 0, pixels is null or no page
// exists.
void VEL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* pixels) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // Alpha 255 unpremultiplies to the same colour, so skipping it changes nothing.
    if (flag && pixels && page().exists) imaging::unpremultiply_rgba32(pixels, page().pixel_count());
}

void VEL_ProcessBuffer_HSLAdjust(uint8_t* pixels, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t saturation, int32_t lightness) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The three amounts go to the adjuster unchanged; only the pixel count is derived here.
    imaging::hsl_adjust_rgba32(pixels, packed_count(pixels, width, height), hueShift, saturation,
                               lightness);
}
void VEL_ProcessBuffer_HSVAdjust(uint8_t* pixels, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t saturation, int32_t value) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    imaging::hsv_adjust_rgba32(pixels, packed_count(pixels, width, height), hueShift, saturation,
                               value);
}

int32_t VEL_IPLRunFilter(const char* filterName, int32_t chain, int32_t value1, int32_t value2,
                         int32_t value3, int32_t value4, int32_t value5, int32_t value6,
                         int32_t option1, int32_t option2, int32_t option3, int32_t option4,
                         int32_t option5, int32_t option6, int32_t option7, int32_t option8) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The six values and eight options are packed in argument order, so value1 is values[0] and
    // option8 is options[7]; the lambda captures both arrays by reference.
    const int32_t values[6] = {value1, value2, value3, value4, value5, value6};
    const int32_t options[8] = {option1, option2, option3, option4,
                                option5, option6, option7, option8};
    return frame::shield(0, [&] {
        // run_filter's bool becomes 1 or 0 for the host.
        return process::run_filter(filterName, chain, values, options) ? 1 : 0;
    });
}

int32_t VEL_IPLPhotoPop(int32_t contrast, double saturation, int32_t flag) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    return frame::shield(0, [&] { return process::photo_pop(contrast, saturation, flag); });
}
// The exported name and the guard text are spelt differently; because the name is an extern "C"
// symbol, changing it changes what the host must bind to.
void VEL_IPLDisplacementBummp(const char* effectFile, double amount, int32_t colour) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLDisplacementBump Excpt",
                 [&] { process::displacement_bump(effectFile, amount, colour); });
}
void VEL_BlurMoreBufferRGB24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                             int32_t strength) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The blur runs only for a non-empty buffer, and a false result from blur_more_rgb24 records
    // the same text as the guard label.
    frame::guard("BlurMoreBuffer Excpt", [&] {
        // A blur that cannot get its working memory leaves the buffer as it was.
        if (packed_count(pixels, width, height) &&
            !process::blur_more_rgb24(pixels, width, height, radius, strength))
            frame::set_last_error("BlurMoreBuffer Excpt");
    });
}
void VEL_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // Coordinates go through unchecked; shield takes no fallback value here because the call
    // returns nothing.
    frame::shield([&] { process::warp_point_to_point(x1, y1, x2, y2); });
}

}  // extern "C"
