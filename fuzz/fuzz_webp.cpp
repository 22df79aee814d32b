// WebP pictures: the bytes become the chunks of a RIFF WebP container (unless they already
// are one), then go through content detection, the dimensions query and the reader, as RGB
// and RGBA.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::imaging;
    constexpr int kMaxSide = 2048;
    std::vector<uint8_t> file;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
        file.assign(data, data + size);
    } else {
        const uint32_t riff = static_cast<uint32_t>(size + 4);
        file = {'R', 'I', 'F', 'F', uint8_t(riff), uint8_t(riff >> 8), uint8_t(riff >> 16),
                uint8_t(riff >> 24), 'W', 'E', 'B', 'P'};
        file.insert(file.end(), data, data + size);
    }
    FileType type = FileType::Unknown;
    int w = 0, h = 0;
    Resolution res;
    picture_info_memory(file.data(), file.size(), &type, &w, &h, &res);
    for (int bpp : {3, 4}) {
        Picture pic;
        if (read_picture_memory(file.data(), file.size(), pic, bpp, kMaxSide)) {
            if (pic.bpp != bpp || pic.width <= 0 || pic.height <= 0 || pic.width > kMaxSide ||
                pic.height > kMaxSide ||
                pic.pixels.size() != size_t(pic.width) * size_t(pic.height) * size_t(bpp))
                __builtin_trap();
        } else if (!pic.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
