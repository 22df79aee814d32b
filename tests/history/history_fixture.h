// A page with two layers for history tests; the history's process-wide settings are
// returned to their load-time values afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/page.h"
#include "history/history_ops.h"
#include "history/history_state.h"
#include "engine/mask_plane.h"
#include "page_fixture.h"
#include "velcore.h"

class HistoryTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        VEL_CreateLayer(1, kW, kH);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(1);
        VEL_SetUndoMB(64);
    }
    void TearDown() override {
        PageTest::TearDown();
    }

    using Pixels = std::vector<uint16_t>;

    static Pixels layer_pixels(int n) {
        const vel::LayerRecord& l = vel::page().layers[static_cast<size_t>(n)];
        return Pixels(l.px(), l.px() + l.pixels.size());
    }
    // The mask's values, resident or not (empty when the page has none).
    static Pixels mask_values() {
        Pixels values;
        if (!vel::mask_exists()) return values;
        for (int y = 0; y < vel::page().height; ++y)
            values.insert(values.end(), vel::mask_row(y), vel::mask_row(y) + vel::page().width);
        return values;
    }
    // The under planes' values, whether they are resident yet or still one uniform value.
    static Pixels under_values(const vel::history::UnderPlane& u) {
        Pixels values(u.size());
        for (size_t i = 0; i < values.size(); ++i) values[i] = u.value(i);
        return values;
    }
    static Pixels under_layer() { return under_values(vel::history::state().under_layer); }
    static Pixels under_mask() { return under_values(vel::history::state().under_mask); }

    // Fills a rectangle (inclusive bounds) of layer n with one 16-bit value in every
    // channel, as a painting tool would, and widens the dirty rectangle.
    static void paint(int n, int x0, int y0, int x1, int y1, uint16_t value) {
        vel::LayerRecord& l = vel::page().layers[static_cast<size_t>(n)];
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c = 0; c < 4; ++c) l.at(x, y)[c] = static_cast<uint16_t>(value + c);
        vel::widen_dirty(x0, y0, x1, y1);
    }
    static void paint_mask(int x0, int y0, int x1, int y1, uint16_t value) {
        uint16_t* m = vel::writable_mask();
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m[y * kW + x] = value;
        vel::widen_dirty(x0, y0, x1, y1);
    }
};
