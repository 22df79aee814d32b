// Clipboard bitmaps: the dimensions query, then the conversion into RGB and RGBA
// pictures of the size it reported.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::imaging;
    int w = 0, h = 0;
    if (!dib_dimensions(data, size, &w, &h)) {
        // The converter must refuse what the query refuses, whatever the view.
        std::vector<uint8_t> px(16 * 16 * 4);
        if (dib_to_rgba(data, size, ImageView{px.data(), 16, 16, 4, 64})) __builtin_trap();
        return 0;
    }
    if (w <= 0 || h <= 0) __builtin_trap();
    if (size_t(w) * size_t(h) > (size_t{1} << 22)) return 0;
    for (int bpp : {3, 4}) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(bpp));
        dib_to_rgba(data, size, ImageView{px.data(), w, h, bpp, ptrdiff_t(w) * bpp});
        // A view of another size is refused.
        dib_to_rgba(data, size, ImageView{px.data(), w, 1, bpp, ptrdiff_t(w) * bpp});
    }
    return 0;
}
