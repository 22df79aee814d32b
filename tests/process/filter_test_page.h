// A page of any size with one current layer and both RGBA32 processing buffers, and helpers
// to fill the buffers with grey pixels and read them back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "process/ipl_buffers.h"
#include "subsystem_reset.h"
#include "velcore.h"

class FilterPageTest : public ::testing::Test {
protected:
    using Px = std::array<int, 4>;

    void make_page(int w, int h) {
        w_ = w;
        h_ = h;
        VEL_CreateImage(nullptr, w, h, 32, 0);
        VEL_CreateLayer(1, w, h);
        VEL_SetLayer(1);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        ASSERT_NE(vel::process::src32(), nullptr);
        ASSERT_NE(vel::process::dst32(), nullptr);
    }
    void TearDown() override {
        VEL_DeleteImage();
        reset_subsystems();
    }

    static uint8_t* at(uint8_t* buffer, int w, int x, int y) {
        return buffer + (size_t(y) * size_t(w) + size_t(x)) * 4;
    }
    void set(uint8_t* buffer, int x, int y, Px p) {
        uint8_t* q = at(buffer, w_, x, y);
        for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(p[size_t(c)]);
    }
    Px get(uint8_t* buffer, int x, int y) {
        const uint8_t* q = at(buffer, w_, x, y);
        return {q[0], q[1], q[2], q[3]};
    }
    // Rows of grey values v given as (v, v, v, alpha) into a buffer.
    void fill_grey(uint8_t* buffer, const std::vector<std::vector<int>>& rows, int alpha = 255) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const int v = rows[size_t(y)][size_t(x)];
                set(buffer, x, y, {v, v, v, alpha});
            }
    }
    std::vector<std::vector<int>> red_rows(uint8_t* buffer) {
        std::vector<std::vector<int>> out(static_cast<size_t>(h_),
                                          std::vector<int>(static_cast<size_t>(w_)));
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) out[size_t(y)][size_t(x)] = at(buffer, w_, x, y)[0];
        return out;
    }
    static uint8_t* src() { return vel::process::src32(); }
    static uint8_t* dst() { return vel::process::dst32(); }

    // Runs a filter with values and options (missing ones 0).
    static int32_t run(const char* name, int chain, std::array<int32_t, 6> v,
                       std::array<int32_t, 8> o = {}) {
        return VEL_IPLRunFilter(name, chain, v[0], v[1], v[2], v[3], v[4], v[5], o[0], o[1],
                                o[2], o[3], o[4], o[5], o[6], o[7]);
    }

    int w_ = 0, h_ = 0;
};
