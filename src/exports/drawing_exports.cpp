// Drawing and text.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "process/drawing.h"
#include "velcore.h"

using namespace vel;

extern "C" {

// Returns process::choose_font's int under frame::shield.
int32_t VEL_ChooseFont(void) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    return frame::shield(0, [] { return process::choose_font(); });
}

// The four unnamed ints between y and text are ignored. Colour, position, text and alphaMode go to
// process::draw_text.
int32_t VEL_IPLText(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t,
                    int32_t, int32_t, int32_t, const char* text, int32_t alphaMode) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    return frame::shield(0, [&] {
        return process::draw_text(red, green, blue, x, y, text, alphaMode);
    });
}

// Corners and opacity percent are forwarded unchecked, under frame::guard with a message naming
// the call.
void VEL_IPLRectangle(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t opacityPercent) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    frame::guard("IPLRectangle Excpt", [&] {
        process::draw_rectangle(red, green, blue, x1, y1, x2, y2, opacityPercent);
    });
}

void VEL_IPLEllipse(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, int32_t opacityPercent) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    frame::guard("IPLEllipse Excpt", [&] {
        process::draw_ellipse(red, green, blue, x1, y1, x2, y2, opacityPercent);
    });
}

// The four colours are packed into one array in argument order, three channels each, so
// colours[9..11] hold r4, g4, b4. count and kind travel beside it.
void VEL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                     int32_t r3, int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4,
                     int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const char* kind) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    const int32_t colours[12] = {r1, g1, b1, r2, g2, b2, r3, g3, b3, r4, g4, b4};
    frame::guard("IPLGradient Excpt", [&] {
        process::draw_gradient(colours, count, x1, y1, x2, y2, kind);
    });
}

// Sets the font directly, outside frame::shield.
void VEL_SetFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                 int32_t underline, int32_t strikeOut) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    process::set_font(face, height, weight, italic, underline, strikeOut);
}

// A null buffer is refused with 0. Otherwise platform::kFontRecordSize bytes are copied byte by
// byte from process::font_record, so dst60 must hold that many bytes.
int32_t VEL_GetFontRecord(uint8_t* dst60) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    if (!dst60) {
        frame::refuse("the font record buffer is null");
        return 0;
    }
    const uint8_t* record = process::font_record();
    for (int i = 0; i < platform::kFontRecordSize; ++i) dst60[i] = record[i];
    return 1;
}

// A null source is refused with 0. Otherwise process::set_font_record reads the record from src60.
int32_t VEL_SetFontRecord(const uint8_t* src60) {
    const frame::DetailScope detail_scope(frame::Family::Drawing);
    if (!src60) {
        frame::refuse("the font record buffer is null");
        return 0;
    }
    process::set_font_record(src60);
    return 1;
}

}  // extern "C"
