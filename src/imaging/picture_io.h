// Picture files: type detection by content, whole-file readers and writers, dimensions and
// resolution records. Line writers live in line_writer.h, the clipboard bitmap in dib.h,
// the colour quantiser in quantise.h and metafiles in metafile.h.
//
// Readers decode into a packed Picture of 3 (R, G, B) or 4 (R, G, B, A) bytes per pixel,
// whatever the file holds (palette, grey, 16-bit, CMYK are converted). Every declared
// size is checked against `max_side` before any pixel memory is obtained, and every read
// stays inside the file's bytes: a truncated, corrupt or hostile file makes the call fail
// and leaves `out` empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace vel::imaging {

// File type codes, as the type guess reports them. The metafile types are drawn rather
// than decoded (metafile.h).
enum class FileType : int32_t {
    Unknown = 0,
    Bmp = 1,
    Gif = 2,
    Jpeg = 3,
    Png = 4,
    Pcx = 5,
    Tiff = 6,
    Wmf = 7,
    Emf = 8,
    Tga = 9,
    Psd = 10,
    Webp = 11,
};

// Short upper-case name ("BMP", "JPEG", "PNG", ...); "UNKNOWN" for Unknown.
const char* file_type_name(FileType type);

// The type an extension names, compared without regard to case; the dot is optional
// (".jpg", "jpg", ".jpeg", ".tif", ".tiff", ...). Unknown for anything else.
FileType file_type_from_extension(const char* extension);

// The type of a file judged by its content (magic numbers and header plausibility), never
// by its name. Unknown when unreadable or not recognised.
FileType detect_file_type(const char* path);
FileType detect_file_type_memory(const uint8_t* bytes, size_t n);

// Resolution as a file records it: x and y values and the format's own unit code.
//   BMP:  unit 2 = pixels per metre (1 = pixels per centimetre), 0 = none
//   JPEG: unit 1 = dots per inch, 2 = dots per centimetre, 0 = aspect ratio only
//   PNG:  unit 1 = pixels per metre, 0 = aspect ratio only
//   TIFF: unit 2 = per inch, 3 = per centimetre, 1 = none
//   PSD:  unit 2 = per inch, 3 = per centimetre
// Other formats report unit 0.
struct Resolution {
    double x = 0.0;
    double y = 0.0;
    int32_t unit = 0;
};

// Dots per inch of a resolution value r of a file of `type` with `unit`, truncated toward
// zero; 72 for any type or unit without a known conversion.
int resolution_to_dpi(FileType type, uint32_t r, int32_t unit);
// Snaps dots per inch to 72, 96, 150, 200, 300, 450 or 600 (each within +-1; anything
// else is 72).
int snap_dpi(int dpi);
// The resolution record a writer of `type` is given for `dpi` dots per inch (BMP and PNG
// pixels per metre, unit 0 and 1; JPEG dots per inch, unit 1; TIFF dots per inch, unit 2).
Resolution resolution_for_dpi(FileType type, double dpi);
// The snapped dots per inch of a file: 72 when unreadable or without a known record.
int file_dpi(const char* path);

// The largest side the readers accept when a call names no limit of its own: the imaging
// layer's setting, kDefaultMaxSide until changed. A side of 0 or less restores the default.
// The setting is shared by all threads.
void set_max_picture_side(int side);
int max_picture_side();

// Decodes a picture file into `out` with want_bpp 3 (RGB) or 4 (RGBA; alpha 255 where the
// file has none). GIF gives its first frame, PSD its flattened composite. Metafiles are not
// read here (see metafile.h). Without `max_side` the layer's setting (max_picture_side())
// limits the size. Before any pixel memory is obtained the declared size is checked
// against the limit, and against what the file's bytes can hold where the format tells
// (uncompressed rows need their bytes, run-length data a byte per longest run, PNG an
// image data stream that deflate could expand to the pixels). Returns false, with `out`
// empty, on any failure.
bool read_picture(const char* path, Picture& out, int want_bpp);
bool read_picture(const char* path, Picture& out, int want_bpp, int max_side);
bool read_picture_memory(const uint8_t* bytes, size_t n, Picture& out, int want_bpp);
bool read_picture_memory(const uint8_t* bytes, size_t n, Picture& out, int want_bpp, int max_side);

