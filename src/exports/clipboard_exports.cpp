// Clipboard copies and pastes, and screen capture.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "files/clipboard.h"
#include "velcore.h"

using namespace vel;
using vel::frame::guard;
using vel::frame::shield;

extern "C" {

// Copies to the clipboard with no arguments, under frame::shield.
void VEL_ToClipboard(void) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    shield([] { files::to_clipboard(); });
}
// The four corner values are forwarded as given; this wrapper does not reorder them. frame::guard
// gets a message naming the call.
void VEL_ToClipboardRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    guard("ToClipBoardRect Excpt", [&] { files::to_clipboard_rect(x0, y0, x1, y1); });
}
// The caller's pixel pointer and size are forwarded unchecked.
void VEL_RGBA32ToClipboard(uint8_t* pixels, int32_t width, int32_t height) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    shield([&] { files::rgba32_to_clipboard(pixels, width, height); });
}
// The bool from files::read_clipboard becomes 1 or 0.
int32_t VEL_FromClipboard(void) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("FromClipBoard Excpt", 0, [] { return files::read_clipboard() ? 1 : 0; });
}
// The int from files::from_clipboard_into is returned as is.
int32_t VEL_FromClipboardInto(int32_t x, int32_t y, int32_t centre) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("FromClipBoardInto Excpt", 0,
                 [&] { return files::from_clipboard_into(x, y, centre); });
}
// The body always yields 0 whatever the paste does, so a 0 from this entry carries no success
// signal.
uint8_t VEL_FromClipboardIntoEX(int32_t x, int32_t y, float scale, int32_t angle, int32_t centre,
                                int32_t smooth) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("FromClipBoardIntoEX Excpt", uint8_t{0}, [&] {
        files::from_clipboard_into_scaled(x, y, scale, angle, centre, smooth);
        return uint8_t{0};
    });
}
// Like the EX entry, but with an integer size instead of a float scale. It uses the same guard
// message, so the two cannot be told apart by that text.
uint8_t VEL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle,
                                 int32_t centre, int32_t smooth) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("FromClipBoardIntoEX Excpt", uint8_t{0}, [&] {
        files::from_clipboard_into_sized(x, y, size, angle, centre, smooth);
        return uint8_t{0};
    });
}
// Reports the capture result as 1 or 0.
int32_t VEL_ScreenCapture(void) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("ScreenCapture Excpt", 0, [] { return files::screen_capture() ? 1 : 0; });
}
// Returns files::screen_capture_into's own int.
int32_t VEL_ScreenCaptureInto(void) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("ScreenCaptureInto Excpt", 0, [] { return files::screen_capture_into(); });
}

}  // extern "C"
