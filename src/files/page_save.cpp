// The page savers: merge a row, convert it, hand it to the format's line writer.
#include "files/page_save.h"

#include <strings.h>

#include <memory>
#include <new>
#include <vector>

#include "compose/merge.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "files/page_save_options.h"
#include "imaging/line_writer.h"

namespace vel::files {

using imaging::FileType;
using imaging::WriteOptions;

namespace {

bool is_ext(const char* extension, const char* wanted) {
    return extension && strcasecmp(extension, wanted) == 0;
}

WriteOptions line_options(FileType type, int dpi) {
    WriteOptions opt;
    opt.has_resolution = type != FileType::Tga;
    opt.resolution = imaging::resolution_for_dpi(type, dpi);  // unrounded
    opt.jpeg_quality = 97;
    opt.jpeg_no_subsampling = true;
    page_save_png_options(opt);
    return opt;
}

enum class RowKind { Rgb24, Rgba32, Rgba64 };

bool save_rows(const char* path, FileType type, int dpi, RowKind kind) {
    const Page& pg = page();
    if (!pg.exists || pg.width <= 0 || pg.height <= 0 || !path || !*path) return false;
    const size_t w = static_cast<size_t>(pg.width);
    std::vector<uint16_t> merged;
    std::vector<uint8_t> row8;
    try {
        merged.resize(w * 4);
        if (kind != RowKind::Rgba64) row8.resize(w * (kind == RowKind::Rgb24 ? 3 : 4));
    } catch (const std::bad_alloc&) {
        return false;
    }
    WriteOptions opt = line_options(type, dpi);
    opt.sixteen_bit = kind == RowKind::Rgba64;
    const int bpp = kind == RowKind::Rgb24 ? 3 : 4;
    std::unique_ptr<imaging::LineWriter> writer =
        imaging::open_line_writer(path, type, pg.width, pg.height, bpp, opt);
    if (!writer) return false;
    const bool bottom_up = type == FileType::Bmp;
    for (int i = 0; i < pg.height; ++i) {
        const int y = bottom_up ? pg.height - 1 - i : i;
        compose::merge_rect(merged.data(), 0, y, pg.width, 1);
        const uint8_t* out = reinterpret_cast<const uint8_t*>(merged.data());
        if (kind == RowKind::Rgb24) {
            engine::row_rgba64_to_rgb24(row8.data(), merged.data(), w);
            out = row8.data();
        } else if (kind == RowKind::Rgba32) {
            engine::row_rgba64_to_rgba32(row8.data(), merged.data(), w);
            out = row8.data();
        }
        if (!writer->write_row(out)) return false;
    }
    return writer->finish();
}

}  // namespace

bool save_page_rgb24(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".bmp")) return save_rows(path, FileType::Bmp, dpi, RowKind::Rgb24);
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgb24);
    if (is_ext(extension, ".jpg")) return save_rows(path, FileType::Jpeg, dpi, RowKind::Rgb24);
    return false;
}

bool save_page_rgba32(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgba32);
    if (is_ext(extension, ".tga")) return save_rows(path, FileType::Tga, dpi, RowKind::Rgba32);
    if (is_ext(extension, ".tif")) return save_rows(path, FileType::Tiff, dpi, RowKind::Rgba32);
    return false;
}

bool save_page_rgba64(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgba64);
    if (is_ext(extension, ".tif")) return save_rows(path, FileType::Tiff, dpi, RowKind::Rgba64);
    return false;
}

}  // namespace vel::files
