// Clipboard pictures from another program: PNG, BMP file or JPEG data turned into the
// engine's bitmap, and the bitmap turned back into the formats we offer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "imaging/dib.h"
#include "platform/clipboard_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::platform;
    FuzzInput in(data, size);
    const auto format = static_cast<ClipboardFormat>(in.range(0, 2));
    std::vector<uint8_t> dib;
    if (!dib_from_clipboard_data(format, in.rest(), in.rest_size(), dib)) {
        if (!dib.empty()) __builtin_trap();
        return 0;
    }
    int w = 0, h = 0;
    if (!vel::imaging::dib_dimensions(dib.data(), dib.size(), &w, &h)) __builtin_trap();
    if (w <= 0 || h <= 0 || w > 10000 || h > 10000) __builtin_trap();
    if (size_t(w) * size_t(h) > (size_t{1} << 20)) return 0;
    // What we offer reads back as the same bitmap.
    std::vector<uint8_t> bmp, again;
    if (!bmp_file_from_dib(dib.data(), dib.size(), bmp)) __builtin_trap();
    if (!dib_from_clipboard_data(ClipboardFormat::Bmp, bmp.data(), bmp.size(), again))
        __builtin_trap();
    if (again != dib) __builtin_trap();
    std::vector<uint8_t> png;
    png_from_dib(dib.data(), dib.size(), png);
    return 0;
}
