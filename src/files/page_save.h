// Saving the composed page: the visible layers are merged one row at a time and each row
// is handed to a line writer, so no page-sized copy is ever held (two rows: the merged
// 16-bit row and its converted form).
#pragma once

namespace vel::files {

// 8-bit saves. RGB24: ".bmp" (rows handed bottom row first, the file's own order),
// ".png", ".jpg" (quality 97, no chroma subsampling). RGBA32: ".png", ".tga", ".tif".
// Other rows go top row first. False when there is no page, the extension is not one of
// these, memory is short or the file cannot be written (no file is left behind then).
bool save_page_rgb24(const char* path, const char* extension, int dpi);
bool save_page_rgba32(const char* path, const char* extension, int dpi);

// 16 bits per channel, RGBA, straight from the 16-bit merge: ".png" or ".tif".
bool save_page_rgba64(const char* path, const char* extension, int dpi);

}  // namespace vel::files
