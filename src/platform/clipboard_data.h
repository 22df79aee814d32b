// Conversions between the engine's clipboard bitmap (a DIB) and the picture formats that
// clipboards on this system carry. Every input may come from another program and is
// treated as hostile: a conversion either succeeds completely or leaves its output empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::platform {

// The picture formats offered and read, in the order a paste prefers them.
enum class ClipboardFormat : int32_t { Png = 0, Bmp = 1, Jpeg = 2 };

// The media type naming a format on the selection ("image/png", "image/bmp",
// "image/jpeg").
const char* clipboard_format_type(ClipboardFormat format);

// Turns picture data in `format` into a DIB. A BMP file loses its file header (its pixel
// offset is honoured); PNG and JPEG pictures are decoded and written as 32-bit DIBs with
// alpha. Pictures larger than 10000 pixels a side are refused. False, `dib` empty, on
// anything unreadable.
bool dib_from_clipboard_data(ClipboardFormat format, const uint8_t* data, size_t n,
                             std::vector<uint8_t>& dib);

// A BMP file: a 14-byte file header in front of the DIB. False for an unreadable DIB.
bool bmp_file_from_dib(const uint8_t* dib, size_t n, std::vector<uint8_t>& bmp);

// A PNG of the DIB's pixels with alpha. False for an unreadable DIB.
bool png_from_dib(const uint8_t* dib, size_t n, std::vector<uint8_t>& png);

}  // namespace vel::platform
