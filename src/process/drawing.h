// Drawing on the current layer: filled rectangles, anti-aliased ellipses and gradients
// (drawn into the RGBA32 destination buffer and merged over the layer), and text (drawn
// into the RGBA32 source buffer, a copy of the layer, and loaded back). Every result
// passes through the mask and the texture. The process-wide text font lives here too.
#pragma once

#include <cstdint>

#include "platform/font_chooser.h"

namespace vel::process {

// A host opacity percentage as a merge weight: trunc(percent x 2.55) in double arithmetic
// (100 gives 254, 50 gives 127); percentages outside 0..100 are limited to it first.
int32_t opacity_weight(int32_t percent) noexcept;

// The rectangle with corners (x1, y1) and (x2, y2) in any order, right and bottom edges
// exclusive, in colour (red, green, blue) at opacity `percent`.
void draw_rectangle(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, int32_t percent);

// The ellipse in the box of corners (x1, y1), (x2, y2): radii half the box's sides
// (integers, at least 2), centred on (left + rx, top + ry).
void draw_ellipse(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, int32_t percent);

// The stops a gradient of `count` colours uses. `colours` holds four red, green, blue
// triples (12 values). Counts 0 and 1 fade colour 1 out and in (two stops); 2 to 4 place
// the colours evenly (0, 100/(count-1) in integers, ...); counts above 4 take 4. False
// for a negative count.
struct GradientStops {
    uint8_t bgra[4][4] = {};  // per stop: blue, green, red, alpha
    double positions[4] = {};
    int count = 0;
};
bool gradient_stops(const int32_t colours[12], int32_t count, GradientStops& out) noexcept;

// The gradient fill: kind "Linear" from (x1, y1) to (x2, y2); any other kind radial around
// (x1, y1) out to the distance of (x2, y2). The fill's alpha is inverted before the merge.
void draw_gradient(const int32_t colours[12], int32_t count, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, const char* kind);

// Draws UTF-8 text with its top-left corner at (x, y) in the process font and colour
// (red, green, blue). Alpha mode 0 blends over the pixels with straight alpha; any other
// mode (low byte) blends over premultiplied pixels. Result: 1 when the text was drawn and
// loaded into the current layer; 0 without an RGBA32 source buffer, without a page-sized
// current layer, or for a null text.
int32_t draw_text(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y,
                  const char* text, int32_t alpha_mode);

// The font record (60 bytes).
const uint8_t* font_record() noexcept;
void set_font_record(const uint8_t* bytes60) noexcept;
// Fills the record from plain values: the face name (at most 31 bytes are kept; null or
// empty: the default font), height in pixels (see imaging/text.h), weight 0..1000,
// italic, underline and strike-out flags. Every other field becomes 0.
void set_font(const char* face, int32_t height, int32_t weight, int32_t italic,
              int32_t underline, int32_t strike_out) noexcept;

// The font chooser: shows the platform's font dialog from the record; when it fails with
// an error (not a cancel) records "Font Err: ..." as the last error, clears the record and
// shows the plain dialog once more. Result: nonzero when a font was chosen.
int32_t choose_font();
// The last-error text for a dialog error.
const char* font_error_message(platform::FontDialogError error) noexcept;

// The font record cleared: the load-time state.
void reset_drawing() noexcept;

}  // namespace vel::process
