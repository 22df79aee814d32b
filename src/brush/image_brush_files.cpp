// Image brush pictures from and to files, through the imaging layer.
#include "brush/image_brush.h"
#include "engine/error_detail.h"
#include "engine/pixel_rows.h"
#include "imaging/picture_io.h"

namespace vel::brush {

bool load_image_brush_file(const char* path, int32_t b) {
    if (!path || b <= 0) return false;
    imaging::Picture pic;
    // Nothing larger than the maximum brush size can become a brush: refuse it while
    // reading, before its pixels are decoded.
    if (!imaging::read_picture(path, pic, 4, b)) {
        frame::refuse("cannot read image brush picture %.300s: %s", path, imaging::picture_error());
        return false;
    }
    return load_image_brush_rgba32(pic.pixels.data(), pic.width, pic.height, b);
}

bool load_image_brush_strip_file(const char* path, int32_t b) {
    if (!path || b <= 0) return false;
    int w = 0, h = 0;
    if (!imaging::picture_info(path, &w, &h, nullptr, nullptr, nullptr)) {
        frame::refuse("cannot read image brush strip %.300s: %s", path, imaging::picture_error());
        return false;
    }
    // A strip higher than the maximum brush size is refused before its pixels are decoded.
    if (h > b) {
        frame::refuse("a strip %d pixels high is higher than the maximum brush size %d", h, b);
        return false;
    }
    imaging::Picture pic;
    if (!imaging::read_picture(path, pic, 4)) {
        frame::refuse("cannot read image brush strip %.300s: %s", path, imaging::picture_error());
        return false;
    }
    return load_image_brush_strip_rgba32(pic.pixels.data(), pic.width, pic.height, b);
}

bool save_image_brush(const char* path) {
    const ImageBrush& ib = image_brush();
    if (!path) return false;
    if (!ib.picture || ib.width <= 0 || ib.height <= 0) {
        frame::refuse("there is no image brush to save");
        return false;
    }
    imaging::Picture pic;
    pic.width = ib.width;
    pic.height = ib.height;
    pic.bpp = 4;
    pic.pixels.resize(ib.picture.size());
    engine::row_rgba64_to_rgba32(pic.pixels.data(), ib.picture.data(), ib.picture.size() / 4);
    imaging::WriteOptions opt;
    opt.has_resolution = true;
    opt.resolution = {2834.0, 2834.0, 1};  // pixels per metre: 72 dots per inch
    if (!imaging::write_picture(path, imaging::FileType::Png, pic.view(), opt)) {
        frame::refuse("cannot write %.300s: %s", path, imaging::picture_error());
        return false;
    }
    return true;
}

}  // namespace vel::brush
