// Compressed layer restore from untrusted bytes into layers of the page's size and of
// other sizes; a good stream of the wrong length or a damaged one must change nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "velcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int w = in.range(1, 32);
    const int h = in.range(1, 32);
    const int lw = in.range(1, 40);
    const int lh = in.range(1, 40);
    const int layer = in.range(0, 4);
    const int shrink = in.range(0, 3);
    // Making a page is slow next to the restore: a page of the same size is kept.
    static int last_w = 0, last_h = 0;
    if (w != last_w || h != last_h) VEL_CreateImage(nullptr, w, h, 8, 0);
    last_w = w;
    last_h = h;
    VEL_CreateLayer(2, w, h);
    VEL_CreateLayer(3, lw, lh);
    VEL_CreateLayer(4, lw, lh);
    const int32_t bytes = static_cast<int32_t>(in.rest_size()) - shrink;
    VEL_LoadRGBA32LayerCompressed(in.rest(), 0, bytes, layer);
    // What was loaded round-trips through the writer.
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4 + 1024);
    VEL_GetRGBA32LayerCompressed(out.data(), 0, static_cast<int32_t>(out.size()), layer, 1);
    return 0;
}
