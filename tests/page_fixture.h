// A fixture that creates a page for one test and deletes it afterwards, so that no test
// depends on another's leftovers in the process-wide state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "subsystem_reset.h"
#include "velcore.h"

// An RGBA32 picture of w x h filled with one colour.
inline std::vector<uint8_t> solid_rgba32(int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                         uint8_t a) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < v.size(); i += 4) {
        v[i] = r;
        v[i + 1] = g;
        v[i + 2] = b;
        v[i + 3] = a;
    }
    return v;
}

class PageTest : public ::testing::Test {
protected:
    static constexpr int kW = 16;
    static constexpr int kH = 12;

    void SetUp() override { VEL_CreateImage(nullptr, kW, kH, 32, 0); }
    void TearDown() override {
        VEL_DeleteImage();
        // Options and settings survive page deletion; the next test starts clean.
        reset_subsystems();
    }

    static std::vector<uint8_t> rgba32(int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                       uint8_t a) {
        return solid_rgba32(w, h, r, g, b, a);
    }
};

// A page with the white background in slot 1 and a painting layer in slot 2, current.
class TwoLayerPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
    }
};
