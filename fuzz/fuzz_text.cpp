// Text layout and drawing: a font record (60 bytes, face name unterminated or not), a
// rectangle anywhere, and arbitrary bytes as UTF-8 text, drawn on a small picture whose
// guard bytes must stay untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "imaging/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::imaging;
    FuzzInput in(data, size);
    uint8_t record[60];
    for (uint8_t& b : record) b = in.u8();
    LogicalFont font = font_from_bytes(record);
    // Keep most runs at sizes that render quickly; some go to the limits.
    if (!(in.u8() & 0x0f)) font.height %= 48;
    const int bpp_choice = in.range(0, 2);
    const int bpp = bpp_choice == 0 ? 1 : bpp_choice == 1 ? 3 : 4;
    const int width = in.range(1, 64), height = in.range(1, 48);
    const TextBlend blend = in.u8() & 1 ? TextBlend::Premultiplied : TextBlend::Straight;
    TextRect rect;
    if (in.u8() & 1) {
        rect = {in.i32(), in.i32(), in.i32(), in.i32()};
    } else {
        rect = {in.range(-20, 70), in.range(-20, 50), in.range(-5, 70), in.range(-5, 50)};
    }
    const uint32_t colour = in.u32();
    const int layout_width = in.u8() & 1 ? width : 1 << 20;
    const std::string text(reinterpret_cast<const char*>(in.rest()), in.rest_size());

    TextLayout layout;
    if (layout_text(text.data(), text.size(), font, layout_width, height, layout)) {
        for (const TextLine& line : layout.lines)
            if (line.first + line.count > layout.glyphs.size()) __builtin_trap();
    }

    constexpr size_t kGuard = 32;
    const size_t stride = size_t(width) * bpp + 3;
    std::vector<uint8_t> pixels(stride * height + kGuard, 0x5A);
    const ImageView view{pixels.data(), width, height, bpp, static_cast<ptrdiff_t>(stride)};
    draw_text(view, text.c_str(), font, rect, colour, blend);
    for (int y = 0; y < height; ++y)
        for (size_t i = size_t(width) * bpp; i < stride; ++i)
            if (pixels[y * stride + i] != 0x5A) __builtin_trap();
    for (size_t i = stride * height; i < pixels.size(); ++i)
        if (pixels[i] != 0x5A) __builtin_trap();
    return 0;
}
