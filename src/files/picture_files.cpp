// Reads, writes, thumbnails and web pictures of picture files.
#include "files/picture_files.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/new_rgba.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "imaging/quantise.h"
#include "imaging/resample.h"

namespace vel::files {

using imaging::FileType;
using imaging::ImageView;
using imaging::Picture;
using imaging::WriteOptions;

namespace {

// A null extension never matches; case is ignored but the match is otherwise exact, so ".JPG"
// matches ".jpg" and ".jpeg" does not.
bool is_ext(const char* extension, const char* wanted) {
    return extension && strcasecmp(extension, wanted) == 0;
}

bool is_metafile(FileType t) {
    return t == FileType::Wmf || t == FileType::Emf;
}

// Reads `path` as packed pixels of `bpp` bytes: decoded, or for a metafile drawn on the
// canvas and widened with alpha 255.
bool read_any(const char* path, int bpp, const MetafileCanvas& canvas, Picture& out) {
    const FileType type = imaging::detect_file_type(path);
    if (type == FileType::Unknown) return false;
    if (!is_metafile(type)) return imaging::read_picture(path, out, bpp);
    Picture rgb;
    // The canvas size is used only when both sides are positive; otherwise both go as 0, so a
    // canvas of 800 x 0 is passed as 0 x 0, which draws at the metafile's own size.
    const int w = canvas.width > 0 && canvas.height > 0 ? canvas.width : 0;
    const int h = w ? canvas.height : 0;
    if (!imaging::read_metafile(path, w, h, canvas.background, rgb)) return false;
    if (bpp == 3) {
        out = std::move(rgb);
        return true;
    }
    // For 4 bytes the picture is rebuilt: pixel i's bytes 3i..3i+2 go to 4i..4i+2 and byte 4i+3
    // becomes 255, so a drawn metafile is fully opaque.
    out = Picture{};
    out.pixels.resize(static_cast<size_t>(rgb.width) * rgb.height * 4);
    out.width = rgb.width;
    out.height = rgb.height;
    out.bpp = 4;
    const size_t n = static_cast<size_t>(rgb.width) * rgb.height;
    for (size_t i = 0; i < n; ++i) {
        out.pixels[4 * i] = rgb.pixels[3 * i];
        out.pixels[4 * i + 1] = rgb.pixels[3 * i + 1];
        out.pixels[4 * i + 2] = rgb.pixels[3 * i + 2];
        out.pixels[4 * i + 3] = 255;
    }
    return true;
}

// Resolution is always flagged as present here; the writes below that must carry none (PCX, PSD,
// WebP, TGA) skip these options.
WriteOptions with_resolution(FileType type, int dpi) {
    WriteOptions opt;
    opt.has_resolution = true;
    opt.resolution = imaging::resolution_for_dpi(type, dpi);
    // The whole-file writers take whole numbers of pixels per metre.
    if (type == FileType::Bmp || type == FileType::Png) {
        // The cast to int64_t truncates toward zero, so 3779.53 becomes 3779; JPEG and TIFF keep
        // the fraction.
        opt.resolution.x = static_cast<double>(static_cast<int64_t>(opt.resolution.x));
        opt.resolution.y = static_cast<double>(static_cast<int64_t>(opt.resolution.y));
    }
    return opt;
}

// One index byte per pixel, rows width bytes apart, written with the full 256-entry palette;
// entries the quantiser leaves unfilled stay 0.
bool write_gif(const ImageView& img, const char* path) {
    std::vector<uint8_t> indices(static_cast<size_t>(img.width) * img.height);
    uint32_t palette[256] = {};
    int used = 0;
    if (!imaging::quantise_to_8bit(img, indices.data(), img.width, palette, &used)) return false;
    return imaging::write_gif_indexed(path, indices.data(), img.width, img.width, img.height,
                                      palette, 256, -1);
}

}  // namespace

int file_dpi(const char* path) {
    return imaging::file_dpi(path);
}

// The file is decoded into a local picture first, so a failed read returns before replace_new_rgba
// runs and the buffer keeps its contents.
bool read_into_new_rgba(const char* path, const MetafileCanvas& canvas) {
    Picture pic;
    if (!read_any(path, 4, canvas, pic)) return false;
    return replace_new_rgba(pic.width, pic.height, [&](uint8_t* block) {
        std::memcpy(block, pic.pixels.data(), pic.pixels.size());
        return true;
    });
}

// Arguments are checked before the file is opened and the size before the copy, so dst is written
// only when the picture is exactly width x height.
bool read_into_host(uint8_t* dst, int width, int height, int bpp, const char* path,
                    const MetafileCanvas& canvas) {
    if (!dst || width <= 0 || height <= 0 || (bpp != 3 && bpp != 4)) return false;
    Picture pic;
    if (!read_any(path, bpp, canvas, pic)) return false;
    if (pic.width != width || pic.height != height) return false;
    std::memcpy(dst, pic.pixels.data(), pic.pixels.size());
    return true;
}

bool write_rgb24(const uint8_t* pixels, int width, int height, const char* path,
                 const char* extension, int dpi) {
    if (!pixels || width <= 0 || height <= 0 || !path) return false;
    // The view wraps the caller's pixels in place as packed rows of width * 3 bytes; an unlisted
    // extension returns false before anything is opened.
    const ImageView img{const_cast<uint8_t*>(pixels), width, height, 3,
                        static_cast<ptrdiff_t>(width) * 3};
    if (is_ext(extension, ".bmp"))
        return imaging::write_picture(path, FileType::Bmp, img, with_resolution(FileType::Bmp, dpi));
    if (is_ext(extension, ".png"))
        return imaging::write_picture(path, FileType::Png, img, with_resolution(FileType::Png, dpi));
    if (is_ext(extension, ".emf") || is_ext(extension, ".wmf"))
        return imaging::write_emf(path, img);
    if (is_ext(extension, ".gif")) return write_gif(img, path);
    // JPEG adds quality 97 to its resolution; PCX, PSD and WebP below use default options instead
    // of with_resolution.
    if (is_ext(extension, ".jpg")) {
        WriteOptions opt = with_resolution(FileType::Jpeg, dpi);
        opt.jpeg_quality = 97;
        return imaging::write_picture(path, FileType::Jpeg, img, opt);
    }
    if (is_ext(extension, ".pcx")) return imaging::write_picture(path, FileType::Pcx, img);
    if (is_ext(extension, ".psd")) return imaging::write_picture(path, FileType::Psd, img);
    if (is_ext(extension, ".webp")) return imaging::write_picture(path, FileType::Webp, img);
    return false;
}

// TGA gets default options and WebP only the lossless flag, so neither goes through
// with_resolution.
bool write_rgba32(const uint8_t* pixels, int width, int height, const char* path,
                  const char* extension, int dpi) {
    if (!pixels || width <= 0 || height <= 0 || !path) return false;
    const ImageView img{const_cast<uint8_t*>(pixels), width, height, 4,
                        static_cast<ptrdiff_t>(width) * 4};
    if (is_ext(extension, ".png"))
        return imaging::write_picture(path, FileType::Png, img, with_resolution(FileType::Png, dpi));
    if (is_ext(extension, ".tga")) return imaging::write_picture(path, FileType::Tga, img);
    if (is_ext(extension, ".tif"))
        return imaging::write_picture(path, FileType::Tiff, img,
                                      with_resolution(FileType::Tiff, dpi));
    if (is_ext(extension, ".webp")) {
        WriteOptions opt;
        opt.webp_lossless = true;
        return imaging::write_picture(path, FileType::Webp, img, opt);
    }
    return false;
}

// The longer side becomes 100 and the other shrinks by the same factor, truncated; a square takes
// the else branch. Example: 400 x 100 gives 100 x 25, and 1000 x 3 gives 0.3, truncated to 0 and
// raised to 1. Smaller pictures grow: 50 x 20 gives 100 x 40.
void thumbnail_size(int w, int h, int* tw, int* th) {
    if (w > h) {
        *tw = 100;
        *th = static_cast<int>(100.0 / w * h);
    } else {
        *th = 100;
        *tw = static_cast<int>(100.0 / h * w);
    }
    // A very long, thin picture still gets one row or column.
    *tw = std::max(*tw, 1);
    *th = std::max(*th, 1);
}

// When the picture is at least as wide as the box in aspect, only its width can overflow, since h
// = w / aspect <= max_width / box = max_height. With an 800 x 600 box: 2000 x 1000 gives 800 x
// 400, 500 x 1000 gives 300 x 600, 640 x 480 stays.
void web_picture_size(int w, int h, int max_width, int max_height, int* ww, int* wh) {
    *ww = w;
    *wh = h;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const float box = static_cast<float>(max_width) / static_cast<float>(max_height);
    if (aspect >= box) {
        if (w > max_width) {
            *ww = max_width;
            *wh = static_cast<int>(static_cast<double>(max_width) / w * h);
        }
    } else if (h > max_height) {
        *wh = max_height;
        *ww = static_cast<int>(static_cast<double>(max_height) / h * w);
    }
    *ww = std::max(*ww, 1);
    *wh = std::max(*wh, 1);
}

namespace {

// Reads `source` without its alpha, scales it to the size `size_for` gives and writes it.
template <class SizeFor>
bool scaled_copy(const char* source, const char* destination, FileType type,
                 const WriteOptions& opt, SizeFor size_for) {
    // An empty destination fails before the source is read; reading at 3 bytes drops any alpha.
    if (!destination || !*destination) return false;
    Picture src;
    if (!imaging::read_picture(source, src, 3)) return false;
    int w = 0, h = 0;
    size_for(src.width, src.height, &w, &h);
    Picture out;
    out.pixels.resize(static_cast<size_t>(w) * h * 3);
    out.width = w;
    out.height = h;
    out.bpp = 3;
    // Decimation only when both sides shrink, bilinear otherwise: 400 x 100 to 100 x 25 decimates,
    // 50 x 20 to 100 x 40 interpolates.
    const bool shrink = w < src.width && h < src.height;
    if (!(shrink ? imaging::resize_decimate(src.view(), out.view())
                 : imaging::resize_bilinear(src.view(), out.view())))
        return false;
    return imaging::write_picture(destination, type, out.view(), opt);
}

}  // namespace

bool make_thumbnail(const char* source, const char* thumbnail) {
    return scaled_copy(source, thumbnail, FileType::Bmp, WriteOptions{}, thumbnail_size);
}

bool make_web_picture(const char* source, const char* destination, int max_width,
                      int max_height) {
    // Rejecting a non-positive box here also keeps web_picture_size from dividing by a zero
    // max_height.
    if (max_width <= 0 || max_height <= 0) return false;
    WriteOptions opt;
    opt.jpeg_quality = 75;
    return scaled_copy(source, destination, FileType::Jpeg, opt, [&](int w, int h, int* a, int* b) {
        web_picture_size(w, h, max_width, max_height, a, b);
    });
}

}  // namespace vel::files
