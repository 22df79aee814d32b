// Helpers of the picture file tests: fixture paths, the fixture patterns, generated test
// pictures, a temporary directory and a PSNR measure.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace vel::imaging::testing {

inline std::string fixture(const char* name) {
    return std::string(VELCORE_TEST_DATA) + "/imaging/" + name;
}

struct Rgba {
    int r, g, b, a;
};

// The 16 x 8 pattern of make_fixtures.sh.
inline Rgba pattern_pixel(int x, int y) {
    return {17 * x, 36 * y, 255 - 16 * x, 255 - 30 * y};
}

// The 8 x 4 four-colour pattern of make_fixtures.sh.
inline Rgba palette_pixel(int x, int y) {
    static const Rgba cols[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return cols[(x / 2 + y) % 4];
}

// Runs of one colour on the left third, noise elsewhere; alpha varies.
inline Picture make_test_picture(int w, int h, int bpp) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bpp = bpp;
    p.pixels.resize(static_cast<size_t>(w) * h * bpp);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &p.pixels[(static_cast<size_t>(y) * w + x) * bpp];
            for (int c = 0; c < bpp; ++c) {
                seed = seed * 1103515245u + 12345u;
                d[c] =
                    x < w / 3 ? static_cast<uint8_t>(40 * c + y) : static_cast<uint8_t>(seed >> 16);
            }
        }
    return p;
}

// Smooth gradients in every channel (what photographs look like to a codec).
inline Picture make_smooth_picture(int w, int h, int bpp) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bpp = bpp;
    p.pixels.resize(static_cast<size_t>(w) * h * bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = &p.pixels[(static_cast<size_t>(y) * w + x) * bpp];
            d[0] = static_cast<uint8_t>(255 * x / (w - 1));
            d[1] = static_cast<uint8_t>(255 * y / (h - 1));
            d[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.1));
            if (bpp == 4) d[3] = static_cast<uint8_t>(255 - 200 * x / (w - 1));
        }
    return p;
}

// Blocks of five colours.
inline Picture make_palette_picture(int w, int h) {
    static const uint8_t cols[5][3] = {
        {10, 20, 30}, {250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {128, 128, 128}};
    Picture p;
    p.width = w;
    p.height = h;
    p.bpp = 3;
    p.pixels.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                p.pixels[(static_cast<size_t>(y) * w + x) * 3 + c] = cols[(x / 7 + y / 5) % 5][c];
    return p;
}

// Peak signal-to-noise ratio over the first `channels` channels; 999 when identical.
inline double psnr(const Picture& a, const Picture& b, int channels = 3) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.width != b.width || a.height != b.height) return 0;
    double se = 0;
    const size_t n = static_cast<size_t>(a.width) * a.height;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
            const double d = double(a.pixels[i * a.bpp + c]) - double(b.pixels[i * b.bpp + c]);
            se += d * d;
        }
    if (se == 0) return 999;
    const double mse = se / (double(n) * channels);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// The sampling byte (h << 4 | v) of the first component in a JPEG's frame header.
inline int jpeg_luma_sampling(const std::vector<uint8_t>& j) {
    for (size_t i = 2; i + 12 < j.size();) {
        if (j[i] != 0xFF) return -1;
        const int marker = j[i + 1];
        const size_t len = (j[i + 2] << 8) | j[i + 3];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) return j[i + 11];
        i += 2 + len;
    }
    return -1;
}

// A directory removed with its files at the end of the test.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/velcore-imaging-XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir_ = d ? d : "/tmp";
    }
    ~TempDir() {
        if (dir_ != "/tmp") std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

}  // namespace vel::imaging::testing
