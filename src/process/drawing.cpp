/*
 * Draws shapes and text onto the current layer and holds the process-wide font record. Rectangles,
 * ellipses and gradients go through draw_and_merge. It allocates a page-sized destination buffer,
 * clears it to the colour with zero alpha, draws into it, optionally post-processes the alpha,
 * merges the result over the layer and frees the buffer. Text is drawn instead into the source
 * buffer, refreshed from the layer first, which then replaces the layer. g_state keeps the font
 * record and the dialog's colour between calls until reset_drawing.
 */
#include "process/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page.h"
#include "engine/page_ops.h"
#include "engine/transfer.h"
#include "imaging/draw.h"
#include "imaging/premultiply.h"
#include "imaging/text.h"
#include "process/ipl_buffers.h"
#include "process/write_back.h"

namespace vel::process {
namespace {

struct DrawingState {
    uint8_t font[platform::kFontRecordSize] = {};
    uint32_t text_colour = 0;  // the dialog's initial colour
};
// Zero-initialised at compile time, so the font record is all zero bytes before any call.
constinit DrawingState g_state;

imaging::ImageView page_view(uint8_t* pixels) {
    const Page& pg = page();
    // Packed rows: the stride is exactly width x 4 bytes.
    return {pixels, pg.width, pg.height, 4, static_cast<ptrdiff_t>(pg.width) * 4};
}

bool current_layer_covers_page() {
    // False when the current layer number has no layer, as well as when the layer does not cover
    // the page.
    const LayerRecord* layer = layer_if_present(page().current_number);
    return layer && covers_page(*layer);
}

// Keeps the low 8 bits: 256 gives 0, and -1 gives 255.
uint8_t low(int32_t v) { return static_cast<uint8_t>(v); }

// Fully transparent pixels become transparent black, so that the premultiplied blend adds
// nothing of a colour that no one sees.
void blacken_transparent(uint8_t* px, size_t count) {
    for (size_t i = 0; i < count; ++i, px += 4)
        if (px[3] == 0) px[0] = px[1] = px[2] = 0;
}

// Runs `draw` on a fresh destination buffer cleared to (red, green, blue, 0); when it
// succeeds the buffer's alpha goes through `finish`, is weighted by the mask and texture
// and merged over the current layer (Normal, weight `opacity`). The buffer is freed after.
template <class Draw, class Finish>
void draw_and_merge(int32_t red, int32_t green, int32_t blue, int32_t opacity, Draw draw,
                    Finish finish) {
    // Without a destination buffer nothing is drawn, and nothing is reported.
    if (!alloc_dst32()) return;
    uint8_t* dst = dst32();
    const Page& pg = page();
    // Pixels the draw leaves untouched keep alpha 0.
    engine::clear_rgba32(dst, pg.width * 4, red, green, blue, 0);
    // The merge happens only when the draw reports success, but the buffer is freed in both cases.
    if (draw(page_view(dst))) {
        finish(dst);
        write_back_merge(dst, 0, opacity, true);
    }
    free_dst32();
}

}  // namespace

int32_t opacity_weight(int32_t percent) noexcept {
    const double p = std::clamp(percent, 0, 100);
    return static_cast<int32_t>(p * 2.55);
}

void draw_rectangle(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, int32_t percent) {
    // Corners in any order: (10, 5) and (2, 8) give left 2, right 10, top 5, bottom 8.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Red sits in the low byte and alpha is forced to 255.
    const uint32_t colour = low(red) | low(green) << 8 | low(blue) << 16 | 255u << 24;
    draw_and_merge(
        red, green, blue, opacity_weight(percent),
        [&](const imaging::ImageView& v) {
            return imaging::fill_rect(v, left, top, right, bottom, colour);
        },
        [](uint8_t*) {});
}

void draw_ellipse(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, int32_t percent) {
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    // The width is computed in 64 bits so that the extreme int32 corners cannot overflow. A box
    // from x 1 to 10 gives rx = 9 / 2 = 4 and centre x 5. Boxes narrower than 4 still get radius
    // 2.
    const int64_t rx = std::max<int64_t>((int64_t{std::max(x1, x2)} - left) / 2, 2);
    const int64_t ry = std::max<int64_t>((int64_t{std::max(y1, y2)} - top) / 2, 2);
    // The ellipse call reads its colour with blue in the low byte.
    const uint32_t colour = low(blue) | low(green) << 8 | low(red) << 16 | 255u << 24;
    draw_and_merge(
        red, green, blue, opacity_weight(percent),
        [&](const imaging::ImageView& v) {
            return imaging::fill_ellipse(v, double(left + rx), double(top + ry), double(rx),
                                         double(ry), colour, 1.0);
        },
        [](uint8_t*) {});
}

bool gradient_stops(const int32_t colours[12], int32_t count, GradientStops& out) noexcept {
    // A null colours array is refused as well as a negative count.
    if (count < 0 || !colours) return false;
    count = std::min(count, 4);
    // Resets every stop, so stops beyond count stay zero.
    out = GradientStops{};
    auto set = [&](int stop, int colour, double position, uint8_t alpha) {
        // Colour index i reads the triple at colours[3i..3i+2] and stores it reversed as blue,
        // green, red.
        const int32_t* c = colours + colour * 3;
        out.bgra[stop][0] = low(c[2]);
        out.bgra[stop][1] = low(c[1]);
        out.bgra[stop][2] = low(c[0]);
        out.bgra[stop][3] = alpha;
        out.positions[stop] = position;
    };
    // Counts 0 and 1 both use only the first triple; they differ only in which end is opaque.
    if (count < 2) {
        // Colour 1 alone: fading out (count 0) or in (count 1) once the alpha is inverted.
        set(0, 0, 0.0, count == 0 ? 255 : 0);
        set(1, 0, 100.0, count == 0 ? 0 : 255);
        out.count = 2;
        return true;
    }
    // Integer step. Count 3 gives 50 and positions 0, 50, 100. Count 4 gives 33 and positions 0,
    // 33, 66.
    const int step = 100 / (count - 1);
    // Every stop gets alpha 0, which the inversion in the finish step turns to 255.
    for (int i = 0; i < count; ++i) set(i, i, double(step * i), 0);
    out.count = count;
    return true;
}

void draw_gradient(const int32_t colours[12], int32_t count, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, const char* kind) {
    GradientStops stops;
    if (!gradient_stops(colours, count, stops)) {
        frame::refuse("gradient colour count %d is negative", count);
        return;
    }
    imaging::GradientStop st[4];
    for (int i = 0; i < stops.count; ++i)
        st[i] = {stops.bgra[i][0], stops.bgra[i][1], stops.bgra[i][2], stops.bgra[i][3]};
    // A null kind, or any text other than "Linear", gives the radial fill.
    const bool linear = kind && std::strcmp(kind, "Linear") == 0;
    const double dx = double(x2) - double(x1), dy = double(y2) - double(y1);
    // The distance from the first point to the second, truncated: (0,0) to (3,4) gives 5.
    const double radius = std::fabs(std::trunc(std::sqrt(dy * dy + dx * dx)));
    // Black at zero alpha and full merge weight 255, since the stops carry their own colours.
    draw_and_merge(
        0, 0, 0, 255,
        [&](const imaging::ImageView& v) {
            return linear ? imaging::gradient_linear(v, x1, y1, x2, y2, st, stops.positions,
                                                     stops.count)
                          : imaging::gradient_radial(v, radius, x1, y1, st, stops.positions,
                                                     stops.count);
        },
        [](uint8_t* dst) { engine::invert_alpha_rgba32(dst); });
}

int32_t draw_text(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y,
                  const char* text, int32_t alpha_mode) {
    // The checks run before update_src32, so a refused call leaves the source buffer untouched.
    if (!src32()) {
        frame::refuse("text needs the RGBA32 source buffer (VEL_IPLAllocSrcBuffer32)");
        return 0;
    }
    if (!text) {
        frame::refuse("the text is null");
        return 0;
    }
    if (!current_layer_covers_page()) {
        frame::refuse("text needs a page-sized current layer");
        return 0;
    }
    // Refreshes the source from the layer so the text lands on the layer's current pixels.
    update_src32();
    uint8_t* src = src32();
    const Page& pg = page();
    const uint32_t colour = low(red) | low(green) << 8 | low(blue) << 16 | 255u << 24;
    const imaging::TextRect rect{x, y, pg.width, pg.height};
    const imaging::LogicalFont font = imaging::font_from_bytes(g_state.font);
    const imaging::ImageView view = page_view(src);
    // Only the low byte counts: mode 256 draws as mode 0.
    if (low(alpha_mode) == 0) {
        imaging::draw_text(view, text, font, rect, colour, imaging::TextBlend::Straight);
    } else {
        const size_t count = pg.pixel_count();
        // Done before premultiplying, so hidden colour does not leak into the blend.
        blacken_transparent(src, count);
        imaging::premultiply_rgba32(src, count);
        imaging::draw_text(view, text, font, rect, colour, imaging::TextBlend::Premultiplied);
        // Back to straight alpha before the layer is replaced.
        imaging::unpremultiply_rgba32(src, count);
    }
    write_back_replace(src);
    return 1;
}

const uint8_t* font_record() noexcept { return g_state.font; }

void set_font_record(const uint8_t* bytes60) noexcept {
    // A null pointer leaves the record unchanged. Otherwise a full record's worth of bytes is
    // copied.
    if (bytes60) std::memcpy(g_state.font, bytes60, sizeof g_state.font);
}

void set_font(const char* face, int32_t height, int32_t weight, int32_t italic,
              int32_t underline, int32_t strike_out) noexcept {
    imaging::LogicalFont font;
    font.height = height;
    // Weights outside 0..1000 are clamped: 1200 becomes 1000.
    font.weight = std::clamp(weight, 0, 1000);
    font.italic = italic != 0;
    font.underline = underline != 0;
    font.strike_out = strike_out != 0;
    if (face) {
        // At most one byte less than the field is copied.
        const size_t n = strnlen(face, sizeof font.face_name - 1);
        std::memcpy(font.face_name, face, n);
    }
    // The record is rebuilt entirely from these values, replacing the previous font.
    imaging::font_to_bytes(font, g_state.font);
}

const char* font_error_message(platform::FontDialogError error) noexcept {
    using E = platform::FontDialogError;
    // Each known dialog error maps to a fixed text; anything else gets the generic text.
    switch (error) {
        case E::DialogFailure: return "Font Err: CDERR_DIALOGFAILURE";
        case E::FindResourceFailure: return "Font Err: CDERR_FINDRESFAILURE";
        case E::Initialization: return "Font Err: CDERR_INITIALIZATION";
        case E::LoadResourceFailure: return "Font Err: CDERR_LOADRESFAILURE";
        case E::LoadStringFailure: return "Font Err: CDERR_LOADSTRFAILURE";
        case E::LockResourceFailure: return "Font Err: CDERR_LOCKRESFAILURE";
        case E::MemoryAllocationFailure: return "Font Err: CDERR_MEMALLOCFAILURE";
        case E::MemoryLockFailure: return "Font Err: CDERR_MEMLOCKFAILURE";
        case E::NoFonts: return "Font Err: CFERR_NOFONTS";
        case E::MaxLessThanMin: return "Font Err: CFERR_MAXLESSTHANMIN";
        default: return "Font Err: Other Error";
    }
}

int32_t choose_font() {
    platform::FontChooserRequest request;
    request.owner = frame::host_window();
    request.record = g_state.font;
    request.colour = g_state.text_colour;
    request.init_from_record = true;
    platform::FontDialogError error = platform::FontDialogError::None;
    const int32_t chosen = platform::choose_font(request, &error);
    // A chosen font, or a failure without an error (a cancel), returns at once with no retry.
    if (chosen != 0 || error == platform::FontDialogError::None) return chosen;
    frame::set_last_error(font_error_message(error));
    // The record may be what the dialog could not start from: try once more without it.
    std::memset(g_state.font, 0, sizeof g_state.font);
    request.init_from_record = false;
    // The second attempt's error is not recorded; its result is returned as it stands.
    return platform::choose_font(request, &error);
}

void reset_drawing() noexcept { g_state = DrawingState{}; }

}  // namespace vel::process
