// Scanner frames: arbitrary frame parameters followed by byte chunks of arbitrary length,
// through the assembler. A completed picture must have exactly width x height x 4 bytes
// and opaque alpha.
//
// Input: a frame count byte (1..4); per frame 11 bytes of parameters (kind, last frame,
// bytes per line u16, pixels per line u16, lines i16, depth, chunk count), then per chunk a
// length byte and that many bytes (fewer at the end of the input).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "platform/scan_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::platform;
    FuzzInput in(data, size);
    ScanAssembler a(256);
    const int frames = in.range(1, 4);
    for (int f = 0; f < frames; ++f) {
        ScanFrameParameters p;
        p.kind = in.range(0, 5);
        p.last_frame = in.u8() & 1;
        p.bytes_per_line = in.u16();
        p.pixels_per_line = in.u16();
        p.lines = static_cast<int16_t>(in.u16());
        p.depth = in.u8();
        const int chunks = in.u8();
        if (!a.begin_frame(p)) break;
        for (int c = 0; c < chunks && !in.empty(); ++c) {
            size_t n = in.u8();
            if (n > in.rest_size()) n = in.rest_size();
            a.feed(in.rest(), n);
            for (size_t i = 0; i < n; ++i) in.u8();
        }
        if (!a.end_frame()) break;
    }
    if (a.complete()) {
        const int w = a.width(), h = a.height();
        const std::vector<uint8_t> rgba = a.take();
        if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) __builtin_trap();
        for (size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 255) __builtin_trap();
    }
    return 0;
}
