// Picture files and the new RGBA buffer.
#include "brush/tool_settings.h"
#include "document/document.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/page.h"
#include "engine/transfer.h"
#include "files/new_rgba.h"
#include "files/openraster.h"
#include "files/page_save.h"
#include "files/picture_files.h"
#include "imaging/picture_io.h"
#include "velcore.h"

using namespace vel;
using vel::frame::guard;
using vel::frame::shield;

namespace {

// Metafiles are drawn at the page size onto the paint colour (red in the low byte).
files::MetafileCanvas metafile_canvas() {
    // settings().color holds 16-bit channels: index 0 is red, 1 is green, 2 is blue.
    const uint16_t* c = brush::settings().color;
    files::MetafileCanvas canvas;
    canvas.width = page().width;
    canvas.height = page().height;
    // Keeps the high byte of each channel, with red in bits 0-7, green in 8-15 and blue in 16-23.
    // For example, {0x1234, 0xABCD, 0xFF00} gives 0x12 | 0xAB00 | 0xFF0000 = 0xFFAB12.
    canvas.background = (static_cast<uint32_t>(c[2] >> 8) << 16) | (c[1] & 0xFF00u) |
                        static_cast<uint32_t>(c[0] >> 8);
    return canvas;
}

// Builds the message "what path: reason" from imaging::picture_error, using "(no path)" for a null
// path.
void refuse_file(const char* what, const char* path) {
    frame::refuse("%s %s: %s", what, path ? path : "(no path)", imaging::picture_error());
}

// Why a page save wrote nothing.
void refuse_page_save(const char* path, const char* extension) {
    // A missing page gets its own message. Only an existing page reports the extension, the path
    // and the picture error.
    if (!page().exists)
        frame::refuse("there is no page to save");
    else
        frame::refuse("page not saved as %s to %s: %s", extension ? extension : "(no extension)",
                      path ? path : "(no path)", imaging::picture_error());
}

}  // namespace

extern "C" {

// 72 is given to frame::shield alongside the body that returns files::file_dpi.
int32_t VEL_GetDPIFromFile(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(72, [&] { return files::file_dpi(fileName); });
}

// A fresh metafile canvas is built on each call from the current page size and paint colour. A
// failed read records the picture error and returns 0.
uint8_t VEL_ReadFromFile(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("ReadFromFile Excpt", uint8_t{0}, [&]() -> uint8_t {
        if (files::read_into_new_rgba(fileName, metafile_canvas())) return 1;
        refuse_file("cannot read", fileName);
        return 0;
    });
}

// The RGB24 and RGBA32 readers differ only in the channel count passed: 3 here, 4 below.
int32_t VEL_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(0, [&] {
        return files::read_into_host(dst, width, height, 3, fileName, metafile_canvas()) ? 1 : 0;
    });
}

int32_t VEL_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height,
                               const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(0, [&] {
        return files::read_into_host(dst, width, height, 4, fileName, metafile_canvas()) ? 1 : 0;
    });
}

// The RGB24 writer runs under frame::guard with a message, while the RGBA32 writer below uses
// frame::shield. Both report success as 1 or 0.
int32_t VEL_WriteToFileRGB24(const uint8_t* src, int32_t width, int32_t height,
                             const char* fileName, const char* extension, int32_t dpi) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("WriteToFileRGB24 Excpt", 0, [&] {
        return files::write_rgb24(src, width, height, fileName, extension, dpi) ? 1 : 0;
    });
}

int32_t VEL_WriteToFileRGBA32(const uint8_t* src, int32_t width, int32_t height,
                              const char* fileName, const char* extension, int32_t dpi) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(0, [&] {
        return files::write_rgba32(src, width, height, fileName, extension, dpi) ? 1 : 0;
    });
}

// Returns 0 whether or not the save succeeds. A failed save only records a reason through
// refuse_page_save.
int32_t VEL_SavePageToFileRGB24(const char* fileName, const char* extension, int32_t dpi) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    guard("VEL_SavePageToFileRGB24 Excpt", [&] {
        if (!files::save_page_rgb24(fileName, extension, dpi))
            refuse_page_save(fileName, extension);
    });
    return 0;
}

