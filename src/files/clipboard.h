// Copy and paste between the page and the system clipboard, and screen capture. The
// clipboard carries device-independent bitmaps (platform/clipboard.h); pastes and captures
// arrive in the new RGBA buffer and the "into" variants place that picture into the
// current layer.
#pragma once

#include <cstdint>

namespace vel::files {

// The current layer (through the mask when it is enabled) on the clipboard at page size.
void to_clipboard();
// The rectangle between corners (x0, y0) and (x1, y1), given in any order, at
// |x0 - x1| x |y0 - y1|; page pixels outside the page are transparent black.
void to_clipboard_rect(int x0, int y0, int x1, int y1);
// A packed RGBA32 host picture; with the mask enabled a page-sized picture first has its
// alpha multiplied by the mask, in place.
void rgba32_to_clipboard(uint8_t* pixels, int width, int height);

// Reads the clipboard's picture into the new RGBA buffer. True when it arrived; otherwise
// the buffer stays as it was.
bool read_clipboard();

// Pastes the clipboard's picture (or, without one, whatever the new RGBA buffer holds) into
// the current layer through the mask and texture with its top-left corner at (x, y), or
// its centre there when centre is 1. Releases the new RGBA buffer. 1 when pasted.
int32_t from_clipboard_into(int x, int y, int centre);

// The extended pastes: scaled by `scale` (or to `size` pixels on the longer side), turned
// by `angle` degrees, optionally centred, resampled smoothly when `smooth` is non-zero,
// merged into the current layer. They release the new RGBA buffer.
void from_clipboard_into_scaled(int x, int y, float scale, int angle, int centre, int smooth);
void from_clipboard_into_sized(int x, int y, int size, int angle, int centre, int smooth);

// Captures the primary screen into the new RGBA buffer. True when it arrived.
bool screen_capture();
// Captures the screen and pastes it at (0, 0) like from_clipboard_into. 1 when pasted.
int32_t screen_capture_into();

}  // namespace vel::files
