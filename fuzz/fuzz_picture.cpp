// Picture files as a host hands them over: content detection, then the reader of
// whatever type the bytes claim, both as RGB and RGBA, and the dimensions query.
#include <cstddef>
#include <cstdint>

#include "imaging/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::imaging;
    // A small side limit keeps hostile sizes from turning into long, legitimate decodes.
    constexpr int kMaxSide = 2048;
    const FileType type = detect_file_type_memory(data, size);
    FileType info_type = FileType::Unknown;
    int w = 0, h = 0;
    Resolution res;
    const bool info = picture_info_memory(data, size, &info_type, &w, &h, &res);
    for (int bpp : {3, 4}) {
        Picture pic;
        if (read_picture_memory(data, size, pic, bpp, kMaxSide)) {
            // A decoded picture is exactly what it claims to be.
            if (pic.bpp != bpp || pic.width <= 0 || pic.height <= 0 || pic.width > kMaxSide ||
                pic.height > kMaxSide ||
                pic.pixels.size() != size_t(pic.width) * size_t(pic.height) * size_t(bpp))
                __builtin_trap();
            if (type == FileType::Unknown) __builtin_trap();
        } else if (!pic.empty()) {
            __builtin_trap();
        }
    }
    (void)info;
    return 0;
}
