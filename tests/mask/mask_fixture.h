// Pages for the mask tests: read and set mask values, load the current layer from 8-bit
// pixels and read it back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mask_plane.h"
#include "engine/page.h"
#include "page_fixture.h"
#include "process/ipl_buffers.h"
#include "velcore.h"

// A page with the background in slot 1 and a painting layer in slot 2, current.
class MaskTest : public TwoLayerPageTest {
protected:
    // Reads go through the rows, so that a mask never written reads as it does for the
    // engine; writes make it resident.
    static uint16_t mask_at(int x, int y) { return vel::mask_row(y)[x]; }
    static std::vector<uint16_t> mask_copy() {
        std::vector<uint16_t> values;
        for (int y = 0; y < kH; ++y) values.insert(values.end(), vel::mask_row(y), vel::mask_row(y) + kW);
        return values;
    }
    static void fill_mask(uint16_t v) {
        uint16_t* m = vel::writable_mask();
        for (int i = 0; i < kW * kH; ++i) m[i] = v;
    }
    static void set_mask(int x, int y, uint16_t v) { vel::writable_mask()[y * kW + x] = v; }
    // The current layer as 8-bit RGBA (high bytes).
    static std::vector<uint8_t> layer8() {
        std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 4);
        VEL_GetRGBA32Layer(out.data(), kW * 4, vel::page().current_number);
        return out;
    }
    static uint16_t* layer_px(int x, int y) { return vel::page().current->at(x, y); }
    static void set_layer_px(int x, int y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        uint16_t* p = layer_px(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    // Every pixel of the current layer set to one 16-bit colour.
    static void fill_layer(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) set_layer_px(x, y, r, g, b, a);
    }
};
