// Screen capture: the default screen's root window read with one image request, each
// pixel taken apart by the visual's colour masks.
#include <X11/Xutil.h>

#include <cstring>

#include "platform/linux/x11_backend.h"
#include "platform/linux/x11_connection.h"

namespace vel::platform::x11 {

namespace {

// One colour channel of a pixel value, scaled to 0..255.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long max = 0;

    // shift counts the zero bits below the mask; for mask 0xF800, shift is 11 and max is 0x1F =
    // 31.
    explicit Channel(unsigned long m) : mask(m) {
        // A zero mask leaves max at 0, so get returns 0 for that channel.
        if (!m) return;
        while (!((m >> shift) & 1ul)) ++shift;
        max = m >> shift;
    }
    uint8_t get(unsigned long pixel) const {
        if (!max) return 0;
        // Scales with rounding: a field of 16 under max 31 gives (4080 + 15) / 31 = 132, and 31
        // gives 255.
        return static_cast<uint8_t>((((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Caps each side, so the buffer stays at or below 10000 * 10000 * 4 bytes.
constexpr int kMaxSide = 10000;

}  // namespace

bool capture(std::vector<uint8_t>& rgba, int* width, int* height) {
    rgba.clear();
    Connection c;
    if (!c) return false;
    Display* d = c.display();
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    XImage* image = XGetImage(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return false;
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    // Four tightly packed bytes per pixel; 1920 x 1080 needs 8294400 bytes.
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The common case, 32-bit pixels B, G, R, x in memory, is copied directly.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF;
    for (int y = 0; y < h; ++y) {
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        if (direct) {
            // Input rows advance by bytes_per_line, which can include padding, while output rows
            // are exactly w * 4 bytes.
            const auto* in = reinterpret_cast<const uint8_t*>(image->data) +
                             static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
            for (int x = 0; x < w; ++x, in += 4, out += 4) {
                // Memory order B, G, R, x becomes R, G, B, with the fourth byte forced opaque.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
            continue;
        }
        for (int x = 0; x < w; ++x, out += 4) {
            // XGetPixel handles any depth and byte order, one call per pixel, which makes this
            // path slower than the direct one.
            const unsigned long pixel = XGetPixel(image, x, y);
            out[0] = red.get(pixel);
            out[1] = green.get(pixel);
            out[2] = blue.get(pixel);
            out[3] = 255;
        }
    }
    // Each early return leaves rgba empty, because it was cleared at entry, and leaves width and
    // height untouched.
    XDestroyImage(image);
    *width = w;
    *height = h;
    return true;
}

}  // namespace vel::platform::x11
