// Picture files in and out of the engine: the resolution of a file, reads into the new
// RGBA buffer or a host buffer, writes of a host buffer chosen by extension, thumbnails
// and web-sized copies. The codecs are the imaging layer's; this is what the engine does
// around them. Extensions are compared without regard to case and include the dot
// (".jpg"); the path is never examined for one.
#pragma once

#include <cstdint>

namespace vel::files {

// The file's resolution snapped to 72, 96, 150, 200, 300, 450 or 600 dots per inch; 72
// when the file cannot be read or records no usable resolution.
int file_dpi(const char* path);

// Where metafiles are drawn: at the page's size (their own size when there is no page
// size) onto `background` (0x00BBGGRR).
struct MetafileCanvas {
    int width = 0;
    int height = 0;
    uint32_t background = 0;
};

// Reads a picture file into the new RGBA buffer (metafiles drawn on the canvas, alpha
// 255). False, with the buffer as it was, when the file cannot be read.
bool read_into_new_rgba(const char* path, const MetafileCanvas& canvas);

// Reads a picture file into a packed host buffer of width x height pixels of 3 (R, G, B)
// or 4 (R, G, B, A) bytes. False, with dst untouched, when the file cannot be read or its
// picture is of another size.
bool read_into_host(uint8_t* dst, int width, int height, int bpp, const char* path,
                    const MetafileCanvas& canvas);

// Writes packed RGB24 pixels by extension: ".bmp", ".png", ".emf", ".gif", ".jpg", ".pcx",
// ".psd", ".wmf" (the same enhanced metafile as ".emf"), and, beyond these, ".webp"
// (lossy). False for any other extension (nothing written) or a failed write.
bool write_rgb24(const uint8_t* pixels, int width, int height, const char* path,
                 const char* extension, int dpi);
// Writes packed RGBA32 pixels: ".png", ".tga", ".tif", and ".webp" (lossless, alpha kept).
bool write_rgba32(const uint8_t* pixels, int width, int height, const char* path,
                  const char* extension, int dpi);

// A thumbnail of a picture file: the longer side 100 pixels, written as a 24-bit BMP.
bool make_thumbnail(const char* source, const char* thumbnail);
// A copy that fits into max_width x max_height keeping its aspect ratio (a picture inside
// the box keeps its size), written as a JPEG of quality 75.
bool make_web_picture(const char* source, const char* destination, int max_width,
                      int max_height);

// The thumbnail and web-picture sizes of a w x h source (both sides at least 1).
void thumbnail_size(int w, int h, int* tw, int* th);
void web_picture_size(int w, int h, int max_width, int max_height, int* ww, int* wh);

}  // namespace vel::files