// Same as the RGB24 save, including the fixed 0 result.
int32_t VEL_SavePageToFileRGB32(const char* fileName, const char* extension, int32_t dpi) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    guard("VEL_SavePageToFileRGB32 Excpt", [&] {
        if (!files::save_page_rgba32(fileName, extension, dpi))
            refuse_page_save(fileName, extension);
    });
    return 0;
}

// Unlike the two saves above, this one returns 1 on success and 0 with a reason on failure.
int32_t VEL_SavePageToFile16(const char* fileName, const char* extension, int32_t dpi) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(0, [&] {
        if (files::save_page_rgba64(fileName, extension, dpi)) return 1;
        refuse_page_save(fileName, extension);
        return 0;
    });
}

// On failure, a missing page and a failed write get different messages.
int32_t VEL_SavePageToOpenRaster(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("SavePageToOpenRaster Excpt", 0, [&] {
        if (files::save_openraster(fileName)) return 1;
        if (!page().exists)
            frame::refuse("there is no page to save");
        else
            frame::refuse("page not saved as OpenRaster to %s", fileName ? fileName : "(no path)");
        return 0;
    });
}

// read_openraster fills the local stack first. document::load_layer_stack runs only if that read
// succeeds, and its result becomes 1 or 0.
int32_t VEL_LoadPageFromOpenRaster(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return guard("LoadPageFromOpenRaster Excpt", 0, [&] {
        files::LoadedStack stack;
        if (!files::read_openraster(fileName, stack)) {
            frame::refuse("%s is not a readable OpenRaster file", fileName ? fileName : "(no path)");
            return 0;
        }
        return document::load_layer_stack(stack) ? 1 : 0;
    });
}

// Always returns 0. A failed thumbnail only records the picture error.
uint8_t VEL_MakeThumbnail(const char* fileName, const char* thumbFileName) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    guard("MakeThumbnails Excpt", [&] {
        if (!files::make_thumbnail(fileName, thumbFileName))
            refuse_file("no thumbnail of", fileName);
    });
    return 0;
}

// Also always returns 0. Failure is reported only through refuse_file.
uint8_t VEL_MakeWebPic(const char* fileName, const char* destFileName, int32_t maxWidth,
                       int32_t maxHeight) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    guard("MakeWebPic Excpt", [&] {
        if (!files::make_web_picture(fileName, destFileName, maxWidth, maxHeight))
            refuse_file("no web picture of", fileName);
    });
    return 0;
}

// The size getters read files::new_rgba directly, with no shield or DetailScope.
int32_t VEL_GetNewRGBAWidth(void) {
    return files::new_rgba().width;
}

int32_t VEL_GetNewRGBAHeight(void) {
    return files::new_rgba().height;
}

// Copies the new buffer as RGBA32 into dst with no size check here, so dst must already fit it.
void VEL_GetNewRGBA32(uint8_t* dst) {
    shield([&] { files::copy_new_rgba32(dst); });
}

void VEL_GetNewRGBA24(uint8_t* dst) {
    shield([&] { files::copy_new_rgb24(dst); });
}

// Resizes to width by height as RGB24 into dst under frame::guard.
void VEL_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
    guard("GetResizedNewRGB24 Excpt", [&] { files::resized_new_rgb24(dst, width, height); });
}

// Loads the new RGBA buffer into the current layer at (0, 0), with a row stride of width * 4; a
// 640-wide buffer gives 2560 bytes per row.
int32_t VEL_SetInNewRGBA(void) {
    const frame::DetailScope detail_scope(frame::Family::Files);
    return shield(0, [&] {
        const files::NewRgba& buffer = files::new_rgba();
        if (!buffer.pixels) {
            frame::refuse("there is no new RGBA picture");
            return 0;
        }
        // If the host layer or the current layer is missing, 0 is returned without a refuse
        // message from this code.
        if (!host_layer(page().current_number) || !page().current) return 0;
        engine::load_rgba32_layer(buffer.pixels, buffer.width * 4, page().current_number, 0, 0,
                                  buffer.width, buffer.height, 1);
        return 1;
    });
}

// The transparency test becomes 1 or 0.
int32_t VEL_IsNewRGBA32Transparent(void) {
    return shield(0, [&] { return files::new_rgba_transparent() ? 1 : 0; });
}

// Deletes the new buffer under frame::guard. No DetailScope is opened here.
void VEL_DeleteNewRGBA(void) {
    guard("DeleteNewRGBA Excpt", [&] { files::delete_new_rgba(); });
}

}  // extern "C"