// A PNG of any colour type and depth as packed RGBA with 16-bit channels (native order;
// samples of fewer bits widened by x 257, alpha 65535 where the file has none). `*depth`
// receives the file's bit depth (1..16). False, with `out` empty, on any failure.
bool read_png_rgba16_memory(const uint8_t* bytes, size_t n, std::vector<uint16_t>& out,
                            int* width, int* height, int* depth, int max_side = kDefaultMaxSide);

// Dimensions and resolution without decoding the pixels. Any output pointer may be null.
// `xres`/`yres`/`unit` are 0 when the file records no resolution.
bool picture_info(const char* path, int* w, int* h, double* xres, double* yres, int* unit);
bool picture_info_memory(const uint8_t* bytes, size_t n, FileType* type, int* w, int* h,
                         Resolution* res);

// Options of the whole-file writers.
struct WriteOptions {
    bool has_resolution = false;  // write `resolution` (in the unit code of the format)
    Resolution resolution;
    int jpeg_quality = 97;             // 1..100
    bool jpeg_no_subsampling = false;  // 1x1 sampling for every component
    // The JPEG forward DCT: 0 accurate integer, 1 fast integer, 2 floating point.
    int jpeg_dct = 0;
    int png_compression = 6;           // zlib level 0..9
    // PNG row filter: -1 lets the writer try every filter on each row and keep the one
    // with the smallest sum of absolute differences; 0..4 use that one filter for all rows
    // (None, Sub, Up, Average, Paeth).
    int png_filter = -1;
    // zlib strategy of PNG image data: -1 the writer's default (filtered rows), else
    // Z_DEFAULT_STRATEGY (0), Z_FILTERED (1), Z_HUFFMAN_ONLY (2) or Z_RLE (3).
    int png_strategy = -1;
    // Line writers of PNG and TIFF only: rows of 16-bit channels (native uint16_t, width x
    // bpp values) instead of bytes.
    bool sixteen_bit = false;
    int webp_quality = 90;       // lossy WebP, 0..100
    bool webp_lossless = false;  // WebP without loss
    int gif_transparent_index = -1;    // for indexed GIF writes; -1 = none
};

// Writes `img` as `type`. Accepted operands:
//   BMP  3 or 4 bpp, written as 24-bit (alpha dropped), bottom-up
//   PNG  3 (colour type 2) or 4 (colour type 6), bit depth 8, pHYs when a resolution is set
//   JPEG 3 or 4 bpp (alpha dropped), baseline, JFIF density when a resolution is set
//   GIF  3 or 4 bpp, quantised to at most 256 colours (quantise.h)
//   PCX  3 or 4 bpp, 24-bit (three planes, run-length)
//   PSD  3 or 4 bpp, one layerless composite with alpha channel when 4 bpp, raw data
//   TGA  3 or 4 bpp, written as 32-bit with alpha, uncompressed, top-down
//   TIFF 3 or 4 bpp, written as 32-bit RGBA (associated alpha off), deflate, resolution
//   WEBP 3 or 4 bpp, lossy at webp_quality or lossless, alpha kept when 4 bpp
//   EMF/WMF: the raster picture as an enhanced metafile (metafile.h)
// Returns false on a bad operand, an unwritable path or an unsupported type; a partly
// written file is removed.
bool write_picture(const char* path, FileType type, const ImageView& img,
                   const WriteOptions& opt = {});
bool write_picture_memory(std::vector<uint8_t>& out, FileType type, const ImageView& img,
                          const WriteOptions& opt = {});

// Writes an already quantised picture (one palette index per pixel, rows `stride` bytes
// apart) as a one-frame GIF. `palette` holds `colors` (1..256) entries as 0x00BBGGRR;
// `transparent` is the transparent index or -1 for none. The table is padded with black
// to a power of two; indices are taken modulo that size. The caller's rows are not changed.
bool write_gif_indexed(const char* path, const uint8_t* indices, ptrdiff_t stride, int width,
                       int height, const uint32_t* palette, int colors, int transparent = -1);

// A short description of why the last failed call on this thread failed ("not a PNG
// file", "picture larger than 10000 pixels", ...). Never null.
const char* picture_error();

}  // namespace vel::imaging
