// A page for effect tests: one current layer holding a varied picture (gradients, edges,
// grain and a translucent corner, or a picture of the test's own) and both RGBA32 processing
// buffers, the source refreshed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "subsystem_reset.h"
#include "velcore.h"

class EffectPage {
public:
    EffectPage(int w, int h) : w_(w), h_(h) {
        VEL_CreateImage(nullptr, w, h, 16, 0);
        VEL_CreateLayer(1, w, h);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_SetLayer(1);
        VEL_IPLInit(0);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        picture_.resize(size_t(w) * h * 4);
        uint32_t noise = 2463534242u;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
                uint16_t* p = &picture_[(size_t(y) * w + x) * 4];
                p[0] = uint16_t(((x * 255) / w) << 8);
                p[1] = uint16_t(((y * 7 + int(noise & 63)) & 255) << 8);
                p[2] = uint16_t((((x / 3 + y / 3) % 2) ? 220 : 30) << 8);
                p[3] = uint16_t((x < w / 3 && y < h / 3 ? 100 : 255) << 8);
            }
        restore();
    }
    // A page whose pixel (x, y) is the 8-bit RGBA that `pixel` gives.
    using Pixel = std::function<std::vector<int>(int x, int y)>;
    EffectPage(int w, int h, const Pixel& pixel) : EffectPage(w, h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::vector<int> v = pixel(x, y);
                for (int c = 0; c < 4; ++c)
                    picture_[(size_t(y) * w + x) * 4 + c] = uint16_t(v[size_t(c)] << 8);
            }
        restore();
    }
    // The 8-bit channel c of layer pixel (x, y).
    int at(int x, int y, int c) const {
        uint16_t v[4] = {};
        VEL_GetRGBA64LayerRect(v, 8, 1, x, y, 1, 1);
        return v[c] >> 8;
    }
    ~EffectPage() {
        VEL_IPLExit();
        VEL_DeleteImage();
        reset_subsystems();
    }
    void restore() {
        VEL_SetRGBA64Layer(picture_.data(), w_ * 8, 1);
        VEL_IPLUpdateSrcBuffer32();
    }
    std::vector<uint16_t> layer() const {
        std::vector<uint16_t> out(size_t(w_) * h_ * 4);
        VEL_GetRGBA64Layer(out.data(), w_ * 8, 1);
        return out;
    }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    std::vector<uint16_t> picture_;
};

