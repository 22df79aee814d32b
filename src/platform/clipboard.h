// The system clipboard and the screen, behind a small interface. The engine exchanges
// device-independent bitmaps (a DIB: info header, optional masks or palette, rows) with
// the clipboard and takes the primary screen as packed RGBA.
//
// Backends:
//   - X11, whenever a display can be opened: the CLIPBOARD selection. A copy hands the
//     bitmap to a small owner process forked for the purpose, which offers it as image/png
//     and image/bmp until another client takes the selection (the engine itself keeps no
//     thread or loop). A paste reads image/png, image/bmp or image/jpeg from whichever
//     client owns the selection, waiting a bounded time for an answer. The screen is the
//     default screen's root window.
//   - None, when no display is reachable: copies are not accepted and pastes find no
//     picture, exactly as a clipboard that holds no bitmap.
// Tests can install a backend of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::platform {

// Puts a DIB of n bytes on the clipboard. True when the clipboard accepted it.
bool clipboard_put_dib(const uint8_t* dib, size_t n);

// Reads the clipboard's picture as a DIB into `dib`. False (dib empty) when there is no
// clipboard, no picture on it, the owner does not answer in time or the data is not a
// readable picture.
bool clipboard_get_dib(std::vector<uint8_t>& dib);

// Captures the primary screen as packed RGBA rows (alpha 255). False (rgba empty) when
// there is no screen to read.
bool capture_screen(std::vector<uint8_t>& rgba, int* width, int* height);

// The backend that serves the calls above.
struct ClipboardBackend {
    bool (*put_dib)(const uint8_t* dib, size_t n);
    bool (*get_dib)(std::vector<uint8_t>& dib);
    bool (*capture)(std::vector<uint8_t>& rgba, int* width, int* height);
};

// Installs a backend (the pointer must outlive its use); nullptr restores the default
// (X11 when a display is reachable, else None).
void set_clipboard_backend(const ClipboardBackend* backend);

// The name of the backend a call would use now: "x11", "none" or "custom".
const char* clipboard_backend_name();

// How long a paste waits for the selection owner to answer each request, in
// milliseconds (default 2000). Values below 1 restore the default.
void set_clipboard_timeout_ms(int ms);
int clipboard_timeout_ms();

}  // namespace vel::platform
