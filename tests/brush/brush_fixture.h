// A page with a background (slot 1) and a painting layer (slot 2), a brush of maximum
// size 64, and the tool settings returned to their load-time values afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/brush_planes.h"
#include "brush/dab.h"
#include "brush/random.h"
#include "brush/tool_settings.h"
#include "engine/page.h"
#include "history/history_state.h"
#include "engine/mask_plane.h"
#include "platform/cpu.h"
#include "subsystem_reset.h"
#include "velcore.h"

class BrushTest : public ::testing::Test {
protected:
    static constexpr int kW = 48;
    static constexpr int kH = 40;
    // Maximum brush size, passed to VEL_CreateImage. The brush planes are kB cells wide, and that
    // is the row stride shape_at and blend_at use.
    static constexpr int kB = 64;

    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, kB, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        // Slot 2 is current, so dabs land on the painting layer and slot 1 keeps the background.
        VEL_SetLayer(2);
    }
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
        // Tests force lower kernel levels, and restoring the best level keeps that choice from
        // carrying into the next test.
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    }

    // A plain round tool of size `size`: full strength, no grit, normal mode, opaque.
    static void round_tool(int size, int softness = 0) {
        VEL_SetSize(size);
        VEL_SetAlpha(100);
        // Strength is the first argument and softness the fifth, and every other tool option is
        // zero or empty.
        VEL_SetTool(1.0f, 0, 0, 0, softness, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    }

    static vel::LayerRecord& layer(int n) { return vel::page().layers[static_cast<size_t>(n)]; }
    static uint16_t* px(int n, int x, int y) { return layer(n).at(x, y); }
    static void fill(int n, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        vel::LayerRecord& l = layer(n);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint16_t* p = l.at(x, y);
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = a;
            }
    }
    static std::vector<uint16_t> pixels(int n) {
        const vel::LayerRecord& l = layer(n);
        return std::vector<uint16_t>(l.px(), l.px() + l.pixels.size());
    }
    static uint16_t* shape_at(int x, int y) {
        // One value per cell, so row y starts y x kB values in.
        return vel::brush::planes().shape.data() + static_cast<size_t>(y) * kB + x;
    }
    static uint16_t* blend_at(int c, int r) {
        // Four channels per cell, so cell (1, 2) starts at (2 x 64 + 1) x 4 = 516.
        return vel::brush::planes().blend_buffer.px() + (static_cast<size_t>(r) * kB + c) * 4;
    }
};
