// A page with helpers to set layer pixels directly, for the merge and render tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "brush/brush_planes.h"
#include "engine/paint_layer_plane.h"
#include "compose/blend_modes.h"
#include "engine/page.h"
#include "subsystem_reset.h"
#include "velcore.h"

using Px = std::array<uint16_t, 4>;

// Before each test a kW x kH image with depth 32 is created. Afterwards it is deleted and the
// subsystems are reset, so no layer or paint state carries over into the next test.
class ComposeTest : public ::testing::Test {
protected:
    static constexpr int kW = 70;
    static constexpr int kH = 40;

    void SetUp() override { VEL_CreateImage(nullptr, kW, kH, 32, 0); }
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
    }

    // Layer n gets the page's size; visible, percent and the mode name are passed on to
    // VEL_SetLayerOptions.
    static void make_layer(int n, const char* mode = "Normal", int percent = 100, int visible = 1) {
        VEL_CreateLayer(n, kW, kH);
        VEL_SetLayerOptions(n, visible, 0, percent, mode);
    }
    static uint16_t* px(int n, int x, int y) { return vel::page().layers[size_t(n)].at(x, y); }
    // Eight bytes are the four 16-bit channels of one pixel, in the same order as Px.
    static void set(int n, int x, int y, Px p) { std::memcpy(px(n, x, y), p.data(), 8); }
    static Px get(int n, int x, int y) {
        Px p;
        std::memcpy(p.data(), px(n, x, y), 8);
        return p;
    }
    static void fill(int n, Px p) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) set(n, x, y, p);
    }

    // The paint layer, created transparent with an empty paint rectangle.
    static vel::LayerRecord& make_paint_layer(const char* mode = "Normal", int percent = 100) {
        // The record is read back through vel::paint_layer_record() after creation, and set_paint
        // writes through that same accessor.
        VEL_CreatePaintLayer(percent, mode);
        return vel::paint_layer_record();
    }
    static void set_paint(int x, int y, Px p) {
        std::memcpy(vel::paint_layer_record().at(x, y), p.data(), 8);
    }
};
